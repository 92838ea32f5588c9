#pragma once
// One recorded workout.
#include <iosfwd>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tcx/activity_lap.hpp"
#include "tcx/enums.hpp"
#include "tcx/list_ext.hpp"
#include "tcx/source.hpp"
#include "tcx/timestamp.hpp"
#include "xml/xml.hpp"

namespace Tcx::Activity {

struct t {
  Timestamp::t id;
  Sport::t sport;
  List_ext::Non_empty::t<Activity_lap::t> laps;
  std::optional<std::string> notes;
  std::optional<Source::t> creator;
  friend bool operator==(const t&, const t&) = default;
};

// The epoch, Other, and the one lap Activity_lap::empty. Inline, so that it is
// made after Activity_lap::empty wherever both are defined.
inline const t empty{
    Timestamp::epoch, Sport::t::Other,
    List_ext::Non_empty::of_list(std::vector<Activity_lap::t>{Activity_lap::empty}), std::nullopt,
    std::nullopt};

// Reads the "Sport" attribute and the direct children of an activity element.
t of_elem(Xml::node e);
Xml::node to_elem(Xml::builder& b, std::string_view name, const t& activity);

// The writer behind to_elem: W is Xml::element_writer or Xml::text_writer.
template <class W>
void write(W& w, std::string_view name, const t& x);

void PrintTo(const t& activity, std::ostream* os);

}  // namespace Tcx::Activity

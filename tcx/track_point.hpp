#pragma once
// One sample of a workout and an unbroken run of them.
#include <iosfwd>
#include <optional>
#include <string_view>

#include "tcx/enums.hpp"
#include "tcx/position.hpp"
#include "tcx/timestamp.hpp"
#include "xml/xml.hpp"

namespace Tcx::Track_point {

struct t {
  Timestamp::t time;
  std::optional<Position::t> position;
  std::optional<double> altitude;  // metres
  std::optional<double> distance;  // metres
  std::optional<int> heart_rate;   // beats per minute
  std::optional<int> cadence;
  std::optional<Sensor_state::t> sensor_state;
  friend bool operator==(const t&, const t&) = default;
};

// The epoch and nothing else.
inline const t empty{Timestamp::epoch, {}, {}, {}, {}, {}, {}};

// Reads the direct children of a track point element; its own name and
// attributes are not looked at.
t of_elem(Xml::node e);
Xml::node to_elem(Xml::builder& b, std::string_view name, const t& p);

// The writer behind to_elem: W is Xml::element_writer or Xml::text_writer.
template <class W>
void write(W& w, std::string_view name, const t& x);

void PrintTo(const t& p, std::ostream* os);

}  // namespace Tcx::Track_point

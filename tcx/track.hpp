#pragma once
#include <iosfwd>
#include <string_view>

#include "tcx/list_ext.hpp"
#include "tcx/track_point.hpp"
#include "xml/xml.hpp"

namespace Tcx::Track {

struct t {
  List_ext::Non_empty::t<Track_point::t> points;
  friend bool operator==(const t&, const t&) = default;
};

// Every direct "Trackpoint" child, in document order; none fails.
t of_elem(Xml::node e);
Xml::node to_elem(Xml::builder& b, std::string_view name, const t& track);

// The writer behind to_elem: W is Xml::element_writer or Xml::text_writer.
template <class W>
void write(W& w, std::string_view name, const t& x);

void PrintTo(const t& track, std::ostream* os);

}  // namespace Tcx::Track

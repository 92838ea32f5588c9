#pragma once
// A track point's place on the globe, in degrees, without range checks.
#include <iosfwd>
#include <string_view>

#include "xml/xml.hpp"

namespace Tcx::Position {

struct t {
  double latitude;
  double longitude;
  friend bool operator==(const t&, const t&) = default;
};

// From the first "LongitudeDegrees" and then the first "LatitudeDegrees"
// child, so a missing or bad longitude is the failure reported.
t of_elem(Xml::node e);
// Element `name` holding "LatitudeDegrees" then "LongitudeDegrees" in "%f".
Xml::node to_elem(Xml::builder& b, std::string_view name, const t& p);

// The writer behind to_elem: W is Xml::element_writer or Xml::text_writer.
template <class W>
void write(W& w, std::string_view name, const t& x);

std::ostream& operator<<(std::ostream& os, const t& p);

}  // namespace Tcx::Position

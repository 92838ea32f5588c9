/*
 * Reads a pair of degrees from two child texts and writes it back through one template, which
 * serves both the tree and the streamed text.
 */
#include "tcx/position.hpp"

#include <ostream>

#include "numbers/numbers.hpp"
#include "tcx/element.hpp"

namespace Tcx::Position {

t of_elem(Xml::node e) {
  // Kept as two statements: inside the braces below, latitude would be parsed first.
  const double longitude = Numbers::float_of_string(require(child_pcdata(e, "LongitudeDegrees")));
  const double latitude = Numbers::float_of_string(require(child_pcdata(e, "LatitudeDegrees")));
  return t{latitude, longitude};
}

template <class W>
void write(W& w, std::string_view name, const t& p) {
  w.open(name);
  leaf_float(w, "LatitudeDegrees", p.latitude);
  leaf_float(w, "LongitudeDegrees", p.longitude);
  w.close();
}

// The template's body is visible only here, so other files link against these two instantiations.
template void write(Xml::element_writer&, std::string_view, const t&);
template void write(Xml::text_writer&, std::string_view, const t&);

Xml::node to_elem(Xml::builder& b, std::string_view name, const t& p) {
  Xml::element_writer w(b);
  write(w, name, p);
  return w.result();
}

std::ostream& operator<<(std::ostream& os, const t& p) {
  return os << '(' << p.latitude << ", " << p.longitude << ')';
}

}  // namespace Tcx::Position

#include "tcx/position.hpp"

#include <ostream>

#include "numbers/numbers.hpp"
#include "tcx/element.hpp"

namespace Tcx::Position {

t of_elem(Xml::node e) {
  const double longitude = Numbers::float_of_string(require(child_pcdata(e, "LongitudeDegrees")));
  const double latitude = Numbers::float_of_string(require(child_pcdata(e, "LatitudeDegrees")));
  return t{latitude, longitude};
}

Xml::node to_elem(Xml::builder& b, std::string_view name, const t& p) {
  const Xml::node lat = Tcx::to_elem(b, format_float, "LatitudeDegrees", p.latitude);
  const Xml::node lon = Tcx::to_elem(b, format_float, "LongitudeDegrees", p.longitude);
  return b.element(name, {lat, lon});
}

std::ostream& operator<<(std::ostream& os, const t& p) {
  return os << '(' << p.latitude << ", " << p.longitude << ')';
}

}  // namespace Tcx::Position

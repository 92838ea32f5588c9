#include "tcx/track.hpp"

#include <ostream>
#include <utility>
#include <vector>

#include "tcx/element.hpp"

namespace Tcx::Track {

t of_elem(Xml::node e) {
  const std::vector<Xml::node> elems = children(e, "Trackpoint");
  std::vector<Track_point::t> points;
  points.reserve(elems.size());
  for (Xml::node c : elems) points.push_back(Track_point::of_elem(c));
  return t{List_ext::Non_empty::of_list(std::move(points))};
}

Xml::node to_elem(Xml::builder& b, std::string_view name, const t& track) {
  std::vector<Xml::node> kids;
  kids.reserve(track.points.size());
  for (const Track_point::t& p : track.points)
    kids.push_back(Track_point::to_elem(b, "Trackpoint", p));
  return b.element(name, kids);
}

void PrintTo(const t& track, std::ostream* os) {
  Xml::builder b;
  *os << Xml::to_string_fmt(to_elem(b, "Track", track));
}

}  // namespace Tcx::Track

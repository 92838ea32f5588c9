#include "tcx/track.hpp"

#include <ostream>
#include <span>
#include <utility>
#include <vector>

#include "memory/memory.hpp"
#include "tcx/element.hpp"

namespace Tcx::Track {

t of_elem(Xml::node e) {
  const std::span<const Xml::node> kids = e.children();
  // Room for every child element: in a track they are points as a rule, and
  // telling them by kind alone spares a pass over their names.
  std::size_t elements = 0;
  for (const Xml::node c : kids) elements += c.is_element() ? 1 : 0;
  std::vector<Track_point::t> points;
  Memory::reserve(points, elements);
  // Each point is read as soon as it is found, while its text is in the
  // cache.
  for (const Xml::node c : kids)
    if (is_elem("Trackpoint", c)) points.push_back(Track_point::of_elem(c));
  return t{List_ext::Non_empty::of_list(std::move(points))};
}

template <class W>
void write(W& w, std::string_view name, const t& track) {
  w.open(name);
  for (const Track_point::t& p : track.points) Track_point::write(w, "Trackpoint", p);
  w.close();
}

// The template's body is visible only here, so a further writer type needs its own instantiation
// or fails to link.
template void write(Xml::element_writer&, std::string_view, const t&);
template void write(Xml::text_writer&, std::string_view, const t&);

Xml::node to_elem(Xml::builder& b, std::string_view name, const t& track) {
  Xml::element_writer w(b);
  write(w, name, track);
  return w.result();
}

void PrintTo(const t& track, std::ostream* os) {
  Xml::builder b;
  *os << Xml::to_string_fmt(to_elem(b, "Track", track));
}

}  // namespace Tcx::Track

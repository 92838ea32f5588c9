#include "tcx/track_point.hpp"

#include <cstring>
#include <ostream>
#include <span>

#include "errors/errors.hpp"
#include "numbers/numbers.hpp"
#include "tcx/element.hpp"

namespace Tcx::Track_point {

namespace {

// The children a point is read from, in field order.
enum field : std::size_t {
  time,
  position,
  altitude,
  distance,
  heart_rate,
  cadence,
  sensor_state,
  fields
};

template <std::size_t N>
bool equals(std::string_view s, const char (&name)[N]) {
  return s.size() == N - 1 && std::memcmp(s.data(), name, N - 1) == 0;
}

// The text of a value element, by the rule of child_pcdata: "hd" when it has
// no child, Not_pcdata when its first child is an element.
std::string_view text_of(Xml::node e) {
  const auto kids = e.children();
  if (kids.empty()) throw Errors::failure("hd");
  return kids.front().pcdata();
}

}  // namespace

t of_elem(Xml::node e) {
  // A day-long track has a hundred thousand points: find the first child of
  // each name in one pass over the children instead of one pass per field.
  const Xml::node* first[field::fields] = {};
  for (const Xml::node& c : e.children()) {
    if (!c.is_element()) continue;
    const std::string_view tag = c.tag();
    // Told apart by length first, then compared at a length the compiler
    // knows.
    std::size_t f;
    if (equals(tag, "Time"))
      f = field::time;
    else if (equals(tag, "AltitudeMeters"))
      f = field::altitude;
    else if (equals(tag, "DistanceMeters"))
      f = field::distance;
    else if (equals(tag, "HeartRateBpm"))
      f = field::heart_rate;
    else if (equals(tag, "Cadence"))
      f = field::cadence;
    else if (equals(tag, "Position"))
      f = field::position;
    else if (equals(tag, "SensorState"))
      f = field::sensor_state;
    else
      continue;
    if (!first[f]) first[f] = &c;
  }
  auto text = [&](field f) -> std::optional<std::string_view> {
    if (!first[f]) return std::nullopt;
    return text_of(*first[f]);
  };
  // The result is filled in place: optionals built aside and copied in stall
  // on their flag bytes. Its time, always set unless the read fails, is
  // left unset until then.
  t p;
  // Last field first: with several faults, the last field's failure wins.
  if (auto s = text(field::sensor_state)) p.sensor_state = Sensor_state::of_string(*s);
  if (auto s = text(field::cadence)) p.cadence = Numbers::int_of_string(*s);
  if (first[field::heart_rate])
    if (auto s = child_pcdata(*first[field::heart_rate], "Value"))
      p.heart_rate = Numbers::int_of_string(*s);
  if (auto s = text(field::distance)) p.distance = Numbers::float_of_string(*s);
  if (auto s = text(field::altitude)) p.altitude = Numbers::float_of_string(*s);
  if (first[field::position]) p.position = Position::of_elem(*first[field::position]);
  p.time = Timestamp::of_string(require(text(field::time)));
  return p;
}

template <class W>
void write(W& w, std::string_view name, const t& p) {
  w.open(name);
  w.leaf("Time", Timestamp::to_text(p.time).view());
  if (p.position) Position::write(w, "Position", *p.position);
  if (p.altitude) leaf_float(w, "AltitudeMeters", *p.altitude);
  if (p.distance) leaf_float(w, "DistanceMeters", *p.distance);
  if (p.heart_rate) nested_int(w, "HeartRateBpm", "Value", *p.heart_rate);
  if (p.cadence) leaf_int(w, "Cadence", *p.cadence);
  if (p.sensor_state) w.leaf("SensorState", Sensor_state::to_string(*p.sensor_state));
  w.close();
}

template void write(Xml::element_writer&, std::string_view, const t&);
template void write(Xml::text_writer&, std::string_view, const t&);

Xml::node to_elem(Xml::builder& b, std::string_view name, const t& p) {
  Xml::element_writer w(b);
  write(w, name, p);
  return w.result();
}

void PrintTo(const t& p, std::ostream* os) {
  Xml::builder b;
  *os << Xml::to_string_fmt(to_elem(b, "Trackpoint", p));
}

}  // namespace Tcx::Track_point

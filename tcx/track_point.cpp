#include "tcx/track_point.hpp"

#include <array>
#include <ostream>
#include <span>

#include "numbers/numbers.hpp"
#include "tcx/element.hpp"
#include "tcx/number_text.hpp"

namespace Tcx::Track_point {

namespace {

std::optional<double> float_child(Xml::node e, std::string_view name) {
  if (auto s = child_pcdata(e, name)) return Numbers::float_of_string(*s);
  return std::nullopt;
}

std::optional<int> int_child(Xml::node e, std::string_view name) {
  if (auto s = child_pcdata(e, name)) return Numbers::int_of_string(*s);
  return std::nullopt;
}

}  // namespace

t of_elem(Xml::node e) {
  // Last field first: with several faults, the last field's failure wins.
  std::optional<Sensor_state::t> sensor_state;
  if (auto s = child_pcdata(e, "SensorState")) sensor_state = Sensor_state::of_string(*s);
  std::optional<int> cadence = int_child(e, "Cadence");
  std::optional<int> heart_rate;
  if (auto hr = child_elem(e, "HeartRateBpm")) heart_rate = int_child(*hr, "Value");
  std::optional<double> distance = float_child(e, "DistanceMeters");
  std::optional<double> altitude = float_child(e, "AltitudeMeters");
  std::optional<Position::t> position;
  if (auto pos = child_elem(e, "Position")) position = Position::of_elem(*pos);
  Timestamp::t time = Timestamp::of_string(require(child_pcdata(e, "Time")));
  return t{time, position, altitude, distance, heart_rate, cadence, sensor_state};
}

Xml::node to_elem(Xml::builder& b, std::string_view name, const t& p) {
  const Xml::node time = Tcx::to_elem(b, Timestamp::to_string, "Time", p.time);
  // At most seven children; kept on the stack.
  std::array<Xml::node, 7> kids{time, time, time, time, time, time, time};
  std::size_t n = 1;
  if (p.position) kids[n++] = Position::to_elem(b, "Position", *p.position);
  if (p.altitude) kids[n++] = Tcx::to_elem(b, detail::float_text, "AltitudeMeters", *p.altitude);
  if (p.distance) kids[n++] = Tcx::to_elem(b, detail::float_text, "DistanceMeters", *p.distance);
  if (p.heart_rate)
    kids[n++] = to_nested_elem(b, format_int, "HeartRateBpm", "Value", *p.heart_rate);
  if (p.cadence) kids[n++] = Tcx::to_elem(b, format_int, "Cadence", *p.cadence);
  if (p.sensor_state)
    kids[n++] = Tcx::to_elem(b, Sensor_state::to_string, "SensorState", *p.sensor_state);
  return b.element(name, std::span<const Xml::node>(kids.data(), n));
}

void PrintTo(const t& p, std::ostream* os) {
  Xml::builder b;
  *os << Xml::to_string_fmt(to_elem(b, "Trackpoint", p));
}

}  // namespace Tcx::Track_point

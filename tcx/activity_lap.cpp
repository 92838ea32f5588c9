/*
 * Converts between a lap element and its record. of_elem takes required fields through require,
 * which throws when they are missing, and leaves optional ones empty. write mirrors it in document
 * order and leaves out absent fields, so reading its output finds the same fields present. to_elem
 * and PrintTo both go through write.
 */
#include "tcx/activity_lap.hpp"

#include <ostream>
#include <span>
#include <utility>

#include "numbers/numbers.hpp"
#include "tcx/element.hpp"

namespace Tcx::Activity_lap {

namespace {

// An outer element holding a "Value"; without "Value" the rate is absent.
std::optional<int> heart_rate(Xml::node e, std::string_view name) {
  // Absence is accepted at either level, but a "Value" element with no child at all makes
  // child_pcdata throw, and text that is not an integer makes int_of_string throw.
  if (auto outer = child_elem(e, name))
    if (auto v = child_pcdata(*outer, "Value")) return Numbers::int_of_string(*v);
  return std::nullopt;
}

}  // namespace

t of_elem(Xml::node e) {
  // Last field first: with several faults, the last field's failure wins.
  std::optional<std::string> notes;
  if (auto s = child_pcdata(e, "Notes")) notes = std::string(*s);
  std::vector<Track::t> tracks;
  // Tracks are read in document order, so among several faulty tracks the first one's failure is
  // reported. No track at all gives an empty vector.
  for (Xml::node c : children(e, "Track")) tracks.push_back(Track::of_elem(c));
  const Trigger_method::t trigger_method =
      Trigger_method::of_string(require(child_pcdata(e, "TriggerMethod")));
  std::optional<int> cadence;
  if (auto s = child_pcdata(e, "Cadence")) cadence = Numbers::int_of_string(*s);
  const Intensity::t intensity = Intensity::of_string(require(child_pcdata(e, "Intensity")));
  std::optional<int> maximum_heart_rate = heart_rate(e, "MaximumHeartRateBpm");
  std::optional<int> average_heart_rate = heart_rate(e, "AverageHeartRateBpm");
  const int calories = Numbers::int_of_string(require(child_pcdata(e, "Calories")));
  std::optional<double> maximum_speed;
  if (auto s = child_pcdata(e, "MaximumSpeed")) maximum_speed = Numbers::float_of_string(*s);
  const double distance = Numbers::float_of_string(require(child_pcdata(e, "DistanceMeters")));
  const double total_time = Numbers::float_of_string(require(child_pcdata(e, "TotalTimeSeconds")));
  const Timestamp::t start_time = Timestamp::of_string(require(attrib(e, "StartTime")));
  // Initialised by position: total time and distance are both doubles, and the two heart rates
  // share a type, so swapping neighbours would compile without complaint.
  return t{start_time, total_time,         distance,           maximum_speed,
           calories,   average_heart_rate, maximum_heart_rate, intensity,
           cadence,    trigger_method,     std::move(tracks),  std::move(notes)};
}

template <class W>
void write(W& w, std::string_view name, const t& lap) {
  // Kept in a named local because attrs only holds a view of the text, which must last until
  // w.open has run.
  const Timestamp::text start = Timestamp::to_text(lap.start_time);
  const Xml::attribute attrs[] = {{"StartTime", start.view()}};
  w.open(name, attrs);
  // Floats are written with six decimals, 12.5 as "12.500000", so finer digits are lost when the
  // output is read back.
  leaf_float(w, "TotalTimeSeconds", lap.total_time);
  leaf_float(w, "DistanceMeters", lap.distance);
  if (lap.maximum_speed) leaf_float(w, "MaximumSpeed", *lap.maximum_speed);
  leaf_int(w, "Calories", lap.calories);
  // The presence test guards the outer element too, so an absent rate leaves no empty wrapper
  // behind.
  if (lap.average_heart_rate)
    nested_int(w, "AverageHeartRateBpm", "Value", *lap.average_heart_rate);
  if (lap.maximum_heart_rate)
    nested_int(w, "MaximumHeartRateBpm", "Value", *lap.maximum_heart_rate);
  w.leaf("Intensity", Intensity::to_string(lap.intensity));
  if (lap.cadence) leaf_int(w, "Cadence", *lap.cadence);
  w.leaf("TriggerMethod", Trigger_method::to_string(lap.trigger_method));
  for (const Track::t& track : lap.tracks) Track::write(w, "Track", track);
  if (lap.notes) w.leaf("Notes", *lap.notes);
  w.close();
}

template void write(Xml::element_writer&, std::string_view, const t&);
template void write(Xml::text_writer&, std::string_view, const t&);

Xml::node to_elem(Xml::builder& b, std::string_view name, const t& lap) {
  Xml::element_writer w(b);
  write(w, name, lap);
  return w.result();
}

void PrintTo(const t& lap, std::ostream* os) {
  Xml::builder b;
  *os << Xml::to_string_fmt(to_elem(b, "Lap", lap));
}

}  // namespace Tcx::Activity_lap

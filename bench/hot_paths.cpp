// The hot paths of one run on a day-long pair of recordings (86,400 points at
// one a second): XML parse, TCX read and write, GPX read, the correlation of
// the two altitude profiles, the estimate and the merge.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "gpx/gpx.hpp"
#include "merge/signal.hpp"
#include "merge/wendrel.hpp"
#include "tcx/tcx.hpp"
#include "xml/xml.hpp"

namespace {

// One point a second makes this both the number of points and the length in seconds. It holds
// exactly 24 laps of 3600 s, so the lap loop in workout_text ends on a whole lap.
constexpr int day = 86400;
constexpr long start = 1717221600;  // 2024-06-01T06:00:00Z

// Splits epoch seconds into whole days and the rest: 1717221600 gives day 19875 and 21600 s,
// printed as 2024-06-01T06:00:00Z. The month is fixed text, so a time outside June 2024 would
// print a wrong date.
std::string stamp(long t) {
  const long days = t / 86400, s = t % 86400;
  // Days from 2024-06-01; a day-long ride stays within June.
  char buf[32];
  // Day 19874 of the epoch is 31 May 2024, so subtracting it turns 19875 into day 01. A full day
  // from the start runs on into 02.
  std::snprintf(buf, sizeof buf, "2024-06-%02ldT%02ld:%02ld:%02ldZ", days - 19874, s / 3600,
                s / 60 % 60, s % 60);
  return buf;
}

// Height in metres as a pure function of distance, so both recordings describe the same hills. The
// three amplitudes add up to 93, which keeps it between 327 and 513.
double terrain(double x) {
  return 420.0 + 60.0 * std::sin(x / 2300.0) + 25.0 * std::sin(x / 610.0 + 1.0) +
         8.0 * std::sin(x / 170.0 + 2.0);
}

// The speed is the derivative, 6.5 + 2 sin(i / 900), between 4.5 and 8.5 m/s, so distance never
// falls. Negative seconds work too, as track_text needs for its minute before the start.
double distance(int i) { return 6.5 * i + 1800.0 * (1.0 - std::cos(i / 900.0)); }

// The watch's recording: one lap an hour, barometric altitude with a bias;
// with `position`, each point also carries the GPS fix, as the merged output
// does.
std::string workout_text(bool position = false) {
  std::string s =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
      "<TrainingCenterDatabase xmlns=\"http://www.garmin.com/xmlschemas/"
      "TrainingCenterDatabase/v2\">\n  <Activities>\n    <Activity Sport=\"Biking\">\n"
      "      <Id>" +
      stamp(start) + "</Id>\n";
  char buf[2048];
  for (int lap = 0; lap < day; lap += 3600) {
    std::snprintf(buf, sizeof buf,
                  "      <Lap StartTime=\"%s\">\n"
                  "        <TotalTimeSeconds>3600.0</TotalTimeSeconds>\n"
                  "        <DistanceMeters>%.2f</DistanceMeters>\n"
                  "        <Calories>450</Calories>\n"
                  "        <Intensity>Active</Intensity>\n"
                  "        <TriggerMethod>Time</TriggerMethod>\n        <Track>\n",
                  stamp(start + lap).c_str(), distance(lap + 3600) - distance(lap));
    s += buf;
    for (int i = lap; i < lap + 3600; ++i) {
      char fix[800] = "";
      if (position)
        std::snprintf(fix, sizeof fix,
                      "            <Position>\n"
                      "              <LatitudeDegrees>%.6f</LatitudeDegrees>\n"
                      "              <LongitudeDegrees>%.6f</LongitudeDegrees>\n"
                      "            </Position>\n",
                      47.3 + 1e-5 * std::sin(i / 5000.0) * 3000.0, 8.5 + 4e-6 * i);
      std::snprintf(buf, sizeof buf,
                    "          <Trackpoint>\n"
                    "            <Time>%s</Time>\n%s"
                    "            <AltitudeMeters>%.1f</AltitudeMeters>\n"
                    "            <DistanceMeters>%.2f</DistanceMeters>\n"
                    "            <HeartRateBpm>\n              <Value>%d</Value>\n"
                    "            </HeartRateBpm>\n"
                    "            <Cadence>%d</Cadence>\n"
                    "          </Trackpoint>\n",
                    stamp(start + i).c_str(), fix, terrain(distance(i)) + 14.0, distance(i),
                    120 + i % 37, 80 + i % 11);
      s += buf;
    }
    s += "        </Track>\n      </Lap>\n";
  }
  s += "    </Activity>\n  </Activities>\n</TrainingCenterDatabase>\n";
  return s;
}

// The GPS track of the same ride, its clock 17 s ahead, a minute longer at
// either end.
std::string track_text() {
  std::string s =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
      "<gpx version=\"1.1\" creator=\"bench\">\n  <trk>\n    <trkseg>\n";
  char buf[256];
  // Writes 86,520 points. The index counts seconds of the ride on the watch's clock, so the same
  // index means the same place in both texts.
  for (int i = -60; i < day + 60; ++i) {
    // Latitude swings 0.03 degrees around 47.3 while longitude grows steadily. The sine of i * 7.1
    // stands in for height noise of up to 2.5 m and is repeatable. The 17 s go into the time stamp
    // alone, not into the height.
    std::snprintf(buf, sizeof buf,
                  "      <trkpt lat=\"%.7f\" lon=\"%.7f\"><ele>%.1f</ele>"
                  "<time>%s</time></trkpt>\n",
                  47.3 + 1e-5 * std::sin(i / 5000.0) * 3000.0, 8.5 + 4e-6 * i,
                  terrain(distance(i)) + 2.5 * std::sin(i * 7.1), stamp(start + i + 17).c_str());
    s += buf;
  }
  s += "    </trkseg>\n  </trk>\n</gpx>\n";
  return s;
}

const std::string& workout() {
  // Built on the first call and kept until the program ends, so the benchmarks share one text and
  // may hold references to it.
  static const std::string text = workout_text();
  return text;
}

const std::string& merged_workout() {
  static const std::string text = workout_text(true);
  return text;
}

const std::string& track() {
  static const std::string text = track_text();
  return text;
}

void xml_parse_workout(benchmark::State& state) {
  // DoNotOptimize makes the result count as used; without it the compiler could drop work whose
  // result nobody reads.
  for (auto _ : state) benchmark::DoNotOptimize(Xml::parse_string(workout()));
  // Total bytes over all iterations, from which the library reports a throughput beside the time.
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * workout().size()));
}
BENCHMARK(xml_parse_workout)->Unit(benchmark::kMillisecond);

void xml_parse_track(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(Xml::parse_string(track()));
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * track().size()));
}
BENCHMARK(xml_parse_track)->Unit(benchmark::kMillisecond);

void tcx_read(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(Tcx::of_string(workout()));
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * workout().size()));
}
BENCHMARK(tcx_read)->Unit(benchmark::kMillisecond);

// The conversion alone, from a tree parsed once.
void tcx_of_xml(benchmark::State& state) {
  const Xml::tree tree = Xml::parse_string(workout());
  for (auto _ : state) benchmark::DoNotOptimize(Tcx::of_xml(tree.root()));
}
BENCHMARK(tcx_of_xml)->Unit(benchmark::kMillisecond);

void tcx_write(benchmark::State& state) {
  // Read before the loop, so the timing covers writing alone.
  const Tcx::t doc = Tcx::of_string(workout());
  for (auto _ : state) benchmark::DoNotOptimize(Tcx::to_string(doc));
}
BENCHMARK(tcx_write)->Unit(benchmark::kMillisecond);

// The text a run writes: every point with a position.
void tcx_write_merged(benchmark::State& state) {
  const Tcx::t doc = Tcx::of_string(merged_workout());
  for (auto _ : state) benchmark::DoNotOptimize(Tcx::to_string(doc));
}
BENCHMARK(tcx_write_merged)->Unit(benchmark::kMillisecond);

void gpx_read(benchmark::State& state) {
  for (auto _ : state) {
    // Parsed anew in each iteration, so the figure covers XML parsing and conversion together. The
    // tree has a name because root() is taken from it and it must live through the conversion.
    const Xml::tree tree = Xml::parse_string(track());
    benchmark::DoNotOptimize(Gpx::of_xml(tree.root()));
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * track().size()));
}
BENCHMARK(gpx_read)->Unit(benchmark::kMillisecond);

// The conversion alone, as the program reads a track, from a tree parsed once.
void gpx_of_xml(benchmark::State& state) {
  const Xml::tree tree = Xml::parse_string(track());
  for (auto _ : state) benchmark::DoNotOptimize(Gpx::of_xml_without_extensions(tree.root()));
}
BENCHMARK(gpx_of_xml)->Unit(benchmark::kMillisecond);

// Two profiles of the argument's length: the transform length 2n - 1 is
// 11 x 23 x 683 for 86,400 and the prime 173,039 for 86,520 (the day-long
// pair's grid, a minute more GPS at either end).
void correlation(benchmark::State& state) {
  const auto n = static_cast<std::size_t>(state.range(0));
  std::vector<double> a(n), b(n);
  for (std::size_t i = 0; i < n; ++i) {
    // The first profile runs 17 samples ahead and 14 m lower: a[0] is the height of b[17] less the
    // bias. The lag search thus gets a known shift to work on.
    a[i] = terrain(distance(static_cast<int>(i) + 17));
    b[i] = terrain(distance(static_cast<int>(i))) + 14.0;
  }
  for (auto _ : state) benchmark::DoNotOptimize(Signal::lag(a, b));
}
BENCHMARK(correlation)->Arg(day)->Arg(day + 120)->Unit(benchmark::kMillisecond);

void estimate_and_merge(benchmark::State& state) {
  // Both recordings are read once, outside the loop. The tree is declared before gps and so
  // outlives it.
  const Tcx::t doc = Tcx::of_string(workout());
  const Xml::tree tree = Xml::parse_string(track());
  const Gpx::gpx gps = Gpx::of_xml(tree.root());
  // Takes the messages of the estimate and drops them, so no output is timed.
  const auto quiet = [](std::string_view) {};
  for (auto _ : state) {
    // The estimate is repeated in each iteration and handed on as it is, including an empty
    // optional, so the two steps are timed as one.
    const std::optional<double> offset = Wendrel::time_lag(doc, gps, quiet);
    benchmark::DoNotOptimize(Wendrel::merge(offset, doc, gps));
  }
}
BENCHMARK(estimate_and_merge)->Unit(benchmark::kMillisecond);

// The merge alone, at the offset the estimate finds.
void merge_only(benchmark::State& state) {
  const Tcx::t doc = Tcx::of_string(workout());
  const Xml::tree tree = Xml::parse_string(track());
  const Gpx::gpx gps = Gpx::of_xml(tree.root());
  for (auto _ : state) benchmark::DoNotOptimize(Wendrel::merge(17.0, doc, gps));
}
BENCHMARK(merge_only)->Unit(benchmark::kMillisecond);

}  // namespace

// Expands to main, which must be a global function, so it stays outside the unnamed namespace.
BENCHMARK_MAIN();

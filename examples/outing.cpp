/*
 * Invents a ride from a seed and writes it as two recordings, one from a watch and one from a GPS
 * logger. simulate produces the true course second by second; watch_record adds sensor errors for
 * tcx_text, and gpx_text adds its own errors and the clock offset. Each stage draws from its own
 * seeded generator, so equal parameters give equal texts. The order of the draws is part of the
 * result: adding or moving one changes what follows it.
 */
#include "examples/outing.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <numbers>
#include <vector>

namespace Outing {
namespace {

// Metres; used to turn metres on the ground into degrees.
constexpr double earth_radius = 6371000.0;

// splitmix64: small, fast and identical everywhere.
class random {
 public:
  explicit random(std::uint64_t seed) : state_(seed) {}
  // Moves the state on by a fixed step and mixes a copy of it, so the sequence depends on the seed
  // alone.
  std::uint64_t next() {
    std::uint64_t z = (state_ += 0x9e3779b97f4a7c15ULL);
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
    return z ^ (z >> 31);
  }
  // Uniform in [0, 1).
  double uniform() { return static_cast<double>(next() >> 11) * 0x1.0p-53; }
  // Takes exactly one draw, even when the bounds are equal.
  double between(double lo, double hi) { return lo + (hi - lo) * uniform(); }
  // Standard normal, Box-Muller.
  double normal() {
    // Turns [0, 1) into (0, 1], so the logarithm never gets zero. Each call takes two draws and
    // keeps one of the two normals the method could give, so no state is carried over.
    double u = 1.0 - uniform();
    double v = uniform();
    return std::sqrt(-2.0 * std::log(u)) * std::cos(2.0 * std::numbers::pi * v);
  }

 private:
  std::uint64_t state_;
};

// One sine over distance. The wavelength is in metres and the phase in radians; the amplitude is
// metres of height for terrain and radians of heading for bends.
struct wave {
  double amplitude, wavelength, phase;
};

// One rider's second-by-second state.
struct sample {
  double elevation;  // true height, metres
  double lat, lon;   // true position, degrees
  double distance;   // metres along the route
  double speed;      // metres per second
  double slope;
};

struct ride {
  int first;  // seconds relative to the watch's start
  std::vector<sample> samples;
  // Needs t between first and the last simulated second, as the index is not checked. With first
  // at -60, second 0 is sample 60.
  const sample& at(int t) const { return samples[static_cast<std::size_t>(t - first)]; }
};

// The ride from `first` to `last` seconds after the watch's start.
ride simulate(std::uint64_t seed, int first, int last) {
  random r(seed);
  std::array<wave, 12> terrain{};
  double wavelength = 9000.0;
  // Long hills first, then ever shorter ones. Each amplitude is 0.4 to 1.2 % of its wavelength, so
  // the first wave is 36 to 108 m high and short waves stay low. Draws within braces run left to
  // right, which keeps the result defined.
  for (wave& w : terrain) {
    w = {r.between(0.004, 0.012) * wavelength, wavelength, r.between(0.0, 6.283)};
    wavelength *= r.between(0.5, 0.7);
  }
  std::array<wave, 3> bends{};
  for (wave& w : bends) w = {r.between(0.3, 1.2), r.between(800.0, 5000.0), r.between(0.0, 6.283)};
  const double base = r.between(380.0, 620.0);
  const double heading0 = r.between(0.0, 6.283);
  auto elevation = [&](double s) {
    double e = base;
    for (const wave& w : terrain)
      e += w.amplitude * std::sin(2.0 * std::numbers::pi * s / w.wavelength + w.phase);
    return e;
  };
  // In radians from north: below, the cosine moves the latitude and the sine the longitude.
  auto heading = [&](double s) {
    double h = heading0;
    for (const wave& w : bends)
      h += w.amplitude * std::sin(2.0 * std::numbers::pi * s / w.wavelength + w.phase);
    return h;
  };

  ride out{first, {}};
  // Both ends are included, hence the one extra sample.
  out.samples.reserve(static_cast<std::size_t>(last - first + 1));
  double s = 0.0, v = 6.0;
  double lat = r.between(45.8, 47.6), lon = r.between(6.2, 10.4);
  for (int t = first; t <= last; ++t) {
    // Height difference over the 10 m around the rider, as a ratio: 0.05 is a 5 % climb.
    double slope = (elevation(s + 5.0) - elevation(s - 5.0)) / 10.0;
    // The speed the slope calls for: 8.2 m/s on the flat and 4.7 on a 5 % climb. At 10 % the
    // formula gives 1.2, which the clamp lifts to 2.4.
    double target = std::clamp(8.2 - 70.0 * slope, 2.4, 15.5);
    // Closes 12 % of the gap to the target each second, so speed lags behind the slope as a
    // rider's does.
    v += 0.12 * (target - v) + 0.08 * r.normal();
    // The noise could push the speed down further; this floor keeps the distance growing at every
    // step.
    v = std::max(v, 1.5);
    // Stored before the step below, so a sample holds the state at the start of its second and the
    // first one has distance 0.
    out.samples.push_back({elevation(s), lat, lon, s, v, slope});
    double h = heading(s);
    lat += v * std::cos(h) / earth_radius * 180.0 / std::numbers::pi;
    // Circles of latitude shrink with the cosine of the latitude, so the same metres east make
    // more degrees than metres north would.
    lon += v * std::sin(h) / (earth_radius * std::cos(lat * std::numbers::pi / 180.0)) * 180.0 /
           std::numbers::pi;
    s += v;
  }
  return out;
}

std::string time_text(std::int64_t t) {
  std::time_t tt = static_cast<std::time_t>(t);
  std::tm tm{};
  // Breaks the time down in UTC, matching the Z in the text, into a caller-owned struct and not a
  // shared static one.
  gmtime_r(&tt, &tm);
  char buf[80];
  std::snprintf(buf, sizeof buf, "%04d-%02d-%02dT%02d:%02d:%02dZ", tm.tm_year + 1900, tm.tm_mon + 1,
                tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec);
  return buf;
}

template <typename... A>
void append(std::string& out, const char* format, A... args) {
  char buf[256];
  // snprintf returns the length the full text needs even when it had to cut it, so comparing with
  // the buffer size tells whether it fitted. A negative result is an encoding error and appends
  // nothing.
  const int n = std::snprintf(buf, sizeof buf, format, args...);
  if (n < 0) return;
  const auto length = static_cast<std::size_t>(n);
  if (length < sizeof buf) {
    out.append(buf, length);
    return;
  }
  // A piece longer than the buffer (a huge number): formatted again in place.
  const std::size_t at = out.size();
  // One byte more than the text, since snprintf also writes a terminating null; the second resize
  // drops it again.
  out.resize(at + length + 1);
  std::snprintf(out.data() + at, length + 1, format, args...);
  out.resize(at + length);
}

struct watch_point {
  int t;
  double altitude, distance;
  int heart_rate, cadence;
  double speed;
};

std::vector<watch_point> watch_record(const params& p) {
  // The same ride the logger saw, which may have begun before the watch started.
  ride truth = simulate(p.seed, -p.gps_before, p.duration + p.gps_after);
  // A second generator for the sensors, so their noise takes no draws from the ride and leaves the
  // course as gpx_text will see it.
  random r(p.seed * 31 + 1);
  std::vector<watch_point> out;
  double hr = 96.0, drift = 0.0;
  for (int t = 0; t <= p.duration; ++t) {
    const sample& s = truth.at(t);
    // 0.45 on the flat at 8 m/s; a 3 % climb adds 0.42.
    double effort = std::clamp(0.45 + 14.0 * s.slope + 0.02 * (s.speed - 8.0), 0.05, 1.0);
    // Heart rate moves 1/25 of the way to its target each second. An effort of 0.45 aims at 133.5
    // beats.
    hr += (102.0 + 70.0 * effort - hr) / 25.0 + 0.6 * r.normal();
    // Steeper than 2.5 % downhill the rider coasts and cadence is 0; on the flat it is about 81.
    // Coasting also skips a draw, so the number of draws depends on the course.
    int cadence = s.slope < -0.025
                      ? 0
                      : static_cast<int>(std::lround(74.0 + 16.0 * effort + 2.0 * r.normal()));
    // Adds up over the ride: the constant part alone makes 1.44 m an hour, and the random part
    // wanders around it.
    drift += 0.0004 + 0.01 * r.normal();  // the weather moves the barometer
    double baro = s.elevation + p.baro_bias + drift + 0.12 * r.normal();
    // Smart recording: the watch skips a second now and then.
    if (t != 0 && t != p.duration && r.uniform() < 0.08) continue;
    // Altitude is rounded to steps of 0.2 m: 512.33 becomes 512.4. The first and last second are
    // never skipped, and heart rate and drift have moved on through the skipped ones.
    out.push_back({t, std::round(baro * 5.0) / 5.0, s.distance, static_cast<int>(std::lround(hr)),
                   cadence, s.speed});
  }
  return out;
}

}  // namespace

std::string tcx_text(const params& p) {
  std::vector<watch_point> points = watch_record(p);
  std::string out;
  // A rough guess at the size, to save reallocations; a longer text still fits.
  out.reserve(points.size() * 260 + 4096);
  out +=
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
      "<TrainingCenterDatabase xmlns=\"http://www.garmin.com/xmlschemas/TrainingCenterDatabase/v2\""
      " xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\">\n"
      "  <Activities>\n"
      "    <Activity Sport=\"Biking\">\n";
  append(out, "      <Id>%s</Id>\n", time_text(p.start).c_str());
  std::size_t i = 0;
  // The second condition gives a ride of zero duration its one lap.
  for (int lap_start = 0; lap_start < p.duration || lap_start == 0; lap_start += p.lap_seconds) {
    // The last lap is cut at the end of the ride: 4000 s in laps of 1800 end at 1800, 3600 and
    // 4000.
    int lap_end = std::min(lap_start + p.lap_seconds, p.duration);
    std::size_t first = i;
    while (i < points.size() && (points[i].t < lap_end || lap_end == p.duration)) ++i;
    // The index runs on from lap to lap, so each point lands in one lap. A point exactly on a
    // boundary opens the next lap, except that the final lap takes all that remain.
    std::size_t last = i;  // points [first, last)
    // Past this check the lap has a point, which the division by the point count and the access to
    // points[last - 1] rely on.
    if (first == last) break;
    double max_speed = 0.0, calories = 0.0;
    long hr_sum = 0, cad_sum = 0, cad_n = 0;
    int hr_max = 0;
    for (std::size_t k = first; k < last; ++k) {
      max_speed = std::max(max_speed, points[k].speed);
      hr_sum += points[k].heart_rate;
      hr_max = std::max(hr_max, points[k].heart_rate);
      // Coasting seconds are left out, so the average is over pedalling alone.
      if (points[k].cadence > 0) cad_sum += points[k].cadence, ++cad_n;
    }
    double lap_distance = points[last - 1].distance - points[first].distance;
    // A flat 0.16 a second, so an hour makes 576.
    calories = (lap_end - lap_start) * 0.16;
    append(out, "      <Lap StartTime=\"%s\">\n", time_text(p.start + lap_start).c_str());
    append(out, "        <TotalTimeSeconds>%d</TotalTimeSeconds>\n", lap_end - lap_start);
    append(out, "        <DistanceMeters>%.2f</DistanceMeters>\n", lap_distance);
    append(out, "        <MaximumSpeed>%.3f</MaximumSpeed>\n", max_speed);
    append(out, "        <Calories>%d</Calories>\n", static_cast<int>(std::lround(calories)));
    append(out,
           "        <AverageHeartRateBpm>\n          <Value>%ld</Value>\n        "
           "</AverageHeartRateBpm>\n",
           hr_sum / static_cast<long>(last - first));
    append(out,
           "        <MaximumHeartRateBpm>\n          <Value>%d</Value>\n        "
           "</MaximumHeartRateBpm>\n",
           hr_max);
    out += "        <Intensity>Active</Intensity>\n";
    // A lap spent coasting has no average to give; the check also avoids dividing by zero.
    if (cad_n > 0) append(out, "        <Cadence>%ld</Cadence>\n", cad_sum / cad_n);
    append(out, "        <TriggerMethod>%s</TriggerMethod>\n",
           lap_end == p.duration ? "Manual" : "Time");
    out += "        <Track>\n";
    for (std::size_t k = first; k < last; ++k) {
      const watch_point& w = points[k];
      out += "          <Trackpoint>\n";
      append(out, "            <Time>%s</Time>\n", time_text(p.start + w.t).c_str());
      append(out, "            <AltitudeMeters>%.1f</AltitudeMeters>\n", w.altitude);
      append(out, "            <DistanceMeters>%.2f</DistanceMeters>\n", w.distance);
      append(out,
             "            <HeartRateBpm>\n              <Value>%d</Value>\n            "
             "</HeartRateBpm>\n",
             w.heart_rate);
      append(out, "            <Cadence>%d</Cadence>\n", w.cadence);
      out += "            <SensorState>Present</SensorState>\n";
      out += "          </Trackpoint>\n";
    }
    out += "        </Track>\n      </Lap>\n";
  }
  out +=
      "      <Creator xsi:type=\"Device_t\">\n"
      "        <Name>Trailwatch 3</Name>\n"
      "        <UnitId>3912457766</UnitId>\n"
      "        <ProductID>2713</ProductID>\n"
      "        <Version>\n"
      "          <VersionMajor>11</VersionMajor>\n"
      "          <VersionMinor>20</VersionMinor>\n"
      "          <BuildMajor>0</BuildMajor>\n"
      "          <BuildMinor>0</BuildMinor>\n"
      "        </Version>\n"
      "      </Creator>\n"
      "    </Activity>\n"
      "  </Activities>\n"
      "</TrainingCenterDatabase>\n";
  return out;
}

std::string gpx_text(const params& p) {
  // Seed 0 means the logger rode along with the watch; any other seed gives a different ride over
  // the same span of time.
  const bool same_ride = p.gps_seed == 0;
  const int first = -p.gps_before, last = p.duration + p.gps_after;
  // The start must equal the one in watch_record: the simulation begins there, so another first
  // second would shift the course against the watch's.
  ride truth = simulate(same_ride ? p.seed : p.gps_seed, first, last);  // as the watch's
  // Multiplier and addend differ from those in watch_record, so the GPS errors do not repeat the
  // watch's noise.
  random r((same_ride ? p.seed : p.gps_seed) * 131 + 5);
  std::string out;
  out.reserve(truth.samples.size() * 120 + 1024);
  out +=
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
      "<gpx version=\"1.1\" creator=\"Tracklogger 2.4\" "
      "xmlns=\"http://www.topografix.com/GPX/1/1\">\n"
      "  <metadata>\n";
  // The first point's time, with the logger's clock offset included.
  append(out, "    <time>%s</time>\n", time_text(p.start + first + p.offset).c_str());
  out +=
      "  </metadata>\n  <trk>\n    <name>Morning ride</name>\n    <type>cycling</type>\n    "
      "<trkseg>\n";
  // Position and height errors wander slowly, with some jitter on top.
  double north = 0.0, east = 0.0, up = 0.0;
  for (int t = first; t <= last; ++t) {
    const sample& s = truth.at(t);
    // Each error keeps 98 % of its last value and gets a fresh push, so it wanders but is pulled
    // back to zero; the typical spread settles near 2.5 m. Height keeps 99 % and settles near 3.9
    // m.
    north = 0.98 * north + 0.5 * r.normal();
    east = 0.98 * east + 0.5 * r.normal();
    up = 0.99 * up + 0.55 * r.normal();
    double lat = s.lat + north / earth_radius * 180.0 / std::numbers::pi;
    double lon = s.lon + east / (earth_radius * std::cos(s.lat * std::numbers::pi / 180.0)) *
                             180.0 / std::numbers::pi;
    // The wandering error plus independent jitter for each point.
    double ele = s.elevation + up + 1.2 * r.normal();
    append(out, "      <trkpt lat=\"%.7f\" lon=\"%.7f\">\n", lat, lon);
    append(out, "        <ele>%.1f</ele>\n", ele);
    // The offset touches the stamp alone: with an offset of 17, the place at second 100 is stamped
    // as second 117.
    append(out, "        <time>%s</time>\n", time_text(p.start + t + p.offset).c_str());
    out += "      </trkpt>\n";
  }
  out += "    </trkseg>\n  </trk>\n</gpx>\n";
  return out;
}

}  // namespace Outing

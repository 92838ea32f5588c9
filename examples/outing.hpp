#pragma once
// A made-up bike ride recorded by two devices: a watch without GPS
// (barometric altitude, heart rate, cadence, laps) written as TCX, and a GPS
// logger written as GPX whose clock may run ahead of or behind the watch.
//
// Everything is drawn from a seeded generator of our own, so the same
// parameters give the same bytes on every platform.
#include <cstdint>
#include <string>

namespace Outing {

struct params {
  std::uint64_t seed = 7;           // terrain, route and rider of the ride
  std::uint64_t gps_seed = 0;       // 0: the GPS logger rode along; else another ride's track
  std::int64_t start = 1716018130;  // the watch's first point: 2024-05-18T07:42:10Z
  int duration = 4800;              // seconds recorded by the watch
  int offset = 0;                   // GPS clock minus watch clock, seconds
  int gps_before = 0;               // seconds the logger ran before the watch started
  int gps_after = 0;                // seconds the logger ran after the watch stopped
  double baro_bias = 31.4;          // metres the barometer reads above the true height
  int lap_seconds = 1200;           // a lap every so many seconds
};

std::string tcx_text(const params& p);
std::string gpx_text(const params& p);

}  // namespace Outing

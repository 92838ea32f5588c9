/*
 * Flattens the track points of a GPX document into (time, value) series. The single series go
 * through map_trkpts with a selector, while all() fills the three in one walk of its own, so a
 * change to which points count must be made in both.
 */
#include "merge/gpx_data.hpp"

#include "memory/memory.hpp"

namespace Gpx_data {

std::size_t detail::track_points(const Gpx::gpx& doc) {
  std::size_t n = 0;
  for (const Gpx::trk& trk : doc.trk)
    for (const Gpx::trkseg& seg : trk.trkseg) n += seg.trkpt.size();
  return n;
}

series altitude(const Gpx::gpx& doc) {
  return map_trkpts([](const Gpx::wpt& p) { return p.ele; }, doc);
}

series latitude(const Gpx::gpx& doc) {
  return map_trkpts([](const Gpx::wpt& p) { return std::optional<double>(p.lat); }, doc);
}

series longitude(const Gpx::gpx& doc) {
  return map_trkpts([](const Gpx::wpt& p) { return std::optional<double>(p.lon); }, doc);
}

track all(const Gpx::gpx& doc) {
  track out;
  const std::size_t n = detail::track_points(doc);
  Memory::reserve(out.altitude, n);
  Memory::reserve(out.latitude, n);
  Memory::reserve(out.longitude, n);
  for (const Gpx::trk& trk : doc.trk)
    for (const Gpx::trkseg& seg : trk.trkseg)
      for (const Gpx::wpt& p : seg.trkpt) {
        if (!p.time) continue;
        const double t = p.time->unix_time;
        // A timed point without elevation still adds its position, so altitude can be shorter than
        // the other two.
        if (p.ele) out.altitude.emplace_back(t, *p.ele);
        out.latitude.emplace_back(t, p.lat);
        out.longitude.emplace_back(t, p.lon);
      }
  return out;
}

}  // namespace Gpx_data

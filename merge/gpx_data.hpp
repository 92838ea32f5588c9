#pragma once
// Time series drawn from a GPX document's tracks.
#include <cstddef>
#include <optional>
#include <vector>

#include "gpx/gpx.hpp"
#include "merge/tab_fun.hpp"

namespace Gpx_data {

// (unix_time, value) pairs in document order, unsorted, repeats kept.
using series = std::vector<Tab_fun::entry>;

namespace detail {
// The number of track points, a bound on the length of a series.
std::size_t track_points(const Gpx::gpx& doc);
}  // namespace detail

// A pair for every timed track point (tracks, segments and points in document
// order) for which `selector` gives a value. Waypoints and routes are not
// visited; the time is the point's UTC instant.
template <class Selector>
series map_trkpts(Selector&& selector, const Gpx::gpx& doc) {
  series out;
  out.reserve(detail::track_points(doc));
  for (const Gpx::trk& trk : doc.trk)
    for (const Gpx::trkseg& seg : trk.trkseg)
      for (const Gpx::wpt& p : seg.trkpt) {
        if (!p.time) continue;
        const std::optional<double> v = selector(p);
        if (v) out.emplace_back(p.time->unix_time, *v);
      }
  return out;
}

series altitude(const Gpx::gpx& doc);
series latitude(const Gpx::gpx& doc);
series longitude(const Gpx::gpx& doc);

// The three series above, drawn in one pass over the points.
struct track {
  series altitude;
  series latitude;
  series longitude;
};
track all(const Gpx::gpx& doc);

}  // namespace Gpx_data

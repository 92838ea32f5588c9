/*
 * Turns a parsed workout into time series, counting its track points first so that
 * map_track_points can reserve room for a whole series at once.
 */
#include "merge/tcx_data.hpp"

namespace Tcx_data {

std::size_t detail::track_points(const Tcx::t& doc) {
  std::size_t n = 0;
  for (const Tcx::Activity::t& a : doc.activities)
    for (const Tcx::Activity_lap::t& lap : a.laps)
      for (const Tcx::Track::t& track : lap.tracks) n += track.points.size();
  return n;
}

series altitude(const Tcx::t& doc) {
  return map_track_points([](const Tcx::Track_point::t& p) { return p.altitude; }, doc);
}

}  // namespace Tcx_data

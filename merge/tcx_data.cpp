#include "merge/tcx_data.hpp"

namespace Tcx_data {

series altitude(const Tcx::t& doc) {
  return map_track_points([](const Tcx::Track_point::t& p) { return p.altitude; }, doc);
}

}  // namespace Tcx_data

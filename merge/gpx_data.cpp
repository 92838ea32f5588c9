#include "merge/gpx_data.hpp"

namespace Gpx_data {

series altitude(const Gpx::gpx& doc) {
  return map_trkpts([](const Gpx::wpt& p) { return p.ele; }, doc);
}

series latitude(const Gpx::gpx& doc) {
  return map_trkpts([](const Gpx::wpt& p) { return std::optional<double>(p.lat); }, doc);
}

series longitude(const Gpx::gpx& doc) {
  return map_trkpts([](const Gpx::wpt& p) { return std::optional<double>(p.lon); }, doc);
}

}  // namespace Gpx_data

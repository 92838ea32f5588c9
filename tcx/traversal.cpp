#include "tcx/traversal.hpp"

#include <vector>

#include "errors/errors.hpp"

namespace Tcx {

namespace {

using callback = std::function<item(item)>;

// The record of the kind handed over, from what the callback made of it.
template <class T>
T step(const callback& f, T record) {
  item r = f(item(std::in_place_type<T>, std::move(record)));
  T* out = std::get_if<T>(&r);
  if (out == nullptr) throw Errors::failure("Tcx.map");
  return std::move(*out);
}

Track_point::t map_point(const callback& f, const Track_point::t& p) { return step(f, p); }

// Non-empty lists are mapped tail first, then the head.
Track::t map_track(const callback& f, Track::t track) {
  const Track::t r = step(f, std::move(track));
  return Track::t{
      List_ext::Non_empty::map([&](const Track_point::t& p) { return map_point(f, p); }, r.points)};
}

Activity_lap::t map_lap(const callback& f, const Activity_lap::t& lap) {
  Activity_lap::t r = step(f, lap);
  for (Track::t& track : r.tracks) track = map_track(f, std::move(track));
  return r;
}

Activity::t map_activity(const callback& f, const Activity::t& activity) {
  Activity::t r = step(f, activity);
  r.laps =
      List_ext::Non_empty::map([&](const Activity_lap::t& lap) { return map_lap(f, lap); }, r.laps);
  return r;
}

}  // namespace

void iter(const std::function<void(const item&)>& f, const t& doc) {
  for (const Activity::t& a : doc.activities) {
    f(item(std::in_place_type<Activity::t>, a));
    for (const Activity_lap::t& lap : a.laps) {
      f(item(std::in_place_type<Activity_lap::t>, lap));
      for (const Track::t& track : lap.tracks) {
        f(item(std::in_place_type<Track::t>, track));
        for (const Track_point::t& p : track.points) f(item(std::in_place_type<Track_point::t>, p));
      }
    }
  }
}

t map(const std::function<item(item)>& f, const t& doc) {
  std::vector<Activity::t> activities;
  activities.reserve(doc.activities.size());
  for (const Activity::t& a : doc.activities) activities.push_back(map_activity(f, a));
  return t{std::move(activities), doc.author};
}

}  // namespace Tcx

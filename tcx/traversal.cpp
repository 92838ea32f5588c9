#include "tcx/traversal.hpp"

#include <type_traits>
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

// Each step owns the record it is given and the one the callback returns, so
// the children are moved along, never copied. Non-empty lists are mapped tail
// first, then the head.
Track::t map_track(const callback& f, Track::t track) {
  Track::t r = step(f, std::move(track));
  r.points = List_ext::Non_empty::map([&](Track_point::t&& p) { return step(f, std::move(p)); },
                                      std::move(r.points));
  return r;
}

Activity_lap::t map_lap(const callback& f, Activity_lap::t lap) {
  Activity_lap::t r = step(f, std::move(lap));
  for (Track::t& track : r.tracks) track = map_track(f, std::move(track));
  return r;
}

Activity::t map_activity(const callback& f, Activity::t activity) {
  Activity::t r = step(f, std::move(activity));
  r.laps = List_ext::Non_empty::map(
      [&](Activity_lap::t&& lap) { return map_lap(f, std::move(lap)); }, std::move(r.laps));
  return r;
}

}  // namespace

void iter(const std::function<void(const item&)>& f, const t& doc) {
  iter_ref(
      [&](item_ref i) {
        std::visit(
            [&](const auto* r) { f(item(std::in_place_type<std::decay_t<decltype(*r)>>, *r)); }, i);
      },
      doc);
}

t map(const std::function<item(item)>& f, const t& doc) {
  std::vector<Activity::t> activities;
  activities.reserve(doc.activities.size());
  for (const Activity::t& a : doc.activities) activities.push_back(map_activity(f, a));
  return t{std::move(activities), doc.author};
}

t map(const std::function<item(item)>& f, t&& doc) {
  std::vector<Activity::t> activities = std::move(doc.activities);
  for (Activity::t& a : activities) a = map_activity(f, std::move(a));
  return t{std::move(activities), std::move(doc.author)};
}

}  // namespace Tcx

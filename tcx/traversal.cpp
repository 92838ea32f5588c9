#include "tcx/traversal.hpp"

#include <cstddef>
#include <type_traits>
#include <vector>

#include "errors/errors.hpp"

namespace Tcx {

namespace {

using callback = std::function<item(item)>;

// Puts in place of `record` what the callback made of it, which must be of
// the same kind.
template <class T>
void step(const callback& f, T& record) {
  item r = f(item(std::in_place_type<T>, std::move(record)));
  T* out = std::get_if<T>(&r);
  if (out == nullptr) throw Errors::failure("Tcx.map");
  record = std::move(*out);
}

// Calls `f` on each element in place, in the order of
// List_ext::Non_empty::map: the tail first, then the head.
template <class E, class F>
void each_in_place(List_ext::Non_empty::t<E>& list, F&& f) {
  std::vector<E> items = std::move(list).release();
  for (std::size_t i = 1; i < items.size(); ++i) f(items[i]);
  f(items.front());
  list = List_ext::Non_empty::of_list(std::move(items));
}

// Each record is mapped where it stands and the callback's record takes its
// place: the children are moved along, never copied, and a record is moved
// no more than into the item, out of the callback and back.
void map_track(const callback& f, Track::t& track) {
  step(f, track);
  each_in_place(track.points, [&](Track_point::t& p) { step(f, p); });
}

void map_lap(const callback& f, Activity_lap::t& lap) {
  step(f, lap);
  for (Track::t& track : lap.tracks) map_track(f, track);
}

void map_activity(const callback& f, Activity::t& activity) {
  step(f, activity);
  each_in_place(activity.laps, [&](Activity_lap::t& lap) { map_lap(f, lap); });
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
  for (const Activity::t& a : doc.activities) {
    activities.push_back(a);
    map_activity(f, activities.back());
  }
  return t{std::move(activities), doc.author};
}

t map(const std::function<item(item)>& f, t&& doc) {
  std::vector<Activity::t> activities = std::move(doc.activities);
  for (Activity::t& a : activities) map_activity(f, a);
  return t{std::move(activities), std::move(doc.author)};
}

}  // namespace Tcx

#pragma once
// Walking a document item by item, and rebuilding it item by item.
#include <functional>
#include <utility>
#include <variant>

#include "tcx/activity.hpp"
#include "tcx/activity_lap.hpp"
#include "tcx/tcx.hpp"
#include "tcx/track.hpp"
#include "tcx/track_point.hpp"

namespace Tcx {

// One record of a document, children included. The author is never an item.
using item = std::variant<Activity::t, Activity_lap::t, Track::t, Track_point::t>;

// An item by reference: the record it would hold, where it stands in the
// document. For read-only walks, which need no copy of a parent's children.
using item_ref = std::variant<const Activity::t*, const Activity_lap::t*, const Track::t*,
                              const Track_point::t*>;

// Every activity, lap, track and track point, parent before children, in
// document order.
template <class F>
void iter_ref(F&& f, const t& doc) {
  for (const Activity::t& a : doc.activities) {
    f(item_ref(&a));
    for (const Activity_lap::t& lap : a.laps) {
      f(item_ref(&lap));
      for (const Track::t& track : lap.tracks) {
        f(item_ref(&track));
        for (const Track_point::t& p : track.points) f(item_ref(&p));
      }
    }
  }
}

// The same walk, each item a copy of its record.
void iter(const std::function<void(const item&)>& f, const t& doc);

// The accumulator through every item in the order of `iter`.
template <class Acc, class F>
Acc fold(F&& f, Acc init, const t& doc) {
  Acc acc = std::move(init);
  iter([&](const item& i) { acc = f(std::move(acc), i); }, doc);
  return acc;
}

// The same, the items by reference.
template <class Acc, class F>
Acc fold_ref(F&& f, Acc init, const t& doc) {
  Acc acc = std::move(init);
  iter_ref([&](item_ref i) { acc = f(std::move(acc), i); }, doc);
  return acc;
}

// A new document made of the items `f` returns; the children walked are those
// of the returned record. Laps and track points are handed over second to
// last, then the first. An item of another kind than given fails with
// "Tcx.map". The author is kept.
t map(const std::function<item(item)>& f, const t& doc);
// The same, taking the document's records over instead of copying them.
t map(const std::function<item(item)>& f, t&& doc);

}  // namespace Tcx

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

// Every activity, lap, track and track point, parent before children, in
// document order.
void iter(const std::function<void(const item&)>& f, const t& doc);

// The accumulator through every item in the order of `iter`.
template <class Acc, class F>
Acc fold(F&& f, Acc init, const t& doc) {
  Acc acc = std::move(init);
  iter([&](const item& i) { acc = f(std::move(acc), i); }, doc);
  return acc;
}

// A new document made of the items `f` returns; the children walked are those
// of the returned record. Laps and track points are handed over second to
// last, then the first. An item of another kind than given fails with
// "Tcx.map". The author is kept.
t map(const std::function<item(item)>& f, const t& doc);

}  // namespace Tcx

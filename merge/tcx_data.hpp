#pragma once
// Time series drawn from a TCX workout.
#include <cstddef>
#include <optional>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

#include "merge/tab_fun.hpp"
#include "tcx/tcx.hpp"
#include "tcx/timestamp.hpp"
#include "tcx/traversal.hpp"

namespace Tcx_data {

// (unix_time, value) pairs in document order, unsorted, repeats kept.
using series = std::vector<Tab_fun::entry>;

namespace detail {
// The number of track points, a bound on the length of a series.
std::size_t track_points(const Tcx::t& doc);
}  // namespace detail

// A pair for every track point of the document, in traversal order, for which
// `selector` gives a value; the point's time is converted only then (and may
// fail with Errors::unix_error("ERANGE", "mktime", "")).
template <class Selector>
series map_track_points(Selector&& selector, const Tcx::t& doc) {
  series out;
  out.reserve(detail::track_points(doc));
  // The items by reference: a parent's item would otherwise copy all of its
  // children.
  Tcx::iter_ref(
      [&](Tcx::item_ref item) {
        if (const auto* const* p = std::get_if<const Tcx::Track_point::t*>(&item)) {
          const std::optional<double> v = selector(**p);
          if (v) out.emplace_back(Tcx::Timestamp::to_unix_time((*p)->time), *v);
        }
      },
      doc);
  return out;
}

// The track point altitudes.
series altitude(const Tcx::t& doc);

}  // namespace Tcx_data

#include "merge/tab_fun.hpp"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <ostream>

#include "errors/errors.hpp"

namespace Tab_fun {

namespace {

enum class order { less, equal, greater };

// Numeric order, except that NaN equals NaN and lies below everything else.
order compare(double a, double b) {
  if (std::isnan(a)) return std::isnan(b) ? order::equal : order::less;
  if (std::isnan(b)) return order::greater;
  if (a < b) return order::less;
  if (a > b) return order::greater;
  return order::equal;
}

double lerp(double a, double b, double t) { return ((b - a) * t) + a; }

double interpolate(double x, const entry& e1, const entry& e2) {
  const double t = (x - e1.first) / (e2.first - e1.first);
  return lerp(e1.second, e2.second, t);
}

// The numeric order where neither side is NaN: compare's there, and cheaper.
order compare_numbers(double a, double b) {
  if (a < b) return order::less;
  if (a > b) return order::greater;
  return order::equal;
}

bool key_less(const entry& a, const entry& b) { return compare(a.first, b.first) == order::less; }

using detail::place;
constexpr place outside{place::kind::outside, 0};

// eval_opt's search.
place search(const std::vector<entry>& e, double x) {
  if (e.empty()) return outside;
  // Both ends first; with repeated keys the probing order below decides
  // which entry answers, so it must stay exactly this one.
  const order first = compare(e.front().first, x);
  const order last = compare(e.back().first, x);
  if (first == order::greater) return outside;
  if (last == order::less) return outside;
  std::ptrdiff_t lo = 0;
  std::ptrdiff_t hi = static_cast<std::ptrdiff_t>(e.size()) - 1;
  while (lo <= hi) {
    const std::ptrdiff_t mid = lo + (hi - lo) / 2;
    switch (compare(x, e[static_cast<std::size_t>(mid)].first)) {
      case order::equal:
        return {place::kind::on, static_cast<std::size_t>(mid)};
      case order::less:
        hi = mid - 1;
        break;
      case order::greater:
        lo = mid + 1;
        break;
    }
  }
  // Here key[hi] < x < key[hi + 1], both indices inside the table since the
  // ends were checked above.
  return {place::kind::between, static_cast<std::size_t>(hi) + 1};
}

// The value at x of entries whose keys put x at `p` into y; false for none.
bool value_at(const std::vector<entry>& e, place p, double x, double& y) {
  switch (p.where) {
    case place::kind::on:
      y = e[p.index].second;
      return true;
    case place::kind::between:
      y = interpolate(x, e[p.index - 1], e[p.index]);
      return true;
    case place::kind::outside:
      break;
  }
  return false;
}

// The cursor's walk over sorted entries from k, `cmp` the order of keys and
// x: k moves to the first entry whose key is not below x, and the entries
// around it give the place. A repeated key equal to x leaves the choice to
// the search's probes (none from here).
template <class Compare>
std::optional<place> walk(const std::vector<entry>& e, std::size_t& k, double x, Compare cmp) {
  const auto below = [x, cmp](const entry& a) { return cmp(a.first, x) == order::less; };
  // A few steps on, else a search of the part k lies in.
  if (k > 0 && !below(e[k - 1])) {
    k = static_cast<std::size_t>(
        std::partition_point(e.begin(), e.begin() + static_cast<std::ptrdiff_t>(k), below) -
        e.begin());
  } else {
    for (int steps = 0; k < e.size() && below(e[k]); ++steps) {
      if (steps == 8) {
        k = static_cast<std::size_t>(
            std::partition_point(e.begin() + static_cast<std::ptrdiff_t>(k), e.end(), below) -
            e.begin());
        break;
      }
      ++k;
    }
  }
  // In a sorted table the entries around k decide the lookup: the search
  // finds the same hit or the same two neighbours. Only on a repeated key
  // does its probing order pick the entry.
  if (k == e.size()) return outside;  // after the last key, or no keys at all
  if (cmp(e[k].first, x) == order::equal) {
    if (k + 1 < e.size() && cmp(e[k + 1].first, x) == order::equal) return std::nullopt;
    return place{place::kind::on, k};
  }
  if (k == 0) return outside;  // before the first key
  return place{place::kind::between, k};
}

}  // namespace

t of_vector(std::vector<entry> pairs) {
  t table{std::move(pairs)};
  // A stable sort leaves sorted entries as they are; recordings mostly come
  // in time order.
  if (!std::is_sorted(table.entries.begin(), table.entries.end(), key_less)) {
    std::stable_sort(table.entries.begin(), table.entries.end(), key_less);
  }
  return table;
}

t of_array(std::span<const entry> pairs) {
  return of_vector(std::vector<entry>(pairs.begin(), pairs.end()));
}

t of_list(const std::list<entry>& pairs) {
  return of_vector(std::vector<entry>(pairs.begin(), pairs.end()));
}

std::optional<std::pair<double, double>> domain(const t& table) {
  if (table.entries.empty()) return std::nullopt;
  return std::pair{table.entries.front().first, table.entries.back().first};
}

std::optional<double> eval_opt(const t& table, double x) {
  double y;
  if (!value_at(table.entries, search(table.entries, x), x, y)) return std::nullopt;
  return y;
}

double eval(const t& table, double x) { return eval_opt(table, x).value_or(0.0); }

std::optional<std::pair<double, double>> eval2_opt(const t& t1, const t& t2, double x) {
  const std::optional<double> v1 = eval_opt(t1, x);
  const std::optional<double> v2 = eval_opt(t2, x);
  if (!v1 || !v2) return std::nullopt;
  return std::pair{*v1, *v2};
}

std::pair<double, double> eval2(const t& t1, const t& t2, double x) {
  const double v1 = eval(t1, x);
  const double v2 = eval(t2, x);
  return {v1, v2};
}

cursor::cursor(const t& table)
    : table_(&table),
      sorted_(std::is_sorted(table.entries.begin(), table.entries.end(), key_less)),
      // Sorted, NaN keys come first.
      without_nan_(table.entries.empty() || !std::isnan(table.entries.front().first)) {}

place cursor::locate(double x) {
  const std::vector<entry>& e = table_->entries;
  if (!sorted_) return search(e, x);
  // Without NaN on either side, the walk takes the plain comparisons.
  const std::optional<place> p =
      without_nan_ && !std::isnan(x)
          ? walk(e, k_, x, [](double a, double b) { return compare_numbers(a, b); })
          : walk(e, k_, x, [](double a, double b) { return compare(a, b); });
  return p ? *p : search(e, x);
}

bool cursor::lookup(double x, double& y) { return value_at(table_->entries, locate(x), x, y); }

pair_cursor::pair_cursor(const t& t1, const t& t2)
    : c1_(t1),
      c2_(t2),
      same_keys_(std::equal(t1.entries.begin(), t1.entries.end(), t2.entries.begin(),
                            t2.entries.end(), [](const entry& a, const entry& b) {
                              return std::bit_cast<std::uint64_t>(a.first) ==
                                     std::bit_cast<std::uint64_t>(b.first);
                            })) {}

std::optional<std::pair<double, double>> pair_cursor::eval_opt(double x) {
  double y1, y2;
  bool found1, found2;
  if (same_keys_) {
    const place p = c1_.locate(x);
    found1 = value_at(c1_.table_->entries, p, x, y1);
    found2 = value_at(c2_.table_->entries, p, x, y2);
  } else {
    found1 = c1_.lookup(x, y1);
    found2 = c2_.lookup(x, y2);
  }
  if (!found1 || !found2) return std::nullopt;
  return std::pair{y1, y2};
}

std::vector<double> sample(const t& table, std::pair<double, double> span, double step) {
  const auto [lo, hi] = span;
  std::vector<double> values;
  const double expected = (hi - lo) / step;
  // Only a hint: the loop below decides the count.
  if (expected >= 0.0 && expected < 1e8) values.reserve(static_cast<std::size_t>(expected) + 2);
  // The grid points rise: each lookup starts where the one before ended.
  cursor at(table);
  double p = lo;
  while (p <= hi) {
    const double next = p + step;
    // A step that does not move the point up (zero, negative, or too small
    // for the point's magnitude) would never end the grid.
    if (next <= p) throw Errors::invalid_argument("Tab_fun.sample");
    values.push_back(at.eval_opt(p).value_or(0.0));
    p = next;
  }
  return values;
}

std::ostream& operator<<(std::ostream& out, const t& table) {
  out << "Tab_fun{";
  const char* sep = "";
  for (const auto& [x, y] : table.entries) {
    out << sep << '(' << x << ", " << y << ')';
    sep = ", ";
  }
  return out << '}';
}

}  // namespace Tab_fun

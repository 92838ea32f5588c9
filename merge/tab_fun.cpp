#include "merge/tab_fun.hpp"

#include <algorithm>
#include <cmath>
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

bool key_less(const entry& a, const entry& b) { return compare(a.first, b.first) == order::less; }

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
  const std::vector<entry>& e = table.entries;
  if (e.empty()) return std::nullopt;
  // Both ends first; with repeated keys the probing order below decides
  // which entry answers, so it must stay exactly this one.
  const order first = compare(e.front().first, x);
  const order last = compare(e.back().first, x);
  if (first == order::greater) return std::nullopt;
  if (last == order::less) return std::nullopt;
  std::ptrdiff_t lo = 0;
  std::ptrdiff_t hi = static_cast<std::ptrdiff_t>(e.size()) - 1;
  while (lo <= hi) {
    const std::ptrdiff_t mid = lo + (hi - lo) / 2;
    const entry& probe = e[static_cast<std::size_t>(mid)];
    switch (compare(x, probe.first)) {
      case order::equal:
        return probe.second;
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
  const auto below = static_cast<std::size_t>(hi);
  return interpolate(x, e[below], e[below + 1]);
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
      sorted_(std::is_sorted(table.entries.begin(), table.entries.end(), key_less)) {}

std::optional<double> cursor::eval_opt(double x) {
  if (!sorted_) return Tab_fun::eval_opt(*table_, x);
  const std::vector<entry>& e = table_->entries;
  const auto below = [x](const entry& a) { return compare(a.first, x) == order::less; };
  // Move k to the first entry whose key is not below x: a few steps on, else
  // a search of the part it lies in.
  if (k_ > 0 && !below(e[k_ - 1])) {
    k_ = static_cast<std::size_t>(
        std::partition_point(e.begin(), e.begin() + static_cast<std::ptrdiff_t>(k_), below) -
        e.begin());
  } else {
    for (int steps = 0; k_ < e.size() && below(e[k_]); ++steps) {
      if (steps == 8) {
        k_ = static_cast<std::size_t>(
            std::partition_point(e.begin() + static_cast<std::ptrdiff_t>(k_), e.end(), below) -
            e.begin());
        break;
      }
      ++k_;
    }
  }
  // In a sorted table the entries around k decide the lookup: eval_opt finds
  // the same hit or the same two neighbours. Only on a repeated key does its
  // probing order pick the entry.
  if (k_ == e.size()) return std::nullopt;  // after the last key, or no keys at all
  if (compare(e[k_].first, x) == order::equal) {
    if (k_ + 1 < e.size() && compare(e[k_ + 1].first, x) == order::equal)
      return Tab_fun::eval_opt(*table_, x);
    return e[k_].second;
  }
  if (k_ == 0) return std::nullopt;  // before the first key
  return interpolate(x, e[k_ - 1], e[k_]);
}

std::optional<std::pair<double, double>> eval2_opt(cursor& c1, cursor& c2, double x) {
  const std::optional<double> v1 = c1.eval_opt(x);
  const std::optional<double> v2 = c2.eval_opt(x);
  if (!v1 || !v2) return std::nullopt;
  return std::pair{*v1, *v2};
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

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

}  // namespace

t of_array(std::span<const entry> pairs) {
  t table{std::vector<entry>(pairs.begin(), pairs.end())};
  std::stable_sort(table.entries.begin(), table.entries.end(), [](const entry& a, const entry& b) {
    return compare(a.first, b.first) == order::less;
  });
  return table;
}

t of_list(const std::list<entry>& pairs) {
  const std::vector<entry> array(pairs.begin(), pairs.end());
  return of_array(array);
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

std::vector<double> sample(const t& table, std::pair<double, double> span, double step) {
  const auto [lo, hi] = span;
  std::vector<double> values;
  const double expected = (hi - lo) / step;
  // Only a hint: the loop below decides the count.
  if (expected >= 0.0 && expected < 1e8) values.reserve(static_cast<std::size_t>(expected) + 2);
  double p = lo;
  while (p <= hi) {
    const double next = p + step;
    // A step that does not move the point up (zero, negative, or too small
    // for the point's magnitude) would never end the grid.
    if (next <= p) throw Errors::invalid_argument("Tab_fun.sample");
    values.push_back(eval(table, p));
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

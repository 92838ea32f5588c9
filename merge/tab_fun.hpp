#pragma once
// Tabulated functions: sampled points (x, y) read as a function of x, linear
// between neighbouring samples, with no value outside the sampled span.
#include <cstddef>
#include <iosfwd>
#include <list>
#include <optional>
#include <span>
#include <utility>
#include <vector>

namespace Tab_fun {

// One sample: x is the key, y the value.
using entry = std::pair<double, double>;

// Entries in ascending key order; equal keys keep the order they were given
// in. Build with of_array or of_list, which keep that order true.
struct t {
  std::vector<entry> entries;
  friend bool operator==(const t&, const t&) = default;
};

// A sorted copy (stable, keys only; NaN keys first, 0.0 equal to -0.0).
t of_array(std::span<const entry> pairs);
t of_list(const std::list<entry>& pairs);
// of_array, taking the array over instead of copying it.
t of_vector(std::vector<entry> pairs);

// (smallest key, largest key); none for an empty table.
std::optional<std::pair<double, double>> domain(const t& table);

// The value at x: a sample's own y on a key, linear between keys, none
// outside the keys.
std::optional<double> eval_opt(const t& table, double x);
// eval_opt, with 0.0 where it gives none.
double eval(const t& table, double x);

// Both values at x, t1's first; none unless both tables have one.
std::optional<std::pair<double, double>> eval2_opt(const t& t1, const t& t2, double x);
std::pair<double, double> eval2(const t& t1, const t& t2, double x);

namespace detail {
// Where a lookup of x lands among a table's entries: on entry `index` (its
// key equals x), between entries index - 1 and index, or outside the keys.
// It depends on the keys alone. Both members a word wide: returned from a
// call, a narrower one is stored in part and read back whole, which stalls.
struct place {
  enum class kind : std::size_t { outside, on, between } where;
  std::size_t index;
};
}  // namespace detail

// Lookups in one table at points that mostly rise (a grid, a recording's
// times), each starting where the one before ended: on a sorted table a step
// or two instead of a search. The answers are eval_opt's, for any table and
// any x. The table must outlive the cursor.
class cursor {
 public:
  explicit cursor(const t& table);
  std::optional<double> eval_opt(double x) {
    double y;
    if (!lookup(x, y)) return std::nullopt;
    return y;
  }

 private:
  friend class pair_cursor;

  detail::place locate(double x);

  // eval_opt's value into y, false for none. An optional<double> returned
  // from a call is read back across its flag byte, a store-forwarding stall
  // that took longer than the lookup; made here, inline, it stays in
  // registers.
  bool lookup(double x, double& y);

  const t* table_;
  bool sorted_;
  bool without_nan_;   // no key is NaN
  std::size_t k_ = 0;  // the first entry whose key is not below the last x
};

// eval2_opt(t1, t2, x) through cursors. Where the two tables have the same
// keys, bit for bit (a track's latitudes and longitudes), one lookup serves
// both. The tables must outlive the cursor.
class pair_cursor {
 public:
  pair_cursor(const t& t1, const t& t2);
  std::optional<std::pair<double, double>> eval_opt(double x);

 private:
  cursor c1_;
  cursor c2_;
  bool same_keys_;
};

// The values (0.0 where none) at lo, lo + step, lo + step + step, ... while
// the point is <= hi. Each point is the previous one plus step, rounded.
// Fails with Errors::invalid_argument("Tab_fun.sample") when the grid would
// never pass hi (the step adds nothing to the point).
std::vector<double> sample(const t& table, std::pair<double, double> span, double step);

std::ostream& operator<<(std::ostream& out, const t& table);

}  // namespace Tab_fun

/*
 * Checks functions given as tables of (x, y) entries sorted by x, interpolated linearly between
 * entries and without a value outside their span. Small hand-made tables fix the rules for
 * sorting, span ends, repeated keys and sampling grids. After that, random_tables supplies awkward
 * tables on which the cursors and the sampler have to agree with the plain lookups eval_opt,
 * eval2_opt and eval. Those comparisons go through `same`, which looks at bits, so a NaN result
 * matches and a zero of the wrong sign does not.
 */
#include "merge/tab_fun.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <random>
#include <tuple>
#include <vector>

#include "errors/errors.hpp"

namespace {

using Tab_fun::entry;

constexpr double nan = std::numeric_limits<double>::quiet_NaN();

TEST(TabFunBuild, SortsACopyStablyByKey) {
  const std::vector<entry> input{{2, 10}, {1, 20}, {2, 30}, {1, 40}};
  const std::vector<entry> before = input;
  const Tab_fun::t table = Tab_fun::of_array(input);
  // The sort is by x alone and keeps the input order of equal keys: 20 stays before 40 and 10
  // before 30.
  EXPECT_EQ(table.entries, (std::vector<entry>{{1, 20}, {1, 40}, {2, 10}, {2, 30}}));
  EXPECT_EQ(input, before);
  EXPECT_EQ(Tab_fun::of_list({{2, 10}, {1, 20}, {2, 30}, {1, 40}}), table);
}

TEST(TabFunBuild, NanKeysComeFirstAndSignedZerosAreEqual) {
  const std::vector<entry> input{{1, 0},   {nan, 1}, {-0.0, 2}, {0.0, 3},
                                 {nan, 4}, {-1, 5},  {0.0, 6}};
  const Tab_fun::t table = Tab_fun::of_array(input);
  // The y values name the input entries, so they show the order.
  std::vector<double> ys;
  for (const auto& e : table.entries) ys.push_back(e.second);
  // NaN keys 1 and 4 lead, then -1 with y = 5. The zeros follow in input order as 2, 3, 6 whatever
  // their sign, which they would not if -0.0 sorted below 0.0.
  EXPECT_EQ(ys, (std::vector<double>{1, 4, 5, 2, 3, 6, 0}));
  // Entry 3 is the one with y = 2, whose key was -0.0. Since -0.0 == 0.0, only the sign bit shows
  // that the key was stored unchanged.
  EXPECT_TRUE(std::signbit(table.entries[3].first));
}

TEST(TabFunEval, EmptyTableHasNoValueAnywhere) {
  const Tab_fun::t table = Tab_fun::of_array({});
  EXPECT_EQ(Tab_fun::domain(table), std::nullopt);
  for (double x : {0.0, -1e300, 1e300, nan}) {
    SCOPED_TRACE(x);
    EXPECT_EQ(Tab_fun::eval_opt(table, x), std::nullopt);
    EXPECT_EQ(Tab_fun::eval(table, x), 0.0);
  }
  // The grid -2, -1, 0, 1, 2 still yields its five points; a missing value becomes 0.0 and does
  // not shorten the result.
  EXPECT_EQ(Tab_fun::sample(table, {-2.0, 2.0}, 1.0), std::vector<double>(5, 0.0));
}

TEST(TabFunEval, ValuesInsideAndOutsideTheSpan) {
  const Tab_fun::t two = Tab_fun::of_list({{0, 10}, {10, 20}});
  const Tab_fun::t one = Tab_fun::of_list({{5, 7}});
  // Both ends belong to the span, and the nearest double beyond either end already has no value.
  // Inside, 2.5 is a quarter of the way from 10 to 20, giving 12.5. A table with one entry has a
  // value at that key alone.
  const struct {
    const Tab_fun::t* table;
    double x;
    std::optional<double> value;
  } cases[] = {
      {&two, 2.5, 12.5},
      {&two, 0.0, 10.0},
      {&two, -0.0, 10.0},
      {&two, 10.0, 20.0},
      {&two, 10.5, std::nullopt},
      {&two, std::nextafter(0.0, -1.0), std::nullopt},
      {&two, std::nextafter(10.0, 11.0), std::nullopt},
      {&two, nan, std::nullopt},
      {&one, 5.0, 7.0},
      {&one, 4.999, std::nullopt},
      {&one, 5.001, std::nullopt},
      {&one, nan, std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << *c.table << " at " << c.x);
    EXPECT_EQ(Tab_fun::eval_opt(*c.table, c.x), c.value);
    // eval reports a missing value as 0.0, which a caller can't tell from a real zero; eval_opt
    // keeps the two apart.
    EXPECT_EQ(Tab_fun::eval(*c.table, c.x), c.value.value_or(0.0));
  }
  EXPECT_EQ(Tab_fun::domain(two), std::pair(0.0, 10.0));
  EXPECT_EQ(Tab_fun::domain(one), std::pair(5.0, 5.0));
}

// Which of several equal keys answers depends on how the search halves the table, so a change to
// the midpoint can change results. The values fit a first probe at (0 + last) / 2: index 1 of
// 0..3, index 1 of 0..2 and index 2 of 0..4.
TEST(TabFunEval, RepeatedKeysAnswerFromTheEntryTheSearchProbes) {
  // y is the entry's index.
  const struct {
    std::vector<entry> entries;
    double x;
    double value;
  } cases[] = {
      {{{0, 0}, {1, 1}, {1, 2}, {2, 3}}, 1.0, 1.0},
      {{{1, 0}, {1, 1}, {2, 2}}, 1.0, 1.0},
      {{{0, 0}, {1, 1}, {1, 2}, {1, 3}, {2, 4}}, 1.0, 2.0},
      // Between keys: the last entry of the lower key, the first of the higher.
      {{{0, 0}, {1, 10}, {1, 20}, {2, 30}}, 1.5, 25.0},
      {{{0, 0}, {1, 10}, {1, 20}, {2, 30}}, 0.5, 5.0},
  };
  for (const auto& c : cases) {
    const Tab_fun::t table = Tab_fun::of_array(c.entries);
    SCOPED_TRACE(testing::Message() << table << " at " << c.x);
    EXPECT_EQ(Tab_fun::eval_opt(table, c.x), c.value);
  }
}

TEST(TabFunEval, TwoTablesGiveAPairOnlyWhereBothHaveAValue) {
  const Tab_fun::t lat = Tab_fun::of_list({{0, 50}, {10, 60}});
  const Tab_fun::t lon = Tab_fun::of_list({{4, 1}, {12, 3}});
  // At 5 the first table is halfway from 50 to 60, and the second is 1/8 of the way from 1 to 3,
  // which is 1.25.
  EXPECT_EQ(Tab_fun::eval2_opt(lat, lon, 5.0), std::pair(55.0, 1.25));
  EXPECT_EQ(Tab_fun::eval2_opt(lon, lat, 5.0), std::pair(1.25, 55.0));
  EXPECT_EQ(Tab_fun::eval2_opt(lat, lon, 2.0), std::nullopt);
  EXPECT_EQ(Tab_fun::eval2_opt(lat, lon, 11.0), std::nullopt);
  // Unlike eval2_opt, eval2 fills in each half on its own: at 2 the first table still gives 52
  // while the second, which starts at 4, gives 0.0.
  EXPECT_EQ(Tab_fun::eval2(lat, lon, 2.0), std::pair(52.0, 0.0));
  EXPECT_EQ(Tab_fun::eval2(lat, lon, 11.0), std::pair(0.0, 2.75));
}

TEST(TabFunSample, GridOverTheSpanWithZerosOutsideTheTable) {
  const Tab_fun::t table = Tab_fun::of_list({{0, 0}, {2, 4}});
  const struct {
    double lo, hi;
    std::vector<double> values;
  } cases[] = {
      {-1, 3, {0, 0, 2, 4, 0}}, {1, 1, {2}}, {3, 1, {}}, {nan, 1, {}}, {0, nan, {}},
      {0.5, 2, {1, 3}},
  };
  // The end counts when the grid hits it: -1 to 3 has five points, the outer two off the table.
  // From 0.5 the points are 0.5 and 1.5, as 2.5 is past the end. A start above the end, or a NaN
  // bound, gives no points.
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.lo << " .. " << c.hi);
    EXPECT_EQ(Tab_fun::sample(table, {c.lo, c.hi}, 1.0), c.values);
  }
}

TEST(TabFunSample, GridPointsAreMadeByRepeatedAddition) {
  // On y = x the values are the grid points themselves: ten additions of 0.1
  // stop just short of 1.0, where 10 * 0.1 would hit it.
  const Tab_fun::t identity = Tab_fun::of_list({{0, 0}, {1, 1}});
  const std::vector<double> values = Tab_fun::sample(identity, {0.0, 1.0}, 0.1);
  ASSERT_EQ(values.size(), 11u);
  // Rebuilds the grid with the same additions, so the values can be compared exactly.
  double p = 0.0;
  for (std::size_t k = 0; k < values.size(); ++k, p += 0.1) EXPECT_EQ(values[k], p) << k;
  EXPECT_LT(values[10], 1.0);
}

TEST(TabFunSample, AStepThatCannotPassTheEndIsRefused) {
  const Tab_fun::t table = Tab_fun::of_list({{0, 0}, {2, 4}});
  // Three steps that never reach the end: zero, a negative one, and 1.0 at 1e300, where doubles
  // lie so far apart that adding 1.0 changes nothing. Without the refusal the grid would grow
  // without end.
  for (auto [lo, step] : {std::pair(0.0, 0.0), std::pair(0.0, -1.0), std::pair(1e300, 1.0)}) {
    SCOPED_TRACE(testing::Message() << lo << " step " << step);
    try {
      Tab_fun::sample(table, {lo, 1e301}, step);
      ADD_FAILURE() << "no failure";
    } catch (const Errors::invalid_argument& e) {
      EXPECT_STREQ(e.what(), "Tab_fun.sample");
    }
  }
  // A NaN step ends the grid after its first point instead.
  EXPECT_EQ(Tab_fun::sample(table, {1.0, 2.0}, nan), std::vector<double>{2.0});
}

// The same optional, bit for bit (NaN values included).
bool same(std::optional<double> a, std::optional<double> b) {
  // Two empty optionals match and an empty one never matches a value; past this line both can be
  // dereferenced.
  if (!a || !b) return !a && !b;
  return std::bit_cast<std::uint64_t>(*a) == std::bit_cast<std::uint64_t>(*b);
}

// Small random tables whose keys repeat often, with NaN and signed zeros,
// built sorted (of_array) and also left in input order.
std::vector<Tab_fun::t> random_tables() {
  std::mt19937 gen(20260601);
  // 1.0 is listed twice so that it is drawn more often, giving longer runs of one key.
  const double keys[] = {nan, -2.0, -0.0, 0.0, 0.5, 1.0, 1.0, 2.0, 3.0, 3.25, 7.0};
  std::uniform_int_distribution<std::size_t> pick(0, std::size(keys) - 1);
  std::vector<Tab_fun::t> tables;
  for (std::size_t n = 0; n <= 24; ++n) {
    for (int variant = 0; variant < 8; ++variant) {
      std::vector<entry> entries;
      for (std::size_t i = 0; i < n; ++i) {
        // Without repeats in half of the tables, where the quick answers apply most.
        const double k = variant % 2 ? keys[pick(gen)] : static_cast<double>(i) * 0.75 - 3.0;
        // The y values within a table all differ, so an answer taken from the wrong one of several
        // equal keys shows up.
        entries.emplace_back(k, static_cast<double>(i) + 0.125 * static_cast<double>(variant));
      }
      tables.push_back(Tab_fun::of_array(entries));
      // Skips the sort, so in odd variants the keys may be out of order, with NaN among them.
      // Lookups there have no meaningful answer, but the faster paths still have to give the same
      // one as the search.
      tables.push_back(Tab_fun::t{entries});
    }
  }
  return tables;
}

TEST(TabFunBuild, EqualsAStableSortOfTheInput) {
  for (const Tab_fun::t& raw : random_tables()) {
    std::vector<entry> expected = raw.entries;
    // Puts NaN below all numbers and treats NaNs as equal. A plain < would make NaN equivalent to
    // every number, which is not a valid ordering for the sort.
    std::stable_sort(expected.begin(), expected.end(), [](const entry& a, const entry& b) {
      if (std::isnan(a.first)) return !std::isnan(b.first);
      return !std::isnan(b.first) && a.first < b.first;
    });
    const std::vector<entry> got = Tab_fun::of_array(raw.entries).entries;
    ASSERT_EQ(got.size(), expected.size());
    for (std::size_t i = 0; i < got.size(); ++i) {
      // Keys compared by bits: -0.0 and 0.0 keep their places too.
      EXPECT_EQ(std::bit_cast<std::uint64_t>(got[i].first),
                std::bit_cast<std::uint64_t>(expected[i].first))
          << raw << " at " << i;
      EXPECT_EQ(got[i].second, expected[i].second) << raw << " at " << i;
    }
  }
}

TEST(TabFunCursor, AnswersAsTheSearchDoesForAnyTableAndAnyOrder) {
  std::mt19937 gen(7);
  const double inf = std::numeric_limits<double>::infinity();
  std::uniform_real_distribution<double> anywhere(-4.0, 8.0);
  const double special[] = {nan, -inf, inf, -0.0, 0.0, 1.0, 3.0, 7.0, -2.0, 3.25};
  for (const Tab_fun::t& table : random_tables()) {
    // Rising points (as the grid and a track's times come), keys hit exactly,
    // jumps back and random points.
    std::vector<double> xs;
    for (double x = -3.5; x <= 8.0; x += 0.25) xs.push_back(x);
    for (const auto& e : table.entries) xs.push_back(e.first);
    xs.insert(xs.end(), std::begin(special), std::end(special));
    for (int i = 0; i < 60; ++i) xs.push_back(anywhere(gen));
    for (double x = 8.0; x >= -3.5; x -= 0.5) xs.push_back(x);
    // One cursor takes all the points of a table, so whatever it remembers from one lookup is
    // carried into the next. A new cursor per point would not test that.
    Tab_fun::cursor at(table);
    for (double x : xs) {
      EXPECT_TRUE(same(at.eval_opt(x), Tab_fun::eval_opt(table, x))) << table << " at " << x;
    }
  }
}

// The same optional pair, bit for bit.
bool same(std::optional<std::pair<double, double>> a, std::optional<std::pair<double, double>> b) {
  if (!a || !b) return !a && !b;
  // The plain doubles convert to std::optional<double>, so these calls go to the overload above
  // and not back into this one.
  return same(a->first, b->first) && same(a->second, b->second);
}

TEST(TabFunCursor, PairAnswersAsTheSearchDoes) {
  // Each table paired with its own keys under other values (one lookup then
  // serves both), with the same keys but one bit apart (-0.0 for 0.0), and
  // with the next table's keys.
  const std::vector<Tab_fun::t> tables = random_tables();
  for (std::size_t i = 0; i < tables.size(); ++i) {
    const Tab_fun::t& first = tables[i];
    Tab_fun::t same_keys = first;
    // Changing the values but not the keys exposes a pair lookup that finds the right place but
    // reads the second value from the first table.
    for (entry& e : same_keys.entries) e.second = e.second * 3.0 - 1.0;
    Tab_fun::t zero_flipped = same_keys;
    for (entry& e : zero_flipped.entries)
      if (e.first == 0.0) e.first = -e.first;
    // The index wraps round, so the last table is paired with the first, which is empty.
    const Tab_fun::t& other = tables[(i + 1) % tables.size()];
    const Tab_fun::t* const seconds[] = {&same_keys, &zero_flipped, &other};
    for (const Tab_fun::t* second : seconds) {
      std::vector<double> xs{nan, -0.0, 0.0, 3.0, 1.0, 1.0, -4.0, 9.0};
      for (double x = -3.5; x <= 8.0; x += 0.25) xs.push_back(x);
      for (const auto& e : first.entries) xs.push_back(e.first);
      for (double x = 8.0; x >= -3.5; x -= 0.75) xs.push_back(x);
      Tab_fun::pair_cursor at(first, *second);
      for (double x : xs) {
        EXPECT_TRUE(same(at.eval_opt(x), Tab_fun::eval2_opt(first, *second, x)))
            << first << " and " << *second << " at " << x;
      }
    }
  }
}

TEST(TabFunSample, EqualsALookupAtEveryGridPoint) {
  for (const Tab_fun::t& table : random_tables()) {
    // The grids cover points off both ends of a table, whole steps, a single point (0 to 0), and a
    // step of 0.1, whose rounding errors add up.
    for (auto [lo, hi, step] : {std::tuple(-4.0, 8.0, 0.25), std::tuple(-3.0, 7.0, 1.0),
                                std::tuple(0.0, 0.0, 1.0), std::tuple(-0.3, 3.3, 0.1)}) {
      const std::vector<double> values = Tab_fun::sample(table, {lo, hi}, step);
      std::vector<double> expected;
      // Steps by addition as the sampler does; computing lo + k * step could round differently and
      // change a value or the number of points.
      for (double p = lo; p <= hi; p += step) expected.push_back(Tab_fun::eval(table, p));
      ASSERT_EQ(values.size(), expected.size()) << table;
      for (std::size_t k = 0; k < values.size(); ++k) {
        EXPECT_TRUE(same(values[k], expected[k])) << table << " point " << k;
      }
    }
  }
}

}  // namespace

// The clock-offset estimate.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "errors/errors.hpp"
#include "examples/outing.hpp"
#include "merge/tests/fixtures.hpp"
#include "merge/wendrel.hpp"

namespace {

using Fixtures::at;
// The Unix time of `at(0)`. Profile spans are in Unix seconds, so expected spans are written as
// `t0` plus workout seconds.
constexpr double t0 = 1591005600.0;  // 2020-06-01T10:00:00Z
constexpr int hour = 3600;

// Gathers warnings instead of printing them, so a test can check both their text and how often
// they came.
struct warnings {
  std::vector<std::string> lines;
  // The returned function keeps a pointer to this object, which must therefore stay alive and in
  // place for as long as the sink may be called.
  Wendrel::warning_sink sink() {
    return [this](std::string_view l) { lines.emplace_back(l); };
  }
};

// A stretch of hills, distinctive at every scale.
double terrain(int s) {
  // The sines repeat about every 295, 82 and 33 seconds, and a 6 m step lasts 9 seconds of every
  // 97. A wrong shift may match one of these rhythms but not all of them together.
  const double x = s;
  return 420.0 + 25.0 * std::sin(x / 47.0) + 9.0 * std::sin(x / 13.0 + 1.0) +
         4.0 * std::sin(x / 5.3 + 2.0) + (s % 97 < 9 ? 6.0 : 0.0);
}

// Workout points at seconds [first, last] of the workout clock, heights from
// `terrain`, plus `bias`.
std::vector<Fixtures::tcx_point> workout(int first, int last, double bias = 0.0, int every = 1) {
  std::vector<Fixtures::tcx_point> out;
  // `last` gets a point when `every` divides `last - first`: 10 to 20 by 600 yields 10 alone, so
  // callers that need an exact end add it themselves.
  for (int s = first; s <= last; s += every) out.push_back({at(s), terrain(s) + bias});
  return out;
}

// GPS points of the same terrain, stamped `ahead` seconds later.
std::vector<Fixtures::gpx_point> track(int first, int last, int ahead, int every = 1) {
  std::vector<Fixtures::gpx_point> out;
  // The height belongs to `s`, the stamp to `s + ahead`. With `ahead` 30, the height the workout
  // has at second 100 appears in the track at second 130, and the expected offset is +30.
  for (int s = first; s <= last; s += every)
    out.push_back({at(s + ahead), 47.0 + s * 1e-5, 8.0, terrain(s)});
  return out;
}

// Pins the sign of the offset (GPS clock minus workout clock) and that a constant height bias does
// not move it, since each profile is centred on its own mean before correlation.
TEST(TimeLag, OffsetFromTheTerrain) {
  const struct {
    const char* name;
    int tcx_first, tcx_last, gps_first, gps_last, ahead;
    double bias;
    bool quiet;  // spans that differ much dilute the peak below the threshold
  } cases[] = {
      {"same clock, same heights", 0, 900, 0, 900, 0, 0.0, true},
      {"workout clock 30 s behind", 0, 900, 0, 900, 30, 0.0, true},
      {"workout clock 30 s ahead", 0, 900, 0, 900, -30, 0.0, true},
      {"barometer bias, GPS a little longer", 20, 900, 0, 920, 30, 57.0, true},
      {"barometer bias, GPS much longer on both sides", 120, 1000, 0, 1300, 30, 57.0, false},
      {"barometer bias, GPS starts later and ends earlier", 0, 1200, 200, 900, -45, -23.0, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    warnings w;
    const auto d =
        Wendrel::time_lag(Fixtures::tcx(workout(c.tcx_first, c.tcx_last, c.bias)),
                          Fixtures::gpx(track(c.gps_first, c.gps_last, c.ahead)), w.sink());
    ASSERT_TRUE(d.has_value());
    // Exact equality holds because the result is a whole number of samples times a step of 1.0,
    // with no rounding.
    EXPECT_EQ(*d, c.ahead);
    // Cases that are not quiet may warn or not; their offset is still checked above.
    if (c.quiet) {
      EXPECT_EQ(w.lines, std::vector<std::string>{});
    }
  }
}

// Recorded heights correlated as they stand line up the recordings' blocks;
// about their own means they line up the hills.
TEST(TimeLag, GeneratedPairsWithMoreGpsOnEitherSide) {
  const struct {
    int offset, before, after;
  } cases[] = {
      {0, 0, 0},       {47, 0, 0},      {-47, 0, 0},     {30, 30, 30}, {-30, 30, 30},
      {120, 600, 300}, {-75, 600, 300}, {300, 300, 600}, {-5, 0, 900}, {13, 900, 0},
      {2, 5, 5},       {-600, 60, 0},   {900, 0, 60},
  };
  for (std::uint64_t seed : {2u, 3u, 7u}) {
    for (const auto& c : cases) {
      SCOPED_TRACE(::testing::Message() << "seed " << seed << " offset " << c.offset << " before "
                                        << c.before << " after " << c.after);
      Outing::params p;
      p.seed = seed;
      p.duration = 3000;
      p.offset = c.offset;
      p.gps_before = c.before;
      p.gps_after = c.after;
      const Tcx::t tcx = Tcx::of_string(Outing::tcx_text(p));
      // The tree is a named variable so that it outlives `gpx`, whose extensions may still refer
      // to it.
      const Xml::tree gpx_tree = Xml::parse_string(Outing::gpx_text(p));
      const Gpx::gpx gpx = Gpx::of_xml(gpx_tree.root());
      warnings w;
      const auto d = Wendrel::time_lag(tcx, gpx, w.sink());
      ASSERT_TRUE(d.has_value());
      // The lag is whole seconds, so for an offset of 47 anything from 43 to 51 passes.
      EXPECT_NEAR(*d, c.offset, 4.0);
    }
  }
}

// Each case leaves one altitude table empty. That table has no domain, so both functions return
// before the twelve-hour check and before anything could warn.
TEST(TimeLag, NoAltitudeGivesNothingAndSaysNothing) {
  const struct {
    const char* name;
    Tcx::t tcx;
    Gpx::gpx gpx;
  } cases[] = {
      {"workout without altitude", Fixtures::tcx({{at(0)}, {at(1)}}),
       Fixtures::gpx(track(0, 10, 0))},
      {"track with times but no elevation", Fixtures::tcx(workout(0, 10)),
       Fixtures::gpx({{at(0), 1.0, 2.0}, {at(1), 1.0, 2.0}})},
      {"elevations without times", Fixtures::tcx(workout(0, 10)),
       Fixtures::gpx({{std::nullopt, 1.0, 2.0, 100.0}})},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    warnings w;
    EXPECT_EQ(Wendrel::resample_altitude(c.tcx, c.gpx, w.sink()), std::nullopt);
    EXPECT_EQ(Wendrel::time_lag(c.tcx, c.gpx, w.sink()), std::nullopt);
    EXPECT_TRUE(w.lines.empty());
  }
}

TEST(TimeLag, SpanOfYearsFailsBeforeAnyGridIsMade) {
  // Starts and ends agree, but each recording runs over years: the grid would
  // take gigabytes. 2^24 instants (about 194 days) is the most taken on.
  const auto tcx =
      Fixtures::tcx({{"2010-01-01T00:00:00Z", 100.0}, {"2020-01-01T00:00:00Z", 200.0}});
  const auto gpx = Fixtures::gpx(
      {{"2010-01-01T00:00:00Z", 1.0, 2.0, 100.0}, {"2020-01-01T00:00:00Z", 1.0, 2.0, 300.0}});
  warnings w;
  try {
    // The spans pass the twelve-hour check with a difference of zero, then fail on length: ten
    // years are 315,532,800 seconds against a limit of 16,777,216. The message names
    // resample_altitude because both entry points share the same resampling step.
    Wendrel::time_lag(tcx, gpx, w.sink());
    ADD_FAILURE() << "no failure";
  } catch (const Errors::failure& e) {
    EXPECT_STREQ(e.what(), "Wendrel.resample_altitude: span too long");
  }
  EXPECT_TRUE(w.lines.empty());

  // 2^24 - 1 seconds apart: 2^24 instants, still taken on.
  const auto near =
      Fixtures::tcx({{"2020-01-01T00:00:00Z", 100.0}, {"2020-07-13T04:20:15Z", 200.0}});
  const auto near_gpx = Fixtures::gpx(
      {{"2020-01-01T00:00:00Z", 1.0, 2.0, 100.0}, {"2020-07-13T04:20:15Z", 1.0, 2.0, 300.0}});
  // Resampling alone is enough to show the limit: it fills two profiles of 128 MiB each and leaves
  // out the correlation, which needs far more memory.
  const auto p = Wendrel::resample_altitude(near, near_gpx, w.sink());
  ASSERT_TRUE(p.has_value());
  EXPECT_EQ(p->tcx_samples.size(), 16777216u);
}

// The window is inclusive and is applied to the starts and to the ends separately; either one
// beyond 43,200 seconds rejects the pair.
TEST(TimeLag, TwelveHourWindowOnStartsThenEnds) {
  // Sparse points: the spans matter here, not the terrain.
  const struct {
    const char* name;
    int tcx_first, tcx_last, gps_first, gps_last;
    bool apart;
  } cases[] = {
      {"starts exactly twelve hours apart", 0, 13 * hour, 12 * hour, 13 * hour + 5, false},
      {"starts twelve hours and a second apart", 0, 13 * hour, 12 * hour + 1, 13 * hour, true},
      {"GPS first, twelve hours and a second", 12 * hour + 1, 13 * hour, 0, 13 * hour, true},
      {"ends exactly twelve hours apart", 0, 12 * hour + 20, 10, 20, false},
      {"starts close, ends more than twelve hours apart", 0, 13 * hour, 10, 20, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto points = workout(c.tcx_first, c.tcx_last, 0.0, 600);
    // Steps of 600 can miss the end: 0 to 43,220 stops at 43,200. This point puts the span's end
    // exactly where the case says, here twelve hours after a GPS end at 20.
    points.push_back({at(c.tcx_last), 1.0});
    std::vector<Fixtures::gpx_point> gps = track(c.gps_first, c.gps_last, 0, 600);
    gps.push_back({at(c.gps_last), 1.0, 1.0, 2.0});
    const Tcx::t tcx = Fixtures::tcx(points);
    const Gpx::gpx gpx = Fixtures::gpx(gps);
    warnings w;
    const auto p = Wendrel::resample_altitude(tcx, gpx, w.sink());
    const auto d = Wendrel::time_lag(tcx, gpx, w.sink());
    if (c.apart) {
      EXPECT_EQ(p, std::nullopt);
      EXPECT_EQ(d, std::nullopt);
      // Two lines, one from each of the two calls above.
      EXPECT_EQ(w.lines, (std::vector<std::string>(2, std::string(Wendrel::too_far_apart))));
    } else {
      ASSERT_TRUE(p.has_value());
      EXPECT_EQ(p->span, (std::pair<double, double>(t0 + std::min(c.tcx_first, c.gps_first),
                                                    t0 + std::max(c.tcx_last, c.gps_last))));
      // time_lag may still warn too_low about these sparse points, so just the distance warning is
      // ruled out.
      for (const auto& l : w.lines) EXPECT_NE(l, Wendrel::too_far_apart);
    }
  }
}

// Shows that resample_altitude returns heights uncentred; the mean is removed later, inside
// time_lag.
TEST(TimeLag, ProfilesAsRecordedOnTheUnionGrid) {
  // A minute of workout inside an hour of GPS.
  const Tcx::t tcx = Fixtures::tcx({{at(600), 500.0}, {at(630), 530.0}, {at(660), 500.0}});
  const Gpx::gpx gpx = Fixtures::gpx({{at(0), 1.0, 1.0, 200.0}, {at(3600), 1.0, 1.0, 300.0}});
  warnings w;
  const auto p = Wendrel::resample_altitude(tcx, gpx, w.sink());
  ASSERT_TRUE(p.has_value());
  EXPECT_TRUE(w.lines.empty());
  EXPECT_EQ(p->step, 1.0);
  EXPECT_EQ(p->span, (std::pair<double, double>(t0, t0 + 3600)));
  // Both ends of the span are grid instants, hence 3601 samples for 3600 seconds.
  ASSERT_EQ(p->tcx_samples.size(), 3601u);
  ASSERT_EQ(p->gpx_samples.size(), 3601u);
  for (std::size_t k = 0; k < 3601; ++k) {
    SCOPED_TRACE(k);
    // The GPS climbs 100 m in 3600 s, so instant 1800 gives 250.
    EXPECT_DOUBLE_EQ(p->gpx_samples[k], 200.0 + static_cast<double>(k) / 36.0);
    // Instants 600 and 660 belong to the workout's own span and read 500; 599 and 661 lie outside
    // and read 0.
    if (k < 600 || k > 660) {
      EXPECT_EQ(p->tcx_samples[k], 0.0);
    } else {
      const double x = static_cast<double>(k);
      EXPECT_DOUBLE_EQ(p->tcx_samples[k], k <= 630 ? 500.0 + (x - 600.0) : 530.0 - (x - 630.0));
    }
  }
}

// The first three cases stop at centring, where all samples of one profile are equal. The NaN case
// gets past it, because NaN differs from every value, and is stopped by a correlation that is not
// a number.
TEST(TimeLag, ProfileWithoutVariationGivesNothingAndWarns) {
  const struct {
    const char* name;
    Tcx::t tcx;
    Gpx::gpx gpx;
  } cases[] = {
      {"a single point each, same instant", Fixtures::tcx({{at(0), 400.0}}),
       Fixtures::gpx({{at(0), 1.0, 1.0, 380.0}})},
      {"a workout that writes 0 at every point",
       Fixtures::tcx({{at(0), 0.0}, {at(30), 0.0}, {at(60), 0.0}}), Fixtures::gpx(track(0, 60, 0))},
      {"a flat GPS track", Fixtures::tcx(workout(0, 60)),
       Fixtures::gpx({{at(0), 1.0, 1.0, 12.5}, {at(60), 1.0, 1.0, 12.5}})},
      {"a height that is not a number",
       Fixtures::tcx({{at(0), 1.0}, {at(1), std::nan("")}, {at(2), 3.0}}),
       Fixtures::gpx(track(0, 60, 0))},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    warnings w;
    EXPECT_TRUE(Wendrel::resample_altitude(c.tcx, c.gpx, w.sink()).has_value());
    EXPECT_EQ(Wendrel::time_lag(c.tcx, c.gpx, w.sink()), std::nullopt);
    // A single line although both functions ran: resampling accepts these inputs silently, and
    // time_lag warns once.
    EXPECT_EQ(w.lines, (std::vector<std::string>{std::string(Wendrel::too_low)}));
  }
}

TEST(TimeLag, UnrelatedRidesWarnAndStillGiveAnOffset) {
  Outing::params p;
  p.duration = 1800;
  p.gps_seed = 99;
  const Tcx::t tcx = Tcx::of_string(Outing::tcx_text(p));
  const Xml::tree gpx_tree = Xml::parse_string(Outing::gpx_text(p));
  warnings w;
  const auto d = Wendrel::time_lag(tcx, Gpx::of_xml(gpx_tree.root()), w.sink());
  // A low but numeric peak still yields an offset. Its value is left unchecked, since without
  // common terrain it means nothing.
  EXPECT_TRUE(d.has_value());
  EXPECT_EQ(w.lines, (std::vector<std::string>{std::string(Wendrel::too_low)}));
}

TEST(TimeLag, ThresholdIsInclusive) {
  EXPECT_FALSE(Wendrel::detail::too_low_correlation(0.85));
  EXPECT_FALSE(Wendrel::detail::too_low_correlation(1.0));
  EXPECT_TRUE(Wendrel::detail::too_low_correlation(0.849));
  // NaN fails every comparison, so the check has to be "not at least 0.85"; written as "below
  // 0.85" it would let NaN through without a warning.
  EXPECT_TRUE(Wendrel::detail::too_low_correlation(std::nan("")));
}

// The other tests compare against the constants themselves, so a changed wording shows up here
// alone.
TEST(TimeLag, WarningTexts) {
  EXPECT_EQ(Wendrel::too_far_apart, "Unrelated data sets (too far apart in time)");
  EXPECT_EQ(Wendrel::too_low, "Unrelated data sets (correlation on altitude data is too low)");
}

}  // namespace

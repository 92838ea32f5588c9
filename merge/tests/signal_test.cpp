/*
 * Checks the normalised cross-correlation of two series and the choice of its best lag.
 * Signal::xcorr has to give one (lag, correlation) pair per lag, rising from -(n - 1) to n - 1 for
 * the longer length n, and Signal::lag has to give the pair that detail::pick chooses from that
 * list. Hand-worked fractions fix the sign of the lag and the order of the list, while a direct
 * sum serves as the reference for longer random series. Ties, NaN and empty inputs have tests of
 * their own.
 */
#include "merge/signal.hpp"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <vector>

#include "errors/errors.hpp"

namespace {

using Signal::lag_corr;

constexpr double nan = std::numeric_limits<double>::quiet_NaN();

// The lags follow from the position: a list of 2n - 1 values starts at -(n - 1), so five values
// start at lag -2. On a size mismatch ASSERT_EQ returns from this helper before the loop can read
// past `got`, but the calling test goes on.
void expect_correlations(const std::vector<lag_corr>& got, const std::vector<double>& want,
                         double tolerance) {
  ASSERT_EQ(got.size(), want.size());
  const int first = -static_cast<int>(want.size() / 2);
  for (std::size_t i = 0; i < want.size(); ++i) {
    EXPECT_EQ(got[i].first, first + static_cast<int>(i)) << i;
    EXPECT_NEAR(got[i].second, want[i], tolerance) << "lag " << got[i].first;
  }
}

TEST(SignalXcorr, SmallCases) {
  // The norms of {1, 2} and {1, 2, 3} are sqrt(5) and sqrt(14); their product divides the sums of
  // the unequal-length case.
  const double root70 = std::sqrt(70.0);
  const struct {
    const char* name;
    std::vector<double> a, b;
    std::vector<double> correlations;
    // A positive lag means that a runs behind b: in the second case a[2], a[3] meet b[0], b[1] at
    // lag 2, giving (1 + 4) / (sqrt(5) * sqrt(5)) = 1.
    lag_corr best;
  } cases[] = {
      {"itself", {1, 2, 3}, {1, 2, 3}, {3 / 14.0, 8 / 14.0, 1, 8 / 14.0, 3 / 14.0}, {0, 1.0}},
      {"delayed by two",
       {0, 0, 1, 2, 0},
       {1, 2, 0, 0, 0},
       {0, 0, 0, 0, 0, 0.4, 1, 0.4, 0},
       {2, 1.0}},
      {"unequal lengths",
       {1, 2},
       {1, 2, 3},
       {3 / root70, 8 / root70, 5 / root70, 2 / root70, 0},
       {-1, 8 / root70}},
      {"single samples", {2}, {3}, {1.0}, {0, 1.0}},
      {"single samples, opposite signs", {2}, {-3}, {-1.0}, {0, -1.0}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    expect_correlations(Signal::xcorr(c.a, c.b), c.correlations, 1e-12);
    const lag_corr best = Signal::lag(c.a, c.b);
    EXPECT_EQ(best.first, c.best.first);
    EXPECT_NEAR(best.second, c.best.second, 1e-12);
  }
}

TEST(SignalXcorr, LengthOneIsExact) {
  // The pairs are compared with ==, so the correlation has to be 1 or -1 without any rounding
  // error.
  EXPECT_EQ(Signal::lag(std::vector{2.0}, std::vector{3.0}), lag_corr(0, 1.0));
  EXPECT_EQ(Signal::lag(std::vector{2.0}, std::vector{-3.0}), lag_corr(0, -1.0));
}

// A series of zeros has norm 0, so the formula divides 0 by 0 at each lag. Four samples give the
// lags -3 to 3, hence seven pairs and 3 as the last lag.
TEST(SignalXcorr, AllZeroInputGivesNanEverywhereAndTheLastLag) {
  const std::vector<double> zeros(4, 0.0);
  const std::vector<double> ramp{1, 2, 3, 4};
  for (const auto& [a, b] : {std::pair(&zeros, &ramp), std::pair(&ramp, &zeros)}) {
    const std::vector<lag_corr> all = Signal::xcorr(*a, *b);
    ASSERT_EQ(all.size(), 7u);
    for (const auto& [lag, corr] : all) EXPECT_TRUE(std::isnan(corr)) << lag;
    const lag_corr best = Signal::lag(*a, *b);
    EXPECT_EQ(best.first, 3);
    EXPECT_TRUE(std::isnan(best.second));
  }
}

// The formula itself, summed directly.
std::vector<double> direct(const std::vector<double>& a, const std::vector<double>& b) {
  const int n = static_cast<int>(std::max(a.size(), b.size()));
  double na = 0, nb = 0;
  for (double v : a) na += v * v;
  for (double v : b) nb += v * v;
  std::vector<double> out;
  for (int lag = -(n - 1); lag <= n - 1; ++lag) {
    double sum = 0;
    for (int j = 0; j < static_cast<int>(b.size()); ++j) {
      // Pairs a[j + lag] with b[j] and counts indices outside a as zero. For lengths 2 and 3, lag
      // -1 adds a[0] * b[1] + a[1] * b[2].
      const int i = j + lag;
      if (i >= 0 && i < static_cast<int>(a.size())) {
        sum += a[static_cast<std::size_t>(i)] * b[static_cast<std::size_t>(j)];
      }
    }
    out.push_back(sum / (std::sqrt(na) * std::sqrt(nb)));
  }
  return out;
}

TEST(SignalXcorr, AgreesWithTheDirectSumOnRandomInputs) {
  std::mt19937_64 random(20261221);
  std::uniform_real_distribution<double> altitude(-50.0, 900.0);
  // Transform lengths 599 (prime), 511 = 7 * 73, 512 - 1 from unequal
  // lengths, and 2 * 384 - 1 = 767 = 13 * 59.
  const struct {
    std::size_t len_a, len_b;
  } cases[] = {{300, 300}, {256, 256}, {256, 200}, {150, 384}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.len_a << " x " << c.len_b);
    std::vector<double> a(c.len_a), b(c.len_b);
    for (double& v : a) v = altitude(random);
    for (double& v : b) v = altitude(random);
    expect_correlations(Signal::xcorr(a, b), direct(a, b), 1e-9);
  }
}

TEST(SignalLag, FindsTheShiftOfARandomBurst) {
  std::mt19937_64 random(7);
  std::normal_distribution<double> noise(0.0, 1.0);
  // The same burst at index 137 of a and at index 100 of b: b's features
  // appear 37 samples later in a.
  std::vector<double> a(400, 0.0), b(300, 0.0);
  // Everything outside the burst is zero, so at lag 37 the sum holds the full energy of both
  // series and the correlation is 1.
  for (std::size_t i = 0; i < 100; ++i) a[137 + i] = b[100 + i] = noise(random);
  const lag_corr ab = Signal::lag(a, b);
  EXPECT_EQ(ab.first, 37);
  EXPECT_NEAR(ab.second, 1.0, 1e-12);
  EXPECT_EQ(Signal::lag(b, a).first, -37);
}

TEST(SignalLag, IsThePickOverXcorr) {
  std::mt19937_64 random(99);
  std::uniform_real_distribution<double> altitude(-50.0, 900.0);
  std::vector<double> noise(173), other(90);
  for (double& v : noise) v = altitude(random);
  for (double& v : other) v = altitude(random);
  const struct {
    const char* name;
    std::vector<double> a, b;
  } cases[] = {
      {"random, unequal lengths", noise, other},
      {"the other way round", other, noise},
      {"mirrored: peaks of equal height", {1, 0, 0, 0, 1}, {1}},
      {"all zero: NaN everywhere", {0, 0, 0}, {1, 2}},
      {"a NaN inside", {1, nan, 3}, {2, 1}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const lag_corr want = Signal::detail::pick(Signal::xcorr(c.a, c.b));
    const lag_corr got = Signal::lag(c.a, c.b);
    EXPECT_EQ(got.first, want.first);
    // Compared by bits because NaN never equals itself, and the last two cases involve NaN.
    EXPECT_EQ(std::bit_cast<std::uint64_t>(got.second), std::bit_cast<std::uint64_t>(want.second));
  }
}

// The expected lags match a single pass that keeps the best so far only while it is greater than
// the next value. A tie therefore moves on to the later lag, and so does a comparison with NaN: in
// the third case 0.9 gives way to NaN, NaN to 0.1, and 0.1 stays ahead of 0.05.
TEST(SignalLag, PickPrefersTheLaterLagOnTiesAndLetsNanThrough) {
  const struct {
    const char* name;
    std::vector<lag_corr> pairs;
    int lag;
  } cases[] = {
      {"tie at the top", {{-2, 0.1}, {-1, 0.7}, {0, 0.3}, {1, 0.7}, {2, 0.2}}, 1},
      {"single best", {{-1, 0.2}, {0, 0.9}, {1, 0.5}}, 0},
      {"nan then a lower value", {{-2, 0.9}, {-1, nan}, {0, 0.1}, {1, 0.05}}, 0},
      {"nan last", {{-1, 0.9}, {0, 0.1}, {1, nan}}, 1},
      {"all equal", {{-1, 0.5}, {0, 0.5}, {1, 0.5}}, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Signal::detail::pick(c.pairs).first, c.lag);
  }
}

TEST(SignalXcorr, EmptyInputsFail) {
  const std::vector<double> none;
  const std::vector<double> some{1, 2, 3};
  const struct {
    const char* name;
    const std::vector<double>*a, *b;
    const char* message;
  } cases[] = {
      {"both", &none, &none, "Signal.xcorr: empty input"},
      {"first", &none, &some, "Signal.norm: empty array"},
      {"second", &some, &none, "Signal.norm: empty array"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    try {
      // With one side empty the failure carries the message of the norm; the one naming xcorr is
      // expected when both are empty.
      Signal::lag(*c.a, *c.b);
      ADD_FAILURE() << "no failure";
    } catch (const Errors::invalid_argument& e) {
      EXPECT_STREQ(e.what(), c.message);
    }
  }
}

}  // namespace

/*
 * Checks the integer and float readers against tables of accepted and refused texts, then holds
 * each fast path to the result of its slow counterpart. The public int and double readers try the
 * fast path first and fall back silently, so a wrong fast answer would reach callers while a
 * needless decline would merely cost time. The agreement tests therefore call the detail functions
 * directly, and short lists of usual texts must be answered by the fast path itself. Refusals are
 * compared by failure text through expect_error.
 */
#include "numbers/numbers.hpp"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <optional>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "errors/errors.hpp"
#include "errors/tests/expect_error.hpp"

namespace {

using Errors::testing::expect_error;

// Prefixed values are folded before the sign is applied: 0x7FFFFFFF is 2^31 - 1, minus 2^31 gives
// -1, so "-0x7FFFFFFF" reads as 1. For "-0x40000000" the pattern is already -2^30, whose negation
// does not fit and wraps back. A leading zero without a prefix letter stays decimal, hence "007"
// is 7.
TEST(IntOfString, Accepted) {
  const struct {
    std::string_view text;
    int value;
  } cases[] = {
      {"-42", -42},
      {"0x1F", 31},
      {"0X1f", 31},
      {"0b101", 5},
      {"0B101", 5},
      {"0o17", 15},
      {"0O17", 15},
      {"1_000", 1000},
      {"1__0_", 10},
      {"007", 7},
      {"0", 0},
      {"-0", 0},
      {"1073741823", 1073741823},
      {"-1073741824", -1073741824},
      // Prefixed text is a 31-bit pattern: from 2^30 up it is negative.
      {"0x3FFFFFFF", 1073741823},
      {"0x40000000", -1073741824},
      {"0x7FFFFFFF", -1},
      {"-0x1", -1},
      {"-0x7FFFFFFF", 1},
      {"-0x40000000", -1073741824},
      {"00000000000000000000000000000000000000042", 42},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(Numbers::int_of_string(c.text), c.value);
  }
}

// The refusals come from different places: "_1" and "0x_1" have an underscore before the first
// digit, "1073741824" is 2^30 and one past the decimal range, "0x80000000" needs a 32nd bit, and
// the longest numbers already overflow 64 bits inside parse. The explicit length of 2 keeps the
// NUL in the last text.
TEST(IntOfString, Refused) {
  const std::string_view cases[] = {
      "+42",
      "_1",
      "0x",
      "42 ",
      " 42",
      "4 2",
      "1073741824",
      "-1073741825",
      "",
      "-",
      "-_1",
      "0x_1",
      "0x80000000",
      "0b2",
      "0o8",
      "0xG",
      "12a",
      "1.0",
      "--1",
      "0u1",
      "99999999999999999999999",
      "0x10000000000000000",
      std::string_view("1\0", 2),
  };
  for (const auto& text : cases) {
    SCOPED_TRACE(std::string(text));
    expect_error([&] { Numbers::int_of_string(text); }, "int_of_string");
  }
}

// The fast path must read what the general syntax reads, value or failure,
// and answer for the readers' usual texts.
TEST(IntOfString, FastPathAgreesWithTheGeneralSyntax) {
  // Turns a value or a failure into one string, so both readers can be compared with a single
  // equality. The prefix keeps a failure from looking like a number.
  const auto outcome = [](auto read, std::string_view text) -> std::string {
    try {
      return std::to_string(read(text));
    } catch (const Errors::error& e) {
      return std::string("failure: ") + e.what();
    }
  };
  // Every text of up to four bytes over digits, signs, prefixes and others.
  const std::string_view alphabet = "019_-+xXbo a";
  std::vector<std::string> texts = {""};
  // Each pass appends every alphabet character to the texts of the previous length, which lie in
  // [from, to). The end is fixed beforehand because texts grows meanwhile, and indexing survives
  // the reallocation that push_back may cause. With 12 characters this gives 1 + 12 + 144 + 1728 +
  // 20736 texts.
  for (std::size_t from = 0; texts.back().size() < 4;) {
    const std::size_t to = texts.size();
    for (std::size_t i = from; i < to; ++i)
      for (const char c : alphabet) texts.push_back(texts[i] + c);
    from = to;
  }
  // Runs of digits on either side of nine, and the edges of the range.
  for (std::size_t n = 1; n <= 12; ++n) {
    texts.push_back(std::string(n, '9'));
    texts.push_back("1" + std::string(n - 1, '0'));
    texts.push_back(std::string(n - 1, '0') + "7");
    texts.push_back(std::string(n, '5') + "x");
  }
  // "0999999999" has a nine-digit value but ten characters, so length alone sends it to the slow
  // path.
  for (const char* t : {"1073741823", "1073741824", "0999999999", "-999999999", "123456789 "})
    texts.push_back(t);
  for (const std::string& text : texts) {
    SCOPED_TRACE(text);
    // Where int_fast declines, both sides run int_slow, so this comparison tells something just
    // for the texts int_fast answers.
    EXPECT_EQ(outcome(Numbers::int_of_string, text), outcome(Numbers::detail::int_slow, text));
  }
  // The comparison above would also hold if int_fast declined everything; these texts must be
  // answered.
  for (const char* t : {"0", "7", "80", "120", "000000042", "999999999"}) {
    SCOPED_TRACE(t);
    EXPECT_TRUE(Numbers::detail::int_fast(t).has_value());
  }
}

// Prefixed text fills all 64 bits, so "-0xFFFFFFFFFFFFFFFF" is 0 - (2^64 - 1), which wraps to 1.
// Decimal text stops at the signed limits, with 2^63 allowed behind a minus sign alone.
TEST(Int64OfString, Limits) {
  const struct {
    std::string_view text;
    std::int64_t value;
  } cases[] = {
      {"9223372036854775807", std::numeric_limits<std::int64_t>::max()},
      {"-9223372036854775808", std::numeric_limits<std::int64_t>::min()},
      {"4294967297", 4294967297},
      {"1073741824", 1073741824},
      {"0x7FFFFFFFFFFFFFFF", std::numeric_limits<std::int64_t>::max()},
      {"0x8000000000000000", std::numeric_limits<std::int64_t>::min()},
      {"0xFFFFFFFFFFFFFFFF", -1},
      {"-0xFFFFFFFFFFFFFFFF", 1},
      {"0b1_0000_0000", 256},
      {"-12", -12},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(Numbers::int64_of_string(c.text), c.value);
  }
  // The failure carries the name int_of_string here too, since both integer readers share
  // int_failure.
  const std::string_view refused[] = {
      "9223372036854775808",
      "-9223372036854775809",
      "0x10000000000000000",
      "18446744073709551616",
      "+1",
      "1 ",
      "",
      "0b",
  };
  for (const auto& text : refused) {
    SCOPED_TRACE(text);
    expect_error([&] { Numbers::int64_of_string(text); }, "int_of_string");
  }
}

// Exercises the overflow guard in parse. Before the 64th binary one the magnitude is 2^63 - 1,
// equal to (UINT64_MAX - 1) / 2, so the digit is still taken; a 65th is refused.
// "18446744073709551615" passes the guard and fails on the signed decimal limit instead.
TEST(Int64OfString, MagnitudesAtTheSixtyFourBitEdgeInEveryBase) {
  const std::string ones(64, '1');
  EXPECT_EQ(Numbers::int64_of_string("0b" + ones), -1);
  EXPECT_EQ(Numbers::int64_of_string("0o1777777777777777777777"), -1);
  EXPECT_EQ(Numbers::int64_of_string("0xFFFF_FFFF_FFFF_FFFF"), -1);
  EXPECT_EQ(Numbers::int64_of_string("0x0FFFFFFFFFFFFFFF"), 0x0FFFFFFFFFFFFFFF);
  EXPECT_EQ(Numbers::int64_of_string("0x" + std::string(40, '0') + "1"), 1);
  for (const std::string& text :
       {"0b1" + ones, std::string("0o2000000000000000000000"), std::string("0x1FFFFFFFFFFFFFFFF"),
        std::string("18446744073709551615"), std::string("99999999999999999999")}) {
    SCOPED_TRACE(text);
    expect_error([&] { Numbers::int64_of_string(text); }, "int_of_string");
  }
}

// Underscores are dropped anywhere, even in front, unlike in integers. EXPECT_EQ treats -0.0 and
// 0.0 as equal, so the sign of zero is left to the bitwise checks further down.
TEST(FloatOfString, Accepted) {
  const struct {
    std::string_view text;
    double value;
  } cases[] = {
      {"12.5", 12.5}, {"-3e2", -300.0}, {"1_000.5", 1000.5}, {"  7", 7.0},
      {"\n\t7", 7.0}, {"+1.5", 1.5},    {".5", 0.5},         {"5.", 5.0},
      {"_1_", 1.0},   {"0x10", 16.0},   {"1e-2", 0.01},      {"-0", 0.0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(Numbers::float_of_string(c.text), c.value);
  }
  EXPECT_TRUE(std::isinf(Numbers::float_of_string("inf")));
  // Overflow is a value here, not a failure: float_slow checks how far strtod read, not whether
  // the result was in range.
  EXPECT_TRUE(std::isinf(Numbers::float_of_string("1e999")));
  EXPECT_TRUE(std::isnan(Numbers::float_of_string("nan")));
  // Longer than any stack buffer the conversion might keep.
  EXPECT_EQ(Numbers::float_of_string(std::string(200, '0') + "1.25"), 1.25);
}

// Leading white space is accepted but trailing is not, because strtod must stop exactly at the end
// of the text. "_" is empty once its underscore is removed.
TEST(FloatOfString, Refused) {
  const std::string_view cases[] = {
      "", "_", "12.5 ", "12,5", " ", "abc", "1.5x", "--1", "e5", std::string_view("1\0", 2),
  };
  for (const auto& text : cases) {
    SCOPED_TRACE(std::string(text));
    expect_error([&] { Numbers::float_of_string(text); }, "float_of_string");
  }
  // At 201 characters this takes the heap buffer of float_slow, so the refusal is checked there as
  // well.
  expect_error([&] { Numbers::float_of_string(std::string(200, '1') + " "); }, "float_of_string");
}

// The fast path must give strtod's double bit for bit wherever it answers,
// and answer for the plain texts the readers meet.
void expect_same_as_strtod(const std::string& text, bool fast_must_answer) {
  SCOPED_TRACE(text);
  const std::optional<double> fast = Numbers::detail::float_fast(text);
  if (fast_must_answer) {
    EXPECT_TRUE(fast.has_value());
  }
  // Declining is allowed unless the caller demanded an answer, so there is nothing left to
  // compare.
  if (!fast) return;
  // Comparing bits tells -0.0 from 0.0, which == would not.
  EXPECT_EQ(std::bit_cast<std::uint64_t>(*fast),
            std::bit_cast<std::uint64_t>(Numbers::detail::float_slow(text)));
}

TEST(FloatOfString, FastPathAgreesWithStrtodOnEdges) {
  const char* const edges[] = {
      "0",
      "-0",
      "0.0",
      "-0.0",
      "0e999",
      "-0e-999",
      "1e-400",
      "-1e-400",
      "1e999",
      "-1e999",
      "4.9406564584124654e-324",
      "2.4703282292062327e-324",
      "2.4703282292062328e-324",
      "2.2250738585072011e-308",
      "2.2250738585072014e-308",
      "1.7976931348623157e308",
      "1.7976931348623158e308",
      "1.7976931348623159e308",
      "9007199254740993",
      "9007199254740992.5",
      "0.1",
      "5.",
      "1E5",
      "1e+5",
      "1e-5",
      "00012.50",
      "47.3000000",
      "123456789012345678901234567890e-30",
      // Around the limits of the exact product or quotient.
      "9007199254740992e22",
      "9007199254740992e-22",
      "9007199254740993e-22",
      "1e22",
      "1e23",
      "1e-22",
      "1e-23",
      "0.0000000000000000000001",
      "-0e5",
      "00000000000000000000000000001.5",
      "1234567890123456789",
      "12345678901234567890",
      "0.1234567890123456789e3",
      "4503599627370497.5",
      "1.00000000000000011102230246251565404236316680908203125",
  };
  for (const char* t : edges) expect_same_as_strtod(t, false);
  // Bits of the edge results that from_chars calls out of range: strtod's.
  EXPECT_EQ(std::bit_cast<std::uint64_t>(Numbers::float_of_string("-1e-400")),
            std::bit_cast<std::uint64_t>(-0.0));
  // The fast path may decline such texts, which ends the check above without a comparison, so the
  // final value is pinned through the public reader.
  EXPECT_EQ(Numbers::float_of_string("1e999"), std::numeric_limits<double>::infinity());
  EXPECT_EQ(Numbers::float_of_string("-1e999"), -std::numeric_limits<double>::infinity());
  EXPECT_EQ(Numbers::float_of_string("4.9406564584124654e-324"),
            std::numeric_limits<double>::denorm_min());
  // Halfway cases and long mantissas need the exact decimal value.
  expect_same_as_strtod(
      "2.4703282292062327208828439643411068618252990130716238221279284125033775"
      "3635104375932649918180817996189898282347722858865463328355177969898199"
      "3871e-324",
      false);
  // With 400 significant digits this is far past the 19 that float_exact can hold in 64 bits.
  expect_same_as_strtod(std::string(400, '9') + "e-400", false);
  expect_same_as_strtod("1." + std::string(300, '0') + "1", false);
}

// The demand for a digit right after an optional minus keeps out "inf" and "nan", which from_chars
// itself would read. "1e" and "0x1p3" start well but leave characters unread.
TEST(FloatOfString, FastPathDeclinesWhatItDoesNotCover) {
  const char* const others[] = {" 1",   "+1",   "1_0", ".5",       "-.5",  "0x10",
                                "inf",  "-inf", "nan", "infinity", "1e",   "1e+",
                                "1.5 ", "",     "-",   "1,5",      "0x1p3"};
  for (const char* t : others) {
    SCOPED_TRACE(t);
    EXPECT_FALSE(Numbers::detail::float_fast(t).has_value());
  }
}

TEST(FloatOfString, FastPathAgreesWithStrtodOnRandomTexts) {
  // A fixed seed with plain modulo yields the same texts on each run; the standard distributions
  // may differ between libraries.
  std::mt19937_64 rng(20261221);
  auto pick = [&](int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); };
  for (int i = 0; i < 200000; ++i) {
    std::string t;
    if (pick(2)) t += '-';
    // One text in ten gets up to 40 whole digits, beyond the 19 that float_exact accepts; the
    // others stay short.
    const int whole = 1 + pick(i % 10 == 0 ? 40 : 8);
    for (int k = 0; k < whole; ++k) t += static_cast<char>('0' + pick(10));
    if (pick(3)) {
      t += '.';
      const int frac = 1 + pick(i % 10 == 1 ? 40 : 10);
      for (int k = 0; k < frac; ++k) t += static_cast<char>('0' + pick(10));
    }
    if (pick(3) == 0) {
      t += pick(2) ? 'e' : 'E';
      const int sign = pick(3);
      if (sign == 1) t += '-';
      if (sign == 2) t += '+';
      t += std::to_string(pick(i % 2 ? 30 : 360));
    }
    expect_same_as_strtod(t, false);
  }
  // Exact doubles written back at full precision, the readers' usual texts.
  for (int i = 0; i < 100000; ++i) {
    const double x = std::bit_cast<double>(rng());
    if (!std::isfinite(x)) continue;
    char buf[64];
    // At 17 significant digits the text gives x back exactly, at fewer it names a nearby value, so
    // the check compares the two readers and not x.
    std::snprintf(buf, sizeof buf, "%.*g", 1 + pick(17), x);
    expect_same_as_strtod(buf, false);
  }
  // "47.3012345" becomes 473012345 / 10^7, within the limits of float_exact.
  for (const char* t : {"47.3012345", "-8.5000040", "432.1", "-12", "1e-5"})
    expect_same_as_strtod(t, true);
}

}  // namespace

#include "numbers/numbers.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <string_view>

#include "errors/errors.hpp"

namespace {

template <class F>
void expect_failure(F&& f, std::string_view text) {
  try {
    f();
    ADD_FAILURE() << "no failure, expected " << text;
  } catch (const Errors::failure& e) {
    EXPECT_EQ(e.what(), text);
  }
}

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
    expect_failure([&] { Numbers::int_of_string(text); }, "int_of_string");
  }
}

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
    expect_failure([&] { Numbers::int64_of_string(text); }, "int_of_string");
  }
}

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
  EXPECT_TRUE(std::isinf(Numbers::float_of_string("1e999")));
  EXPECT_TRUE(std::isnan(Numbers::float_of_string("nan")));
  // Longer than any stack buffer the conversion might keep.
  EXPECT_EQ(Numbers::float_of_string(std::string(200, '0') + "1.25"), 1.25);
}

TEST(FloatOfString, Refused) {
  const std::string_view cases[] = {
      "", "_", "12.5 ", "12,5", " ", "abc", "1.5x", "--1", "e5", std::string_view("1\0", 2),
  };
  for (const auto& text : cases) {
    SCOPED_TRACE(std::string(text));
    expect_failure([&] { Numbers::float_of_string(text); }, "float_of_string");
  }
  expect_failure([&] { Numbers::float_of_string(std::string(200, '1') + " "); }, "float_of_string");
}

}  // namespace

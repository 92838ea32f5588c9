/*
 * Checks the date-time reader with a table of texts that must read, a table of texts that must
 * throw, one very long fraction, a text cut at each length, and random texts. The random part
 * holds datetime_tz, which tries lex_common first, against datetime_tz_general, which goes
 * straight to the general lexers. Both results are turned into strings by outcome, so a reading
 * and a failure can be compared alike.
 */
#include "iso8601/iso8601.hpp"

#include <gtest/gtest.h>

#include <cstdio>
#include <optional>
#include <random>
#include <string>

#include "errors/errors.hpp"

namespace {

using Iso8601::datetime_tz;
using Iso8601::zoned;

// Rows add the seconds of the day to this: 10:20 is 10 * 3600 + 20 * 60 = 37200. A fraction counts
// in units of the last component, so 10:20,5 adds half a minute and gives 37230.
constexpr double may12 = 1368316800;  // 2013-05-12T00:00:00Z

TEST(Datetime_tz, reads_every_form) {
  const struct {
    const char* text;
    double unix_time;
    // A 0 here makes an optional that holds 0.0, which is not equal to nullopt; that is how a row
    // tells "Z" from a text without a zone.
    std::optional<double> offset;
  } cases[] = {
      // Dates.
      {"2013-05-12T10:20:30Z", 1368354030, 0},
      {"20130512T102030Z", 1368354030, 0},
      {"2013-132T10:20:30Z", 1368354030, 0},
      {"2013132T10:20:30Z", 1368354030, 0},
      {"2013-05T10:20:30Z", 1367403630, 0},
      {"2013T10:20:30Z", 1357035630, 0},
      // Delimiters.
      {"2013-05-12t10:20:30Z", 1368354030, 0},
      {"2013-05-12 10:20:30", 1368354030, std::nullopt},
      // Times and fractions after "." or ",".
      {"2013-05-12T10:20Z", may12 + 37200, 0},
      {"2013-05-12T1020Z", may12 + 37200, 0},
      {"2013-05-12T10Z", may12 + 36000, 0},
      {"2013-05-12T102030Z", 1368354030, 0},
      {"2013-05-12T10:20:30.25Z", 1368354030.25, 0},
      {"2013-05-12T102030,5Z", 1368354030.5, 0},
      {"2013-05-12T10:20,5Z", may12 + 37230, 0},
      {"2013-05-12T1020.25Z", may12 + 37215, 0},
      {"2013-05-12T10,5Z", may12 + 37800, 0},
      {"2013-05-12T10.25Z", may12 + 36900, 0},
      {"2013-05-12T10:20:30.Z", 1368354030, std::nullopt},  // "." without digits ends the time
      {"2013-05-12T24:00:00Z", may12 + 86400, 0},
      {"2013-05-12T23:59:60Z", may12 + 86400, 0},
      // A mixed form reads as hh:mm; the rest is no zone.
      {"2013-05-12T10:2030Z", may12 + 37200, std::nullopt},
      // Zones.
      {"2013-05-12T10:20:30z", 1368354030, 0},
      {"2013-05-12T10:00:00+02:00", 1368345600, 7200},
      {"2013-05-12T10:20:30.5+02:00", 1368346830.5, 7200},
      {"2013-05-12T10:20:30+0200", 1368346830, 7200},
      {"2013-05-12T10:20:30+02", 1368346830, 7200},
      {"2013-05-12T10:20:30-05:30", 1368373830, -19800},
      {"2013-05-12T10:20:30-0530", 1368373830, -19800},
      {"2013-05-12T10:20:30-05", 1368372030, -18000},
      {"2013-05-12T10:20:30+24:00", 1368354030 - 86400, 86400},
      {"2013-05-12T10:20:30+02:5", 1368346830, 7200},  // longest zone form is +hh
      // No zone: nothing, a blank, a one-digit hour, an hour above 24, a name.
      {"2013-05-12T10:20:30+2", 1368354030, std::nullopt},
      {"2013-05-12T10:20:30 Z", 1368354030, std::nullopt},
      {"2013-05-12T10:20:30+25:00", 1368354030, std::nullopt},
      {"2013-05-12T10:20:30CEST", 1368354030, std::nullopt},
      // Whatever follows the zone is ignored.
      {"2013-05-12T10:20:30Zanything", 1368354030, 0},
      {"2013-05-12T10:20:30+02:00:99", 1368346830, 7200},
      // Carry-over of days and months.
      {"2013-05-00T00:00:00Z", 1367280000, 0},
      {"2013-00-15T00:00:00Z", 1355529600, 0},
      {"2013-02-30T00:00:00Z", 1362182400, 0},
      {"2013-000T00:00:00Z", 1356912000, 0},
      {"2013-366T00:00:00Z", 1388534400, 0},
      // The date limits; time and offset are added beyond them.
      {"1901-12-14T00:00:00Z", -2147472000, 0},
      {"2038-01-19T23:59:59Z", 2147558399, 0},
      {"2038-01-19T23:00:00-05:00", 2147572800, -18000},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    // The comparison is exact, with no tolerance. It can be, because the fractions in the table,
    // .25 and .5, have exact binary values; a row with .1 might need a tolerance.
    EXPECT_EQ(datetime_tz(c.text), (zoned{c.unix_time, c.offset}));
    // Into fields that held another reading.
    zoned into{-1, 3600};
    // The old offset of 3600 matters for the nullopt rows: they pass only if the reader clears the
    // flag, not merely when it leaves the field untouched.
    datetime_tz(c.text, into.unix_time, into.offset);
    EXPECT_EQ(into, (zoned{c.unix_time, c.offset}));
  }
}

// Names the exception a row expects: Errors::failure with its text, Errors::not_found, or
// Errors::unix_error.
enum class failure_kind { empty_token, no_message, range };

TEST(Datetime_tz, refuses) {
  // A bad field often fails late. In "20131320T" month 13 rules out the calendar form, but 132
  // fits as an ordinal day, so the date ends after seven characters and the next one, "0", is no
  // delimiter: not_found.
  const struct {
    const char* text;
    failure_kind kind;
  } cases[] = {
      {"", failure_kind::empty_token},
      {" 2013-05-12T10:00:00Z", failure_kind::empty_token},
      {"13-05-12T10:00:00Z", failure_kind::empty_token},
      {"T10:00:00Z", failure_kind::empty_token},
      {"2013-05-12T", failure_kind::empty_token},
      {"2013-05-12Tx", failure_kind::empty_token},
      {"2013-05-12T25:00:00Z", failure_kind::empty_token},
      {"2013-05-12T1:00:00Z", failure_kind::empty_token},
      {"2013-05-12", failure_kind::no_message},
      {"2013", failure_kind::no_message},
      {"2013-05-12X10:00:00Z", failure_kind::no_message},
      {"2013-05-12_10:00:00Z", failure_kind::no_message},
      // An out-of-range field lets a shorter form match; the delimiter then fails.
      {"2013-13-01T10:00:00Z", failure_kind::no_message},
      {"2013-05-32T10:00:00Z", failure_kind::no_message},
      {"20131320T10:00:00Z", failure_kind::no_message},
      {"2013-367T10:00:00Z", failure_kind::no_message},
      // Week dates.
      {"2013-W19-7T10:00:00Z", failure_kind::no_message},
      {"2013W197T10:00:00Z", failure_kind::no_message},
      {"2013-W19T10:00:00Z", failure_kind::no_message},
      {"2013W19T10:00:00Z", failure_kind::no_message},
      // Dates outside the 32-bit range.
      {"2039-01-01T00:00:00Z", failure_kind::range},
      {"2038-01-20T00:00:00Z", failure_kind::range},
      {"1901-12-13T23:59:59Z", failure_kind::range},
      {"0000-01-01T00:00:00Z", failure_kind::range},
      {"9999-12-31T00:00:00Z", failure_kind::range},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    switch (c.kind) {
      case failure_kind::empty_token:
        try {
          datetime_tz(c.text);
          // Reached only when the call returns; without it a text that reads would pass unnoticed.
          ADD_FAILURE() << "read";
        } catch (const Errors::failure& e) {
          EXPECT_STREQ(e.what(), "lexing: empty token");
        }
        break;
      case failure_kind::no_message:
        EXPECT_THROW(datetime_tz(c.text), Errors::not_found);
        break;
      // The limit applies to the date's midnight, not to the final time. 1901-12-13T23:59:59Z
      // would be -2147472001, which fits in 32 bits, yet its midnight, -2147558400, does not.
      case failure_kind::range:
        try {
          datetime_tz(c.text);
          ADD_FAILURE() << "read";
        } catch (const Errors::unix_error& e) {
          EXPECT_EQ(e.code, "ERANGE");
          EXPECT_EQ(e.operation, "mktime");
        }
        break;
    }
  }
}

TEST(Datetime_tz, long_fraction_and_short_text_are_safe) {
  // With "0." in front this exceeds the 64-byte buffer of lex_fraction and takes its string path.
  // The value rounds to 1.0, so second 30 becomes 31.
  const std::string many(10000, '9');
  const zoned z = datetime_tz("2013-05-12T10:20:30." + many + "Z");
  EXPECT_DOUBLE_EQ(z.unix_time, 1368354031);
  EXPECT_EQ(z.offset, 0.0);
  // A text cut anywhere reads or fails cleanly.
  const std::string full = "2013-05-12T10:20:30.5+02:00";
  // Lengths 0 to 3, 11 and 12 give the empty token failure, 4 to 10 give not_found, and from 13
  // on, where the hour is whole, the text reads. The views are not null-terminated at the cut, so
  // the reader must stop at the view's size.
  for (std::size_t n = 0; n <= full.size(); ++n) {
    try {
      datetime_tz(std::string_view(full).substr(0, n));
    } catch (const Errors::error&) {
    }
  }
}

// A reading's result or its failure, to compare two ways of reading.
std::string outcome(zoned (*read)(std::string_view), std::string_view text) {
  try {
    const zoned z = read(text);
    char buf[96];
    // %a writes a double in hexadecimal without rounding, so equal strings mean equal values. The
    // flag is printed apart because value_or(0.0) alone would make "Z" and no zone look the same.
    std::snprintf(buf, sizeof buf, "%a %d %a", z.unix_time, z.offset.has_value(),
                  z.offset.value_or(0.0));
    return buf;
  } catch (const Errors::error& e) {
    // The report stands for the failure, so two readers agree only if they also refuse a text with
    // the same report.
    return e.report();
  }
}

TEST(Datetime_tz, shortcut_agrees_with_the_general_lexers) {
  // A fixed seed gives the same number sequence on each run.
  std::mt19937 rng(8601);
  auto pick = [&](std::size_t n) { return rng() % n; };
  // The repeated 9 makes edits more likely to push a field past its limit.
  const std::string alphabet = "0123456789999-:Tt WZz+.,";
  const char* const tails[] = {"",      "Z",   "z",  ".5Z", ",25", ".123456789+02:00",
                               "-0530", "+24", "+2", "x",   ".Z",  " junk"};
  for (int i = 0; i < 100000; ++i) {
    char buf[64];
    // Years mostly near the range a date may have, fields around their limits.
    const std::size_t year = pick(10) ? 1890 + pick(160) : pick(10000);
    // Each field can pass its limit a little: months run to 15, days to 39, hours to 29, minutes
    // and seconds to 69. Both accepted and rejected shortcuts thus occur.
    std::snprintf(buf, sizeof buf, "%04zu-%02zu-%02zuT%02zu:%02zu:%02zu", year, pick(16), pick(40),
                  pick(30), pick(70), pick(70));
    std::string t = std::string(buf) + tails[pick(std::size(tails))];
    const std::size_t edits = pick(3);
    // Edits come before the cut below, while t has at least 19 characters; on an empty text pick
    // would divide by zero.
    for (std::size_t k = 0; k < edits; ++k) t[pick(t.size())] = alphabet[pick(alphabet.size())];
    if (pick(8) == 0) t.resize(pick(t.size() + 1));
    SCOPED_TRACE(t);
    // The parameter type of outcome selects the overload of datetime_tz that returns a zoned.
    EXPECT_EQ(outcome(datetime_tz, t), outcome(Iso8601::detail::datetime_tz_general, t));
  }
}

}  // namespace

#include "tcx/timestamp.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <ctime>
#include <limits>
#include <optional>
#include <string>
#include <typeinfo>
#include <vector>

#include "errors/errors.hpp"

namespace {

using Tcx::Timestamp::of_string;
using Tcx::Timestamp::of_unix_time;
using Tcx::Timestamp::to_string;
using Tcx::Timestamp::to_unix_time;

// of_unix_time(s) is the C library's breakdown of s in UTC, and to_unix_time
// gives s back.
::testing::AssertionResult as_gmtime(std::int64_t s) {
  const Tcx::Timestamp::t ts = of_unix_time(static_cast<double>(s));
  const std::time_t tt = static_cast<std::time_t>(s);
  std::tm tm{};
  if (::gmtime_r(&tt, &tm) == nullptr) return ::testing::AssertionFailure() << "gmtime_r " << s;
  const Tcx::Timestamp::t expected{{tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday},
                                   {tm.tm_hour, tm.tm_min, tm.tm_sec},
                                   Tcx::Time_zone::utc};
  if (ts != expected)
    return ::testing::AssertionFailure() << s << ": " << to_string(ts) << ", not "
                                         << to_string(expected);
  if (to_unix_time(ts) != static_cast<double>(s))
    return ::testing::AssertionFailure() << s << " came back as " << to_unix_time(ts);
  return ::testing::AssertionSuccess();
}

// The two ways a scan can fail: scan means a character did not fit, end means the text ran out too
// early.
enum class fails { no, scan, end };

// Runs `f` and tells which scan failure, if any, it raised; a scan failure's
// text must name `quoted` (the text the failing conversion was given).
template <class F>
fails scan_outcome(F&& f, std::string_view quoted = {}) {
  // Any other exception passes through and fails the test that called this.
  try {
    f();
    return fails::no;
  } catch (const Errors::scan_failure& e) {
    // An empty quoted means there is no text to check, so the default argument turns the message
    // check off.
    if (!quoted.empty()) {
      EXPECT_NE(std::string_view(e.what()).find(Errors::quoted(quoted)), std::string_view::npos)
          << e.what();
    }
    return fails::scan;
  } catch (const Errors::end_of_input&) {
    return fails::end;
  }
}

TEST(Timestamp, ReadWriteAndConvert) {
  using Tz = Tcx::Time_zone::t;
  // The offset is subtracted to reach UTC: 10:11:12+02:00 is 7200 seconds less than 10:11:12Z, so
  // 1336299072 becomes 1336291872. The sign sits on the hours and covers the minutes too, so
  // Tz{-5, 30} means five and a half hours west and adds 19800. A missing zone converts as UTC but
  // stays distinct from it in the value and in the written text.
  const struct {
    std::string_view text;
    Tcx::Timestamp::t value;
    std::string_view written;
    double unix_time;
  } cases[] = {
      {"2012-05-06T10:11:12Z",
       {{2012, 5, 6}, {10, 11, 12}, Tz{0, 0}},
       "2012-05-06T10:11:12Z",
       1336299072},
      {"2012-05-06T10:11:12+02:00",
       {{2012, 5, 6}, {10, 11, 12}, Tz{2, 0}},
       "2012-05-06T10:11:12+02:00",
       1336291872},
      {"2012-05-06T10:11:12-05:30",
       {{2012, 5, 6}, {10, 11, 12}, Tz{-5, 30}},
       "2012-05-06T10:11:12-05:30",
       1336318872},
      {"2012-05-06T10:11:12+05:30",
       {{2012, 5, 6}, {10, 11, 12}, Tz{5, 30}},
       "2012-05-06T10:11:12+05:30",
       1336279272},
      {"2012-05-06T10:11:12",
       {{2012, 5, 6}, {10, 11, 12}, std::nullopt},
       "2012-05-06T10:11:12",
       1336299072},
      // A fraction or a lower-case "z" ends the text the zone set takes.
      {"2012-05-06T10:11:12.345Z",
       {{2012, 5, 6}, {10, 11, 12}, std::nullopt},
       "2012-05-06T10:11:12",
       1336299072},
      {"2012-05-06T10:11:12.345+02:00",
       {{2012, 5, 6}, {10, 11, 12}, std::nullopt},
       "2012-05-06T10:11:12",
       1336299072},
      {"2012-05-06T10:11:12z",
       {{2012, 5, 6}, {10, 11, 12}, std::nullopt},
       "2012-05-06T10:11:12",
       1336299072},
      {"2012-05-06T10:11:12+00:00",
       {{2012, 5, 6}, {10, 11, 12}, Tz{0, 0}},
       "2012-05-06T10:11:12Z",
       1336299072},
      {"2012-5-6T1:2:3Z", {{2012, 5, 6}, {1, 2, 3}, Tz{0, 0}}, "2012-05-06T01:02:03Z", 1336266123},
      {"2012-05-06T10:11:12Z trailing",
       {{2012, 5, 6}, {10, 11, 12}, Tz{0, 0}},
       "2012-05-06T10:11:12Z",
       1336299072},
      // Under an hour west of UTC the sign stays on the minutes.
      {"2012-05-06T10:11:12-00:30",
       {{2012, 5, 6}, {10, 11, 12}, Tz{0, -30}},
       "2012-05-06T10:11:12-00:30",
       1336300872},
      {"2012-05-06T10:11:12+00:30",
       {{2012, 5, 6}, {10, 11, 12}, Tz{0, 30}},
       "2012-05-06T10:11:12+00:30",
       1336297272},
      // No range checks: fields are kept and only normalised in the conversion.
      {"2012-13-01T00:00:00Z",
       {{2012, 13, 1}, {0, 0, 0}, Tz{0, 0}},
       "2012-13-01T00:00:00Z",
       1356998400},
      {"2013-00-01T00:00:00Z",
       {{2013, 0, 1}, {0, 0, 0}, Tz{0, 0}},
       "2013-00-01T00:00:00Z",
       1354320000},
      {"2012-03-00T00:00:00Z",
       {{2012, 3, 0}, {0, 0, 0}, Tz{0, 0}},
       "2012-03-00T00:00:00Z",
       1330473600},
      {"2012-05-06T24:00:60Z",
       {{2012, 5, 6}, {24, 0, 60}, Tz{0, 0}},
       "2012-05-06T24:00:60Z",
       1336348860},
      {"2012-02-31T10:75:00Z",
       {{2012, 2, 31}, {10, 75, 0}, Tz{0, 0}},
       "2012-02-31T10:75:00Z",
       1330686900},
      {"2012-99-01T00:00:00Z",
       {{2012, 99, 1}, {0, 0, 0}, Tz{0, 0}},
       "2012-99-01T00:00:00Z",
       1583020800},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    const Tcx::Timestamp::t ts = of_string(c.text);
    EXPECT_EQ(ts, c.value);
    EXPECT_EQ(to_string(ts), c.written);
    EXPECT_EQ(to_unix_time(ts), c.unix_time);
  }
  // The real dates that two overflowing rows above normalise to: month 13 of 2012 is January 2013,
  // and day 0 of March 2012 is 29 February.
  EXPECT_EQ(to_unix_time(of_string("2013-01-01T00:00:00Z")), 1356998400);
  EXPECT_EQ(to_unix_time(of_string("2012-02-29T00:00:00Z")), 1330473600);
}

// The usual texts take a fast path: it must read what the scan formats read,
// and leave to them (same value or same failure) every text it does not take.
TEST(Timestamp, FastPathReadsWhatTheScanFormatsRead) {
  // Turns either result into one string, so a value and a failure can be compared alike. The
  // thrown class is included because two failures may differ in type alone.
  const auto outcome = [](auto read, std::string_view s) -> std::string {
    try {
      return to_string(read(s)) + (read(s).zone ? "" : " (no zone)");
    } catch (const Errors::error& e) {
      return std::string("failure ") + typeid(e).name() + ": " + e.what();
    }
  };
  const std::string base = "2024-06-01T06:07:08";
  const std::string_view suffixes[] = {"",      "Z",   "Z.5", ".000Z", "+01:00", "-05:30",
                                       "Zjunk", "ZZ",  "Z+",  " Z",    "-00:30", "+1",
                                       "9",     ":00", "Z\n", "z"};
  // Digits, separators, signs and blanks that matter to the format, plus a few that do not fit it;
  // the terminating NUL is excluded by the sizeof bytes - 1 below.
  const char bytes[] = "0159-:TZ+ x.\t";
  // Each whole text is joined by its proper prefixes and by a replacement and an insertion of each
  // of the 13 bytes at each position. The suffix "Z" makes 20 characters and so 1 + 20 + 2 * 20 *
  // 13 = 541 texts.
  std::vector<std::string> texts;
  for (std::string_view suffix : suffixes) {
    const std::string whole = base + std::string(suffix);
    texts.push_back(whole);
    for (std::size_t n = 0; n < whole.size(); ++n) texts.push_back(whole.substr(0, n));
    for (std::size_t i = 0; i < whole.size(); ++i)
      for (char c : std::string_view(bytes, sizeof bytes - 1)) {
        std::string changed = whole;
        changed[i] = c;
        texts.push_back(changed);
        // Inserts before position i, which shifts the rest by one and tests fields that are one
        // character too long.
        texts.push_back(whole.substr(0, i) + c + whole.substr(i));
      }
  }
  for (const std::string& text : texts) {
    SCOPED_TRACE(text);
    EXPECT_EQ(outcome(of_string, text), outcome(Tcx::Timestamp::of_string_scanned, text));
  }
}

TEST(Timestamp, RefusedTexts) {
  // A fault found while splitting the text quotes all of it, as when the capital T is absent. A
  // fault inside one part quotes that part alone, such as "+0200" or "2012--06". Rows that expect
  // end leave quoted empty because scan_outcome compares it for scan failures only.
  const struct {
    std::string_view text;
    fails outcome;
    std::string_view quoted;  // the text the failing conversion saw
  } cases[] = {
      {"2012-05-06 10:11:12Z", fails::scan, "2012-05-06 10:11:12Z"},
      {" 2012-05-06T10:11:12Z", fails::scan, " 2012-05-06T10:11:12Z"},
      {"2012-05-06t10:11:12Z", fails::scan, "2012-05-06t10:11:12Z"},
      {"2012-05-06T10:11Z", fails::end, ""},
      {"2012-05-06T10:11:12+0200", fails::scan, "+0200"},
      {"2012-05-06T10:11:12Z+01:00", fails::scan, "Z+01:00"},
      {"2012-05-06T10:11:12+02", fails::end, ""},
      {"", fails::end, ""},
      {"2012-05-06T", fails::end, ""},
      {"12345-05-06T10:11:12Z", fails::scan, "12345-05-06T10:11:12Z"},
      // The zone set takes "-1:11:12Z"; the empty time then fails.
      {"2012-05-06T-1:11:12Z", fails::end, ""},
      // The zone is converted first, then the time, then the date.
      {"2012--06T10:11+0200", fails::scan, "+0200"},
      {"2012--06T10:11Z", fails::end, ""},
      {"2012--06T10:11:12Z", fails::scan, "2012--06"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(scan_outcome([&] { of_string(c.text); }, c.quoted), c.outcome);
  }
}

TEST(Timestamp, HugeTextFailsWithAShortMessage) {
  // The zone accepts a run of signs, so the million plus signs are consumed and the text then ends
  // before any digit. This must be the end failure; a scan failure would escape the catch below.
  const std::string text = "2012-05-06T10:11:12" + std::string(1 << 20, '+');
  try {
    of_string(text);
    ADD_FAILURE() << "no failure";
  } catch (const Errors::end_of_input&) {
  }
  const std::string junk(1 << 20, 'x');
  try {
    of_string(junk);
    ADD_FAILURE() << "no failure";
  } catch (const Errors::scan_failure& e) {
    // The input has 1048576 characters, so a bound of 200 proves that the message shortens the
    // text it quotes.
    EXPECT_LT(std::string_view(e.what()).size(), 200u);
  }
}

TEST(Timestamp, Parts) {
  using Tcx::Time_zone::t;
  // A single minus makes the zone negative; no sign, a plus, and the doubled signs below all give
  // a positive one.
  EXPECT_EQ(Tcx::Time_zone::of_string("05:00"), (t{5, 0}));
  EXPECT_EQ(Tcx::Time_zone::of_string("+05:00"), (t{5, 0}));
  EXPECT_EQ(Tcx::Time_zone::of_string("-05:00"), (t{-5, 0}));
  EXPECT_EQ(Tcx::Time_zone::of_string("--05:00"), (t{5, 0}));
  EXPECT_EQ(Tcx::Time_zone::of_string("-+05:00"), (t{5, 0}));
  EXPECT_EQ(Tcx::Time_zone::of_string("Z"), Tcx::Time_zone::utc);
  EXPECT_EQ(Tcx::Time_zone::of_string("-00:00"), Tcx::Time_zone::utc);
  // The minutes follow the sign of the hours: -(5 * 3600 + 30 * 60) = -19800, not -5 * 3600 + 30 *
  // 60 = -16200.
  EXPECT_EQ(Tcx::Time_zone::to_seconds(t{-5, 30}), -19800.0);
  EXPECT_EQ(Tcx::Time_zone::to_seconds(t{5, 30}), 19800.0);
  // Zero hours cannot carry a sign, so the minutes hold it as -30, which gives -1800.
  EXPECT_EQ(Tcx::Time_zone::to_seconds(Tcx::Time_zone::of_string("-00:30")), -1800.0);
  EXPECT_EQ(Tcx::Time_zone::to_string(t{0, 0}), "Z");
  EXPECT_EQ(Tcx::Time_zone::to_string(t{0, 5}), "+00:05");
  EXPECT_EQ(Tcx::Time_zone::to_string(t{-12, 0}), "-12:00");
  EXPECT_EQ(scan_outcome([] { Tcx::Time_zone::of_string("z"); }, "z"), fails::scan);
  EXPECT_EQ(scan_outcome([] { Tcx::Time_zone::of_string("+5"); }), fails::end);

  // Reading a date on its own ignores whatever follows the day.
  EXPECT_EQ(Tcx::Date::of_string("2012-5-6xyz"), (Tcx::Date::t{2012, 5, 6}));
  EXPECT_EQ(Tcx::Date::to_string(Tcx::Date::t{12345, 1, 2}), "12345-01-02");
  EXPECT_EQ(Tcx::Date::to_string(Tcx::Date::t{12, 1, 2}), "0012-01-02");
  // The widths are minimums that count the sign: -1 padded to four is "-001", -3 already fills
  // two, and 100 is written in full. The double hyphen is the separator followed by the minus.
  EXPECT_EQ(Tcx::Date::to_string(Tcx::Date::t{-1, 100, -3}), "-001-100--3");
  EXPECT_EQ(Tcx::Time_of_day::to_string(Tcx::Time_of_day::t{7, 123, 0}), "07:123:00");
  EXPECT_EQ(scan_outcome([] { Tcx::Date::of_string("+2012-05-06"); }, "+2012-05-06"), fails::scan);
  EXPECT_EQ(scan_outcome([] { Tcx::Date::of_string("2012-05"); }), fails::end);
  // A field takes at most two digits, so 345 is read as 34 and the 5 is left over.
  EXPECT_EQ(Tcx::Time_of_day::of_string("1:2:345"), (Tcx::Time_of_day::t{1, 2, 34}));
  EXPECT_EQ(scan_outcome([] { Tcx::Time_of_day::of_string("10: 1:12"); }, "10: 1:12"), fails::scan);
  EXPECT_EQ(Tcx::Timestamp::epoch.zone, Tcx::Time_zone::utc);
  EXPECT_EQ(to_string(Tcx::Timestamp::epoch), "1970-01-01T00:00:00Z");
}

// Requires f to raise a Unix error with the given code and operation and an empty argument.
// Returning normally is reported as a failure, and an exception of another type escapes to the
// test framework.
template <class F>
void expect_unix_error(F&& f, std::string_view code, std::string_view operation) {
  try {
    f();
    ADD_FAILURE() << "no failure, expected " << code;
  } catch (const Errors::unix_error& e) {
    EXPECT_EQ(e.code, code);
    EXPECT_EQ(e.operation, operation);
    EXPECT_EQ(e.argument, "");
  }
}

TEST(Timestamp, ThirtyTwoBitRange) {
  // The two ends of the signed 32-bit range, 2^31 - 1 and -2^31, are both accepted.
  EXPECT_EQ(to_unix_time(of_string("2038-01-19T03:14:07Z")), 2147483647.0);
  EXPECT_EQ(to_unix_time(of_string("1901-12-13T20:45:52Z")), -2147483648.0);
  // The range holds for the fields as written, before the offset applies.
  EXPECT_EQ(to_unix_time(of_string("2038-01-19T03:14:07+01:00")), 2147480047.0);
  // The last text would be exactly 2147483647 after its offset, but its fields alone give
  // 2147487247, which is already too large.
  for (const char* text : {"2038-01-19T03:14:08Z", "1901-12-13T20:45:51Z", "0000-01-01T00:00:00Z",
                           "9999-99-99T99:99:99Z", "2038-01-19T04:14:07+01:00"}) {
    SCOPED_TRACE(text);
    expect_unix_error([&] { to_unix_time(of_string(text)); }, "ERANGE", "mktime");
  }
  // The loop above already requires the throw for this text, so here just the wording of the
  // report is checked.
  try {
    to_unix_time(of_string("2038-01-19T03:14:08Z"));
  } catch (const Errors::error& e) {
    EXPECT_EQ(e.report(), "Unix.Unix_error(Unix.ERANGE, \"mktime\", \"\")");
  }
  // Fields far outside any calendar still end in the range error.
  constexpr int big = std::numeric_limits<int>::max();
  // Sums and products of such fields do not fit in an int, and signed overflow is undefined, so
  // the conversion must reach its range error without computing in int.
  constexpr int small = std::numeric_limits<int>::min();
  expect_unix_error(
      [&] {
        to_unix_time(Tcx::Timestamp::t{{big, big, big}, {big, big, big}, std::nullopt});
      },
      "ERANGE", "mktime");
  expect_unix_error(
      [&] {
        to_unix_time(Tcx::Timestamp::t{{small, small, small}, {small, small, small}, std::nullopt});
      },
      "ERANGE", "mktime");

  // Fractions are cut toward zero, not rounded down: -0.5 gives second 0 and -1.5 gives second -1.
  // The cut comes before the range check, so 2147483647.9 and -2147483648.9 are still accepted.
  const struct {
    double unix_time;
    std::string_view text;
  } cases[] = {
      {0.0, "1970-01-01T00:00:00Z"},           {1.9, "1970-01-01T00:00:01Z"},
      {-0.5, "1970-01-01T00:00:00Z"},          {-1.0, "1969-12-31T23:59:59Z"},
      {-1.5, "1969-12-31T23:59:59Z"},          {1336299072.0, "2012-05-06T10:11:12Z"},
      {951782400.0, "2000-02-29T00:00:00Z"},   {2147483647.9, "2038-01-19T03:14:07Z"},
      {-2147483648.9, "1901-12-13T20:45:52Z"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(to_string(of_unix_time(c.unix_time)), c.text);
  }
  // The first two are one past each end. The others, NaN included, have no integer value in range,
  // and casting them to an integer would be undefined, so they must be refused before any cast.
  for (const double x : {2147483648.0, -2147483649.0, 1e300, std::nan(""),
                         std::numeric_limits<double>::infinity()}) {
    SCOPED_TRACE(x);
    expect_unix_error([&] { of_unix_time(x); }, "EINVAL", "gmtime");
  }
}

// Sets TZ for the life of the value and restores it afterwards.
class local_zone {
 public:
  explicit local_zone(const char* tz) {
    // The value is copied because the pointer from getenv may become invalid once setenv changes
    // the variable. The tzset call then makes the C library take up the new zone.
    if (const char* old = std::getenv("TZ")) saved_ = old;
    ::setenv("TZ", tz, 1);
    ::tzset();
  }
  // TZ belongs to the whole process, so it is put back even when an assertion leaves the test
  // early. Removing it differs from setting it to an empty text, hence the two branches.
  ~local_zone() {
    if (saved_)
      ::setenv("TZ", saved_->c_str(), 1);
    else
      ::unsetenv("TZ");
    ::tzset();
  }
  // A copy would restore TZ a second time, possibly in the middle of another instance's life.
  local_zone(const local_zone&) = delete;
  local_zone& operator=(const local_zone&) = delete;

 private:
  // Empty when TZ was not set at all, which is kept apart from a TZ set to an empty text.
  std::optional<std::string> saved_;
};

TEST(Timestamp, RoundTripInAnyLocalZone) {
  // POSIX zone texts, so the test needs no zone database: daylight saving in
  // the west, a half-hour offset, and far east of UTC.
  const char* zones[] = {"EST5EDT,M3.2.0,M11.1.0", "IST-5:30", "LINT-14", "UTC0",
                         "NZST-12NZDT,M9.5.0,M4.1.0/3"};
  const char* texts[] = {
      "2012-01-15T12:00:00Z",  // winter in the north
      "2012-07-15T12:00:00Z",  // summer in the north
      "2012-03-11T07:30:00Z",  // within the hour the clocks of EST5EDT jump
      "2012-11-04T06:30:00Z", "1970-01-01T00:00:00Z", "2038-01-19T03:14:07Z",
      "1901-12-13T20:45:52Z", "2000-02-29T23:59:59Z", "1999-12-31T23:59:59Z",
  };
  for (const char* zone : zones) {
    const local_zone lz(zone);
    SCOPED_TRACE(zone);
    for (const char* text : texts) {
      SCOPED_TRACE(text);
      const Tcx::Timestamp::t ts = of_string(text);
      EXPECT_EQ(of_unix_time(to_unix_time(ts)), ts);
    }
    // A sweep of the whole range, checked against the C library's own
    // breakdown in UTC.
    for (std::int64_t s = -2147483648LL; s <= 2147483647LL; s += 604806LL)
      ASSERT_TRUE(as_gmtime(s));
  }
}

// The calendar over all its months, beyond the 32-bit range too.
int days_in(std::int64_t year, std::int64_t month) {
  static constexpr int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
  return month == 2 && leap ? 29 : days[month - 1];
}

// The epoch, written as `days` days before the first of year-month.
double epoch_as(std::int64_t year, std::int64_t month, std::int64_t days) {
  return to_unix_time(Tcx::Timestamp::t{
      {static_cast<int>(year), static_cast<int>(month), static_cast<int>(1 - days)},
      {0, 0, 0},
      std::nullopt});
}

TEST(Calendar, EveryMonthStartLiesItsDaysFromTheEpoch) {
  // Months walked from 1970 out past the years any 32-bit instant reaches
  // (there the day field brings the instant back); each month also written
  // as month + 12 of the year before, which carries back into it.
  std::int64_t days = 0;  // from 1970-01-01 to year-month-01
  for (std::int64_t year = 1970, month = 1; year <= 40000;) {
    ASSERT_EQ(epoch_as(year, month, days), 0.0) << year << "-" << month;
    ASSERT_EQ(epoch_as(year - 1, month + 12, days), 0.0) << year << "-" << month;
    days += days_in(year, month);
    if (++month == 13) {
      month = 1;
      ++year;
    }
  }
  days = 0;
  for (std::int64_t year = 1970, month = 1; year >= -40000;) {
    if (--month == 0) {
      month = 12;
      --year;
    }
    days -= days_in(year, month);
    ASSERT_EQ(epoch_as(year, month, days), 0.0) << year << "-" << month;
    ASSERT_EQ(epoch_as(year - 1, month + 12, days), 0.0) << year << "-" << month;
  }
}

TEST(Calendar, EveryDayOfTheRangeAsTheCLibraryHasIt) {
  // A step a second short of a day: every day of the range, at a time of
  // day that moves round the clock.
  for (std::int64_t s = -2147483648LL; s <= 2147483647LL; s += 86399) ASSERT_TRUE(as_gmtime(s));
  EXPECT_EQ(Tcx::Timestamp::to_string(of_unix_time(2147483647.0)), "2038-01-19T03:14:07Z");
}

}  // namespace

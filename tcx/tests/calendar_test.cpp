// The time conversions, over the whole calendar: checked by the month
// lengths and against the C library.
#include <gtest/gtest.h>

#include <cstdint>
#include <ctime>
#include <optional>

#include "tcx/timestamp.hpp"

namespace {

using Tcx::Timestamp::of_unix_time;
using Tcx::Timestamp::to_unix_time;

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

TEST(Clock, EveryMonthStartLiesItsDaysFromTheEpoch) {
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

TEST(Clock, EveryDayOfTheRangeAsTheCLibraryHasIt) {
  // A step a second short of a day: every day of the range, at a time of
  // day that moves round the clock.
  for (std::int64_t s = -2147483648LL; s <= 2147483647LL; s += 86399) {
    const Tcx::Timestamp::t ts = of_unix_time(static_cast<double>(s));
    const std::time_t tt = static_cast<std::time_t>(s);
    std::tm tm{};
    ASSERT_NE(::gmtime_r(&tt, &tm), nullptr);
    const Tcx::Timestamp::t expected{{tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday},
                                     {tm.tm_hour, tm.tm_min, tm.tm_sec},
                                     Tcx::Time_zone::utc};
    ASSERT_EQ(ts, expected) << s;
    ASSERT_EQ(to_unix_time(ts), static_cast<double>(s));
  }
  EXPECT_EQ(Tcx::Timestamp::to_string(of_unix_time(2147483647.0)), "2038-01-19T03:14:07Z");
}

}  // namespace

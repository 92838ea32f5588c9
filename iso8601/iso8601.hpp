#pragma once
// ISO 8601 date-times as GPX files write them.
//
// A calendar date (YYYY-MM-DD, YYYYMMDD, YYYY-MM, YYYY) or an ordinal date
// (YYYY-DDD, YYYYDDD), a delimiter ("T", "t" or a blank), a time of day
// (hh:mm:ss, hhmmss, hh:mm, hhmm, hh; the last component may carry a fraction
// after "." or ","), then an optional zone ("Z", "z", +hh:mm, +hhmm, +hh and
// the same with "-"). Wherever several forms fit, the longest wins. Whatever
// follows the zone (or the time, when no zone fits) is ignored.
#include <iosfwd>
#include <optional>
#include <string_view>

namespace Iso8601 {

struct zoned {
  // Seconds since 1970-01-01T00:00:00Z, the zone's offset already taken off;
  // a text without a zone counts as UTC.
  double unix_time;
  // The zone the text carried, in seconds east of UTC ("Z" gives 0).
  std::optional<double> offset;

  friend bool operator==(const zoned&, const zoned&) = default;
};

// Failures:
// - no date form at the start, or no time form after the delimiter:
//   Errors::failure("lexing: empty token");
// - no delimiter after the date, or a week date (YYYY-Www[-D], YYYYWww[D]):
//   Errors::not_found();
// - a date whose midnight is not a signed 32-bit count of seconds, that is
//   outside 1901-12-14 to 2038-01-19: Errors::unix_error("ERANGE", "mktime", "").
// Month 00, day 00 and days beyond a month's end carry over into the
// neighbouring month or year; the time of day and the offset are added
// without any check.
zoned datetime_tz(std::string_view text);

// The same reading into a caller's fields, for readers that fill a record in
// place (a result built aside and copied in stalls on its zone's flag byte).
// On a failure the fields are left in no particular state.
void datetime_tz(std::string_view text, double& unix_time, std::optional<double>& offset);

void PrintTo(const zoned& z, std::ostream* os);

namespace detail {
// datetime_tz without its shortcut for the common full form, for tests that
// hold the two to the same results.
zoned datetime_tz_general(std::string_view text);
}  // namespace detail

}  // namespace Iso8601

#pragma once
// TCX time values: a calendar date, a whole-second time of day and an
// optional offset from UTC, read by fixed scan formats (no fraction of a
// second, no trimming) and converted to and from Unix time.
#include <cstddef>
#include <iosfwd>
#include <optional>
#include <string>
#include <string_view>

namespace Tcx {

namespace Date {
// No range check: a month 13 or a day 0 is kept as read.
struct t {
  int year;
  int month;
  int day;
  friend bool operator==(const t&, const t&) = default;
};
inline constexpr t epoch{1970, 1, 1};
// "%4u-%2u-%2u". Errors::scan_failure or Errors::end_of_input.
t of_string(std::string_view s);
// "%04d-%02d-%02d".
std::string to_string(const t& d);
std::ostream& operator<<(std::ostream& os, const t& d);
}  // namespace Date

namespace Time_of_day {
struct t {
  int hour;
  int minute;
  int second;
  friend bool operator==(const t&, const t&) = default;
};
inline constexpr t midnight{0, 0, 0};
// "%2u:%2u:%2u". Errors::scan_failure or Errors::end_of_input.
t of_string(std::string_view s);
// "%02d:%02d:%02d".
std::string to_string(const t& x);
std::ostream& operator<<(std::ostream& os, const t& x);
}  // namespace Time_of_day

namespace Time_zone {
// The offset east of UTC. `hours` carries the sign of the whole offset; when
// `hours` is 0 and the offset lies west of UTC (-00:30), `minutes` is negative
// instead, so that such an offset keeps its sign.
struct t {
  int hours;
  int minutes;
  friend bool operator==(const t&, const t&) = default;
};
inline constexpr t utc{0, 0};
// "Z", or "%[+-]%2u:%2u": negated only for the sign text "-", the hours, or
// the minutes when the hours are 0.
t of_string(std::string_view s);
// "Z" for a zero offset, "-00:MM" for one under an hour west, else
// "%+03d:%02d".
std::string to_string(const t& z);
// Seconds east of UTC.
double to_seconds(const t& z);
std::ostream& operator<<(std::ostream& os, const t& z);
}  // namespace Time_zone

namespace Timestamp {
// A time without zone counts as UTC.
struct t {
  Date::t date;
  Time_of_day::t time;
  std::optional<Time_zone::t> zone;
  friend bool operator==(const t&, const t&) = default;
};
inline constexpr t epoch{Date::epoch, Time_of_day::midnight, Time_zone::utc};

// "%10[0-9-]T%8[0-9:]%[0-9:Z+-]", then the zone, the time and the date
// converted in that order; text after the zone is ignored.
t of_string(std::string_view s);
// of_string by the scan formats alone, against which its fast path for the
// usual texts is tested.
t of_string_scanned(std::string_view s);
// Date "T" time, then the zone when present.
std::string to_string(const t& ts);
// The same text in a buffer of its own, for writers that copy it straight on.
struct text {
  char data[160];
  std::size_t size;
  std::string_view view() const noexcept { return {data, size}; }
};
text to_text(const t& ts);
std::ostream& operator<<(std::ostream& os, const t& ts);

// Seconds since 1970-01-01T00:00:00 UTC. Out-of-range fields carry over
// (month into year first, then days, hours, minutes, seconds). Outside the
// signed 32-bit range fails with Errors::unix_error("ERANGE", "mktime", "").
// Does not depend on the machine's time zone.
double to_unix_time(const t& ts);

// Truncates toward zero and breaks down in UTC, zone Time_zone::utc. An
// instant outside the signed 32-bit range, or not a number, fails with
// Errors::unix_error("EINVAL", "gmtime", "").
t of_unix_time(double unix_time);
}  // namespace Timestamp

}  // namespace Tcx

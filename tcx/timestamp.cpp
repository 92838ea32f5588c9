#include "tcx/timestamp.hpp"

#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <ostream>

#include "errors/errors.hpp"
#include "tcx/scan.hpp"

namespace Tcx {

namespace {

using detail::scanner;

// Days from 1970-01-01 to year-month-01 of the proleptic Gregorian calendar,
// month in 1..12.
std::int64_t days_from_civil(std::int64_t y, std::int64_t m) {
  // The standard calendar's unsigned arithmetic is the quicker, within the
  // years it holds.
  if (y >= static_cast<int>(std::chrono::year::min()) &&
      y <= static_cast<int>(std::chrono::year::max())) {
    const std::chrono::year_month_day first{std::chrono::year(static_cast<int>(y)),
                                            std::chrono::month(static_cast<unsigned>(m)),
                                            std::chrono::day(1)};
    return std::chrono::sys_days(first).time_since_epoch().count();
  }
  // Years are counted from March so that the leap day falls at the end of
  // the year.
  y -= m <= 2;
  const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
  const std::int64_t yoe = y - era * 400;                           // [0, 399]
  const std::int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5;  // [0, 365]
  const std::int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;   // [0, 146096]
  return era * 146097 + doe - 719468;
}

std::int64_t floor_div(std::int64_t a, std::int64_t b) {
  const std::int64_t q = a / b;
  // Rounds toward minus infinity where plain division would round toward zero: -1 / 86400 becomes
  // -1, so a second before the epoch falls on the day before.
  return (a % b != 0 && (a < 0) != (b < 0)) ? q - 1 : q;
}

// Writes `v` in `width` digits at `out`; the caller has checked that it fits.
void put_digits(char* out, int v, int width) {
  for (int i = width - 1; i >= 0; --i) {
    out[i] = static_cast<char>('0' + v % 10);
    v /= 10;
  }
}

bool fits(int v, int width) { return v >= 0 && v < (width == 4 ? 10000 : 100); }

// "a-b-c" or "a:b:c" with fixed widths, without printf for the usual fields.
std::size_t join3(char* out, int a, int wa, char sep, int b, int c) {
  put_digits(out, a, wa);
  out[wa] = sep;
  put_digits(out + wa + 1, b, 2);
  out[wa + 3] = sep;
  put_digits(out + wa + 4, c, 2);
  // Returns the length, 10 for a date and 8 for a time. No terminator is written, so callers must
  // use this count.
  return static_cast<std::size_t>(wa) + 6;
}

// Each writer below puts its text at `out`, which has room for 48 bytes.
constexpr std::size_t room = 48;

std::size_t put_date(char* out, const Date::t& d) {
  if (fits(d.year, 4) && fits(d.month, 2) && fits(d.day, 2))
    return join3(out, d.year, 4, '-', d.month, d.day);
  // Negative or overlong fields end up here. Three ints of at most 11 characters and two
  // separators take 35, which fits in the room.
  return static_cast<std::size_t>(
      std::snprintf(out, room, "%04d-%02d-%02d", d.year, d.month, d.day));
}

std::size_t put_time(char* out, const Time_of_day::t& x) {
  if (fits(x.hour, 2) && fits(x.minute, 2) && fits(x.second, 2))
    return join3(out, x.hour, 2, ':', x.minute, x.second);
  return static_cast<std::size_t>(
      std::snprintf(out, room, "%02d:%02d:%02d", x.hour, x.minute, x.second));
}

std::size_t put_zone(char* out, const Time_zone::t& z) {
  if (z.hours == 0 && z.minutes == 0) {
    out[0] = 'Z';
    return 1;
  }
  // Zero hours cannot show a minus, so an offset such as {0, -30} is written by hand as -00:30;
  // {-5, 30} takes the other format and gives -05:30.
  const int n = z.hours == 0 && z.minutes < 0
                    ? std::snprintf(out, room, "-00:%02ld", -static_cast<long>(z.minutes))
                    : std::snprintf(out, room, "%+03d:%02d", z.hours, z.minutes);
  return static_cast<std::size_t>(n);
}

// In to_unix_time these limits apply to the seconds before the zone offset is taken off, in
// of_unix_time to the truncated input.
constexpr std::int64_t min32 = -2147483648LL;
constexpr std::int64_t max32 = 2147483647LL;

}  // namespace

namespace Date {
t of_string(std::string_view s) {
  scanner sc(s);
  t d{};
  d.year = sc.digits(4);
  sc.literal('-');
  d.month = sc.digits(2);
  sc.literal('-');
  d.day = sc.digits(2);
  return d;
}
std::string to_string(const t& d) {
  char buf[room];
  return std::string(buf, put_date(buf, d));
}
std::ostream& operator<<(std::ostream& os, const t& d) { return os << to_string(d); }
}  // namespace Date

namespace Time_of_day {
t of_string(std::string_view s) {
  scanner sc(s);
  t x{};
  x.hour = sc.digits(2);
  sc.literal(':');
  x.minute = sc.digits(2);
  sc.literal(':');
  x.second = sc.digits(2);
  return x;
}
std::string to_string(const t& x) {
  char buf[room];
  return std::string(buf, put_time(buf, x));
}
std::ostream& operator<<(std::ostream& os, const t& x) { return os << to_string(x); }
}  // namespace Time_of_day

namespace Time_zone {
t of_string(std::string_view s) {
  if (s == "Z") return utc;
  scanner sc(s);
  const std::string_view sign =
      sc.set(std::string_view::npos, [](char c) { return c == '+' || c == '-'; });
  t z{};
  z.hours = sc.digits(2);
  sc.literal(':');
  z.minutes = sc.digits(2);
  // "-05:30" becomes {-5, 30} and "-00:30" becomes {0, -30}. The minutes are negative just when
  // the hours are zero, and to_seconds and put_zone rely on that.
  if (sign == "-") {
    // Under an hour west of UTC the hours cannot carry the sign, so the
    // minutes do.
    if (z.hours == 0)
      z.minutes = -z.minutes;
    else
      z.hours = -z.hours;
  }
  return z;
}
std::string to_string(const t& z) {
  char buf[room];
  return std::string(buf, put_zone(buf, z));
}
double to_seconds(const t& z) {
  // The sign of the hours covers the minutes too: {-5, 30} gives -(18000 + 1800) = -19800. With
  // zero hours the minutes bring their own sign, so {0, -30} gives -1800.
  const double sign = z.hours < 0 ? -1.0 : 1.0;
  return sign *
         (std::fabs(static_cast<double>(z.hours)) * 3600.0 + static_cast<double>(z.minutes) * 60.0);
}
std::ostream& operator<<(std::ostream& os, const t& z) {
  // Streams the raw pair, such as (-5, 30), unlike the date and time operators, which print their
  // text form.
  return os << '(' << z.hours << ", " << z.minutes << ')';
}
}  // namespace Time_zone

namespace Timestamp {
namespace {
// The usual "YYYY-MM-DDTHH:MM:SS" with no zone or "Z", read without the
// scanner; false for anything else, which the scanner then reads.
bool of_plain_string(std::string_view s, t& ts) {
  if (s.size() < 19 || s[4] != '-' || s[7] != '-' || s[10] != 'T' || s[13] != ':' || s[16] != ':')
    return false;
  unsigned d[19];
  unsigned bad = 0;
  for (std::size_t i : {0, 1, 2, 3, 5, 6, 8, 9, 11, 12, 14, 15, 17, 18}) {
    d[i] = static_cast<unsigned>(static_cast<unsigned char>(s[i])) - '0';
    bad |= d[i] > 9;
  }
  if (bad) return false;
  // The zone is the longest run of these bytes after the seconds.
  const auto zone_byte = [](char c) {
    return detail::is_digit(c) || c == ':' || c == 'Z' || c == '+' || c == '-';
  };
  bool zone = false;
  if (s.size() > 19 && zone_byte(s[19])) {
    if (s[19] != 'Z' || (s.size() > 20 && zone_byte(s[20]))) return false;
    zone = true;
  }
  const auto two = [&](std::size_t i) { return static_cast<int>(d[i] * 10 + d[i + 1]); };
  ts.date = Date::t{two(0) * 100 + two(2), two(5), two(8)};
  ts.time = Time_of_day::t{two(11), two(14), two(17)};
  // Set in place: an optional built aside and copied in costs a stall on
  // its flag byte.
  if (zone)
    ts.zone = Time_zone::utc;
  else
    ts.zone.reset();
  return true;
}
}  // namespace

t of_string(std::string_view s) {
  // One object on both paths, so that the fast one fills the caller's.
  t ts;
  if (!of_plain_string(s, ts)) ts = of_string_scanned(s);
  return ts;
}

t of_string_scanned(std::string_view s) {
  scanner sc(s);
  const std::string_view date = sc.set(10, [](char c) { return detail::is_digit(c) || c == '-'; });
  sc.literal('T');
  const std::string_view time = sc.set(8, [](char c) { return detail::is_digit(c) || c == ':'; });
  const std::string_view zone = sc.set(std::string_view::npos, [](char c) {
    return detail::is_digit(c) || c == ':' || c == 'Z' || c == '+' || c == '-';
  });
  t ts{};
  // The parts are converted from last to first, so when several are faulty, the failure of the
  // zone comes out before those of the time and the date.
  if (!zone.empty()) ts.zone = Time_zone::of_string(zone);
  ts.time = Time_of_day::of_string(time);
  ts.date = Date::of_string(date);
  return ts;
}

text to_text(const t& ts) {
  // The writers pass the full room to snprintf wherever they start, so the buffer must hold three
  // of them and the T.
  static_assert(sizeof(text::data) >= 3 * room + 1);
  text out;
  std::size_t n = put_date(out.data, ts.date);
  out.data[n++] = 'T';
  n += put_time(out.data + n, ts.time);
  if (ts.zone) n += put_zone(out.data + n, *ts.zone);
  out.size = n;
  return out;
}

std::string to_string(const t& ts) { return std::string(to_text(ts).view()); }

std::ostream& operator<<(std::ostream& os, const t& ts) { return os << to_string(ts); }

double to_unix_time(const t& ts) {
  // The month carries into the year first (one in 1..12 carries nothing);
  // the other fields then count on from the first day of that month.
  std::int64_t year = ts.date.year;
  std::int64_t month = ts.date.month;
  if (month < 1 || month > 12) {
    const std::int64_t months = month - 1;
    year += floor_div(months, 12);
    month = months - floor_div(months, 12) * 12 + 1;
  }
  const std::int64_t days = days_from_civil(year, month) + ts.date.day - 1;
  const std::int64_t secs = days * 86400 + std::int64_t{ts.time.hour} * 3600 +
                            std::int64_t{ts.time.minute} * 60 + ts.time.second;
  if (secs < min32 || secs > max32) throw Errors::unix_error("ERANGE", "mktime", "");
  const double offset = ts.zone ? Time_zone::to_seconds(*ts.zone) : 0.0;
  return static_cast<double>(secs) - offset;
}

t of_unix_time(double unix_time) {
  const double whole = std::trunc(unix_time);
  if (!(whole >= static_cast<double>(min32) && whole <= static_cast<double>(max32)))
    throw Errors::unix_error("EINVAL", "gmtime", "");
  // The standard calendar: every 32-bit instant lies within its years.
  const std::chrono::sys_seconds secs{std::chrono::seconds(static_cast<std::int64_t>(whole))};
  const std::chrono::sys_days day = std::chrono::floor<std::chrono::days>(secs);
  const auto rest = static_cast<unsigned>((secs - day).count());  // [0, 86399]
  const std::chrono::year_month_day date{day};
  return t{Date::t{static_cast<int>(date.year()), static_cast<int>(unsigned{date.month()}),
                   static_cast<int>(unsigned{date.day()})},
           Time_of_day::t{static_cast<int>(rest / 3600), static_cast<int>(rest / 60 % 60),
                          static_cast<int>(rest % 60)},
           Time_zone::utc};
}
}  // namespace Timestamp

}  // namespace Tcx

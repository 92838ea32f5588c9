#include "iso8601/iso8601.hpp"

#include <charconv>
#include <cstdint>
#include <cstdio>
#include <ostream>
#include <string>

#include "errors/errors.hpp"

namespace Iso8601 {

namespace {

// A cursor over the text; every probe is bounds-checked, so a short text
// simply fails to match.
class scanner {
 public:
  explicit scanner(std::string_view s) : s_(s) {}

  char at(std::size_t i) const { return i < s_.size() ? s_[i] : '\0'; }
  bool digit(std::size_t i) const { return at(i) >= '0' && at(i) <= '9'; }
  bool digits(std::size_t i, std::size_t n) const {
    for (std::size_t k = 0; k < n; ++k)
      if (!digit(i + k)) return false;
    return true;
  }
  // The decimal value of n digits at i, which the caller has checked.
  int value(std::size_t i, std::size_t n) const {
    int v = 0;
    for (std::size_t k = 0; k < n; ++k) v = v * 10 + (at(i + k) - '0');
    return v;
  }
  // n digits at i whose value lies in [0, max].
  bool field(std::size_t i, std::size_t n, int max) const {
    return digits(i, n) && value(i, n) <= max;
  }
  std::string_view text() const { return s_; }

 private:
  std::string_view s_;
};

[[noreturn]] void empty_token() { throw Errors::failure("lexing: empty token"); }

enum class date_form { calendar, year_month, year, ordinal, week };

struct date {
  date_form form;
  std::size_t length;
  int year = 0, month = 1, day = 1, yday = 1;
};

// The longest date form at the start of the text.
date lex_date(const scanner& s) {
  if (!s.digits(0, 4)) empty_token();
  const int year = s.value(0, 4);
  const bool ext = s.at(4) == '-';
  const std::size_t b = ext ? 5 : 4;  // first digit after the year

  if (s.at(b) == 'W' && s.field(b + 1, 2, 53)) {
    const std::size_t after = b + 3;
    if (ext ? (s.at(after) == '-' && s.digit(after + 1)) : s.digit(after)) {
      const std::size_t d = ext ? after + 1 : after;
      if (s.at(d) >= '1' && s.at(d) <= '7') return {date_form::week, d + 1};
    }
    return {date_form::week, after};
  }

  auto month_ok = [&](std::size_t i) { return s.field(i, 2, 12); };
  auto day_ok = [&](std::size_t i) { return s.field(i, 2, 31); };
  if (ext) {
    if (month_ok(5) && s.at(7) == '-' && day_ok(8))
      return {date_form::calendar, 10, year, s.value(5, 2), s.value(8, 2)};
    if (s.field(5, 3, 366)) return {date_form::ordinal, 8, year, 1, 1, s.value(5, 3)};
    if (month_ok(5)) return {date_form::year_month, 7, year, s.value(5, 2)};
  } else {
    if (month_ok(4) && day_ok(6) && s.digits(4, 4))
      return {date_form::calendar, 8, year, s.value(4, 2), s.value(6, 2)};
    if (s.field(4, 3, 366)) return {date_form::ordinal, 7, year, 1, 1, s.value(4, 3)};
  }
  return {date_form::year, 4, year};
}

// Days from 1970-01-01 to the given proleptic Gregorian date (month 1 to 12).
std::int64_t days_from_civil(std::int64_t y, int m, int d) {
  y -= m <= 2;
  const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
  const std::int64_t yoe = y - era * 400;
  const std::int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const std::int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + doe - 719468;
}

// Days from 1970-01-01 to the date's first day, with month 00 as December of
// the year before and day or ordinal overflow carried forward.
std::int64_t days_of(const date& d) {
  if (d.form == date_form::ordinal) return days_from_civil(d.year, 1, 1) + d.yday - 1;
  std::int64_t y = d.year;
  int m = d.month;
  if (m == 0) {
    m = 12;
    --y;
  }
  return days_from_civil(y, m, 1) + d.day - 1;
}

// ".5" or ",25": the fraction's value, and its length (0 when there is none).
double lex_fraction(const scanner& s, std::size_t i, std::size_t& length) {
  length = 0;
  if ((s.at(i) != '.' && s.at(i) != ',') || !s.digit(i + 1)) return 0;
  std::size_t n = 1;
  while (s.digit(i + n)) ++n;
  length = n;
  // "0." and the digits; long fractions, rare, take a string.
  const std::string_view digits = s.text().substr(i + 1, n - 1);
  char small[64];
  std::string large;
  char* buf = small;
  if (digits.size() + 2 > sizeof small) {
    large.resize(digits.size() + 2);
    buf = large.data();
  }
  buf[0] = '0';
  buf[1] = '.';
  digits.copy(buf + 2, digits.size());
  double f = 0;
  std::from_chars(buf, buf + digits.size() + 2, f);
  return f;
}

// The longest time form at i: its seconds of the day; `end` gets its end.
double lex_time(const scanner& s, std::size_t i, std::size_t& end) {
  if (!s.field(i, 2, 24)) empty_token();
  const int hh = s.value(i, 2);
  const bool ext = s.at(i + 2) == ':';
  const std::size_t m = ext ? i + 3 : i + 2;
  std::size_t flen = 0;
  if (!s.field(m, 2, 59)) {
    const double f = lex_fraction(s, i + 2, flen);
    end = i + 2 + flen;
    return hh * 3600 + f * 3600;
  }
  const int mm = s.value(m, 2);
  const std::size_t sec = ext ? (s.at(m + 2) == ':' ? m + 3 : std::string_view::npos) : m + 2;
  if (sec == std::string_view::npos || !s.field(sec, 2, 60)) {
    const double f = lex_fraction(s, m + 2, flen);
    end = m + 2 + flen;
    return hh * 3600 + mm * 60 + f * 60;
  }
  const int ss = s.value(sec, 2);
  const double f = lex_fraction(s, sec + 2, flen);
  end = sec + 2 + flen;
  return hh * 3600 + mm * 60 + ss + f;
}

// The zone at i, if one of its forms stands there.
std::optional<double> lex_zone(const scanner& s, std::size_t i) {
  const char c = s.at(i);
  if (c == 'Z' || c == 'z') return 0.0;
  if ((c != '+' && c != '-') || !s.field(i + 1, 2, 24)) return std::nullopt;
  int seconds = s.value(i + 1, 2) * 3600;
  const std::size_t m = s.at(i + 3) == ':' ? i + 4 : i + 3;
  if (s.field(m, 2, 59)) seconds += s.value(m, 2) * 60;
  return c == '-' ? -seconds : seconds;
}

// "YYYY-MM-DDThh:mm:ss" (fields in range), the form devices write, checked in
// one go; for it the general lexers take exactly these branches. The seconds
// of the day and the end of the time, or false for any other text.
bool lex_common(const scanner& s, date& d, double& seconds, std::size_t& end) {
  const std::string_view t = s.text();
  if (t.size() < 19) return false;
  const auto digit = [&](std::size_t i) { return t[i] >= '0' && t[i] <= '9'; };
  const char delim = t[10];
  if (!(digit(0) && digit(1) && digit(2) && digit(3) && t[4] == '-' && digit(5) && digit(6) &&
        t[7] == '-' && digit(8) && digit(9) && (delim == 'T' || delim == 't' || delim == ' ') &&
        digit(11) && digit(12) && t[13] == ':' && digit(14) && digit(15) && t[16] == ':' &&
        digit(17) && digit(18)))
    return false;
  const auto two = [&](std::size_t i) { return (t[i] - '0') * 10 + (t[i + 1] - '0'); };
  const int month = two(5), day = two(8);
  const int hh = two(11), mm = two(14), ss = two(17);
  if (month > 12 || day > 31 || hh > 24 || mm > 59 || ss > 60) return false;
  d = {date_form::calendar, 10, two(0) * 100 + two(2), month, day};
  std::size_t flen = 0;
  const double f = lex_fraction(s, 19, flen);
  end = 19 + flen;
  seconds = hh * 3600 + mm * 60 + ss + f;
  return true;
}

void finish(const scanner& s, const date& d, double seconds, std::size_t end, double& unix_time,
            std::optional<double>& offset) {
  const std::optional<double> zone = lex_zone(s, end);

  const std::int64_t midnight = days_of(d) * 86400;
  if (midnight < INT32_MIN || midnight > INT32_MAX)
    throw Errors::unix_error("ERANGE", "mktime", "");
  unix_time = static_cast<double>(midnight) + seconds - zone.value_or(0.0);
  // Value and flag stored one by one: a copy of the whole optional would be
  // read back wider than it was written.
  if (zone)
    offset = *zone;
  else
    offset.reset();
}

void general(std::string_view text, double& unix_time, std::optional<double>& offset) {
  const scanner s(text);
  const date d = lex_date(s);
  if (d.form == date_form::week) throw Errors::not_found();
  const char delim = s.at(d.length);
  if (d.length >= text.size() || (delim != 'T' && delim != 't' && delim != ' '))
    throw Errors::not_found();
  std::size_t end = 0;
  const double seconds = lex_time(s, d.length + 1, end);
  finish(s, d, seconds, end, unix_time, offset);
}

}  // namespace

namespace detail {

zoned datetime_tz_general(std::string_view text) {
  zoned z{0, std::nullopt};
  general(text, z.unix_time, z.offset);
  return z;
}

}  // namespace detail

void datetime_tz(std::string_view text, double& unix_time, std::optional<double>& offset) {
  const scanner s(text);
  date d{};
  double seconds = 0;
  std::size_t end = 0;
  if (lex_common(s, d, seconds, end))
    finish(s, d, seconds, end, unix_time, offset);
  else
    general(text, unix_time, offset);
}

zoned datetime_tz(std::string_view text) {
  zoned z{0, std::nullopt};
  datetime_tz(text, z.unix_time, z.offset);
  return z;
}

void PrintTo(const zoned& z, std::ostream* os) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.17g", z.unix_time);
  *os << buf;
  if (z.offset) {
    std::snprintf(buf, sizeof buf, " offset %.17g", *z.offset);
    *os << buf;
  } else {
    *os << " no offset";
  }
}

}  // namespace Iso8601

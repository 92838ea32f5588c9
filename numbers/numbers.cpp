#include "numbers/numbers.hpp"

#include <charconv>
#include <cstdlib>
#include <string>
#include <system_error>

#include "errors/errors.hpp"

namespace Numbers {

namespace {

[[noreturn]] void int_failure() { throw Errors::failure("int_of_string"); }

int digit_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return 99;
}

struct parsed {
  bool negative;
  bool decimal;
  std::uint64_t magnitude;
};

// The shared syntax: sign, prefix, digits and underscores. The magnitude is
// refused once it no longer fits 64 bits, so any number of digits is safe.
parsed parse(std::string_view s) {
  std::size_t i = 0;
  parsed p{false, true, 0};
  if (i < s.size() && s[i] == '-') {
    p.negative = true;
    ++i;
  }
  unsigned base = 10;
  if (i + 1 < s.size() && s[i] == '0') {
    switch (s[i + 1]) {
      case 'x':
      case 'X':
        base = 16;
        break;
      case 'o':
      case 'O':
        base = 8;
        break;
      case 'b':
      case 'B':
        base = 2;
        break;
      default:
        break;
    }
    if (base != 10) {
      p.decimal = false;
      i += 2;
    }
  }
  bool first = true;
  for (; i < s.size(); ++i) {
    const char c = s[i];
    if (c == '_' && !first) continue;
    const int d = digit_value(c);
    if (d < 0 || static_cast<unsigned>(d) >= base) int_failure();
    const auto ud = static_cast<std::uint64_t>(d);
    // Far below the limit (the usual case) no division is needed.
    if (p.magnitude > (UINT64_MAX >> 5) && p.magnitude > (UINT64_MAX - ud) / base) int_failure();
    p.magnitude = p.magnitude * base + ud;
    first = false;
  }
  if (first) int_failure();
  return p;
}

}  // namespace

namespace detail {

std::optional<int> int_fast(std::string_view text) {
  // Nine digits at most: below 10^9 < 2^30, so always in range.
  if (text.empty() || text.size() > 9) return std::nullopt;
  int v = 0;
  for (const char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    v = v * 10 + (c - '0');
  }
  return v;
}

int int_slow(std::string_view text) {
  constexpr std::uint64_t half = std::uint64_t{1} << 30;
  const parsed p = parse(text);
  std::int64_t v;
  if (p.decimal) {
    if (p.magnitude > (p.negative ? half : half - 1)) int_failure();
    v = static_cast<std::int64_t>(p.magnitude);
  } else {
    if (p.magnitude >= 2 * half) int_failure();
    // A 31-bit pattern: from 2^30 up it stands for a negative value.
    v = static_cast<std::int64_t>(p.magnitude);
    if (p.magnitude >= half) v -= static_cast<std::int64_t>(2 * half);
  }
  if (p.negative) {
    v = -v;
    // Negating -2^30 leaves the 31-bit range and wraps back onto itself.
    if (v == static_cast<std::int64_t>(half)) v = -v;
  }
  return static_cast<int>(v);
}

}  // namespace detail

int int_of_string(std::string_view text) {
  if (const std::optional<int> v = detail::int_fast(text)) return *v;
  return detail::int_slow(text);
}

std::int64_t int64_of_string(std::string_view text) {
  constexpr std::uint64_t half = std::uint64_t{1} << 63;
  const parsed p = parse(text);
  if (p.decimal && p.magnitude > (p.negative ? half : half - 1)) int_failure();
  // Prefixed text is a 64-bit pattern; unsigned negation wraps as wanted.
  const std::uint64_t bits = p.negative ? 0 - p.magnitude : p.magnitude;
  return static_cast<std::int64_t>(bits);
}

namespace detail {

namespace {

constexpr double powers_of_ten[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                    1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                                    1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// The plain decimal form with at most 19 significant digits whose value is
// m * 10^e with m <= 2^53 and |e| <= 22: both factors are exact doubles, so the
// one multiplication or division rounds exactly as a correct strtod does.
// Declines (false) anything else.
bool float_exact(std::string_view text, double& out) {
  const char* p = text.data();
  const char* const end = p + text.size();
  const bool negative = p != end && *p == '-';
  if (negative) ++p;
  if (p == end || !is_digit(*p)) return false;
  // Leading zeros are not significant, every digit after the first other one
  // is; past 19 of them m has wrapped, and the text is declined.
  std::uint64_t m = 0;
  while (p != end && *p == '0') ++p;
  const char* const first = p;
  for (; p != end && is_digit(*p); ++p) m = m * 10 + static_cast<unsigned>(*p - '0');
  std::ptrdiff_t significant = p - first;
  int e = 0;
  if (p != end && *p == '.') {
    const char* const fraction = ++p;
    if (significant == 0)
      while (p != end && *p == '0') ++p;
    const char* const digits = p;
    for (; p != end && is_digit(*p); ++p) m = m * 10 + static_cast<unsigned>(*p - '0');
    significant += p - digits;
    if (p - fraction > 1000) return false;
    e = -static_cast<int>(p - fraction);
  }
  if (significant > 19) return false;
  if (p != end && (*p == 'e' || *p == 'E')) {
    ++p;
    const bool minus = p != end && *p == '-';
    if (p != end && (*p == '-' || *p == '+')) ++p;
    if (p == end || !is_digit(*p)) return false;
    int x = 0;
    for (; p != end && is_digit(*p); ++p)
      if (x < 100000) x = x * 10 + (*p - '0');
    e += minus ? -x : x;
  }
  if (p != end) return false;
  if (m == 0) {
    out = negative ? -0.0 : 0.0;
    return true;
  }
  if (m > (std::uint64_t{1} << 53) || e < -22 || e > 22) return false;
  double v = static_cast<double>(m);
  v = e < 0 ? v / powers_of_ten[-e] : v * powers_of_ten[e];
  out = negative ? -v : v;
  return true;
}

}  // namespace

// The plain decimal form ([-]digits[.digits][(e|E)[+-]digits], nothing else)
// by float_exact where it can, else through from_chars, which rounds correctly
// just as strtod does. Anything else, including results from_chars reports out
// of range, is left to strtod.
std::optional<double> float_fast(std::string_view text) {
  const char* const first = text.data();
  const char* const last = first + text.size();
  const char* p = first;
  if (p != last && *p == '-') ++p;
  if (p == last || *p < '0' || *p > '9') return std::nullopt;
  double v = 0;
  if (float_exact(text, v)) return v;
  const auto [end, ec] = std::from_chars(first, last, v, std::chars_format::general);
  if (ec != std::errc() || end != last) return std::nullopt;
  return v;
}

double float_slow(std::string_view text) {
  // A stack buffer keeps the common short texts free of allocation.
  char small[64];
  std::string large;
  char* buf = small;
  if (text.size() >= sizeof small) {
    large.resize(text.size() + 1);
    buf = large.data();
  }
  std::size_t n = 0;
  for (char c : text)
    if (c != '_') buf[n++] = c;
  buf[n] = '\0';
  if (n == 0) throw Errors::failure("float_of_string");
  char* end = nullptr;
  const double v = std::strtod(buf, &end);
  // An embedded NUL also stops strtod short of the end.
  if (end == buf || end != buf + n) throw Errors::failure("float_of_string");
  return v;
}

}  // namespace detail

double float_of_string(std::string_view text) {
  if (const std::optional<double> v = detail::float_fast(text)) return *v;
  return detail::float_slow(text);
}

}  // namespace Numbers

#include "tcx/element.hpp"

#include <charconv>
#include <cstring>

namespace Tcx {

namespace {

char lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool equal_ignoring_case(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (lower(a[i]) != lower(b[i])) return false;
  return true;
}

}  // namespace

std::optional<std::string_view> attrib(Xml::node n, std::string_view name) {
  // Same match as Xml::node::attrib, without paying for an exception on the
  // common miss.
  for (const Xml::attribute& a : n.attributes())
    if (equal_ignoring_case(a.name, name)) return a.value;
  return std::nullopt;
}

namespace {

__extension__ typedef unsigned __int128 u128;

// "%f" of a finite x below 2^53 in magnitude, exactly: x is m / 2^k, so
// x * 10^6 is m * 10^6 / 2^k, rounded half to even in integers. The end of
// the text written at `out`; null, with nothing written, when x is outside
// that range.
char* fixed6(double x, char* out) {
  std::uint64_t bits;
  std::memcpy(&bits, &x, sizeof bits);
  const bool negative = (bits >> 63) != 0;
  const int biased = static_cast<int>((bits >> 52) & 0x7FF);
  std::uint64_t m = bits & ((std::uint64_t{1} << 52) - 1);
  if (biased == 0x7FF) return nullptr;  // infinite or not a number
  int k;                                // x = m / 2^k
  if (biased == 0) {
    k = 1074;
  } else {
    m |= std::uint64_t{1} << 52;
    k = 1075 - biased;
  }
  if (k < 0) return nullptr;
  u128 scaled;  // x * 10^6, rounded
  if (k > 100) {
    scaled = 0;  // below 2^-47: far from half a millionth
  } else {
    const u128 p = static_cast<u128>(m) * 1000000u;
    const u128 q = p >> k;
    const u128 rest = p - (q << k);
    const u128 half = k == 0 ? 0 : static_cast<u128>(1) << (k - 1);
    scaled = q;
    if (k > 0 && (rest > half || (rest == half && (q & 1) != 0))) ++scaled;
  }
  if (negative) *out++ = '-';
  // Divided in 64 bits when it fits, as it does below about 1.8e13.
  std::uint64_t int_part;
  std::uint32_t frac;
  if (scaled >> 64 == 0) {
    const auto small = static_cast<std::uint64_t>(scaled);
    int_part = small / 1000000;
    frac = static_cast<std::uint32_t>(small % 1000000);
  } else {
    int_part = static_cast<std::uint64_t>(scaled / 1000000);
    frac = static_cast<std::uint32_t>(scaled % 1000000);
  }
  out = std::to_chars(out, out + float_room, int_part).ptr;
  *out++ = '.';
  for (int i = 5; i >= 0; --i) {
    out[i] = static_cast<char>('0' + frac % 10);
    frac /= 10;
  }
  return out + 6;
}

// Fixed notation with a precision is printf's "%f" in the C locale,
// correctly rounded.
char* fixed6_by_to_chars(char* out, double x) noexcept {
  return std::to_chars(out, out + float_room, x, std::chars_format::fixed, 6).ptr;
}

std::size_t size(const number_text& t, const char* end) noexcept {
  return static_cast<std::size_t>(end - t.data);
}

}  // namespace

char* put_float(char* out, double x) noexcept {
  if (char* end = fixed6(x, out)) return end;
  return fixed6_by_to_chars(out, x);
}

char* put_int(char* out, std::int64_t x) noexcept {
  return std::to_chars(out, out + int_room, x).ptr;
}

number_text float_text(double x) noexcept {
  number_text t;
  t.size = size(t, put_float(t.data, x));
  return t;
}

number_text float_text_slow(double x) noexcept {
  number_text t;
  t.size = size(t, fixed6_by_to_chars(t.data, x));
  return t;
}

number_text int_text(std::int64_t x) noexcept {
  number_text t;
  t.size = size(t, put_int(t.data, x));
  return t;
}

std::string format_float(double x) { return std::string(float_text(x).view()); }

std::string format_int(std::int64_t x) { return std::string(int_text(x).view()); }

}  // namespace Tcx

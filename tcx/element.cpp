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

bool is_elem(std::string_view name, Xml::node n) {
  if (!n.is_element()) return false;
  const std::string_view tag = n.tag();
  // The first byte tells most siblings apart without a call to memcmp.
  return tag.size() == name.size() && (tag.empty() || tag[0] == name[0]) && tag == name;
}

std::optional<Xml::node> child_elem(Xml::node n, std::string_view name) {
  for (const Xml::node c : n.children())
    if (is_elem(name, c)) return c;
  return std::nullopt;
}

std::vector<Xml::node> children(Xml::node n, std::string_view name) {
  std::vector<Xml::node> out;
  for (const Xml::node c : n.children())
    if (is_elem(name, c)) out.push_back(c);
  return out;
}

std::optional<std::string_view> child_pcdata(Xml::node n, std::string_view name) {
  const std::optional<Xml::node> e = child_elem(n, name);
  if (!e) return std::nullopt;
  const std::span<const Xml::node> kids = e->children();
  if (kids.empty()) throw Errors::failure("hd");
  return kids.front().pcdata();
}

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
// x * 10^6 is m * 10^6 / 2^k, rounded half to even in integers. False when x
// is outside that range.
bool fixed6(double x, number_text& t) {
  std::uint64_t bits;
  std::memcpy(&bits, &x, sizeof bits);
  const bool negative = (bits >> 63) != 0;
  const int biased = static_cast<int>((bits >> 52) & 0x7FF);
  std::uint64_t m = bits & ((std::uint64_t{1} << 52) - 1);
  if (biased == 0x7FF) return false;  // infinite or not a number
  int k;                              // x = m / 2^k
  if (biased == 0) {
    k = 1074;
  } else {
    m |= std::uint64_t{1} << 52;
    k = 1075 - biased;
  }
  if (k < 0) return false;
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
  char* out = t.data;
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
  out = std::to_chars(out, t.data + sizeof t.data, int_part).ptr;
  *out++ = '.';
  for (int i = 5; i >= 0; --i) {
    out[i] = static_cast<char>('0' + frac % 10);
    frac /= 10;
  }
  t.size = static_cast<std::size_t>(out + 6 - t.data);
  return true;
}

}  // namespace

namespace {

// Fixed notation with a precision is printf's "%f" in the C locale,
// correctly rounded.
void fixed6_by_to_chars(double x, number_text& t) noexcept {
  const auto r = std::to_chars(t.data, t.data + sizeof t.data, x, std::chars_format::fixed, 6);
  t.size = static_cast<std::size_t>(r.ptr - t.data);
}

}  // namespace

// One object returned on every path, so that it is built in place: a copy
// of the whole buffer would cost more than the conversion.
number_text float_text(double x) noexcept {
  number_text t;
  if (!fixed6(x, t)) fixed6_by_to_chars(x, t);
  return t;
}

number_text float_text_slow(double x) noexcept {
  number_text t;
  fixed6_by_to_chars(x, t);
  return t;
}

number_text int_text(std::int64_t x) noexcept {
  number_text t;
  const auto r = std::to_chars(t.data, t.data + sizeof t.data, x);
  t.size = static_cast<std::size_t>(r.ptr - t.data);
  return t;
}

std::string format_float(double x) { return std::string(float_text(x).view()); }

std::string format_int(std::int64_t x) { return std::string(int_text(x).view()); }

}  // namespace Tcx

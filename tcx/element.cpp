#include "tcx/element.hpp"

#include <charconv>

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

bool is_elem(std::string_view name, Xml::node n) { return n.is_element() && n.tag() == name; }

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

number_text float_text(double x) noexcept {
  // Fixed notation with a precision is printf's "%f" in the C locale,
  // correctly rounded.
  number_text t;
  const auto r = std::to_chars(t.data, t.data + sizeof t.data, x, std::chars_format::fixed, 6);
  t.size = static_cast<std::size_t>(r.ptr - t.data);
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

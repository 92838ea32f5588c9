#pragma once
// How every TCX record reader and writer touches the XML tree: child elements
// by exact name (first match, document order), attributes by name without
// regard to case, value elements holding one text node.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "errors/errors.hpp"
#include "xml/xml.hpp"

namespace Tcx {

// The readers below are inline: called with a literal name, the comparison
// is at a length the compiler knows, with no call to memcmp for each of a
// day-long track's hundred thousand points.

// True when `n` is an element named exactly `name`.
inline bool is_elem(std::string_view name, Xml::node n) {
  return n.is_element() && n.tag() == name;
}

// The first child element of `n` named exactly `name`; text children are
// passed over. Xml::Not_element when `n` is text.
inline std::optional<Xml::node> child_elem(Xml::node n, std::string_view name) {
  for (const Xml::node c : n.children())
    if (is_elem(name, c)) return c;
  return std::nullopt;
}

// Every child element of `n` named exactly `name`, in document order.
inline std::vector<Xml::node> children(Xml::node n, std::string_view name) {
  std::vector<Xml::node> out;
  for (const Xml::node c : n.children())
    if (is_elem(name, c)) out.push_back(c);
  return out;
}

// The text of the first child node of child_elem(n, name), untrimmed; absent
// when there is no such child. Fails with Errors::failure("hd") when that
// element has no child at all, Xml::Not_pcdata when its first child is an
// element.
inline std::optional<std::string_view> child_pcdata(Xml::node n, std::string_view name) {
  // The search of child_elem, without an optional node in between: built
  // and read back at once, it stalls on its flag byte.
  for (const Xml::node c : n.children())
    if (is_elem(name, c)) {
      const std::span<const Xml::node> kids = c.children();
      if (kids.empty()) throw Errors::failure("hd");
      return kids.front().pcdata();
    }
  return std::nullopt;
}

// The first attribute whose name equals `name` without regard to ASCII case.
std::optional<std::string_view> attrib(Xml::node n, std::string_view name);

// The present value; Errors::failure("required attribute/element missing")
// when absent.
template <class T>
T require(std::optional<T> v) {
  if (!v) throw Errors::failure("required attribute/element missing");
  return std::move(*v);
}

// `f` applied to the present value; absent stays absent.
template <class T, class F>
auto map_opt(const std::optional<T>& v, F&& f)
    -> std::optional<std::decay_t<std::invoke_result_t<F&, const T&>>> {
  if (!v) return std::nullopt;
  return f(*v);
}

// The text writer of string fields.
inline std::string_view identity(std::string_view s) noexcept { return s; }

// Texts of numbers as the output writes them: "%f" and "%d".
std::string format_float(double x);
std::string format_int(std::int64_t x);

// The same texts written at `out`, which has room for the most they take (a
// double has at most 309 integer digits); the end of the text.
constexpr std::size_t float_room = 320;
constexpr std::size_t int_room = 20;
char* put_float(char* out, double x) noexcept;
char* put_int(char* out, std::int64_t x) noexcept;

// The same texts in a buffer of their own.
struct number_text {
  char data[float_room];
  std::size_t size;
  std::string_view view() const noexcept { return {data, size}; }
};
number_text float_text(double x) noexcept;
// float_text by std::to_chars alone, against which the fast path is tested.
number_text float_text_slow(double x) noexcept;
number_text int_text(std::int64_t x) noexcept;

// The record writers are templates over a writer W, Xml::element_writer to
// build the tree or Xml::text_writer to print it (see xml/xml.hpp), so that a
// record's children are listed once. These write value elements; the text
// writer takes a number's text straight into its output, as escaping leaves
// it as it is.
inline void leaf_float(Xml::element_writer& w, std::string_view name, double x) {
  w.leaf(name, float_text(x).view());
}
inline void leaf_float(Xml::text_writer& w, std::string_view name, double x) {
  w.plain_leaf(name, float_room, [x](char* at) { return put_float(at, x); });
}
inline void leaf_int(Xml::element_writer& w, std::string_view name, std::int64_t x) {
  w.leaf(name, int_text(x).view());
}
inline void leaf_int(Xml::text_writer& w, std::string_view name, std::int64_t x) {
  w.plain_leaf(name, int_room, [x](char* at) { return put_int(at, x); });
}
// Element `outer` holding the value element `inner`.
template <class W>
void nested_int(W& w, std::string_view outer, std::string_view inner, std::int64_t x) {
  w.open(outer);
  leaf_int(w, inner, x);
  w.close();
}

// Element `name` without attributes holding one text node, f(x); an empty
// text still makes one (empty) text child.
template <class F, class X>
Xml::node to_elem(Xml::builder& b, F&& f, std::string_view name, const X& x) {
  const Xml::node text = b.text(f(x));
  return b.element(name, {text});
}

// Element `outer` without attributes holding to_elem(b, f, inner, x).
template <class F, class X>
Xml::node to_nested_elem(Xml::builder& b, F&& f, std::string_view outer, std::string_view inner,
                         const X& x) {
  const Xml::node child = to_elem(b, f, inner, x);
  return b.element(outer, {child});
}

// Appends to_elem(b, f, name, *x) to `out` when `x` is present: how the record
// writers skip an absent optional field.
template <class F, class X>
void push_elem_opt(std::vector<Xml::node>& out, Xml::builder& b, F&& f, std::string_view name,
                   const std::optional<X>& x) {
  if (x) out.push_back(to_elem(b, f, name, *x));
}

}  // namespace Tcx

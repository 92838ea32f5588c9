#pragma once
// How every TCX record reader and writer touches the XML tree: child elements
// by exact name (first match, document order), attributes by name without
// regard to case, value elements holding one text node.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "errors/errors.hpp"
#include "xml/xml.hpp"

namespace Tcx {

// True when `n` is an element named exactly `name`.
bool is_elem(std::string_view name, Xml::node n);

// The first child element of `n` named exactly `name`; text children are
// passed over. Xml::Not_element when `n` is text.
std::optional<Xml::node> child_elem(Xml::node n, std::string_view name);

// Every child element of `n` named exactly `name`, in document order.
std::vector<Xml::node> children(Xml::node n, std::string_view name);

// The text of the first child node of child_elem(n, name), untrimmed; absent
// when there is no such child. Fails with Errors::failure("hd") when that
// element has no child at all, Xml::Not_pcdata when its first child is an
// element.
std::optional<std::string_view> child_pcdata(Xml::node n, std::string_view name);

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

// The same texts in a buffer of their own, for writers that copy them on; a
// double has at most 309 integer digits.
struct number_text {
  char data[320];
  std::size_t size;
  std::string_view view() const noexcept { return {data, size}; }
};
number_text float_text(double x) noexcept;
// float_text by std::to_chars alone, against which the fast path is tested.
number_text float_text_slow(double x) noexcept;
number_text int_text(std::int64_t x) noexcept;

// The record writers are templates over a writer W, Xml::element_writer to
// build the tree or Xml::text_writer to print it (see xml/xml.hpp), so that a
// record's children are listed once. These write value elements.
template <class W>
void leaf_float(W& w, std::string_view name, double x) {
  const number_text text = float_text(x);
  w.leaf(name, text.view());
}
template <class W>
void leaf_int(W& w, std::string_view name, std::int64_t x) {
  const number_text text = int_text(x);
  w.leaf(name, text.view());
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

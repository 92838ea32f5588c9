#pragma once
// The node records behind Xml::node, here so that the node's accessors can
// be inline. Nothing outside the xml library uses these names.
#include <cstdint>
#include <string_view>

namespace Xml {

class node;
struct attribute;

namespace detail {

// What a record is: a text node, an element, or an element without
// attributes holding one text node (a leaf, see leaf_rec in xml.hpp).
enum kind : std::uint32_t { element_kind = 0, text_kind = 1, leaf_kind = 2 };

// A text node: 16 bytes, 24 with its slot in the parent's child array.
// `text` is a text node's text or an element's name.
struct rec {
  const char* text;
  std::uint32_t text_len;
  std::uint32_t kind;

  std::string_view str() const noexcept { return {text, text_len}; }
  bool is_text() const noexcept { return kind == text_kind; }
};

// An element: 40 bytes, 48 with its slot.
struct element_rec : rec {
  const node* kids;
  const attribute* attrs;
  std::uint32_t n_kids;
  std::uint32_t n_attrs;
};
static_assert(sizeof(rec) == 16 && sizeof(element_rec) == 40);

// The element fields of a record known not to be text.
inline const element_rec& as_element(const rec* r) noexcept {
  return *static_cast<const element_rec*>(r);
}

// The failures of the accessors, out of line so the accessors stay small.
[[noreturn]] void throw_not_element();
[[noreturn]] void throw_not_pcdata();

}  // namespace detail
}  // namespace Xml

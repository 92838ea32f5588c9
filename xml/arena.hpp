#pragma once
// The private side of xml.hpp: node records and the arena that owns them.
// Only the xml library includes this header.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <limits>
#include <memory>
#include <new>
#include <span>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "files/files.hpp"
#include "xml/records.hpp"
#include "xml/xml.hpp"

namespace Xml::detail {

// ASCII letters compared without regard to case; every other byte exactly.
inline bool same_ignoring_case(std::string_view a, std::string_view b) noexcept {
  const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; };
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (lower(a[i]) != lower(b[i])) return false;
  return true;
}

// Lengths are 32-bit in the records; longer texts are refused.
[[noreturn]] void throw_too_long();
inline std::uint32_t checked_length(std::size_t n) {
  if (n > std::numeric_limits<std::uint32_t>::max()) throw_too_long();
  return static_cast<std::uint32_t>(n);
}

// Bump allocation in blocks. Records are trivially destructible, so freeing a
// tree is freeing its blocks, whatever its depth.
class arena {
 public:
  arena() = default;
  arena(const arena&) = delete;
  arena& operator=(const arena&) = delete;
  ~arena();

  // Raw storage aligned for any record; never zero-filled.
  void* allocate(std::size_t bytes) {
    bytes = (bytes + 7) & ~std::size_t{7};
    if (static_cast<std::size_t>(end_ - next_) < bytes) return allocate_block(bytes);
    std::byte* p = next_;
    next_ += bytes;
    return p;
  }
  // Hands back the unused tail of the latest allocation.
  void shrink_last(void* p, std::size_t old_bytes, std::size_t new_bytes) noexcept;

  std::string_view copy(std::string_view s);
  // A copy shared with every equal name copied before.
  std::string_view copy_name(std::string_view name);
  const rec* make_text(std::string_view s);
  const rec* make_element(std::string_view name, std::span<const attribute> attrs,
                          std::span<const node> kids);
  // Records whose strings are stored as given (already in the arena or the buffer).
  const rec* put_text(std::string_view s) {
    return new (allocate(sizeof(rec))) rec{s.data(), checked_length(s.size()), text_kind};
  }
  const rec* put_element(std::string_view name, std::span<const attribute> attrs_in_arena,
                         const node* kids, std::size_t n_kids) {
    auto* r = new (allocate(sizeof(element_rec))) element_rec{};
    r->text = name.data();
    r->text_len = checked_length(name.size());
    r->kind = element_kind;
    r->kids = kids;
    r->attrs = attrs_in_arena.data();
    r->n_kids = checked_length(n_kids);
    r->n_attrs = checked_length(attrs_in_arena.size());
    return r;
  }
  // An element holding one text node, in one allocation: a leaf record
  // when it has no attributes.
  const rec* put_leaf(std::string_view name, std::span<const attribute> attrs_in_arena,
                      std::string_view text) {
    if (attrs_in_arena.empty()) {
      auto* l = new (allocate(sizeof(leaf_rec)))
          leaf_rec{rec{name.data(), checked_length(name.size()), leaf_kind}, handle(nullptr),
                   rec{text.data(), checked_length(text.size()), text_kind}};
      l->kid = handle(&l->text);
      return &l->head;
    }
    struct leaf {
      element_rec element;
      node kid;
      rec text;
    };
    auto* l = new (allocate(sizeof(leaf)))
        leaf{element_rec{{name.data(), checked_length(name.size()), element_kind},
                         nullptr,
                         attrs_in_arena.data(),
                         1,
                         checked_length(attrs_in_arena.size())},
             handle(nullptr), rec{text.data(), checked_length(text.size()), text_kind}};
    l->kid = handle(&l->text);
    l->element.kids = &l->kid;
    return &l->element;
  }
  const node* put_nodes(std::span<const node> kids) {
    if (kids.empty()) return nullptr;
    node* p = static_cast<node*>(allocate(kids.size() * sizeof(node)));
    std::memcpy(static_cast<void*>(p), kids.data(), kids.size() * sizeof(node));
    return p;
  }
  const attribute* put_attributes(std::span<const attribute> attrs);

  static node handle(const rec* r) noexcept { return node(r); }
  static const rec* record(node n) noexcept { return n.r_; }

  // The document's bytes, which names and most texts point into.
  Files::contents buffer;
  // Arenas whose nodes this one's nodes point to.
  mutable std::vector<std::shared_ptr<const arena>> kept;

 private:
  void* allocate_block(std::size_t bytes);
  struct release {
    void operator()(std::byte* p) const noexcept;
  };
  struct block {
    std::unique_ptr<std::byte, release> data;
    std::size_t size;
  };
  static block new_block(std::size_t bytes);
  std::vector<block> blocks_;
  std::byte* next_ = nullptr;
  std::byte* end_ = nullptr;
  std::size_t block_size_ = 512;
  std::unordered_set<std::string_view> names_;
};

}  // namespace Xml::detail

#pragma once
// The private side of xml.hpp: node records and the arena that owns them.
// Only the xml library includes this header.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "xml/xml.hpp"

namespace Xml::detail {

// A text node: 16 bytes, 24 with its slot in the parent's child array.
// `text` is a text node's text or an element's name.
struct rec {
  const char* text;
  std::uint32_t text_len;
  std::uint32_t is_text;

  std::string_view str() const noexcept { return {text, text_len}; }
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

// Bump allocation in blocks. Records are trivially destructible, so freeing a
// tree is freeing its blocks, whatever its depth.
class arena {
 public:
  arena() = default;
  arena(const arena&) = delete;
  arena& operator=(const arena&) = delete;
  ~arena();

  // Raw storage aligned for any record; never zero-filled.
  void* allocate(std::size_t bytes);
  // Hands back the unused tail of the latest allocation.
  void shrink_last(void* p, std::size_t old_bytes, std::size_t new_bytes) noexcept;

  std::string_view copy(std::string_view s);
  // A copy shared with every equal name copied before.
  std::string_view copy_name(std::string_view name);
  const rec* make_text(std::string_view s);
  const rec* make_element(std::string_view name, std::span<const attribute> attrs,
                          std::span<const node> kids);
  // Records whose strings are stored as given (already in the arena or the buffer).
  const rec* put_text(std::string_view s);
  const rec* put_element(std::string_view name, std::span<const attribute> attrs_in_arena,
                         const node* kids, std::size_t n_kids);
  const node* put_nodes(std::span<const node> kids);
  const attribute* put_attributes(std::span<const attribute> attrs);

  static node handle(const rec* r) noexcept { return node(r); }
  static const rec* record(node n) noexcept { return n.r_; }

  // The document's bytes, which names and most texts point into.
  std::string buffer;
  // Arenas whose nodes this one's nodes point to.
  mutable std::vector<std::shared_ptr<const arena>> kept;

 private:
  struct block {
    std::unique_ptr<std::byte[]> data;
    std::size_t size;
  };
  std::vector<block> blocks_;
  std::byte* next_ = nullptr;
  std::byte* end_ = nullptr;
  std::size_t block_size_ = 512;
  std::unordered_set<std::string_view> names_;
};

// Lengths are 32-bit in the records; longer texts are refused.
std::uint32_t checked_length(std::size_t n);

}  // namespace Xml::detail

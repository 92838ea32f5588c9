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

#include "xml/records.hpp"
#include "xml/xml.hpp"

namespace Xml::detail {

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

// Lengths are 32-bit in the records; longer texts are refused.
std::uint32_t checked_length(std::size_t n);

}  // namespace Xml::detail

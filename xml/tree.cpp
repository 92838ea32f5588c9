/*
 * Manages the arena's memory, compares trees, and builds new trees from code. Small requests are
 * carved from the current block by moving next_ towards end_, and the blocks are freed with the
 * arena. The builder and element_writer copy the caller's strings into the arena, while
 * put_attributes stores views that must already last as long as the arena. A parent's record needs
 * its finished children, so element_writer collects nodes in kids_ and makes the parent at close.
 */
#include <algorithm>
#include <cstdlib>
#include <limits>
#include <new>
#include <utility>

#include "errors/errors.hpp"
#include "memory/memory.hpp"
#include "xml/arena.hpp"
#include "xml/xml.hpp"

namespace Xml {
namespace detail {

void throw_too_long() { throw Errors::invalid_argument("Xml: text or list longer than 4 GiB"); }

arena::~arena() {
  // A chain of arenas each keeping the next alive would otherwise be freed
  // by nested destructor calls.
  std::vector<std::shared_ptr<const arena>> pending = std::move(kept);
  // When `a` is the last owner, the arenas it keeps go on this list before it dies, so its own
  // destructor does not free them. An arena with other owners is just let go.
  while (!pending.empty()) {
    std::shared_ptr<const arena> a = std::move(pending.back());
    pending.pop_back();
    if (a.use_count() == 1)
      for (auto& k : a->kept) pending.push_back(std::move(k));
  }
}

void arena::release::operator()(std::byte* p) const noexcept { std::free(p); }

arena::block arena::new_block(std::size_t bytes) {
  void* p = nullptr;
  // A big tree touches every page of its blocks once: aligned to huge pages
  // that is one fault per 2 MiB instead of 512.
  constexpr std::size_t huge = std::size_t{1} << 21;
  if (bytes >= huge) {
    // Rounds up to a multiple of 2 MiB to suit aligned_alloc: 3 MiB becomes 4. The block records
    // the rounded size, so the surplus is usable. If the aligned allocation fails, plain malloc is
    // tried.
    bytes = (bytes + huge - 1) & ~(huge - 1);
    p = std::aligned_alloc(huge, bytes);
    if (p != nullptr) Memory::prefer_huge_pages(p, bytes);
  }
  if (p == nullptr) p = std::malloc(bytes);
  if (p == nullptr) throw std::bad_alloc();
  return block{std::unique_ptr<std::byte, release>(static_cast<std::byte*>(p), release{}), bytes};
}

void* arena::allocate_block(std::size_t bytes) {
  if (bytes > block_size_ / 4) {
    // A big text gets a block of its own, so the current block stays in use.
    block b = new_block(bytes);
    std::byte* p = b.data.get();
    blocks_.push_back(std::move(b));
    return p;
  }
  // The size doubles until it has reached 16 MiB, so a large tree needs few blocks. A request that
  // gets here is at most a quarter of the old size and so fits; the rest of the previous block
  // stays unused.
  if (block_size_ < (std::size_t{1} << 24)) block_size_ *= 2;
  block b = new_block(block_size_);
  next_ = b.data.get();
  end_ = next_ + b.size;
  blocks_.push_back(std::move(b));
  std::byte* p = next_;
  next_ += bytes;
  return p;
}

void arena::shrink_last(void* p, std::size_t old_bytes, std::size_t new_bytes) noexcept {
  // Both sizes are rounded to 8 bytes: shrinking 21 to 5 counts as 24 to 8 and gives back 16.
  // Memory goes back only if p was the latest piece of the current block; otherwise nothing
  // happens.
  old_bytes = (old_bytes + 7) & ~std::size_t{7};
  new_bytes = (new_bytes + 7) & ~std::size_t{7};
  if (static_cast<std::byte*>(p) + old_bytes == next_) next_ -= old_bytes - new_bytes;
}

std::string_view arena::copy(std::string_view s) {
  if (s.empty()) return {};
  char* p = static_cast<char*>(allocate(s.size()));
  std::memcpy(p, s.data(), s.size());
  return {p, s.size()};
}

const attribute* arena::put_attributes(std::span<const attribute> attrs) {
  if (attrs.empty()) return nullptr;
  attribute* p = static_cast<attribute*>(allocate(attrs.size() * sizeof(attribute)));
  std::uninitialized_copy(attrs.begin(), attrs.end(), p);
  return p;
}

const rec* arena::make_text(std::string_view s) {
  checked_length(s.size());
  return put_text(copy(s));
}

const rec* arena::make_element(std::string_view name, std::span<const attribute> attrs,
                               std::span<const node> kids) {
  checked_length(name.size());
  checked_length(attrs.size());
  checked_length(kids.size());
  std::string_view name_copy = copy_name(name);
  attribute* a = nullptr;
  if (!attrs.empty()) {
    a = static_cast<attribute*>(allocate(attrs.size() * sizeof(attribute)));
    for (std::size_t i = 0; i < attrs.size(); ++i)
      new (a + i) attribute{copy_name(attrs[i].name), copy(attrs[i].value)};
  }
  return put_element(name_copy, {a, attrs.size()}, put_nodes(kids), kids.size());
}

std::string_view arena::copy_name(std::string_view name) {
  // Built trees repeat a few names many thousand times.
  if (name.size() > 64) return copy(name);
  if (auto it = names_.find(name); it != names_.end()) return *it;
  // The set must hold the arena's copy and not the caller's view, which may die after the call.
  std::string_view stored = copy(name);
  names_.insert(stored);
  return stored;
}

void throw_not_element() { throw Not_element(); }
void throw_not_pcdata() { throw Not_pcdata(); }

}  // namespace detail

std::string_view node::attrib(std::string_view name) const {
  for (const attribute& a : attributes())
    if (detail::same_ignoring_case(a.name, name)) return a.value;
  throw No_attribute(std::string(name));
}

bool operator==(const node& a, const node& b) {
  // Pairs of nodes still to compare; a tree may be far deeper than the stack.
  std::vector<std::pair<const detail::rec*, const detail::rec*>> todo;
  todo.emplace_back(a.r_, b.r_);
  while (!todo.empty()) {
    auto [x, y] = todo.back();
    todo.pop_back();
    // A record shared by both trees, such as an adopted part, is equal to itself without a walk.
    if (x == y) continue;
    // A leaf record equals an element record of the same content.
    if (x->is_text() != y->is_text() || x->str() != y->str()) return false;
    if (x->is_text()) continue;
    const std::span<const node> kx = detail::kids_of(x), ky = detail::kids_of(y);
    const std::span<const attribute> ax = detail::attrs_of(x), ay = detail::attrs_of(y);
    if (kx.size() != ky.size() || !std::equal(ax.begin(), ax.end(), ay.begin(), ay.end()))
      return false;
    // The sizes were found equal above, so one index serves both lists. Pushing last to first puts
    // the first children on top, to be compared next.
    for (std::size_t i = kx.size(); i-- > 0;) todo.emplace_back(kx[i].r_, ky[i].r_);
  }
  return true;
}

builder::builder() : arena_(std::make_shared<detail::arena>()) {}

node builder::element(std::string_view name, std::span<const attribute> attributes,
                      std::span<const node> children) {
  return detail::arena::handle(arena_->make_element(name, attributes, children));
}

node builder::text(std::string_view text) { return detail::arena::handle(arena_->make_text(text)); }

node builder::adopt(const tree& t) {
  auto& kept = arena_->kept;
  // Keeping its own arena would make a cycle that is never freed. Looking at the last entry avoids
  // repeats when one tree is adopted several times in a row; trees A, B, A still give three
  // entries.
  if (t.arena_ != arena_ && (kept.empty() || kept.back() != t.arena_)) kept.push_back(t.arena_);
  return t.root();
}

tree builder::finish(node root) && { return tree(std::move(arena_), root); }

void element_writer::open(std::string_view name, std::span<const attribute> attributes) {
  detail::arena& a = *b_.arena_;
  detail::checked_length(name.size());
  detail::checked_length(attributes.size());
  attribute* copies = nullptr;
  if (!attributes.empty()) {
    copies = static_cast<attribute*>(a.allocate(attributes.size() * sizeof(attribute)));
    for (std::size_t i = 0; i < attributes.size(); ++i)
      new (copies + i) attribute{a.copy_name(attributes[i].name), a.copy(attributes[i].value)};
  }
  open_.push_back({a.copy_name(name), {copies, attributes.size()}, kids_.size()});
}

void element_writer::leaf(std::string_view name, std::string_view text) {
  detail::arena& a = *b_.arena_;
  const node kid = detail::arena::handle(a.make_text(text));
  kids_.push_back(detail::arena::handle(a.make_element(name, {}, {&kid, 1})));
}

void element_writer::close() {
  if (open_.empty()) throw Errors::invalid_argument("Xml.element_writer.close");
  detail::arena& a = *b_.arena_;
  const frame f = open_.back();
  open_.pop_back();
  // After open a, leaf b, leaf c, the list is [b, c] with first_kid 0, and close turns it into
  // [a]. The span views kids_, so the arena must take the children before the erase.
  const std::span<const node> kids = std::span<const node>(kids_).subspan(f.first_kid);
  const detail::rec* r = a.put_element(f.name, f.attributes, a.put_nodes(kids), kids.size());
  kids_.erase(kids_.begin() + static_cast<std::ptrdiff_t>(f.first_kid), kids_.end());
  kids_.push_back(detail::arena::handle(r));
}

node element_writer::result() const {
  if (!open_.empty() || kids_.empty()) throw Errors::invalid_argument("Xml.element_writer.result");
  return kids_.back();
}

// Failures.

No_attribute::No_attribute(std::string name_)
    : Errors::error("Xml.No_attribute(" + Errors::quoted(name_) + ")",
                    "Xml.No_attribute(" + Errors::quoted(name_) + ")"),
      name(std::move(name_)) {}

Not_element::Not_element() : Errors::error("Xml.Not_element(_)", "Xml.Not_element(_)") {}

Not_pcdata::Not_pcdata() : Errors::error("Xml.Not_pcdata(_)", "Xml.Not_pcdata(_)") {}

// The base class is built first, so message is read for the full text before it is moved into
// reason, which stays without the position.
Error::Error(std::string message, std::size_t offset_, std::size_t line_, std::size_t column_)
    : Errors::error(
          message + " at line " + std::to_string(line_) + ", column " + std::to_string(column_),
          "Xml.Error(_)"),
      reason(std::move(message)),
      offset(offset_),
      line(line_),
      column(column_) {}

File_not_found::File_not_found(std::string path_)
    : Errors::error("Xml.File_not_found(" + Errors::quoted(path_) + ")",
                    "Xml.File_not_found(" + Errors::quoted(path_) + ")"),
      path(std::move(path_)) {}

}  // namespace Xml

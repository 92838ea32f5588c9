#pragma once
// XML trees: a strict reader, a builder, and the indented printer of the
// workout output.
//
// A tree lives in one arena: the file's bytes read into one buffer, the node
// records and the few texts that had to be rewritten (entities, joined lines).
// Names and most texts are views into that buffer, so a day-long workout of a
// million nodes costs two allocations per block, not one per node, and
// destroying a tree never recurses on its depth.
//
// `node` is a handle of one pointer, valid while the `tree` (or `builder`)
// that made it lives. Copying a node is free; it shares the arena.
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <iosfwd>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "errors/errors.hpp"
#include "xml/records.hpp"

namespace Xml {

namespace detail {
class arena;
}  // namespace detail

struct attribute {
  std::string_view name;
  std::string_view value;
  friend bool operator==(const attribute&, const attribute&) = default;
};

class node {
 public:
  bool is_element() const noexcept { return !r_->is_text(); }
  bool is_pcdata() const noexcept { return r_->is_text(); }

  // An element's name; Not_element for a text node.
  std::string_view tag() const {
    if (r_->is_text()) detail::throw_not_element();
    return r_->str();
  }
  // An element's children in document order; Not_element for a text node.
  std::span<const node> children() const;
  // An element's attributes in document order; Not_element for a text node.
  std::span<const attribute> attributes() const;
  // A text node's text; Not_pcdata for an element.
  std::string_view pcdata() const {
    if (!r_->is_text()) detail::throw_not_pcdata();
    return r_->str();
  }
  // The value of the first attribute whose name equals `name` without regard
  // to ASCII case; No_attribute when there is none, Not_element for text.
  std::string_view attrib(std::string_view name) const;

  // Structural equality: same kinds, names, attributes, texts and children.
  friend bool operator==(const node& a, const node& b);

 private:
  friend class detail::arena;
  explicit node(const detail::rec* r) noexcept : r_(r) {}
  const detail::rec* r_;
};

namespace detail {

// A leaf element: 40 bytes in place of 64 for an element record, its child
// slot and the text record. Standard layout, so a pointer to `head` is a
// pointer to the leaf.
struct leaf_rec {
  rec head;  // the name, leaf_kind
  node kid;  // points to `text`
  rec text;
};

static_assert(sizeof(leaf_rec) == 40 && std::is_standard_layout_v<leaf_rec>);

inline const leaf_rec& as_leaf(const rec* r) noexcept {
  return *reinterpret_cast<const leaf_rec*>(r);
}

// The children and attributes of an element record of either kind.
inline std::span<const node> kids_of(const rec* r) noexcept {
  if (r->kind == leaf_kind) return {&as_leaf(r).kid, 1};
  const element_rec& e = as_element(r);
  return {e.kids, e.n_kids};
}
inline std::span<const attribute> attrs_of(const rec* r) noexcept {
  if (r->kind == leaf_kind) return {};
  const element_rec& e = as_element(r);
  return {e.attrs, e.n_attrs};
}

}  // namespace detail

inline std::span<const node> node::children() const {
  if (r_->is_text()) detail::throw_not_element();
  return detail::kids_of(r_);
}

inline std::span<const attribute> node::attributes() const {
  if (r_->is_text()) detail::throw_not_element();
  return detail::attrs_of(r_);
}

// A node together with ownership of the arena it lives in.
class tree {
 public:
  node root() const noexcept { return root_; }
  // The same arena, rooted at `n`, which must belong to this tree: lets a
  // part of a document outlive the handles of the rest.
  tree sub(node n) const { return tree(arena_, n); }
  friend bool operator==(const tree& a, const tree& b) { return a.root_ == b.root_; }

 private:
  friend class builder;
  friend tree parse_string(std::string_view);
  friend tree parse_file(const std::string&);
  tree(std::shared_ptr<const detail::arena> a, node r) : arena_(std::move(a)), root_(r) {}
  std::shared_ptr<const detail::arena> arena_;
  node root_;
};

// Builds new trees. Names, attributes and texts are copied into the builder's
// arena; children may be nodes of this builder or of trees it keeps.
class builder {
 public:
  builder();
  node element(std::string_view name, std::span<const attribute> attributes,
               std::span<const node> children);
  node element(std::string_view name, std::span<const node> children) {
    return element(name, {}, children);
  }
  node element(std::string_view name, std::initializer_list<attribute> attributes,
               std::initializer_list<node> children) {
    return element(name, std::span(attributes.begin(), attributes.size()),
                   std::span(children.begin(), children.size()));
  }
  node element(std::string_view name, std::initializer_list<node> children) {
    return element(name, {}, std::span(children.begin(), children.size()));
  }
  node text(std::string_view text);
  // A node of another tree, usable as a child here: the builder keeps that
  // tree's arena alive for as long as its own result lives.
  node adopt(const tree& t);
  // The finished tree rooted at `root`; the builder is spent.
  tree finish(node root) &&;

 private:
  friend class element_writer;
  std::shared_ptr<detail::arena> arena_;
};

// Two writers that take an element in document order: open(name, attributes),
// its content (leaf and nested open/close calls), close(). A leaf is an
// element without attributes holding one text node.
//
// element_writer builds the tree in a builder; text_writer appends what
// to_string_fmt prints of that tree, without building it. A record written
// once against either gives the same text.
class element_writer {
 public:
  explicit element_writer(builder& b) noexcept : b_(b) {}
  void open(std::string_view name, std::span<const attribute> attributes = {});
  void leaf(std::string_view name, std::string_view text);
  void close();
  // The outermost element written last; Errors::invalid_argument while an
  // element is open or before any was written.
  node result() const;

 private:
  struct frame {
    std::string_view name;
    std::span<const attribute> attributes;
    std::size_t first_kid;
  };
  builder& b_;
  std::vector<frame> open_;
  std::vector<node> kids_;
};

// `name` of open must stay valid until its close. The text goes straight
// into `out`, which is to be left alone while an element is open: it holds
// unwritten room past the text until the outermost element is done.
class text_writer {
 public:
  explicit text_writer(std::string& out) noexcept : out_(out) {}
  text_writer(const text_writer&) = delete;
  text_writer& operator=(const text_writer&) = delete;
  ~text_writer() { give_back_room(); }
  void open(std::string_view name, std::span<const attribute> attributes = {});
  void leaf(std::string_view name, std::string_view text);
  // leaf() for a text that has none of the bytes escaping replaces, such as
  // a number's: `put(char* at)` writes it straight into the output, at most
  // `most` bytes, and returns its end.
  template <class F>
  void plain_leaf(std::string_view name, std::size_t most, F&& put) {
    end_leaf(name, put(start_leaf(name, most)));
  }
  void close();

 private:
  // A leaf's line up to its text, with room for `most` bytes of text; where
  // the text goes.
  char* start_leaf(std::string_view name, std::size_t most);
  // The rest of the line after the text that ends at `text_end`.
  void end_leaf(std::string_view name, char* text_end);
  // Where the next byte goes, with at least `n` bytes of room from there.
  char* room(std::size_t n) {
    if (static_cast<std::size_t>(end_ - p_) < n) grow(n);
    return p_;
  }
  void grow(std::size_t n);
  void give_back_room();
  void end_line(char* p, std::size_t depth);
  std::string& out_;
  std::vector<std::string_view> open_;
  bool start_tag_open_ = false;  // the innermost start tag still lacks its ">"
  // The room in `out_` past the text: [p_, end_), both null when none.
  char* p_ = nullptr;
  char* end_ = nullptr;
};

// Reads a whole document. File_not_found when the file cannot be read,
// Error for malformed markup.
tree parse_file(const std::string& path);
tree parse_string(std::string_view text);

// The indented text of a tree: two blanks a level, every element whose only
// child is text on one line, no line feed after the root.
std::string to_string_fmt(node root);
// The same, appended to `out`.
void append_fmt(std::string& out, node root);

// The printed text, for test failure messages.
void PrintTo(const node& n, std::ostream* os);
void PrintTo(const tree& t, std::ostream* os);

// The reader's failures.
class No_attribute : public Errors::error {
 public:
  explicit No_attribute(std::string name);
  std::string name;
};

class Not_element : public Errors::error {
 public:
  Not_element();
};

class Not_pcdata : public Errors::error {
 public:
  Not_pcdata();
};

class Error : public Errors::error {
 public:
  // `offset` counts bytes from the start of the input; line and column from 1.
  Error(std::string message, std::size_t offset, std::size_t line, std::size_t column);
  std::string reason;
  std::size_t offset;
  std::size_t line;
  std::size_t column;
};

class File_not_found : public Errors::error {
 public:
  explicit File_not_found(std::string path);
  std::string path;
};

}  // namespace Xml

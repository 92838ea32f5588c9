// The indented printer. One pass sizes the text, a second writes it into the
// string grown once to that size; both walk the tree with an explicit stack.
#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "xml/arena.hpp"
#include "xml/xml.hpp"

namespace Xml {
namespace {

struct counter {
  std::size_t n = 0;
  void put(char) { ++n; }
  void put(std::string_view s) { n += s.size(); }
  void blanks(std::size_t k) { n += k; }
};

// Writes into space already sized by a counter pass.
struct writer {
  char* p;
  void put(char c) { *p++ = c; }
  void put(std::string_view s) {
    if (s.empty()) return;  // an empty view may hold no pointer
    std::memcpy(p, s.data(), s.size());
    p += s.size();
  }
  void blanks(std::size_t k) {
    std::memset(p, ' ', k);
    p += k;
  }
};

// "&#", decimal digits, ";" at `i`: a reference a reader can read back, so its
// "&" is written as it stands.
bool decimal_reference_at(std::string_view t, std::size_t i) {
  std::size_t j = i + 1;
  if (j >= t.size() || t[j] != '#') return false;
  ++j;
  std::size_t digits = j;
  while (j < t.size() && t[j] >= '0' && t[j] <= '9') ++j;
  return j > digits && j < t.size() && t[j] == ';';
}

// The bytes put_text replaces.
constexpr std::array<bool, 256> special = [] {
  std::array<bool, 256> t{};
  for (unsigned char c : {'<', '>', '"', '\'', '&'}) t[c] = true;
  return t;
}();

template <class Sink>
void put_text(Sink& s, std::string_view t) {
  std::size_t run = 0;
  for (std::size_t i = 0; i < t.size(); ++i) {
    if (!special[static_cast<unsigned char>(t[i])]) continue;
    std::string_view rep;
    switch (t[i]) {
      case '<':
        rep = "&lt;";
        break;
      case '>':
        rep = "&gt;";
        break;
      case '"':
        rep = "&quot;";
        break;
      case '\'':
        rep = "&apos;";
        break;
      case '&':
        if (!decimal_reference_at(t, i)) rep = "&amp;";
        break;
      default:
        break;
    }
    if (!rep.empty()) {
      s.put(t.substr(run, i - run));
      s.put(rep);
      run = i + 1;
    }
  }
  s.put(t.substr(run));
}

template <class Sink>
void put_value(Sink& s, std::string_view v) {
  std::size_t run = 0;
  for (std::size_t i = 0; i < v.size(); ++i) {
    if (v[i] == '"' || v[i] == '\\') {
      s.put(v.substr(run, i - run));
      s.put('\\');
      run = i;
    }
  }
  s.put(v.substr(run));
}

struct frame {
  std::string_view name;
  std::span<const node> kids;
  std::size_t next;
};

template <class Sink>
void print(Sink& s, node root, std::vector<frame>& stack) {
  auto emit = [&](const detail::rec* rec, std::size_t depth, bool line_feed) {
    if (rec->is_text()) {
      put_text(s, rec->str());
    } else {
      const std::string_view name = rec->str();
      const std::span<const node> kids = detail::kids_of(rec);
      s.blanks(2 * depth);
      s.put('<');
      s.put(name);
      for (const attribute& a : detail::attrs_of(rec)) {
        s.put(' ');
        s.put(a.name);
        s.put("=\"");
        put_value(s, a.value);
        s.put('"');
      }
      if (kids.empty()) {
        s.put("/>");
      } else if (kids.size() == 1 && kids[0].is_pcdata()) {
        s.put('>');
        put_text(s, kids[0].pcdata());
        s.put("</");
        s.put(name);
        s.put('>');
      } else {
        s.put(">\n");
        stack.push_back({name, kids, 0});
        return;
      }
    }
    if (line_feed) s.put('\n');
  };

  stack.clear();
  emit(detail::arena::record(root), 0, false);
  while (!stack.empty()) {
    frame& f = stack.back();
    if (f.next < f.kids.size()) {
      const detail::rec* child = detail::arena::record(f.kids[f.next++]);
      emit(child, stack.size(), true);
    } else {
      std::size_t depth = stack.size() - 1;
      s.blanks(2 * depth);
      s.put("</");
      s.put(f.name);
      s.put('>');
      if (depth > 0) s.put('\n');
      stack.pop_back();
    }
  }
}

}  // namespace

void append_fmt(std::string& out, node root) {
  std::vector<frame> stack;
  counter size;
  print(size, root, stack);
  std::size_t start = out.size();
  out.resize(start + size.n);
  writer sink{out.data() + start};
  print(sink, root, stack);
}

std::string to_string_fmt(node root) {
  std::string out;
  append_fmt(out, root);
  return out;
}

// The text writer prints what print() prints of the tree the same calls
// build: an element's start tag is finished by its first child (">" and a
// line feed) or by its close ("/>"); every element but the outermost ends
// its line. Each call makes room for the most its piece can take, writes it
// there unchecked and moves on; the room left over is given back when the
// outermost element is done.

namespace {

// The room `out` is grown by at least, so that most calls find it made; it
// is cleared once by resize and then written over while still in cache.
constexpr std::size_t room_step = 64 * 1024;

// A row of blanks: indentation is copied a whole row at a time, so every
// piece is given a row of room past its own bound.
constexpr std::size_t row = 64;
constexpr std::string_view blank_row =
    "                                                                ";
static_assert(blank_row.size() == row);

// Writes into room already made.
struct raw {
  char* p;
  void put(char c) { *p++ = c; }
  void put(std::string_view s) {
    // Names and numbers are short: two overlapping fixed-size copies
    // instead of a call.
    const std::size_t n = s.size();
    const char* q = s.data();
    if (n >= 8 && n <= 16) {
      std::memcpy(p, q, 8);
      std::memcpy(p + n - 8, q + n - 8, 8);
    } else if (n >= 4 && n < 8) {
      std::memcpy(p, q, 4);
      std::memcpy(p + n - 4, q + n - 4, 4);
    } else if (n > 0 && n < 4) {
      p[0] = q[0];
      p[n / 2] = q[n / 2];
      p[n - 1] = q[n - 1];
    } else if (n > 16) {
      std::memcpy(p, q, n);
    }
    p += n;
  }
  // `n` blanks; a fixed-size copy of a whole row, of which the blanks past
  // `n` are written over by what follows.
  void blanks(std::size_t n) {
    for (; n > row; n -= row, p += row) std::memcpy(p, blank_row.data(), row);
    std::memcpy(p, blank_row.data(), row);
    p += n;
  }
};

// Most texts need no escaping: looked over without a branch for each byte,
// then copied whole.
bool needs_no_escape(std::string_view t) {
  bool any = false;
  for (char c : t) any |= special[static_cast<unsigned char>(c)];
  return !any;
}

void put_start(raw& s, bool end_start_tag, std::size_t depth, std::string_view name,
               std::span<const attribute> attributes) {
  if (end_start_tag) s.put(">\n");
  s.blanks(2 * depth);
  s.put('<');
  s.put(name);
  for (const attribute& a : attributes) {
    s.put(' ');
    s.put(a.name);
    s.put("=\"");
    put_value(s, a.value);
    s.put('"');
  }
}

}  // namespace

void text_writer::grow(std::size_t n) {
  const std::size_t used = p_ ? static_cast<std::size_t>(p_ - out_.data()) : out_.size();
  out_.resize(used + std::max(n, room_step));
  p_ = out_.data() + used;
  end_ = out_.data() + out_.size();
}

void text_writer::give_back_room() {
  if (!p_) return;
  out_.resize(static_cast<std::size_t>(p_ - out_.data()));
  p_ = end_ = nullptr;
}

void text_writer::open(std::string_view name, std::span<const attribute> attributes) {
  const std::size_t depth = open_.size();
  // ">\n", the indentation, "<" and the name, each attribute escaped.
  std::size_t bound = row + 3 + 2 * depth + name.size();
  for (const attribute& a : attributes) bound += 4 + a.name.size() + 2 * a.value.size();
  raw s{room(bound)};
  put_start(s, start_tag_open_, depth, name, attributes);
  p_ = s.p;
  open_.push_back(name);
  start_tag_open_ = true;
}

char* text_writer::start_leaf(std::string_view name, std::size_t most) {
  const std::size_t depth = open_.size();
  // ">\n", the indentation, both tags, the text and the line feed.
  raw s{room(row + 8 + 2 * depth + 2 * name.size() + most)};
  if (start_tag_open_) s.put(">\n");
  start_tag_open_ = false;
  s.blanks(2 * depth);
  s.put('<');
  s.put(name);
  s.put('>');
  return s.p;
}

void text_writer::end_leaf(std::string_view name, char* text_end) {
  raw s{text_end};
  s.put("</");
  s.put(name);
  s.put('>');
  end_line(s.p, open_.size());
}

void text_writer::leaf(std::string_view name, std::string_view text) {
  raw s{start_leaf(name, 6 * text.size())};
  if (needs_no_escape(text))
    s.put(text);
  else
    put_text(s, text);
  end_leaf(name, s.p);
}

void text_writer::close() {
  if (open_.empty()) throw Errors::invalid_argument("Xml.text_writer.close");
  const std::string_view name = open_.back();
  open_.pop_back();
  const std::size_t depth = open_.size();
  // The indentation, "</", the name, ">" and the line feed.
  raw s{room(row + 4 + 2 * depth + name.size())};
  if (start_tag_open_) {
    s.put("/>");
    start_tag_open_ = false;
  } else {
    s.blanks(2 * depth);
    s.put("</");
    s.put(name);
    s.put('>');
  }
  end_line(s.p, depth);
}

// Every element but the outermost ends its line; the outermost ends the text.
void text_writer::end_line(char* p, std::size_t depth) {
  if (depth == 0) {
    p_ = p;
    give_back_room();
  } else {
    *p++ = '\n';
    p_ = p;
  }
}

void PrintTo(const node& n, std::ostream* os) { *os << to_string_fmt(n); }
void PrintTo(const tree& t, std::ostream* os) { *os << to_string_fmt(t.root()); }

}  // namespace Xml

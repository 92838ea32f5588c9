// The indented printer. One pass sizes the text, a second writes it into the
// string grown once to that size; both walk the tree with an explicit stack.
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
// its line. Pieces go into a small buffer first, which is appended to the
// output whenever it fills and when the outermost element is done.
void text_writer::flush() {
  out_.append(buf_, static_cast<std::size_t>(p_ - buf_));
  p_ = buf_;
}

void text_writer::put_long(std::string_view s) {
  flush();
  if (s.size() > sizeof buf_) {
    out_.append(s);
    return;
  }
  std::memcpy(p_, s.data(), s.size());
  p_ += s.size();
}

namespace {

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
};

template <class Sink>
void put_blanks(Sink& s, std::size_t n) {
  static constexpr std::string_view blanks =
      "                                                                ";
  for (; n > blanks.size(); n -= blanks.size()) s.put(blanks);
  s.put(blanks.substr(0, n));
}

// The bytes an element's line takes at most: the ">" and line feed that end
// the start tag before it, its indentation, its tags and its text escaped.
std::size_t leaf_bound(std::size_t depth, std::string_view name, std::string_view text) {
  return 2 + 2 * depth + 2 * name.size() + 6 * text.size() + 6;
}

template <class Sink>
void put_leaf(Sink& s, bool end_start_tag, std::size_t depth, std::string_view name,
              std::string_view text) {
  if (end_start_tag) s.put(">\n");
  put_blanks(s, 2 * depth);
  s.put('<');
  s.put(name);
  s.put('>');
  put_text(s, text);
  s.put("</");
  s.put(name);
  s.put('>');
}

template <class Sink>
void put_start(Sink& s, bool end_start_tag, std::size_t depth, std::string_view name,
               std::span<const attribute> attributes) {
  if (end_start_tag) s.put(">\n");
  put_blanks(s, 2 * depth);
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

// An element's pieces go through `raw` when their bound fits the room left
// in the buffer, through the checked puts otherwise.
void text_writer::open(std::string_view name, std::span<const attribute> attributes) {
  const bool end = start_tag_open_;
  const std::size_t depth = open_.size();
  std::size_t bound = 3 + 2 * depth + name.size();
  for (const attribute& a : attributes) bound += 4 + a.name.size() + 2 * a.value.size();
  if (bound <= sizeof buf_) {
    if (room() < bound) flush();
    raw r{p_};
    put_start(r, end, depth, name, attributes);
    p_ = r.p;
  } else {
    put_start(*this, end, depth, name, attributes);
  }
  open_.push_back(name);
  start_tag_open_ = true;
}

void text_writer::leaf(std::string_view name, std::string_view text) {
  const bool end = start_tag_open_;
  start_tag_open_ = false;
  const std::size_t depth = open_.size();
  const std::size_t bound = leaf_bound(depth, name, text);
  if (bound <= sizeof buf_) {
    if (room() < bound) flush();
    raw r{p_};
    put_leaf(r, end, depth, name, text);
    p_ = r.p;
  } else {
    put_leaf(*this, end, depth, name, text);
  }
  if (depth == 0)
    flush();
  else
    put('\n');
}

void text_writer::close() {
  if (open_.empty()) throw Errors::invalid_argument("Xml.text_writer.close");
  const std::string_view name = open_.back();
  open_.pop_back();
  if (start_tag_open_) {
    put("/>");
    start_tag_open_ = false;
  } else {
    put_blanks(*this, 2 * open_.size());
    put("</");
    put(name);
    put('>');
  }
  if (open_.empty())
    flush();
  else
    put('\n');
}


void PrintTo(const node& n, std::ostream* os) { *os << to_string_fmt(n); }
void PrintTo(const tree& t, std::ostream* os) { *os << to_string_fmt(t.root()); }

}  // namespace Xml

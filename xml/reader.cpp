// The strict reader: one pass over the whole document in one buffer.
#include <array>
#include <bit>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

#include "errors/errors.hpp"
#include "files/files.hpp"
#include "xml/arena.hpp"
#include "xml/xml.hpp"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace Xml {
namespace {

enum : unsigned char {
  name_char = 1,   // letters, digits, '_', '-', ':'
  blank = 2,       // space, tab
  line_break = 4,  // CR, LF
  text_stop = 8,   // bytes that end a run of plain text: CR, LF, '<', '>', '&'
  alnum = 16,
  digit = 32,
};

// A byte not set here has no class, so '.' and the bytes from 0x80 up cannot appear in a name but
// pass as plain text. The SSE2 tests below repeat these sets by hand: a change here must be made
// there too, or the result would depend on where a run ends.
constexpr std::array<unsigned char, 256> classes = [] {
  std::array<unsigned char, 256> t{};
  for (int c = 'a'; c <= 'z'; ++c) t[static_cast<std::size_t>(c)] = name_char | alnum;
  for (int c = 'A'; c <= 'Z'; ++c) t[static_cast<std::size_t>(c)] = name_char | alnum;
  for (int c = '0'; c <= '9'; ++c) t[static_cast<std::size_t>(c)] = name_char | alnum | digit;
  t['_'] = t['-'] = t[':'] = name_char;
  t[' '] = t['\t'] = blank;
  t['\r'] = t['\n'] = line_break | text_stop;
  t['<'] = t['>'] = t['&'] = text_stop;
  return t;
}();

inline bool is(char c, unsigned char cls) {
  return (classes[static_cast<unsigned char>(c)] & cls) != 0;
}

// Runs of one class, sixteen bytes at a time where SSE2 is there: most of a
// document is indentation, names and short texts, and a byte loop pays a
// mispredicted branch at the end of each run. `Run` gives the mask of the
// bytes that continue the run; the byte loop finishes what is left.
#if defined(__SSE2__)
inline __m128i in_range(__m128i v, char lo, char hi) {
  // Unsigned lo <= v <= hi as one signed compare.
  const __m128i shifted = _mm_sub_epi8(v, _mm_set1_epi8(static_cast<char>(lo - 128)));
  // The subtraction moves lo to -128, the smallest signed byte. For '0' to '9' the digits become
  // -128 to -119 and the bound is -118; '/' wraps round to 127 and fails the compare.
  return _mm_cmplt_epi8(shifted, _mm_set1_epi8(static_cast<char>(hi - lo + 1 - 128)));
}

template <class Run>
inline const char* run_end_16(const char* p, const char* e, Run run, bool& found) {
  while (e - p >= 16) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    // movemask sets bit i when byte i continues the run, so the inverted low sixteen bits mark the
    // stops. For a name run at "abc>" the mask ends in 0111, the lowest stop is bit 3, and the run
    // ends at p + 3.
    const unsigned stop = ~static_cast<unsigned>(_mm_movemask_epi8(run(v))) & 0xFFFFu;
    if (stop != 0) {
      found = true;
      return p + std::countr_zero(stop);
    }
    p += 16;
  }
  found = false;
  return p;
}
#endif

inline const char* name_run_end(const char* p, const char* e) {
#if defined(__SSE2__)
  bool found;
  p = run_end_16(
      p, e,
      [](__m128i v) {
        // Setting bit 0x20 folds upper case onto lower case and saves a second range test. No
        // other byte lands in 'a' to 'z' this way: '@' becomes a backquote and '[' becomes '{'.
        const __m128i letter = in_range(_mm_or_si128(v, _mm_set1_epi8(0x20)), 'a', 'z');
        const __m128i digit_ = in_range(v, '0', '9');
        const __m128i other = _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(v, _mm_set1_epi8('_')),
                                                        _mm_cmpeq_epi8(v, _mm_set1_epi8('-'))),
                                           _mm_cmpeq_epi8(v, _mm_set1_epi8(':')));
        return _mm_or_si128(_mm_or_si128(letter, digit_), other);
      },
      found);
  if (found) return p;
#endif
  while (p < e && is(*p, name_char)) ++p;
  return p;
}

inline const char* blank_run_end(const char* p, const char* e) {
#if defined(__SSE2__)
  bool found;
  p = run_end_16(
      p, e,
      [](__m128i v) {
        return _mm_or_si128(_mm_cmpeq_epi8(v, _mm_set1_epi8(' ')),
                            _mm_cmpeq_epi8(v, _mm_set1_epi8('\t')));
      },
      found);
  if (found) return p;
#endif
  while (p < e && is(*p, blank)) ++p;
  return p;
}

// Up to the next byte of text_stop.
inline const char* plain_run_end(const char* p, const char* e) {
#if defined(__SSE2__)
  bool found;
  p = run_end_16(
      p, e,
      [](__m128i v) {
        const __m128i breaks = _mm_or_si128(_mm_cmpeq_epi8(v, _mm_set1_epi8('\r')),
                                            _mm_cmpeq_epi8(v, _mm_set1_epi8('\n')));
        const __m128i marks = _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(v, _mm_set1_epi8('<')),
                                                        _mm_cmpeq_epi8(v, _mm_set1_epi8('>'))),
                                           _mm_cmpeq_epi8(v, _mm_set1_epi8('&')));
        return _mm_xor_si128(_mm_or_si128(breaks, marks), _mm_set1_epi8(-1));
      },
      found);
  if (found) return p;
#endif
  while (p < e && !is(*p, text_stop)) ++p;
  return p;
}

// The character a reference body (between "&" and ";") stands for, or 0 when
// the reference is kept as written.
char replacement(std::string_view body) {
  using detail::same_ignoring_case;
  // Numeric bodies match by their exact digits: "#60" gives '<', but "#060" and "#65" give 0 and
  // stay in the text as written.
  if (body.size() > 1 && body[0] == '#') {
    body.remove_prefix(1);
    if (body == "60") return '<';
    if (body == "62") return '>';
    if (body == "38") return '&';
    if (body == "39") return '\'';
    if (body == "34") return '"';
    return 0;
  }
  if (same_ignoring_case(body, "lt")) return '<';
  if (same_ignoring_case(body, "gt")) return '>';
  if (same_ignoring_case(body, "amp")) return '&';
  if (same_ignoring_case(body, "apos")) return '\'';
  if (same_ignoring_case(body, "quot")) return '"';
  return 0;
}

std::string quote_name(std::string_view name) {
  std::string s = "<";
  s.append(name);
  s += '>';
  return s;
}

// Parses with explicit stacks instead of recursion, so deep nesting costs heap and not call stack.
// Finished nodes wait in kids_ until their parent closes, and text waits in pieces_ until an
// element starts or ends. For "<a>x<b/></a>", x becomes a text node when b starts, b is pushed
// after it, and the end tag replaces both with a.
class reader {
 public:
  explicit reader(detail::arena& a)
      : a_(a), b_(a.buffer.data()), p_(b_), e_(b_ + a.buffer.size()) {}

  node run() {
    // Records hold text lengths in 32 bits. With this check in front, the casts of name lengths
    // further on cannot cut a value short.
    if (a_.buffer.size() > std::numeric_limits<std::uint32_t>::max())
      fail(b_, "document larger than 4 GiB");
    if (e_ - p_ >= 3 && p_[0] == '\xEF' && p_[1] == '\xBB' && p_[2] == '\xBF') {
      p_ += 3;
      if (p_ == e_ || (*p_ != '<' && *p_ != '\r' && *p_ != '\n'))
        fail(p_, "byte-order mark not followed by markup or a line break");
    }
    while (p_ < e_) {
      if (*p_ == '<')
        markup();
      else
        text();
    }
    if (!open_.empty())
      fail(e_,
           "end of input inside element " + quote_name({open_.back().name, open_.back().name_len}));
    // Text is still pending here when the document is nothing but text, such as "abc", and that
    // text node becomes the root. A second node at the top was refused earlier by start_tag or
    // add_piece, so kids_ holds at most one.
    flush_text();
    if (kids_.empty()) fail(e_, "document without any node");
    return kids_.front();
  }

 private:
  struct piece {
    const char* s;
    std::size_t n;
    bool plain;  // nothing in it to replace
  };
  // An element whose end tag has not been read yet. Its attributes are already in the arena, since
  // the next start tag clears attrs_. first_kid is an index and not a pointer because kids_ moves
  // its storage as it grows.
  struct open_element {
    const char* name;
    std::uint32_t name_len;
    std::uint32_t n_attrs;
    const attribute* attrs;
    std::size_t first_kid;
  };

  [[noreturn]] void fail(const char* at, std::string message) const {
    std::size_t line = 1;
    const char* line_start = b_;
    for (const char* x = b_; x < at; ++x) {
      if (*x == '\n' || (*x == '\r' && (x + 1 == e_ || x[1] != '\n'))) {
        ++line;
        line_start = x + 1;
      } else if (*x == '\r') {
        line_start = x + 1;
      }
    }
    throw Error(std::move(message), static_cast<std::size_t>(at - b_), line,
                static_cast<std::size_t>(at - line_start) + 1);
  }

  std::string_view rest(const char* from) const {
    return {from, static_cast<std::size_t>(e_ - from)};
  }
  bool starts_with(std::string_view s) const { return rest(p_).starts_with(s); }
  // The position just after the first `close` at or after `from`.
  const char* after(const char* from, std::string_view close, const char* what) const {
    // Callers pass a position past the opening mark, so its own bytes cannot close it: in "<!-->"
    // the search starts at '>' and does not find an end there.
    std::size_t i = rest(from).find(close);
    if (i == std::string_view::npos) fail(p_, std::string("unterminated ") + what);
    return from + i + close.size();
  }

  void markup() {
    if (p_ + 1 == e_) fail(p_, "end of input after \"<\"");
    switch (p_[1]) {
      case '?':
        // No flush_text here or for comments, so the text on both sides ends up in one node:
        // inside an element, "a<!-- x -->b" gives "a", a line feed and "b".
        p_ = after(p_ + 2, "?>", "processing instruction");
        return;
      case '/':
        end_tag();
        return;
      case '!':
        if (starts_with("<!--")) {
          p_ = after(p_ + 4, "-->", "comment");
        } else if (starts_with("<![CDATA[")) {
          const char* end = after(p_ + 9, "]]>", "CDATA section");
          // Marked plain, so "&lt;" inside a section stays four characters. An empty section still
          // makes a piece: "<a><![CDATA[]]></a>" has one empty text child where "<a></a>" has
          // none.
          add_piece(p_, {p_ + 9, static_cast<std::size_t>(end - 3 - (p_ + 9)), true});
          p_ = end;
        } else if (starts_with("<!DOCTYPE")) {
          fail(p_, "document type declarations are not supported");
        } else {
          fail(p_, "unknown markup after \"<!\"");
        }
        return;
      default:
        start_tag();
        return;
    }
  }

  // n bytes at `a` and at `b`, both in the buffer, b before a.
  bool same_bytes(const char* a, const char* b, std::size_t n) const {
#if defined(__SSE2__)
    // Sixteen bytes can be read from both places even if n is smaller: the test covers `a`, and
    // `b` lies before it. The surplus is masked off, with want = 7 for n = 3.
    if (n <= 16 && e_ - a >= 16) {
      const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(a));
      const __m128i y = _mm_loadu_si128(reinterpret_cast<const __m128i*>(b));
      const unsigned eq = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(x, y)));
      const unsigned want = (1u << n) - 1;
      return (eq & want) == want;
    }
#endif
    return std::memcmp(a, b, n) == 0;
  }
  const char* name_end(const char* q) const { return name_run_end(q, e_); }
  const char* skip_space(const char* q) const {
    while (q < e_ && is(*q, blank | line_break)) ++q;
    return q;
  }
  [[noreturn]] void unexpected(const char* q, const char* where) const {
    if (q == e_) fail(q, std::string("end of input in ") + where);
    fail(q, std::string("unexpected character in ") + where);
  }

  void start_tag() {
    const char* at = p_;
    const char* name = p_ + 1;
    const char* q = name_end(name);
    if (q == name) unexpected(q, "a tag name");
    // Pending text at the top level counts as a first node too, so "abc<a/>" is refused. The check
    // has to see pieces_ before flush_text empties it.
    if (open_.empty() && (!kids_.empty() || !pieces_.empty()))
      fail(at, "markup after the document's first node");
    flush_text();
    std::uint32_t name_len = static_cast<std::uint32_t>(q - name);
    attrs_.clear();
    for (;;) {
      const char* space = q;
      q = skip_space(q);
      if (q == e_) unexpected(q, "a start tag");
      if (*q == '>') {
        const attribute* attrs = a_.put_attributes(attrs_);
        if (leaf(name, name_len, attrs, q + 1)) return;
        open_.push_back(
            {name, name_len, static_cast<std::uint32_t>(attrs_.size()), attrs, kids_.size()});
        p_ = q + 1;
        return;
      }
      if (*q == '/') {
        if (q + 1 == e_ || q[1] != '>') unexpected(q + 1, "an empty-element tag");
        kids_.push_back(detail::arena::handle(a_.put_element(
            {name, name_len}, {a_.put_attributes(attrs_), attrs_.size()}, nullptr, 0)));
        p_ = q + 2;
        return;
      }
      if (q == space || !is(*q, name_char)) unexpected(q, "a start tag");
      q = attribute_at(q);
    }
  }

  // Most elements are "<name>text</name>" with one plain line of text that
  // starts with no blank: read at `t`, just after the start tag, such an
  // element makes the node the general path would make, in one record.
  bool leaf(const char* name, std::uint32_t name_len, const attribute* attrs, const char* t) {
    // Whatever needs the rules of text() is left to the general path: leading blanks, line breaks,
    // references, and the empty element, whose first byte here is '<'. The reader's state is
    // unchanged when this returns false, so the caller just goes on.
    if (t == e_ || is(*t, blank | text_stop)) return false;
    const char* u = plain_run_end(t, e_);
    // The length test comes first because it makes the later reads valid: for the name "ab" the
    // end tag "</ab>" takes 2 + 3 bytes. An end tag with white space before its '>' fails here and
    // is left to end_tag.
    if (static_cast<std::size_t>(e_ - u) < std::size_t{name_len} + 3 || u[0] != '<' ||
        u[1] != '/' || !same_bytes(u + 2, name, name_len) || u[2 + name_len] != '>')
      return false;
    kids_.push_back(detail::arena::handle(a_.put_leaf({name, name_len}, {attrs, attrs_.size()},
                                                      {t, static_cast<std::size_t>(u - t)})));
    p_ = u + 3 + name_len;
    return true;
  }

  // Reads one attribute starting at its name; returns the position after it.
  const char* attribute_at(const char* q) {
    const char* name = q;
    q = name_end(q);
    std::string_view name_view(name, static_cast<std::size_t>(q - name));
    q = skip_space(q);
    if (q == e_ || *q != '=') unexpected(q, "an attribute");
    q = skip_space(q + 1);
    if (q == e_ || (*q != '"' && *q != '\'')) unexpected(q, "an attribute value");
    const char quote = *q;
    const char* value = ++q;
    bool plain = true;
    for (;;) {
      if (q == e_) fail(value - 1, "unterminated attribute value");
      if (*q == quote) break;
      // A backslash escapes only the quote in use and itself. In "C:\\" the two backslashes are
      // taken as a pair, so the quote after them ends the value. References in values are not
      // decoded.
      if (*q == '\\' && q + 1 < e_ && (q[1] == quote || q[1] == '\\')) {
        plain = false;
        q += 2;
      } else {
        ++q;
      }
    }
    std::string_view value_view(value, static_cast<std::size_t>(q - value));
    if (!plain) value_view = unescape(value_view, quote);
    attrs_.push_back({name_view, value_view});
    return q + 1;
  }

  // Allocates the input length, which the result cannot exceed, and gives back the surplus;
  // nothing else may be allocated in between. The escape test must match the one in attribute_at.
  // Inside double quotes, the six bytes a\"b\n become five: the backslash before n stays.
  std::string_view unescape(std::string_view v, char quote) {
    char* out = static_cast<char*>(a_.allocate(v.size()));
    std::size_t n = 0;
    for (std::size_t i = 0; i < v.size(); ++i) {
      if (v[i] == '\\' && i + 1 < v.size() && (v[i + 1] == quote || v[i + 1] == '\\')) ++i;
      out[n++] = v[i];
    }
    a_.shrink_last(out, v.size(), n);
    return {out, n};
  }

  void end_tag() {
    const char* at = p_;
    const char* name = p_ + 2;
    // Nearly always the name of the open element: compare with it instead
    // of scanning the name.
    const char* name_stop = nullptr;
    if (!open_.empty()) {
      const open_element& o = open_.back();
      // The length test is strict so that name[o.name_len] can be read. That byte must not
      // continue the name, or "</ab>" would pass as the end of "<a>".
      if (static_cast<std::size_t>(e_ - name) > o.name_len &&
          same_bytes(name, o.name, o.name_len) && !is(name[o.name_len], name_char))
        name_stop = name + o.name_len;
    }
    if (name_stop == nullptr) name_stop = name_end(name);
    if (name_stop == name) unexpected(name_stop, "an end tag");
    const char* q = skip_space(name_stop);
    if (q == e_ || *q != '>') unexpected(q, "an end tag");
    std::string_view name_view(name, static_cast<std::size_t>(name_stop - name));
    if (open_.empty()) fail(at, "end tag </" + std::string(name_view) + "> without a start tag");
    const open_element o = open_.back();
    if (name_view != std::string_view(o.name, o.name_len))
      fail(at, "end tag </" + std::string(name_view) + "> does not match start tag " +
                   quote_name({o.name, o.name_len}));
    flush_text();
    // The span looks into kids_, so the arena has to take the children before the erase below. The
    // erase leaves earlier siblings in place, and the new element then follows them in document
    // order.
    std::span<const node> kids = std::span<const node>(kids_).subspan(o.first_kid);
    const detail::rec* r =
        a_.put_element({o.name, o.name_len}, {o.attrs, o.n_attrs}, a_.put_nodes(kids), kids.size());
    kids_.erase(kids_.begin() + static_cast<std::ptrdiff_t>(o.first_kid), kids_.end());
    open_.pop_back();
    kids_.push_back(detail::arena::handle(r));
    p_ = q + 1;
  }

  // Text up to the next markup, cut into pieces at line breaks.
  void text() {
    const char* p = p_;
    for (;;) {
      // Blanks that run up to a line break, a '<' or the end make no piece, which drops
      // indentation. Otherwise `line` remembers where they began, so "  x y " is kept whole.
      const char* line = p;
      p = blank_run_end(p, e_);
      if (p == e_ || *p == '<') break;
      if (*p == '\r' || *p == '\n') {
        ++p;
        continue;
      }
      if (*p == '>') fail(p, "\">\" in text");
      // Blanks before a reference are dropped; before anything else they stay.
      const char* start = *p == '&' ? p : line;
      bool plain = true;
      while (p < e_) {
        p = plain_run_end(p, e_);
        if (p == e_) {
          break;
        } else if (*p == '&') {
          if (reference(p)) plain = false;
        } else if (*p == '>') {
          fail(p, "\">\" in text");
        } else {
          break;
        }
      }
      add_piece(start, {start, static_cast<std::size_t>(p - start), plain});
    }
    p_ = p;
  }

  // Checks the reference at `p` ("&") and moves past it; true when it is
  // replaced by a character.
  bool reference(const char*& p) const {
    // The form is checked whether or not the name is known: "&foo;" passes and is kept as written,
    // while "&;" and "&#x41;" fail. decode relies on this when it looks for the ';' without a
    // bound.
    const char* q = p + 1;
    const char* body = q;
    if (q < e_ && *q == '#') {
      const char* digits = ++q;
      while (q < e_ && is(*q, digit)) ++q;
      if (q == digits || q == e_ || *q != ';') fail(p, "malformed character reference");
    } else {
      while (q < e_ && is(*q, alnum)) ++q;
      if (q == body || q == e_ || *q != ';') fail(p, "malformed entity reference");
    }
    p = q + 1;
    return replacement({body, static_cast<std::size_t>(q - body)}) != 0;
  }

  void add_piece(const char* at, piece pc) {
    if (open_.empty() && !kids_.empty()) fail(at, "text after the document's first node");
    pieces_.push_back(pc);
  }

  // The text pieces since the last element become one text node.
  void flush_text() {
    if (pieces_.empty()) return;
    std::string_view text;
    if (pieces_.size() == 1 && pieces_[0].plain) {
      text = {pieces_[0].s, pieces_[0].n};
    } else {
      // The full length of the pieces plus one line feed between neighbours. Decoding cannot
      // exceed this, since even the shortest replaced reference, "&lt;", shrinks from four bytes
      // to one.
      std::size_t bound = pieces_.size() - 1;
      for (const piece& pc : pieces_) bound += pc.n;
      char* out = static_cast<char*>(a_.allocate(bound));
      std::size_t n = 0;
      for (const piece& pc : pieces_) {
        if (&pc != &pieces_[0]) out[n++] = '\n';
        n += decode(pc, out + n);
      }
      a_.shrink_last(out, bound, n);
      text = {out, n};
    }
    pieces_.clear();
    kids_.push_back(detail::arena::handle(a_.put_text(text)));
  }

  static std::size_t decode(const piece& pc, char* out) {
    if (pc.plain) {
      if (pc.n != 0) std::memcpy(out, pc.s, pc.n);
      return pc.n;
    }
    std::size_t n = 0;
    const char* p = pc.s;
    const char* end = pc.s + pc.n;
    while (p < end) {
      if (*p != '&') {
        out[n++] = *p++;
        continue;
      }
      const char* semi = p + 1;
      while (*semi != ';') ++semi;
      if (char c = replacement({p + 1, static_cast<std::size_t>(semi - p - 1)})) {
        out[n++] = c;
      } else {
        std::memcpy(out + n, p, static_cast<std::size_t>(semi + 1 - p));
        n += static_cast<std::size_t>(semi + 1 - p);
      }
      p = semi + 1;
    }
    return n;
  }

  detail::arena& a_;
  const char* b_;
  const char* p_;
  const char* e_;
  std::vector<node> kids_;  // children of the open elements, innermost last
  std::vector<open_element> open_;
  std::vector<piece> pieces_;  // text pieces not yet made into a node
  std::vector<attribute> attrs_;
};

}  // namespace

tree parse_string(std::string_view text) {
  auto a = std::make_shared<detail::arena>();
  // Names and most texts of the tree point into this buffer, so it belongs to the arena and not to
  // the reader, which is gone after run.
  a->buffer = Files::contents(std::string(text));
  node root = reader(*a).run();
  return tree(std::move(a), root);
}

tree parse_file(const std::string& path) {
  auto a = std::make_shared<detail::arena>();
  // Only the reading is inside the try. Error also derives from Errors::error, so parsing in here
  // would turn malformed markup into File_not_found.
  try {
    a->buffer = Files::read_contents(path);
  } catch (const Errors::error&) {
    throw File_not_found(path);
  }
  node root = reader(*a).run();
  return tree(std::move(a), root);
}

}  // namespace Xml

#pragma once
// The scanner behind the TCX time and part number formats. It knows only the
// directives those formats use: digits with a width, character sets with an
// optional width, and literal characters. Blanks are never skipped, no sign
// is taken, and text after the last directive is left alone.
#include <cstddef>
#include <string_view>

namespace Tcx::detail {

class scanner {
 public:
  explicit scanner(std::string_view text) noexcept : text_(text) {}

  // "%Nu": one to `width` decimal digits; the first must be there.
  int digits(std::size_t width);
  // "%N[...]": up to `width` characters for which `in_set` holds; may be empty.
  template <class Pred>
  std::string_view set(std::size_t width, Pred in_set) noexcept {
    const std::size_t start = pos_;
    while (pos_ < text_.size() && pos_ - start < width && in_set(text_[pos_])) ++pos_;
    return text_.substr(start, pos_ - start);
  }
  // A literal character of the format.
  void literal(char c);

 private:
  [[noreturn]] void fail(std::string_view wanted) const;
  std::string_view text_;
  std::size_t pos_ = 0;
};

inline bool is_digit(char c) noexcept { return c >= '0' && c <= '9'; }
inline bool is_upper(char c) noexcept { return c >= 'A' && c <= 'Z'; }

}  // namespace Tcx::detail

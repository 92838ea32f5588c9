/*
 * Walks a borrowed text from left to right, and turns a mismatch into a failure naming the
 * character found and its place, counted from 1.
 */
#include "tcx/scan.hpp"

#include <string>

#include "errors/errors.hpp"

namespace Tcx::detail {

void scanner::fail(std::string_view wanted) const {
  // Must come first: text_[pos_] is read below.
  if (pos_ >= text_.size()) throw Errors::end_of_input();
  std::string msg = "bad input at character ";
  msg += std::to_string(pos_ + 1);
  msg += " of ";
  // A runaway text (a whole file in one element) is not worth repeating.
  constexpr std::size_t shown = 64;
  msg += text_.size() <= shown ? Errors::quoted(text_)
                               : Errors::quoted(text_.substr(0, shown)) + "...";
  msg += ": expected ";
  msg += wanted;
  msg += ", found '";
  msg += text_[pos_];
  msg += '\'';
  throw Errors::scan_failure(std::move(msg));
}

// With width 2, "123" gives 12 and stops at the 3. A width up to 9 cannot overflow the int.
int scanner::digits(std::size_t width) {
  if (pos_ >= text_.size() || !is_digit(text_[pos_])) fail("a decimal digit");
  int v = 0;
  for (std::size_t n = 0; n < width && pos_ < text_.size() && is_digit(text_[pos_]); ++n, ++pos_)
    v = v * 10 + (text_[pos_] - '0');
  return v;
}

void scanner::literal(char c) {
  if (pos_ >= text_.size() || text_[pos_] != c) fail(std::string{'\'', c, '\''});
  ++pos_;
}

}  // namespace Tcx::detail

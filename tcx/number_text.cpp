#include "tcx/number_text.hpp"

#include <charconv>
#include <system_error>

namespace Tcx::detail {

fixed_text float_text(double x) noexcept {
  fixed_text n;
  // Fixed notation with a precision is printf's "%.*f" in the C locale,
  // correctly rounded, as the standard defines to_chars.
  const auto r = std::to_chars(n.buf_, n.buf_ + sizeof n.buf_, x, std::chars_format::fixed, 6);
  n.len_ = r.ec == std::errc() ? static_cast<std::size_t>(r.ptr - n.buf_) : 0;
  return n;
}

}  // namespace Tcx::detail

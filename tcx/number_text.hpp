#pragma once
// The "%f" text of the record writers, made in place: a day-long track writes
// a few hundred thousand doubles, and printf would cost a locale lookup each.
#include <cstddef>
#include <string_view>

namespace Tcx::detail {

class fixed_text {
 public:
  std::string_view view() const noexcept { return {buf_, len_}; }
  operator std::string_view() const noexcept { return view(); }

 private:
  friend fixed_text float_text(double x) noexcept;
  // The longest text: a sign, 309 integer digits, the point and 6 decimals.
  char buf_[320];
  std::size_t len_ = 0;
};

// The bytes printf "%f" gives: fixed point, six decimals, never an exponent.
fixed_text float_text(double x) noexcept;

}  // namespace Tcx::detail

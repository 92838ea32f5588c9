// GPX time texts: an instant with an optional zone, or one of the program's
// own failures.
#include "iso8601/iso8601.hpp"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "errors/errors.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  try {
    const Iso8601::zoned z = Iso8601::datetime_tz(text);
    // A zone lies within a day of UTC; the instant is a number.
    if (z.offset && !(std::fabs(*z.offset) <= 25 * 3600.0)) __builtin_trap();
    if (std::isnan(z.unix_time)) __builtin_trap();
  } catch (const Errors::error&) {
  }
  return 0;
}

// TCX time texts: a timestamp, which converts to Unix time and back and
// prints, or one of the program's own failures.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "errors/errors.hpp"
#include "tcx/timestamp.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  try {
    const Tcx::Timestamp::t ts = Tcx::Timestamp::of_string(text);
    const std::string printed = Tcx::Timestamp::to_string(ts);
    (void)printed;
    const double unix_time = Tcx::Timestamp::to_unix_time(ts);
    const Tcx::Timestamp::t back = Tcx::Timestamp::of_unix_time(unix_time);
    if (Tcx::Timestamp::to_unix_time(back) != unix_time) __builtin_trap();
  } catch (const Errors::error&) {
  }
  return 0;
}

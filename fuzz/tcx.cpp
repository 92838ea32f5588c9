// The TCX reader on arbitrary bytes: a document, which writes, or one of the
// program's own failures.
#include "tcx/tcx.hpp"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "errors/errors.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  try {
    const Tcx::t doc = Tcx::of_string(text);
    const std::string written = Tcx::to_string(doc);
    (void)written;
  } catch (const Errors::error&) {
  }
  return 0;
}

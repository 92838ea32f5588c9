// The GPX reader on arbitrary bytes: a document or one of the program's own
// failures.
#include "gpx/gpx.hpp"

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "errors/errors.hpp"
#include "xml/xml.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  try {
    const Xml::tree tree = Xml::parse_string(text);
    const Gpx::gpx doc = Gpx::of_xml(tree.root());
    (void)doc;
  } catch (const Errors::error&) {
  }
  return 0;
}

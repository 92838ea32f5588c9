// The XML reader on arbitrary bytes: it either gives a tree, which prints,
// or fails with its own error; nothing else may escape.
#include "xml/xml.hpp"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  try {
    const Xml::tree tree = Xml::parse_string(text);
    const std::string printed = Xml::to_string_fmt(tree.root());
    (void)printed;
  } catch (const Errors::error&) {
  }
  return 0;
}

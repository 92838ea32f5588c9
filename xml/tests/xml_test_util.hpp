#pragma once
// Helpers shared by the xml tests.
#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "errors/tests/expect_error.hpp"
#include "xml/xml.hpp"

namespace Xml::testing {

// A compact picture of a tree: text in double quotes, an element as its name,
// its attributes in brackets and its children in parentheses.
inline std::string shape(node n) {
  if (n.is_pcdata()) return "\"" + std::string(n.pcdata()) + "\"";
  std::string s(n.tag());
  if (!n.attributes().empty()) {
    s += '[';
    for (const attribute& a : n.attributes())
      s += std::string(a.name) + "=" + std::string(a.value) + ";";
    s += ']';
  }
  if (!n.children().empty()) {
    s += '(';
    bool first = true;
    for (node c : n.children()) {
      if (!first) s += ',';
      first = false;
      s += shape(c);
    }
    s += ')';
  }
  return s;
}

// What a parse gives: the shape of the tree, or "Error: " and the reason.
inline std::string outcome(std::string_view text) {
  try {
    return shape(parse_string(text).root());
  } catch (const Error& e) {
    return "Error: " + e.reason;
  }
}

}  // namespace Xml::testing

// Checks the failure's type and its short text together.
#define EXPECT_THROW_MSG(statement, type, text) \
  ::Errors::testing::expect_error<type>([&] { statement; }, text)

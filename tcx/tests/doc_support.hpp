#pragma once
// Shared by the record, document and traversal tests.
#include <gtest/gtest.h>

#include <exception>
#include <optional>
#include <string>
#include <string_view>

#include "tcx/timestamp.hpp"
#include "xml/xml.hpp"

namespace doc_test {

inline Tcx::Timestamp::t ts(std::string_view text) { return Tcx::Timestamp::of_string(text); }

// The printed text of what a record writer builds.
template <class W, class T>
std::string print(W writer, std::string_view name, const T& x) {
  Xml::builder b;
  return Xml::to_string_fmt(writer(b, name, x));
}

// Reads the root element of `text` with `reader`.
template <class R>
auto read(R reader, std::string_view text) {
  const Xml::tree tree = Xml::parse_string(text);
  return reader(tree.root());
}

// `f` fails with a failure of kind E, and when `what` is given, with that text.
template <class E, class F>
void expect_failure(F&& f, std::optional<std::string_view> what = std::nullopt) {
  try {
    f();
    ADD_FAILURE() << "no failure";
  } catch (const E& e) {
    if (what) {
      EXPECT_EQ(e.what(), *what);
    }
  } catch (const std::exception& e) {
    ADD_FAILURE() << "failure of another kind: " << e.what();
  }
}

}  // namespace doc_test

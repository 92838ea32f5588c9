/*
 * Checks that reading, printing and building agree on one small document with a byte order mark,
 * both kinds of quotes, an entity and a text of two lines.
 */
#include <gtest/gtest.h>

#include "xml/xml.hpp"

TEST(Smoke, RoundTrip) {
  auto t = Xml::parse_string(
      "\xEF\xBB\xBF<?xml version=\"1.0\"?>\n<a x='1' y=\"a\\\"b\">\n  <b>hi &amp; there</b>\n  "
      "<c/>\n  "
      "<d>line1\n   line2</d>\n</a>\n<!-- end -->\n");
  EXPECT_EQ(
      Xml::to_string_fmt(t.root()),
      "<a x=\"1\" y=\"a\\\"b\">\n  <b>hi &amp; there</b>\n  <c/>\n  <d>line1\n   line2</d>\n</a>");
  // The builder takes decoded values: a plain quote in y and a plain & in the text.
  Xml::builder b;
  auto n = b.element("a", {{"x", "1"}, {"y", "a\"b"}},
                     {b.element("b", {b.text("hi & there")}), b.element("c", {}),
                      b.element("d", {b.text("line1\n   line2")})});
  auto t2 = std::move(b).finish(n);
  EXPECT_EQ(t.root(), t2.root());
}

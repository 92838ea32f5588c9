/*
 * Tests that the two writers agree: the same sequence of open, leaf and close calls is sent to an
 * element_writer, whose tree is then printed, and to a text_writer, whose text must be identical.
 * The sequences are generic lambdas because the writers share no base class.
 */
#include <string>
#include <vector>

#include "xml/tests/xml_test_util.hpp"

namespace {

// Runs `write` against both writers: the streamed text must be what the
// printer prints of the built tree, and that text must be `expected`.
template <class F>
void check(F write, std::string_view expected) {
  Xml::builder b;
  Xml::element_writer tree(b);
  write(tree);
  const std::string printed = Xml::to_string_fmt(tree.result());
  // Text already in the string must survive, as the writer appends to it.
  std::string streamed = "prefix|";
  Xml::text_writer text(streamed);
  write(text);
  EXPECT_EQ(streamed, "prefix|" + printed);
  EXPECT_EQ(printed, expected);
}

TEST(Writers, StreamedTextIsThePrintedTree) {
  // In attribute values only the quote and the backslash are escaped, each with a backslash; <, &
  // and > stay as they are.
  const Xml::attribute attrs[] = {{"x", "1"}, {"q", "say \"hi\" \\ <&>"}, {"e", ""}};
  check([](auto& w) { w.leaf("a", ""); }, "<a></a>");
  // In text, "&amp;" has its & escaped again, but the numeric reference "&#38;" passes through
  // unchanged.
  check([](auto& w) { w.leaf("a", "x<y>&amp;&#38;'\"\n z"); },
        "<a>x&lt;y&gt;&amp;amp;&#38;&apos;&quot;\n z</a>");
  check(
      [](auto& w) {
        w.open("a");
        w.close();
      },
      "<a/>");
  check(
      [&](auto& w) {
        w.open("a", attrs);
        w.close();
      },
      "<a x=\"1\" q=\"say \\\"hi\\\" \\\\ <&>\" e=\"\"/>");
  check(
      [&](auto& w) {
        w.open("r", attrs);
        w.leaf("v", "1");
        w.open("empty");
        w.close();
        w.open("outer", std::span(attrs, 1));
        w.open("inner");
        w.leaf("deep", "t");
        w.leaf("deep", "");
        w.close();
        w.close();
        w.leaf("last", "z");
        w.close();
      },
      "<r x=\"1\" q=\"say \\\"hi\\\" \\\\ <&>\" e=\"\">\n  <v>1</v>\n  <empty/>\n"
      "  <outer x=\"1\">\n    <inner>\n      <deep>t</deep>\n      <deep></deep>\n"
      "    </inner>\n  </outer>\n  <last>z</last>\n</r>");
}

// Deeper than the text writer's buffer is wide, and pieces longer than it.
TEST(Writers, DeepNestingAndLongPieces) {
  // 715 rounds add three bytes and 4285 add two, so the text has 10715 bytes against a buffer of
  // 8192. At 5000 levels the indentation alone is 10000 blanks.
  std::string long_text;
  for (int i = 0; i < 5000; ++i) long_text += i % 7 == 0 ? "<\"&" : "ab";
  const Xml::attribute long_value[] = {{"v", long_text}};
  const auto write = [&](auto& w) {
    for (int i = 0; i < 5000; ++i) w.open(i % 2 ? "d" : "deeper");
    w.leaf("t", "x");
    w.open("a", long_value);
    // The name is the three characters <"&, which no reader would accept; the output is only
    // compared, not parsed.
    w.leaf(long_text.substr(0, 3), long_text);
    w.close();
    for (int i = 0; i < 5000; ++i) w.close();
  };
  Xml::builder b;
  Xml::element_writer tree(b);
  write(tree);
  std::string streamed;
  Xml::text_writer text(streamed);
  write(text);
  EXPECT_EQ(streamed, Xml::to_string_fmt(tree.result()));
}

TEST(Writers, MisuseIsRefused) {
  Xml::builder b;
  Xml::element_writer tree(b);
  EXPECT_THROW(tree.result(), Errors::invalid_argument);
  EXPECT_THROW(tree.close(), Errors::invalid_argument);
  // From here an element is open, so result() is refused for a different reason than above, where
  // nothing had been written.
  tree.open("a");
  EXPECT_THROW(tree.result(), Errors::invalid_argument);
  std::string out;
  Xml::text_writer text(out);
  EXPECT_THROW(text.close(), Errors::invalid_argument);
}

}  // namespace

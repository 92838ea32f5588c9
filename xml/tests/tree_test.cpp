/*
 * Tests how trees are built, compared and kept alive. Expected trees are given as the string made
 * by `shape`, as printed text or as a second tree to compare with, and the trees come from both
 * the reader and the builder.
 */
#include <optional>

#include "xml/tests/xml_test_util.hpp"

namespace {

using Xml::testing::shape;

TEST(Tree, BuilderCopiesWhatItIsGiven) {
  Xml::builder b;
  std::string name = "Time", key = "k", value = "v", text = "2014-05-01T10:00:00Z";
  Xml::node n = b.element(name, {{key, value}}, {b.text(text)});
  // The new contents are as long as the old ones, so they overwrite the same bytes. A tree that
  // only viewed these strings would now show x in place of its texts.
  name.assign("xxxx");
  key.assign("x");
  value.assign("x");
  text.assign(text.size(), 'x');
  Xml::tree t = std::move(b).finish(n);
  EXPECT_EQ(shape(t.root()), "Time[k=v;](\"2014-05-01T10:00:00Z\")");
  EXPECT_EQ(t.root().attrib("K"), "v");
}

TEST(Tree, StructuralEquality) {
  const struct {
    std::string_view a, b;
    bool equal;
  } cases[] = {
      {"<a x='1'><b>t</b><c/></a>", "<a  x=\"1\">\n  <b>t</b>\n  <c></c>\n</a>", true},
      {"<a>t</a>", "<a><![CDATA[t]]></a>", true},
      // Read in one step or by the general path, a leaf is the same tree.
      {"<a>t</a>", "<a>t<!-- --></a>", true},
      {"<a x='1'>t</a>", "<a x='1'><![CDATA[t]]></a>", true},
      {"<a>t</a>", "<a x='1'>t</a>", false},
      {"<a>t</a>", "<b>t</b>", false},
      {"<a>t</a>", "<a>t<b/></a>", false},
      {"<a/>", "<b/>", false},
      {"<a x='1'/>", "<a x='2'/>", false},
      {"<a x='1'/>", "<a X='1'/>", false},
      {"<a x='1' y='2'/>", "<a y='2' x='1'/>", false},
      {"<a x='1'/>", "<a x='1' x='1'/>", false},
      {"<a>t</a>", "<a>u</a>", false},
      {"<a><b/></a>", "<a><b/><b/></a>", false},
      {"<a><b><c/></b></a>", "<a><b><d/></b></a>", false},
      {"<a>b</a>", "<a><b/></a>", false},
      {"a", "<a/>", false},
  };
  // Both directions are compared, since equality has to be symmetric even when the two trees store
  // the same element in different kinds of record.
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.a) + " / " + std::string(c.b));
    Xml::tree x = Xml::parse_string(c.a), y = Xml::parse_string(c.b);
    EXPECT_EQ(x.root() == y.root(), c.equal);
    EXPECT_EQ(y.root() == x.root(), c.equal);
  }

  Xml::builder b;
  Xml::node built =
      b.element("a", {{"x", "1"}}, {b.element("b", {b.text("t")}), b.element("c", {})});
  EXPECT_EQ(built, Xml::parse_string("<a x='1'><b>t</b><c/></a>").root());
}

TEST(Tree, AdoptedNodesOutliveTheirTreeHandles) {
  Xml::builder b;
  std::optional<Xml::node> kept;
  {
    Xml::tree parsed = Xml::parse_string("<doc><p n='1'>one</p><p n='2'>two</p></doc>");
    // `second` shares the arena of `parsed` and differs only in its root, so adopting it keeps the
    // whole document in memory.
    Xml::tree second = parsed.sub(parsed.root().children()[1]);
    kept = b.adopt(second);
    b.adopt(parsed);  // the same arena twice is harmless
  }
  // Both tree handles are gone by now and only the builder holds their arena. The same node may be
  // a child twice because a child is just a pointer to its record.
  Xml::tree t = std::move(b).finish(b.element("out", {*kept, *kept}));
  EXPECT_EQ(Xml::to_string_fmt(t.root()),
            "<out>\n  <p n=\"2\">two</p>\n  <p n=\"2\">two</p>\n</out>");
}

}  // namespace

/*
 * Pins the printer's output byte for byte, for trees read from text and for trees made with the
 * builder. Tables of input and expected output cover the layout and the escaping of texts and
 * attribute values. Two tests also parse the output again, since what is printed there must read
 * back as the same tree or value.
 */
#include "xml/tests/xml_test_util.hpp"

namespace {

std::string reprint(std::string_view text) {
  return Xml::to_string_fmt(Xml::parse_string(text).root());
}

// Layout depends on what the reader kept. In the row with "  <c>x</c>  y" the blanks before c are
// gone, while those before y belong to the text and are printed as they are, with no indentation
// added.
TEST(Printer, LayoutByteForByte) {
  const struct {
    std::string_view input, printed;
  } cases[] = {
      // A text root: escaped, no indentation, no line feed.
      {"a<!-- -->b", "a\nb"},
      {"<a/>", "<a/>"},
      {"<a></a>", "<a/>"},
      {"<a x = '1'  y=\"2\" >  \n </a>", "<a x=\"1\" y=\"2\"/>"},
      {"<a>\n  one text  \n</a>", "<a>  one text  </a>"},
      {"<a>l1\nl2</a>", "<a>l1\nl2</a>"},
      {"<a><b/></a>", "<a>\n  <b/>\n</a>"},
      {"<r><a><b><c>t</c></b><d/></a><e>u</e></r>",
       "<r>\n  <a>\n    <b>\n      <c>t</c>\n    </b>\n    <d/>\n  </a>\n  <e>u</e>\n</r>"},
      // Mixed content: each text on a line of its own, from column 1.
      {"<a>x<b>y</b>z</a>", "<a>\nx\n  <b>y</b>\nz\n</a>"},
      {"<a><b>  <c>x</c>  y</b></a>", "<a>\n  <b>\n    <c>x</c>\n  y\n  </b>\n</a>"},
      {"\xEF\xBB\xBF<?xml version=\"1.0\"?>\r\n<T a='&amp;'>\r\n\t<L>\xC3\xA9</L>\r\n</T>\r\n",
       "<T a=\"&amp;\">\n  <L>\xC3\xA9</L>\n</T>"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.input);
    EXPECT_EQ(reprint(c.input), c.printed);
  }
}

TEST(Printer, BuiltTrees) {
  Xml::builder b;
  Xml::node empty_text = b.element("Name", {b.text("")});
  Xml::node no_children = b.element("Name", {});
  Xml::node two_texts = b.element("a", {b.text("x"), b.text("y")});
  Xml::node nested = b.element("Outer", {b.element("Inner", {b.text("v")})});
  Xml::node root = b.element("Root", {{"xmlns", "urn:x"}, {"xmlns:xsi", "urn:y"}},
                             {empty_text, no_children, two_texts, nested});
  // An empty text is still a child and forces a start and an end tag; without children the short
  // form is printed.
  EXPECT_EQ(Xml::to_string_fmt(empty_text), "<Name></Name>");
  EXPECT_EQ(Xml::to_string_fmt(no_children), "<Name/>");
  EXPECT_EQ(Xml::to_string_fmt(two_texts), "<a>\nx\ny\n</a>");
  EXPECT_EQ(Xml::to_string_fmt(root),
            "<Root xmlns=\"urn:x\" xmlns:xsi=\"urn:y\">\n"
            "  <Name></Name>\n"
            "  <Name/>\n"
            "  <a>\n"
            "x\n"
            "y\n"
            "  </a>\n"
            "  <Outer>\n"
            "    <Inner>v</Inner>\n"
            "  </Outer>\n"
            "</Root>");

  std::string out = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
  // append_fmt adds to what `out` already holds and ends without a line feed, so the caller
  // supplies the last one.
  Xml::append_fmt(out, nested);
  out += '\n';
  EXPECT_EQ(out,
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Outer>\n  <Inner>v</Inner>\n</Outer>\n");
}

TEST(Printer, TextEscaping) {
  const struct {
    std::string_view text, printed;
  } cases[] = {
      {"a<b>c", "a&lt;b&gt;c"},
      {"it's", "it&apos;s"},
      {"say \"hi\"", "say &quot;hi&quot;"},
      {"a & b", "a &amp; b"},
      {"ends&", "ends&amp;"},
      {"&lt;", "&amp;lt;"},
      {"&#38;", "&#38;"},
      {"&#169;", "&#169;"},
      {"x&#0;y", "x&#0;y"},
      // Only a complete decimal reference keeps its "&".
      {"&#", "&amp;#"},
      {"&#12", "&amp;#12"},
      {"&#;", "&amp;#;"},
      {"&#x41;", "&amp;#x41;"},
      {"&#12a;", "&amp;#12a;"},
      {"&#1;&#", "&#1;&amp;#"},
      {"&&#5;", "&amp;&#5;"},
      {"\t \n\r\xC3\xA9\x80\xFF", "\t \n\r\xC3\xA9\x80\xFF"},
      {"", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    Xml::builder b;
    Xml::node t = b.text(c.text);
    EXPECT_EQ(Xml::to_string_fmt(t), c.printed);
    // A lone text child is printed between the tags with no line breaks, so its escaped form
    // appears unchanged.
    EXPECT_EQ(Xml::to_string_fmt(b.element("V", {t})), "<V>" + std::string(c.printed) + "</V>");
  }
}

TEST(Printer, IncompleteReferenceFromCdataReadsBack) {
  // A CDATA section can hold a bare "&#", which the reader refuses in ordinary text. Its "&" must
  // therefore be printed as "&amp;" to be read back.
  for (std::string_view doc :
       {"<a><![CDATA[&#]]></a>", "<a><![CDATA[&#12 &]]></a>", "<a><![CDATA[&#x3C;]]></a>"}) {
    SCOPED_TRACE(doc);
    Xml::tree original = Xml::parse_string(doc);
    Xml::tree again = Xml::parse_string(Xml::to_string_fmt(original.root()));
    EXPECT_EQ(again, original);
  }
  EXPECT_EQ(reprint("<a><![CDATA[&#]]></a>"), "<a>&amp;#</a>");
  // The reader turns "&#38;" into "&", printed as "&amp;"; it keeps "&#169;", and the printer
  // leaves a complete decimal reference alone.
  EXPECT_EQ(reprint("<a>&#169;&#38;</a>"), "<a>&#169;&amp;</a>");
}

TEST(Printer, AttributeEscaping) {
  const struct {
    std::string_view value, printed;
  } cases[] = {
      {"a\"b", "a\\\"b"},       {"a\\b", "a\\\\b"}, {"\\\"", "\\\\\\\""},
      {"&<>'\n\t", "&<>'\n\t"}, {"&amp;", "&amp;"}, {"", ""},
  };
  // Only the double quote and the backslash are escaped: the reader replaces no references in
  // values, so an "&" printed as "&amp;" would come back as five characters.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.value);
    Xml::builder b;
    Xml::node e = b.element("e", {{"k", c.value}}, {});
    EXPECT_EQ(Xml::to_string_fmt(e), "<e k=\"" + std::string(c.printed) + "\"/>");
    // The reader takes the printed value back as it was.
    EXPECT_EQ(Xml::parse_string(Xml::to_string_fmt(e)).root().attrib("k"), c.value);
  }
}

}  // namespace

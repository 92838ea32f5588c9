/*
 * Feeds small documents to the parser and compares each result, written as one string, with the
 * expected one. That string is either the shape of the tree or the reason for the failure, so most
 * tests are tables of accepted and refused inputs side by side. Other tests look at error
 * positions, attribute lookup and accessor failures directly. The last ones read from temporary
 * files, an open descriptor and a pipe, and clean up what they create.
 */
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <thread>

#include "xml/tests/xml_test_util.hpp"

namespace {

using Xml::testing::outcome;
using Xml::testing::shape;

// In a shape an element is its name, then its attributes as [k=v;], then its children in
// parentheses with commas between them; texts stand in double quotes.
struct row {
  std::string_view input;
  std::string_view expected;  // shape, or "Error: " and the reason
};

// A mismatch does not stop the loop, so one run reports each failing row, and the trace names its
// input.
void check(std::initializer_list<row> rows) {
  for (const row& r : rows) {
    SCOPED_TRACE(r.input);
    EXPECT_EQ(outcome(r.input), r.expected);
  }
}

// Away from the first byte the mark is ordinary text. After "\n" it therefore becomes the
// document's first node, and an element behind it is refused.
TEST(Reader, ByteOrderMark) {
  check({
      {"\xEF\xBB\xBF<a/>", "a"},
      {"\xEF\xBB\xBF\n<a/>", "a"},
      {"\xEF\xBB\xBF\r\n<a/>", "a"},
      {"\xEF\xBB\xBF<?xml version=\"1.0\"?><a/>", "a"},
      {"\xEF\xBB\xBF <a/>", "Error: byte-order mark not followed by markup or a line break"},
      {"\xEF\xBB\xBFx", "Error: byte-order mark not followed by markup or a line break"},
      {"\xEF\xBB\xBF", "Error: byte-order mark not followed by markup or a line break"},
      {"\n\xEF\xBB\xBF", "\"\xEF\xBB\xBF\""},  // not at the start: plain text
      {"\n\xEF\xBB\xBF<a/>", "Error: markup after the document's first node"},
      {"<a>\xEF\xBB\xBF</a>", "a(\"\xEF\xBB\xBF\")"},
  });
}

// Comments and processing instructions make no node but do cut the text around them, hence the
// line feed in "x\ny". "<!-->" stays open because the search for "-->" starts after the four
// opening bytes.
TEST(Reader, DeclarationProcessingInstructionsAndCommentsAnywhere) {
  check({
      {"<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\n<a>\xC3\xA9</a>", "a(\"\xC3\xA9\")"},
      {"<!-- c --><?pi x?>\n<a><?pi?><!--x--><b/><!-- <c> & > --></a>\n<!--e--><?p?>\n", "a(b)"},
      {"<a><b/><?xml version=\"1.0\"?></a>", "a(b)"},
      {"<a>x<!-- c -->y</a>", "a(\"x\ny\")"},
      {"<a>x<?p q?>y</a>", "a(\"x\ny\")"},
      {"<a><!----></a>", "a"},
      {"<a><!-- -- --></a>", "a"},
      {"<a><!-- x</a>", "Error: unterminated comment"},
      {"<a><!--></a>", "Error: unterminated comment"},
      {"<a><? x</a>", "Error: unterminated processing instruction"},
      {"<?xml version=\"1.0\"", "Error: unterminated processing instruction"},
  });
}

// Blanks, comments and processing instructions may follow the first node; an end tag, another
// element or text may not. In the last row the '>' is refused before it could count as text after
// the node.
TEST(Reader, FirstNodeAndWhatMayFollowIt) {
  check({
      {"", "Error: document without any node"},
      {" \t\r\n <!-- c --> <?p?>\n", "Error: document without any node"},
      {"hello", "\"hello\""},
      {"  hello  ", "\"  hello  \""},
      {"one\ntwo", "\"one\ntwo\""},
      {"<a/>\n  <!-- c -->\r\n<?p?> \t\n", "a"},
      {"<a/><b/>", "Error: markup after the document's first node"},
      {"<a/>\n<a/>", "Error: markup after the document's first node"},
      {"hello<a/>", "Error: markup after the document's first node"},
      {"<a/>x", "Error: text after the document's first node"},
      {"<a/>\n&amp;", "Error: text after the document's first node"},
      {"<a/><![CDATA[ ]]>", "Error: text after the document's first node"},
      {"<a/></a>", "Error: end tag </a> without a start tag"},
      {"<a/>>", "Error: \">\" in text"},
  });
}

// The reason tells how far the reader came. In "a.b" the tag name ends at the dot, where a space,
// '/' or '>' is due; in "b.c" the attribute name ends there, where '=' is due.
TEST(Reader, NameCharacters) {
  check({
      {"<a-b_c:d9 x:y-Z_1='v'/>", "a-b_c:d9[x:y-Z_1=v;]"},
      {"<xsi:type/>", "xsi:type"},
      {"<9/>", "9"},
      {"<a.b/>", "Error: unexpected character in a start tag"},
      {"<a b.c='1'/>", "Error: unexpected character in an attribute"},
      {"<\xC3\xA9/>", "Error: unexpected character in a tag name"},
      {"<a\xC3\xA9/>", "Error: unexpected character in a start tag"},
      {"<a b\xC3\xA9='1'/>", "Error: unexpected character in an attribute"},
      {"< a/>", "Error: unexpected character in a tag name"},
      {"<a></a.b>", "Error: unexpected character in an end tag"},
      {"<a></ a>", "Error: unexpected character in an end tag"},
      {"<a></a >", "a"},
      {"<a\n\tb='1'\r\n/>", "a[b=1;]"},
  });
}

// Names, blanks and plain text are scanned sixteen bytes at a time: every
// byte value at every offset of a run must be classed as a byte loop would.
TEST(Reader, RunsClassEveryByteAtEveryOffset) {
  // Written out apart from the reader's own table, so that a wrong entry there shows up as a
  // difference.
  const auto name_char = [](unsigned char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
           c == '-' || c == ':';
  };
  for (int b = 0; b < 256; ++b) {
    const char c = static_cast<char>(b);
    // Forty offsets take the byte through two whole blocks of sixteen and into a third.
    for (std::size_t k = 0; k < 40; ++k) {
      SCOPED_TRACE(testing::Message() << "byte " << b << " after " << k);
      const std::string prefix(k + 1, 'a');
      // These bytes keep at least sixteen in reach of the block that holds the tested byte, so
      // where SSE2 is used the block loop judges it and not the byte loop.
      const std::string rest(20, 'z');
      const std::string name = outcome("<" + prefix + c + rest + "/>");
      if (name_char(static_cast<unsigned char>(c))) {
        EXPECT_EQ(name, prefix + c + rest);
      } else if (!name.starts_with("Error")) {
        EXPECT_TRUE(name.starts_with(prefix) &&
                    (name.size() == prefix.size() ||
                     !name_char(static_cast<unsigned char>(name[prefix.size()]))))
            << name;
      }
      const std::string run(k, 'c');
      const std::string text = outcome("<a>" + run + c + rest + "</a>");
      switch (c) {
        case '\r':
        case '\n':
          // With k == 0 the break only ends an empty line, which leaves no piece; otherwise it
          // parts two pieces, joined by one line feed.
          EXPECT_EQ(text, k == 0 ? "a(\"" + rest + "\")" : "a(\"" + run + "\n" + rest + "\")");
          break;
        case '<':
        case '>':
        case '&':
          // '<' opens a tag whose name runs into the next '<', '&' starts a reference with no ';',
          // and '>' is refused in text.
          EXPECT_TRUE(text.starts_with("Error")) << text;
          break;
        default:
          EXPECT_EQ(text, "a(\"" + run + c + rest + "\")");
      }
    }
  }
  // The same blanks have three fates: kept before text, dropped before a reference, and gone
  // without a node before a tag. Lengths up to 39 cover runs shorter and longer than a block.
  for (std::size_t k = 1; k < 40; ++k) {
    std::string blanks(k, ' ');
    blanks[(k * 7) % k] = '\t';
    EXPECT_EQ(outcome("<a>" + blanks + "x</a>"), "a(\"" + blanks + "x\")");
    EXPECT_EQ(outcome("<a>\n" + blanks + "&amp;</a>"), "a(\"&\")");
    EXPECT_EQ(outcome("<a>" + blanks + "<b/>" + blanks + "</a>"), "a(b)");
  }
}

// "<name>text</name>" is read in one step; whatever differs from it takes
// the general path to the same trees and failures.
TEST(Reader, LeafElements) {
  // A blank before the text or before the closing '>', a reference and a line break each send the
  // element to the general path. So does "</ab>" for an open a, where the byte after the name is
  // 'b' and not '>', and the general path then words the failure.
  check({
      {"<a>x</a>", "a(\"x\")"},
      {"<a>x y </a>", "a(\"x y \")"},
      {"<a k='v'>x</a>", "a[k=v;](\"x\")"},
      {"<a>x</a >", "a(\"x\")"},
      {"<a> x</a>", "a(\" x\")"},
      {"<a>x&amp;</a>", "a(\"x&\")"},
      {"<a>x\ny</a>", "a(\"x\ny\")"},
      {"<r><a>1</a><b>2</b><a>3</a></r>", "r(a(\"1\"),b(\"2\"),a(\"3\"))"},
      {"<r>t<a>1</a></r>", "r(\"t\",a(\"1\"))"},
      {"<a>x</ab>", "Error: end tag </ab> does not match start tag <a>"},
      {"<ab>x</a>", "Error: end tag </a> does not match start tag <ab>"},
      {"<a>x</a", "Error: end of input in an end tag"},
      {"<a>x</", "Error: end of input in an end tag"},
      {"<a>x", "Error: end of input inside element <a>"},
      {"<a>x</a>y", "Error: text after the document's first node"},
      {"<a>x</a><b/>", "Error: markup after the document's first node"},
  });
}

// Names are compared byte for byte, case included. The "ab" rows have one name as a prefix of the
// other, which comparing only the shorter length would let through.
TEST(Reader, EndTagMustRepeatTheName) {
  check({
      {"<a></b>", "Error: end tag </b> does not match start tag <a>"},
      {"<a></A>", "Error: end tag </A> does not match start tag <a>"},
      {"<a></ab>", "Error: end tag </ab> does not match start tag <a>"},
      {"<ab></a>", "Error: end tag </a> does not match start tag <ab>"},
      {"<a></a", "Error: end of input in an end tag"},
      {"<x:a></a>", "Error: end tag </a> does not match start tag <x:a>"},
      {"<a><b></a></b>", "Error: end tag </a> does not match start tag <b>"},
      {"<a>", "Error: end of input inside element <a>"},
      {"<a><b>x</b>", "Error: end of input inside element <a>"},
      {"<a><b", "Error: end of input in a start tag"},
      {"<a></a", "Error: end of input in an end tag"},
      {"<a/", "Error: end of input in an empty-element tag"},
      {"<", "Error: end of input after \"<\""},
  });
}

// Backslashes pair up from the left: in a\\" the two make one backslash and the quote closes,
// while in \q\" the quote is escaped and the value runs on to the end of input. Repeated names are
// kept, in document order.
TEST(Reader, AttributeQuotingAndEscapes) {
  check({
      {R"(<a x="1" y='2'/>)", "a[x=1;y=2;]"},
      {R"(<a x="a\"b"/>)", R"(a[x=a"b;])"},
      {R"(<a x='a\'b'/>)", "a[x=a'b;]"},
      {R"(<a x='a\"b'/>)", R"(a[x=a\"b;])"},
      {R"(<a x="a'b" y='a"b'/>)", R"(a[x=a'b;y=a"b;])"},
      {R"(<a x="a\\b"/>)", R"(a[x=a\b;])"},
      {R"(<a x="a\\"/>)", R"(a[x=a\;])"},
      {R"(<a x="\n\t\q\"/>)", R"(Error: unterminated attribute value)"},
      {R"(<a x="\n\t\q"/>)", R"(a[x=\n\t\q;])"},
      {R"(<a x="&amp;&#60;&bogus &"/>)", "a[x=&amp;&#60;&bogus &;]"},
      {"<a x=\"line1\nline2\r\n\"/>", "a[x=line1\nline2\r\n;]"},
      {R"(<a x="<>"/>)", "a[x=<>;]"},
      {R"(<a x=""/>)", "a[x=;]"},
      {"<a x \n= \t'1'/>", "a[x=1;]"},
      {R"(<a x="1" x="2" X="3"/>)", "a[x=1;x=2;X=3;]"},
      {R"(<a z="1" a="2" m="3"></a>)", "a[z=1;a=2;m=3;]"},
      {"<a x=1/>", "Error: unexpected character in an attribute value"},
      {"<a x/>", "Error: unexpected character in an attribute"},
      {"<a x=/>", "Error: unexpected character in an attribute value"},
      {R"(<a x="1/>)", "Error: unterminated attribute value"},
      {R"(<a x="1"y="2"/>)", "Error: unexpected character in a start tag"},
      {R"(<a x="1" / >)", "Error: unexpected character in an empty-element tag"},
  });
}

// Two attributes match "lat" when case is ignored, and the earlier one wins. "la" is only a prefix
// of "Lat" and must not match.
TEST(Reader, AttribMatchesWithoutCaseFirstInOrder) {
  auto t = Xml::parse_string(R"(<a Lat="1" LAT="2" lon="3" XSI:Type="t"/>)");
  Xml::node a = t.root();
  EXPECT_EQ(a.attrib("lat"), "1");
  EXPECT_EQ(a.attrib("LaT"), "1");
  EXPECT_EQ(a.attrib("LON"), "3");
  EXPECT_EQ(a.attrib("xsi:type"), "t");
  EXPECT_THROW_MSG(a.attrib("alt"), Xml::No_attribute, "Xml.No_attribute(\"alt\")");
  EXPECT_THROW_MSG(a.attrib("la"), Xml::No_attribute, "Xml.No_attribute(\"la\")");
  try {
    a.attrib("ele");
  } catch (const Xml::No_attribute& e) {
    EXPECT_EQ(e.name, "ele");
    EXPECT_EQ(e.report(), "Xml.No_attribute(\"ele\")");
  }
}

// Blanks are dropped just where they start a line and a reference follows, even one kept as
// written such as "&#169;". In "x  &amp; y" they stand after x and stay. Runs of line breaks and
// blank lines shrink to the one line feed between pieces.
TEST(Reader, TextIsCutIntoPiecesAndJoinedWithALineFeed) {
  check({
      {"<a>  x  </a>", "a(\"  x  \")"},
      {"<a>\n  x  \n</a>", "a(\"  x  \")"},
      {"<a>\n\t x</a>", "a(\"\t x\")"},
      {"<a>  &amp;x</a>", "a(\"&x\")"},
      {"<a>\n \t&lt;x </a>", "a(\"<x \")"},
      {"<a>x  &amp; y</a>", "a(\"x  & y\")"},
      {"<a>  &#169;</a>", "a(\"&#169;\")"},
      {"<a>\n  line1\n\n  line2  \r\n\tline3\n</a>", "a(\"  line1\n  line2  \n\tline3\")"},
      {"<a>x\r\ny\rz</a>", "a(\"x\ny\nz\")"},
      {"<a>\r\r x\r</a>", "a(\" x\")"},
      {"<a>  \n \t \r\n </a>", "a"},
      {"<a></a>", "a"},
      {"<a>x<b/>y</a>", "a(\"x\",b,\"y\")"},
      {"<a>\n  <b>1</b>\n  <c>2</c>\n</a>", "a(b(\"1\"),c(\"2\"))"},
      {"<a>x<!-- -->\n\n<!-- -->y</a>", "a(\"x\ny\")"},
      {"<a>x<![CDATA[y]]>z</a>", "a(\"x\ny\nz\")"},
      {"<a>  &lt;b&gt;\n  &amp;c</a>", "a(\"<b>\n&c\")"},
  });
}

// Numeric references match by their exact digits, so "&#060;" is kept although "&#60;" is
// replaced. Unknown but well-formed ones are kept too; a missing ';' fails even for a known name.
// "&#38;lt;" is decoded once and gives "&lt;".
TEST(Reader, EntitiesAndReferences) {
  check({
      {"<a>&lt;&gt;&amp;&apos;&quot;</a>", "a(\"<>&'\"\")"},
      {"<a>&LT;&Gt;&AMP;&aPoS;&QUOT;</a>", "a(\"<>&'\"\")"},
      {"<a>&#60;&#62;&#38;&#39;&#34;</a>", "a(\"<>&'\"\")"},
      {"<a>x&#38;lt;y</a>", "a(\"x&lt;y\")"},
      {"<a>&#169;&#060;&#0;&copy;&nbsp1;&X;&9;</a>", "a(\"&#169;&#060;&#0;&copy;&nbsp1;&X;&9;\")"},
      {"<a>&#x3C;</a>", "Error: malformed character reference"},
      {"<a>&#;</a>", "Error: malformed character reference"},
      {"<a>&#12a;</a>", "Error: malformed character reference"},
      {"<a>&#12</a>", "Error: malformed character reference"},
      {"<a>&amp</a>", "Error: malformed entity reference"},
      {"<a>a & b</a>", "Error: malformed entity reference"},
      {"<a>&</a>", "Error: malformed entity reference"},
      {"<a>&;</a>", "Error: malformed entity reference"},
      {"<a>&a-b;</a>", "Error: malformed entity reference"},
      {"<a>&a.b;</a>", "Error: malformed entity reference"},
      {"<a>&a_b;</a>", "Error: malformed entity reference"},
      {"<a>&\xC3\xA9;</a>", "Error: malformed entity reference"},
      {"<a>&lt</a>", "Error: malformed entity reference"},
      {"&", "Error: malformed entity reference"},
  });
}

// Blanks outside the section vanish, those inside stay. An empty section is still a piece, so
// after x it adds the joining line feed. In "]]]]>" the first "]]>" starts at the third bracket,
// which leaves "]]" as the text.
TEST(Reader, CdataIsOnePieceVerbatim) {
  check({
      {"<a><![CDATA[x\n<y>&amp;\r\n & > ]]></a>", "a(\"x\n<y>&amp;\r\n & > \")"},
      {"<a><![CDATA[   ]]></a>", "a(\"   \")"},
      {"<a><![CDATA[\n]]></a>", "a(\"\n\")"},
      {"<a><![CDATA[]]></a>", "a(\"\")"},
      {"<a>  <![CDATA[ x ]]>  </a>", "a(\" x \")"},
      {"<a>x<![CDATA[]]></a>", "a(\"x\n\")"},
      {"<a><![CDATA[1]]><![CDATA[2]]></a>", "a(\"1\n2\")"},
      {"<a><![CDATA[]]]]></a>", "a(\"]]\")"},
      {"<a><![CDATA[x</a>", "Error: unterminated CDATA section"},
      {"<a><![CDATA x]]></a>", "Error: unknown markup after \"<!\""},
  });
}

TEST(Reader, GreaterThanInTextFails) {
  check({
      {"<a>a>b</a>", "Error: \">\" in text"},
      {"<a>></a>", "Error: \">\" in text"},
      {"<a> \n > </a>", "Error: \">\" in text"},
      {"<a>]]></a>", "Error: \">\" in text"},
      {"<a>&gt;</a>", "a(\">\")"},
  });
}

// Refused at the opening word, so nothing inside the declaration is read and "&e;" is never
// reached.
TEST(Reader, DocumentTypeDeclarationIsRefused) {
  check({
      {"<!DOCTYPE a><a/>", "Error: document type declarations are not supported"},
      {"<!DOCTYPE a [<!ENTITY e \"x\">]><a>&e;</a>",
       "Error: document type declarations are not supported"},
      {"<a><!ELEMENT a></a>", "Error: unknown markup after \"<!\""},
  });
}

// Offsets start at 0, lines and columns at 1. In the first row "</c>" is at offset 12 and its line
// starts at 10, hence column 3. CR LF and a lone CR each count as one break. The open value is
// reported at its quote, offset 5, not at the end of input.
TEST(Reader, ErrorCarriesPosition) {
  const struct {
    std::string_view input;
    std::size_t offset, line, column;
  } cases[] = {
      {"<a>\n  <b>\n  </c>\n</a>", 12, 3, 3},
      {"<a>\r\n  x > y</a>", 9, 2, 5},
      {"<a>\r  x > y</a>", 8, 2, 5},
      {"<a>", 3, 1, 4},
      {"", 0, 1, 1},
      {"<a x='1\n\n  ", 5, 1, 6},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.input);
    try {
      Xml::parse_string(c.input);
      ADD_FAILURE() << "parsed";
    } catch (const Xml::Error& e) {
      EXPECT_EQ(e.offset, c.offset);
      EXPECT_EQ(e.line, c.line);
      EXPECT_EQ(e.column, c.column);
      EXPECT_EQ(e.report(), "Xml.Error(_)");
    }
  }
  // The message carries the position, which report() leaves out.
  EXPECT_THROW_MSG(Xml::parse_string("<a>\n  </b>"), Xml::Error,
                   "end tag </b> does not match start tag <a> at line 2, column 3");
}

TEST(Reader, KindMismatches) {
  // The reader takes this element in one step as a leaf, yet children() must still yield its text
  // as a node of its own.
  auto t = Xml::parse_string("<a>x</a>");
  Xml::node text = t.root().children()[0];
  EXPECT_TRUE(text.is_pcdata());
  EXPECT_FALSE(text.is_element());
  EXPECT_THROW_MSG(text.tag(), Xml::Not_element, "Xml.Not_element(_)");
  EXPECT_THROW_MSG(text.children(), Xml::Not_element, "Xml.Not_element(_)");
  EXPECT_THROW_MSG(text.attributes(), Xml::Not_element, "Xml.Not_element(_)");
  EXPECT_THROW_MSG(text.attrib("x"), Xml::Not_element, "Xml.Not_element(_)");
  EXPECT_THROW_MSG(t.root().pcdata(), Xml::Not_pcdata, "Xml.Not_pcdata(_)");
  EXPECT_EQ(Xml::Not_element().report(), "Xml.Not_element(_)");
  EXPECT_EQ(Xml::Not_pcdata().report(), "Xml.Not_pcdata(_)");
}

// The name depends on the process alone, so a second call in one process overwrites the first
// file. The stream is a temporary that closes at the end of its statement, which puts the content
// on disk before the path is returned.
std::string temp_file(std::string_view content) {
  auto path = std::filesystem::temp_directory_path() /
              ("xml_reader_test_" + std::to_string(::getpid()) + ".xml");
  std::ofstream(path, std::ios::binary) << content;
  return path.string();
}

TEST(Reader, Files) {
  std::string path = temp_file("\xEF\xBB\xBF<a>\r\n  <b c='d'>e</b>\r\n</a>\r\n");
  EXPECT_EQ(shape(Xml::parse_file(path).root()), "a(b[c=d;](\"e\"))");

  int fd = ::open(path.c_str(), O_RDONLY);
  ASSERT_GE(fd, 0);
  EXPECT_EQ(shape(Xml::parse_file("/dev/fd/" + std::to_string(fd)).root()), "a(b[c=d;](\"e\"))");
  ::close(fd);
  std::filesystem::remove(path);

  // A path under a missing directory, the file just removed and a directory all end in the same
  // exception, which keeps the path as given.
  for (std::string missing : {std::string("/nonexistent/dir/x.gpx"), path,
                              std::filesystem::temp_directory_path().string()}) {
    SCOPED_TRACE(missing);
    try {
      Xml::parse_file(missing);
      ADD_FAILURE() << "parsed";
    } catch (const Xml::File_not_found& e) {
      EXPECT_EQ(e.path, missing);
      EXPECT_EQ(std::string(e.what()), "Xml.File_not_found(" + Errors::quoted(missing) + ")");
      EXPECT_EQ(e.report(), "Xml.File_not_found(" + Errors::quoted(missing) + ")");
    }
  }
}

TEST(Reader, InheritedPipe) {
  // Longer than any first read, so the buffer has to grow.
  std::string doc = "<r>";
  for (int i = 0; i < 20000; ++i) doc += "<p>" + std::to_string(i) + "</p>";
  doc += "</r>";
  int fds[2];
  ASSERT_EQ(::pipe(fds), 0);
  // The document is over 200 kB, more than a pipe usually holds, so writing it all before reading
  // could block for good. The thread closes the write end when done; without that the reader would
  // never see the end of input.
  std::thread writer([&] {
    for (std::string_view rest = doc; !rest.empty();) {
      // A write may take just part of the bytes, so the loop goes on with the rest.
      ssize_t n = ::write(fds[1], rest.data(), rest.size());
      if (n <= 0) break;
      rest.remove_prefix(static_cast<std::size_t>(n));
    }
    ::close(fds[1]);
  });
  Xml::tree t = Xml::parse_file("/dev/fd/" + std::to_string(fds[0]));
  writer.join();
  ::close(fds[0]);
  // Stops the test on a wrong count, since the next line indexes the last child.
  ASSERT_EQ(t.root().children().size(), 20000u);
  EXPECT_EQ(t.root().children()[19999].children()[0].pcdata(), "19999");
}

// A file that can be read but not parsed gives Xml::Error, not File_not_found. The end tag at
// offset 6 is column 7.
TEST(Reader, MalformedFileFailsWithError) {
  std::string path = temp_file("<a><b></a>");
  EXPECT_THROW_MSG(Xml::parse_file(path), Xml::Error,
                   "end tag </a> does not match start tag <b> at line 1, column 7");
  std::filesystem::remove(path);
}

}  // namespace

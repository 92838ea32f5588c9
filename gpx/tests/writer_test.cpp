/*
 * Checks the GPX writer's text by printing what it builds and comparing it with literal strings,
 * from whole documents down to single numbers, times and fix values. Element writers add nodes to
 * a builder, which is then finished into a tree and printed, while the text helpers are called
 * directly. A fixture supplies one filled document both as records and as GPX text. The last test
 * closes the loop by reading that text, writing it and reading it again.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "gpx/gpx.hpp"
#include "gpx/tests/fixture.hpp"
#include "xml/xml.hpp"

namespace {

using namespace Gpx;

// The printed tree of whatever a writer builds.
template <class Write>
std::string written(Write write) {
  // The node returned by the writer belongs to this builder, so the builder must outlive the call
  // and be finished with that same node as root. Finishing consumes the builder, hence the move.
  Xml::builder b;
  const Xml::node n = write(b);
  return Xml::to_string_fmt(std::move(b).finish(n).root());
}

TEST(Writer, writes_every_field_in_its_place) {
  // Attributes and children in the writer's order: point children in GPX 1.1
  // order, a route's and track's extensions before their points and segments,
  // a segment's after its points.
  const char* const expected = R"(<gpx version="1.1" creator="maker">
  <metadata>
    <name>Outing</name>
    <desc>Two
lines</desc>
    <author>
      <name>Ann</name>
      <email id="ann" domain="example.org"/>
      <link href="http://a/1">
        <text>one</text>
      </link>
    </author>
    <copyright author="Ann">
      <year>2013</year>
      <license>CC</license>
    </copyright>
    <link href="http://m/1">
      <text>m1</text>
      <type>text/html</type>
    </link>
    <link href="http://m/2"/>
    <time>2013-05-12T10:00:00+02:00</time>
    <keywords>hills</keywords>
    <bounds minlat="47.5" minlon="8.25" maxlat="48." maxlon="-0.5"/>
    <extensions>
      <meta a="1">m</meta>
    </extensions>
  </metadata>
  <wpt lat="47.1" lon="8.2">
    <ele>500.5</ele>
    <time>2013-05-12T10:20:30+00:00</time>
    <magvar>1.5</magvar>
    <geoidheight>48.25</geoidheight>
    <name>Top</name>
    <cmt>c</cmt>
    <desc>d</desc>
    <src>s</src>
    <link href="http://w/1"/>
    <link href="http://w/2">
      <type>t</type>
    </link>
    <sym>Flag</sym>
    <type>peak</type>
    <fix>dgps</fix>
    <sat>7</sat>
    <hdop>1.25</hdop>
    <vdop>2.5</vdop>
    <pdop>3.75</pdop>
    <ageofdgpsdata>4.</ageofdgpsdata>
    <dgpsid>12</dgpsid>
    <extensions>
      <w>1</w>
    </extensions>
  </wpt>
  <rte>
    <name>R</name>
    <cmt>rc</cmt>
    <desc>rd</desc>
    <src>rs</src>
    <link href="http://r/1"/>
    <number>-1</number>
    <type>road</type>
    <extensions>
      <r/>
    </extensions>
    <rtept lat="1." lon="2."/>
    <rtept lat="3." lon="4.">
      <fix>none</fix>
    </rtept>
  </rte>
  <trk>
    <name>T</name>
    <cmt>tc</cmt>
    <desc>td</desc>
    <src>ts</src>
    <link href="http://t/1"/>
    <number>3</number>
    <type>ride</type>
    <extensions>
      <t/>
    </extensions>
    <trkseg>
      <trkpt lat="47.5" lon="8.5">
        <ele>400.</ele>
        <time>2013-05-12T10:20:30+02:00</time>
      </trkpt>
      <trkpt lat="47.6" lon="8.6"/>
      <extensions>
        <s>1</s>
      </extensions>
    </trkseg>
    <trkseg/>
  </trk>
  <extensions>
    <g>end</g>
  </extensions>
</gpx>)";
  // The same records go through the whole-document call and through the element writer on a
  // caller's builder. Both must give the same text, so a change to one path alone shows up here.
  EXPECT_EQ(Xml::to_string_fmt(to_xml(Fixture::full_expected()).root()), expected);
  EXPECT_EQ(written([](Xml::builder& b) { return To_xml::gpx(b, Fixture::full_expected()); }),
            expected);
}

TEST(Writer, element_writers) {
  const gpx doc = Fixture::full_expected();
  // An empty version is still written as an attribute. With no children, the element closes
  // itself.
  EXPECT_EQ(
      written([](Xml::builder& b) { return To_xml::gpx(b, gpx{.version = "", .creator = "c"}); }),
      R"(<gpx version="" creator="c"/>)");
  // The sign of negative zero survives, and whole numbers keep a trailing point.
  EXPECT_EQ(written([](Xml::builder& b) { return To_xml::wpt(b, wpt{.lat = 48, .lon = -0.0}); }),
            R"(<wpt lat="48." lon="-0."/>)");
  // The three point writers differ only in the element's name.
  const wpt& p = doc.wpt[0];
  // The text starts with "<wpt" and ends with "</wpt>", so the name sits at offset 1 and again
  // four characters before the end. The second offset is taken from the already lengthened string.
  // This needs a point with children, since a self-closed element has no end tag.
  const std::string as_wpt = written([&](Xml::builder& b) { return To_xml::wpt(b, p); });
  std::string renamed = as_wpt;
  renamed.replace(1, 3, "trkpt");
  renamed.replace(renamed.size() - 4, 3, "trkpt");
  EXPECT_EQ(written([&](Xml::builder& b) { return To_xml::trkpt(b, p); }), renamed);
  renamed = as_wpt;
  renamed.replace(1, 3, "rtept");
  renamed.replace(renamed.size() - 4, 3, "rtept");
  EXPECT_EQ(written([&](Xml::builder& b) { return To_xml::rtept(b, p); }), renamed);

  EXPECT_EQ(written([&](Xml::builder& b) { return To_xml::trkseg(b, trkseg{}); }), "<trkseg/>");
  // A number of 0 is present, not absent, so it must be written.
  EXPECT_EQ(written([&](Xml::builder& b) { return To_xml::trk(b, trk{.number = 0}); }),
            "<trk>\n  <number>0</number>\n</trk>");
}

TEST(Writer, empty_strings_and_foreign_extensions) {
  Xml::builder b;
  // A name that is set but empty differs from no name: it gives an element holding one empty text
  // child.
  wpt p{.lat = 1, .lon = 2, .name = ""};
  // This tree is built apart from the builder, so the writer has to carry its content over,
  // attributes and mixed children included.
  p.extensions = Xml::parse_string(R"(<other k="v">text<x/></other>)");
  const Xml::tree t = std::move(b).finish(To_xml::wpt(b, p));
  const auto kids = t.root().children();
  // Stops the test here if the count is wrong, because the indexing below would run out of range.
  ASSERT_EQ(kids.size(), 2u);
  EXPECT_EQ(kids[0].tag(), "name");
  ASSERT_EQ(kids[0].children().size(), 1u);
  EXPECT_EQ(kids[0].children()[0].pcdata(), "");
  EXPECT_EQ(kids[1], p.extensions->root());
}

TEST(Writer, double_texts) {
  const struct {
    double value;
    const char* text;
  } cases[] = {
      {48.0, "48."},
      {-0.0, "-0."},
      {0.0, "0."},
      {0.5, "0.5"},
      {-12.25, "-12.25"},
      {0.00001, "1e-05"},
      {0.0001, "0.0001"},
      {100000000000.0, "100000000000."},
      {1000000000000.0, "1e+12"},
      {47.1234567890123, "47.123456789"},
      {-1e-300, "-1e-300"},
      {123456789012345.0, "1.23456789012e+14"},
      {std::numeric_limits<double>::infinity(), "inf"},
  };
  // Texts hold 12 significant digits without trailing zeros: 47.1234567890123 rounds to
  // 47.1234567890 and prints as 47.123456789. A point is added where there is neither point nor
  // exponent, so 1e11 gains one while 1e12 turns to exponent form. Infinity gets no point.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(To_xml::string_of_float(c.value), c.text);
  }
}

TEST(Writer, time_texts) {
  const struct {
    double unix_time;
    std::optional<double> zone_offset;
    const char* text;
  } cases[] = {
      {0, {}, "1970-01-01T00:00:00"},
      {0.75, {}, "1970-01-01T00:00:00"},
      {-0.75, {}, "1970-01-01T00:00:00"},  // cut toward zero
      {-1, {}, "1969-12-31T23:59:59"},
      {0, 0.0, "1970-01-01T00:00:00+00:00"},
      {0, 3600, "1970-01-01T01:00:00+01:00"},
      {0, -5400, "1969-12-31T22:30:00-01:30"},
      {1368346830.5, 7200, "2013-05-12T10:20:30+02:00"},
      {1368354030, -19800, "2013-05-12T04:50:30-05:30"},
      {951825600, {}, "2000-02-29T12:00:00"},
      {-2147483648.0, {}, "1901-12-13T20:45:52"},
      {2147483647.0, {}, "2038-01-19T03:14:07"},
  };
  // The offset is added first, then the fraction is cut: 1368346830.5 + 7200 gives 1368354030,
  // which prints as 10:20:30+02:00. An absent offset leaves out the suffix, whereas an offset of 0
  // writes +00:00.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(To_xml::string_of_date_time({c.unix_time, c.zone_offset}), c.text);
  }
  // Beyond the 32-bit range the calendar goes on; non-finite values give
  // their number text. Neither fails.
  EXPECT_EQ(To_xml::string_of_date_time({253402300799.0, {}}), "9999-12-31T23:59:59");
  EXPECT_NO_THROW(To_xml::string_of_date_time({std::nan(""), 0.0}));
  EXPECT_NO_THROW(To_xml::string_of_date_time({0, std::numeric_limits<double>::infinity()}));
}

// The full document above prints only dgps and none, so the other values are checked here alone.
TEST(Writer, fix_texts) {
  EXPECT_EQ(To_xml::string_of_fix(fix::Fix_none), "none");
  EXPECT_EQ(To_xml::string_of_fix(fix::Fix_2d), "2d");
  EXPECT_EQ(To_xml::string_of_fix(fix::Fix_3d), "3d");
  EXPECT_EQ(To_xml::string_of_fix(fix::Fix_dgps), "dgps");
  EXPECT_EQ(To_xml::string_of_fix(fix::Fix_pps), "pps");
}

TEST(Round_trip, read_write_read_gives_the_same_records) {
  const Xml::tree source = Xml::parse_string(Fixture::full_text);
  const gpx first = of_xml(source);
  const gpx again = of_xml(to_xml(first));
  // Comparing with the fixture's records instead of the first read also catches a field that both
  // reads lose alike.
  gpx expected = Fixture::full_expected();
  // The one fraction of a second in the fixture is not written.
  expected.trk[0].trkseg[0].trkpt[0].time->unix_time = 1368346830;
  EXPECT_EQ(again, expected);
  // The written tree's extensions stay valid on their own.
  const gpx from_node = of_xml(to_xml(first).root());
  EXPECT_EQ(from_node, expected);
}

}  // namespace

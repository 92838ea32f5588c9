/*
 * Feeds GPX texts to the XML parser and then to the GPX reader, and compares the resulting
 * records, or the failure raised, with values written out by hand. Two helpers carry most of this:
 * one returns the records for good input, and another turns a thrown failure into a short string
 * so that tables can list it. Extensions get extra attention because the reader takes either the
 * whole tree or a bare node, and what it keeps has to survive either way. Many inputs hold
 * deliberately unreadable text where the reader should not look, so a successful read is itself
 * the proof that the text was skipped.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <typeinfo>

#include "errors/errors.hpp"
#include "gpx/gpx.hpp"
#include "gpx/tests/fixture.hpp"
#include "xml/xml.hpp"

namespace {

using namespace Gpx;

// The parsed tree is a temporary that is gone when this returns, so extensions in the result have
// to stay valid without the caller holding any tree.
gpx read(const std::string& text) { return of_xml(Xml::parse_string(text)); }

// A document with a body under a root that has both required attributes.
gpx read_body(const std::string& body) {
  // With both root attributes supplied, a failure seen through this helper comes from the body.
  return read("<gpx version=\"1.1\" creator=\"t\">" + body + "</gpx>");
}

Xml::tree tree_of(const std::string& text) { return Xml::parse_string(text); }

using Fixture::full_expected;
using Fixture::full_text;

TEST(Reader, reads_every_field_of_every_record) {
  const Xml::tree t = tree_of(full_text);
  EXPECT_EQ(of_xml(t), full_expected());
  // Without the owning tree the kept extensions are copies, in the same places.
  EXPECT_EQ(of_xml(t.root()), full_expected());
}

TEST(Reader, kept_extensions_outlive_the_source_tree) {
  // Declared outside the block so that the tree is destroyed before the comparisons; extensions
  // that merely pointed into it would dangle by then.
  gpx by_tree, by_node;
  {
    const Xml::tree t = tree_of(full_text);
    by_tree = of_xml(t);
    by_node = of_xml(t.root());
  }
  EXPECT_EQ(by_tree, full_expected());
  EXPECT_EQ(by_node, full_expected());
  ASSERT_TRUE(by_node.trk[0].trkseg[0].extensions);
  // Printing the kept tree shows that its root is the extensions element itself, not its first
  // child or the segment around it.
  EXPECT_EQ(Xml::to_string_fmt(by_node.trk[0].trkseg[0].extensions->root()),
            "<extensions>\n  <s>1</s>\n</extensions>");
}

TEST(Reader, without_extensions_reads_all_else_and_fails_alike) {
  // The expectation is the full fixture with extensions cleared at each level: metadata, root,
  // waypoints, routes and their points, tracks, segments and their points. A new record type that
  // keeps extensions needs a reset here too, or the comparison below fails.
  gpx expected = full_expected();
  expected.metadata->extensions.reset();
  expected.extensions.reset();
  for (wpt& p : expected.wpt) p.extensions.reset();
  for (rte& r : expected.rte) {
    r.extensions.reset();
    for (wpt& p : r.rtept) p.extensions.reset();
  }
  for (trk& t : expected.trk) {
    t.extensions.reset();
    for (trkseg& g : t.trkseg) {
      g.extensions.reset();
      for (wpt& p : g.trkpt) p.extensions.reset();
    }
  }
  EXPECT_EQ(of_xml_without_extensions(tree_of(full_text).root()), expected);

  // Returns an empty string when the text reads. Errors::error is tried first because its report
  // carries the message; other exceptions are reduced to their type name, which is
  // implementation-defined and so fit only for comparing two runs of the same build.
  const auto failure = [](auto read, const std::string& text) -> std::string {
    try {
      read(Xml::parse_string(text));
      return "";
    } catch (const Errors::error& e) {
      return e.report();
    } catch (const std::exception& e) {
      return typeid(e).name();
    }
  };
  const std::string root = R"(<gpx version="1" creator="c">)";
  // Each text puts an extensions element next to something that fails: stray text, a bad ele, a
  // missing lon, a missing creator. The last one is wrapped in std::string because the list's
  // element type is deduced and all entries must agree.
  for (const std::string& text : {
           root + "<extensions>x</extensions>stray</gpx>",
           root + "<wpt lat='1' lon='2'><extensions><b/></extensions><ele>x</ele></wpt></gpx>",
           root + "<trk><trkseg><extensions/><trkpt lat='1'/></trkseg></trk></gpx>",
           std::string(R"(<gpx version="1"><extensions/></gpx>)"),
       }) {
    SCOPED_TRACE(text);
    const std::string with = failure([](const Xml::tree& t) { return of_xml(t); }, text);
    // Without this check, two successful reads would both give an empty string and pass as failing
    // alike.
    EXPECT_NE(with, "");
    EXPECT_EQ(failure([](const Xml::tree& t) { return of_xml_without_extensions(t.root()); }, text),
              with);
  }
}

TEST(Reader, element_readers_read_their_element) {
  const Xml::tree t = tree_of(full_text);
  const gpx doc = full_expected();
  // Finds the first direct child with exactly this name, which is why the comparisons below use
  // index 0 of each list. A missing child throws and ends the test.
  const auto child = [](Xml::node e, std::string_view name) {
    for (const Xml::node& c : e.children())
      if (c.tag() == name) return c;
    throw std::logic_error("no child");
  };
  const Xml::node trk_e = child(t.root(), "trk");
  const Xml::node seg_e = child(trk_e, "trkseg");
  // Each reader that is called both with and without the tree must give the same record from
  // either form; the tree affects how extensions are held, not what they contain.
  EXPECT_EQ(Of_xml::gpx(t, t.root()), doc);
  EXPECT_EQ(Of_xml::rte(t, child(t.root(), "rte")), doc.rte[0]);
  EXPECT_EQ(Of_xml::rte(child(t.root(), "rte")), doc.rte[0]);
  EXPECT_EQ(Of_xml::rtept(child(child(t.root(), "rte"), "rtept")), doc.rte[0].rtept[0]);
  EXPECT_EQ(Of_xml::trk(t, trk_e), doc.trk[0]);
  EXPECT_EQ(Of_xml::trk(trk_e), doc.trk[0]);
  EXPECT_EQ(Of_xml::trkseg(t, seg_e), doc.trk[0].trkseg[0]);
  EXPECT_EQ(Of_xml::trkseg(seg_e), doc.trk[0].trkseg[0]);
  EXPECT_EQ(Of_xml::trkpt(t, child(seg_e, "trkpt")), doc.trk[0].trkseg[0].trkpt[0]);
  EXPECT_EQ(Of_xml::wpt(child(t.root(), "wpt")), doc.wpt[0]);
  EXPECT_EQ(Of_xml::wpt(t, child(t.root(), "wpt")), doc.wpt[0]);
}

TEST(Reader, bare_root_of_any_name) {
  EXPECT_EQ(read(R"(<anything creator="c" version="1.0"/>)"),
            (gpx{.version = "1.0", .creator = "c"}));
  // Attribute names match without regard to case; the first match wins.
  EXPECT_EQ(read(R"(<gpx VERSION="1" Creator="a" creator="b"/>)").creator, "a");
  // A trkpt directly under the root is no waypoint, so one point is expected although both
  // elements carry valid coordinates.
  const gpx doc = read_body(R"(<trkpt LAT="1.5" Lon="-2"/><wpt LAT="1.5" Lon="-2"/>)");
  ASSERT_EQ(doc.wpt.size(), 1u);
  EXPECT_EQ(doc.wpt[0], (wpt{.lat = 1.5, .lon = -2}));
}

TEST(Reader, single_values_take_the_first_child_and_lists_take_all) {
  // The second ele, time and fix are all unreadable, so reading past the first would throw. The
  // metadata stands after the waypoint, which shows that the order of the root's children does not
  // matter.
  const gpx doc = read_body(R"(<wpt lat="0" lon="0">
      <ele>1</ele><ele>oops</ele>
      <time>2013-05-12T10:20:30Z</time><time>not a time</time>
      <fix>3d</fix><fix>3D</fix>
      <link href="a"/><link href="b"/><link href="c"/>
    </wpt>
    <metadata><author><link href="1"/><link href="2"/></author></metadata>)");
  const wpt& p = doc.wpt.at(0);
  EXPECT_EQ(p.ele, 1.0);
  EXPECT_EQ(p.time, (date_time{1368354030, 0}));
  EXPECT_EQ(p.fix, fix::Fix_3d);
  ASSERT_EQ(p.link.size(), 3u);
  EXPECT_EQ(p.link[2].href, "c");
  // An author holds a single link and so keeps the first, whereas the waypoint above keeps all
  // three of its links.
  EXPECT_EQ(doc.metadata->author->link->href, "1");
}

TEST(Reader, skips_elements_outside_the_model_unread) {
  // Element names, unlike attribute names, match exactly: gpx:ele and Ele are both skipped, and
  // their text would fail as a number. The gpx:trkpt has no coordinates and would fail if taken
  // for a point, and the trk inside unknown must not add a second track.
  const gpx doc = read_body(R"(<trk><trkseg>
      <trkpt lat="1" lon="2">
        <course>text <b>and</b> elements</course><speed>fast</speed>
        <gpx:ele>bad</gpx:ele><Ele>bad</Ele>
      </trkpt>
      <gpx:trkpt/>
    </trkseg></trk>
    <unknown lat="x">free text<trk/></unknown>)");
  ASSERT_EQ(doc.trk.size(), 1u);
  ASSERT_EQ(doc.trk[0].trkseg.size(), 1u);
  EXPECT_EQ(doc.trk[0].trkseg[0].trkpt, (std::vector<wpt>{wpt{.lat = 1, .lon = 2}}));
}

TEST(Reader, texts_and_numbers) {
  // Returns the point by value, so it is copied out before the temporary document is destroyed.
  const auto point = [](const std::string& children) {
    return read_body("<wpt lat=\"0\" lon=\"0\">" + children + "</wpt>").wpt.at(0);
  };
  EXPECT_EQ(point("<name></name>").name, "");
  EXPECT_EQ(point("<name><![CDATA[ a ]]></name>").name, " a ");
  // A single line break and the indentation after it are kept, while the blank line, two breaks in
  // a row, shrinks to one break.
  EXPECT_EQ(point("<desc>one\n  two\n\nthree</desc>").desc, "one\n  two\nthree");
  // Numbers follow their own syntax: a float may have leading blanks, underscores may separate
  // digits, and integers may carry a base prefix, so 0x10 is 16 and -0b11 is -3.
  EXPECT_EQ(point("<ele>  12.5</ele>").ele, 12.5);
  EXPECT_EQ(point("<ele>1_000.5</ele>").ele, 1000.5);
  EXPECT_EQ(point("<sat>0x10</sat>").sat, 16);
  EXPECT_EQ(point("<dgpsid>-0b11</dgpsid>").dgpsid, -3);

  // Integers are stricter than floats at the front: a leading blank or plus sign is refused.
  // Trailing blanks fail for floats as well. The value 1073741824 is 2^30, one above the largest
  // signed 31-bit integer, and is refused rather than wrapped.
  const struct {
    const char* children;
    const char* message;
  } bad[] = {
      {"<ele></ele>", "float_of_string"},     {"<ele>12.5 </ele>", "float_of_string"},
      {"<ele>1,5</ele>", "float_of_string"},  {"<hdop>x</hdop>", "float_of_string"},
      {"<sat>+5</sat>", "int_of_string"},     {"<sat></sat>", "int_of_string"},
      {"<sat> 5</sat>", "int_of_string"},     {"<dgpsid>1073741824</dgpsid>", "int_of_string"},
      {"<ele>1\n2</ele>", "float_of_string"},
  };
  for (const auto& c : bad) {
    SCOPED_TRACE(c.children);
    try {
      point(c.children);
      ADD_FAILURE() << "read";
    } catch (const Errors::failure& e) {
      // The bare message is compared here; report() wraps the same text, as in
      // Failure("float_of_string") in the tables further down.
      EXPECT_STREQ(e.what(), c.message);
    }
  }
}

TEST(Reader, point_children_are_told_apart_by_their_whole_name) {
  // Names one letter off a field's, or of its length, are outside the model.
  const gpx doc = read_body(R"(<wpt lat="1" lon="2">
      <elf>x</elf><sun>x</sun><sax>x</sax><fit>x</fit><cmx>x</cmx><tame>x</tame>
      <typo>x</typo><vdot>x</vdot><hdo>x</hdo><pdopp>x</pdopp><magvas>x</magvas>
      <dgpsix>x</dgpsix><extensionz>x</extensionz><geoidheigth>x</geoidheigth>
      <ageofdgpsdatu>x</ageofdgpsdatu><lat>x</lat><Link/><link href="h"/>
    </wpt>)");
  // A near miss taken for a numeric field would throw on its x, and one taken for a text field
  // would show up as a difference here. Link with a capital has no href, so matching it would fail
  // too.
  EXPECT_EQ(doc.wpt.at(0), (wpt{.lat = 1, .lon = 2, .link = {Gpx::link{.href = "h"}}}));
}

TEST(Reader, fix_texts_are_exact) {
  const struct {
    const char* text;
    fix value;
  } good[] = {{"none", fix::Fix_none},
              {"2d", fix::Fix_2d},
              {"3d", fix::Fix_3d},
              {"dgps", fix::Fix_dgps},
              {"pps", fix::Fix_pps}};
  for (const auto& c : good) EXPECT_EQ(Of_xml::fix_of_string(c.text), c.value) << c.text;
  // Neither case nor surrounding blanks are forgiven, not even a trailing newline.
  for (const char* text : {"3D", "", " 3d", "3d ", "None", "DGPS", "pps\n"})
    EXPECT_THROW(Of_xml::fix_of_string(text), Errors::not_found) << text;
  EXPECT_THROW(read_body(R"(<wpt lat="0" lon="0"><fix>3D</fix></wpt>)"), Errors::not_found);
}

TEST(Reader, times_through_the_reader) {
  const auto time = [](const std::string& text) {
    return read_body(R"(<wpt lat="0" lon="0"><time>)" + text + "</time></wpt>").wpt.at(0).time;
  };
  EXPECT_EQ(time("2013-05-12T10:20:30Z"), (date_time{1368354030, 0}));
  // A time without a zone is read as UTC, giving the same instant as the Z form, but its offset
  // stays empty instead of 0.
  EXPECT_EQ(time("2013-05-12T10:20:30"), (date_time{1368354030, {}}));
  // The offset is subtracted to get the instant: 10:20:30.5 at +02:00 is 1368354030.5 - 7200 =
  // 1368346830.5, with the half second kept.
  EXPECT_EQ(time("2013-05-12T10:20:30.5+02:00"), (date_time{1368346830.5, 7200}));
  // Three kinds of bad time give three kinds of failure: a date without a clock time, an empty
  // text, and a well-formed time whose year is out of range.
  EXPECT_THROW(time("2013-05-12"), Errors::not_found);
  EXPECT_THROW(time(""), Errors::failure);
  EXPECT_THROW(time("2039-01-01T00:00:00Z"), Errors::unix_error);
  EXPECT_THROW(read_body("<metadata><time>x</time></metadata>"), Errors::failure);
}

// Which failure a broken document gives; "" for a document that reads.
std::string outcome(const std::string& text) {
  // The XML handlers stand ahead of Errors::error, so such a failure is named by its type whether
  // or not it is an Errors::error as well. Any other exception escapes and fails the calling test.
  try {
    read(text);
    return "";
  } catch (const Xml::No_attribute& e) {
    return "No_attribute " + e.name;
  } catch (const Xml::Not_element&) {
    return "Not_element";
  } catch (const Xml::Not_pcdata&) {
    return "Not_pcdata";
  } catch (const Errors::error& e) {
    return e.report();
  }
}

TEST(Reader, a_point_fails_on_its_fields_in_field_order) {
  const std::string root = R"(<gpx version="1" creator="c">)";
  // Each point holds more than one fault, and the expected string tells which is met first. In the
  // fourth, dgpsid precedes fix in the text, yet the result is Not_found from fix: the fields' own
  // order decides, not the document's. In the third, time is reported before ele for the same
  // reason.
  const struct {
    std::string point;
    std::string expected;
  } cases[] = {
      // The attributes first, then any text child, then the fields in order.
      {"<wpt lat='x'><ele>x</ele></wpt>", "Failure(\"float_of_string\")"},
      {"<wpt lat='1' lon='2'><sat>x</sat>t</wpt>", "Not_element"},
      {"<wpt lat='1' lon='2'><ele>x</ele><time>x</time></wpt>", "Failure(\"lexing: empty token\")"},
      {"<wpt lat='1' lon='2'><dgpsid>x</dgpsid><fix>x</fix></wpt>", "Not_found"},
      {"<wpt lat='1' lon='2'><sat>x</sat><hdop>x</hdop></wpt>", "Failure(\"int_of_string\")"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.point);
    EXPECT_EQ(outcome(root + c.point + "</gpx>"), c.expected);
  }
}

TEST(Reader, strict_and_whole) {
  const std::string root = R"(<gpx version="1" creator="c">)";
  // An empty expected string means the document reads. For an author, lookups stop at the first
  // match: with only a name before the stray x, the search for email runs into it and fails, but
  // with name, email and link all ahead of it, nothing reaches the x. In the case with lat=' 1'
  // and lon='2 ', the trailing blank is what fails.
  const struct {
    std::string text;
    std::string expected;
  } cases[] = {
      // Text where child elements are looked up.
      {root + "stray</gpx>", "Not_element"},
      {root + "<trk/>stray</gpx>", "Not_element"},
      {root + "<trk>stray</trk></gpx>", "Not_element"},
      {root + "<trk><trkseg>x</trkseg></trk></gpx>", "Not_element"},
      {root + "<trk><trkseg><trkpt lat='1' lon='2'/>x</trkseg></trk></gpx>", "Not_element"},
      {root + "<wpt lat='1' lon='2'><ele>1</ele>x</wpt></gpx>", "Not_element"},
      {root + "<rte>x</rte></gpx>", "Not_element"},
      {root + "<metadata>x</metadata></gpx>", "Not_element"},
      {"just text", "Not_element"},
      // A person, copyright or link fails once a lookup reaches the text.
      {root + "<metadata><author>x</author></metadata></gpx>", "Not_element"},
      {root + "<metadata><author><name>n</name>x</author></metadata></gpx>", "Not_element"},
      {root + "<metadata><author><name>n</name><email id='i' domain='d'/><link href='h'/>x" +
           "</author></metadata></gpx>",
       ""},
      {root + "<metadata><copyright author='a'>x</copyright></metadata></gpx>", "Not_element"},
      {root + "<metadata><copyright author='a'><year>1</year><license>l</license>x" +
           "</copyright></metadata></gpx>",
       ""},
      {root + "<wpt lat='1' lon='2'><link href='h'>x</link></wpt></gpx>", "Not_element"},
      {root + "<wpt lat='1' lon='2'><link href='h'><text>t</text><type>y</type>x</link></wpt>" +
           "</gpx>",
       ""},
      // Content never looked at.
      {root + "<metadata><author><email id='i' domain='d'>x<b/></email></author></metadata></gpx>",
       ""},
      {root + "<metadata><author><email id='i' domain='d'>x<b/></email><link href='h'/>" +
           "</author></metadata></gpx>",
       ""},
      {root + "<metadata><bounds minlat='1' minlon='2' maxlat='3' maxlon='4'>x</bounds>" +
           "</metadata></gpx>",
       ""},
      {root + "<extensions>x<a>y</a></extensions></gpx>", ""},
      {root + "<trk><trkseg><trkpt lat='1' lon='2'><extensions>x</extensions></trkpt>" +
           "</trkseg></trk></gpx>",
       ""},
      // An element inside a text field.
      {root + "<wpt lat='1' lon='2'><desc>a<b/>c</desc></wpt></gpx>", "Not_pcdata"},
      {root + "<wpt lat='1' lon='2'><time><b/></time></wpt></gpx>", "Not_pcdata"},
      {root + "<metadata><name><b/></name></metadata></gpx>", "Not_pcdata"},
      // Required attributes.
      {R"(<gpx version="1"/>)", "No_attribute creator"},
      {R"(<gpx creator="c"/>)", "No_attribute version"},
      {root + "<wpt lon='2'/></gpx>", "No_attribute lat"},
      {root + "<rte><rtept lat='1'/></rte></gpx>", "No_attribute lon"},
      {root + "<trk><trkseg><trkpt lat='1'/></trkseg></trk></gpx>", "No_attribute lon"},
      {root + "<wpt lat='1' lon='2'><link/></wpt></gpx>", "No_attribute href"},
      {root + "<metadata><author><email domain='d'/></author></metadata></gpx>", "No_attribute id"},
      {root + "<metadata><author><email id='i'/></author></metadata></gpx>", "No_attribute domain"},
      {root + "<metadata><copyright/></metadata></gpx>", "No_attribute author"},
      {root + "<metadata><bounds minlon='2' maxlat='3' maxlon='4'/></metadata></gpx>",
       "No_attribute minlat"},
      {root + "<metadata><bounds minlat='1' minlon='2' maxlat='3'/></metadata></gpx>",
       "No_attribute maxlon"},
      // Malformed values anywhere in the document.
      {root + "<wpt lat='' lon='2'/></gpx>", "Failure(\"float_of_string\")"},
      {root + "<wpt lat=' 1' lon='2 '/></gpx>", "Failure(\"float_of_string\")"},
      {root + "<metadata><bounds minlat='1' minlon='2' maxlat='3' maxlon='x'/></metadata></gpx>",
       "Failure(\"float_of_string\")"},
      {root + "<rte><number>one</number></rte></gpx>", "Failure(\"int_of_string\")"},
      {root + "<metadata><copyright author='a'><year>MMXIII</year></copyright></metadata></gpx>",
       "Failure(\"int_of_string\")"},
      {root + "<rte><rtept lat='1' lon='2'><fix>3D</fix></rtept></rte></gpx>", "Not_found"},
      {root + "<trk><trkseg><trkpt lat='1' lon='2'><time>2013-05-12</time></trkpt></trkseg>" +
           "</trk></gpx>",
       "Not_found"},
      {root + "<trk><trkseg/><trkseg><trkpt lat='1' lon='2'><time>13-05-12T10:00:00Z</time>" +
           "</trkpt></trkseg></trk></gpx>",
       "Failure(\"lexing: empty token\")"},
      {root + "<trk><trkseg><trkpt lat='1' lon='2'><time>2039-01-01T00:00:00Z</time></trkpt>" +
           "</trkseg></trk></gpx>",
       "Unix.Unix_error(Unix.ERANGE, \"mktime\", \"\")"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(outcome(c.text), c.expected);
  }
}

// A segment's points are read in the pass that looks at its children, yet
// the failure is the one of a look at every child before any point.
TEST(Reader, a_segment_fails_on_a_text_child_before_its_points) {
  const std::string seg = R"(<gpx version="1" creator="c"><trk><trkseg>)";
  const std::string end = "</trkseg></trk></gpx>";
  // The first three cases pair a faulty point with stray text, and Not_element wins wherever the
  // text stands. Without stray text, the first faulty point in document order decides: in the
  // fourth case the bad ele of point one is reported, not the missing lon of point two. Text
  // inside extensions or an unknown child does not count as stray.
  const struct {
    std::string children;
    std::string expected;
  } cases[] = {
      {"<trkpt lat='x' lon='2'/>x", "Not_element"},
      {"<trkpt lat='1' lon='2'><ele>x</ele></trkpt><trkpt lat='1'/>x<x/>", "Not_element"},
      {"x<trkpt lat='x' lon='2'/>", "Not_element"},
      {"<trkpt lat='1' lon='2'><ele>x</ele></trkpt><trkpt lat='1'/>",
       "Failure(\"float_of_string\")"},
      {"<extensions>x</extensions><x>y</x><trkpt lat='1'/><trkpt lat='x'/>", "No_attribute lon"},
      // A text inside a point is that point's failure, wherever it stands.
      {"<trkpt lat='1' lon='2'>x</trkpt><trkpt lat='x'/>", "Not_element"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.children);
    EXPECT_EQ(outcome(seg + c.children + end), c.expected);
  }
}

// Points among other children, a segment's first extensions before a point
// that keeps its own: kept extensions land in their own records, shared or
// copied.
TEST(Reader, a_segment_reads_its_points_among_other_children) {
  const Xml::tree t = tree_of(R"(<gpx version="1" creator="c"><trk><trkseg>
      <extensions><s>1</s></extensions>
      <trkpt lat="1" lon="2"><extensions><p>1</p></extensions></trkpt>
      <other/><gpx:trkpt/>
      <trkpt lat="3" lon="4"><ele>5</ele></trkpt>
      <extensions><s>2</s></extensions>
    </trkseg></trk></gpx>)");
  // The first document is read with its tree and the second from the bare node, so the same checks
  // cover shared and copied extensions.
  for (const gpx& doc : {of_xml(t), of_xml(t.root())}) {
    const trkseg& s = doc.trk.at(0).trkseg.at(0);
    ASSERT_EQ(s.trkpt.size(), 2u);
    // Equality also requires this point to have no extensions, so those of the first point or of
    // the segment must not leak into it.
    EXPECT_EQ(s.trkpt[1], (wpt{.lat = 3, .lon = 4, .ele = 5.0}));
    ASSERT_TRUE(s.extensions);
    // The segment has two extensions elements, and the first is the one kept.
    EXPECT_EQ(Xml::to_string_fmt(s.extensions->root()), "<extensions>\n  <s>1</s>\n</extensions>");
    ASSERT_TRUE(s.trkpt[0].extensions);
    EXPECT_EQ(Xml::to_string_fmt(s.trkpt[0].extensions->root()),
              "<extensions>\n  <p>1</p>\n</extensions>");
  }
}

TEST(Reader, empty_lists_are_no_error) {
  const gpx doc = read_body("<trk/><trk><trkseg/></trk><rte/>");
  // Empty tracks stay in the list as empty records instead of being dropped.
  ASSERT_EQ(doc.trk.size(), 2u);
  EXPECT_TRUE(doc.trk[0].trkseg.empty());
  EXPECT_TRUE(doc.trk[1].trkseg.at(0).trkpt.empty());
  EXPECT_TRUE(doc.rte.at(0).rtept.empty());
  EXPECT_FALSE(doc.metadata);
  EXPECT_FALSE(doc.extensions);
}

TEST(Reader, the_same_instant_with_and_without_zone) {
  const gpx doc = read_body(R"(<wpt lat="0" lon="0"><time>2013-05-12T12:20:30+02:00</time></wpt>
      <wpt lat="0" lon="0"><time>2013-05-12T10:20:30Z</time></wpt>
      <wpt lat="0" lon="0"><time>2013-05-12T10:20:30</time></wpt>)");
  // 12:20:30 at +02:00 and 10:20:30 at UTC are the same instant, so the three points differ in the
  // recorded offset: 7200, 0 and none.
  EXPECT_EQ(doc.wpt.at(0).time, (date_time{1368354030, 7200}));
  EXPECT_EQ(doc.wpt.at(1).time, (date_time{1368354030, 0}));
  EXPECT_EQ(doc.wpt.at(2).time, (date_time{1368354030, {}}));
}

TEST(Reader, deep_extensions_are_kept_without_recursion) {
  // Deep enough that one stack frame per level could exhaust the stack. Parsing, copying and, at
  // the end of the test, freeing both trees all have to cope with this depth.
  const int depth = 100000;
  std::string text = R"(<gpx version="1" creator="c"><extensions>)";
  for (int i = 0; i < depth; ++i) text += "<a>";
  text += "x";
  for (int i = 0; i < depth; ++i) text += "</a>";
  text += "</extensions></gpx>";
  const Xml::tree t = Xml::parse_string(text);
  // Reading from the node instead of the tree forces a copy of the whole nested subtree.
  const gpx copied = of_xml(t.root());
  ASSERT_TRUE(copied.extensions);
  Xml::node n = copied.extensions->root();
  int levels = 0;
  // Walks down through first children and stops at the text, which is not an element.
  while (n.is_element() && !n.children().empty()) {
    n = n.children()[0];
    ++levels;
  }
  // The walk takes one step from extensions to the outermost a, 99999 more to the innermost, and
  // one to the text: 100001 in all.
  EXPECT_EQ(levels, depth + 1);
  EXPECT_EQ(n.pcdata(), "x");
}

}  // namespace

/*
 * Tests whole documents through the public calls: golden texts, input layouts, the order of
 * failures, escaping, file output and reading back what was written. The helpers at the top build
 * documents in memory, which are then compared with parsed ones or with stored texts byte for
 * byte. The later tests work on a document rich in content, and on recordings from a shared
 * folder. Checks that need the schema, xmllint or the recordings are skipped when those are not
 * there, after the parts that do not need them have run.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "errors/errors.hpp"
#include "files/files.hpp"
#include "tcx/tcx.hpp"
#include "tcx/tests/doc_support.hpp"
#include "tcx/traversal.hpp"

namespace {

namespace fs = std::filesystem;
using doc_test::expect_failure;
using doc_test::ts;

// The folder comes from a macro set by the build, so the tests do not depend on the directory they
// are started in.
std::string golden(const std::string& name) {
  return Files::read_whole(std::string(WENDREL_SOURCE_DIR) + "/tcx/tests/data/" + name);
}

// A folder of its own for each test, removed at the end.
class scratch {
 public:
  scratch() {
    // mkdtemp overwrites the six X characters in place, so it needs a writable string, and pattern
    // holds the real folder name afterwards.
    std::string pattern = (fs::temp_directory_path() / "tcxdoc-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp");
    dir_ = pattern;
  }
  // A copy would remove the same folder a second time, possibly while the other object still uses
  // it.
  scratch(const scratch&) = delete;
  scratch& operator=(const scratch&) = delete;
  ~scratch() {
    // With an error_code, a folder that cannot be removed is left behind quietly; the other
    // overload would throw out of the destructor.
    std::error_code ec;
    fs::remove_all(dir_, ec);
  }
  // Only joins the names; nothing is created, so a test can also ask for a path that must not
  // exist.
  std::string path(const std::string& name) const { return (dir_ / name).string(); }

 private:
  fs::path dir_;
};

Tcx::Activity_lap::t lap(std::string_view start, double total, double distance, int calories) {
  // Fields not set here keep the values of Activity_lap::empty. The messy input below spells out
  // Active and Manual to match them.
  Tcx::Activity_lap::t l = Tcx::Activity_lap::empty;
  l.start_time = ts(start);
  l.total_time = total;
  l.distance = distance;
  l.calories = calories;
  return l;
}

Tcx::Track_point::t point(std::string_view time) {
  // Only the time is given; the six other fields start out absent.
  return Tcx::Track_point::t{ts(time), {}, {}, {}, {}, {}, {}};
}

template <class E>
List_ext::Non_empty::t<E> one(E e) {
  return List_ext::Non_empty::of_list(std::vector<E>{std::move(e)});
}

// The small document: one Running activity, one lap with the required values,
// one track of one point with a time and an altitude.
Tcx::t small_document() {
  Tcx::Track_point::t p = point("2014-05-01T10:00:00Z");
  p.altitude = 123.4;
  Tcx::Activity_lap::t l = lap("2014-05-01T10:00:00Z", 60.0, 200.5, 12);
  l.tracks.push_back(Tcx::Track::t{one(p)});
  return Tcx::t{{Tcx::Activity::t{ts("2014-05-01T10:00:00Z"), Tcx::Sport::t::Running, one(l),
                                  std::nullopt, std::nullopt}},
                std::nullopt};
}

// The same author as in author_only.tcx and in the author text of WhatTheReaderLooksAt, so a
// change here must be made there too.
Tcx::Source::t application() {
  return Tcx::Application::t{"wendrel",
                             {{0, 1, std::nullopt, std::nullopt}, Tcx::Build_type::t::Beta, {}, {}},
                             "EN",
                             {"000", "A0123", "00"}};
}

TEST(Document, GoldenTexts) {
  EXPECT_EQ(Tcx::to_string(small_document()), golden("small.tcx"));
  // A document without activities or author still writes its "Activities" element.
  EXPECT_EQ(Tcx::to_string(Tcx::t{}), golden("empty.tcx"));
  EXPECT_EQ(Tcx::to_string(Tcx::t{{}, application()}), golden("author_only.tcx"));
  // The reader is checked against the stored texts as well, so a mistake shared by reader and
  // writer cannot cancel itself out.
  EXPECT_EQ(Tcx::of_string(golden("small.tcx")), small_document());
  EXPECT_EQ(Tcx::of_string(golden("author_only.tcx")), (Tcx::t{{}, application()}));
}

TEST(Document, AnyInputLayoutGivesTheOneOutputLayout) {
  // The same values as small.tcx in another shape: a byte order mark, single quotes, comments,
  // tabs and carriage returns, children in another order, unknown elements in between, and 60
  // where the writer puts six decimals.
  const std::string messy =
      "\xEF\xBB\xBF<?xml version='1.0'?>\n<!-- exported -->\n"
      "<TrainingCenterDatabase xmlns:xsi='x' creator=\"me\" xmlns='y'><Folders/>"
      "<Activities><Activity Sport=\"Running\"><Lap StartTime=\"2014-05-01T10:00:00Z\">"
      "<Calories>12</Calories><TotalTimeSeconds>60</TotalTimeSeconds>"
      "<Intensity>Active</Intensity><DistanceMeters>200.5</DistanceMeters>"
      "<TriggerMethod>Manual</TriggerMethod><Track>\r\n<Trackpoint>\t<AltitudeMeters>123.4"
      "</AltitudeMeters><Time>2014-05-01T10:00:00Z</Time><Extensions/></Trackpoint></Track>"
      "</Lap><Id>2014-05-01T10:00:00Z</Id></Activity><MultiSportSession/></Activities>"
      "<Workouts/></TrainingCenterDatabase>\n<!-- end -->\n";
  const Tcx::t doc = Tcx::of_string(messy);
  EXPECT_EQ(doc, small_document());
  EXPECT_EQ(Tcx::to_string(doc), golden("small.tcx"));
}

TEST(Document, WhatTheReaderLooksAt) {
  const std::string activity =
      "<Activity Sport=\"Biking\"><Id>2014-05-01T10:00:00Z</Id>"
      "<Lap StartTime=\"2014-05-01T10:00:00Z\"><TotalTimeSeconds>1</TotalTimeSeconds>"
      "<DistanceMeters>1</DistanceMeters><Calories>1</Calories><Intensity>Active</Intensity>"
      "<TriggerMethod>Manual</TriggerMethod></Lap></Activity>";
  const std::string author =
      "<Author><Name>wendrel</Name><Build><Version><VersionMajor>0</VersionMajor>"
      "<VersionMinor>1</VersionMinor></Version><Type>Beta</Type></Build><LangID>EN</LangID>"
      "<PartNumber>000-A0123-00</PartNumber></Author>";
  // Any root name; the root's own attributes are not looked at.
  const Tcx::t any_root = Tcx::of_string("<Garmin a=\"1\"><Activities>" + activity +
                                         "</Activities>" + author + "<Author/></Garmin>");
  EXPECT_EQ(any_root.activities.size(), 1u);
  // The empty second "Author" would fail if it were read, so this also shows that the first one is
  // used.
  EXPECT_EQ(any_root.author, application());
  // The declaration line is 39 bytes long with its line feed, so the root tag starts at offset 39.
  // The root name of the input is not kept.
  EXPECT_EQ(Tcx::to_string(any_root).substr(39, 24), "<TrainingCenterDatabase ");

  // The first "Activities" only, and only its "Activity" children.
  const Tcx::t first = Tcx::of_string(
      "<R>" + activity + "<activities>" + activity + "</activities><Activities><Multi>" + activity +
      "</Multi></Activities><Activities>" + activity + "</Activities></R>");
  // Four activities lie in wrong places: directly under the root, under a lower-case "activities",
  // one level too deep, and in a second "Activities". Reading any of them would make the list
  // non-empty.
  EXPECT_TRUE(first.activities.empty());
  // The prefix counts as part of the name, so "x:Activity" is passed over. It is empty and would
  // fail if it were read.
  const Tcx::t two = Tcx::of_string("<R><Activities>" + activity + "<x:Activity/>" + activity +
                                    "</Activities></R>");
  EXPECT_EQ(two.activities.size(), 2u);

  // Without "Activities": no activities, written back with <Activities/>.
  const Tcx::t none =
      Tcx::of_string("<TrainingCenterDatabase>" + author + "</TrainingCenterDatabase>");
  EXPECT_TRUE(none.activities.empty());
  EXPECT_EQ(Tcx::to_string(none), golden("author_only.tcx"));
}

TEST(Document, Failures) {
  // The author is read first.
  expect_failure<Errors::failure>(
      [] { Tcx::of_string("<R><Activities><Activity/></Activities><Author/></R>"); },
      "Tcx.Source.of_elem");
  // Only the "Id" is absent here. The sport and a complete lap are given, so nothing else can
  // cause the failure.
  expect_failure<Errors::failure>(
      [] {
        Tcx::of_string(
            "<R><Activities><Activity Sport=\"Running\"><Lap StartTime=\"2014-05-01T10:00:00Z\">"
            "<TotalTimeSeconds>1</TotalTimeSeconds><DistanceMeters>1</DistanceMeters>"
            "<Calories>1</Calories><Intensity>Active</Intensity>"
            "<TriggerMethod>Manual</TriggerMethod></Lap></Activity></Activities></R>");
      },
      "required attribute/element missing");
  // With an "Id" but no "Lap" the list of laps is empty, and the failure of the non-empty list
  // comes through with its own text.
  expect_failure<Errors::invalid_argument>(
      [] {
        Tcx::of_string(
            "<R><Activities><Activity Sport=\"Running\"><Id>2014-05-01T10:00:00Z</Id>"
            "</Activity></Activities></R>");
      },
      "List_ext.Non_empty.of_list");
  // expect_failure catches by reference to the named type, so a failure derived from that type
  // passes too.
  expect_failure<Xml::Not_element>([] { Tcx::of_string("only text"); });
  expect_failure<Xml::Error>([] { Tcx::of_string("<R><Activities></R>"); });
  expect_failure<Xml::File_not_found>([] { Tcx::parse_file("/nonexistent/dir/file.tcx"); });
}

std::string with_notes(std::string_view notes) {
  Tcx::t doc = small_document();
  doc.activities[0].notes = std::string(notes);
  return Tcx::to_string(doc);
}

// The activity's "Notes" line without its indent, or an empty text when there is none, which
// matches no expected line. Notes holding a line feed would be cut off there.
std::string notes_line(std::string_view notes) {
  const std::string text = with_notes(notes);
  // Six blanks are the indent of an activity's own notes. The deeper notes of a lap would match as
  // well, but the small document has none.
  const std::size_t at = text.find("      <Notes>");
  return at == std::string::npos ? "" : text.substr(at + 6, text.find('\n', at) - at - 6);
}

TEST(Document, TextsAreEscapedAndReadBack) {
  // A complete decimal reference such as &#38; goes out unchanged, while a bare & becomes &amp;.
  // Empty notes still write their element, which keeps them apart from absent ones.
  const struct {
    const char* notes;
    const char* line;
  } cases[] = {
      {"a<b>c", "<Notes>a&lt;b&gt;c</Notes>"},
      {"it's \"so\"", "<Notes>it&apos;s &quot;so&quot;</Notes>"},
      {"fish & chips &", "<Notes>fish &amp; chips &amp;</Notes>"},
      {"&#38; &#169;", "<Notes>&#38; &#169;</Notes>"},
      {"", "<Notes></Notes>"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.notes);
    EXPECT_EQ(notes_line(c.notes), c.line);
  }
  // Texts holding "&#" without a complete decimal reference behind it (from a
  // CDATA section) must come back as they went out.
  const Tcx::t doc = Tcx::of_string(
      "<R><Activities><Activity Sport=\"Other\"><Id>2014-05-01T10:00:00Z</Id>"
      "<Lap StartTime=\"2014-05-01T10:00:00Z\"><TotalTimeSeconds>1</TotalTimeSeconds>"
      "<DistanceMeters>1</DistanceMeters><Calories>1</Calories><Intensity>Active</Intensity>"
      "<TriggerMethod>Manual</TriggerMethod>"
      "<Notes><![CDATA[&# &#; &#12 &#x41; &#1a; x&#]]></Notes></Lap>"
      "<Notes>line one\n  line two &#169;</Notes></Activity></Activities></R>");
  // Checked before writing, so that a fault in the reader is not taken for one in the writer. The
  // CDATA content arrives without any decoding.
  ASSERT_EQ(doc.activities[0].laps.head().notes, "&# &#; &#12 &#x41; &#1a; x&#");
  // &#169; stays six characters in the model instead of becoming one sign, and the line break and
  // blanks inside the text are kept.
  ASSERT_EQ(doc.activities[0].notes, "line one\n  line two &#169;");
  const std::string text = Tcx::to_string(doc);
  // None of these has both decimal digits and a semicolon after "&#", so every & is escaped.
  EXPECT_NE(text.find("<Notes>&amp;# &amp;#; &amp;#12 &amp;#x41; &amp;#1a; x&amp;#</Notes>"),
            std::string::npos);
  EXPECT_EQ(Tcx::of_string(text), doc);
}

TEST(Document, FormatFileWritesTheTextAndReportsFailures) {
  const scratch dir;
  const Tcx::t doc = small_document();

  // Created with 0666 before the umask; an existing longer file is truncated.
  const std::string out = dir.path("out.tcx");
  // The umask belongs to the whole process. It is fixed at 022 so that 0666 becomes 0644 whatever
  // the caller's setting, and put back before an assertion can leave the test.
  const mode_t old = ::umask(022);
  Tcx::format_file(doc, out);
  ::umask(old);
  struct stat st {};
  ASSERT_EQ(::stat(out.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0644u);
  // Far longer than the document, so bytes left over from the old content would show in the
  // comparison.
  Files::write_whole(out, std::string(100000, 'x'));
  Tcx::format_file(doc, out);
  EXPECT_EQ(Files::read_whole(out), golden("small.tcx"));

  // The output may be the input.
  const std::string same = dir.path("same.tcx");
  Files::write_whole(same, golden("author_only.tcx"));
  // The file is read and mapped completely before format_file is entered, so nothing is still to
  // be read when the output is opened. The mapping returns each item as it is and must not change
  // the text.
  Tcx::format_file(Tcx::map([](Tcx::item i) { return i; }, Tcx::parse_file(same)), same);
  EXPECT_EQ(Files::read_whole(same), golden("author_only.tcx"));

  // A missing parent folder is a failure, and the folder is not created on the way.
  expect_failure<Errors::error>([&] { Tcx::format_file(doc, dir.path("missing/out.tcx")); });
  EXPECT_FALSE(fs::exists(dir.path("missing")));
  // This device can be opened, but writes to it fail for lack of space, which tests a failure
  // after the opening. Not every system has it.
  if (fs::exists("/dev/full"))
    expect_failure<Errors::error>([&] { Tcx::format_file(doc, "/dev/full"); });
}

// Every kind of content the model keeps, for the schema check.
Tcx::t rich_document() {
  Tcx::Track_point::t full = point("2014-05-01T10:00:01Z");
  // The values have at most six decimals, as many as the writer prints, so the document can equal
  // itself after being read back.
  full.position = Tcx::Position::t{51.477928, -0.001545};
  full.altitude = 45.25;
  full.distance = 1.5;
  full.heart_rate = 140;
  full.cadence = 80;
  full.sensor_state = Tcx::Sensor_state::t::Present;
  // A time with an offset, an altitude below zero, and several fields left absent.
  Tcx::Track_point::t partial = point("2014-05-01T10:00:02+01:00");
  partial.altitude = -3.0;
  partial.sensor_state = Tcx::Sensor_state::t::Absent;

  Tcx::Activity_lap::t rich = lap("2014-05-01T10:00:00Z", 600.5, 2000.0, 150);
  rich.maximum_speed = 4.5;
  rich.average_heart_rate = 130;
  rich.maximum_heart_rate = 171;
  rich.intensity = Tcx::Intensity::t::Resting;
  rich.cadence = 85;
  rich.trigger_method = Tcx::Trigger_method::t::HeartRate;
  // One track with two points, then one whose single point has nothing but a time.
  rich.tracks = {Tcx::Track::t{List_ext::Non_empty::of_list(std::vector{full, partial})},
                 Tcx::Track::t{one(point("2014-05-01T10:05:00Z"))}};
  rich.notes = "lap <one> & \"quoted\" it's &#169; &#x &#";
  // No tracks and zero in all three numbers: zero values must be written, not taken for absent
  // ones.
  Tcx::Activity_lap::t bare = lap("2014-05-01T10:10:00Z", 0.0, 0.0, 0);
  bare.trigger_method = Tcx::Trigger_method::t::Distance;
  Tcx::Activity_lap::t location = lap("2014-05-01T10:20:00Z", 1.0, 1.0, 1);
  location.trigger_method = Tcx::Trigger_method::t::Location;
  location.tracks = {Tcx::Track::t{one(full)}};
  Tcx::Activity_lap::t timed = lap("2014-05-01T10:30:00Z", 1.0, 1.0, 1);
  timed.trigger_method = Tcx::Trigger_method::t::Time;

  // The unit id does not fit in 32 bits, signed or not from 4294967296 upward, but already exceeds
  // a signed int here.
  const Tcx::Source::t device = Tcx::Device::t{"Forerunner 305", 3456789012, 484, {2, 80, 0, 7}};
  const Tcx::Source::t app = Tcx::Application::t{
      "Training Center",
      {{3, 4, 1, 0}, Tcx::Build_type::t::Release, "Jan 12 2008, 10:23:55", "sqa"},
      "EN",
      {"006", "A0119", "00"}};
  // One activity for each sport, with a device, an application and nothing as creator.
  return Tcx::t{{Tcx::Activity::t{ts("2014-05-01T10:00:00Z"), Tcx::Sport::t::Running,
                                  List_ext::Non_empty::of_list(std::vector{rich, bare, location}),
                                  "morning run", device},
                 Tcx::Activity::t{ts("2014-05-02T10:00:00-05:00"), Tcx::Sport::t::Biking,
                                  one(timed), std::nullopt, app},
                 Tcx::Activity::t{ts("2014-05-03T10:00:00Z"), Tcx::Sport::t::Other, one(bare),
                                  "rest", std::nullopt}},
                app};
}

TEST(Document, RichDocumentReadsBackAndMatchesTheSchema) {
  const Tcx::t doc = rich_document();
  const std::string text = Tcx::to_string(doc);
  // Stands before the skips, so it runs even without the schema or xmllint.
  EXPECT_EQ(Tcx::of_string(text), doc);

  const std::string schema =
      std::string(WENDREL_SHARED_DIR) + "/schemas/TrainingCenterDatabasev2.xsd";
  if (!fs::exists(schema)) GTEST_SKIP() << "no schema at " << schema;
  if (std::system("command -v xmllint >/dev/null 2>&1") != 0) GTEST_SKIP() << "no xmllint";
  const scratch dir;
  const std::string file = dir.path("rich.tcx");
  Tcx::format_file(doc, file);
  const std::string log = dir.path("xmllint.log");
  const std::string command =
      "xmllint --noout --schema '" + schema + "' '" + file + "' >'" + log + "' 2>&1";
  // The log is read only when the check fails, and has to go into the message because the folder
  // is removed at the end of the test.
  EXPECT_EQ(std::system(command.c_str()), 0) << Files::read_whole(log);
}

// Leaving out any one value element of a well-formed document reads, or fails
// with one of the program's failures; what reads survives its own output.
TEST(Document, EachValueElementLeftOut) {
  const std::string text = Tcx::to_string(rich_document());
  std::size_t reads = 0;
  std::size_t lines = 0;
  for (std::size_t at = 0, end = 0; at < text.size(); at = end) {
    // The text ends in a line feed, so find always succeeds. Otherwise npos + 1 would wrap to 0
    // and the loop would start over.
    end = text.find('\n', at) + 1;
    const std::string line = text.substr(at, end - at);
    const std::size_t open = line.find('<');
    const std::size_t close = line.find("</");
    // Keeps lines that hold a whole element. In "  <A>x</A>" open is 2 and close is 6. A start tag
    // alone has no "</", and an end tag alone has both at the same place.
    if (close == std::string::npos || close == open) continue;
    ++lines;
    SCOPED_TRACE(line);
    // Only the program's own failures are accepted; an exception of another kind leaves the test
    // and fails it.
    try {
      const Tcx::t doc = Tcx::of_string(text.substr(0, at) + text.substr(end));
      ++reads;
      EXPECT_EQ(Tcx::of_string(Tcx::to_string(doc)), doc);
    } catch (const Errors::error&) {
    }
  }
  // Guards against an empty test: if the layout changed and the filter above matched little, the
  // loop would pass without checking much.
  EXPECT_GT(lines, 50u);
  // Both outcomes must occur, since the document holds optional elements as well as required ones.
  EXPECT_GT(reads, 0u);
  EXPECT_LT(reads, lines);
}

// to_string streams the text without building the tree: it must print what
// the printer prints of to_xml's tree, byte for byte.
std::string printed_tree(const Tcx::t& doc) {
  Xml::builder b;
  // The declaration is spelled out because the constant in tcx.cpp is local to that file.
  return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n" + Xml::to_string_fmt(Tcx::to_xml(b, doc)) +
         "\n";
}

TEST(Document, StreamedTextIsThePrintedTree) {
  const Tcx::t docs[] = {small_document(), Tcx::t{}, Tcx::t{{}, application()}, rich_document()};
  for (const Tcx::t& doc : docs) EXPECT_EQ(Tcx::to_string(doc), printed_tree(doc));
  for (const char* name : {"small.tcx", "empty.tcx", "author_only.tcx"}) {
    SCOPED_TRACE(name);
    const Tcx::t doc = Tcx::of_string(golden(name));
    EXPECT_EQ(Tcx::to_string(doc), printed_tree(doc));
  }
  const fs::path folder = fs::path(WENDREL_SHARED_DIR) / "realdata" / "tcx";
  if (!fs::is_directory(folder)) GTEST_SKIP() << "no recordings at " << folder;
  std::size_t compared = 0;
  for (const auto& entry : fs::directory_iterator(folder)) {
    SCOPED_TRACE(entry.path().string());
    // Declared outside the try so that the comparison runs outside it, and only the parsing may
    // fail quietly.
    std::optional<Tcx::t> doc;
    try {
      doc = Tcx::parse_file(entry.path().string());
    } catch (const Errors::error&) {
      continue;
    }
    EXPECT_EQ(Tcx::to_string(*doc), printed_tree(*doc));
    ++compared;
  }
  // A folder in which no file reads would otherwise pass without a single comparison.
  EXPECT_GT(compared, 0u);
}

// Recordings from other programs: each reads, and then survives its own
// output, or fails with one of the program's failures.
TEST(Document, RealRecordings) {
  const fs::path folder = fs::path(WENDREL_SHARED_DIR) / "realdata" / "tcx";
  if (!fs::is_directory(folder)) GTEST_SKIP() << "no recordings at " << folder;
  std::vector<fs::path> files;
  for (const auto& entry : fs::directory_iterator(folder)) files.push_back(entry.path());
  // The directory iterator gives no fixed order; sorting keeps the summary the same from run to
  // run.
  std::sort(files.begin(), files.end());
  std::ostringstream summary;
  for (const fs::path& file : files) {
    SCOPED_TRACE(file.string());
    try {
      const Tcx::t doc = Tcx::parse_file(file.string());
      std::size_t points = 0;
      Tcx::iter(
          [&](const Tcx::item& i) { points += std::holds_alternative<Tcx::Track_point::t>(i); },
          doc);
      const std::string text = Tcx::to_string(doc);
      // Compares texts, not documents: a recording may carry more than six decimals, which the
      // first output rounds away. After that the text must no longer change.
      EXPECT_EQ(Tcx::to_string(Tcx::of_string(text)), text);
      summary << "  reads  " << file.filename().string() << ": " << doc.activities.size()
              << " activities, " << points << " points\n";
    } catch (const Errors::error& e) {
      // A recording that fails this way is listed, not counted as a test failure.
      summary << "  fails  " << file.filename().string() << ": " << e.report() << "\n";
    }
  }
  std::cout << summary.str();
}

}  // namespace

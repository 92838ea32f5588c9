// Whole runs of the built program: messages, exit statuses, and what happens
// to the output file on every way out.
#include "merge/tests/e2e/run.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cmath>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "examples/outing.hpp"
#include "gpx/gpx.hpp"
#include "tcx/tcx.hpp"
#include "tcx/timestamp.hpp"
#include "xml/xml.hpp"

namespace {

namespace fs = std::filesystem;
using E2e::slurp;
using E2e::spit;

// The tests compare these texts with the whole of standard error, so the closing newline counts
// and any extra output fails them.
const std::string too_far = "Unrelated data sets (too far apart in time)\n";
const std::string too_low = "Unrelated data sets (correlation on altitude data is too low)\n";
const std::string erange =
    "Fatal error: exception Unix.Unix_error(Unix.ERANGE, \"mktime\", \"\")\n";

// The examples' ride: forty minutes, the logger on three minutes before and
// one and a half after.
Outing::params ride(int offset, int before = 180, int after = 90) {
  // The offset is what the merge has to add to the workout's times to reach the logger's: with 47,
  // a point stamped 10:00:00 comes out as 10:00:47.
  Outing::params p;
  p.duration = 2400;
  p.offset = offset;
  p.gps_before = before;
  p.gps_after = after;
  return p;
}

// A pair of files in `dir`: ride.tcx and ride.gpx.
void write_pair(const fs::path& dir, const Outing::params& p) {
  spit(dir / "ride.tcx", Outing::tcx_text(p));
  spit(dir / "ride.gpx", Outing::gpx_text(p));
}

// Copies the points, so the result may outlive a document passed as a temporary. Document order is
// kept, which lets expect_merged pair input and output points by index.
std::vector<Tcx::Track_point::t> points(const Tcx::t& doc) {
  std::vector<Tcx::Track_point::t> out;
  for (const auto& a : doc.activities)
    for (const auto& l : a.laps)
      for (const auto& t : l.tracks)
        for (const auto& p : t.points) out.push_back(p);
  return out;
}

// Every point moved by exactly `offset`, every lap too, the id untouched, and
// each position the GPS logger's at the moved time (it logs every second).
void expect_merged(const std::string& input, const std::string& gpx_text, const std::string& output,
                   int offset) {
  const Tcx::t in = Tcx::of_string(input);
  const Tcx::t out = Tcx::of_string(output);
  const Xml::tree tree = Xml::parse_string(gpx_text);
  const Gpx::gpx gpx = Gpx::of_xml(tree.root());
  // Keyed by exact time: whole seconds of this size have exact double values, so adding a whole
  // offset and calling find needs no tolerance. The time is read unchecked, so each track point of
  // the GPX text must carry one.
  std::map<double, std::pair<double, double>> fixes;
  for (const auto& trk : gpx.trk)
    for (const auto& seg : trk.trkseg)
      for (const auto& w : seg.trkpt) fixes[w.time->unix_time] = {w.lat, w.lon};
  // The size checks are ASSERTs because the indexing below relies on them. A failed one leaves
  // only this helper; the calling test goes on.
  ASSERT_EQ(out.activities.size(), in.activities.size());
  EXPECT_EQ(out.activities[0].id, in.activities[0].id);
  ASSERT_EQ(out.activities[0].laps.size(), in.activities[0].laps.size());
  for (std::size_t i = 0; i < in.activities[0].laps.size(); ++i)
    EXPECT_EQ(Tcx::Timestamp::to_unix_time(out.activities[0].laps.items()[i].start_time),
              Tcx::Timestamp::to_unix_time(in.activities[0].laps.items()[i].start_time) + offset);
  const auto a = points(in), b = points(out);
  ASSERT_EQ(a.size(), b.size());
  std::size_t placed = 0;
  for (std::size_t i = 0; i < a.size(); ++i) {
    SCOPED_TRACE(i);
    // The expected time is worked out from the input point, and compared exactly since both terms
    // are whole seconds.
    const double t = Tcx::Timestamp::to_unix_time(a[i].time) + offset;
    ASSERT_EQ(Tcx::Timestamp::to_unix_time(b[i].time), t);
    ASSERT_EQ(Tcx::Timestamp::to_string(b[i].time).back(), 'Z');
    auto fix = fixes.find(t);
    // With no fix at the moved time the point must stay without a position, and its heart rate,
    // cadence and distance are not compared.
    if (fix == fixes.end()) {
      EXPECT_FALSE(b[i].position.has_value());
      continue;
    }
    ASSERT_TRUE(b[i].position.has_value());
    // A millionth of a degree is about 11 cm of latitude, which leaves room for rounding in the
    // written text.
    EXPECT_NEAR(b[i].position->latitude, fix->second.first, 1e-6);
    EXPECT_NEAR(b[i].position->longitude, fix->second.second, 1e-6);
    EXPECT_EQ(b[i].heart_rate, a[i].heart_rate);
    EXPECT_EQ(b[i].cadence, a[i].cadence);
    EXPECT_EQ(b[i].distance, a[i].distance);
    ++placed;
  }
  // Without this the loop could pass on an output that places hardly anything. More than half must
  // be placed: of 5 points, 5 / 2 is 2, so at least 3.
  EXPECT_GT(placed, a.size() / 2);
}

TEST(Run, RecoversTheClockOffsetExactly) {
  // Both signs, small and large. At -1250 the track ends 2400 + 90 - 1250 = 1240 s after the
  // workout's first stamp, so before the shift the two recordings share only about half the ride.
  for (int offset : {0, 47, -47, 313, -1250}) {
    SCOPED_TRACE(offset);
    // scratch empties and recreates the directory, so each turn can use the same name without
    // seeing the files of the one before.
    auto dir = E2e::scratch("offset");
    const Outing::params p = ride(offset);
    write_pair(dir, p);
    auto o = E2e::run({.args = {"-input", "ride.tcx", "-track", "ride.gpx"}, .dir = dir});
    EXPECT_EQ(o.status, 0);
    EXPECT_EQ(o.err, "");
    expect_merged(slurp(dir / "ride.tcx"), slurp(dir / "ride.gpx"), o.out, offset);
  }
}

TEST(Run, TheCommittedExamples) {
  const fs::path examples = fs::path(WENDREL_SOURCE_DIR) / "examples";
  auto dir = E2e::scratch("examples");
  // The inputs are given by their full paths because the child runs in the scratch directory; the
  // relative output name lands there and leaves the source tree alone.
  auto o = E2e::run({.args = {"-input", (examples / "ride.tcx").string(), "-track",
                              (examples / "ride.gpx").string(), "-output", "merged.tcx"},
                     .dir = dir});
  EXPECT_EQ(o.status, 0);
  EXPECT_EQ(o.err, "");
  EXPECT_EQ(o.out, "");
  // 47 belongs to the committed pair of files: examples made with another offset need the same
  // number here.
  expect_merged(slurp(examples / "ride.tcx"), slurp(examples / "ride.gpx"),
                slurp(dir / "merged.tcx"), 47);
  // The skip comes after the merge checks, so those still count on a machine without xmllint; only
  // the schema check is lost.
  if (std::system("xmllint --version >/dev/null 2>&1") != 0) GTEST_SKIP() << "no xmllint";
  const fs::path schema = fs::path(WENDREL_SHARED_DIR) / "schemas" / "TrainingCenterDatabasev2.xsd";
  // The quotes keep a path with spaces in one piece for the shell. The tool's messages are
  // dropped, as its exit status alone decides.
  const std::string check = "xmllint --noout --schema '" + schema.string() + "' '" +
                            (dir / "merged.tcx").string() + "' 2>/dev/null";
  EXPECT_EQ(std::system(check.c_str()), 0);
}

TEST(Run, DefaultsAreStandardInputTrackGpxAndStandardOutput) {
  auto dir = E2e::scratch("defaults");
  write_pair(dir, ride(20));
  // The run gets no arguments at all, so the track has to lie under the default name in the
  // working directory.
  fs::rename(dir / "ride.gpx", dir / "track.gpx");
  auto o = E2e::run({.dir = dir, .stdin_file = dir / "ride.tcx"});
  EXPECT_EQ(o.status, 0);
  EXPECT_EQ(o.err, "");
  expect_merged(slurp(dir / "ride.tcx"), slurp(dir / "track.gpx"), o.out, 20);
}

TEST(Run, KeyTakesTheNextArgumentWhateverItLooksLike) {
  // -input -output: the workout is the file "-output", the output stays
  // standard output; -input -help: the file "-help", no help.
  for (std::string name : {"-output", "-help"}) {
    SCOPED_TRACE(name);
    auto dir = E2e::scratch("dash");
    write_pair(dir, ride(-3));
    fs::rename(dir / "ride.tcx", dir / name);
    // Only the workout is named on the command line, so the track must be found under its default
    // name.
    fs::rename(dir / "ride.gpx", dir / "track.gpx");
    auto o = E2e::run({.args = {"-input", name}, .dir = dir});
    EXPECT_EQ(o.status, 0);
    EXPECT_EQ(o.err, "");
    expect_merged(slurp(dir / name), slurp(dir / "track.gpx"), o.out, -3);
  }
}

TEST(Run, WarningsDoNotChangeTheStatus) {
  const struct {
    const char* name;
    Outing::params p;
    std::string err;
  } cases[] = {
      {"unrelated rides",
       [] {
         auto p = ride(0);
         // Another seed for the GPS side makes its heights differ from the workout's while the
         // times still overlap, so it is the correlation that fails and not the distance in time.
         p.gps_seed = 4242;
         return p;
       }(),
       too_low},
      {"thirteen hours apart", ride(13 * 3600, 0, 0), too_far},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto dir = E2e::scratch("warnings");
    write_pair(dir, c.p);
    auto o = E2e::run(
        {.args = {"-input", "ride.tcx", "-track", "ride.gpx", "-output", "out.tcx"}, .dir = dir});
    EXPECT_EQ(o.status, 0);
    EXPECT_EQ(o.err, c.err);
    // A warning still leads to a saved file, unlike the failures in the next test.
    EXPECT_TRUE(fs::exists(dir / "out.tcx"));
  }
  // Without an offset the times keep their instants.
  auto dir = E2e::scratch("apart");
  write_pair(dir, ride(13 * 3600, 0, 0));
  auto o = E2e::run({.args = {"-input", "ride.tcx", "-track", "ride.gpx"}, .dir = dir});
  const auto a = points(Tcx::of_string(slurp(dir / "ride.tcx")));
  const auto b = points(Tcx::of_string(o.out));
  ASSERT_EQ(a.size(), b.size());
  EXPECT_EQ(b.front().time, a.front().time);
  // The track lies 13 * 3600 = 46800 s away from a ride of 2400 s, so the first point, left at its
  // own time, falls outside it.
  EXPECT_FALSE(b.front().position.has_value());
}

TEST(Run, FailedStepsEndWithTheirMessage) {
  const std::string before = "what was there\n";
  // Status 1 goes with a message about a file, status 2 with an exception that reached main. Where
  // both inputs are unusable the workout is the one reported, which fixes the order of reading.
  const struct {
    const char* name;
    std::vector<std::string> args;
    std::string err;
    int status;
  } cases[] = {
      {"no workout and no track",
       {"-input", "none.tcx", "-track", "none.gpx", "-output", "out.tcx"},
       "Couldn't parse TCX file \"none.tcx\"\n",
       1},
      {"a truncated workout",
       {"-input", "bad.tcx", "-track", "none.gpx", "-output", "out.tcx"},
       "Couldn't parse TCX file \"bad.tcx\"\n",
       1},
      {"no track",
       {"-input", "ride.tcx", "-track", "none.gpx", "-output", "out.tcx"},
       "Couldn't parse GPX file \"none.gpx\"\n",
       1},
      {"a track that is not GPX",
       {"-input", "ride.tcx", "-track", "bad.gpx", "-output", "out.tcx"},
       "Couldn't parse GPX file \"bad.gpx\"\n",
       1},
      {"a point after 2038",
       {"-input", "late.tcx", "-track", "ride.gpx", "-output", "out.tcx"},
       erange,
       2},
      {"a point after 2038 without height (fails in the merge)",
       {"-input", "late_no_height.tcx", "-track", "ride.gpx", "-output", "out.tcx"},
       erange,
       2},
  };
  // Each failure runs with and without an output file in place: it must neither create the file
  // nor touch one that is already there.
  for (bool existing : {false, true}) {
    for (const auto& c : cases) {
      SCOPED_TRACE(::testing::Message() << c.name << (existing ? ", output exists" : ""));
      auto dir = E2e::scratch("failures");
      write_pair(dir, ride(0));
      // The workout breaks off inside open elements, while the track below is well-formed XML
      // whose latitude is not a number, so the two fail at different depths of parsing.
      spit(dir / "bad.tcx", "<TrainingCenterDatabase><Activities><Activity Sport=\"Biking\">");
      spit(dir / "bad.gpx", "<gpx><trk><trkseg><trkpt lat=\"x\" lon=\"1\"/></trkseg></trk></gpx>");
      std::string tcx = slurp(dir / "ride.tcx");
      // This instant is 2147483648 s after the epoch, one more than a signed 32-bit count can
      // hold; a second earlier would still fit.
      const std::string late = "<Trackpoint><Time>2038-01-19T03:14:08Z</Time>";
      std::string late_tcx = tcx, late_no_height = tcx;
      // The late point goes in before the first one, and the replacement ends by reopening the tag
      // it took. The index serves both copies, as they start out equal. If the tag were missing,
      // replace would throw on npos.
      auto at = late_tcx.find("<Trackpoint>");
      late_tcx.replace(at, std::string("<Trackpoint>").size(),
                       late + "<AltitudeMeters>1</AltitudeMeters></Trackpoint><Trackpoint>");
      // Without a height the point gives no altitude entry, and map_track_points converts a time
      // only for points that do. The bad time therefore gets past the altitude series and is met
      // later.
      late_no_height.replace(at, std::string("<Trackpoint>").size(),
                             late + "</Trackpoint><Trackpoint>");
      spit(dir / "late.tcx", late_tcx);
      spit(dir / "late_no_height.tcx", late_no_height);
      if (existing) spit(dir / "out.tcx", before);
      auto o = E2e::run({.args = c.args, .dir = dir});
      EXPECT_EQ(o.status, c.status);
      EXPECT_EQ(o.err, c.err);
      EXPECT_EQ(o.out, "");
      if (existing)
        EXPECT_EQ(slurp(dir / "out.tcx"), before);
      else
        EXPECT_FALSE(fs::exists(dir / "out.tcx"));
    }
  }
}

TEST(Run, TheTrackIsNotOpenedWhenTheWorkoutFails) {
  // Opening a FIFO without a writer blocks: a run that opened the track
  // first would hang here.
  auto dir = E2e::scratch("fifo");
  // An ASSERT, because without the FIFO in place the run would end the same way whatever the order
  // of opening, and the test would show nothing.
  ASSERT_EQ(::mkfifo((dir / "track.gpx").c_str(), 0600), 0);
  auto o = E2e::run({.args = {"-input", "none.tcx"}, .dir = dir});
  EXPECT_EQ(o.status, 1);
  EXPECT_EQ(o.err, "Couldn't parse TCX file \"none.tcx\"\n");
}

TEST(Run, SavingFails) {
  // Writes to /dev/full fail for lack of space, although opening it works, so those cases reach a
  // later step than the missing directory does. Standard output is reported under the name
  // /dev/fd/1.
  const struct {
    const char* name;
    std::vector<std::string> args;
    std::optional<fs::path> stdout_file;
    Outing::params p;
    std::string err;
  } cases[] = {
      {"a directory that does not exist",
       {"-output", "no/such/dir/out.tcx"},
       std::nullopt,
       ride(10),
       "Couldn't save TCX file \"no/such/dir/out.tcx\"\n"},
      {"the warning comes first",
       {"-output", "no/such/dir/out.tcx"},
       std::nullopt,
       ride(13 * 3600, 0, 0),
       too_far + "Couldn't save TCX file \"no/such/dir/out.tcx\"\n"},
      {"a full disk",
       {"-output", "/dev/full"},
       std::nullopt,
       ride(10),
       "Couldn't save TCX file \"/dev/full\"\n"},
      {"standard output on a full disk",
       {},
       "/dev/full",
       ride(10),
       "Couldn't save TCX file \"/dev/fd/1\"\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto dir = E2e::scratch("save");
    write_pair(dir, c.p);
    std::vector<std::string> args = {"-input", "ride.tcx", "-track", "ride.gpx"};
    // The case's own arguments follow the common ones; an empty list leaves the output on standard
    // output.
    args.insert(args.end(), c.args.begin(), c.args.end());
    auto o = E2e::run({.args = args, .dir = dir, .stdout_file = c.stdout_file});
    EXPECT_EQ(o.status, 1);
    // Comparing the whole text also fixes the order: the warning has to be out before the save is
    // tried.
    EXPECT_EQ(o.err, c.err);
  }
}

TEST(Run, StandardOutputOpenedForAppendingKeepsWhatItHeld) {
  auto dir = E2e::scratch("append");
  write_pair(dir, ride(5));
  spit(dir / "log.tcx", "kept\n");
  auto o = E2e::run({.args = {"-input", "ride.tcx", "-track", "ride.gpx"},
                     .dir = dir,
                     .stdout_file = dir / "log.tcx",
                     .stdout_append = true});
  EXPECT_EQ(o.status, 0);
  // With a stdout_file, run leaves its captured output empty, so the result is read back from the
  // file.
  const std::string all = slurp(dir / "log.tcx");
  // Five is the length of the kept line with its newline. Once this holds, substr(5) below cannot
  // be out of range and gives just the merged document.
  ASSERT_EQ(all.substr(0, 5), "kept\n");
  expect_merged(slurp(dir / "ride.tcx"), slurp(dir / "ride.gpx"), all.substr(5), 5);
}

// Both inputs are let go before the output is opened: either may be replaced.
TEST(Run, OutputMayBeEitherInput) {
  for (const std::string replaced : {"ride.tcx", "ride.gpx"}) {
    SCOPED_TRACE(replaced);
    auto dir = E2e::scratch("inplace");
    write_pair(dir, ride(-8));
    // Both inputs are read before the run, since one of them is overwritten by it and
    // expect_merged needs the originals.
    const std::string workout = slurp(dir / "ride.tcx");
    const std::string track = slurp(dir / "ride.gpx");
    auto o = E2e::run(
        {.args = {"-input", "ride.tcx", "-track", "ride.gpx", "-output", replaced}, .dir = dir});
    EXPECT_EQ(o.status, 0);
    // The merged workout is read from whichever name was replaced, so in the second turn ride.gpx
    // holds TCX text.
    expect_merged(workout, track, slurp(dir / replaced), -8);
  }
}

}  // namespace

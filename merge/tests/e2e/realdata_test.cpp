// Recordings written by other programs: every one ends in a merged workout or
// in its file's message, and the same-outing pairs line up.
#include <gtest/gtest.h>

#include <cstdio>
#include <ctime>
#include <string>
#include <vector>

#include "merge/tests/e2e/run.hpp"
#include "tcx/tcx.hpp"
#include "tcx/timestamp.hpp"

namespace {

namespace fs = std::filesystem;
const fs::path realdata = fs::path(WENDREL_SHARED_DIR) / "realdata";

// The two warnings a run may print and still end with status 0. expect_sound accepts either one
// alone, not both together.
const std::vector<std::string> warnings = {
    "Unrelated data sets (too far apart in time)\n",
    "Unrelated data sets (correlation on altitude data is too low)\n"};

// The paths in one subdirectory of the real data, "tcx" or "gpx". Directory iteration has no fixed
// order, so they are sorted to make runs repeatable.
std::vector<fs::path> files(const char* kind) {
  std::vector<fs::path> out;
  for (const auto& e : fs::directory_iterator(realdata / kind)) out.push_back(e.path());
  std::sort(out.begin(), out.end());
  return out;
}

// A run on one pair ends with status 0 and a workout our reader takes back,
// or with the one message of the file it could not read.
void expect_sound(const fs::path& tcx, const fs::path& gpx) {
  auto dir = E2e::scratch("realdata");
  auto o = E2e::run(
      {.args = {"-input", tcx.string(), "-track", gpx.string(), "-output", "out.tcx"}, .dir = dir});
  if (o.status == 0) {
    EXPECT_TRUE(o.err.empty() || o.err == warnings[0] || o.err == warnings[1]) << o.err;
    // A zero status is not enough: the written file must also go through the reader that takes the
    // inputs.
    EXPECT_NO_THROW(Tcx::parse_file((dir / "out.tcx").string()));
  } else {
    EXPECT_EQ(o.status, 1);
    const std::string tcx_msg = "Couldn't parse TCX file \"" + tcx.string() + "\"\n";
    const std::string gpx_msg = "Couldn't parse GPX file \"" + gpx.string() + "\"\n";
    EXPECT_TRUE(o.err == tcx_msg || o.err == gpx_msg) << o.err;
    EXPECT_FALSE(fs::exists(dir / "out.tcx"));
  }
}

TEST(Realdata, EveryWorkoutEndsSoundly) {
  // One fixed track for all workouts, so that the workout is what varies. Many pairs need not
  // belong together; expect_sound allows for the warnings.
  const fs::path gpx = realdata / "gpx" / "gpsbabel_tcxtest.gpx";
  for (const auto& tcx : files("tcx")) {
    SCOPED_TRACE(tcx.filename().string());
    expect_sound(tcx, gpx);
  }
}

TEST(Realdata, EveryTrackEndsSoundly) {
  const fs::path tcx = realdata / "tcx" / "gpsbabel_history.tcx";
  for (const auto& gpx : files("gpx")) {
    SCOPED_TRACE(gpx.filename().string());
    expect_sound(tcx, gpx);
  }
}

// Every "<time>...Z</time>" moved by `seconds`, its fraction kept.
std::string shift_times(std::string text, int seconds) {
  const std::string open = "<time>";
  // The search resumes just behind the start of the last tag found, so a replacement of another
  // length cannot make it skip a later tag.
  for (std::size_t at = text.find(open); at != std::string::npos; at = text.find(open, at + 1)) {
    const std::size_t from = at + open.size();
    // sscanf returns 6 for the six numbers, as %n is not counted. It sets consumed to the length
    // read, 19 for "2024-05-01T10:59:30", so a following ".250Z" stays in place.
    std::tm tm{};
    int consumed = 0;
    if (std::sscanf(text.c_str() + from, "%4d-%2d-%2dT%2d:%2d:%2d%n", &tm.tm_year, &tm.tm_mon,
                    &tm.tm_mday, &tm.tm_hour, &tm.tm_min, &tm.tm_sec, &consumed) != 6)
      continue;
    // struct tm counts years from 1900 and months from 0; both are undone when the text is printed
    // again.
    tm.tm_year -= 1900;
    tm.tm_mon -= 1;
    // timegm reads the fields as UTC, so the machine's time zone plays no part, and adding seconds
    // carries over: 10:59:30 moved by 45 becomes 11:00:15.
    std::time_t t = ::timegm(&tm) + seconds;
    std::tm out{};
    ::gmtime_r(&t, &out);
    // Six ints of at most 11 characters, five separators and the terminator need 72 bytes.
    char buf[96];
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02dT%02d:%02d:%02d", out.tm_year + 1900,
                  out.tm_mon + 1, out.tm_mday, out.tm_hour, out.tm_min, out.tm_sec);
    text.replace(from, static_cast<std::size_t>(consumed), buf);
  }
  return text;
}

// The return leaves all three loops at the first track of the document. A document without tracks
// gives 0.0.
double first_point_time(const Tcx::t& doc) {
  for (const auto& a : doc.activities)
    for (const auto& l : a.laps)
      for (const auto& t : l.tracks) return Tcx::Timestamp::to_unix_time(t.points.head().time);
  return 0.0;
}

TEST(Realdata, SameOutingPairsLineUp) {
  const struct {
    const char* tcx;
    const char* gpx;
  } pairs[] = {
      {"gpsbabel_history.tcx", "gpsbabel_tcxtest.gpx"},
      {"sportslib_rides_6791039036.tcx", "sportslib_rides_3939576645.gpx"},
  };
  for (const auto& pair : pairs) {
    const fs::path tcx = realdata / "tcx" / pair.tcx;
    const double start = first_point_time(Tcx::parse_file(tcx.string()));
    const std::string gpx = E2e::slurp(realdata / "gpx" / pair.gpx);
    for (int shift : {0, 45, -130}) {
      SCOPED_TRACE(::testing::Message() << pair.tcx << " moved by " << shift);
      auto dir = E2e::scratch("pairs");
      E2e::spit(dir / "track.gpx", shift_times(gpx, shift));
      // No -track and no -output: the run finds the moved track under its default name track.gpx,
      // and the merged workout is captured from standard output.
      auto o = E2e::run({.args = {"-input", tcx.string()}, .dir = dir});
      EXPECT_EQ(o.status, 0);
      EXPECT_EQ(o.err, "");
      const Tcx::t merged = Tcx::of_string(o.out);
      // Exact equality, as the unmoved pair is expected to agree already: a track moved by -130
      // must put the first merged point 130 seconds before its original time.
      EXPECT_EQ(first_point_time(merged), start + shift);
    }
  }
}

}  // namespace

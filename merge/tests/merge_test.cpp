// The merge of the GPS track into the workout.
#include <gtest/gtest.h>

#include "errors/errors.hpp"
#include "merge/gpx_data.hpp"
#include "merge/tests/fixtures.hpp"
#include "merge/wendrel.hpp"

namespace {

using Fixtures::at;

// Latitude 10 and longitude 20 lie far from the GPS track near 47 and 8, so a position left over
// from the workout can't pass for a merged one.
const std::string full_point =
    "<Position><LatitudeDegrees>10</LatitudeDegrees><LongitudeDegrees>20</LongitudeDegrees>"
    "</Position>";
// Fields that the merge has to carry over unchanged.
const std::string other_fields =
    "<DistanceMeters>12.5</DistanceMeters><HeartRateBpm><Value>131</Value></HeartRateBpm>"
    "<Cadence>88</Cadence><SensorState>Present</SensorState>";

// The track point at index i of the only track of the only lap.
const Tcx::Track_point::t& point(const Tcx::t& doc, std::size_t i) {
  // Returns a reference into doc, so doc must outlive it; a temporary document would leave it
  // dangling.
  return doc.activities.at(0).laps.head().tracks.at(0).points.items().at(i);
}

std::string time_text(const Tcx::Timestamp::t& ts) { return Tcx::Timestamp::to_string(ts); }

// GPS points every 10 s from 10:00:00 to 10:01:00 with heights, and one
// timed point without height at 10:01:10.
Gpx::gpx gps() {
  std::vector<Fixtures::gpx_point> points;
  // Seven points: latitude rises from 47.0 to 47.06, longitude falls from 8.0 to 7.88 and height
  // rises from 500 to 560.
  for (int s = 0; s <= 60; s += 10)
    points.push_back({at(s), 47.0 + s * 0.001, 8.0 - s * 0.002, 500.0 + s});
  // Positions now reach to 70 s while heights end at 60 s, which lets a test hit a time that has a
  // position but no GPS height.
  points.push_back({at(70), 47.07, 7.86, std::nullopt});
  return Fixtures::gpx(points);
}

// Each case merges a one-point workout with the same GPS track. The offset is added to the
// workout's time first and the track is then looked up at the moved time: 10:00:00 plus 5 s falls
// halfway between the points at 0 s and 10 s, giving latitude 47.005 and height 505.
TEST(Merge, TimesMoveAndPositionsComeFromTheTrack) {
  const struct {
    const char* name;
    std::optional<double> offset;
    std::string time;  // of the one track point and of the lap
    std::string moved;
    std::optional<Tcx::Position::t> position;
    std::optional<double> altitude;
  } cases[] = {
      {"no estimate: same instant, in UTC", std::nullopt, at(20), at(20),
       Tcx::Position::t{47.02, 7.96}, 520.0},
      {"a zone offset comes out in UTC", std::nullopt, "2020-06-01T12:00:20+02:00", at(20),
       Tcx::Position::t{47.02, 7.96}, 520.0},
      {"30 s later", 30.0, at(0), at(30), Tcx::Position::t{47.03, 7.94}, 530.0},
      {"30 s earlier", -30.0, at(50), at(20), Tcx::Position::t{47.02, 7.96}, 520.0},
      {"halfway between two GPS points: the means", 5.0, at(0), at(5),
       Tcx::Position::t{47.005, 7.99}, 505.0},
      {"inside the timed span, beyond the heights: own height", 0.0, at(65), at(65),
       Tcx::Position::t{47.065, 7.87}, 400.0},
      {"before the track: no position, own height", -1.0, at(0), "2020-06-01T09:59:59Z",
       std::nullopt, 400.0},
      {"after the track: no position, own height", 11.0, at(60), at(71), std::nullopt, 400.0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The workout's own height of 400 is below the GPS heights of 500 to 560, so the result shows
    // which source was used.
    const Tcx::t doc = Fixtures::tcx({{c.time, 400.0, full_point + other_fields}});
    const Tcx::t merged = Wendrel::merge(c.offset, doc, gps());
    const Tcx::Track_point::t& p = point(merged, 0);
    EXPECT_EQ(time_text(p.time), c.moved);
    // The fixture starts the lap at the first point's time, so both must move to the same instant.
    EXPECT_EQ(time_text(merged.activities[0].laps.head().start_time), c.moved);
    // The activity id is a time as well, but it keeps its value.
    EXPECT_EQ(merged.activities[0].id, doc.activities[0].id);
    // Stops the test on a mismatch, because the position is dereferenced below.
    ASSERT_EQ(p.position.has_value(), c.position.has_value());
    if (c.position) {
      // Interpolated values carry rounding errors, hence a tolerance instead of equality.
      EXPECT_NEAR(p.position->latitude, c.position->latitude, 1e-9);
      EXPECT_NEAR(p.position->longitude, c.position->longitude, 1e-9);
    }
    ASSERT_TRUE(p.altitude.has_value());
    EXPECT_NEAR(*p.altitude, *c.altitude, 1e-9);
    // Everything else as it was.
    const Tcx::Track_point::t& q = point(doc, 0);
    EXPECT_EQ(p.distance, q.distance);
    EXPECT_EQ(p.heart_rate, q.heart_rate);
    EXPECT_EQ(p.cadence, q.cadence);
    EXPECT_EQ(p.sensor_state, q.sensor_state);
  }
}

// Builds the expected document by hand from a copy of the input and compares the two as a whole,
// so a change to a field that isn't edited here shows up as a difference.
TEST(Merge, OnlyTimesPositionsAndHeightsChange) {
  const std::string text = Fixtures::tcx_document(Fixtures::tcx_activity(
      {{at(0), 400.0, other_fields}, {at(10), std::nullopt}, {at(90), std::nullopt}},
      "2020-06-01T12:00:00+02:00"));
  // Cuts off the closing root tag, adds an author element and closes the root again, since the
  // fixture has no author and the merge must keep one.
  const Tcx::t doc = Tcx::of_string(
      text.substr(0, text.size() - std::string("</TrainingCenterDatabase>").size()) +
      "<Author xsi:type=\"Application_t\"><Name>x</Name><Build><Version><VersionMajor>1</"
      "VersionMajor><VersionMinor>2</VersionMinor></Version></Build><LangID>EN</"
      "LangID><PartNumber>123-45678-90</PartNumber></Author></TrainingCenterDatabase>");
  const Tcx::t merged = Wendrel::merge(0.0, doc, gps());
  Tcx::t expected = doc;
  auto& lap = expected.activities[0].laps;
  // The lap is copied out, edited and put back below as a new one-element list.
  Tcx::Activity_lap::t l = lap.head();
  // 1591005600 is 2020-06-01T10:00:00Z; the three points lie 0, 10 and 90 seconds after it.
  l.start_time = Tcx::Timestamp::of_unix_time(1591005600.0);
  auto points = l.tracks[0].points.items();
  points[0].time = Tcx::Timestamp::of_unix_time(1591005600.0);
  points[0].position = Tcx::Position::t{47.0, 8.0};
  points[0].altitude = 500.0;
  points[1].time = Tcx::Timestamp::of_unix_time(1591005610.0);
  points[1].position = Tcx::Position::t{47.01, 7.98};
  points[1].altitude = 510.0;
  // 90 s is past the last GPS point at 70 s, and this point had no position before, so only its
  // time is set.
  points[2].time = Tcx::Timestamp::of_unix_time(1591005690.0);  // beyond: still no height
  l.tracks[0].points = List_ext::Non_empty::of_list(points);
  expected.activities[0].laps = List_ext::Non_empty::of_list(std::vector{l});
  EXPECT_EQ(merged, expected);
  // Checks the text too, so the id must keep its +02:00 form and not just its instant.
  EXPECT_EQ(Tcx::Timestamp::to_string(merged.activities[0].id), "2020-06-01T12:00:00+02:00");
}

// A GPS point without time can't be looked up by time, so the series are empty. Positions are then
// dropped, while the workout's heights stay, present or absent.
TEST(Merge, TrackWithoutTimesTakesAwayEveryPosition) {
  const Tcx::t doc = Fixtures::tcx({{at(0), 400.0, full_point}, {at(1), std::nullopt, full_point}});
  const Tcx::t merged = Wendrel::merge(0.0, doc, Fixtures::gpx({{std::nullopt, 1.0, 2.0, 3.0}}));
  EXPECT_EQ(point(merged, 0).position, std::nullopt);
  EXPECT_EQ(point(merged, 0).altitude, 400.0);
  EXPECT_EQ(point(merged, 1).position, std::nullopt);
  EXPECT_EQ(point(merged, 1).altitude, std::nullopt);
}

// The limit is 2147483647, the largest signed 32-bit count of seconds since 1970. The first time
// is one second past it before any move; the second sits on it and is pushed over by the offset.
// The two failures carry different reports.
TEST(Merge, TimesBeyondTheRangeFail) {
  const struct {
    const char* name;
    std::string time;
    double offset;
    std::string report;
  } cases[] = {
      {"a point after 2038-01-19T03:14:07Z", "2038-01-19T03:14:08Z", 0.0,
       "Unix.Unix_error(Unix.ERANGE, \"mktime\", \"\")"},
      {"moved beyond it", "2038-01-19T03:14:07Z", 1.0,
       "Unix.Unix_error(Unix.EINVAL, \"gmtime\", \"\")"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const Tcx::t doc = Fixtures::tcx({{c.time, 1.0}});
    try {
      Wendrel::merge(c.offset, doc, gps());
      // ADD_FAILURE records the failure and lets the remaining cases run, where FAIL would leave
      // the test.
      ADD_FAILURE() << "no failure";
    } catch (const Errors::error& e) {
      EXPECT_EQ(e.report(), c.report);
    }
  }
}

// Compares the merge with a plain Tcx::map over a transform put together here from the three GPS
// series.
TEST(Merge, IsTheTransformOverEveryItem) {
  // GPS times repeat (the lookups then depend on the search's probes), run
  // back in a later segment and leave out heights; the workout's times jump
  // back and forth and repeat too.
  std::string segments;
  // Part 0 runs from 0 to 80 s, part 1 covers the same times backwards and part 2 runs from 2 to
  // 82 s.
  for (int part = 0; part < 3; ++part) {
    std::vector<Fixtures::gpx_point> points;
    for (int s = 0; s <= 80; s += 4) {
      const int t = part == 1 ? 80 - s : s + part;
      // Every third point lacks a height, so the height table has other keys than the position
      // tables.
      std::optional<double> ele = s % 12 == 0 ? std::nullopt : std::optional(500.0 + t + part);
      // Adding the part makes repeated times differ in value: at 20 s the latitudes are 47.02 and
      // 48.02, so picking another duplicate changes the result.
      points.push_back({at(t), 47.0 + t * 0.001 + part, 8.0 - t * 0.002, ele});
    }
    segments += Fixtures::gpx_segment(points);
  }
  const Gpx::gpx gpx = Fixtures::gpx_of_text("<trk>" + segments + "</trk>");
  std::vector<Fixtures::tcx_point> points;
  // Odd seconds have an own height and even ones have none; 90 lies past the last GPS time of 82
  // s.
  for (int s : {3, 4, 4, 5, 9, 2, 40, 41, 41, 80, 81, 0, 16, 17, 60, 12, 12, 90})
    points.push_back({at(s), s % 2 ? std::optional(400.0) : std::nullopt, full_point});
  const Tcx::t doc = Tcx::of_string(
      Fixtures::tcx_document(Fixtures::tcx_activity(points) +
                             Fixtures::tcx_activity({points.rbegin(), points.rend()}, at(7))));
  for (std::optional<double> offset :
       {std::optional(0.0), std::optional(-3.0), std::optional(2.0), std::optional<double>()}) {
    // -99 is just the label for the case without an offset.
    SCOPED_TRACE(offset.value_or(-99.0));
    // A missing offset must act like an offset of zero.
    const Wendrel::transform f{offset.value_or(0.0), Tab_fun::of_array(Gpx_data::altitude(gpx)),
                               Tab_fun::of_array(Gpx_data::latitude(gpx)),
                               Tab_fun::of_array(Gpx_data::longitude(gpx))};
    const Tcx::t expected = Tcx::map(f, doc);
    EXPECT_EQ(Wendrel::merge(offset, doc, gpx), expected);
    // Merging from a document that is moved in must give the same result as merging from a const
    // one; the copy keeps doc usable for the next offset.
    Tcx::t given_up = doc;
    EXPECT_EQ(Wendrel::merge(offset, std::move(given_up), gpx), expected);
  }
}

}  // namespace

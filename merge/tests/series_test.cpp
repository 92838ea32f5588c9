// Series drawn from the workout and from the GPS track.
#include <gtest/gtest.h>

#include "errors/errors.hpp"
#include "merge/gpx_data.hpp"
#include "merge/tcx_data.hpp"
#include "merge/tests/fixtures.hpp"

namespace {

using Fixtures::at;
using series = std::vector<Tab_fun::entry>;
constexpr double t0 = 1591005600.0;  // 2020-06-01T10:00:00Z

// The expected pairs are Unix seconds and height, in the order of the points in the text. They are
// neither sorted nor freed of duplicates at this stage.
TEST(TcxData, AltitudesInDocumentOrder) {
  const struct {
    const char* name;
    std::string activities;
    series expected;
  } cases[] = {
      {"no altitude at all",
       Fixtures::tcx_activity(
           {{at(0)}, {at(1), std::nullopt, "<DistanceMeters>3</DistanceMeters>"}}),
       {}},
      {"a point without altitude gives no pair, its time is never converted",
       Fixtures::tcx_activity({{at(0), 500.0}, {"2040-01-01T00:00:00Z"}, {at(2), 502.5}}),
       {{t0, 500.0}, {t0 + 2, 502.5}}},
      {"equal times give two pairs",
       Fixtures::tcx_activity({{at(5), 1.0}, {at(5), 2.0}}),
       {{t0 + 5, 1.0}, {t0 + 5, 2.0}}},
      {"two activities, later first, stay as they stand",
       Fixtures::tcx_activity({{at(100), 7.0}}) + Fixtures::tcx_activity({{at(1), 8.0}}),
       {{t0 + 100, 7.0}, {t0 + 1, 8.0}}},
      {"a zone offset gives the UTC instant",
       Fixtures::tcx_activity({{"2020-06-01T12:00:03+02:00", -4.0}}),
       {{t0 + 3, -4.0}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Vector equality checks length, order and exact values; the heights used here come through
    // the text without loss.
    EXPECT_EQ(Tcx_data::altitude(Tcx::of_string(Fixtures::tcx_document(c.activities))), c.expected);
  }
}

// The same kind of late time that is harmless on a point without altitude fails here, because this
// point has one and its time must be converted. 2038-01-19T03:14:08Z is one second past the signed
// 32-bit limit.
TEST(TcxData, TimeBeyondTheRangeFailsWhenSelected) {
  const Tcx::t doc = Fixtures::tcx({{"2038-01-19T03:14:08Z", 1.0}});
  try {
    Tcx_data::altitude(doc);
    // FAIL leaves the test at once, which is fine as there is no further case to run.
    FAIL() << "no failure";
  } catch (const Errors::unix_error& e) {
    EXPECT_EQ(e.report(), "Unix.Unix_error(Unix.ERANGE, \"mktime\", \"\")");
  }
}

// The selector's result decides whether a point gives a pair. The second point has a height but no
// heart rate, so it must not appear.
TEST(TcxData, SelectorDecides) {
  const Tcx::t doc = Fixtures::tcx(
      {{at(0), std::nullopt, "<HeartRateBpm><Value>120</Value></HeartRateBpm>"}, {at(1), 3.0}});
  // The return type is spelled out because the two return statements have different types and
  // could not be deduced together.
  auto heart_rate = [](const Tcx::Track_point::t& p) -> std::optional<double> {
    if (p.heart_rate) return *p.heart_rate;
    return std::nullopt;
  };
  EXPECT_EQ(Tcx_data::map_track_points(heart_rate, doc), (series{{t0, 120.0}}));
}

// Each body is parsed once and read three times, once for each series. Times come out as Unix
// seconds, so 12:00:07+02:00 must give t0 + 7, not t0 + 7207.
TEST(GpxData, TrackPointsOnly) {
  const struct {
    const char* name;
    std::string body;
    // The three series are listed apart because their lengths can differ: a timed point without
    // elevation adds to latitude and longitude but not to altitude.
    series altitude, latitude, longitude;
  } cases[] = {
      {"no tracks", "", {}, {}, {}},
      {"waypoints and routes are not visited",
       "<wpt lat=\"1\" lon=\"2\"><ele>3</ele><time>" + at(0) +
           "</time></wpt><rte><rtept lat=\"1\" lon=\"2\"><ele>3</ele><time>" + at(0) +
           "</time></rtept></rte>",
       {},
       {},
       {}},
      {"a point without time gives nothing, one without elevation no altitude",
       "<trk>" +
           Fixtures::gpx_segment({{std::nullopt, 1.0, 2.0, 3.0},
                                  {at(1), 4.0, 5.0, std::nullopt},
                                  {at(2), 6.0, 7.0, 8.0}}) +
           "</trk>",
       {{t0 + 2, 8.0}},
       {{t0 + 1, 4.0}, {t0 + 2, 6.0}},
       {{t0 + 1, 5.0}, {t0 + 2, 7.0}}},
      {"segments and tracks in document order, earlier times after later ones",
       "<trk>" + Fixtures::gpx_segment({{at(10), 1.0, 1.0, 10.0}}) +
           Fixtures::gpx_segment({{at(5), 2.0, 2.0, 20.0}}) + "</trk><trk>" +
           Fixtures::gpx_segment({{at(1), 3.0, 3.0, 30.0}}) + "</trk>",
       {{t0 + 10, 10.0}, {t0 + 5, 20.0}, {t0 + 1, 30.0}},
       {{t0 + 10, 1.0}, {t0 + 5, 2.0}, {t0 + 1, 3.0}},
       {{t0 + 10, 1.0}, {t0 + 5, 2.0}, {t0 + 1, 3.0}}},
      {"a zone offset is applied once",
       "<trk>" + Fixtures::gpx_segment({{"2020-06-01T12:00:07+02:00", 1.0, 2.0, 3.0}}) + "</trk>",
       {{t0 + 7, 3.0}},
       {{t0 + 7, 1.0}},
       {{t0 + 7, 2.0}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const Gpx::gpx doc = Fixtures::gpx_of_text(c.body);
    // A failed EXPECT doesn't stop the case, so all three series are reported together.
    EXPECT_EQ(Gpx_data::altitude(doc), c.altitude);
    EXPECT_EQ(Gpx_data::latitude(doc), c.latitude);
    EXPECT_EQ(Gpx_data::longitude(doc), c.longitude);
  }
}

// Ties the combined reader to the three single ones, which the cases above check against
// written-out values.
TEST(GpxData, AllThreeInOnePassAreTheSeriesEachGives) {
  // Besides the empty document, the body mixes an untimed point, missing heights, a time repeated
  // across segments, an empty track and times that run back. It should give three altitudes but
  // five latitudes and longitudes.
  for (const std::string& body :
       {std::string(),
        "<trk>" +
            Fixtures::gpx_segment({{std::nullopt, 1.0, 2.0, 3.0},
                                   {at(9), 4.0, 5.0, std::nullopt},
                                   {at(2), 6.0, 7.0, 8.0}}) +
            Fixtures::gpx_segment({{at(2), -1.0, -2.0, -3.0}}) + "</trk><trk></trk><trk>" +
            Fixtures::gpx_segment({{at(1), 3.0, 3.0, 30.0}, {at(4), 0.5, 0.25, std::nullopt}}) +
            "</trk>"}) {
    const Gpx::gpx doc = Fixtures::gpx_of_text(body);
    // A single result holds the three series, each compared with its own reader for the same
    // document.
    const Gpx_data::track all = Gpx_data::all(doc);
    EXPECT_EQ(all.altitude, Gpx_data::altitude(doc));
    EXPECT_EQ(all.latitude, Gpx_data::latitude(doc));
    EXPECT_EQ(all.longitude, Gpx_data::longitude(doc));
  }
}

}  // namespace

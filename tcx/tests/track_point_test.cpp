/*
 * Reads Trackpoint fragments into records, prints records back to XML, and compares both with
 * expected values, which pins the reading rules and the exact output text. The read and print
 * helpers hand Tcx::Track_point::of_elem and to_elem to the shared doc_test functions, and the
 * reading and writing tests go through them. Failing input is checked by exception type and, in
 * the table of field failures, by message, which also fixes the order in which fields are
 * examined. The last test stands apart: it compares Tcx::format_float with the C library's %f over
 * fixed and generated doubles.
 */
#include "tcx/track_point.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <limits>
#include <string>
#include <vector>

#include "errors/errors.hpp"
#include "tcx/element.hpp"
#include "tcx/tests/doc_support.hpp"

namespace {

using doc_test::expect_failure;
using doc_test::ts;
using Tcx::Track_point::t;

t read(std::string_view text) { return doc_test::read(Tcx::Track_point::of_elem, text); }
std::string print(const t& p) {
  return doc_test::print(Tcx::Track_point::to_elem, "Trackpoint", p);
}

TEST(TrackPoint, TimeAloneLeavesEveryOptionalFieldAbsent) {
  const t p = read("<Trackpoint><Time>2014-05-01T10:00:00Z</Time></Trackpoint>");
  // The braces are positional: time, position, altitude, distance, heart rate, cadence, sensor
  // state, with an empty pair for nullopt. Moving a field in the record changes what these lists
  // mean.
  EXPECT_EQ(p, (t{ts("2014-05-01T10:00:00Z"), {}, {}, {}, {}, {}, {}}));
  EXPECT_EQ(print(p), "<Trackpoint>\n  <Time>2014-05-01T10:00:00Z</Time>\n</Trackpoint>");
}

TEST(TrackPoint, EmptyIsTheEpochAlone) {
  EXPECT_EQ(print(Tcx::Track_point::empty),
            "<Trackpoint>\n  <Time>1970-01-01T00:00:00Z</Time>\n</Trackpoint>");
}

// Children in any order, repeated, unknown, in other cases or prefixed, and
// attributes anywhere: the first child of each exact name is read, the rest
// is dropped, and the point is written in the fixed order.
TEST(TrackPoint, ReadsFirstChildOfEachNameAndWritesFixedOrder) {
  // The recognised children stand in the reverse of the output order, and the duplicates differ in
  // value: a reader that took the last match would give 5 for the altitude, 150 for the heart rate
  // and 2015 for the year.
  const t p = read(R"(<Trackpoint kind="x">
      <SensorState>Absent</SensorState>
      <Extensions><TPX><Speed>3.5</Speed></TPX></Extensions>
      <Cadence>80</Cadence>
      <HeartRateBpm xsi:type="HeartRateInBeatsPerMinute_t"><Value>140</Value><Value>150</Value></HeartRateBpm>
      <DistanceMeters>12.3456789</DistanceMeters>
      <AltitudeMeters>1e3</AltitudeMeters>
      <AltitudeMeters>5</AltitudeMeters>
      <Position><LongitudeDegrees>-0.5</LongitudeDegrees><LatitudeDegrees>51.25</LatitudeDegrees></Position>
      <Time>2014-05-01T10:00:00+02:00</Time>
      <Time>2015-05-01T10:00:00Z</Time>
      <altitudemeters>7</altitudemeters>
      <ns:Cadence>9</ns:Cadence>
    </Trackpoint>)");
  // The text 1e3 is accepted as a float and gives 1000.0. The distance keeps its full precision in
  // the record; the rounding to 12.345679 happens in the writer.
  EXPECT_EQ(p, (t{ts("2014-05-01T10:00:00+02:00"), Tcx::Position::t{51.25, -0.5}, 1000.0,
                  12.3456789, 140, 80, Tcx::Sensor_state::t::Absent}));
  EXPECT_EQ(print(p),
            "<Trackpoint>\n"
            "  <Time>2014-05-01T10:00:00+02:00</Time>\n"
            "  <Position>\n"
            "    <LatitudeDegrees>51.250000</LatitudeDegrees>\n"
            "    <LongitudeDegrees>-0.500000</LongitudeDegrees>\n"
            "  </Position>\n"
            "  <AltitudeMeters>1000.000000</AltitudeMeters>\n"
            "  <DistanceMeters>12.345679</DistanceMeters>\n"
            "  <HeartRateBpm>\n"
            "    <Value>140</Value>\n"
            "  </HeartRateBpm>\n"
            "  <Cadence>80</Cadence>\n"
            "  <SensorState>Absent</SensorState>\n"
            "</Trackpoint>");
}

TEST(TrackPoint, HeartRateWithoutValueIsAbsent) {
  const t p = read(
      "<Trackpoint><Time>2014-05-01T10:00:00Z</Time>"
      "<HeartRateBpm><value>140</value><Bpm>1</Bpm></HeartRateBpm></Trackpoint>");
  // Neither child is named exactly Value, so the heart rate becomes nullopt instead of failing,
  // and the element is left out on writing. A Value that is there but empty does fail, as the
  // table of field failures shows.
  EXPECT_EQ(p.heart_rate, std::nullopt);
  EXPECT_EQ(print(p), "<Trackpoint>\n  <Time>2014-05-01T10:00:00Z</Time>\n</Trackpoint>");
}

TEST(TrackPoint, NegativeAndPresentValuesAreWrittenWithTheirSign) {
  // A distance of 0.0 is present, not absent, so it must be written as 0.000000; the nullopt
  // position is the one field that leaves no element.
  const t p{ts("2014-05-01T10:00:00Z"),   std::nullopt, -0.5, 0.0, -1, -2,
            Tcx::Sensor_state::t::Present};
  EXPECT_EQ(print(p),
            "<Trackpoint>\n"
            "  <Time>2014-05-01T10:00:00Z</Time>\n"
            "  <AltitudeMeters>-0.500000</AltitudeMeters>\n"
            "  <DistanceMeters>0.000000</DistanceMeters>\n"
            "  <HeartRateBpm>\n"
            "    <Value>-1</Value>\n"
            "  </HeartRateBpm>\n"
            "  <Cadence>-2</Cadence>\n"
            "  <SensorState>Present</SensorState>\n"
            "</Trackpoint>");
}

// Put in front of a body so that the required Time is valid and the failure has to come from the
// other field.
constexpr const char* time_child = "<Time>2014-05-01T10:00:00Z</Time>";

TEST(TrackPoint, FailuresOfTheFields) {
  // Number text is taken whole: the leading blank in " 140", the trailing one in "12.5 " and the
  // decimal comma all fail instead of being trimmed or cut short. A missing Time gives the
  // "required" message, while an empty or blank one gives "hd".
  const struct {
    std::string body;
    std::string what;
  } cases[] = {
      {"<AltitudeMeters>1</AltitudeMeters>", "required attribute/element missing"},
      {"<Time/>", "hd"},
      {"<Time>\n  \n</Time>", "hd"},
      {std::string(time_child) + "<SensorState>present</SensorState>",
       "Tcx.Sensor_state.of_string"},
      {std::string(time_child) + "<Cadence>1.5</Cadence>", "int_of_string"},
      {std::string(time_child) + "<HeartRateBpm><Value> 140</Value></HeartRateBpm>",
       "int_of_string"},
      {std::string(time_child) + "<HeartRateBpm><Value></Value></HeartRateBpm>", "hd"},
      {std::string(time_child) + "<DistanceMeters>1,5</DistanceMeters>", "float_of_string"},
      {std::string(time_child) + "<AltitudeMeters>12.5 </AltitudeMeters>", "float_of_string"},
      {std::string(time_child) + "<Position><LatitudeDegrees>1</LatitudeDegrees></Position>",
       "required attribute/element missing"},
      // Examined from the last field to the first.
      {"<SensorState>bad</SensorState>", "Tcx.Sensor_state.of_string"},
      {"<DistanceMeters>x</DistanceMeters><Cadence>x</Cadence>", "int_of_string"},
      {"<Position/><AltitudeMeters>x</AltitudeMeters>", "float_of_string"},
      {"<Position/><Time>bad</Time>", "required attribute/element missing"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.body);
    // Where a body holds several faults, the message tells which field was examined first: a bad
    // Cadence wins over a bad DistanceMeters because the cadence is read before the distance.
    expect_failure<Errors::failure>([&] { read("<Trackpoint>" + c.body + "</Trackpoint>"); },
                                    c.what);
  }
}

TEST(TrackPoint, FailuresOfTheTimeAndOfValueElements) {
  // These faults throw types other than Errors::failure, so they cannot join the table above: a
  // blank in place of the T gives Errors::error, and an element where text is expected gives
  // Xml::Not_pcdata.
  expect_failure<Errors::error>(
      [] { read("<Trackpoint><Time>2014-05-01 10:00:00Z</Time></Trackpoint>"); });
  expect_failure<Xml::Not_pcdata>(
      [] { read("<Trackpoint><Time><T>2014-05-01T10:00:00Z</T></Time></Trackpoint>"); });
}

// The writers' "%f" must give printf's bytes; the fast formatter is checked
// against the C library over values that stress rounding and width.
TEST(TrackPoint, DoublesAreWrittenAsPrintfFixed) {
  // Negative zero must keep its sign, since %f prints -0.000000, and values such as 999999.9999995
  // lie at the edge of a carry that would add a digit.
  std::vector<double> values = {0.0,
                                -0.0,
                                0.5,
                                -0.5,
                                1.5,
                                2.5,
                                0.0000005,
                                0.0000015,
                                0.0000025,
                                -0.0000005,
                                0.00000049999999,
                                523.4567891,
                                12.3456789,
                                123.4,
                                1e15,
                                1e16 + 1,
                                -1e22,
                                1e300,
                                -std::numeric_limits<double>::max(),
                                std::numeric_limits<double>::min(),
                                std::numeric_limits<double>::denorm_min(),
                                9007199254740993.0,
                                0.1,
                                0.125,
                                999999.9999995,
                                -999999.9999995,
                                std::numeric_limits<double>::infinity(),
                                -std::numeric_limits<double>::infinity(),
                                std::numeric_limits<double>::quiet_NaN(),
                                -std::numeric_limits<double>::quiet_NaN()};
  // Halves at the sixth decimal, and a spread of magnitudes and signs.
  for (int i = -2000; i <= 2000; ++i) values.push_back(i * 0.0000005);
  // A xorshift generator with a fixed seed, so every run tests the same values. The state must not
  // start at zero, because the shifts and xors would then keep it at zero.
  std::uint64_t state = 0x9e3779b97f4a7c15u;
  for (int i = 0; i < 20000; ++i) {
    state ^= state << 13;
    state ^= state >> 7;
    state ^= state << 17;
    // The top 53 bits divided by 2^53 give an exact double in [0, 1).
    const double mantissa = static_cast<double>(state >> 11) / 9007199254740992.0;
    const int exponent = static_cast<int>(state % 80) - 40;
    values.push_back((state & 1 ? -1 : 1) * std::ldexp(mantissa, exponent));
    // Gives a multiple of 0.0000005 between 0 and 500, so odd multiples fall on or next to a half
    // in the sixth decimal: 3 / 2e6 is 0.0000015.
    values.push_back(std::round(mantissa * 1e9) / 2e6);
  }
  for (double x : values) {
    // The widest finite value has a sign, 309 digits, a point and six decimals, 317 characters in
    // all, so nothing is truncated.
    char expected[512];
    std::snprintf(expected, sizeof expected, "%f", x);
    ASSERT_EQ(Tcx::format_float(x), expected) << "for " << x;
  }
}

}  // namespace

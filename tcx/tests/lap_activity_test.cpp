/*
 * Checks how laps and activities are read from XML text and written back. Small helpers wrap a
 * body in a Lap or Activity element, the shared document helpers read and print it, and the tests
 * compare either the fields or the exact printed text. Together they fix what the reader accepts
 * in any order, what it drops, the one order the writer uses, and which error surfaces first when
 * several things are wrong. The activity tests reuse the lap fixtures, so a change to those texts
 * reaches both groups.
 */
#include <gtest/gtest.h>

#include <string>

#include "errors/errors.hpp"
#include "tcx/activity.hpp"
#include "tcx/activity_lap.hpp"
#include "tcx/tests/doc_support.hpp"

namespace {

using doc_test::expect_failure;
using doc_test::ts;
namespace Lap = Tcx::Activity_lap;
namespace Activity = Tcx::Activity;

Lap::t read_lap(std::string_view text) { return doc_test::read(Lap::of_elem, text); }
Activity::t read_activity(std::string_view text) { return doc_test::read(Activity::of_elem, text); }
// The writer is given the tag name, as the lap value itself does not hold it.
std::string print_lap(const Lap::t& lap) { return doc_test::print(Lap::to_elem, "Lap", lap); }
std::string print_activity(const Activity::t& a) {
  return doc_test::print(Activity::to_elem, "Activity", a);
}

constexpr std::string_view required =
    "<TotalTimeSeconds>600</TotalTimeSeconds><DistanceMeters>200.5</DistanceMeters>"
    "<Calories>12</Calories><Intensity>Active</Intensity><TriggerMethod>Manual</TriggerMethod>";

// Attributes are passed as raw text, so a test can misspell or repeat them; an empty attrs gives a
// lap with no start time.
std::string lap_text(std::string_view body,
                     std::string_view attrs = "StartTime=\"2014-05-01T10:00:00Z\"") {
  return "<Lap " + std::string(attrs) + ">" + std::string(body) + "</Lap>";
}

constexpr std::string_view minimal_lap_printed =
    "<Lap StartTime=\"2014-05-01T10:00:00Z\">\n"
    "  <TotalTimeSeconds>600.000000</TotalTimeSeconds>\n"
    "  <DistanceMeters>200.500000</DistanceMeters>\n"
    "  <Calories>12</Calories>\n"
    "  <Intensity>Active</Intensity>\n"
    "  <TriggerMethod>Manual</TriggerMethod>\n"
    "</Lap>";

TEST(Lap, RequiredFieldsAloneAreWrittenBackInOrder) {
  // The children stand in the reverse of the written order, so a writer that merely kept the input
  // order would fail the last check.
  const Lap::t lap = read_lap(lap_text(
      "<TriggerMethod>Manual</TriggerMethod><Intensity>Active</Intensity><Calories>12</Calories>"
      "<DistanceMeters>200.5</DistanceMeters><TotalTimeSeconds>600</TotalTimeSeconds>"));
  // The values are given by position, so they depend on the order of the fields in Lap::t. The
  // empty entries are maximum speed, the two heart rates, cadence, tracks and notes.
  EXPECT_EQ(lap, (Lap::t{ts("2014-05-01T10:00:00Z"),
                         600.0,
                         200.5,
                         std::nullopt,
                         12,
                         std::nullopt,
                         std::nullopt,
                         Tcx::Intensity::t::Active,
                         std::nullopt,
                         Tcx::Trigger_method::t::Manual,
                         {},
                         std::nullopt}));
  EXPECT_EQ(print_lap(lap), minimal_lap_printed);
}

TEST(Lap, StartTimeAttributeIsFoundWithoutRegardToCase) {
  // In the last case two attributes differ only in case and the first one is taken; the 2015 value
  // must not show up in the result.
  for (const char* attrs :
       {"starttime=\"2014-05-01T10:00:00Z\"", "STARTTIME=\"2014-05-01T10:00:00Z\"",
        "x=\"1\" StartTime=\"2014-05-01T10:00:00Z\" starttime=\"2015-01-01T00:00:00Z\""}) {
    SCOPED_TRACE(attrs);
    const Lap::t lap = read_lap(lap_text(required, attrs));
    EXPECT_EQ(lap.start_time, ts("2014-05-01T10:00:00Z"));
    EXPECT_EQ(print_lap(lap), minimal_lap_printed);
  }
}

TEST(Lap, EveryFieldInAnyOrderIsWrittenInTheFixedOrder) {
  // Several inputs here are meant to vanish or change: the second Notes, the Extensions and the
  // StartTime child are dropped, 1_000.5 is read as 1000.5, and the spaces before 60 are accepted.
  // Calories of -3 pass through, so the reader sets no lower bound of zero. Repeated Track
  // elements are all kept, in document order, even when other fields stand between them.
  const Lap::t lap = read_lap(lap_text(R"(
      <Notes>after &amp; before</Notes>
      <Notes>second</Notes>
      <Track><Trackpoint><Time>2014-05-01T10:00:01Z</Time></Trackpoint></Track>
      <TriggerMethod>HeartRate</TriggerMethod>
      <Cadence>85</Cadence>
      <Extensions><LX><AvgSpeed>3</AvgSpeed></LX></Extensions>
      <Intensity>Resting</Intensity>
      <MaximumHeartRateBpm><Value>170</Value></MaximumHeartRateBpm>
      <AverageHeartRateBpm><Value>150</Value></AverageHeartRateBpm>
      <Calories>-3</Calories>
      <Track><Trackpoint><Time>2014-05-01T10:00:02Z</Time></Trackpoint></Track>
      <MaximumSpeed>4.25</MaximumSpeed>
      <DistanceMeters>1_000.5</DistanceMeters>
      <TotalTimeSeconds>  60</TotalTimeSeconds>
      <StartTime>2000-01-01T00:00:00Z</StartTime>
  )"));
  EXPECT_EQ(lap.tracks.size(), 2u);
  // The entity is decoded on reading and must be escaped again on writing, or the printed lap
  // would not be well-formed XML.
  EXPECT_EQ(lap.notes, "after & before");
  EXPECT_EQ(print_lap(lap),
            "<Lap StartTime=\"2014-05-01T10:00:00Z\">\n"
            "  <TotalTimeSeconds>60.000000</TotalTimeSeconds>\n"
            "  <DistanceMeters>1000.500000</DistanceMeters>\n"
            "  <MaximumSpeed>4.250000</MaximumSpeed>\n"
            "  <Calories>-3</Calories>\n"
            "  <AverageHeartRateBpm>\n"
            "    <Value>150</Value>\n"
            "  </AverageHeartRateBpm>\n"
            "  <MaximumHeartRateBpm>\n"
            "    <Value>170</Value>\n"
            "  </MaximumHeartRateBpm>\n"
            "  <Intensity>Resting</Intensity>\n"
            "  <Cadence>85</Cadence>\n"
            "  <TriggerMethod>HeartRate</TriggerMethod>\n"
            "  <Track>\n"
            "    <Trackpoint>\n"
            "      <Time>2014-05-01T10:00:01Z</Time>\n"
            "    </Trackpoint>\n"
            "  </Track>\n"
            "  <Track>\n"
            "    <Trackpoint>\n"
            "      <Time>2014-05-01T10:00:02Z</Time>\n"
            "    </Trackpoint>\n"
            "  </Track>\n"
            "  <Notes>after &amp; before</Notes>\n"
            "</Lap>");
}

TEST(Lap, HeartRatesWithoutValueAreAbsent) {
  // A heart rate element with no Value child counts as absent and is not written back. That
  // differs from a Value with bad text, which fails in the next test.
  const Lap::t lap = read_lap(
      lap_text(std::string(required) +
               "<AverageHeartRateBpm><Bpm>1</Bpm></AverageHeartRateBpm><MaximumHeartRateBpm/>"));
  EXPECT_EQ(lap.average_heart_rate, std::nullopt);
  EXPECT_EQ(lap.maximum_heart_rate, std::nullopt);
  EXPECT_EQ(print_lap(lap), minimal_lap_printed);
}

TEST(Lap, Failures) {
  // One valid piece per required field, so a row can leave out or replace a single field and keep
  // the rest sound.
  const std::string total = "<TotalTimeSeconds>600</TotalTimeSeconds>";
  const std::string distance = "<DistanceMeters>200.5</DistanceMeters>";
  const std::string calories = "<Calories>12</Calories>";
  const std::string intensity = "<Intensity>Active</Intensity>";
  const std::string trigger = "<TriggerMethod>Manual</TriggerMethod>";
  // Rows with two faults show which check runs first. A missing trigger method is reported before
  // a bad intensity, a bad intensity before bad calories, and a bad total time before a bad start
  // time. With <Notes/><Track/> the notes fail first, giving "hd" and not the track's own error.
  // Reordering the reads in the lap reader would change these messages.
  const struct {
    std::string lap;
    std::string what;
  } cases[] = {
      {lap_text(required, ""), "required attribute/element missing"},
      {lap_text(std::string(required) + "<StartTime>2014-05-01T10:00:00Z</StartTime>", ""),
       "required attribute/element missing"},
      {lap_text(distance + calories + intensity + trigger), "required attribute/element missing"},
      {lap_text(total + calories + intensity + trigger), "required attribute/element missing"},
      {lap_text(total + distance + intensity + trigger), "required attribute/element missing"},
      {lap_text(total + distance + calories + trigger), "required attribute/element missing"},
      {lap_text(total + distance + calories + intensity), "required attribute/element missing"},
      {lap_text(total + distance + "<Calories>1.5</Calories>" + intensity + trigger),
       "int_of_string"},
      {lap_text(total + distance + calories + "<Intensity>active</Intensity>" + trigger),
       "Tcx.Intensity.of_string"},
      {lap_text(total + distance + calories + intensity +
                "<TriggerMethod>heartRate</TriggerMethod>"),
       "Tcx.Trigger_method.of_string"},
      {lap_text(std::string(required) + "<MaximumSpeed>fast</MaximumSpeed>"), "float_of_string"},
      {lap_text(std::string(required) + "<Cadence/>"), "hd"},
      {lap_text(std::string(required) +
                "<AverageHeartRateBpm><Value>x</Value></AverageHeartRateBpm>"),
       "int_of_string"},
      {lap_text(std::string(required) + "<Track><Trackpoint/></Track>"),
       "required attribute/element missing"},
      // Examined from the last field to the first.
      {lap_text(total + distance + calories + "<Intensity>x</Intensity>"),
       "required attribute/element missing"},
      {lap_text("<Notes/><Track/>"), "hd"},
      {lap_text(total + distance + "<Calories>x</Calories>" + "<Intensity>x</Intensity>" + trigger),
       "Tcx.Intensity.of_string"},
      {lap_text(
           "<TotalTimeSeconds>x</TotalTimeSeconds>" + distance + calories + intensity + trigger,
           "StartTime=\"bad\""),
       "float_of_string"},
  };
  for (const auto& c : cases) {
    // Many rows expect the same message, so the lap text itself is what tells them apart in a
    // failure report.
    SCOPED_TRACE(c.lap);
    expect_failure<Errors::failure>([&] { read_lap(c.lap); }, c.what);
  }
  // A track without points, examined before the trigger method.
  expect_failure<Errors::invalid_argument>([&] { read_lap(lap_text(total + "<Track/>")); },
                                           "List_ext.Non_empty.of_list");
  // A space in place of the T makes the timestamp unreadable. No message is passed, so the test
  // names just the error type.
  expect_failure<Errors::error>(
      [&] { read_lap(lap_text(required, "StartTime=\"2014-05-01 10:00:00Z\"")); });
}

TEST(Lap, EmptyIsTheEpochWithZeroFigures) {
  // Fields that may be absent are left out, while the required ones are printed even when zero, so
  // the text has the same elements as a minimal lap.
  EXPECT_EQ(print_lap(Lap::empty),
            "<Lap StartTime=\"1970-01-01T00:00:00Z\">\n"
            "  <TotalTimeSeconds>0.000000</TotalTimeSeconds>\n"
            "  <DistanceMeters>0.000000</DistanceMeters>\n"
            "  <Calories>0</Calories>\n"
            "  <Intensity>Active</Intensity>\n"
            "  <TriggerMethod>Manual</TriggerMethod>\n"
            "</Lap>");
}

// Works like lap_text, with a valid sport as the default; an empty attrs gives an activity without
// the attribute.
std::string activity_text(std::string_view body, std::string_view attrs = "Sport=\"Running\"") {
  return "<Activity " + std::string(attrs) + ">" + std::string(body) + "</Activity>";
}

// Built at start-up from required, which is constexpr and so is ready whatever the order of
// initialisation.
const std::string a_lap = lap_text(required);
constexpr std::string_view an_id = "<Id>2014-05-01T10:00:00Z</Id>";

TEST(Activity, EmptyIsOtherWithOneEmptyLap) {
  // An activity must hold at least one lap, so even the empty one carries an empty lap, indented
  // one level deeper than when printed alone.
  EXPECT_EQ(print_activity(Activity::empty),
            "<Activity Sport=\"Other\">\n"
            "  <Id>1970-01-01T00:00:00Z</Id>\n"
            "  <Lap StartTime=\"1970-01-01T00:00:00Z\">\n"
            "    <TotalTimeSeconds>0.000000</TotalTimeSeconds>\n"
            "    <DistanceMeters>0.000000</DistanceMeters>\n"
            "    <Calories>0</Calories>\n"
            "    <Intensity>Active</Intensity>\n"
            "    <TriggerMethod>Manual</TriggerMethod>\n"
            "  </Lap>\n"
            "</Activity>");
}

TEST(Activity, SportAttributeCaseAndValues) {
  // The third row shows that document order beats exact spelling: SPORT comes first, so Running
  // wins over the properly cased Sport. Only the attribute's name ignores case; its value does
  // not, so "running" becomes Other.
  const struct {
    const char* attrs;
    Tcx::Sport::t sport;
  } cases[] = {
      {"Sport=\"Running\"", Tcx::Sport::t::Running},
      {"sport=\"Biking\"", Tcx::Sport::t::Biking},
      {"SPORT=\"Running\" Sport=\"Biking\"", Tcx::Sport::t::Running},
      {"Sport=\"running\"", Tcx::Sport::t::Other},
      {"Sport=\"Swimming\"", Tcx::Sport::t::Other},
      {"Sport=\"\"", Tcx::Sport::t::Other},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.attrs);
    EXPECT_EQ(read_activity(activity_text(std::string(an_id) + a_lap, c.attrs)).sport, c.sport);
  }
  // An unknown sport is not remembered: Rowing is read as Other and written back as Other.
  const Activity::t other =
      read_activity(activity_text(std::string(an_id) + a_lap, "Sport=\"Rowing\""));
  // The opening tag is 24 characters long and the line break makes 25.
  EXPECT_EQ(print_activity(other).substr(0, 25), "<Activity Sport=\"Other\">\n");
}

TEST(Activity, EveryFieldInAnyOrderIsWrittenInTheFixedOrder) {
  // The raw strings are cut open to splice the required fields into both laps. Training, the Extra
  // attribute, the second Notes and the second Id are dropped, while Creator moves from first
  // place in the input to last in the output.
  const Activity::t a = read_activity(activity_text(
      R"(<Creator xsi:type="Device_t"><Name>Edge</Name><UnitId>5</UnitId><ProductID>7</ProductID>
           <Version><VersionMajor>1</VersionMajor><VersionMinor>2</VersionMinor></Version></Creator>
         <Notes>first</Notes><Notes>second</Notes>
         <Training VirtualPartner="false"/>
         <Lap StartTime="2014-05-01T10:00:00Z">)" +
          std::string(required) +
          R"(<Track><Trackpoint><Time>2014-05-01T10:00:01Z</Time></Trackpoint></Track>
           <Track><Trackpoint><Time>2014-05-01T10:00:02Z</Time></Trackpoint></Track></Lap>
         <Lap StartTime="2014-05-01T11:00:00Z">)" +
          std::string(required) + R"(</Lap>
         <Id>2014-05-01T10:00:00Z</Id><Id>2015-05-01T10:00:00Z</Id>)",
      "Sport=\"Biking\" Extra=\"1\""));
  ASSERT_EQ(a.laps.size(), 2u);
  // Tracks stay with the lap that contains them: two in the first and none in the second.
  EXPECT_EQ(a.laps.head().tracks.size(), 2u);
  EXPECT_TRUE(a.laps.items()[1].tracks.empty());
  EXPECT_EQ(a.notes, "first");
  EXPECT_EQ(print_activity(a),
            "<Activity Sport=\"Biking\">\n"
            "  <Id>2014-05-01T10:00:00Z</Id>\n"
            "  <Lap StartTime=\"2014-05-01T10:00:00Z\">\n"
            "    <TotalTimeSeconds>600.000000</TotalTimeSeconds>\n"
            "    <DistanceMeters>200.500000</DistanceMeters>\n"
            "    <Calories>12</Calories>\n"
            "    <Intensity>Active</Intensity>\n"
            "    <TriggerMethod>Manual</TriggerMethod>\n"
            "    <Track>\n"
            "      <Trackpoint>\n"
            "        <Time>2014-05-01T10:00:01Z</Time>\n"
            "      </Trackpoint>\n"
            "    </Track>\n"
            "    <Track>\n"
            "      <Trackpoint>\n"
            "        <Time>2014-05-01T10:00:02Z</Time>\n"
            "      </Trackpoint>\n"
            "    </Track>\n"
            "  </Lap>\n"
            "  <Lap StartTime=\"2014-05-01T11:00:00Z\">\n"
            "    <TotalTimeSeconds>600.000000</TotalTimeSeconds>\n"
            "    <DistanceMeters>200.500000</DistanceMeters>\n"
            "    <Calories>12</Calories>\n"
            "    <Intensity>Active</Intensity>\n"
            "    <TriggerMethod>Manual</TriggerMethod>\n"
            "  </Lap>\n"
            "  <Notes>first</Notes>\n"
            "  <Creator xsi:type=\"Device_t\">\n"
            "    <Name>Edge</Name>\n"
            "    <UnitId>5</UnitId>\n"
            "    <ProductID>7</ProductID>\n"
            "    <Version>\n"
            "      <VersionMajor>1</VersionMajor>\n"
            "      <VersionMinor>2</VersionMinor>\n"
            "    </Version>\n"
            "  </Creator>\n"
            "</Activity>");
}

TEST(Activity, Failures) {
  const std::string id(an_id);
  // An empty what marks a row whose error is of another type, Errors::error, and whose message is
  // not compared; the date without a time is such a row.
  const struct {
    std::string activity;
    std::string what;
  } cases[] = {
      {activity_text(id + a_lap, ""), "required attribute/element missing"},
      {activity_text(id + a_lap + "<Sport>Running</Sport>", ""),
       "required attribute/element missing"},
      {activity_text(a_lap), "required attribute/element missing"},
      {activity_text("<Id>2014-05-01</Id>" + a_lap), ""},
      {activity_text(id + a_lap + "<Notes/>"), "hd"},
      {activity_text(id + a_lap + "<Creator><Name>x</Name></Creator>"), "Tcx.Source.of_elem"},
      // Examined from the last field to the first.
      {activity_text("<Creator/><Notes/>"), "Tcx.Source.of_elem"},
      {activity_text("<Notes/>"), "hd"},
      {activity_text(lap_text("")), "required attribute/element missing"},
  };
  // The later rows carry several faults and show the order of the checks: the creator fails before
  // the notes, and empty notes fail before the missing laps and Id are noticed.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.activity);
    if (c.what.empty())
      expect_failure<Errors::error>([&] { read_activity(c.activity); });
    else
      expect_failure<Errors::failure>([&] { read_activity(c.activity); }, c.what);
  }
  // Laps are counted among the direct children under the exact name, so neither a lap inside a
  // Laps wrapper nor a lower-case lap helps. The last text also lacks the sport, yet the empty lap
  // list is what gets reported, so laps are checked before it.
  for (const std::string& text :
       {activity_text(id), activity_text(id + "<Laps>" + a_lap + "</Laps>"),
        activity_text(id + "<lap/>", "")}) {
    SCOPED_TRACE(text);
    expect_failure<Errors::invalid_argument>([&] { read_activity(text); },
                                             "List_ext.Non_empty.of_list");
  }
}

}  // namespace

/*
 * Checks how a Track element is read and written: its direct Trackpoint children become a
 * non-empty list in document order, and everything else inside the element is dropped. Reading
 * fails when no such child is found or when one of the points is itself faulty.
 */
#include "tcx/track.hpp"

#include <gtest/gtest.h>

#include <string>

#include "errors/errors.hpp"
#include "tcx/tests/doc_support.hpp"

namespace {

using doc_test::expect_failure;
using doc_test::ts;

Tcx::Track::t read(std::string_view text) { return doc_test::read(Tcx::Track::of_elem, text); }

TEST(Track, PointsKeepTheirOrderAndOthersAreDropped) {
  // The times run 02, 00, 01, so a reader that sorted the points by time would be caught.
  const Tcx::Track::t track = read(R"(<Track id="1">
      <Trackpoint><Time>2014-05-01T10:00:02Z</Time></Trackpoint>
      <Lap/>
      some text
      <Trackpoint><Time>2014-05-01T10:00:00Z</Time></Trackpoint>
      <trackpoint><Time>2014-05-01T10:00:09Z</Time></trackpoint>
      <ns:Trackpoint><Time>2014-05-01T10:00:09Z</Time></ns:Trackpoint>
      <Trackpoint><Time>2014-05-01T10:00:01Z</Time></Trackpoint>
    </Track>)");
  // Stops the test on a wrong count, since the lines below index three items.
  ASSERT_EQ(track.points.size(), 3u);
  EXPECT_EQ(track.points.items()[0].time, ts("2014-05-01T10:00:02Z"));
  EXPECT_EQ(track.points.items()[1].time, ts("2014-05-01T10:00:00Z"));
  EXPECT_EQ(track.points.items()[2].time, ts("2014-05-01T10:00:01Z"));
  EXPECT_EQ(doc_test::print(Tcx::Track::to_elem, "Track", track),
            "<Track>\n"
            "  <Trackpoint>\n"
            "    <Time>2014-05-01T10:00:02Z</Time>\n"
            "  </Trackpoint>\n"
            "  <Trackpoint>\n"
            "    <Time>2014-05-01T10:00:00Z</Time>\n"
            "  </Trackpoint>\n"
            "  <Trackpoint>\n"
            "    <Time>2014-05-01T10:00:01Z</Time>\n"
            "  </Trackpoint>\n"
            "</Track>");
}

TEST(Track, WithoutDirectTrackpointFails) {
  // These tracks hold a point one level too deep, one in another case, or none; none of them
  // counts, so the list is empty and its constructor throws.
  for (const char* text : {"<Track/>",
                           "<Track><Track><Trackpoint><Time>2014-05-01T10:00:00Z</Time>"
                           "</Trackpoint></Track></Track>",
                           "<Track><trackpoint><Time>2014-05-01T10:00:00Z</Time></trackpoint>"
                           "<Trackpoints/></Track>"}) {
    SCOPED_TRACE(text);
    expect_failure<Errors::invalid_argument>([&] { read(text); }, "List_ext.Non_empty.of_list");
  }
}

TEST(Track, AFaultyPointFailsTheTrack) {
  // One valid point does not save the track: the second lacks its Time, and the point reader's own
  // message reaches the caller.
  expect_failure<Errors::failure>(
      [] {
        read(
            "<Track><Trackpoint><Time>2014-05-01T10:00:00Z</Time></Trackpoint>"
            "<Trackpoint><Cadence>1</Cadence></Trackpoint></Track>");
      },
      "required attribute/element missing");
}

}  // namespace

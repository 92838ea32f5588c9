/*
 * Builds TCX and GPX test documents by joining strings and parsing the result, so a test can state
 * its points as brace lists and still work on parsed values. Point structs become an activity or a
 * segment, and that text is then wrapped into a whole document. Tests that need several
 * activities, segments or tracks join the pieces themselves before parsing. Text goes in
 * unescaped, so strings passed in must already be valid XML.
 */
#pragma once
// Small documents for the merge tests, written as text and read by the
// project's own readers.
#include <optional>
#include <string>
#include <vector>

#include "gpx/gpx.hpp"
#include "tcx/tcx.hpp"
#include "xml/xml.hpp"

namespace Fixtures {

struct tcx_point {
  std::string time;
  std::optional<double> altitude = std::nullopt;
  std::string extra = "";  // more children, as text
};

// One activity with one lap (starting at the first point) and one track.
inline std::string tcx_activity(const std::vector<tcx_point>& points,
                                const std::string& id = "2020-06-01T10:00:00Z") {
  // The lap start is copied from the first point, so the list must hold at least one point.
  std::string s = "<Activity Sport=\"Biking\"><Id>" + id + "</Id><Lap StartTime=\"" +
                  points.front().time +
                  "\"><TotalTimeSeconds>60</TotalTimeSeconds><DistanceMeters>100</"
                  "DistanceMeters><Calories>5</Calories><Intensity>Active</"
                  "Intensity><TriggerMethod>Manual</TriggerMethod><Track>";
  for (const auto& p : points) {
    s += "<Trackpoint><Time>" + p.time + "</Time>";
    // std::to_string writes six decimals, so 502.5 becomes 502.500000 and finer digits would be
    // lost.
    if (p.altitude) s += "<AltitudeMeters>" + std::to_string(*p.altitude) + "</AltitudeMeters>";
    s += p.extra + "</Trackpoint>";
  }
  return s + "</Track></Lap></Activity>";
}

inline std::string tcx_document(const std::string& activities) {
  return "<TrainingCenterDatabase><Activities>" + activities +
         "</Activities></TrainingCenterDatabase>";
}

inline Tcx::t tcx(const std::vector<tcx_point>& points) {
  return Tcx::of_string(tcx_document(tcx_activity(points)));
}

struct gpx_point {
  std::optional<std::string> time;
  double lat = 0.0, lon = 0.0;
  std::optional<double> ele = std::nullopt;
};

inline std::string gpx_segment(const std::vector<gpx_point>& points) {
  std::string s = "<trkseg>";
  for (const auto& p : points) {
    // Six decimals also hold for coordinates: tests should use values that survive this, such as
    // 47.005.
    s += "<trkpt lat=\"" + std::to_string(p.lat) + "\" lon=\"" + std::to_string(p.lon) + "\">";
    if (p.ele) s += "<ele>" + std::to_string(*p.ele) + "</ele>";
    if (p.time) s += "<time>" + *p.time + "</time>";
    s += "</trkpt>";
  }
  return s + "</trkseg>";
}

inline Gpx::gpx gpx_of_text(const std::string& body) {
  Xml::tree tree = Xml::parse_string("<gpx version=\"1.1\" creator=\"test\">" + body + "</gpx>");
  return Gpx::of_xml(tree.root());
}

inline Gpx::gpx gpx(const std::vector<gpx_point>& points) {
  return gpx_of_text("<trk>" + gpx_segment(points) + "</trk>");
}

// "2020-06-01T10:00:00Z" plus `seconds` (0 <= seconds < a day).
inline std::string at(int seconds, const std::string& day = "2020-06-01") {
  // For example, 70 seconds gives 10:01:10: 70 / 60 % 60 is 1 and 70 % 60 is 10.
  char buf[96];
  std::snprintf(buf, sizeof buf, "%sT%02d:%02d:%02dZ", day.c_str(), 10 + seconds / 3600,
                seconds / 60 % 60, seconds % 60);
  return buf;
}

}  // namespace Fixtures

// Every GPX recording in the shared folder reads, or fails with one of the
// program's own failures; those that read survive a write and a second read.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "errors/errors.hpp"
#include "gpx/gpx.hpp"
#include "xml/xml.hpp"

namespace {

using namespace Gpx;

// What a write keeps of a double: 12 significant digits.
double twelve_digits(double x) {
  char buf[40];
  std::snprintf(buf, sizeof buf, "%.12g", x);
  return std::strtod(buf, nullptr);
}
void norm(double& x) { x = twelve_digits(x); }
void norm(std::optional<double>& x) {
  if (x) norm(*x);
}
// ... and of a time: whole seconds of the written local time.
void norm(std::optional<date_time>& t) {
  if (!t) return;
  const double z = t->zone_offset.value_or(0.0);
  t->unix_time = std::trunc(t->unix_time + z) - z;
}
void norm(wpt& p) {
  norm(p.lat);
  norm(p.lon);
  norm(p.time);
  for (std::optional<double>* x :
       {&p.ele, &p.magvar, &p.geoidheight, &p.vdop, &p.hdop, &p.pdop, &p.ageofdgpsdata})
    norm(*x);
}
void norm(gpx& d) {
  if (d.metadata) {
    norm(d.metadata->time);
    if (d.metadata->bounds) {
      bounds& b = *d.metadata->bounds;
      for (double* x : {&b.minlat, &b.minlon, &b.maxlat, &b.maxlon}) norm(*x);
    }
  }
  for (wpt& p : d.wpt) norm(p);
  for (rte& r : d.rte)
    for (wpt& p : r.rtept) norm(p);
  for (trk& t : d.trk)
    for (trkseg& s : t.trkseg)
      for (wpt& p : s.trkpt) norm(p);
}

std::vector<std::filesystem::path> recordings() {
  std::vector<std::filesystem::path> out;
  const std::filesystem::path dir = std::filesystem::path(WENDREL_SHARED_DIR) / "realdata" / "gpx";
  if (!std::filesystem::is_directory(dir)) return out;
  for (const auto& e : std::filesystem::directory_iterator(dir))
    if (e.is_regular_file()) out.push_back(e.path());
  std::sort(out.begin(), out.end());
  return out;
}

TEST(Recordings, read_or_fail_cleanly_and_survive_a_round_trip) {
  const std::vector<std::filesystem::path> files = recordings();
  if (files.empty()) GTEST_SKIP() << "no recordings";
  // The one known refusal: a hexadecimal character reference, which the XML
  // reader does not take.
  const std::map<std::string, bool> known_refused = {{"runalyze_break-between-trkseg.gpx", true}};
  for (const auto& path : files) {
    const std::string name = path.filename().string();
    SCOPED_TRACE(name);
    std::optional<gpx> doc;
    try {
      doc = of_xml(Xml::parse_file(path.string()));
      std::size_t points = 0;
      for (const trk& t : doc->trk)
        for (const trkseg& s : t.trkseg) points += s.trkpt.size();
      std::printf("%s: read, %zu tracks, %zu track points, %zu waypoints, %zu routes\n",
                  name.c_str(), doc->trk.size(), points, doc->wpt.size(), doc->rte.size());
    } catch (const Errors::error& e) {
      std::printf("%s: refused, %s\n", name.c_str(), e.report().c_str());
    }
    if (known_refused.count(name)) {
      EXPECT_FALSE(doc) << "now reads";
      continue;
    }
    if (!doc) continue;
    gpx expected = *doc;
    norm(expected);
    EXPECT_EQ(of_xml(to_xml(*doc)), expected);
  }
}

}  // namespace

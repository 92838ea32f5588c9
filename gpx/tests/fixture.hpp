/*
 * Pairs one GPX text with the records that reading it must give, so a test can parse full_text,
 * read it and compare the result with full_expected() by ==. The two are separate literals with
 * nothing tying them together, so a change to a value in one needs the same change in the other.
 * Fields that are easily swapped hold different values, such as hdop 1.25, vdop 2.5 and pdop 3.75,
 * so a mix-up in the reader shows as a difference. The definitions are inline, which lets several
 * test sources include the header without clashing at link time.
 */
#pragma once
// A document holding every field of every record, as text and as records.
#include <string>

#include "gpx/gpx.hpp"
#include "xml/xml.hpp"

namespace Fixture {

using namespace Gpx;

// Every field of every record, each with a value of its own.
inline const char* const full_text = R"(<?xml version="1.0"?>
<gpx version="1.1" creator="maker" xmlns="http://www.topografix.com/GPX/1/1">
  <metadata>
    <name>Outing</name>
    <desc>Two
lines</desc>
    <author>
      <name>Ann</name>
      <email id="ann" domain="example.org"/>
      <link href="http://a/1"><text>one</text></link>
      <link href="http://a/2"/>
    </author>
    <copyright author="Ann"><year>2013</year><license>CC</license></copyright>
    <link href="http://m/1"><text>m1</text><type>text/html</type></link>
    <link href="http://m/2"/>
    <time>2013-05-12T10:00:00+02:00</time>
    <keywords>hills</keywords>
    <bounds minlat="47.5" minlon="8.25" maxlat="48" maxlon="-0.5"/>
    <extensions><meta a="1">m</meta></extensions>
  </metadata>
  <wpt lat="47.1" lon="8.2">
    <ele>500.5</ele>
    <time>2013-05-12T10:20:30Z</time>
    <magvar>1.5</magvar>
    <geoidheight>48.25</geoidheight>
    <name>Top</name>
    <cmt>c</cmt>
    <desc>d</desc>
    <src>s</src>
    <link href="http://w/1"/>
    <link href="http://w/2"><type>t</type></link>
    <sym>Flag</sym>
    <type>peak</type>
    <fix>dgps</fix>
    <sat>7</sat>
    <hdop>1.25</hdop>
    <vdop>2.5</vdop>
    <pdop>3.75</pdop>
    <ageofdgpsdata>4</ageofdgpsdata>
    <dgpsid>12</dgpsid>
    <extensions><w>1</w></extensions>
  </wpt>
  <rte>
    <name>R</name><cmt>rc</cmt><desc>rd</desc><src>rs</src>
    <link href="http://r/1"/>
    <number>-1</number>
    <type>road</type>
    <extensions><r/></extensions>
    <rtept lat="1" lon="2"/>
    <rtept lat="3" lon="4"><fix>none</fix></rtept>
  </rte>
  <trk>
    <name>T</name><cmt>tc</cmt><desc>td</desc><src>ts</src>
    <link href="http://t/1"/>
    <number>3</number>
    <type>ride</type>
    <extensions><t/></extensions>
    <trkseg>
      <trkpt lat="47.5" lon="8.5"><ele>400</ele><time>2013-05-12T10:20:30.5+02:00</time></trkpt>
      <trkpt lat="47.6" lon="8.6"/>
      <extensions><s>1</s></extensions>
    </trkseg>
    <trkseg/>
  </trk>
  <extensions><g>end</g></extensions>
</gpx>)";

// Builds the expected value of an "extensions" field by parsing the element as a document of its
// own, so that the element is the root of the tree. The result shares nothing with a tree parsed
// from full_text, so a match in a test rests on the content of the two elements and not on where
// they are stored.
inline Xml::tree ext_of(const std::string& text) { return Xml::parse_string(text); }

// Times are given as the UTC instant plus the offset in seconds. The metadata time 10:00:00+02:00
// is 08:00:00 UTC, hence 1368345600 with 7200, while the waypoint's 10:20:30Z is 1368354030 with
// offset 0. The first track point's 10:20:30.5+02:00 is 7200 seconds before 10:20:30.5 UTC, hence
// 1368346830.5. The author has two links in the text but one here, as a person keeps the first
// only, and the self-closing trkseg still counts as a second, empty segment.
inline Gpx::gpx full_expected() {
  // Designated initializers must follow the order in which the fields are declared, not the order
  // of the elements in the text. That is why a point here has time before ele and vdop before
  // hdop, and why a route's extensions come before its points.
  return gpx{
      .version = "1.1",
      .creator = "maker",
      .metadata =
          metadata{
              .name = "Outing",
              .desc = "Two\nlines",
              .author = person{.name = "Ann",
                               .email = email{.id = "ann", .domain = "example.org"},
                               .link = Gpx::link{.href = "http://a/1", .text = "one", .type = {}}},
              .copyright = copyright{.author = "Ann", .year = 2013, .license = "CC"},
              .link = {Gpx::link{.href = "http://m/1", .text = "m1", .type = "text/html"},
                       Gpx::link{.href = "http://m/2", .text = {}, .type = {}}},
              .time = date_time{1368345600, 7200},
              .keywords = "hills",
              .bounds = bounds{.minlat = 47.5, .minlon = 8.25, .maxlat = 48, .maxlon = -0.5},
              .extensions = ext_of(R"(<extensions><meta a="1">m</meta></extensions>)"),
          },
      .wpt = {wpt{
          .lat = 47.1,
          .lon = 8.2,
          .time = date_time{1368354030, 0},
          .ele = 500.5,
          .magvar = 1.5,
          .geoidheight = 48.25,
          .name = "Top",
          .cmt = "c",
          .desc = "d",
          .src = "s",
          .link = {Gpx::link{.href = "http://w/1", .text = {}, .type = {}},
                   Gpx::link{.href = "http://w/2", .text = {}, .type = "t"}},
          .sym = "Flag",
          .type = "peak",
          .fix = fix::Fix_dgps,
          .sat = 7,
          .vdop = 2.5,
          .hdop = 1.25,
          .pdop = 3.75,
          .ageofdgpsdata = 4,
          .dgpsid = 12,
          .extensions = ext_of("<extensions><w>1</w></extensions>"),
      }},
      .rte = {rte{
          .name = "R",
          .cmt = "rc",
          .desc = "rd",
          .src = "rs",
          .link = {Gpx::link{.href = "http://r/1", .text = {}, .type = {}}},
          .number = -1,
          .type = "road",
          .extensions = ext_of("<extensions><r/></extensions>"),
          .rtept = {wpt{.lat = 1, .lon = 2}, wpt{.lat = 3, .lon = 4, .fix = fix::Fix_none}},
      }},
      .trk = {trk{
          .name = "T",
          .cmt = "tc",
          .desc = "td",
          .src = "ts",
          .link = {Gpx::link{.href = "http://t/1", .text = {}, .type = {}}},
          .number = 3,
          .type = "ride",
          .extensions = ext_of("<extensions><t/></extensions>"),
          .trkseg = {trkseg{.trkpt = {wpt{.lat = 47.5,
                                          .lon = 8.5,
                                          .time = date_time{1368346830.5, 7200},
                                          .ele = 400},
                                      wpt{.lat = 47.6, .lon = 8.6}},
                            .extensions = ext_of("<extensions><s>1</s></extensions>")},
                     trkseg{}},
      }},
      .extensions = ext_of("<extensions><g>end</g></extensions>"),
  };
}

}  // namespace Fixture

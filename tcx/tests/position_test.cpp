/*
 * Checks how a latitude and longitude pair is read from an XML element and written back. The two
 * helpers wrap the whole path, from text through parser to value and from value through builder to
 * text, so the tests compare plain strings and values. Reading accepts the children in either
 * order, while writing has one fixed order and six decimals.
 */
#include "tcx/position.hpp"

#include <gtest/gtest.h>

#include <string>

#include "errors/errors.hpp"
#include "errors/tests/expect_error.hpp"

namespace {

using Errors::testing::expect_error;

Tcx::Position::t read(std::string_view xml) {
  return Tcx::Position::of_elem(Xml::parse_string(xml).root());
}

std::string write(const Tcx::Position::t& p) {
  Xml::builder b;
  // The node is made inside the builder, so it has to exist before finish consumes the builder and
  // makes the node the root.
  const Xml::node e = Tcx::Position::to_elem(b, "Position", p);
  return Xml::to_string_fmt(std::move(b).finish(e).root());
}

TEST(Position, ReadsEitherOrderAndWritesLatitudeFirst) {
  const Tcx::Position::t expected{47.5, -122.25};
  EXPECT_EQ(read("<Position><LatitudeDegrees>47.5</LatitudeDegrees>"
                 "<LongitudeDegrees>-122.25</LongitudeDegrees></Position>"),
            expected);
  // Attributes and unknown children are skipped, and the first of two equal children wins:
  // latitude is 47.5, not 1.
  const auto p = read(
      "<Position a='1'><Other/><LongitudeDegrees>-122.25</LongitudeDegrees>"
      "<LatitudeDegrees>47.5</LatitudeDegrees><LatitudeDegrees>1</LatitudeDegrees></Position>");
  EXPECT_EQ(p, expected);
  EXPECT_EQ(write(p),
            "<Position>\n"
            "  <LatitudeDegrees>47.500000</LatitudeDegrees>\n"
            "  <LongitudeDegrees>-122.250000</LongitudeDegrees>\n"
            "</Position>");
  // No range check.
  const auto far = read(
      "<Position><LatitudeDegrees>200.0</LatitudeDegrees>"
      "<LongitudeDegrees>0</LongitudeDegrees></Position>");
  EXPECT_EQ(far, (Tcx::Position::t{200.0, 0.0}));
  EXPECT_NE(write(far).find("<LatitudeDegrees>200.000000</LatitudeDegrees>"), std::string::npos);
}

TEST(Position, Failures) {
  // An absent child and an empty one fail differently: the first reports a missing element, the
  // second "hd". A bad latitude with no longitude at all reports the missing element, because
  // longitude is looked up first.
  const struct {
    std::string_view xml;
    std::string_view failure;
  } cases[] = {
      {"<Position><LatitudeDegrees>47.5</LatitudeDegrees></Position>",
       "required attribute/element missing"},
      {"<Position><LongitudeDegrees>1</LongitudeDegrees></Position>",
       "required attribute/element missing"},
      {"<Position><LatitudeDegrees>4</LatitudeDegrees><LongitudeDegrees/></Position>", "hd"},
      // Longitude is read first, so its fault is the one reported.
      {"<Position><LatitudeDegrees>x</LatitudeDegrees>"
       "<LongitudeDegrees>1 </LongitudeDegrees></Position>",
       "float_of_string"},
      {"<Position><LatitudeDegrees>x</LatitudeDegrees></Position>",
       "required attribute/element missing"},
      {"<Position><LatitudeDegrees>x</LatitudeDegrees>"
       "<LongitudeDegrees>1</LongitudeDegrees></Position>",
       "float_of_string"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.xml));
    expect_error([&] { read(c.xml); }, c.failure);
  }
}

}  // namespace

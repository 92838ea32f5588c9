/*
 * Checks how records touch the XML tree and how numbers become text. The first tests parse small
 * documents and run the child, attribute and text readers on them, covering missing, duplicate and
 * wrongly shaped input. The middle ones build elements through a builder and compare the printed
 * result. The number tests set independent routes against each other: the integer path for doubles
 * against std::to_chars, and the streaming writer against the tree writer followed by the printer.
 * A mismatch there means the two routes disagree, whichever one is at fault.
 */
#include "tcx/element.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "errors/tests/expect_error.hpp"
#include "numbers/numbers.hpp"

namespace {

using Errors::testing::expect_error;

TEST(Element, ChildElemMatchesNamesExactly) {
  const Xml::tree t = Xml::parse_string(
      "<Track>some text<trackpoint/><ns:Trackpoint/><Trackpoint n='1'/><Trackpoint "
      "n='2'/></Track>");
  const Xml::node root = t.root();
  const auto first = Tcx::child_elem(root, "Trackpoint");
  ASSERT_TRUE(first);
  // The text, the lowercase name and the prefixed name all come earlier in the document, so
  // getting "1" shows that each was passed over and that the search stopped at the first exact
  // match.
  EXPECT_EQ(first->attrib("n"), "1");
  EXPECT_FALSE(Tcx::child_elem(root, "trackpoint ").has_value());
  EXPECT_FALSE(Tcx::child_elem(root, "Lap").has_value());
  EXPECT_EQ(Tcx::children(root, "Trackpoint").size(), 2u);
  EXPECT_EQ(Tcx::children(root, "ns:Trackpoint").size(), 1u);
  EXPECT_TRUE(Tcx::children(root, "Lap").empty());
  EXPECT_TRUE(Tcx::is_elem("Track", root));
  EXPECT_FALSE(Tcx::is_elem("track", root));
  // is_elem asks is_element() before it reads the tag, so a text node gives false rather than a
  // failure, even when its text equals the name.
  EXPECT_FALSE(Tcx::is_elem("some text", root.children()[0]));
  // A text node is no parent.
  EXPECT_THROW(Tcx::child_elem(root.children()[0], "x"), Xml::Not_element);
}

TEST(Element, Attrib) {
  const Xml::tree t =
      Xml::parse_string("<Lap starttime='a' STARTTIME='b' xsi:Type='c' Other='d'/>");
  // Both spellings match without regard to case, so document order decides and 'a' wins over 'b'.
  EXPECT_EQ(Tcx::attrib(t.root(), "StartTime"), "a");
  EXPECT_EQ(Tcx::attrib(t.root(), "XSI:TYPE"), "c");
  // The prefix is part of the compared name: "type" has 4 characters and "xsi:Type" 8, so the
  // length check already rejects it.
  EXPECT_FALSE(Tcx::attrib(t.root(), "type").has_value());
  const Xml::tree u = Xml::parse_string("<Lap STARTTIME='b'/>");
  EXPECT_EQ(Tcx::attrib(u.root(), "StartTime"), "b");
}

TEST(Element, ChildPcdata) {
  const Xml::tree t = Xml::parse_string(
      "<Lap>\n"
      "  <Notes>first</Notes><Notes>second</Notes>\n"
      "  <Calories>350</Calories>\n"
      "  <Empty/><EmptyPair></EmptyPair><Blank>  \n  </Blank>\n"
      "  <Nested><Value>1</Value></Nested>\n"
      "  <Indented>\n    350\n  </Indented>\n"
      "  <IndentedDouble>\n  12.5\n</IndentedDouble>\n"
      "  <Trailing>12.5 </Trailing>\n"
      "</Lap>");
  const Xml::node lap = t.root();
  EXPECT_EQ(Tcx::child_pcdata(lap, "Notes"), "first");
  EXPECT_EQ(Tcx::child_pcdata(lap, "Calories"), "350");
  EXPECT_FALSE(Tcx::child_pcdata(lap, "Missing").has_value());
  // All three reach the empty-children branch of child_pcdata. For Blank this also pins the
  // parser: text made only of blanks leaves no text node behind.
  for (const char* name : {"Empty", "EmptyPair", "Blank"}) {
    SCOPED_TRACE(name);
    expect_error<Errors::failure>([&] { Tcx::child_pcdata(lap, name); }, "hd");
  }
  EXPECT_THROW(Tcx::child_pcdata(lap, "Nested"), Xml::Not_pcdata);

  // Texts reach the number rules untrimmed.
  const auto indented = Tcx::child_pcdata(lap, "Indented");
  // The parser has dropped the line feed after the opening tag and the last, blank line, but the
  // indentation survives. The integer rule refuses those leading blanks while the float rule below
  // accepts them; a trailing blank fails there too.
  EXPECT_EQ(indented, "    350");
  expect_error<Errors::failure>([&] { Numbers::int_of_string(*indented); }, "int_of_string");
  EXPECT_EQ(Numbers::float_of_string(*Tcx::child_pcdata(lap, "IndentedDouble")), 12.5);
  expect_error<Errors::failure>(
      [&] { Numbers::float_of_string(*Tcx::child_pcdata(lap, "Trailing")); }, "float_of_string");
}

TEST(Element, Require) {
  EXPECT_EQ(Tcx::require(std::optional<int>(3)), 3);
  expect_error<Errors::failure>([] { Tcx::require(std::optional<int>()); },
                                "required attribute/element missing");
}

TEST(Element, Writers) {
  Xml::builder b;
  const Xml::node notes = Tcx::to_elem(b, Tcx::identity, "Notes", std::string());
  ASSERT_EQ(notes.children().size(), 1u);
  EXPECT_TRUE(notes.children()[0].is_pcdata());
  EXPECT_EQ(notes.children()[0].pcdata(), "");
  EXPECT_TRUE(notes.attributes().empty());

  const Xml::node hr =
      Tcx::to_nested_elem(b, Tcx::format_int, "HeartRateBpm", "Value", std::int64_t{150});
  std::vector<Xml::node> kids{hr};
  // An absent value must leave the vector untouched, so the expected text has no Cadence element,
  // not an empty one.
  Tcx::push_elem_opt(kids, b, Tcx::format_float, "Cadence", std::optional<double>());
  Tcx::push_elem_opt(kids, b, Tcx::format_float, "Altitude", std::optional<double>(-1.5));
  const Xml::node point = b.element("Point", kids);
  // finish consumes the builder, so every node has to be made before this call. The Notes element
  // was never attached to the point and therefore does not print.
  const Xml::tree t = std::move(b).finish(point);
  EXPECT_EQ(Xml::to_string_fmt(t.root()),
            "<Point>\n"
            "  <HeartRateBpm>\n"
            "    <Value>150</Value>\n"
            "  </HeartRateBpm>\n"
            "  <Altitude>-1.500000</Altitude>\n"
            "</Point>");
}

// float_text takes an exact integer path for most doubles: it must give
// to_chars' text for every kind of value, ties at the sixth decimal included.
TEST(Element, FastFloatTextIsToCharsText) {
  // 9007199254740991 is 2^53 - 1, the largest value fixed6 handles (k is 0). From 2^53 on k is
  // negative, fixed6 returns null and put_float falls back to to_chars, as it does for infinities
  // and NaN. The smallest doubles have k = 1074 and take the branch that rounds straight to zero.
  std::vector<double> values = {0.0,
                                -0.0,
                                0.0078125,  // 7812.5 millionths: a tie, kept even
                                0.0234375,  // 23437.5: a tie, rounded up to even
                                -0.0078125,
                                1.0 / 3.0,
                                0.5e-6,
                                1.5e-6,
                                9007199254740991.0,
                                9007199254740992.0,
                                9007199254740993.0,
                                -9007199254740991.5,
                                std::numeric_limits<double>::denorm_min(),
                                std::numeric_limits<double>::min(),
                                std::numeric_limits<double>::max(),
                                std::numeric_limits<double>::infinity(),
                                -std::numeric_limits<double>::infinity(),
                                std::numeric_limits<double>::quiet_NaN()};
  // Every tie a millionth apart with a short binary fraction, and its neighbours.
  for (int i = -5000; i <= 5000; ++i) {
    const double tie = std::ldexp(static_cast<double>(2 * i + 1), -7) * 1e-4;
    // An odd multiple of 1/128 is an odd multiple of 7812.5 millionths, so each is a true tie: i =
    // 1 gives 3/128 = 0.0234375. The adjacent doubles pushed below lie just off the tie and must
    // round to their own side, whatever the parity.
    const double exact = static_cast<double>(2 * i + 1) / 128.0;
    for (double x : {tie, exact}) {
      values.push_back(x);
      values.push_back(std::nextafter(x, 1e300));
      values.push_back(std::nextafter(x, -1e300));
    }
  }
  // A xorshift generator with a fixed start, so each run tests the same values and a failure can
  // be repeated. The state must not be zero, since zero would only yield zero again.
  std::uint64_t state = 0x2545f4914f6cdd1du;
  for (int i = 0; i < 200000; ++i) {
    state ^= state << 13;
    state ^= state >> 7;
    state ^= state << 17;
    double any;
    // Taking the raw bits as a double spreads the values over all exponents, with infinities and
    // NaN possible.
    std::memcpy(&any, &state, sizeof any);
    values.push_back(any);
    values.push_back(static_cast<double>(state % 100000000) / 100.0);
    // A 53-bit integer, which a double holds exactly, scaled by 2^-80 to 2^9: the results run from
    // far below a millionth to beyond 2^53, on both sides of the fallback.
    values.push_back(
        std::ldexp(static_cast<double>(state >> 11), static_cast<int>(state % 90) - 80));
  }
  for (double x : values) {
    // Comparing texts rather than numbers lets NaN equal itself and tells -0.0 from 0.0.
    ASSERT_EQ(Tcx::float_text(x).view(), Tcx::float_text_slow(x).view()) << "for " << x;
  }
}

// The text writer takes number texts straight into its output: for every
// kind of value, the longest included, it must print what the printer prints
// of the built elements.
TEST(Element, NumberLeavesStreamAsPrinted) {
  const double floats[] = {0.0,
                           -0.0,
                           47.3123456,
                           -1.5,
                           9007199254740993.0,
                           1e300,
                           -std::numeric_limits<double>::max(),
                           std::numeric_limits<double>::denorm_min(),
                           std::numeric_limits<double>::infinity(),
                           std::numeric_limits<double>::quiet_NaN()};
  // The minimum takes 20 characters with its sign, exactly int_room. Among the doubles, the
  // negated maximum takes 317 of the 320 in float_room.
  const std::int64_t ints[] = {0, -7, std::numeric_limits<std::int64_t>::min(),
                               std::numeric_limits<std::int64_t>::max()};
  // Generic over the writer, so the same calls pick the leaf_float and leaf_int overloads of
  // whichever writer is passed.
  const auto write = [&](auto& w) {
    w.open("Numbers");
    for (double x : floats) Tcx::leaf_float(w, "Float", x);
    for (std::int64_t x : ints) Tcx::nested_int(w, "Int", "Value", x);
    w.close();
  };
  Xml::builder b;
  Xml::element_writer tree(b);
  write(tree);
  std::string streamed;
  Xml::text_writer text(streamed);
  write(text);
  EXPECT_EQ(streamed, Xml::to_string_fmt(tree.result()));
  // As the outermost element, the text ends with the number's.
  for (double x : floats) {
    // The leading mark shows that the writer appends after existing text, and the exact comparison
    // that none of the room reserved for the number stays in the output.
    std::string alone = "|";
    Xml::text_writer w(alone);
    Tcx::leaf_float(w, "F", x);
    EXPECT_EQ(alone, "|<F>" + Tcx::format_float(x) + "</F>");
  }
}

TEST(Element, NumberTexts) {
  EXPECT_EQ(Tcx::format_float(47.5), "47.500000");
  // This is -0.4 millionths, which rounds to zero; the sign is taken from the sign bit before the
  // digits are written, so it stays.
  EXPECT_EQ(Tcx::format_float(-0.0000004), "-0.000000");
  EXPECT_EQ(Tcx::format_float(1e20), "100000000000000000000.000000");
  // 301 integer digits, then the point and six decimals.
  EXPECT_EQ(Tcx::format_float(1e300).size(), 301u + 7u);
  // The minimum is written as a subtraction because 9223372036854775808 alone does not fit a
  // signed 64-bit literal.
  EXPECT_EQ(Tcx::format_int(-9223372036854775807 - 1), "-9223372036854775808");
  EXPECT_EQ(Tcx::format_int(0), "0");
}

}  // namespace

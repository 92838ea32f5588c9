/*
 * Checks the reading and writing of a value that is either a device or an application, along with
 * the version, build and part number it contains. The xsi:type attribute selects the kind when it
 * names one exactly; otherwise the children decide, and an application wins when both kinds fit.
 * Reading takes children in any order shown here, and writing puts them in field order, so a round
 * trip is compared as values and not as text. The shared child strings at the top feed most of the
 * kind tests, so a change to them affects several expectations at once.
 */
#include "tcx/source.hpp"

#include <gtest/gtest.h>

#include <string>

#include "errors/errors.hpp"
#include "errors/tests/expect_error.hpp"

namespace {

using Errors::testing::expect_error;

// The parsed document is a temporary that ends with the return statement, so the value returned
// must not refer into it.
Tcx::Source::t read(std::string_view xml) {
  return Tcx::Source::of_elem(Xml::parse_string(xml).root());
}

std::string write(const Tcx::Source::t& s) {
  Xml::builder b;
  const Xml::node e = Tcx::Source::to_elem(b, "Creator", s);
  return Xml::to_string_fmt(std::move(b).finish(e).root());
}

// Deliberately out of field order, with a second Name and an unknown Junk element, so a successful
// read also shows that the first Name wins and strangers are skipped. BuildMajor is left out to
// exercise an absent optional field.
const char* const device_children =
    "<ProductID>1018</ProductID>"
    "<Version><BuildMinor>0</BuildMinor><VersionMinor>30</VersionMinor>"
    "<VersionMajor>3</VersionMajor></Version>"
    "<Name>Forerunner 310XT</Name><Name>second</Name><Junk>1</Junk>"
    "<UnitId>3844458219</UnitId>";

// The Version sits inside Build here, whereas a device has it as a direct child; joining both
// strings therefore gives an element that can be read as either kind.
const char* const application_children =
    "<Name>Training Center</Name>"
    "<Build><Version><VersionMajor>3</VersionMajor><VersionMinor>6</VersionMinor>"
    "<BuildMajor>5</BuildMajor><BuildMinor>0</BuildMinor></Version>"
    "<Type>Release</Type><Time>Dec  4 2012, 10:11:12</Time><Builder>sqa</Builder></Build>"
    "<LangID>EN</LangID><PartNumber>006-A0123-00</PartNumber>";

// Puts attrs directly after the tag name, so a non-empty attrs must begin with a blank.
std::string creator(std::string_view attrs, std::string_view children) {
  return "<Creator" + std::string(attrs) + ">" + std::string(children) + "</Creator>";
}

// The empty third version field is the absent BuildMajor; the 0 after it is a BuildMinor that is
// present, and the two must stay distinct.
const Tcx::Device::t expected_device{"Forerunner 310XT", 3844458219, 1018, {3, 30, {}, 0}};

TEST(Source, DeviceReadsAndWritesInFieldOrder) {
  const Tcx::Source::t s = read(creator(" xsi:type=\"Device_t\"", device_children));
  ASSERT_TRUE(std::holds_alternative<Tcx::Device::t>(s));
  EXPECT_EQ(std::get<Tcx::Device::t>(s), expected_device);
  EXPECT_EQ(write(s),
            "<Creator xsi:type=\"Device_t\">\n"
            "  <Name>Forerunner 310XT</Name>\n"
            "  <UnitId>3844458219</UnitId>\n"
            "  <ProductID>1018</ProductID>\n"
            "  <Version>\n"
            "    <VersionMajor>3</VersionMajor>\n"
            "    <VersionMinor>30</VersionMinor>\n"
            "    <BuildMinor>0</BuildMinor>\n"
            "  </Version>\n"
            "</Creator>");
  // The text written differs from the text read, since order is normalised and extra children are
  // dropped, but the value survives.
  EXPECT_EQ(read(write(s)), s);
}

TEST(Source, ApplicationReadsAndWritesInFieldOrder) {
  const Tcx::Source::t s = read(creator(" xsi:type='Application_t'", application_children));
  const Tcx::Application::t expected{
      "Training Center",
      {{3, 6, 5, 0}, Tcx::Build_type::t::Release, "Dec  4 2012, 10:11:12", "sqa"},
      "EN",
      {"006", "A0123", "00"}};
  ASSERT_TRUE(std::holds_alternative<Tcx::Application::t>(s));
  EXPECT_EQ(std::get<Tcx::Application::t>(s), expected);
  EXPECT_EQ(write(s),
            "<Creator xsi:type=\"Application_t\">\n"
            "  <Name>Training Center</Name>\n"
            "  <Build>\n"
            "    <Version>\n"
            "      <VersionMajor>3</VersionMajor>\n"
            "      <VersionMinor>6</VersionMinor>\n"
            "      <BuildMajor>5</BuildMajor>\n"
            "      <BuildMinor>0</BuildMinor>\n"
            "    </Version>\n"
            "    <Type>Release</Type>\n"
            "    <Time>Dec  4 2012, 10:11:12</Time>\n"
            "    <Builder>sqa</Builder>\n"
            "  </Build>\n"
            "  <LangID>EN</LangID>\n"
            "  <PartNumber>006-A0123-00</PartNumber>\n"
            "</Creator>");
  EXPECT_EQ(read(write(s)), s);

  // Optional build fields absent write nothing.
  const Tcx::Application::t bare{"x", {{1, 2, {}, {}}, {}, {}, {}}, "", {"", "", ""}};
  // LangID and PartNumber are not optional, so they are written even when empty: three empty parts
  // still give the two hyphens of "--".
  EXPECT_EQ(write(bare),
            "<Creator xsi:type=\"Application_t\">\n"
            "  <Name>x</Name>\n"
            "  <Build>\n"
            "    <Version>\n"
            "      <VersionMajor>1</VersionMajor>\n"
            "      <VersionMinor>2</VersionMinor>\n"
            "    </Version>\n"
            "  </Build>\n"
            "  <LangID></LangID>\n"
            "  <PartNumber>--</PartNumber>\n"
            "</Creator>");
}

TEST(Source, KindChoice) {
  const std::string both = std::string(device_children) + application_children;
  // Complete as a device, but the lower-case part number makes the application reading fail, so an
  // unnamed kind falls back to the device.
  const std::string bad_part_number =
      std::string(device_children) +
      "<Build><Version><VersionMajor>3</VersionMajor><VersionMinor>6</VersionMinor></Version>"
      "</Build><LangID>EN</LangID><PartNumber>abc-defgh-ij</PartNumber>";
  // Same idea with the build type: "release" is refused because the names are matched with their
  // case, which again leaves the device.
  const std::string lower_type =
      std::string(device_children) +
      "<Build><Version><VersionMajor>3</VersionMajor><VersionMinor>6</VersionMinor></Version>"
      "<Type>release</Type></Build><LangID>EN</LangID><PartNumber>006-A0123-00</PartNumber>";
  // Fits neither kind: a device needs a Version and an application needs a Build.
  const std::string no_version = "<Name>n</Name><UnitId>1</UnitId><ProductID>2</ProductID>";
  // The attribute name is matched without regard to case, its value exactly. An unrecognised value
  // such as 'device_t' or 'ns:Device_t' acts as if no kind were named. With two matching
  // attributes the first counts, so 'Other' hides the later 'Device_t' and the children decide. A
  // plain "type" without its prefix is ignored.
  const struct {
    std::string_view attrs;
    std::string children;
    bool device;
  } cases[] = {
      {" XSI:TYPE='Device_t'", both, true},
      {" Xsi:Type='Application_t'", both, false},
      {"", device_children, true},
      {"", both, false},
      {" xsi:type='device_t'", both, false},
      {" xsi:type='Device_t '", device_children, true},
      {" xsi:type='ns:Device_t'", device_children, true},
      {" xsi:type='Other' XSI:TYPE='Device_t'", both, false},
      {"", bad_part_number, true},
      {"", lower_type, true},
      {" type='Device_t'", both, false},
  };
  for (const auto& c : cases) {
    const std::string xml = creator(c.attrs, c.children);
    SCOPED_TRACE(xml);
    EXPECT_EQ(std::holds_alternative<Tcx::Device::t>(read(xml)), c.device);
  }

  // A named kind is read as that kind alone, and its failure is the one reported.
  const std::string app_children_without_unit = std::string(application_children) +
                                                "<ProductID>1</ProductID><Version><VersionMajor>"
                                                "1</VersionMajor><VersionMinor>0</VersionMinor>"
                                                "</Version>";
  // When no kind is named, the faults of both attempts are replaced by the single
  // "Tcx.Source.of_elem", even where one attempt hit a more specific error, as with the empty
  // UnitId. The "1 " row shows that the UnitId text is converted before the missing ProductID is
  // noticed.
  const struct {
    std::string xml;
    std::string_view failure;
  } failures[] = {
      {creator(" xsi:type='Device_t'", app_children_without_unit),
       "required attribute/element missing"},
      {creator(" xsi:type='Application_t'", lower_type), "Tcx.Build_type.of_string"},
      {creator(" xsi:type='Application_t'", device_children), "required attribute/element missing"},
      {creator(" xsi:type='Device_t'", "<Name>n</Name><UnitId>1 </UnitId>"), "int_of_string"},
      {creator("", no_version), "Tcx.Source.of_elem"},
      {creator(" xsi:type='Device'", no_version), "Tcx.Source.of_elem"},
      {creator("", "<Name>n</Name><UnitId/>"), "Tcx.Source.of_elem"},
      {creator("", ""), "Tcx.Source.of_elem"},
  };
  for (const auto& c : failures) {
    SCOPED_TRACE(c.xml);
    expect_error([&] { read(c.xml); }, c.failure);
  }
}

TEST(Source, UnitIdIsSixtyFourBits) {
  // 4294967297 is 2^32 + 1 and would come back as 1 if cut to 32 bits. Hexadecimal input may fill
  // all 64 bits, so sixteen F digits read as -1; output is decimal in every row.
  const struct {
    std::string_view text;
    std::int64_t value;
    std::string_view written;
  } cases[] = {
      {"4294967297", 4294967297, "4294967297"},
      {"-5", -5, "-5"},
      {"0x1F", 31, "31"},
      {"9223372036854775807", 9223372036854775807, "9223372036854775807"},
      {"0xFFFFFFFFFFFFFFFF", -1, "-1"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    const std::string xml = "<Creator><Name>n</Name><UnitId>" + std::string(c.text) +
                            "</UnitId><ProductID>2</ProductID><Version><VersionMajor>1"
                            "</VersionMajor><VersionMinor>0</VersionMinor></Version></Creator>";
    const Tcx::Source::t s = read(xml);
    // No kind is named and there is no Build, so the element is read as a device; std::get would
    // throw if it were not.
    EXPECT_EQ(std::get<Tcx::Device::t>(s).unit_id, c.value);
    EXPECT_NE(write(s).find("<UnitId>" + std::string(c.written) + "</UnitId>"), std::string::npos);
  }
  // ProductID keeps the 31-bit rule.
  expect_error(
      [] {
        // The empty Version would fail too, but with the missing-element message, so
        // "int_of_string" shows that ProductID is converted first and that too large a number is
        // refused instead of wrapped.
        Tcx::Device::of_elem(
            Xml::parse_string("<D><Name>n</Name><UnitId>1</UnitId><ProductID>4294967297"
                              "</ProductID><Version/></D>")
                .root());
      },
      "int_of_string");
}

TEST(Source, PartNumbers) {
  // The parts hold at most 3, 5 and 2 characters and each may be empty. Reading stops once the
  // last part is full or meets a character it does not take, and the rest is ignored:
  // "006-A0123-001" gives "00" as its last part and is written back without the final 1.
  const struct {
    std::string_view text;
    Tcx::Part_number::t value;
    std::string_view written;
  } cases[] = {
      {"006-A0123-00", {"006", "A0123", "00"}, "006-A0123-00"},
      {"006-A0123-00X", {"006", "A0123", "00"}, "006-A0123-00"},
      {"006-A0123-001", {"006", "A0123", "00"}, "006-A0123-00"},
      {"--", {"", "", ""}, "--"},
      {"006-A0123-", {"006", "A0123", ""}, "006-A0123-"},
      {"Z--9 trailing", {"Z", "", "9"}, "Z--9"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    const auto p = Tcx::Part_number::of_string(c.text);
    EXPECT_EQ(p, c.value);
    EXPECT_EQ(Tcx::Part_number::to_string(p), c.written);
  }
  // In these texts a wrong character stands where a hyphen or a part is expected. In
  // "0061-A0123-00" the first part stops after three characters, so the 1 is met in place of the
  // hyphen.
  for (const char* text :
       {"0061-A0123-00", "006-A01234-00", "abc-defgh-ij", " 006-A0123-00", "006_A0123-00"}) {
    SCOPED_TRACE(text);
    EXPECT_THROW(Tcx::Part_number::of_string(text), Errors::scan_failure);
  }
  // These texts match as far as they go but end before the second hyphen, which is a different
  // exception from a wrong character.
  for (const char* text : {"006-A0123", "006", ""}) {
    SCOPED_TRACE(text);
    EXPECT_THROW(Tcx::Part_number::of_string(text), Errors::end_of_input);
  }
}

TEST(Source, VersionAndBuildFields) {
  const auto v = Tcx::Version::of_elem(
      Xml::parse_string("<Version a='1'><VersionMinor>2</VersionMinor><BuildMinor>-4</BuildMinor>"
                        "<VersionMajor>0x10</VersionMajor><VersionMajor>9</VersionMajor></Version>")
          .root());
  // The first VersionMajor wins, and 0x10 becomes 16; the base is not kept, so it is written in
  // decimal below. The absent BuildMajor stays empty and produces no element.
  EXPECT_EQ(v, (Tcx::Version::t{16, 2, {}, -4}));
  Xml::builder b;
  const Xml::node e = Tcx::Version::to_elem(b, "Version", v);
  EXPECT_EQ(Xml::to_string_fmt(std::move(b).finish(e).root()),
            "<Version>\n"
            "  <VersionMajor>16</VersionMajor>\n"
            "  <VersionMinor>2</VersionMinor>\n"
            "  <BuildMinor>-4</BuildMinor>\n"
            "</Version>");

  // An optional field may be absent but not malformed: the bad BuildMajor is an error, not an
  // empty value. A leading plus sign is refused, although a minus sign is accepted above.
  const struct {
    std::string_view xml;
    std::string_view failure;
  } failures[] = {
      {"<Version><VersionMinor>2</VersionMinor></Version>", "required attribute/element missing"},
      {"<Version><VersionMajor>+1</VersionMajor><VersionMinor>2</VersionMinor></Version>",
       "int_of_string"},
      {"<Version><VersionMajor>1</VersionMajor><VersionMinor/></Version>", "hd"},
      {"<Version><VersionMajor>1</VersionMajor><VersionMinor>2</VersionMinor>"
       "<BuildMajor>x</BuildMajor></Version>",
       "int_of_string"},
  };
  for (const auto& c : failures) {
    SCOPED_TRACE(c.xml);
    expect_error([&] { Tcx::Version::of_elem(Xml::parse_string(c.xml).root()); }, c.failure);
  }
  // An element where text is expected raises its own exception type. VersionMinor is missing as
  // well, so this also shows that the major number is read first.
  EXPECT_THROW(
      Tcx::Version::of_elem(
          Xml::parse_string("<Version><VersionMajor><x/></VersionMajor></Version>").root()),
      Xml::Not_pcdata);
  // Type alone is not enough: Version is the required part of a build, while the others may be
  // absent.
  expect_error(
      [] { Tcx::Build::of_elem(Xml::parse_string("<Build><Type>Release</Type></Build>").root()); },
      "required attribute/element missing");
}

}  // namespace

/*
 * Checks the conversions between the enumerations and their texts. Values are sent to text and
 * back, near-miss spellings must fail with the name of the reader that refused them, and the sport
 * reader is tested apart because it maps unknown text to a value instead of failing.
 */
#include "tcx/enums.hpp"

#include <gtest/gtest.h>

#include <string>

#include "errors/errors.hpp"
#include "errors/tests/expect_error.hpp"

namespace {

using Errors::testing::expect_error;

// The readers and writers come in as callables, so one loop serves every enumeration whatever its
// type. E is deduced from the braced list, so the values in one call must share a type.
template <class E, class F, class G>
void round_trip(std::initializer_list<E> values, F of_string, G to_string) {
  for (const E v : values) {
    SCOPED_TRACE(std::string(to_string(v)));
    EXPECT_EQ(of_string(to_string(v)), v);
  }
}

TEST(Enums, RoundTrip) {
  using namespace Tcx;
  round_trip({Sensor_state::t::Present, Sensor_state::t::Absent}, Sensor_state::of_string,
             Sensor_state::to_string);
  round_trip({Intensity::t::Active, Intensity::t::Resting}, Intensity::of_string,
             Intensity::to_string);
  round_trip({Trigger_method::t::Manual, Trigger_method::t::Distance, Trigger_method::t::Location,
              Trigger_method::t::Time, Trigger_method::t::HeartRate},
             Trigger_method::of_string, Trigger_method::to_string);
  round_trip({Sport::t::Running, Sport::t::Biking, Sport::t::Other}, Sport::of_string,
             Sport::to_string);
  round_trip(
      {Build_type::t::Internal, Build_type::t::Alpha, Build_type::t::Beta, Build_type::t::Release},
      Build_type::of_string, Build_type::to_string);
  // A round trip cannot notice a misspelling shared by both directions, so these two texts are
  // pinned literally.
  EXPECT_EQ(Trigger_method::to_string(Trigger_method::t::HeartRate), "HeartRate");
  EXPECT_EQ(Sport::to_string(Sport::t::Other), "Other");
}

TEST(Enums, OnlyExactTextsRead) {
  using namespace Tcx;
  const struct {
    std::string_view text;
    // Lambdas without captures convert to this pointer type, and dropping their results lets
    // readers of different enumerations share one table.
    void (*read)(std::string_view);
    std::string_view failure;
  } cases[] = {
      {"present", [](std::string_view s) { Sensor_state::of_string(s); },
       "Tcx.Sensor_state.of_string"},
      {"", [](std::string_view s) { Sensor_state::of_string(s); }, "Tcx.Sensor_state.of_string"},
      {"ACTIVE", [](std::string_view s) { Intensity::of_string(s); }, "Tcx.Intensity.of_string"},
      {" Manual", [](std::string_view s) { Trigger_method::of_string(s); },
       "Tcx.Trigger_method.of_string"},
      {"Manual ", [](std::string_view s) { Trigger_method::of_string(s); },
       "Tcx.Trigger_method.of_string"},
      {"heartrate", [](std::string_view s) { Trigger_method::of_string(s); },
       "Tcx.Trigger_method.of_string"},
      {"release", [](std::string_view s) { Build_type::of_string(s); }, "Tcx.Build_type.of_string"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.text));
    expect_error([&] { c.read(c.text); }, c.failure);
  }
}

TEST(Enums, SportNeverFails) {
  using Tcx::Sport::t;
  // Case still matters: "running" is not Running but falls to Other, just as "Swimming" and the
  // empty text do.
  const struct {
    std::string_view text;
    t value;
  } cases[] = {
      {"Running", t::Running}, {"Biking", t::Biking},  {"running", t::Other},
      {"Other", t::Other},     {"Swimming", t::Other}, {"", t::Other},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.text));
    EXPECT_EQ(Tcx::Sport::of_string(c.text), c.value);
  }
}

}  // namespace

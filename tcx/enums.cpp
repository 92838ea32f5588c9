/*
 * Maps the enumerated TCX values to their XML texts and back. Each namespace pairs of_string with
 * to_string, and the two must list the same spellings, or a written value could not be read again.
 * Matching is exact, including case and surrounding white space. Unknown text throws a failure
 * naming the function, except for Sport, which falls back to Other.
 */
#include "tcx/enums.hpp"

#include <ostream>

#include "errors/errors.hpp"

namespace Tcx {

namespace Sensor_state {
t of_string(std::string_view s) {
  if (s == "Present") return t::Present;
  if (s == "Absent") return t::Absent;
  throw Errors::failure("Tcx.Sensor_state.of_string");
}
std::string_view to_string(t v) {
  switch (v) {
    case t::Present:
      return "Present";
    case t::Absent:
      return "Absent";
  }
  // Reached only by a value outside the enumerators, for instance one made by a cast. The switch
  // has no default, so compilers can warn when a new enumerator is left out.
  return "";
}
std::ostream& operator<<(std::ostream& os, t v) { return os << to_string(v); }
}  // namespace Sensor_state

namespace Intensity {
t of_string(std::string_view s) {
  if (s == "Active") return t::Active;
  if (s == "Resting") return t::Resting;
  throw Errors::failure("Tcx.Intensity.of_string");
}
std::string_view to_string(t v) {
  switch (v) {
    case t::Active:
      return "Active";
    case t::Resting:
      return "Resting";
  }
  return "";
}
std::ostream& operator<<(std::ostream& os, t v) { return os << to_string(v); }
}  // namespace Intensity

namespace Trigger_method {
t of_string(std::string_view s) {
  if (s == "Manual") return t::Manual;
  if (s == "Distance") return t::Distance;
  if (s == "Location") return t::Location;
  if (s == "Time") return t::Time;
  if (s == "HeartRate") return t::HeartRate;
  // "manual" or "Manual " ends here as well, since nothing is folded or trimmed first.
  throw Errors::failure("Tcx.Trigger_method.of_string");
}
// The returned view points at a string literal, so it stays valid for the whole run and callers
// may keep it.
std::string_view to_string(t v) {
  switch (v) {
    case t::Manual:
      return "Manual";
    case t::Distance:
      return "Distance";
    case t::Location:
      return "Location";
    case t::Time:
      return "Time";
    case t::HeartRate:
      return "HeartRate";
  }
  return "";
}
std::ostream& operator<<(std::ostream& os, t v) { return os << to_string(v); }
}  // namespace Trigger_method

namespace Sport {
// Cannot fail, so an unlisted sport does not stop a file from being read. Its text is not kept:
// "Swimming" reads as Other and is written back as "Other".
t of_string(std::string_view s) noexcept {
  if (s == "Running") return t::Running;
  if (s == "Biking") return t::Biking;
  return t::Other;
}
std::string_view to_string(t v) {
  switch (v) {
    case t::Running:
      return "Running";
    case t::Biking:
      return "Biking";
    case t::Other:
      return "Other";
  }
  return "";
}
std::ostream& operator<<(std::ostream& os, t v) { return os << to_string(v); }
}  // namespace Sport

namespace Build_type {
t of_string(std::string_view s) {
  if (s == "Internal") return t::Internal;
  if (s == "Alpha") return t::Alpha;
  if (s == "Beta") return t::Beta;
  if (s == "Release") return t::Release;
  throw Errors::failure("Tcx.Build_type.of_string");
}
std::string_view to_string(t v) {
  switch (v) {
    case t::Internal:
      return "Internal";
    case t::Alpha:
      return "Alpha";
    case t::Beta:
      return "Beta";
    case t::Release:
      return "Release";
  }
  return "";
}
std::ostream& operator<<(std::ostream& os, t v) { return os << to_string(v); }
}  // namespace Build_type

}  // namespace Tcx

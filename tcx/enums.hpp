#pragma once
// The closed sets of the TCX model, each value with exactly one text.
// of_string compares the whole text byte for byte.
#include <iosfwd>
#include <string_view>

namespace Tcx {

namespace Sensor_state {
enum class t { Present, Absent };
// Errors::failure("Tcx.Sensor_state.of_string") for any other text.
t of_string(std::string_view s);
std::string_view to_string(t v);
std::ostream& operator<<(std::ostream& os, t v);
}  // namespace Sensor_state

namespace Intensity {
enum class t { Active, Resting };
// Errors::failure("Tcx.Intensity.of_string") for any other text.
t of_string(std::string_view s);
std::string_view to_string(t v);
std::ostream& operator<<(std::ostream& os, t v);
}  // namespace Intensity

namespace Trigger_method {
enum class t { Manual, Distance, Location, Time, HeartRate };
// Errors::failure("Tcx.Trigger_method.of_string") for any other text.
t of_string(std::string_view s);
std::string_view to_string(t v);
std::ostream& operator<<(std::ostream& os, t v);
}  // namespace Trigger_method

namespace Sport {
enum class t { Running, Biking, Other };
// Never fails: every text but "Running" and "Biking" is Other.
t of_string(std::string_view s) noexcept;
std::string_view to_string(t v);
std::ostream& operator<<(std::ostream& os, t v);
}  // namespace Sport

namespace Build_type {
enum class t { Internal, Alpha, Beta, Release };
// Errors::failure("Tcx.Build_type.of_string") for any other text.
t of_string(std::string_view s);
std::string_view to_string(t v);
std::ostream& operator<<(std::ostream& os, t v);
}  // namespace Build_type

}  // namespace Tcx

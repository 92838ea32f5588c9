#pragma once
// The program: its command line, the clock-offset estimate, the merge of the
// GPS track into the workout, and the run from start to exit status.
#include <functional>
#include <iosfwd>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "cli/cli.hpp"
#include "gpx/gpx.hpp"
#include "merge/tab_fun.hpp"
#include "tcx/tcx.hpp"
#include "tcx/traversal.hpp"

namespace Wendrel {

// ---- Command line -------------------------------------------------------

struct paths {
  std::string input = "/dev/fd/0";   // TCX file to read
  std::string output = "/dev/fd/1";  // TCX file to write
  std::string track = "track.gpx";   // GPX file to read
  friend bool operator==(const paths&, const paths&) = default;
};
void PrintTo(const paths& p, std::ostream* os);

inline constexpr std::string_view usage_message =
    "Merge TCX data (heart rate, cadence) with GPS data from a GPX file";

// The option table over `settings`, its help texts showing the values that
// `settings` holds now (the defaults, when called before parsing).
std::vector<Cli::option> options(paths& settings);

// Reads the arguments (the program name first). Help ends the process with
// the usage text on standard output and status 0; a command-line error with
// the error line and the usage text on standard error and status 2.
paths parse_args(std::span<const std::string> args);

// Prints `message` as one line on standard error and ends with status 1.
[[noreturn]] void error(std::string_view message);

// ---- Clock offset -------------------------------------------------------

// The two altitude profiles on one grid of `step` seconds.
struct profiles {
  double step;
  std::pair<double, double> span;  // first grid instant; no instant passes the second
  std::vector<double> tcx_samples;
  std::vector<double> gpx_samples;
  friend bool operator==(const profiles&, const profiles&) = default;
};
void PrintTo(const profiles& p, std::ostream* os);

// Receives a warning line (without its line feed).
using warning_sink = std::function<void(std::string_view)>;
// Prints the line on standard error at once.
void print_warning(std::string_view line);

inline constexpr std::string_view too_far_apart = "Unrelated data sets (too far apart in time)";
inline constexpr std::string_view too_low =
    "Unrelated data sets (correlation on altitude data is too low)";

// Both altitude profiles, recorded values, sampled every second over the
// union of both spans (0.0 outside a profile's own span). None when either
// document has no altitude, or (with the warning too_far_apart) when the
// starts or the ends lie more than twelve hours apart.
std::optional<profiles> resample_altitude(const Tcx::t& tcx, const Gpx::gpx& gpx,
                                          const warning_sink& warn = print_warning);

// The clock offset in seconds: GPS clock minus workout clock, the lag of the
// best correlation of the two profiles, each taken about its own mean.
// A peak below 0.85 warns (too_low) and still gives the offset; a profile
// without any variation, or a peak that is not a number (a height that is
// not one), warns the same and gives none.
std::optional<double> time_lag(const Tcx::t& tcx, const Gpx::gpx& gpx,
                               const warning_sink& warn = print_warning);

namespace detail {
// Whether a peak correlation earns the warning too_low: below 0.85, or not a
// number at all.
bool too_low_correlation(double correlation);
}  // namespace detail

// ---- Merge --------------------------------------------------------------

// Moves one item onto the GPS clock and takes position and altitude from the
// GPS tables.
struct transform {
  double offset;
  Tab_fun::t altitude;
  Tab_fun::t latitude;
  Tab_fun::t longitude;
  Tcx::item operator()(Tcx::item item) const;
};

// Every track point and lap start moved by the offset (0 without one) and
// written in UTC; positions and altitudes from the GPS track.
Tcx::t merge(std::optional<double> offset, const Tcx::t& tcx, const Gpx::gpx& gpx);
// The same, taking the workout's records over instead of copying them.
Tcx::t merge(std::optional<double> offset, Tcx::t&& tcx, const Gpx::gpx& gpx);

// ---- The run --------------------------------------------------------------

// Reads, estimates, merges and writes; ends the process with its status.
// Failures of the estimate and the merge are left to the caller.
[[noreturn]] void main(int argc, char** argv);

}  // namespace Wendrel

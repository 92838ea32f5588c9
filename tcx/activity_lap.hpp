#pragma once
// A lap with its summary figures and its tracks.
#include <iosfwd>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tcx/enums.hpp"
#include "tcx/timestamp.hpp"
#include "tcx/track.hpp"
#include "xml/xml.hpp"

namespace Tcx::Activity_lap {

struct t {
  Timestamp::t start_time;
  double total_time;  // seconds
  double distance;    // metres
  std::optional<double> maximum_speed;
  int calories;
  std::optional<int> average_heart_rate;  // beats per minute
  std::optional<int> maximum_heart_rate;  // beats per minute
  Intensity::t intensity;
  std::optional<int> cadence;
  Trigger_method::t trigger_method;
  std::vector<Track::t> tracks;  // possibly empty
  std::optional<std::string> notes;
  friend bool operator==(const t&, const t&) = default;
};

// Starts at the epoch: no time, no distance, Active, Manual, no tracks.
inline const t empty{Timestamp::epoch,
                     0.0,
                     0.0,
                     std::nullopt,
                     0,
                     std::nullopt,
                     std::nullopt,
                     Intensity::t::Active,
                     std::nullopt,
                     Trigger_method::t::Manual,
                     {},
                     std::nullopt};

// Reads the "StartTime" attribute and the direct children of a lap element.
t of_elem(Xml::node e);
Xml::node to_elem(Xml::builder& b, std::string_view name, const t& lap);

// The writer behind to_elem: W is Xml::element_writer or Xml::text_writer.
template <class W>
void write(W& w, std::string_view name, const t& x);

void PrintTo(const t& lap, std::ostream* os);

}  // namespace Tcx::Activity_lap

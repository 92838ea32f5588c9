#include "merge/wendrel.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <ostream>

#include "errors/errors.hpp"
#include "merge/gpx_data.hpp"
#include "merge/signal.hpp"
#include "merge/tcx_data.hpp"
#include "xml/xml.hpp"

namespace Wendrel {
namespace {

constexpr double window = 12.0 * 3600.0;
constexpr double step = 1.0;
constexpr double threshold = 0.85;
// The most grid instants an estimate takes on: 2^24, about 194 days at one a
// second. The correlation needs some 64 bytes an instant and a transform of
// twice the length; two files whose spans run over years (a clock reset, a
// forged file) would otherwise exhaust the machine's memory or run for hours.
constexpr double longest_grid = 16777216.0;

std::string in_quotes(std::string_view s) {
  std::string out = "\"";
  out += s;
  out += '"';
  return out;
}

[[noreturn]] void finish(std::FILE* stream, const std::string& text, int status) {
  std::fwrite(text.data(), 1, text.size(), stream);
  std::exit(status);  // flushes every stream
}

// The profiles, and each recording's own span on the grid.
struct resampled {
  profiles p;
  std::pair<double, double> tcx_span;
  std::pair<double, double> gpx_span;
};

std::optional<resampled> resample(const Tcx::t& tcx, const Gpx::gpx& gpx,
                                  const warning_sink& warn) {
  const Tab_fun::t tcx_table = Tab_fun::of_vector(Tcx_data::altitude(tcx));
  const Tab_fun::t gpx_table = Tab_fun::of_vector(Gpx_data::altitude(gpx));
  const auto tcx_span = Tab_fun::domain(tcx_table);
  const auto gpx_span = Tab_fun::domain(gpx_table);
  if (!tcx_span || !gpx_span) return std::nullopt;
  const auto [lo_t, hi_t] = *tcx_span;
  const auto [lo_g, hi_g] = *gpx_span;
  if (std::fabs(lo_t - lo_g) > window || std::fabs(hi_t - hi_g) > window) {
    warn(too_far_apart);
    return std::nullopt;
  }
  const std::pair span{std::min(lo_t, lo_g), std::max(hi_t, hi_g)};
  if (!((span.second - span.first) / step < longest_grid))
    throw Errors::failure("Wendrel.resample_altitude: span too long");
  std::vector<double> gpx_samples = Tab_fun::sample(gpx_table, span, step);
  std::vector<double> tcx_samples = Tab_fun::sample(tcx_table, span, step);
  return resampled{
      {step, span, std::move(tcx_samples), std::move(gpx_samples)}, *tcx_span, *gpx_span};
}

// The samples at the grid instants inside `own` less their mean, 0.0 at the
// others; none when those samples are all equal. Recorded heights sit
// hundreds of metres above zero, and correlated as they stand the level
// outweighs the terrain: the peak then lines up the two recordings' blocks.
std::optional<std::vector<double>> centred(std::vector<double> samples,
                                           std::pair<double, double> span,
                                           std::pair<double, double> own) {
  // The grid instants are made as the sampler makes them, by adding the step;
  // they rise, so those inside `own` form one run [first, last), summed in
  // the same pass.
  const std::size_t n = samples.size();
  std::size_t first = n, last = n;
  bool varies = false;
  double sum = 0.0;
  double x = span.first;
  for (std::size_t k = 0; k < n; ++k, x += step) {
    const bool in = own.first <= x && x <= own.second;
    if (in) {
      if (first == n) first = k;
      varies = varies || samples[k] != samples[first];
      sum += samples[k];
    } else if (first != n) {
      last = k;
      break;
    }
  }
  if (first == n || !varies) return std::nullopt;
  const double mean = sum / static_cast<double>(last - first);
  std::fill(samples.begin(), samples.begin() + static_cast<std::ptrdiff_t>(first), 0.0);
  for (std::size_t k = first; k < last; ++k) samples[k] = samples[k] - mean;
  std::fill(samples.begin() + static_cast<std::ptrdiff_t>(last), samples.end(), 0.0);
  return samples;
}

}  // namespace

// ---- Command line -------------------------------------------------------

std::vector<Cli::option> options(paths& settings) {
  auto doc = [](std::string_view what, const std::string& value) {
    return std::string(what) + " (default " + in_quotes(value) + ")";
  };
  return {
      {"-input", [&settings](const std::string& v) { settings.input = v; },
       doc("Path to input TCX file", settings.input)},
      {"-output", [&settings](const std::string& v) { settings.output = v; },
       doc("Path to output TCX file", settings.output)},
      {"-track", [&settings](const std::string& v) { settings.track = v; },
       doc("Path to GPX file with GPS data", settings.track)},
  };
}

paths parse_args(std::span<const std::string> args) {
  paths settings;
  const std::vector<Cli::option> table = options(settings);
  const Cli::outcome outcome = Cli::parse(args, table, usage_message);
  if (const auto* h = std::get_if<Cli::help>(&outcome)) finish(stdout, h->text, 0);
  if (const auto* e = std::get_if<Cli::error>(&outcome)) finish(stderr, e->text, 2);
  return settings;
}

void error(std::string_view message) {
  std::string line(message);
  line += '\n';
  finish(stderr, line, 1);
}

void print_warning(std::string_view line) {
  std::string text(line);
  text += '\n';
  std::fwrite(text.data(), 1, text.size(), stderr);
  std::fflush(stderr);
}

// ---- Clock offset -------------------------------------------------------

void PrintTo(const paths& p, std::ostream* os) {
  *os << "{input " << p.input << ", output " << p.output << ", track " << p.track << "}";
}

void PrintTo(const profiles& p, std::ostream* os) {
  *os << "{step " << p.step << ", span (" << p.span.first << ", " << p.span.second << "), "
      << p.tcx_samples.size() << " TCX and " << p.gpx_samples.size() << " GPX samples}";
}

std::optional<profiles> resample_altitude(const Tcx::t& tcx, const Gpx::gpx& gpx,
                                          const warning_sink& warn) {
  auto r = resample(tcx, gpx, warn);
  if (!r) return std::nullopt;
  return std::move(r->p);
}

std::optional<double> time_lag(const Tcx::t& tcx, const Gpx::gpx& gpx, const warning_sink& warn) {
  auto r = resample(tcx, gpx, warn);
  if (!r) return std::nullopt;
  const auto gpx_profile = centred(std::move(r->p.gpx_samples), r->p.span, r->gpx_span);
  const auto tcx_profile = centred(std::move(r->p.tcx_samples), r->p.span, r->tcx_span);
  if (!gpx_profile || !tcx_profile) {
    warn(too_low);
    return std::nullopt;
  }
  const auto [lag, correlation] = Signal::lag(*gpx_profile, *tcx_profile);
  if (detail::too_low_correlation(correlation)) warn(too_low);
  // Heights that are not numbers (or whose squares overflow) leave no peak to
  // trust.
  if (std::isnan(correlation)) return std::nullopt;
  return static_cast<double>(lag) * r->p.step;
}

bool detail::too_low_correlation(double correlation) { return !(correlation >= threshold); }

// ---- Merge --------------------------------------------------------------

namespace {

// Moves the item onto the GPS clock, with `altitude_at` and `position_at`
// giving the GPS values at an instant. In place: a track point is too big to
// pass through by value for nothing.
template <class Altitude, class Position>
void move_onto_gps(Tcx::item& item, double offset, Altitude&& altitude_at, Position&& position_at) {
  if (auto* p = std::get_if<Tcx::Track_point::t>(&item)) {
    const double t = Tcx::Timestamp::to_unix_time(p->time) + offset;
    // Made before the lookups, which cannot fail, so that its fields are
    // stored well before the copy into the point reads them back.
    const Tcx::Timestamp::t time = Tcx::Timestamp::of_unix_time(t);
    if (auto a = altitude_at(t)) p->altitude = *a;
    if (auto ll = position_at(t))
      p->position = Tcx::Position::t{ll->first, ll->second};
    else
      p->position.reset();
    p->time = time;
  } else if (auto* lap = std::get_if<Tcx::Activity_lap::t>(&item)) {
    lap->start_time =
        Tcx::Timestamp::of_unix_time(Tcx::Timestamp::to_unix_time(lap->start_time) + offset);
  }
}

Tcx::t merge_with(const transform& f, auto&& tcx) {
  // The same function as `f`, its lookups through cursors: the points of a
  // track come in time order (but for the first, handed over last).
  Tab_fun::cursor altitude(f.altitude);
  Tab_fun::pair_cursor position(f.latitude, f.longitude);
  auto each = [&](Tcx::item&& item) {
    move_onto_gps(
        item, f.offset, [&](double t) { return altitude.eval_opt(t); },
        [&](double t) { return position.eval_opt(t); });
    return std::move(item);
  };
  // The callback refers to `each`; wrapping it would copy the cursors.
  return Tcx::map(std::ref(each), std::forward<decltype(tcx)>(tcx));
}

transform transform_of(std::optional<double> offset, const Gpx::gpx& gpx) {
  Gpx_data::track series = Gpx_data::all(gpx);
  return transform{offset.value_or(0.0), Tab_fun::of_vector(std::move(series.altitude)),
                   Tab_fun::of_vector(std::move(series.latitude)),
                   Tab_fun::of_vector(std::move(series.longitude))};
}

}  // namespace

Tcx::item transform::operator()(Tcx::item item) const {
  move_onto_gps(
      item, offset, [this](double t) { return Tab_fun::eval_opt(altitude, t); },
      [this](double t) { return Tab_fun::eval2_opt(latitude, longitude, t); });
  return item;
}

Tcx::t merge(std::optional<double> offset, const Tcx::t& tcx, const Gpx::gpx& gpx) {
  return merge_with(transform_of(offset, gpx), tcx);
}

Tcx::t merge(std::optional<double> offset, Tcx::t&& tcx, const Gpx::gpx& gpx) {
  return merge_with(transform_of(offset, gpx), std::move(tcx));
}

// ---- The run --------------------------------------------------------------

void main(int argc, char** argv) {
  std::vector<std::string> args;
  args.reserve(static_cast<std::size_t>(std::max(argc, 0)));
  for (int i = 0; i < argc && argv[i] != nullptr; ++i) args.emplace_back(argv[i]);
  const paths settings = parse_args(args);

  // Each document is let go as soon as the next step no longer needs it, so
  // that the output text does not come on top of them.
  const Tcx::t merged = [&] {
    Tcx::t tcx = [&] {
      try {
        return Tcx::parse_file(settings.input);
      } catch (...) {
        error("Couldn't parse TCX file " + in_quotes(settings.input));
      }
    }();
    const Gpx::gpx gpx = [&] {
      try {
        const Xml::tree tree = Xml::parse_file(settings.track);
        // The merge uses no extensions: keeping none lets the tree go here.
        return Gpx::of_xml_without_extensions(tree.root());
      } catch (...) {
        error("Couldn't parse GPX file " + in_quotes(settings.track));
      }
    }();

    const std::optional<double> offset = time_lag(tcx, gpx);
    return merge(offset, std::move(tcx), gpx);
  }();

  try {
    Tcx::format_file(merged, settings.output);
  } catch (...) {
    error("Couldn't save TCX file " + in_quotes(settings.output));
  }
  std::fflush(nullptr);
  std::exit(0);
}

}  // namespace Wendrel

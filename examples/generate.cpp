// Writes a pair of example recordings: generate TCX-PATH GPX-PATH [key=value...]
// with the keys of Outing::params (seed, gps_seed, start, duration, offset,
// gps_before, gps_after, baro_bias, lap_seconds).
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "examples/outing.hpp"
#include "files/files.hpp"

// Exits with 2 for a wrong command line, 1 when generating or writing fails, and 0 otherwise. The
// arguments are checked in full before a file is written.
int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: %s TCX-PATH GPX-PATH [key=value...]\n", argv[0]);
    return 2;
  }
  // Keys not given keep the defaults of params; a repeated key overwrites the earlier value.
  Outing::params p;
  for (int i = 3; i < argc; ++i) {
    std::string_view arg = argv[i];
    // Splits at the first "=", so a further one belongs to the value.
    auto eq = arg.find('=');
    if (eq == std::string_view::npos) {
      std::fprintf(stderr, "%s: expected key=value, got %s\n", argv[0], argv[i]);
      return 2;
    }
    std::string key(arg.substr(0, eq));
    // Points into argv, so the value is already null-terminated for the C conversions. For
    // "duration=3600" eq is 8 and the value starts at 9.
    const char* value = argv[i] + eq + 1;
    if (key == "seed")
      p.seed = std::strtoull(value, nullptr, 10);
    else if (key == "gps_seed")
      p.gps_seed = std::strtoull(value, nullptr, 10);
    else if (key == "start")
      p.start = std::strtoll(value, nullptr, 10);
    else if (key == "duration")
      p.duration = std::atoi(value);
    else if (key == "offset")
      p.offset = std::atoi(value);
    else if (key == "gps_before")
      p.gps_before = std::atoi(value);
    else if (key == "gps_after")
      p.gps_after = std::atoi(value);
    else if (key == "baro_bias")
      p.baro_bias = std::strtod(value, nullptr);
    else if (key == "lap_seconds")
      p.lap_seconds = std::atoi(value);
    else {
      std::fprintf(stderr, "%s: unknown key %s\n", argv[0], key.c_str());
      return 2;
    }
  }
  try {
    // Both texts come from the same params, which is what makes them a pair. If the second write
    // fails, the first file is already in place.
    Files::write_whole(argv[1], Outing::tcx_text(p));
    Files::write_whole(argv[2], Outing::gpx_text(p));
  } catch (const std::exception& e) {
    std::fprintf(stderr, "%s: %s\n", argv[0], e.what());
    return 1;
  }
  return 0;
}

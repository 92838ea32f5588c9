// wendrel: merges a GPS track into a TCX workout.
#include <malloc.h>

#include <csignal>
#include <cstdio>
#include <exception>
#include <new>

#include "errors/errors.hpp"
#include "merge/wendrel.hpp"

namespace {

// What nothing caught: flush what was written, report it, status 2.
[[noreturn]] void fatal(const std::string& report) {
  std::fflush(nullptr);
  std::fputs(report.c_str(), stderr);
  std::fflush(stderr);
  std::_Exit(2);
}

}  // namespace

int main(int argc, char** argv) {
  // A closed pipe on standard output is a failed write (the save message),
  // not a silent death by signal.
  std::signal(SIGPIPE, SIG_IGN);
  // Big buffers (series, grids, tables, transform arrays) get pages of their
  // own, so what one phase frees goes back to the system before the next one
  // grows, instead of staying in the heap and adding up in the peak.
  mallopt(M_MMAP_THRESHOLD, 256 << 10);
  try {
    Wendrel::main(argc, argv);
  } catch (const std::bad_alloc&) {
    fatal("Fatal error: exception Out_of_memory\n");
  } catch (const std::exception& e) {
    fatal(Errors::fatal_report(e));
  } catch (...) {
    fatal("Fatal error: exception _\n");
  }
}

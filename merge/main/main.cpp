// wendrel: merges a GPS track into a TCX workout.
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <new>
#include <string>

#include "errors/errors.hpp"
#include "merge/wendrel.hpp"

// Read by jemalloc, when the program is linked with it, before its first
// allocation: the trees and buffers of a run are big and filled once, and in
// huge pages that costs one fault per 2 MiB instead of 512.
extern "C" {
const char* malloc_conf = "thp:always";
}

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

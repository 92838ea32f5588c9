// The command line of the built program: usage text, help, errors, and which
// settings a run ends up with.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "merge/tests/e2e/run.hpp"

namespace {

// Compared byte for byte with standard output after a help option and with the end of standard
// error after a bad option, so a changed default, space or line order here must match the
// program's.
const std::string usage =
    "Merge TCX data (heart rate, cadence) with GPS data from a GPX file\n"
    "  -input Path to input TCX file (default \"/dev/fd/0\")\n"
    "  -output Path to output TCX file (default \"/dev/fd/1\")\n"
    "  -track Path to GPX file with GPS data (default \"track.gpx\")\n"
    "  -help  Display this list of options\n"
    "  --help  Display this list of options\n";

// The same path that E2e::run passes as argv[0] by default, which is why it is the prefix expected
// on error lines.
const std::string program = WENDREL_BINARY;

TEST(CommandLine, HelpGoesToStandardOutputBeforeAnyFileIsRead) {
  const struct {
    std::vector<std::string> args;
  } cases[] = {
      {{"-help"}},
      {{"--help"}},
      {{"-input", "missing.tcx", "-help"}},  // still shows the default
      {{"-help", "-x"}},                     // nothing after help is looked at
      {{"extra", "", "--help", "-input"}},
      {{"-track", "none.gpx", "-output", "out.tcx", "--help"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.args));
    auto dir = E2e::scratch("help");
    auto o = E2e::run({.args = c.args, .dir = dir});
    EXPECT_EQ(o.status, 0);
    EXPECT_EQ(o.out, usage);
    EXPECT_EQ(o.err, "");
    // Only the last case names out.tcx, ahead of --help: an output path already accepted must not
    // lead to a file.
    EXPECT_FALSE(std::filesystem::exists(dir / "out.tcx"));
  }
}

// Option names are matched whole and by case: "-input=a.tcx" is not split at the equals sign, and
// "-Input" is a different word from "-input".
TEST(CommandLine, ErrorsGoToStandardErrorWithStatus2) {
  const struct {
    std::vector<std::string> args;
    std::string line;
  } cases[] = {
      {{"-input"}, "option `-input' needs an argument."},
      {{"-track", "t.gpx", "-output"}, "option `-output' needs an argument."},
      {{"-input=a.tcx"}, "unknown option `-input=a.tcx'."},
      {{"-Input", "a.tcx"}, "unknown option `-Input'."},
      {{"-"}, "unknown option `-'."},
      {{"--input", "a.tcx"}, "unknown option `--input'."},
      {{"-x", "-help"}, "unknown option `-x'."},
      {{"extra", "-HELP"}, "unknown option `-HELP'."},
      {{"-output", "out.tcx", "-bogus", "-input"}, "unknown option `-bogus'."},
  };
  // Arguments are taken from the left and the first fault ends the run. In the last case -bogus is
  // reported, not the missing argument of the -input behind it, and the out.tcx named before it is
  // not created.
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.args));
    auto dir = E2e::scratch("errors");
    auto o = E2e::run({.args = c.args, .dir = dir});
    EXPECT_EQ(o.status, 2);
    EXPECT_EQ(o.out, "");
    EXPECT_EQ(o.err, program + ": " + c.line + "\n" + usage);
    EXPECT_FALSE(std::filesystem::exists(dir / "out.tcx"));
  }
}

TEST(CommandLine, ProgramNameIsTheFirstArgumentAsReceived) {
  // E2e::run still executes WENDREL_BINARY here and passes "some/name" only as argv[0], so the
  // prefix in the message can only come from the argument.
  auto o = E2e::run({.args = {"-Q"}, .argv0 = "some/name"});
  EXPECT_EQ(o.status, 2);
  EXPECT_EQ(o.err, "some/name: unknown option `-Q'.\n" + usage);
}

// Which paths a run uses shows in the message of the first file it cannot read.
TEST(CommandLine, SettingsReachTheRun) {
  const struct {
    std::vector<std::string> args;
    std::string err;
  } cases[] = {
      {{"-input", "a.tcx", "-input", "b.tcx"}, "Couldn't parse TCX file \"b.tcx\"\n"},
      {{"-input", "-output"}, "Couldn't parse TCX file \"-output\"\n"},
      {{"-input", "-help"}, "Couldn't parse TCX file \"-help\"\n"},
      {{"-input", ""}, "Couldn't parse TCX file \"\"\n"},
      {{"extra", "", "-input", "c d.tcx", "more"}, "Couldn't parse TCX file \"c d.tcx\"\n"},
      {{"-input", "x\"y\\.tcx"}, "Couldn't parse TCX file \"x\"y\\.tcx\"\n"},
      {{}, "Couldn't parse TCX file \"/dev/fd/0\"\n"},  // standard input is empty here
  };
  // The scratch directory is empty, so a relative path fails to open and the message quotes it
  // back unescaped. With -input given twice the later value wins, hence b.tcx and not a.tcx.
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.args));
    auto dir = E2e::scratch("settings");
    auto o = E2e::run({.args = c.args, .dir = dir});
    EXPECT_EQ(o.status, 1);
    EXPECT_EQ(o.out, "");
    EXPECT_EQ(o.err, c.err);
  }
}

}  // namespace

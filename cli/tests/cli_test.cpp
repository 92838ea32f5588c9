/*
 * Checks the usage text and the parser against literal expected results. Each parse case gives the
 * arguments, the outcome and the values the two settings must hold afterwards, so side effects are
 * checked along with the returned text. The usage constant serves both the direct test and the
 * expected help and error texts. A last test covers duplicate keys.
 */
#include "cli/cli.hpp"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

namespace {

struct settings {
  std::string a = "A0";
  std::string b = "B0";
};

// The actions hold a reference to the settings, so these must outlive the returned table.
std::vector<Cli::option> table(settings& s) {
  return {{"-a", [&s](const std::string& v) { s.a = v; }, "the a (default \"A0\")"},
          {"-b", [&s](const std::string& v) { s.b = v; }, "the b"}};
}

// Must match the docs in table() and the message "Do things" to the letter; the help lines have
// two spaces after the key.
constexpr const char* usage =
    "Do things\n"
    "  -a the a (default \"A0\")\n"
    "  -b the b\n"
    "  -help  Display this list of options\n"
    "  --help  Display this list of options\n";

TEST(Cli, UsageTextLineByLine) {
  settings s;
  auto options = table(s);
  EXPECT_EQ(Cli::usage_text(options, "Do things"), usage);
}

TEST(Cli, ParseCases) {
  const std::string unknown = "prog: unknown option `";
  // One row per case. The cases include an empty argument list, values that look like keys, and
  // keys placed after the point where scanning stops.
  const struct {
    std::vector<std::string> args;
    Cli::outcome outcome;
    std::string a, b;
  } cases[] = {
      {{"prog"}, Cli::parsed{}, "A0", "B0"},
      {{}, Cli::parsed{}, "A0", "B0"},
      {{"prog", "-a", "x", "-a", "y"}, Cli::parsed{}, "y", "B0"},
      {{"prog", "-a", "-b"}, Cli::parsed{}, "-b", "B0"},
      {{"prog", "-a", ""}, Cli::parsed{}, "", "B0"},
      {{"prog", "-a", "-help"}, Cli::parsed{}, "-help", "B0"},
      {{"prog", "extra", "", "-b", "z", "more"}, Cli::parsed{}, "A0", "z"},
      {{"prog", "-a"},
       Cli::error{"prog: option `-a' needs an argument.\n" + std::string(usage)},
       "A0",
       "B0"},
      {{"prog", "-b", "1", "-a"},
       Cli::error{"prog: option `-a' needs an argument.\n" + std::string(usage)},
       "A0",
       "1"},
      {{"prog", "-a=x"}, Cli::error{unknown + "-a=x'.\n" + usage}, "A0", "B0"},
      {{"prog", "-A", "x"}, Cli::error{unknown + "-A'.\n" + usage}, "A0", "B0"},
      {{"prog", "-"}, Cli::error{unknown + "-'.\n" + usage}, "A0", "B0"},
      {{"prog", "--a", "x"}, Cli::error{unknown + "--a'.\n" + usage}, "A0", "B0"},
      {{"prog", "-x", "-help"}, Cli::error{unknown + "-x'.\n" + usage}, "A0", "B0"},
      {{"prog", "-a", "x", "-help", "-b", "y"}, Cli::help{usage}, "x", "B0"},
      {{"prog", "--help", "-x"}, Cli::help{usage}, "A0", "B0"},
      {{"prog", "-help", "-a"}, Cli::help{usage}, "A0", "B0"},
      {{"./bin/prog", "-Help"},
       Cli::error{"./bin/prog: unknown option `-Help'.\n" + std::string(usage)},
       "A0",
       "B0"},
  };
  for (const auto& c : cases) {
    std::string trace;
    // Brackets keep empty arguments visible in a failure message: prog, -a and an empty value show
    // as [prog][-a][].
    for (const auto& a : c.args) trace += "[" + a + "]";
    SCOPED_TRACE(trace);
    // Fresh settings for each case, so A0 and B0 show that an action did not run.
    settings s;
    auto options = table(s);
    EXPECT_EQ(Cli::parse(c.args, options, "Do things"), c.outcome);
    // Checked after errors and help as well, since earlier actions keep their effect: "-b 1 -a"
    // fails but leaves b at "1".
    EXPECT_EQ(s.a, c.a);
    EXPECT_EQ(s.b, c.b);
  }
}

TEST(Cli, FirstMatchingEntryWins) {
  std::string first, second;
  std::vector<Cli::option> options = {{"-k", [&](const std::string& v) { first = v; }, "one"},
                                      {"-k", [&](const std::string& v) { second = v; }, "two"}};
  std::array<std::string, 3> args = {"p", "-k", "v"};
  EXPECT_EQ(Cli::parse(args, options, "m"), Cli::outcome(Cli::parsed{}));
  EXPECT_EQ(first, "v");
  // The second entry's action must not have run at all, so its string is still empty.
  EXPECT_EQ(second, "");
}

}  // namespace

#pragma once
// A small command-line option parser: keys that take the next argument as
// their value, a generated usage text, and the help keys "-help" and "--help".
#include <functional>
#include <iosfwd>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace Cli {

// One entry of the option table. `action` receives the argument that follows
// the key, whatever it looks like.
struct option {
  std::string key;
  std::function<void(const std::string&)> action;
  std::string doc;
};

// The usage message, then "  <key> <doc>\n" for every option in table order,
// then the same for "-help" and "--help".
std::string usage_text(std::span<const option> options, std::string_view message);

// Every argument was taken; the actions have stored their values.
struct parsed {
  friend bool operator==(const parsed&, const parsed&) = default;
};
// A help key was met: `text` belongs on standard output, status 0.
struct help {
  std::string text;
  friend bool operator==(const help&, const help&) = default;
};
// An unknown key or a key without its value: `text` (the error line and the
// usage text) belongs on standard error, status 2.
struct error {
  std::string text;
  friend bool operator==(const error&, const error&) = default;
};
using outcome = std::variant<parsed, help, error>;

void PrintTo(const parsed&, std::ostream* os);
void PrintTo(const help& h, std::ostream* os);
void PrintTo(const error& e, std::ostream* os);

// Scans `args` (the program name first) left to right. Actions of keys met
// before a help key or an error have run; nothing after it is looked at.
// Arguments that do not begin with "-" are ignored.
outcome parse(std::span<const std::string> args, std::span<const option> options,
              std::string_view message);

}  // namespace Cli

/*
 * Walks the arguments once, runs the action of each key it finds in the option table, and stops at
 * the first help key or error. The same table feeds the usage text, which goes into both the help
 * and the error outcome. Nothing is printed here: the caller gets the text and decides where it
 * goes.
 */
#include "cli/cli.hpp"

#include <ostream>

namespace Cli {
namespace {

// The leading space adds to the separator of append_line, so the help lines show two spaces after
// the key.
constexpr std::string_view help_doc = " Display this list of options";

void append_line(std::string& out, std::string_view key, std::string_view doc) {
  out += "  ";
  out += key;
  out += ' ';
  out += doc;
  out += '\n';
}

// A linear search for an exact match; with duplicate keys the first entry wins, and null means no
// such key.
const option* find(std::span<const option> options, std::string_view key) {
  for (const option& o : options)
    if (o.key == key) return &o;
  return nullptr;
}

}  // namespace

std::string usage_text(std::span<const option> options, std::string_view message) {
  std::string out(message);
  out += '\n';
  for (const option& o : options) append_line(out, o.key, o.doc);
  append_line(out, "-help", help_doc);
  append_line(out, "--help", help_doc);
  return out;
}

outcome parse(std::span<const std::string> args, std::span<const option> options,
              std::string_view message) {
  const std::string program = args.empty() ? std::string() : args[0];
  for (std::size_t i = 1; i < args.size(); ++i) {
    const std::string& arg = args[i];
    // Empty arguments are skipped before the first character is read. A lone "-" passes on and is
    // looked up as a key.
    if (arg.empty() || arg[0] != '-') continue;
    if (const option* o = find(options, arg)) {
      if (i + 1 == args.size())
        return error{program + ": option `" + arg + "' needs an argument.\n" +
                     usage_text(options, message)};
      // The increment consumes the value, so in "-a -b" the text "-b" is stored and not read as a
      // key.
      o->action(args[++i]);
      continue;
    }
    if (arg == "-help" || arg == "--help") return help{usage_text(options, message)};
    return error{program + ": unknown option `" + arg + "'.\n" + usage_text(options, message)};
  }
  return parsed{};
}

void PrintTo(const parsed&, std::ostream* os) { *os << "parsed"; }
void PrintTo(const help& h, std::ostream* os) { *os << "help{" << h.text << "}"; }
void PrintTo(const error& e, std::ostream* os) { *os << "error{" << e.text << "}"; }

}  // namespace Cli

/*
 * Builds the two texts each failure carries, the short message and the report form, and turns an
 * exception that reached the top level into one final line. The constructors compose the report
 * once, through quoted, and the base class stores it. fatal_report then needs just the base type
 * to print any of them.
 */
#include "errors/errors.hpp"

#include <cerrno>
#include <new>

namespace Errors {

// Puts a backslash before a double quote or a backslash and copies other characters as they are,
// so say "hi" becomes "say \"hi\"" with its outer quotes.
std::string quoted(std::string_view text) {
  std::string out = "\"";
  for (char c : text) {
    if (c == '"' || c == '\\') out += '\\';
    out += c;
  }
  out += '"';
  return out;
}

// The message is copied into both arguments, not moved, because the order in which arguments are
// evaluated is unspecified.
failure::failure(std::string message)
    : error(message, "Failure(" + quoted(message) + ")") {}

invalid_argument::invalid_argument(std::string message)
    : error(message, "Invalid_argument(" + quoted(message) + ")") {}

// The base is initialised before the members, so it reads the three strings before they are moved
// from. ERANGE and mktime give the message "mktime: ERANGE".
unix_error::unix_error(std::string code_, std::string operation_, std::string argument_)
    : error(operation_ + ": " + code_,
            "Unix.Unix_error(Unix." + code_ + ", " + quoted(operation_) + ", " +
                quoted(argument_) + ")"),
      code(std::move(code_)),
      operation(std::move(operation_)),
      argument(std::move(argument_)) {}

sys_error::sys_error(std::string message)
    : error(message, "Sys_error(" + quoted(message) + ")") {}

scan_failure::scan_failure(std::string message)
    : error(message, "Scanf.Scan_failure(" + quoted(message) + ")") {}

end_of_input::end_of_input() : error("End_of_file", "End_of_file") {}

not_found::not_found() : error("Not_found", "Not_found") {}

std::string errno_name(int code) {
  switch (code) {
    case EPERM: return "EPERM";
    case ENOENT: return "ENOENT";
    case EIO: return "EIO";
    case EBADF: return "EBADF";
    case ENOMEM: return "ENOMEM";
    case EACCES: return "EACCES";
    case EEXIST: return "EEXIST";
    case ENOTDIR: return "ENOTDIR";
    case EISDIR: return "EISDIR";
    case EINVAL: return "EINVAL";
    case EMFILE: return "EMFILE";
    case EFBIG: return "EFBIG";
    case ENOSPC: return "ENOSPC";
    case ESPIPE: return "ESPIPE";
    case EROFS: return "EROFS";
    case EPIPE: return "EPIPE";
    case ERANGE: return "ERANGE";
    case ENAMETOOLONG: return "ENAMETOOLONG";
    case ELOOP: return "ELOOP";
    case EINTR: return "EINTR";
    case EAGAIN: return "EAGAIN";
    default: return "EUNKNOWNERR";
  }
}

// The order decides the text: the program's own failures bring their report, bad_alloc has a fixed
// name, and any other exception is shown as a Failure around its what(). The pointer form of
// dynamic_cast yields null on a mismatch instead of throwing.
std::string fatal_report(const std::exception& e) {
  if (auto* known = dynamic_cast<const error*>(&e))
    return "Fatal error: exception " + known->report() + "\n";
  if (dynamic_cast<const std::bad_alloc*>(&e)) return "Fatal error: exception Out_of_memory\n";
  return "Fatal error: exception Failure(" + quoted(e.what()) + ")\n";
}

}  // namespace Errors

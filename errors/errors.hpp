#pragma once
// The failure kinds of the whole program.
//
// Every failure is an Errors::error. `what()` is the short message a test or a
// caller checks ("hd", "int_of_string"); `report()` is the name-and-arguments
// form that the top level prints after "Fatal error: exception "
// (Failure("hd"), Unix.Unix_error(Unix.ERANGE, "mktime", "")).
#include <exception>
#include <iosfwd>
#include <string>
#include <string_view>

namespace Errors {

class error : public std::exception {
 public:
  const char* what() const noexcept override { return message_.c_str(); }
  const std::string& message() const noexcept { return message_; }
  const std::string& report() const noexcept { return report_; }

 protected:
  error(std::string message, std::string report)
      : message_(std::move(message)), report_(std::move(report)) {}

 private:
  std::string message_;
  std::string report_;
};

// A text between double quotes, with '"' and '\' escaped, as the report shows it.
std::string quoted(std::string_view text);

// A plain failure with a message text: Failure("...").
class failure : public error {
 public:
  explicit failure(std::string message);
};

// A function given an argument it refuses: Invalid_argument("...").
class invalid_argument : public error {
 public:
  explicit invalid_argument(std::string message);
};

// A system call that failed: Unix.Unix_error(Unix.<code>, "<operation>", "<argument>").
class unix_error : public error {
 public:
  unix_error(std::string code, std::string operation, std::string argument);
  std::string code;  // the error code's name: "ERANGE", "ENOENT"
  std::string operation;
  std::string argument;
};

// An input or output failure without a system error code: Sys_error("...").
class sys_error : public error {
 public:
  explicit sys_error(std::string message);
};

// A scan that met a character other than its format wants: Scanf.Scan_failure("...").
class scan_failure : public error {
 public:
  explicit scan_failure(std::string message);
};

// A scan whose text ended before its format did: End_of_file.
class end_of_input : public error {
 public:
  end_of_input();
};

// A failure that carries no text: Not_found.
class not_found : public error {
 public:
  not_found();
};

// For a failure raised by the system with an errno value: the code's name
// ("ENOENT", "ERANGE"); "EUNKNOWNERR" for a value without a name here.
std::string errno_name(int code);

// "Fatal error: exception <report>\n" for what nothing caught.
std::string fatal_report(const std::exception& e);

}  // namespace Errors

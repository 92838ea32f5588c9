/*
 * Pins the exact texts of failures: the short message, the fatal line built from the report, and
 * the names of error numbers. Failures are read through the base class, as the top level does.
 * Exceptions from the standard library go through the same function, to check its two fallbacks.
 */
#include "errors/errors.hpp"

#include <gtest/gtest.h>

#include <new>
#include <stdexcept>

namespace {

TEST(Errors, ShortMessageAndTopLevelReport) {
  const struct {
    // Each reference binds directly to a temporary in the braces, which extends that object's life
    // to that of the array.
    const Errors::error& e;
    const char* message;
    const char* fatal;
  } cases[] = {
      {Errors::failure("hd"), "hd", "Fatal error: exception Failure(\"hd\")\n"},
      {Errors::invalid_argument("List_ext.Non_empty.of_list"), "List_ext.Non_empty.of_list",
       "Fatal error: exception Invalid_argument(\"List_ext.Non_empty.of_list\")\n"},
      {Errors::unix_error("ERANGE", "mktime", ""), "mktime: ERANGE",
       "Fatal error: exception Unix.Unix_error(Unix.ERANGE, \"mktime\", \"\")\n"},
      {Errors::failure("say \"hi\" \\"), "say \"hi\" \\",
       "Fatal error: exception Failure(\"say \\\"hi\\\" \\\\\")\n"},
      {Errors::end_of_input(), "End_of_file", "Fatal error: exception End_of_file\n"},
      {Errors::not_found(), "Not_found", "Fatal error: exception Not_found\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.message);
    // Wrapping one side in a std::string compares the characters instead of two pointers.
    EXPECT_EQ(c.e.what(), std::string(c.message));
    EXPECT_EQ(Errors::fatal_report(c.e), c.fatal);
  }
}

TEST(Errors, ForeignExceptionsStillReport) {
  EXPECT_EQ(Errors::fatal_report(std::bad_alloc()), "Fatal error: exception Out_of_memory\n");
  EXPECT_EQ(Errors::fatal_report(std::runtime_error("boom")),
            "Fatal error: exception Failure(\"boom\")\n");
}

TEST(Errors, ErrnoNames) {
  EXPECT_EQ(Errors::errno_name(ENOENT), "ENOENT");
  EXPECT_EQ(Errors::errno_name(ENOSPC), "ENOSPC");
  // A number that is no errno value must reach the default branch.
  EXPECT_EQ(Errors::errno_name(-12345), "EUNKNOWNERR");
}

}  // namespace

#pragma once
// For tests of every folder: a call fails with a failure of one kind and
// exactly one message text.
#include <gtest/gtest.h>

#include <exception>
#include <string_view>

#include "errors/errors.hpp"

namespace Errors::testing {

template <class E = Errors::failure, class F>
void expect_error(F&& f, std::string_view text) {
  try {
    f();
    ADD_FAILURE() << "no failure, expected " << text;
  } catch (const E& e) {
    EXPECT_EQ(std::string_view(e.what()), text);
  } catch (const std::exception& e) {
    ADD_FAILURE() << "failure of another kind: " << e.what() << ", expected " << text;
  }
}

}  // namespace Errors::testing

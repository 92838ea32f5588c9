// The out-of-line fields of a point behave as std::optional and std::vector do.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "gpx/gpx.hpp"

namespace {

using Gpx::boxed_list;
using Gpx::opt_text;

// An absent text and an empty one are different values. That holds against a plain "" as well,
// since comparison with a plain value is true only when a value is present.
TEST(Boxed, compares_and_copies_as_an_optional) {
  const opt_text none, empty = "", a = "a";
  EXPECT_EQ(none, std::nullopt);
  EXPECT_EQ(none, opt_text{});
  EXPECT_EQ(none, std::optional<std::string>{});
  EXPECT_NE(none, empty);
  EXPECT_NE(none, "");
  EXPECT_EQ(empty, "");
  EXPECT_EQ(a, std::string("a"));
  EXPECT_EQ(a, std::optional<std::string>("a"));
  EXPECT_NE(a, std::optional<std::string>());
  EXPECT_NE(a, empty);
  EXPECT_EQ(a.value_or("z"), "a");
  EXPECT_EQ(none.value_or("z"), "z");
  EXPECT_THROW(none.value(), std::bad_optional_access);

  opt_text copy = a;
  *copy += "b";  // a deep copy
  EXPECT_EQ(a, "a");
  EXPECT_EQ(copy, "ab");
  // Assigning an absent value drops the string held so far.
  copy = none;
  EXPECT_FALSE(copy);
  opt_text moved = std::move(a);
  EXPECT_EQ(moved, "a");
  // The arguments go to the std::string constructor, so the old "a" is replaced by three 'x', not
  // appended to.
  moved.emplace(3, 'x');
  EXPECT_EQ(moved, "xxx");
}

TEST(Boxed, list_reads_as_a_vector) {
  boxed_list<int> none, two = {1, 2};
  EXPECT_TRUE(none.empty());
  // Without elements nothing is allocated and both iterators are null, so they compare equal and a
  // loop over them does nothing.
  EXPECT_EQ(none.begin(), none.end());
  EXPECT_EQ(none, boxed_list<int>(std::vector<int>{}));
  EXPECT_EQ(two.size(), 2u);
  EXPECT_EQ(two[1], 2);
  EXPECT_THROW(two.at(2), std::out_of_range);
  boxed_list<int> copy = two;
  // Growing the copy must leave the source at {1, 2}, as each list owns its vector.
  copy.push_back(3);
  EXPECT_EQ(two, (boxed_list<int>{1, 2}));
  EXPECT_NE(copy, two);
  EXPECT_EQ(std::vector<int>(copy.begin(), copy.end()), (std::vector<int>{1, 2, 3}));
  none.emplace_back(7);
  EXPECT_EQ(none, boxed_list<int>{7});
}

}  // namespace

/*
 * Pins the behaviour of a list that keeps a head apart from a possibly empty tail: building it
 * from a vector, turning it back, mapping, iterating and releasing its elements. The order of
 * visits is part of the contract. Mapping calls its function on the tail from front to back and on
 * the head last, yet puts the results in list order, while iteration starts at the head. The
 * callbacks record what they see, so each test can compare the visits separately from the result.
 */
#include "tcx/list_ext.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

namespace Ne = List_ext::Non_empty;

TEST(NonEmpty, OfListAndToList) {
  const auto one = Ne::of_list(std::vector<int>{7});
  EXPECT_EQ(one.head(), 7);
  EXPECT_TRUE(one.tail().empty());
  EXPECT_EQ(Ne::to_list(one), std::vector<int>{7});

  const std::vector<std::string> l{"a", "b", "c"};
  const auto three = Ne::of_list(l);
  EXPECT_EQ(three.head(), "a");
  // The tail is copied through its iterators, so the comparison does not depend on the type that
  // tail() returns.
  EXPECT_EQ(std::vector<std::string>(three.tail().begin(), three.tail().end()),
            (std::vector<std::string>{"b", "c"}));
  EXPECT_EQ(Ne::to_list(three), l);
  EXPECT_EQ(three, Ne::t<std::string>("a", {"b", "c"}));
  EXPECT_NE(three, Ne::t<std::string>("a", {"c", "b"}));
}

TEST(NonEmpty, OfEmptyListFails) {
  try {
    Ne::of_list(std::vector<int>{});
    // Reached when of_list returns normally; an exception of another type leaves the try block and
    // fails the test as well.
    ADD_FAILURE() << "no failure";
  } catch (const Errors::invalid_argument& e) {
    EXPECT_STREQ(e.what(), "List_ext.Non_empty.of_list");
  }
}

TEST(NonEmpty, MapVisitsTailFirstAndHeadLast) {
  const Ne::t<std::string> l("a", {"b", "c"});
  std::vector<std::string> seen;
  const auto m = Ne::map(
      [&](const std::string& s) {
        seen.push_back(s);
        return s + "!";
      },
      l);
  EXPECT_EQ(seen, (std::vector<std::string>{"b", "c", "a"}));
  EXPECT_EQ(Ne::to_list(m), (std::vector<std::string>{"a!", "b!", "c!"}));
  // The list was passed as a const lvalue, so mapping must leave its strings intact.
  EXPECT_EQ(Ne::to_list(l), (std::vector<std::string>{"a", "b", "c"}));

  int calls = 0;
  const auto single = Ne::map(
      [&](int x) {
        ++calls;
        return x * 2.5;
      },
      Ne::t<int>(2));
  // With an empty tail the head is still visited, once; 2 * 2.5 also turns a list of int into a
  // list of double.
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(single.head(), 5.0);
}

TEST(NonEmpty, MapStopsAtTheFirstFailure) {
  const Ne::t<int> l(1, {2, 3, 4});
  std::vector<int> seen;
  EXPECT_THROW(Ne::map(
                   [&](int x) {
                     seen.push_back(x);
                     // The value is recorded before the throw, so 3 appears in the record, while 4
                     // and the head 1, still to come, do not.
                     if (x == 3) throw Errors::failure("stop");
                     return x;
                   },
                   l),
               Errors::failure);
  EXPECT_EQ(seen, (std::vector<int>{2, 3}));
}

TEST(NonEmpty, IterInOrder) {
  std::vector<char> seen;
  Ne::iter([&](char c) { seen.push_back(c); }, Ne::t<char>('a', {'b', 'c'}));
  EXPECT_EQ(seen, (std::vector<char>{'a', 'b', 'c'}));
}

TEST(NonEmpty, MapOfAConsumedListKeepsTheOrderAndTheResults) {
  // Same element type: mapped where the elements stand.
  std::vector<std::string> seen;
  const auto m = Ne::map(
      [&](std::string&& s) {
        // A named rvalue reference is an lvalue, so this copies the string; the move must come
        // after it, or an emptied string could be recorded.
        seen.push_back(s);
        return std::move(s) + "!";
      },
      Ne::t<std::string>("a", {"b", "c"}));
  EXPECT_EQ(seen, (std::vector<std::string>{"b", "c", "a"}));
  EXPECT_EQ(Ne::to_list(m), (std::vector<std::string>{"a!", "b!", "c!"}));

  // Another element type.
  seen.clear();
  const auto lengths = Ne::map(
      [&](std::string&& s) {
        seen.push_back(s);
        return s.size();
      },
      Ne::t<std::string>("a", {"bb", "ccc"}));
  EXPECT_EQ(seen, (std::vector<std::string>{"bb", "ccc", "a"}));
  EXPECT_EQ(Ne::to_list(lengths), (std::vector<std::size_t>{1, 2, 3}));

  std::vector<int> visited;
  EXPECT_THROW(Ne::map(
                   [&](int x) {
                     visited.push_back(x);
                     if (x == 3) throw Errors::failure("stop");
                     return x;
                   },
                   Ne::t<int>(1, {2, 3, 4})),
               Errors::failure);
  EXPECT_EQ(visited, (std::vector<int>{2, 3}));
}

TEST(NonEmpty, ReleaseGivesUpTheElementsInOrder) {
  Ne::t<std::string> l("a", {"b"});
  EXPECT_EQ(std::move(l).release(), (std::vector<std::string>{"a", "b"}));
}

}  // namespace

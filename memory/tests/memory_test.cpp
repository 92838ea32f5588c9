#include "memory/memory.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

TEST(Memory, ReserveKeepsTheContentAndNeverShrinks) {
  std::string s = "kept";
  Memory::reserve(s, std::size_t{8} << 20);
  EXPECT_EQ(s, "kept");
  EXPECT_GE(s.capacity(), std::size_t{8} << 20);
  const char* at = s.data();
  Memory::reserve(s, 16);
  EXPECT_EQ(s.data(), at);

  std::vector<double> v{1.0, 2.0};
  Memory::reserve(v, std::size_t{1} << 20);
  EXPECT_EQ(v, (std::vector<double>{1.0, 2.0}));
  EXPECT_GE(v.capacity(), std::size_t{1} << 20);
  // The room is usable to its end.
  v.resize(v.capacity(), 3.0);
  EXPECT_EQ(v.back(), 3.0);
}

TEST(Memory, HugePageAdviceOnShortOrEmptyRangesChangesNothing) {
  Memory::prefer_huge_pages(nullptr, 0);
  char small[64] = {};
  Memory::prefer_huge_pages(small, sizeof small);
  EXPECT_EQ(small[0], 0);
}

}  // namespace

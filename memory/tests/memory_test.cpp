/*
 * Checks that Memory::reserve keeps content and capacity, and that the huge page advice lands on
 * exactly the whole 2 MiB blocks of a range, as read back from /proc/self/smaps.
 */
#include "memory/memory.hpp"

#include <gtest/gtest.h>
#include <sys/mman.h>

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

namespace {

TEST(Memory, ReserveKeepsTheContentAndNeverShrinks) {
  std::string s = "kept";
  Memory::reserve(s, std::size_t{8} << 20);
  EXPECT_EQ(s, "kept");
  EXPECT_GE(s.capacity(), std::size_t{8} << 20);
  const char* at = s.data();
  // A request below the capacity returns early, so the buffer must not move.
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

// The mappings of this process marked for huge pages ("hg" in their flags),
// as [start, end) address pairs.
std::vector<std::pair<std::uintptr_t, std::uintptr_t>> advised_ranges() {
  std::vector<std::pair<std::uintptr_t, std::uintptr_t>> out;
  std::ifstream smaps("/proc/self/smaps");
  std::string line;
  std::uintptr_t start = 0, end = 0;
  while (std::getline(smaps, line)) {
    unsigned long a = 0, b = 0;
    // Only a mapping's header line yields both numbers. The VmFlags line comes later in the same
    // entry, so start and end are kept until then.
    if (std::sscanf(line.c_str(), "%lx-%lx ", &a, &b) == 2) {
      start = a;
      end = b;
    } else if (line.starts_with("VmFlags:") && line.find(" hg") != std::string::npos) {
      out.emplace_back(start, end);
    }
  }
  return out;
}

TEST(Memory, HugePageAdviceCoversTheWholeHugePagesInside) {
  constexpr std::size_t huge = std::size_t{1} << 21;
  const std::size_t span = 8 * huge;
  void* m = ::mmap(nullptr, span, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  ASSERT_NE(m, MAP_FAILED);
  const auto base = reinterpret_cast<std::uintptr_t>(m);
  const auto inside = [&](const std::pair<std::uintptr_t, std::uintptr_t>& r) {
    return r.first >= base && r.second <= base + span;
  };
  // Short or empty ranges are left alone.
  Memory::prefer_huge_pages(nullptr, 0);
  // One byte less than a block can't hold a whole one, wherever m lies.
  Memory::prefer_huge_pages(m, huge - 1);
  char small[64] = {};
  Memory::prefer_huge_pages(small, sizeof small);
  EXPECT_EQ(small[0], 0);
  for (const auto& r : advised_ranges()) EXPECT_FALSE(inside(r));

  // From a point past a boundary to one short of another: only the whole
  // huge pages between them.
  const std::uintptr_t first = ((base + huge - 1) & ~(huge - 1)) + huge;
  const std::uintptr_t from = first - 3 * 4096;
  const std::uintptr_t to = first + 3 * huge + 5 * 4096;
  Memory::prefer_huge_pages(reinterpret_cast<const void*>(from), to - from);
  std::vector<std::pair<std::uintptr_t, std::uintptr_t>> ours;
  // The flags must be read before munmap, which removes the mapping from smaps.
  for (const auto& r : advised_ranges())
    if (inside(r)) ours.push_back(r);
  ::munmap(m, span);
  if (ours.empty()) GTEST_SKIP() << "no transparent huge pages on this system";
  // The three blocks adjoin and share their flags, so they show as one mapping.
  ASSERT_EQ(ours.size(), 1u);
  EXPECT_EQ(ours[0].first, first);
  EXPECT_EQ(ours[0].second, first + 3 * huge);
}

}  // namespace

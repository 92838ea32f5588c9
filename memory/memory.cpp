/*
 * Advises the kernel to back the whole 2 MiB blocks of a buffer with huge pages, and does so for
 * newly reserved string room.
 */
#include "memory/memory.hpp"

#include <sys/mman.h>

#include <cstdint>

namespace Memory {

void prefer_huge_pages(const void* p, std::size_t bytes) noexcept {
#if defined(MADV_HUGEPAGE)
  constexpr std::uintptr_t huge = std::uintptr_t{1} << 21;
  const auto begin = reinterpret_cast<std::uintptr_t>(p);
  // The start rounds up and the end down, so neighbouring memory in a shared block gets no advice.
  const std::uintptr_t first = (begin + huge - 1) & ~(huge - 1);
  const std::uintptr_t last = (begin + bytes) & ~(huge - 1);
  if (last > first) ::madvise(reinterpret_cast<void*>(first), last - first, MADV_HUGEPAGE);
#else
  (void)p;
  (void)bytes;
#endif
}

void reserve(std::string& s, std::size_t n) {
  if (n <= s.capacity()) return;
  s.reserve(n);
  prefer_huge_pages(s.data(), s.capacity());
}

}  // namespace Memory

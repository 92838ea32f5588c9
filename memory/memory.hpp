#pragma once
// Room for big buffers that are filled once, front to back.
//
// Fresh pages cost a fault and a clearing each; a buffer of tens of MiB in
// 4 KiB pages is thousands of faults, a good part of a run. Where the system
// offers transparent huge pages on request, the buffers below ask for them:
// one fault per 2 MiB.
#include <cstddef>
#include <string>
#include <vector>

namespace Memory {

// Asks for huge pages for the whole 2 MiB pages inside [p, p + bytes). Only
// advice: without them, or for a short range, nothing changes.
void prefer_huge_pages(const void* p, std::size_t bytes) noexcept;

// s.reserve(n), the new room in huge pages where that is offered.
void reserve(std::string& s, std::size_t n);

// v.reserve(n), likewise.
template <class T, class A>
void reserve(std::vector<T, A>& v, std::size_t n) {
  if (n <= v.capacity()) return;
  v.reserve(n);
  prefer_huge_pages(v.data(), v.capacity() * sizeof(T));
}

}  // namespace Memory

#pragma once
#include <cstddef>

namespace kx {

// Takes memory for many small objects about to be made (the grid's
// thousands of widgets) from the system in one step, and has the system
// back it at once, so that it is not faulted in page by page as they are
// made. Each first touch of a page is a trip into the kernel; on a virtual
// machine it costs about 10 microseconds, where backing the same page in
// one step costs a twentieth of that. Nothing is taken when the heap
// already holds that much free, or all but 256 KB of it.
//
// The first call also settles the C library's allocator as it settles
// itself once it has seen large blocks freed: blocks up to 32 MB come from
// the heap, and up to 64 MB freed at its top stay with the process (so the
// memory taken is not handed back before it is used, and memory freed and
// taken again pass after pass is not faulted in anew).
//
// Returns the bytes backed: 0 where nothing was needed, or where the
// allocator or the system cannot do this (another C library, glibc before
// 2.33, a kernel before Linux 5.14, a build with the address sanitizer).
std::size_t ReserveHeap(std::size_t bytes);

} // namespace kx

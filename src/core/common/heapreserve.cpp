#include "core/common/heapreserve.h"

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define KX_SANITIZED_HEAP 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
#define KX_SANITIZED_HEAP 1
#endif

#if defined(__linux__) && defined(__GLIBC__) && !defined(KX_SANITIZED_HEAP)
#if __GLIBC_PREREQ(2, 33) // mallinfo2
#define KX_GLIBC_HEAP 1
#endif
#endif

#ifdef KX_GLIBC_HEAP
#include <malloc.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#ifndef MADV_POPULATE_WRITE
#define MADV_POPULATE_WRITE 23 // Linux 5.14
#endif
#endif

namespace kx {

#ifdef KX_GLIBC_HEAP
namespace {
// glibc's own ceilings for the thresholds it raises as it sees large blocks
// freed (on a 64-bit system).
constexpr std::size_t kMmapThreshold = std::size_t(32) << 20;
constexpr std::size_t kTrimThreshold = 2 * kMmapThreshold;
// Less missing than this is faulted in as it is used: not worth the calls.
constexpr std::size_t kLeastReserved = std::size_t(256) << 10;

void SettleAllocator()
{
    static const bool settled = [] {
        ::mallopt(M_MMAP_THRESHOLD, int(kMmapThreshold));
        ::mallopt(M_TRIM_THRESHOLD, int(kTrimThreshold));
        return true;
    }();
    (void)settled;
}
} // namespace

std::size_t ReserveHeap(std::size_t bytes)
{
    SettleAllocator();
    const std::size_t atHand = ::mallinfo2().fordblks;
    if (bytes < atHand + kLeastReserved)
        return 0;
    const auto page = std::uintptr_t(::sysconf(_SC_PAGESIZE));
    // The whole amount in one block: the free memory at hand is mostly the
    // heap's top, which the block then takes in. Below the mmap threshold,
    // so the block comes from the heap and, freed, stays there as free
    // memory for what is made next.
    const std::size_t wanted = std::min(bytes, kMmapThreshold - 2 * page);
    void* block = std::malloc(wanted);
    if (!block)
        return 0;
    const std::uintptr_t first = (std::uintptr_t(block) + page - 1) & ~(page - 1);
    const std::uintptr_t last = (std::uintptr_t(block) + wanted) & ~(page - 1);
    std::size_t backed = 0;
    if (last > first && ::madvise(reinterpret_cast<void*>(first), last - first, MADV_POPULATE_WRITE) == 0)
        backed = last - first;
    std::free(block);
    return backed;
}
#else
std::size_t ReserveHeap(std::size_t bytes)
{
    (void)bytes;
    return 0;
}
#endif

} // namespace kx

#include "internal/HugePages.h"

#include <sys/mman.h>

#include <cstdint>

// The value is the kernel's; older C libraries do not name it. A kernel without it refuses.
#if defined(MADV_HUGEPAGE) && !defined(MADV_COLLAPSE)
#define MADV_COLLAPSE 25
#endif

namespace agentclientlib::internal {

namespace {

constexpr std::size_t kHugePage = std::size_t{2} << 20;
constexpr std::size_t kPage = 4096;
// What the allocator keeps beside a mapped block, and the text's terminating NUL, with room.
constexpr std::size_t kAllocatorOverhead = 64;

}  // namespace

std::size_t HugePageCapacity(std::size_t size) {
    if (size < 2 * kHugePage) return size;
    return (size + kAllocatorOverhead + kHugePage - 1) / kHugePage * kHugePage - kAllocatorOverhead;
}

void AdviseHugePages(const void* data, std::size_t size) {
#ifdef MADV_HUGEPAGE
    if (size < 2 * kHugePage) return;
    // The pages the buffer touches; a huge page is asked for only where they cover it whole.
    const auto at = reinterpret_cast<std::uintptr_t>(data);
    std::uintptr_t begin = at & ~(kPage - 1);
    std::uintptr_t end = (at + size + kPage - 1) & ~(kPage - 1);
    begin = (begin + kHugePage - 1) & ~(kHugePage - 1);
    end &= ~(kHugePage - 1);
    if (end <= begin) return;
    ::madvise(reinterpret_cast<void*>(begin), end - begin, MADV_HUGEPAGE);
    // The allocator has already written its header into the first page of the mapping, so
    // that 2 MiB would otherwise be faulted in 4 KiB at a time (hundreds of faults, more than
    // the rest of the buffer costs): it is made a huge page at once.
    if (begin <= at) ::madvise(reinterpret_cast<void*>(begin), kHugePage, MADV_COLLAPSE);
#else
    (void)data;
    (void)size;
#endif
}

}  // namespace agentclientlib::internal

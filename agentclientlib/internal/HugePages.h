#pragma once

#include <cstddef>

namespace agentclientlib::internal {

// Buffers of several MiB (a file block's text, its bytes) are backed by huge pages where the
// system allows it: faulting in 4 KiB pages one by one costs more than filling them.

// The capacity to reserve for `size` bytes: from 4 MiB on, rounded up so that the allocation
// fills whole 2 MiB pages (a mapping of its own, aligned by the system), else `size`.
std::size_t HugePageCapacity(std::size_t size);

// Asks for huge pages for the whole 2 MiB pages that a buffer of `size` bytes at `data`
// covers. Advice only; buffers under 4 MiB are left alone.
void AdviseHugePages(const void* data, std::size_t size);

// Room reserved in `buffer` (a string or vector of bytes) for `size` bytes, in huge pages.
template <class Buffer>
void ReserveHugePages(Buffer& buffer, std::size_t size) {
    buffer.reserve(HugePageCapacity(size));
    AdviseHugePages(buffer.data(), buffer.capacity());
}

}  // namespace agentclientlib::internal

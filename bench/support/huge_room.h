#pragma once

// Fresh room for a benchmark's floor to read an answer into, as the service's HTTP reader has it
// for a body.

#include <sys/mman.h>

#include <cstddef>
#include <cstdint>

namespace velmora::bench {

// Room for `size` bytes in whole 2 MiB pages, advised to be huge pages as the service's HTTP
// reader advises its body's: faulted in 4 KiB at a time, 64 MiB cost more than their transfer
// (200 ms against 20 ms on a virtual machine). Unmapped at the end of its scope.
class HugeRoom {
public:
    explicit HugeRoom(std::size_t size) {
        constexpr std::size_t kHuge = 2u << 20;
        mapped_ = (size + 2 * kHuge - 1) / kHuge * kHuge;
        void* base = ::mmap(nullptr, mapped_, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (base == MAP_FAILED) return;
        base_ = static_cast<char*>(base);
        data_ = reinterpret_cast<char*>((reinterpret_cast<std::uintptr_t>(base_) + kHuge - 1) / kHuge * kHuge);
        ::madvise(data_, mapped_ - kHuge, MADV_HUGEPAGE);
    }
    ~HugeRoom() {
        if (base_) ::munmap(base_, mapped_);
    }
    HugeRoom(const HugeRoom&) = delete;
    HugeRoom& operator=(const HugeRoom&) = delete;
    char* Data() const { return data_; }

private:
    std::size_t mapped_ = 0;
    char* base_ = nullptr;
    char* data_ = nullptr;
};

}  // namespace velmora::bench

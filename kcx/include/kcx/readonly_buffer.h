#pragma once

#include <kcx/detail/io_device_interface.h>

namespace kcx {

// A read-only device view over caller-owned memory.
class ReadonlyBuffer : public detail::MemoryView {
public:
    ReadonlyBuffer(const void* data, std::size_t size) noexcept
        : MemoryView(static_cast<const std::uint8_t*>(data), size) {}

    // Always raises std::logic_error.
    std::size_t Write(const void* data, std::size_t count) override;
    void SetPosition(std::size_t position) override;
};

}  // namespace kcx

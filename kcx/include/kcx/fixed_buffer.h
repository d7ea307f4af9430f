#pragma once

#include <kcx/detail/io_device_interface.h>

namespace kcx {

// A device view over caller-owned writable memory of a fixed size.
class FixedBuffer : public detail::MemoryView {
public:
    FixedBuffer(void* data, std::size_t size) noexcept : MemoryView(static_cast<std::uint8_t*>(data), size) {}

    std::size_t Write(const void* data, std::size_t count) override;
    void SetPosition(std::size_t position) override;
    using MemoryView::GetData;
    // The memory was handed over writable: the view only stores it as const.
    std::uint8_t* GetData() { return const_cast<std::uint8_t*>(data_); }
};

}  // namespace kcx

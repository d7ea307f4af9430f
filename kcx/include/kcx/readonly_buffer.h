#pragma once

#include <kcx/detail/io_device_interface.h>

namespace kcx {

// A read-only device view over caller-owned memory.
class ReadonlyBuffer : public IoBufferInterface {
public:
    ReadonlyBuffer(const void* data, std::size_t size) noexcept
        : data_(static_cast<const std::uint8_t*>(data)), size_(size)
    {
    }

    std::size_t Read(void* data, std::size_t count) override;
    // Always raises std::logic_error.
    std::size_t Write(const void* data, std::size_t count) override;
    std::size_t GetSize() const override { return size_; }
    std::size_t GetPosition() const override { return position_; }
    void SetPosition(std::size_t position) override;
    std::size_t GetRemaining() const override { return size_ - position_; }
    const std::uint8_t* GetData() const override { return data_; }

private:
    const std::uint8_t* data_;
    std::size_t size_;
    std::size_t position_ = 0;
};

}  // namespace kcx

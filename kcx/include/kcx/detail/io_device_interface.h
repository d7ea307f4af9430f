#pragma once

#include <boost/iostreams/categories.hpp>

#include <cstddef>
#include <cstdint>
#include <iosfwd>
#include <optional>

namespace kcx {

// Anything that carries bytes: buffers, streams, the serializers' targets.
class IoDeviceInterface {
public:
    virtual ~IoDeviceInterface() = default;
    // Copies up to `count` bytes; 0 means the device has no more bytes now.
    virtual std::size_t Read(void* data, std::size_t count) = 0;
    // Reads exactly `count` bytes or raises IoDeviceEndError (the bytes that
    // did arrive stay in `data`). Returns `count`.
    virtual std::size_t ReadExactly(void* data, std::size_t count);
    virtual std::size_t Write(const void* data, std::size_t count) = 0;
};

class IoBufferInterface : public IoDeviceInterface {
public:
    virtual std::size_t GetSize() const = 0;
    virtual std::size_t GetPosition() const = 0;
    virtual void SetPosition(std::size_t position) = 0;
    virtual std::size_t GetRemaining() const = 0;
    virtual const std::uint8_t* GetData() const = 0;
};

namespace detail {

// What the views over caller-owned memory of a fixed size share: reading and the position.
class MemoryView : public IoBufferInterface {
public:
    std::size_t Read(void* data, std::size_t count) override;
    std::size_t GetSize() const override { return size_; }
    std::size_t GetPosition() const override { return position_; }
    std::size_t GetRemaining() const override { return size_ - position_; }
    const std::uint8_t* GetData() const override { return data_; }

protected:
    MemoryView(const std::uint8_t* data, std::size_t size) noexcept : data_(data), size_(size) {}
    // Raises std::out_of_range with `invalidText` for a position beyond the end.
    void MoveTo(std::size_t position, const char* invalidText);

    const std::uint8_t* data_;
    std::size_t size_;
    std::size_t position_ = 0;
};

}  // namespace detail

// Boost.Iostreams sink over a device (protobuf serialization goes through it).
class IoDeviceStdSink {
public:
    using char_type = char;
    using category = boost::iostreams::sink_tag;

    explicit IoDeviceStdSink(IoDeviceInterface* device) : device_(device) {}
    std::streamsize write(const char* data, std::streamsize count);

private:
    IoDeviceInterface* device_;
};

// Boost.Iostreams source over a device, optionally limited to a byte count so
// that a parser never consumes bytes beyond a length-prefixed value.
class IoDeviceStdSource {
public:
    using char_type = char;
    using category = boost::iostreams::source_tag;

    explicit IoDeviceStdSource(IoDeviceInterface* device, std::optional<std::size_t> limit = std::nullopt)
        : device_(device),
          limit_(limit) {}
    std::streamsize read(char* data, std::streamsize count);
    // Bytes that may still be read; empty when unlimited.
    std::optional<std::size_t> GetLimit() const { return limit_; }

private:
    IoDeviceInterface* device_;
    std::optional<std::size_t> limit_;
};

}  // namespace kcx

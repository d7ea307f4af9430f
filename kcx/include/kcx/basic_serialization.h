/*
 * Declares a writer and a reader that encode and decode primitive values on an IoDeviceInterface
 * held by reference, so the device must outlive them. WriteInteger and ReadInteger mirror each
 * other: both go through a byte array, least significant byte first, so a value read back matches
 * what was written whatever the host's byte order.
 */
#pragma once

#include <kcx/detail/io_device_interface.h>
#include <kcx/types/guid.h>

#include <bit>
#include <concepts>
#include <cstdint>
#include <string>
#include <string_view>

namespace google::protobuf {
// A forward declaration is enough because the message operators take the message only by
// reference.
class Message;
}

namespace kcx {

// Primitive encodings onto any device: 7-bit encoded integers, length-prefixed
// strings, GUIDs (wire form), length-prefixed protobuf messages and
// little-endian fixed-width integers. Keeps no state between operations.
class BasicWriter {
public:
    explicit BasicWriter(IoDeviceInterface& device) noexcept : device_(device) {}

    IoDeviceInterface& GetDevice() const noexcept { return device_; }

    BasicWriter& Write7BitEncodedUInt64(std::uint64_t value);
    BasicWriter& WriteString(const char* data, std::size_t length);
    BasicWriter& WriteString(std::string_view text) { return WriteString(text.data(), text.size()); }
    BasicWriter& WriteBytes(const void* data, std::size_t count);

    template <std::integral T>
    BasicWriter& WriteInteger(T value) {
        std::uint8_t bytes[sizeof(T)];
        // Converting to the unsigned type first keeps the shifts well defined for negative values;
        // for example, int16 -2 becomes 0xFFFE and is written as FE FF.
        auto raw = static_cast<std::make_unsigned_t<T>>(value);
        for (std::size_t i = 0; i < sizeof(T); ++i) {
            bytes[i] = static_cast<std::uint8_t>(raw >> (8 * i));
        }
        return WriteBytes(bytes, sizeof(T));
    }

    BasicWriter& operator<<(std::string_view text) { return WriteString(text); }
    BasicWriter& operator<<(const types::Guid& guid);
    BasicWriter& operator<<(const google::protobuf::Message& message);

private:
    IoDeviceInterface& device_;
};

class BasicReader {
public:
    explicit BasicReader(IoDeviceInterface& device) noexcept : device_(device) {}

    IoDeviceInterface& GetDevice() const noexcept { return device_; }

    std::uint32_t Read7BitEncodedUInt32();
    std::uint64_t Read7BitEncodedUInt64();
    // Exactly `count` bytes or IoDeviceEndError.
    BasicReader& ReadBytes(void* data, std::size_t count);

    template <std::integral T>
    T ReadInteger() {
        std::uint8_t bytes[sizeof(T)];
        ReadBytes(bytes, sizeof(T));
        std::make_unsigned_t<T> raw = 0;
        for (std::size_t i = 0; i < sizeof(T); ++i) {
            // Each byte is widened to the unsigned type before the shift, so higher bytes are not
            // lost.
            raw |= static_cast<std::make_unsigned_t<T>>(bytes[i]) << (8 * i);
        }
        // The final cast gives back the sign: reading FE FF as int16 yields -2.
        return static_cast<T>(raw);
    }

    std::string ReadString();
    types::Guid ReadGuid();

    BasicReader& operator>>(std::string& text);
    BasicReader& operator>>(types::Guid& guid);
    BasicReader& operator>>(google::protobuf::Message& message);

    // How many bytes the device can still deliver, when it knows (a buffer).
    std::optional<std::size_t> KnownRemaining() const;

private:
    // The reader neither owns nor copies the device.
    IoDeviceInterface& device_;
};

}  // namespace kcx

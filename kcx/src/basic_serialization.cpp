/*
 * Writes and reads a binary wire format over an I/O device: unsigned integers as 7-bit
 * variable-length groups, strings as a length prefix followed by raw bytes, GUIDs as 16 bytes, and
 * protobuf messages as a 64-bit length prefix followed by the serialized body. The writer pushes
 * bytes straight into the device. Protobuf bodies pass through a buffered boost stream adapter
 * over the device. The reader checks each announced length against the bytes the device reports as
 * left, when it can report them, before it allocates or parses anything.
 */
#include <kcx/basic_serialization.h>

#include <kcx/exceptions.h>

#include <google/protobuf/message.h>
#include <boost/iostreams/stream.hpp>

#include <algorithm>
#include <limits>
#include <stdexcept>

namespace kcx {

namespace {

// Buffer size for the boost stream adapters wrapped around the device when serializing or parsing
// protobuf messages.
constexpr std::streamsize kStreamBufferSize = 4096;
// Put-back area for the input stream, so the protobuf parser can push a few bytes back into it.
constexpr std::streamsize kPutBackSize = 4;
// Strings from a device of unknown length grow in steps of this size, so that
// a length announced by a peer allocates no more than what actually arrives.
constexpr std::size_t kChunkSize = 64 * 1024;

}  // namespace

// Emits the low 7 bits first and sets the high bit while more bits remain. For example, 300
// becomes 0xAC 0x02. Because the loop is do-while, zero still produces the single byte 0x00.
BasicWriter& BasicWriter::Write7BitEncodedUInt64(std::uint64_t value) {
    do {
        std::uint8_t byte = value & 0x7F;
        value >>= 7;
        if (value != 0) {
            byte |= 0x80;
        }
        device_.Write(&byte, 1);
    } while (value != 0);
    return *this;
}

BasicWriter& BasicWriter::WriteString(const char* data, std::size_t length) {
    // Caps the length at the int32 maximum so the reader's signed cast in ReadString never sees a
    // negative length for a string this writer produced.
    if (length > static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max())) {
        KCX_THROW(std::length_error("The specified string is too long."));
    }
    Write7BitEncodedUInt64(length);
    if (length != 0) {
        device_.Write(data, length);
    }
    return *this;
}

BasicWriter& BasicWriter::WriteBytes(const void* data, std::size_t count) {
    if (count != 0) {
        device_.Write(data, count);
    }
    return *this;
}

// Writes the 16 bytes in pieces of 4, 2, 2 and 8 taken from ToByteArray, in the same order
// ReadGuid reads back as one block.
BasicWriter& BasicWriter::operator<<(const types::Guid& guid) {
    const auto wire = guid.ToByteArray();
    device_.Write(wire.data(), 4);
    device_.Write(wire.data() + 4, 2);
    device_.Write(wire.data() + 6, 2);
    device_.Write(wire.data() + 8, 8);
    return *this;
}

BasicWriter& BasicWriter::operator<<(const google::protobuf::Message& message) {
    const auto size = message.ByteSizeLong();
    if (size > static_cast<std::size_t>(std::numeric_limits<std::int64_t>::max())) {
        KCX_THROW(std::length_error("The specified protobuf message is too long."));
    }
    Write7BitEncodedUInt64(size);
    // The sink stream buffers kStreamBufferSize bytes before it passes them to the device.
    boost::iostreams::stream<IoDeviceStdSink> out(IoDeviceStdSink(&device_), kStreamBufferSize);
    const bool serialized = message.SerializeToOstream(&out);
    // Closing flushes the stream's buffer into the device. The tail of the message is only
    // guaranteed to reach the device once this has happened, and it happens before any failure is
    // reported.
    out.close();
    if (!serialized) {
        KCX_THROW(std::runtime_error("Failed to serialize the protobuf message."));
    }
    return *this;
}

// Accepts at most 5 bytes (shifts 0, 7, 14, 21, 28). If the fifth byte still has its continuation
// bit set, the input is rejected.
std::uint32_t BasicReader::Read7BitEncodedUInt32() {
    std::uint32_t value = 0;
    for (int shift = 0; shift <= 28; shift += 7) {
        std::uint8_t byte = 0;
        device_.ReadExactly(&byte, 1);
        value |= static_cast<std::uint32_t>(byte & 0x7F) << shift;
        if ((byte & 0x80) == 0) {
            return value;
        }
    }
    KCX_THROW(std::runtime_error("The specified 7bit-encoded uint32_t is invalid."));
}

// Accepts at most 10 bytes (shifts 0 through 63) before rejecting the input as invalid.
std::uint64_t BasicReader::Read7BitEncodedUInt64() {
    std::uint64_t value = 0;
    for (int shift = 0; shift <= 63; shift += 7) {
        std::uint8_t byte = 0;
        device_.ReadExactly(&byte, 1);
        value |= static_cast<std::uint64_t>(byte & 0x7F) << shift;
        if ((byte & 0x80) == 0) {
            return value;
        }
    }
    KCX_THROW(std::runtime_error("The specified 7bit-encoded uint64_t is invalid."));
}

BasicReader& BasicReader::ReadBytes(void* data, std::size_t count) {
    if (count != 0) {
        device_.ReadExactly(data, count);
    }
    return *this;
}

// A remaining byte count is known only when the device is also an IoBufferInterface. Any other
// device returns nullopt, and callers fall back to chunked reading.
std::optional<std::size_t> BasicReader::KnownRemaining() const {
    if (const auto* buffer = dynamic_cast<const IoBufferInterface*>(&device_)) {
        return buffer->GetRemaining();
    }
    return std::nullopt;
}

std::string BasicReader::ReadString() {
    // A decoded value above the int32 maximum turns negative through this cast and is rejected
    // below.
    const auto length = static_cast<std::int32_t>(Read7BitEncodedUInt32());
    if (length < 0) {
        KCX_THROW(std::length_error("The string length cannot be negative."));
    }
    std::string text;
    if (length == 0) {
        return text;
    }
    const auto size = static_cast<std::size_t>(length);
    // Read exactly the announced bytes: a short device must not leave a
    // silently padded string behind.
    if (const auto remaining = KnownRemaining(); remaining && *remaining < size) {
        KCX_THROW(IoDeviceEndError());
    }
    std::size_t done = 0;
    while (done < size) {
        // With a known remaining count, the full length was already checked, so everything is read
        // in one step. Otherwise the string grows by at most kChunkSize per step. For example, a
        // length of 150000 is read as 65536, 65536 and 18928 bytes.
        const auto step = KnownRemaining() ? size - done : std::min(kChunkSize, size - done);
        text.resize(done + step);
        device_.ReadExactly(text.data() + done, step);
        done += step;
    }
    return text;
}

types::Guid BasicReader::ReadGuid() {
    types::Guid::Bytes wire{};
    device_.ReadExactly(wire.data(), wire.size());
    return types::Guid::FromByteArray(wire);
}

BasicReader& BasicReader::operator>>(std::string& text) {
    text = ReadString();
    return *this;
}

BasicReader& BasicReader::operator>>(types::Guid& guid) {
    guid = ReadGuid();
    return *this;
}

BasicReader& BasicReader::operator>>(google::protobuf::Message& message) {
    // A decoded value with the top bit set turns negative through this cast and is rejected.
    const auto length = static_cast<std::int64_t>(Read7BitEncodedUInt64());
    if (length < 0) {
        KCX_THROW(std::length_error("The protobuf message length cannot be negative."));
    }
    const auto size = static_cast<std::size_t>(length);
    if (const auto remaining = KnownRemaining(); remaining && *remaining < size) {
        KCX_THROW(IoDeviceEndError());
    }
    // The source is limited to size bytes, so the parser cannot consume bytes that belong to
    // whatever follows the message.
    IoDeviceStdSource source(&device_, size);
    boost::iostreams::stream<IoDeviceStdSource> in(source, kStreamBufferSize, kPutBackSize);
    const bool parsed = message.ParseFromIstream(&in);
    // The parser reads until the limit; a device that ended first would leave
    // a truncated message that may still parse.
    const auto left = in->GetLimit().value_or(0);
    if (left != 0) {
        KCX_THROW(IoDeviceEndError());
    }
    if (!parsed) {
        KCX_THROW(std::runtime_error("Failed to deserialize the protobuf message."));
    }
    return *this;
}

}  // namespace kcx

/*
 * Converts each argument and result kind of the served contracts to and from the kcx advanced
 * serialization. Scalars and strings go straight through kcx::ReadValue and WriteValue. GUIDs pass
 * through their byte form between common::Guid and the wire GUID, and a DateTime travels as a
 * structure holding its ticks. Lists and byte arrays are framed by an Array control field before
 * their elements. Protobuf messages share the detail helpers at the end, which the header's
 * Marshal templates call. Each Read expects the control fields in the order its matching Write
 * emits them.
 */
#include "communication/contracts/marshalling.h"

#include <cstring>
#include <limits>
#include <stdexcept>
#include <string>

#include "kcx/resizable_buffer.h"
#include "kcx/types/guid.h"

namespace velmora::communication::contracts {

namespace {

using kcx::TypeCode;

// Ticks are 100 ns units since 0001-01-01T00:00:00Z.
constexpr std::int64_t kTicksPerSecond = 10'000'000;
// 10,000 ticks make one millisecond, the finest unit that common::DateTime keeps.
constexpr std::int64_t kTicksPerMillisecond = 10'000;
// Seconds from year 1 to the Unix epoch: 1970-01-01 is 62,135,596,800 s, or
// 621,355,968,000,000,000 ticks.
constexpr std::int64_t kEpochSecondsFromYearOne = 62'135'596'800;
// 9999-12-31T23:59:59.9999999Z
constexpr std::int64_t kLatestTicks = 3'155'378'975'999'999'999;

// Both directions go only through the 16-byte form of each type, so FromWireGuid undoes
// ToWireGuid.
kcx::types::Guid ToWireGuid(const common::Guid& guid) { return kcx::types::Guid(guid.ToBytes()); }

common::Guid FromWireGuid(const kcx::types::Guid& guid) { return common::Guid::FromBytes(guid.GetBytes()); }

}  // namespace

// The scalar and string kinds hand their control byte and value to kcx unchanged; no range check
// or conversion is added here.
bool Marshal<bool>::Read(kcx::AdvancedReader& reader) {
    bool value = false;
    kcx::ReadValue(reader, value);
    return value;
}

void Marshal<bool>::Write(kcx::AdvancedWriter& writer, bool value) { kcx::WriteValue(writer, value); }

std::uint32_t Marshal<std::uint32_t>::Read(kcx::AdvancedReader& reader) {
    std::uint32_t value = 0;
    kcx::ReadValue(reader, value);
    return value;
}

void Marshal<std::uint32_t>::Write(kcx::AdvancedWriter& writer, std::uint32_t value) { kcx::WriteValue(writer, value); }

std::int64_t Marshal<std::int64_t>::Read(kcx::AdvancedReader& reader) {
    std::int64_t value = 0;
    kcx::ReadValue(reader, value);
    return value;
}

void Marshal<std::int64_t>::Write(kcx::AdvancedWriter& writer, std::int64_t value) { kcx::WriteValue(writer, value); }

std::uint64_t Marshal<std::uint64_t>::Read(kcx::AdvancedReader& reader) {
    std::uint64_t value = 0;
    kcx::ReadValue(reader, value);
    return value;
}

void Marshal<std::uint64_t>::Write(kcx::AdvancedWriter& writer, std::uint64_t value) { kcx::WriteValue(writer, value); }

std::string Marshal<std::string>::Read(kcx::AdvancedReader& reader) {
    std::string value;
    kcx::ReadValue(reader, value);
    return value;
}

void Marshal<std::string>::Write(kcx::AdvancedWriter& writer, const std::string& value) {
    kcx::WriteValue(writer, value);
}

// The value is read as the framework's GUID and then converted, so the caller never sees the wire
// form.
common::Guid Marshal<common::Guid>::Read(kcx::AdvancedReader& reader) {
    kcx::types::Guid value;
    kcx::ReadValue(reader, value);
    return FromWireGuid(value);
}

void Marshal<common::Guid>::Write(kcx::AdvancedWriter& writer, const common::Guid& value) {
    kcx::WriteValue(writer, ToWireGuid(value));
}

std::optional<common::Guid> Marshal<std::optional<common::Guid>>::Read(kcx::AdvancedReader& reader) {
    // The control byte may carry the null flag. When it does, no GUID bytes follow and nothing
    // more is read.
    if (reader.CheckCtrlFieldAndGetIsNull(true, TypeCode::Guid, false)) {
        return std::nullopt;
    }
    return FromWireGuid(reader.ReadGuid());
}

void Marshal<std::optional<common::Guid>>::Write(kcx::AdvancedWriter& writer,
                                                 const std::optional<common::Guid>& value) {
    // The null flag is set exactly when the optional is empty, and the 16 bytes follow only when
    // it holds a value; this mirrors Read.
    writer.WriteCtrlField(!value, TypeCode::Guid, false);
    if (value) {
        writer << ToWireGuid(*value);
    }
}

common::DateTime Marshal<common::DateTime>::Read(kcx::AdvancedReader& reader) {
    // The ticks sit between a Structure and a StructureEnd control field, and both must be
    // consumed to keep the reader aligned.
    reader.CheckCtrlFieldAndGetIsNull(false, TypeCode::Structure, false);
    std::int64_t ticks = 0;
    kcx::ReadValue(reader, ticks);
    reader.CheckCtrlFieldAndGetIsNull(false, TypeCode::StructureEnd, false);
    // Ticks beyond the calendar's years 1..9999 would overflow the date-time arithmetic.
    if (ticks < 0 || ticks > kLatestTicks) {
        throw std::out_of_range("The date-time of " + std::to_string(ticks) +
                                " ticks lies outside the years 1 to 9999.");
    }
    // Ticks are known to be non-negative here, so / and % floor. Example: 621,355,968,012,345,678
    // ticks gives 62,135,596,801 − 62,135,596,800 = 1 second, and remainder 2,345,678 / 10,000 =
    // 234 ms. The last 5,678 ticks are dropped.
    const std::int64_t seconds = ticks / kTicksPerSecond - kEpochSecondsFromYearOne;
    const auto milliseconds = static_cast<int>((ticks % kTicksPerSecond) / kTicksPerMillisecond);
    return common::DateTime(seconds, milliseconds, true);
}

void Marshal<common::DateTime>::Write(kcx::AdvancedWriter& writer, const common::DateTime& value) {
    // This is the inverse of Read. Example: 1 second and 234 ms give (1 + 62,135,596,800) ×
    // 10,000,000 + 2,340,000 = 621,355,968,012,340,000 ticks, so sub-millisecond parts never
    // survive a round trip.
    const std::int64_t ticks = (value.ToUnixSeconds() + kEpochSecondsFromYearOne) * kTicksPerSecond +
                               std::int64_t{value.Millisecond()} * kTicksPerMillisecond;
    writer.WriteCtrlField(false, TypeCode::Structure, false);
    kcx::WriteValue(writer, ticks);
    writer.WriteCtrlField(false, TypeCode::StructureEnd, false);
}

std::vector<common::Guid> Marshal<std::vector<common::Guid>>::Read(kcx::AdvancedReader& reader) {
    // The list is framed by a non-null Array control field. Its elements are read as wire GUIDs
    // and converted one by one, keeping their order.
    reader.CheckCtrlFieldAndGetIsNull(false, TypeCode::Array, true);
    std::vector<kcx::types::Guid> wire;
    kcx::TypeInfoImpl<std::vector<kcx::types::Guid>>::Read(reader, &wire, false);
    std::vector<common::Guid> list;
    list.reserve(wire.size());
    for (const auto& guid : wire) {
        list.push_back(FromWireGuid(guid));
    }
    return list;
}

void Marshal<std::vector<common::Guid>>::Write(kcx::AdvancedWriter& writer, const std::vector<common::Guid>& value) {
    // All elements are converted before anything is written, so the header and the elements go out
    // together.
    std::vector<kcx::types::Guid> wire;
    wire.reserve(value.size());
    for (const auto& guid : value) {
        wire.push_back(ToWireGuid(guid));
    }
    writer.WriteCtrlField(false, TypeCode::Array, true);
    kcx::TypeInfoImpl<std::vector<kcx::types::Guid>>::Write(writer, &wire);
}

// This uses the same Array framing as the GUID list, but the strings need no conversion.
std::vector<std::string> Marshal<std::vector<std::string>>::Read(kcx::AdvancedReader& reader) {
    reader.CheckCtrlFieldAndGetIsNull(false, TypeCode::Array, true);
    std::vector<std::string> list;
    kcx::TypeInfoImpl<std::vector<std::string>>::Read(reader, &list, false);
    return list;
}

void Marshal<std::vector<std::string>>::Write(kcx::AdvancedWriter& writer, const std::vector<std::string>& value) {
    writer.WriteCtrlField(false, TypeCode::Array, true);
    kcx::TypeInfoImpl<std::vector<std::string>>::Write(writer, &value);
}

std::vector<unsigned char> Marshal<std::vector<unsigned char>>::Read(kcx::AdvancedReader& reader) {
    reader.CheckCtrlFieldAndGetIsNull(false, TypeCode::Array, true);
    std::vector<unsigned char> bytes;
    kcx::TypeInfoImpl<std::vector<unsigned char>>::Read(reader, &bytes, false);
    return bytes;
}

void Marshal<std::vector<unsigned char>>::Write(kcx::AdvancedWriter& writer, const std::vector<unsigned char>& value) {
    // One block rather than one write per byte: file reads answer with large arrays.
    writer.WriteCtrlField(false, TypeCode::Array, true);
    // After the Array field comes the element type, then the length in 7-bit encoding, then the
    // raw bytes. An empty array writes only the length 0.
    writer.WriteCtrlField(false, TypeCode::UnsignedInt8, false);
    if (value.size() > std::numeric_limits<std::uint32_t>::max()) {
        kcx::detail::ThrowArrayTooLong();
    }
    writer.Write7BitEncodedUInt64(value.size());
    if (!value.empty()) {
        writer.WriteBytes(value.data(), value.size());
    }
}

namespace {

// Counts the bytes that the 7-bit length encoding needs, one per 7 bits. For example, 127 needs 1,
// 300 needs 2 and 16,384 needs 3.
std::size_t EncodedLengthSize(std::uint64_t value) {
    std::size_t size = 1;
    for (; value >= 0x80; value >>= 7) ++size;
    return size;
}

}  // namespace

void Marshal<std::vector<unsigned char>>::WriteInPlace(kcx::AdvancedWriter& writer,
                                                       const std::function<std::size_t(const ByteRoom&)>& fill) {
    // Growing in place needs a ResizableBuffer whose position is at its end. Any other device
    // takes the copying path below.
    auto* buffer = dynamic_cast<kcx::ResizableBuffer*>(&writer.GetDevice());
    if (buffer == nullptr || buffer->GetPosition() != buffer->GetSize()) {
        // Not at the end of a buffer that can grow in place: gathered first, then written.
        std::vector<unsigned char> bytes;
        // The room given to fill is a temporary vector sized to the most asked for. It is then cut
        // to the count fill returns and written as an ordinary array.
        bytes.resize(fill([&bytes](std::size_t most) {
            bytes.resize(most);
            return bytes.data();
        }));
        Write(writer, bytes);
        return;
    }
    // Everything from start onward belongs to this array, and the buffer is cut back to here on
    // any failure.
    const std::size_t start = buffer->GetSize();
    std::size_t lengthAt = 0;
    std::size_t most = 0;
    bool asked = false;
    try {
        // The header is written only when fill asks for room, so a fill that never asks leaves
        // nothing behind.
        const std::size_t count = fill([&](std::size_t room) {
            // The length is written as the most and put right once the count is known.
            writer.WriteCtrlField(false, TypeCode::Array, true);
            writer.WriteCtrlField(false, TypeCode::UnsignedInt8, false);
            // Keeps where the length field begins, so that it can be rewritten once the real count
            // is known.
            lengthAt = buffer->GetSize();
            writer.Write7BitEncodedUInt64(room);
            most = room;
            asked = true;
            // Extend appends room bytes right after the provisional length, and fill writes
            // straight into them.
            return buffer->Extend(room);
        });
        // If fill never asked or claims more than its room, only a zero count is accepted: the
        // buffer is rolled back and a normal empty array is written. Any other count throws, and
        // the catch below rolls the buffer back.
        if (!asked || count > most) {
            if (count != 0) throw std::logic_error("More bytes written than there was room for.");
            buffer->Truncate(start);
            Write(writer, {});
            return;
        }
        if (count > std::numeric_limits<std::uint32_t>::max()) {
            kcx::detail::ThrowArrayTooLong();
        }
        // Shrinks the array to the real count. For example, with most = 200 the length takes 2
        // bytes, and with count = 100 it takes 1. The data then moves one byte left, the length is
        // rewritten, and the buffer is cut to lengthAt + 1 + 100.
        if (count != most) {
            const std::size_t oldSize = EncodedLengthSize(most);
            const std::size_t newSize = EncodedLengthSize(count);
            std::uint8_t* data = buffer->GetData();
            if (newSize != oldSize) {
                // memmove is needed because the source and destination overlap. Since count <
                // most, newSize never exceeds oldSize, so the move is always leftward.
                std::memmove(data + lengthAt + newSize, data + lengthAt + oldSize, count);
            }
            // Rewinds to the length field to overwrite it, then restores the position to the new
            // end so that later writes append.
            buffer->SetPosition(lengthAt);
            writer.Write7BitEncodedUInt64(count);
            buffer->Truncate(lengthAt + newSize + count);
            buffer->SetPosition(buffer->GetSize());
        }
    } catch (...) {
        // Any exception, including the ones thrown above, cuts the buffer back to start before it
        // is rethrown.
        buffer->Truncate(start);
        throw;
    }
}

namespace detail {

// A plain message goes through kcx::ReadValue, so a null message is handled by kcx and not here.
void ReadMessage(kcx::AdvancedReader& reader, google::protobuf::Message& message) { kcx::ReadValue(reader, message); }

bool ReadMessageOrNull(kcx::AdvancedReader& reader, google::protobuf::Message& message) {
    // The control byte is read with null allowed, and the null flag is passed on to the message
    // reader. MessageOrEmpty relies on this, since a null leaves its default message in place.
    const bool isNull = reader.CheckCtrlFieldAndGetIsNull(true, TypeCode::Array, true);
    kcx::TypeInfoImpl<google::protobuf::Message>::Read(reader, &message, isNull);
    return !isNull;
}

void WriteMessage(kcx::AdvancedWriter& writer, const google::protobuf::Message* message) {
    // The null flag comes from the pointer alone. Marshal<std::optional<M>> passes nullptr for an
    // empty optional.
    writer.WriteCtrlField(message == nullptr, TypeCode::Array, true);
    kcx::TypeInfoImpl<google::protobuf::Message>::Write(writer, message);
}

}  // namespace detail

}  // namespace velmora::communication::contracts

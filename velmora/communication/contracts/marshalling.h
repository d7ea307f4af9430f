#pragma once

// How each kind of argument and result of the served contracts travels: one control
// byte, then the value's bytes, in the RPC framework's advanced serialization.
//
//   Marshal<T>::Read(reader)        one value of T; null is refused (code 4)
//   Marshal<T>::Write(writer, v)    one value of T
//
// Kinds: bool, uint32_t, int64_t, uint64_t, std::string, common::Guid, common::DateTime,
// std::optional<common::Guid>, protobuf messages, std::optional of a message, and
// std::vector of messages, of common::Guid, of std::string and of unsigned char.
// A protobuf message travels as an array of bytes holding its serialization; there is
// no type identifier on the wire, both sides know the type from the method.

#include <concepts>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <google/protobuf/message.h>

#include "common/types/date_time.h"
#include "common/types/guid.h"
#include "kcx/advanced_serialization.h"

namespace velmora::communication::contracts {

template <class T>
concept ProtoMessage = std::derived_from<T, google::protobuf::Message>;

template <class T>
struct Marshal;

template <>
struct Marshal<bool> {
    static bool Read(kcx::AdvancedReader& reader);
    static void Write(kcx::AdvancedWriter& writer, bool value);
};

template <>
struct Marshal<std::uint32_t> {
    static std::uint32_t Read(kcx::AdvancedReader& reader);
    static void Write(kcx::AdvancedWriter& writer, std::uint32_t value);
};

template <>
struct Marshal<std::int64_t> {
    static std::int64_t Read(kcx::AdvancedReader& reader);
    static void Write(kcx::AdvancedWriter& writer, std::int64_t value);
};

template <>
struct Marshal<std::uint64_t> {
    static std::uint64_t Read(kcx::AdvancedReader& reader);
    static void Write(kcx::AdvancedWriter& writer, std::uint64_t value);
};

template <>
struct Marshal<std::string> {
    static std::string Read(kcx::AdvancedReader& reader);
    static void Write(kcx::AdvancedWriter& writer, const std::string& value);
};

// 16 bytes in the framework's GUID form (the first three groups byte-swapped).
template <>
struct Marshal<common::Guid> {
    static common::Guid Read(kcx::AdvancedReader& reader);
    static void Write(kcx::AdvancedWriter& writer, const common::Guid& value);
};

// Empty: the GUID control byte with the null flag and nothing after it.
template <>
struct Marshal<std::optional<common::Guid>> {
    static std::optional<common::Guid> Read(kcx::AdvancedReader& reader);
    static void Write(kcx::AdvancedWriter& writer, const std::optional<common::Guid>& value);
};

// A structure holding the ticks (100 ns since 0001-01-01 UTC) as a signed 64-bit integer.
// Read as UTC to the millisecond; finer parts are dropped.
template <>
struct Marshal<common::DateTime> {
    static common::DateTime Read(kcx::AdvancedReader& reader);
    static void Write(kcx::AdvancedWriter& writer, const common::DateTime& value);
};

template <>
struct Marshal<std::vector<common::Guid>> {
    static std::vector<common::Guid> Read(kcx::AdvancedReader& reader);
    static void Write(kcx::AdvancedWriter& writer, const std::vector<common::Guid>& value);
};

template <>
struct Marshal<std::vector<std::string>> {
    static std::vector<std::string> Read(kcx::AdvancedReader& reader);
    static void Write(kcx::AdvancedWriter& writer, const std::vector<std::string>& value);
};

// Room for bytes written in place: called with the most that will be written, it returns
// where they go.
using ByteRoom = std::function<std::uint8_t*(std::size_t most)>;

template <>
struct Marshal<std::vector<unsigned char>> {
    static std::vector<unsigned char> Read(kcx::AdvancedReader& reader);
    static void Write(kcx::AdvancedWriter& writer, const std::vector<unsigned char>& value);
    // The same array, its bytes written by `fill` straight into the writer's buffer: `fill`
    // asks the room it is given once (or not at all for no bytes) and returns how many bytes it
    // wrote. A `fill` that throws leaves nothing of the array in the buffer.
    static void WriteInPlace(kcx::AdvancedWriter& writer, const std::function<std::size_t(const ByteRoom&)>& fill);
};

namespace detail {

// The message kinds share one implementation; only the list of a message type needs the type.
void ReadMessage(kcx::AdvancedReader& reader, google::protobuf::Message& message);
// Returns false, leaving the message untouched, for a null message.
bool ReadMessageOrNull(kcx::AdvancedReader& reader, google::protobuf::Message& message);
// A null pointer writes the null message.
void WriteMessage(kcx::AdvancedWriter& writer, const google::protobuf::Message* message);

}  // namespace detail

template <ProtoMessage M>
struct Marshal<M> {
    static M Read(kcx::AdvancedReader& reader) {
        M message;
        detail::ReadMessage(reader, message);
        return message;
    }
    static void Write(kcx::AdvancedWriter& writer, const M& value) { detail::WriteMessage(writer, &value); }
};

template <ProtoMessage M>
struct Marshal<std::optional<M>> {
    static std::optional<M> Read(kcx::AdvancedReader& reader) {
        M message;
        if (!detail::ReadMessageOrNull(reader, message)) {
            return std::nullopt;
        }
        return message;
    }
    static void Write(kcx::AdvancedWriter& writer, const std::optional<M>& value) {
        detail::WriteMessage(writer, value ? &*value : nullptr);
    }
};

template <ProtoMessage M>
struct Marshal<std::vector<M>> {
    static std::vector<M> Read(kcx::AdvancedReader& reader) {
        std::vector<M> list;
        reader.CheckCtrlFieldAndGetIsNull(false, kcx::TypeCode::Array, true);
        kcx::TypeInfoImpl<std::vector<M>>::Read(reader, &list, false);
        return list;
    }
    static void Write(kcx::AdvancedWriter& writer, const std::vector<M>& value) {
        writer.WriteCtrlField(false, kcx::TypeCode::Array, true);
        kcx::TypeInfoImpl<std::vector<M>>::Write(writer, &value);
    }
};

// A message argument that a caller may send as null, read as the message with no field set.
template <ProtoMessage M>
struct MessageOrEmpty {
    static M Read(kcx::AdvancedReader& reader) {
        M message;
        detail::ReadMessageOrNull(reader, message);
        return message;
    }
};

}  // namespace velmora::communication::contracts

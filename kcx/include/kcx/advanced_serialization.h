#pragma once

#include <kcx/basic_serialization.h>
#include <kcx/exceptions.h>

#include <google/protobuf/message.h>

#include <algorithm>
#include <cstdint>
#include <limits>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

namespace kcx {

class Invoker;

// The type code of a typed value; fills bits 1-5 of its control byte.
enum class TypeCode : std::uint8_t {
    SignedInt8 = 1,
    UnsignedInt8 = 2,
    SignedInt16 = 3,
    UnsignedInt16 = 4,
    SignedInt32 = 5,
    UnsignedInt32 = 6,
    SignedInt64 = 7,
    UnsignedInt64 = 8,
    Float = 9,
    Double = 10,
    Boolean = 11,
    String = 12,
    Exception = 13,
    Array = 14,
    Dictionary = 15,
    Set = 16,
    Structure = 17,
    UserStream = 18,
    Guid = 19,
    StructureEnd = 21,
    Array64 = 22,
};

// The code's name; "Unknown" for unassigned values.
std::string_view ToString(TypeCode code);

// The control byte: null flag (bit 0), type code (bits 1-5), extended flag (bit 6).
constexpr std::uint8_t MakeCtrlField(bool isNull, TypeCode code, bool extended) noexcept {
    return static_cast<std::uint8_t>((isNull ? 0x01 : 0x00) | ((static_cast<unsigned>(code) & 0x1F) << 1) |
                                     (extended ? 0x40 : 0x00));
}

class AdvancedWriter : public BasicWriter {
public:
    // `invoker` may be empty; it must outlive the writer (it is held by reference).
    AdvancedWriter(IoDeviceInterface& device, const std::shared_ptr<Invoker>& invoker) noexcept
        : BasicWriter(device),
          invoker_(invoker) {}
    explicit AdvancedWriter(IoDeviceInterface& device) noexcept;

    void WriteCtrlField(bool isNull, TypeCode code, bool extended);
    // std::runtime_error when no invoker is available.
    const std::shared_ptr<Invoker>& GetInvoker() const;
    bool HasInvoker() const noexcept { return static_cast<bool>(invoker_); }

private:
    const std::shared_ptr<Invoker>& invoker_;
};

class AdvancedReader : public BasicReader {
public:
    AdvancedReader(IoDeviceInterface& device, const std::shared_ptr<Invoker>& invoker) noexcept
        : BasicReader(device),
          invoker_(invoker) {}
    explicit AdvancedReader(IoDeviceInterface& device) noexcept;

    // Reads one control byte and checks code, then null flag, then extended
    // flag (kcx::SerializationError); returns the null flag. The byte is
    // consumed also when a check fails.
    bool CheckCtrlFieldAndGetIsNull(bool nullable, TypeCode code, bool extended);
    const std::shared_ptr<Invoker>& GetInvoker() const;
    bool HasInvoker() const noexcept { return static_cast<bool>(invoker_); }

private:
    const std::shared_ptr<Invoker>& invoker_;
};

// Typed values: the control byte followed by the value.
void WriteValue(AdvancedWriter& writer, bool value);
void WriteValue(AdvancedWriter& writer, std::uint32_t value);
void WriteValue(AdvancedWriter& writer, std::int64_t value);
void WriteValue(AdvancedWriter& writer, std::uint64_t value);
void WriteValue(AdvancedWriter& writer, std::string_view value);
// Keeps string literals away from the bool overload.
inline void WriteValue(AdvancedWriter& writer, const char* value) { WriteValue(writer, std::string_view(value)); }
void WriteValue(AdvancedWriter& writer, const types::Guid& value);
// Array (extended) of UnsignedInt8 holding the serialization.
void WriteValue(AdvancedWriter& writer, const google::protobuf::Message& value);

// Readers of typed values; null is never allowed.
void ReadValue(AdvancedReader& reader, bool& value);
void ReadValue(AdvancedReader& reader, std::uint32_t& value);
void ReadValue(AdvancedReader& reader, std::int64_t& value);
void ReadValue(AdvancedReader& reader, std::uint64_t& value);
void ReadValue(AdvancedReader& reader, std::string& value);
void ReadValue(AdvancedReader& reader, types::Guid& value);
void ReadValue(AdvancedReader& reader, google::protobuf::Message& value);

// Per-type writer and reader of the body of an Array typed value; the caller
// writes and reads the outer control byte (null flag, Array, extended) itself.
// Specialisations: protobuf messages and std::vector of messages, GUIDs,
// strings and unsigned char. Further types (maps, streams) specialise it
// beside their own types.
template <class T, class Enable = void>
struct TypeInfoImpl;

template <class T>
struct TypeInfoImpl<T, std::enable_if_t<std::is_base_of_v<google::protobuf::Message, T>>> {
    static bool IsNull(const T* value) noexcept { return value == nullptr; }
    static void Write(AdvancedWriter& writer, const T* value) {
        writer.WriteCtrlField(false, TypeCode::UnsignedInt8, false);
        if (value != nullptr) {
            writer << *value;
        }
    }
    static void Read(AdvancedReader& reader, T* value, bool isNull) {
        reader.CheckCtrlFieldAndGetIsNull(false, TypeCode::UnsignedInt8, false);
        if (value != nullptr && !isNull) {
            reader >> *value;
        }
    }
};

namespace detail {

// Raises std::out_of_range "The selected array is too long for serialization".
[[noreturn]] void ThrowArrayTooLong();
// Reads a list's element count and refuses counts that cannot fit in the bytes
// left on the device (each element takes at least `minElementSize` bytes).
std::uint32_t ReadElementCount(AdvancedReader& reader, std::size_t minElementSize);
// Reads `count` bytes of a byte array into `value` in large pieces, growing it with what
// arrives (at once when the device knows that it holds them all).
void ReadByteElements(AdvancedReader& reader, std::vector<unsigned char>& value, std::uint32_t count);

}  // namespace detail

template <class E>
struct TypeInfoImpl<std::vector<E>> {
    static bool IsNull(const std::vector<E>* value) noexcept { return value == nullptr; }

    static void Write(AdvancedWriter& writer, const std::vector<E>* value) {
        WriteDescriptor(writer);
        if (value == nullptr) {
            return;
        }
        if (value->size() > std::numeric_limits<std::uint32_t>::max()) {
            detail::ThrowArrayTooLong();
        }
        writer.Write7BitEncodedUInt64(value->size());
        if constexpr (std::is_same_v<E, unsigned char>) {
            // A file block is megabytes of them: written in one piece.
            writer.WriteBytes(value->data(), value->size());
        } else {
            for (const auto& element : *value) {
                WriteElement(writer, element);
            }
        }
    }

    static void Read(AdvancedReader& reader, std::vector<E>* value, bool isNull) {
        ReadDescriptor(reader);
        if (value == nullptr || isNull) {
            return;
        }
        const auto count = detail::ReadElementCount(reader, kMinElementSize);
        if constexpr (std::is_same_v<E, unsigned char>) {
            detail::ReadByteElements(reader, *value, count);
        } else {
            value->clear();
            // Grow with what arrives, not with what the peer announced.
            value->reserve(std::min<std::size_t>(count, 1024));
            for (std::uint32_t i = 0; i < count; ++i) {
                ReadElement(reader, value->emplace_back());
            }
        }
    }

private:
    static constexpr bool kIsMessage = std::is_base_of_v<google::protobuf::Message, E>;
    static_assert(kIsMessage || std::is_same_v<E, types::Guid> || std::is_same_v<E, std::string> ||
                      std::is_same_v<E, unsigned char>,
                  "no array serialization for this element type");
    // Control bytes plus the shortest body: [5C][04][00], [26]+16, [18][00], one byte.
    static constexpr std::size_t kMinElementSize = kIsMessage                       ? 3
                                                   : std::is_same_v<E, types::Guid> ? 17
                                                   : std::is_same_v<E, std::string> ? 2
                                                                                    : 1;

    static void WriteDescriptor(AdvancedWriter& writer) {
        if constexpr (kIsMessage) {
            writer.WriteCtrlField(true, TypeCode::Array, false);
        } else if constexpr (std::is_same_v<E, types::Guid>) {
            writer.WriteCtrlField(true, TypeCode::Guid, false);
        } else if constexpr (std::is_same_v<E, std::string>) {
            writer.WriteCtrlField(false, TypeCode::String, false);
        } else {
            writer.WriteCtrlField(false, TypeCode::UnsignedInt8, false);
        }
    }

    // The descriptor's null flag is accepted either way.
    static void ReadDescriptor(AdvancedReader& reader) {
        if constexpr (kIsMessage) {
            reader.CheckCtrlFieldAndGetIsNull(true, TypeCode::Array, false);
        } else if constexpr (std::is_same_v<E, types::Guid>) {
            reader.CheckCtrlFieldAndGetIsNull(true, TypeCode::Guid, false);
        } else if constexpr (std::is_same_v<E, std::string>) {
            reader.CheckCtrlFieldAndGetIsNull(true, TypeCode::String, false);
        } else {
            reader.CheckCtrlFieldAndGetIsNull(true, TypeCode::UnsignedInt8, false);
        }
    }

    static void WriteElement(AdvancedWriter& writer, const E& element) {
        if constexpr (kIsMessage) {
            writer.WriteCtrlField(false, TypeCode::Array, true);
            TypeInfoImpl<E>::Write(writer, &element);
        } else if constexpr (std::is_same_v<E, unsigned char>) {
            writer.WriteInteger<std::uint8_t>(element);
        } else {
            WriteValue(writer, element);
        }
    }

    static void ReadElement(AdvancedReader& reader, E& element) {
        if constexpr (kIsMessage) {
            reader.CheckCtrlFieldAndGetIsNull(false, TypeCode::Array, true);
            TypeInfoImpl<E>::Read(reader, &element, false);
        } else if constexpr (std::is_same_v<E, unsigned char>) {
            element = reader.ReadInteger<std::uint8_t>();
        } else {
            ReadValue(reader, element);
        }
    }
};

}  // namespace kcx

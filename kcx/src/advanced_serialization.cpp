/*
 * Encodes and decodes typed values, each prefixed by a one-byte control field that names its type
 * code, a null flag and an extended flag. Writers put that byte first and then the payload through
 * the BasicWriter primitives. Readers check the byte with CheckCtrlFieldAndGetIsNull before
 * reading the payload, so each ReadValue must mirror its WriteValue field for field. Both sides
 * start without an invoker, and GetInvoker throws until one is present. The detail helpers bound
 * element counts taken from the stream and read byte arrays in steps.
 */
#include <kcx/advanced_serialization.h>

#include <kcx/detail/format.h>

#include <stdexcept>

namespace kcx {

namespace {

// A single static empty pointer, returned by reference, lets both constructors start with no
// invoker without allocating.
const std::shared_ptr<Invoker>& NoInvoker() {
    static const std::shared_ptr<Invoker> none;
    return none;
}

}  // namespace

// Values that match none of the listed enumerators give "Unknown". This happens, for example, to a
// code decoded from a byte that carries no known type.
std::string_view ToString(TypeCode code) {
    switch (code) {
        case TypeCode::SignedInt8:
            return "SignedInt8";
        case TypeCode::UnsignedInt8:
            return "UnsignedInt8";
        case TypeCode::SignedInt16:
            return "SignedInt16";
        case TypeCode::UnsignedInt16:
            return "UnsignedInt16";
        case TypeCode::SignedInt32:
            return "SignedInt32";
        case TypeCode::UnsignedInt32:
            return "UnsignedInt32";
        case TypeCode::SignedInt64:
            return "SignedInt64";
        case TypeCode::UnsignedInt64:
            return "UnsignedInt64";
        case TypeCode::Float:
            return "Float";
        case TypeCode::Double:
            return "Double";
        case TypeCode::Boolean:
            return "Boolean";
        case TypeCode::String:
            return "String";
        case TypeCode::Exception:
            return "Exception";
        case TypeCode::Array:
            return "Array";
        case TypeCode::Dictionary:
            return "Dictionary";
        case TypeCode::Set:
            return "Set";
        case TypeCode::Structure:
            return "Structure";
        case TypeCode::UserStream:
            return "UserStream";
        case TypeCode::Guid:
            return "Guid";
        case TypeCode::StructureEnd:
            return "StructureEnd";
        case TypeCode::Array64:
            return "Array64";
    }
    return "Unknown";
}

// The invoker starts empty, so GetInvoker throws until invoker_ is given one.
AdvancedWriter::AdvancedWriter(IoDeviceInterface& device) noexcept : BasicWriter(device), invoker_(NoInvoker()) {}

// The byte comes from MakeCtrlField and is written alone, before any payload the caller adds.
void AdvancedWriter::WriteCtrlField(bool isNull, TypeCode code, bool extended) {
    const auto byte = MakeCtrlField(isNull, code, extended);
    GetDevice().Write(&byte, 1);
}

const std::shared_ptr<Invoker>& AdvancedWriter::GetInvoker() const {
    if (!invoker_) {
        KCX_THROW(std::runtime_error(
            "AdvancedWriter: Cannot deserialize the object. The required invoker is not available."));
    }
    return invoker_;
}

AdvancedReader::AdvancedReader(IoDeviceInterface& device) noexcept : BasicReader(device), invoker_(NoInvoker()) {}

// The byte is decoded as bit 0 = null, bits 1–5 = type code, bit 6 = extended. For example, 0x4D
// gives null 1, code value 6 and extended 1. The checks run in a fixed order: type code, then null
// against nullable, then the extended flag. The first mismatch throws SerializationError, and the
// payload is not read.
bool AdvancedReader::CheckCtrlFieldAndGetIsNull(bool nullable, TypeCode code, bool extended) {
    std::uint8_t byte = 0;
    GetDevice().ReadExactly(&byte, 1);
    const auto actual = static_cast<TypeCode>((byte >> 1) & 0x1F);
    if (actual != code) {
        KCX_THROW(SerializationError(
            detail::Format("The expected code type is {}. The actual one is {}.", ToString(code), ToString(actual))));
    }
    const bool isNull = (byte & 0x01) != 0;
    if (isNull && !nullable) {
        KCX_THROW(SerializationError("An unexpected null flag in the control field has been detected."));
    }
    if (((byte >> 6) & 1) != (extended ? 1 : 0)) {
        KCX_THROW(SerializationError("An invalid extended flag in the control field has been detected."));
    }
    return isNull;
}

const std::shared_ptr<Invoker>& AdvancedReader::GetInvoker() const {
    if (!invoker_) {
        KCX_THROW(std::runtime_error(
            "AdvancedReader: Cannot deserialize the object. The required invoker is not available."));
    }
    return invoker_;
}

// The payload is one byte, 1 or 0. ReadValue treats any nonzero byte as true.
void WriteValue(AdvancedWriter& writer, bool value) {
    writer.WriteCtrlField(false, TypeCode::Boolean, false);
    writer.WriteInteger<std::uint8_t>(value ? 1 : 0);
}

void WriteValue(AdvancedWriter& writer, std::uint32_t value) {
    writer.WriteCtrlField(false, TypeCode::UnsignedInt32, false);
    writer.WriteInteger(value);
}

void WriteValue(AdvancedWriter& writer, std::int64_t value) {
    writer.WriteCtrlField(false, TypeCode::SignedInt64, false);
    writer.WriteInteger(value);
}

void WriteValue(AdvancedWriter& writer, std::uint64_t value) {
    writer.WriteCtrlField(false, TypeCode::UnsignedInt64, false);
    writer.WriteInteger(value);
}

void WriteValue(AdvancedWriter& writer, std::string_view value) {
    writer.WriteCtrlField(false, TypeCode::String, false);
    writer.WriteString(value);
}

void WriteValue(AdvancedWriter& writer, const types::Guid& value) {
    writer.WriteCtrlField(false, TypeCode::Guid, false);
    writer << value;
}

// A message is framed as an extended Array field followed by an UnsignedInt8 field, then its
// bytes. ReadValue checks the same two fields in the same order.
void WriteValue(AdvancedWriter& writer, const google::protobuf::Message& value) {
    writer.WriteCtrlField(false, TypeCode::Array, true);
    writer.WriteCtrlField(false, TypeCode::UnsignedInt8, false);
    writer << value;
}

void ReadValue(AdvancedReader& reader, bool& value) {
    // Nullable is false and the returned flag is ignored, so a null marker here always throws
    // instead of giving a default.
    reader.CheckCtrlFieldAndGetIsNull(false, TypeCode::Boolean, false);
    value = reader.ReadInteger<std::uint8_t>() != 0;
}

void ReadValue(AdvancedReader& reader, std::uint32_t& value) {
    reader.CheckCtrlFieldAndGetIsNull(false, TypeCode::UnsignedInt32, false);
    value = reader.ReadInteger<std::uint32_t>();
}

void ReadValue(AdvancedReader& reader, std::int64_t& value) {
    reader.CheckCtrlFieldAndGetIsNull(false, TypeCode::SignedInt64, false);
    value = reader.ReadInteger<std::int64_t>();
}

void ReadValue(AdvancedReader& reader, std::uint64_t& value) {
    reader.CheckCtrlFieldAndGetIsNull(false, TypeCode::UnsignedInt64, false);
    value = reader.ReadInteger<std::uint64_t>();
}

void ReadValue(AdvancedReader& reader, std::string& value) {
    reader.CheckCtrlFieldAndGetIsNull(false, TypeCode::String, false);
    reader >> value;
}

void ReadValue(AdvancedReader& reader, types::Guid& value) {
    reader.CheckCtrlFieldAndGetIsNull(false, TypeCode::Guid, false);
    reader >> value;
}

void ReadValue(AdvancedReader& reader, google::protobuf::Message& value) {
    reader.CheckCtrlFieldAndGetIsNull(false, TypeCode::Array, true);
    reader.CheckCtrlFieldAndGetIsNull(false, TypeCode::UnsignedInt8, false);
    reader >> value;
}

namespace detail {

void ThrowArrayTooLong() { KCX_THROW(std::out_of_range("The selected array is too long for serialization")); }

// When the reader knows how many bytes remain, the product is taken in 64 bits so it cannot wrap.
// For example, count 1,000,000 with minElementSize 8 needs 8,000,000 bytes; with only 100 left,
// this throws IoDeviceEndError before any allocation. When the remaining size is unknown, the
// count passes unchecked.
std::uint32_t ReadElementCount(AdvancedReader& reader, std::size_t minElementSize) {
    const auto count = reader.Read7BitEncodedUInt32();
    // A peer-chosen count must not reserve more than the bytes could hold.
    if (const auto remaining = reader.KnownRemaining();
        remaining && static_cast<std::uint64_t>(count) * minElementSize > *remaining) {
        KCX_THROW(IoDeviceEndError());
    }
    return count;
}

// If the remaining size is known, all count bytes are read in one step. Otherwise the vector grows
// 64 KiB at a time, so a large claimed count allocates only as data actually arrives. For example,
// 150,000 bytes are read as 65,536 + 65,536 + 18,928. The vector is cleared first, so its earlier
// contents never survive.
void ReadByteElements(AdvancedReader& reader, std::vector<unsigned char>& value, std::uint32_t count) {
    constexpr std::size_t kStep = 64 * 1024;
    value.clear();
    std::size_t done = 0;
    while (done < count) {
        const std::size_t step = reader.KnownRemaining() ? count - done : std::min<std::size_t>(kStep, count - done);
        value.resize(done + step);
        reader.ReadBytes(value.data() + done, step);
        done += step;
    }
}

}  // namespace detail

}  // namespace kcx

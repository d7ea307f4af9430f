/*
 * Converts JSON text to and from typed values that CTypeInfo descriptors describe; the descriptors
 * reach each value through an untyped slot pointer. Reading goes from DeserializeSlot to
 * ParseAndRead, which parses with nlohmann::json and maps parser failures to ParsingError. The
 * ordered variant is used when some map in the type keeps member order. ReadSlot then dispatches
 * on the descriptor's kind and recurses into objects, lists and maps. Writing goes from
 * SerializeSlot to WriteSlot, which appends compact JSON straight to a string and refuses text
 * that is not UTF-8. Both sides chain SPath nodes on the stack so that a failure can name where it
 * happened.
 */
#include "internal/dto/DtoMapping.h"

#include <algorithm>
#include <charconv>
#include <limits>
#include <nlohmann/json.hpp>
#include <utility>
#include <vector>

#include "internal/HexDigit.h"
#include "internal/Utf8.h"

namespace agentclientlib::internal::dto {

namespace {

using Json = nlohmann::json;
using OrderedJson = nlohmann::ordered_json;

// The system's own texts for an enum name or number that no member carries.
constexpr const char* kUnknownEnumNameText =
    "[oatpp::parser::json::mapping::Deserializer::deserializeEnum()]: Error. Can't deserialize Enum.";

// These are the codes that ParsingError carries here. kMalformed is for text the parser refuses,
// kWrongValue for a value of the wrong type, range or enum name, and kTopLevelNull for a body that
// is null as a whole.
enum EParsingErrorCode : int {
    kMalformed = 1,
    kWrongValue = 2,
    kTopLevelNull = 3,
};

// Where a value sits in the body, composed only when a failure names it.
struct SPath {
    // Each node lives on the stack of the call that handles its value and points to its caller's
    // node, so a path costs nothing until Text walks it.
    const SPath* parent;
    const char* key;  // field or map key; null for a list index
    std::size_t index;

    // Text recurses to the root first, so the path reads from the outside in. Keys are joined by
    // dots and indexes are appended in brackets: field items, index 2, field name give
    // items[2].name.
    std::string Text() const {
        std::string text = parent ? parent->Text() : std::string();
        if (key) {
            if (!text.empty()) text += '.';
            text += key;
        } else {
            text += '[' + std::to_string(index) + ']';
        }
        return text;
    }
};

// A null path means the value is the body itself.
std::string Where(const SPath* path) { return path ? " at [" + path->Text() + "]" : std::string(" at the top level"); }

// Both integer kinds of nlohmann::json get one name, since ReadInteger accepts either.
const char* JsonTypeName(Json::value_t type) {
    switch (type) {
        case Json::value_t::null:
            return "null";
        case Json::value_t::object:
            return "an object";
        case Json::value_t::array:
            return "a list";
        case Json::value_t::string:
            return "a string";
        case Json::value_t::boolean:
            return "a boolean";
        case Json::value_t::number_integer:
        case Json::value_t::number_unsigned:
            return "an integer";
        case Json::value_t::number_float:
            return "a fractional number";
        default:
            return "an unsupported value";
    }
}

template <class J>
[[noreturn]] void FailType(const char* expected, const J& value, const SPath* path) {
    throw ParsingError(
        std::string("Expected ") + expected + Where(path) + ", found " + JsonTypeName(value.type()) + ".", kWrongValue,
        0);
}

// Example: an Int32 descriptor gives a signed 32-bit integer, and a UInt8 one gives an unsigned
// 8-bit integer.
std::string IntegerKindText(const CIntegerType& type) {
    return std::string(type.IsSigned() ? "a signed " : "an unsigned ") + std::to_string(type.Bits()) + "-bit integer";
}

// ---- reading ----------------------------------------------------------------------

// Reading works on either kind of parsed body (see DeserializeSlot).
template <class J>
void ReadSlot(const CTypeInfo& type, const J& value, void* slot, const SPath* path);

// The texts of a failure are only composed once it happens: a read that succeeds allocates
// nothing beyond its values.
// A failure names where and what, never a value of the body: an answer may carry secrets.
[[noreturn]] void FailRange(const CIntegerType& type, const SPath* path) {
    throw ParsingError("A number" + Where(path) + " is out of the range of " + IntegerKindText(type) + ".", kWrongValue,
                       0);
}

template <class J>
void ReadInteger(const CIntegerType& type, const J& value, void* slot, const SPath* path) {
    // Only integral JSON numbers: no booleans, no fractions, nothing converted.
    if (!value.is_number_integer()) FailType(IntegerKindText(type).c_str(), value, path);
    const int bits = type.Bits();
    // nlohmann::json stores a non-negative integer it parses as unsigned and a negative one as
    // signed, so the two branches split on sign.
    if (value.is_number_unsigned()) {
        const auto number = value.template get<std::uint64_t>();
        // This is the largest value the type holds: 127 for signed 8 bits, 65535 for unsigned 16.
        // For 64 unsigned bits the type's maximum is used, since shifting by the full width is
        // undefined.
        const std::uint64_t max =
            type.IsSigned() ? (std::uint64_t{1} << (bits - 1)) - 1
                            : (bits == 64 ? std::numeric_limits<std::uint64_t>::max() : (std::uint64_t{1} << bits) - 1);
        if (number > max) FailRange(type, path);
        // Set takes an int64_t, so a UInt64 value above the int64 maximum passes through that
        // type, and the descriptor casts it back to its own type.
        type.Set(slot, static_cast<std::int64_t>(number));
        return;
    }
    const auto number = value.template get<std::int64_t>();
    bool fits;
    if (type.IsSigned()) {
        // For 64 bits the limits come from numeric_limits, since shifting 1 into the sign bit
        // would overflow. Example: 8 bits allow -128 to 127, so -129 fails.
        const std::int64_t min =
            bits == 64 ? std::numeric_limits<std::int64_t>::min() : -(std::int64_t{1} << (bits - 1));
        const std::int64_t max =
            bits == 64 ? std::numeric_limits<std::int64_t>::max() : (std::int64_t{1} << (bits - 1)) - 1;
        fits = number >= min && number <= max;
    } else {
        // A negative number does not fit an unsigned type; otherwise it must stay below 2 to the
        // power of bits, so 256 does not fit 8 bits.
        fits = number >= 0 && (bits == 64 || static_cast<std::uint64_t>(number) < (std::uint64_t{1} << bits));
    }
    if (!fits) FailRange(type, path);
    type.Set(slot, number);
}

template <class J>
void ReadObject(const SDtoInfo& dto, const J& value, void* object, const SPath* path) {
    // Fields are looked up by their declared keys, so members of the body that no field names are
    // ignored.
    for (std::size_t i = 0; i < dto.count; ++i) {
        const SFieldInfo& field = dto.fields[i];
        const auto it = value.find(field.key);
        if (it == value.end()) continue;  // absent: the declared default stays
        const SPath fieldPath{path, field.key, 0};
        // field.access gives the field's slot inside this object, and the field's key extends the
        // path.
        ReadSlot(field.type(), *it, field.access(object), &fieldPath);
    }
}

template <class J>
void ReadSlot(const CTypeInfo& type, const J& value, void* slot, const SPath* path) {
    // A null at any depth clears the slot, whatever its kind; only a body that is null as a whole
    // is refused, in ParseAndRead.
    if (value.is_null()) {
        type.SetNull(slot);
        return;
    }
    switch (type.Kind()) {
        case ETypeKind::String:
            if (!value.is_string()) FailType("a string", value, path);
            static_cast<const CStringType&>(type).Set(slot, value.template get<std::string>());
            return;
        case ETypeKind::Boolean:
            if (!value.is_boolean()) FailType("a boolean", value, path);
            static_cast<const CBooleanType&>(type).Set(slot, value.template get<bool>());
            return;
        case ETypeKind::Integer:
            ReadInteger(static_cast<const CIntegerType&>(type), value, slot, path);
            return;
        case ETypeKind::Enum: {
            const auto& enumType = static_cast<const CEnumType&>(type);
            const SEnumInfo& info = enumType.Info();
            // A non-string and an unknown name both give the same fixed text, without path or
            // value.
            if (!value.is_string()) throw ParsingError(kUnknownEnumNameText, kWrongValue, 0);
            const auto& name = value.template get_ref<const std::string&>();
            const SEnumEntry* entry = FindEnumEntryByName(info, name);
            if (!entry) throw ParsingError(kUnknownEnumNameText, kWrongValue, 0);
            enumType.Set(slot, entry->number);
            return;
        }
        case ETypeKind::Object: {
            const auto& objectType = static_cast<const CObjectType&>(type);
            const SDtoInfo& dto = objectType.Dto();
            if (!value.is_object()) {
                const std::string expected = std::string("an object of ") + dto.typeName;
                FailType(expected.c_str(), value, path);
            }
            // Create prepares the object in the slot and returns it for ReadObject to fill.
            ReadObject(dto, value, objectType.Create(slot), path);
            return;
        }
        case ETypeKind::Vector: {
            const auto& vectorType = static_cast<const CVectorType&>(type);
            if (!value.is_array()) FailType("a list", value, path);
            // Reset is given the list's length first. Each item is then read in place through the
            // slot that Append returns.
            vectorType.Reset(slot, value.size());
            const CTypeInfo& element = vectorType.Element();
            std::size_t index = 0;
            for (const J& item : value) {
                const SPath itemPath{path, nullptr, index++};
                ReadSlot(element, item, vectorType.Append(slot), &itemPath);
            }
            return;
        }
        case ETypeKind::Map: {
            const auto& mapType = static_cast<const CMapType&>(type);
            if (!value.is_object()) FailType("an object", value, path);
            // Reset clears the map, and Insert gives the slot for a key, into which that member's
            // value is read.
            mapType.Reset(slot);
            const CTypeInfo& element = mapType.Element();
            std::size_t index = 0;
            for (auto it = value.begin(); it != value.end(); ++it) {
                // A member is named by its place: its key is the body's own text.
                const SPath itemPath{path, nullptr, index++};
                ReadSlot(element, it.value(), mapType.Insert(slot, it.key()), &itemPath);
            }
            return;
        }
    }
}

// ---- writing ----------------------------------------------------------------------

void RequireUtf8(const std::string& text, const SPath* path) {
    // DecodeUtf8 returns 0 for a cut-short, overlong, surrogate or out-of-range sequence. The
    // failure names the byte offset, not the text.
    for (std::size_t i = 0; i < text.size();) {
        std::uint32_t code = 0;
        const std::size_t length = DecodeUtf8(text, i, code);
        if (length == 0)
            throw std::runtime_error("Text" + Where(path) + " is not valid UTF-8 (byte " + std::to_string(i) +
                                     "); it cannot be written to JSON.");
        i += length;
    }
}

// The text is written directly, byte for byte as nlohmann's compact dump (ensure_ascii off)
// would write it, without building a document first: a list of large records then costs
// about what its dump alone would.

// A JSON string: quotes, the short escapes, a six-character escape (lower-case hex) for the
// other control characters; every other byte as it is (the text is valid UTF-8).
void AppendString(std::string& out, std::string_view text) {
    out += '"';
    for (const char c : text) {
        switch (c) {
            case '"':
                out += "\\\"";
                break;
            case '\\':
                out += "\\\\";
                break;
            case '\b':
                out += "\\b";
                break;
            case '\f':
                out += "\\f";
                break;
            case '\n':
                out += "\\n";
                break;
            case '\r':
                out += "\\r";
                break;
            case '\t':
                out += "\\t";
                break;
            default:
                if (static_cast<unsigned char>(c) < 0x20) {
                    out += "\\u00";
                    out += kHexDigitsLower[static_cast<unsigned char>(c) >> 4];
                    out += kHexDigitsLower[static_cast<unsigned char>(c) & 0x0F];
                } else {
                    out += c;
                }
        }
    }
    out += '"';
}

template <class T>
void AppendNumber(std::string& out, T number) {
    // 24 characters hold any 64-bit integer: at most 20 digits plus a sign.
    char digits[24];
    const auto end = std::to_chars(digits, digits + sizeof digits, number).ptr;
    out.append(digits, end);
}

void WriteSlot(const CTypeInfo& type, const void* slot, const SPath* path, std::string& out) {
    // Null is written for any kind before the value is touched, so Get is not reached on an empty
    // slot.
    if (type.IsNull(slot)) {
        out += "null";
        return;
    }
    switch (type.Kind()) {
        case ETypeKind::String: {
            const std::string& text = static_cast<const CStringType&>(type).Get(slot);
            RequireUtf8(text, path);
            AppendString(out, text);
            return;
        }
        case ETypeKind::Boolean:
            out += static_cast<const CBooleanType&>(type).Get(slot) ? "true" : "false";
            return;
        case ETypeKind::Integer: {
            const auto& integerType = static_cast<const CIntegerType&>(type);
            const std::int64_t number = integerType.Get(slot);
            // Get returns an int64_t. Unsigned types are cast back so that UInt64 values above the
            // int64 maximum print as themselves.
            if (integerType.IsSigned())
                AppendNumber(out, number);
            else
                AppendNumber(out, static_cast<std::uint64_t>(number));
            return;
        }
        case ETypeKind::Enum: {
            const auto& enumType = static_cast<const CEnumType&>(type);
            // EnumEntryName throws std::runtime_error for a number that no entry carries, which
            // ends the whole write.
            AppendString(out, EnumEntryName(enumType.Info(), enumType.Get(slot)));
            return;
        }
        case ETypeKind::Object: {
            const auto& objectType = static_cast<const CObjectType&>(type);
            const SDtoInfo& dto = objectType.Dto();
            const void* object = objectType.Get(slot);
            // The fields in declaration order.
            out += '{';
            for (std::size_t i = 0; i < dto.count; ++i) {
                const SFieldInfo& field = dto.fields[i];
                const SPath fieldPath{path, field.key, 0};
                if (i != 0) out += ',';
                AppendString(out, field.key);
                out += ':';
                // field.access takes a non-const pointer; the field is only read through it.
                WriteSlot(field.type(), field.access(const_cast<void*>(object)), &fieldPath, out);
            }
            out += '}';
            return;
        }
        case ETypeKind::Vector: {
            const auto& vectorType = static_cast<const CVectorType&>(type);
            const CTypeInfo& element = vectorType.Element();
            const std::size_t size = vectorType.Size(slot);
            out += '[';
            for (std::size_t i = 0; i < size; ++i) {
                const SPath itemPath{path, nullptr, i};
                if (i != 0) out += ',';
                WriteSlot(element, vectorType.At(slot, i), &itemPath, out);
            }
            out += ']';
            return;
        }
        case ETypeKind::Map: {
            const auto& mapType = static_cast<const CMapType&>(type);
            // ForEach calls a plain function with an opaque context pointer. The lambda therefore
            // captures nothing and reaches the output, the path and the element type through this
            // struct. first decides whether a comma precedes the member.
            struct SContext {
                const CTypeInfo& element;
                const SPath* path;
                std::string& out;
                bool first;
            } context{mapType.Element(), path, out, true};
            out += '{';
            mapType.ForEach(
                slot,
                [](void* raw, const std::string& key, const void* element) {
                    auto& ctx = *static_cast<SContext*>(raw);
                    // On writing, a member is named by its key in the path, unlike on reading.
                    const SPath itemPath{ctx.path, key.c_str(), 0};
                    RequireUtf8(key, &itemPath);
                    if (!ctx.first) ctx.out += ',';
                    ctx.first = false;
                    AppendString(ctx.out, key);
                    ctx.out += ':';
                    WriteSlot(ctx.element, element, &itemPath, ctx.out);
                },
                &context);
            out += '}';
            return;
        }
    }
    // Reached only if Kind returns none of the listed kinds.
    out += "null";
}

// ---- descriptors of the scalar kinds ----------------------------------------------

template <class T>
class CIntegerTypeOf final : public CIntegerType {
    using O = std::optional<T>;

public:
    // The sign and width come from T: std::int16_t gives signed, 16 bits.
    CIntegerTypeOf() : CIntegerType(std::numeric_limits<T>::is_signed, sizeof(T) * 8) {}
    bool IsNull(const void* slot) const override { return !static_cast<const O*>(slot)->has_value(); }
    void SetNull(void* slot) const override { static_cast<O*>(slot)->reset(); }
    // Reads without checking presence; WriteSlot tests IsNull first.
    std::int64_t Get(const void* slot) const override {
        return static_cast<std::int64_t>(**static_cast<const O*>(slot));
    }
    // The int64_t is narrowed to T; ReadInteger has checked the range before calling.
    void Set(void* slot, std::int64_t value) const override { *static_cast<O*>(slot) = static_cast<T>(value); }
};

}  // namespace

// Within this mapping the code is one of the EParsingErrorCode values. The position is the
// parser's byte offset, or 0 where none applies.
ParsingError::ParsingError(const std::string& message, int code, std::size_t position)
    : std::runtime_error(message),
      m_code(code),
      m_position(position) {}

ParsingError::~ParsingError() = default;

// Linear search that returns the first entry with the name, or null.
const SEnumEntry* FindEnumEntryByName(const SEnumInfo& info, std::string_view name) noexcept {
    for (std::size_t i = 0; i < info.count; ++i)
        if (info.entries[i].name == name) return &info.entries[i];
    return nullptr;
}

// Linear search that returns the first entry with the number, or null.
const SEnumEntry* FindEnumEntryByNumber(const SEnumInfo& info, std::int64_t number) noexcept {
    for (std::size_t i = 0; i < info.count; ++i)
        if (info.entries[i].number == number) return &info.entries[i];
    return nullptr;
}

std::string_view EnumEntryName(const SEnumInfo& info, std::int64_t number) {
    if (const SEnumEntry* entry = FindEnumEntryByNumber(info, number)) return entry->name;
    throw std::runtime_error("[oatpp::data::mapping::type::Enum::getEntryByValue()]: Error. Entry not found.");
}

// Get dereferences the optional without a check, so callers test IsNull first.
bool CStringType::IsNull(const void* slot) const { return !static_cast<const String*>(slot)->has_value(); }
void CStringType::SetNull(void* slot) const { static_cast<String*>(slot)->reset(); }
const std::string& CStringType::Get(const void* slot) const { return **static_cast<const String*>(slot); }
void CStringType::Set(void* slot, std::string&& value) const { *static_cast<String*>(slot) = std::move(value); }

bool CBooleanType::IsNull(const void* slot) const { return !static_cast<const Boolean*>(slot)->has_value(); }
void CBooleanType::SetNull(void* slot) const { static_cast<Boolean*>(slot)->reset(); }
bool CBooleanType::Get(const void* slot) const { return **static_cast<const Boolean*>(slot); }
void CBooleanType::Set(void* slot, bool value) const { *static_cast<Boolean*>(slot) = value; }

// A function-local static gives one descriptor per type. It is built on first use with thread-safe
// initialisation and lives for the rest of the program.
const CTypeInfo& STypeOf<String>::Get() {
    static const CStringType type;
    return type;
}

const CTypeInfo& STypeOf<Boolean>::Get() {
    static const CBooleanType type;
    return type;
}

// Defines STypeOf<Wrapper>::Get for each fixed-width integer wrapper, each returning its own
// CIntegerTypeOf<T> static.
#define AGENTCLIENTLIB_INTEGER_TYPE_(Wrapper, T) \
    const CTypeInfo& STypeOf<Wrapper>::Get() {   \
        static const CIntegerTypeOf<T> type;     \
        return type;                             \
    }
AGENTCLIENTLIB_INTEGER_TYPE_(Int8, std::int8_t)
AGENTCLIENTLIB_INTEGER_TYPE_(UInt8, std::uint8_t)
AGENTCLIENTLIB_INTEGER_TYPE_(Int16, std::int16_t)
AGENTCLIENTLIB_INTEGER_TYPE_(UInt16, std::uint16_t)
AGENTCLIENTLIB_INTEGER_TYPE_(Int32, std::int32_t)
AGENTCLIENTLIB_INTEGER_TYPE_(UInt32, std::uint32_t)
AGENTCLIENTLIB_INTEGER_TYPE_(Int64, std::int64_t)
AGENTCLIENTLIB_INTEGER_TYPE_(UInt64, std::uint64_t)
#undef AGENTCLIENTLIB_INTEGER_TYPE_

std::string SerializeSlot(const CTypeInfo& type, const void* slot) {
    // Writing starts from a null path, so failures about the outermost value say at the top level.
    std::string out;
    WriteSlot(type, slot, nullptr, out);
    return out;
}

namespace {

// Whether the type reads a JSON object as OrderedFields anywhere: only then is the body
// parsed keeping its members in order (finding a key in such a parse is linear, so a large
// object would read in quadratic time).
bool KeepsMemberOrder(const CTypeInfo& type, std::vector<const SDtoInfo*>& seen) {
    // Walks the descriptor tree looking for a map that keeps member order. seen holds the DTOs
    // already entered, so a type that contains itself stops instead of recursing without end. A
    // DTO met again adds nothing, since its fields are already being checked.
    switch (type.Kind()) {
        case ETypeKind::Map: {
            const auto& mapType = static_cast<const CMapType&>(type);
            return mapType.KeepsOrder() || KeepsMemberOrder(mapType.Element(), seen);
        }
        case ETypeKind::Vector:
            return KeepsMemberOrder(static_cast<const CVectorType&>(type).Element(), seen);
        case ETypeKind::Object: {
            const SDtoInfo& dto = static_cast<const CObjectType&>(type).Dto();
            if (std::find(seen.begin(), seen.end(), &dto) != seen.end()) return false;
            seen.push_back(&dto);
            for (std::size_t i = 0; i < dto.count; ++i)
                if (KeepsMemberOrder(dto.fields[i].type(), seen)) return true;
            return false;
        }
        default:
            return false;
    }
}

template <class J>
void ParseAndRead(const CTypeInfo& type, std::string_view text, void* slot) {
    J value;
    try {
        // nlohmann reports syntax errors as parse_error and numbers beyond a double as
        // out_of_range; both derive from J::exception.
        value = J::parse(text.begin(), text.end());
    } catch (const typename J::exception& e) {
        // A syntax error, or a number beyond the range of a double (1e400), which the parser
        // refuses as out of range.
        std::string reason = e.what();
        // Keep the parser's reason and position, without its exception-id prefix and without
        // the piece of the body it quotes (an answer may carry secrets).
        if (const auto close = reason.find("] "); close != std::string::npos) reason.erase(0, close + 2);
        // Each marker starts the part of the message that quotes the body, so everything from it
        // to the end is dropped.
        for (const std::string_view quoted : {"; last read: '", " parsing '"})
            if (const auto at = reason.find(quoted); at != std::string::npos) reason.erase(at);
        // Only parse_error carries a byte offset; other failures report position 0.
        const auto* syntax = dynamic_cast<const typename J::parse_error*>(&e);
        throw ParsingError("Malformed JSON body: " + reason, kMalformed, syntax ? syntax->byte : 0);
    }
    // A null body is refused here, whereas a nested null only clears its slot in ReadSlot.
    if (value.is_null()) throw ParsingError("The JSON body is null.", kTopLevelNull, 0);
    ReadSlot(type, value, slot, nullptr);
}

}  // namespace

void DeserializeSlot(const CTypeInfo& type, std::string_view text, void* slot) {
    std::vector<const SDtoInfo*> seen;
    // If any map in the type keeps member order, the whole body is parsed with ordered_json, whose
    // key lookups are linear. Otherwise the plain json parse is used.
    if (KeepsMemberOrder(type, seen))
        ParseAndRead<OrderedJson>(type, text, slot);
    else
        ParseAndRead<Json>(type, text, slot);
}

}  // namespace agentclientlib::internal::dto

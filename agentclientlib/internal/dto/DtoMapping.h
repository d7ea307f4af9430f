#pragma once

// The JSON mapping shared by every data object and wire enum of the REST library.
//
// A data object is a struct of nullable fields plus one AGENTCLIENTLIB_DTO line that
// lists the fields in key order; a wire enum is one AGENTCLIENTLIB_WIRE_ENUM table of
// (name, number). Reading, writing, null handling and strict typing live once, in
// DtoMapping.cpp, driven by type-erased descriptors; the templates below only describe
// where a value sits and how to reach it.
//
// Output: compact JSON, keys in declaration order, null fields written as null.
// Input: absent key keeps the declared default, null makes the field null, a value
// sets it; unknown keys are ignored; any wrong JSON type, a number out of the field's
// range, an enum name that is no member, a top-level null or malformed text fails the
// whole body with ParsingError.

#include <cstddef>
#include <cstdint>
#include <iterator>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <unordered_map>
#include <utility>
#include <vector>

#include "agentclientlib/detail/PpForEach.h"

namespace agentclientlib::internal::dto {

// A JSON body that cannot be read into the requested type.
class ParsingError : public std::runtime_error {
public:
    ParsingError(const std::string& message, int code, std::size_t position);
    ~ParsingError() override;

    // 1: malformed text, 2: wrong JSON type or value, 3: top-level null.
    int GetCode() const noexcept { return m_code; }
    // Byte offset of a syntax error in the text; 0 for the other failures.
    std::size_t GetPosition() const noexcept { return m_position; }

private:
    int m_code;
    std::size_t m_position;
};

// Field kinds. Every kind is nullable.
using String = std::optional<std::string>;
using Boolean = std::optional<bool>;
using Int8 = std::optional<std::int8_t>;
using UInt8 = std::optional<std::uint8_t>;
using Int16 = std::optional<std::int16_t>;
using UInt16 = std::optional<std::uint16_t>;
using Int32 = std::optional<std::int32_t>;
using UInt32 = std::optional<std::uint32_t>;
using Int64 = std::optional<std::int64_t>;
using UInt64 = std::optional<std::uint64_t>;
template <class E>
using Enum = std::optional<E>;  // E declared with AGENTCLIENTLIB_WIRE_ENUM
template <class T>
using Object = std::shared_ptr<T>;  // T declared with AGENTCLIENTLIB_DTO
template <class T>
using Vector = std::optional<std::vector<T>>;  // T: any field kind (elements may be null)
template <class T>
using UnorderedFields = std::optional<std::unordered_map<std::string, T>>;  // JSON object
// A JSON object whose members keep the order in which the body gives them.
template <class T>
using OrderedFields = std::optional<std::vector<std::pair<std::string, T>>>;

// ---- wire enums -------------------------------------------------------------------

struct SEnumEntry {
    std::string_view name;
    std::int64_t number;
};

struct SEnumInfo {
    std::string_view typeName;
    const SEnumEntry* entries;
    std::size_t count;
};

// Exact, case-sensitive lookups; null when there is no such entry.
const SEnumEntry* FindEnumEntryByName(const SEnumInfo& info, std::string_view name) noexcept;
const SEnumEntry* FindEnumEntryByNumber(const SEnumInfo& info, std::int64_t number) noexcept;
// The entry's name; std::runtime_error when the number names no entry.
std::string_view EnumEntryName(const SEnumInfo& info, std::int64_t number);

template <class E>
const SEnumInfo& EnumInfoOf() {
    return GetEnumInfo(static_cast<E*>(nullptr));  // found by argument-dependent lookup
}

template <class E>
std::int64_t EnumNumber(E value) noexcept {
    return static_cast<std::int64_t>(static_cast<std::underlying_type_t<E>>(value));
}

// The member name of a wire value, as it travels in JSON and in URL paths.
template <class E>
std::string EnumName(E value) {
    return std::string(EnumEntryName(EnumInfoOf<E>(), EnumNumber(value)));
}

// The member with exactly this name, or nothing.
template <class E>
std::optional<E> EnumFromName(std::string_view name) {
    if (const SEnumEntry* entry = FindEnumEntryByName(EnumInfoOf<E>(), name))
        return static_cast<E>(static_cast<std::underlying_type_t<E>>(entry->number));
    return std::nullopt;
}

// ---- type descriptors -------------------------------------------------------------

enum class ETypeKind : std::uint8_t { String, Boolean, Integer, Enum, Object, Vector, Map };

struct SDtoInfo;

// Describes one nullable slot type; `slot` points at a value of that type.
class CTypeInfo {
public:
    explicit constexpr CTypeInfo(ETypeKind kind) : m_kind(kind) {}
    virtual ~CTypeInfo() = default;
    ETypeKind Kind() const noexcept { return m_kind; }
    virtual bool IsNull(const void* slot) const = 0;
    virtual void SetNull(void* slot) const = 0;

private:
    ETypeKind m_kind;
};

class CStringType : public CTypeInfo {
public:
    constexpr CStringType() : CTypeInfo(ETypeKind::String) {}
    bool IsNull(const void* slot) const override;
    void SetNull(void* slot) const override;
    const std::string& Get(const void* slot) const;
    void Set(void* slot, std::string&& value) const;
};

class CBooleanType : public CTypeInfo {
public:
    constexpr CBooleanType() : CTypeInfo(ETypeKind::Boolean) {}
    bool IsNull(const void* slot) const override;
    void SetNull(void* slot) const override;
    bool Get(const void* slot) const;
    void Set(void* slot, bool value) const;
};

// Integers of every width; values pass as int64 (an unsigned 64-bit value bit-cast).
class CIntegerType : public CTypeInfo {
public:
    constexpr CIntegerType(bool isSigned, int bits) : CTypeInfo(ETypeKind::Integer), m_signed(isSigned), m_bits(bits) {}
    bool IsSigned() const noexcept { return m_signed; }
    int Bits() const noexcept { return m_bits; }
    virtual std::int64_t Get(const void* slot) const = 0;
    virtual void Set(void* slot, std::int64_t value) const = 0;

private:
    bool m_signed;
    int m_bits;
};

class CEnumType : public CTypeInfo {
public:
    explicit CEnumType(const SEnumInfo& info) : CTypeInfo(ETypeKind::Enum), m_info(info) {}
    const SEnumInfo& Info() const noexcept { return m_info; }
    virtual std::int64_t Get(const void* slot) const = 0;
    virtual void Set(void* slot, std::int64_t number) const = 0;

private:
    const SEnumInfo& m_info;
};

class CObjectType : public CTypeInfo {
public:
    CObjectType() : CTypeInfo(ETypeKind::Object) {}
    virtual const SDtoInfo& Dto() const = 0;
    // The object, or null.
    virtual const void* Get(const void* slot) const = 0;
    // Replaces the slot's object by a new one holding the declared defaults.
    virtual void* Create(void* slot) const = 0;
};

class CVectorType : public CTypeInfo {
public:
    CVectorType() : CTypeInfo(ETypeKind::Vector) {}
    virtual const CTypeInfo& Element() const = 0;
    virtual std::size_t Size(const void* slot) const = 0;
    virtual const void* At(const void* slot, std::size_t index) const = 0;
    virtual void Reset(void* slot, std::size_t capacity) const = 0;  // a new, empty list
    virtual void* Append(void* slot) const = 0;                      // a new null element
};

class CMapType : public CTypeInfo {
public:
    using Visitor = void (*)(void* context, const std::string& key, const void* element);
    CMapType() : CTypeInfo(ETypeKind::Map) {}
    virtual const CTypeInfo& Element() const = 0;
    // True for OrderedFields: the members keep the body's order.
    virtual bool KeepsOrder() const = 0;
    virtual void ForEach(const void* slot, Visitor visit, void* context) const = 0;
    virtual void Reset(void* slot) const = 0;                            // a new, empty map
    virtual void* Insert(void* slot, const std::string& key) const = 0;  // a null element
};

struct SFieldInfo {
    const char* key;
    const CTypeInfo& (*type)();
    void* (*access)(void* object);
};

struct SDtoInfo {
    const char* typeName;
    const SFieldInfo* fields;
    std::size_t count;
};

// STypeOf<W>::Get() is the descriptor of the slot type W.
template <class W, class = void>
struct STypeOf;

template <>
struct STypeOf<String> {
    static const CTypeInfo& Get();
};
template <>
struct STypeOf<Boolean> {
    static const CTypeInfo& Get();
};
template <>
struct STypeOf<Int8> {
    static const CTypeInfo& Get();
};
template <>
struct STypeOf<UInt8> {
    static const CTypeInfo& Get();
};
template <>
struct STypeOf<Int16> {
    static const CTypeInfo& Get();
};
template <>
struct STypeOf<UInt16> {
    static const CTypeInfo& Get();
};
template <>
struct STypeOf<Int32> {
    static const CTypeInfo& Get();
};
template <>
struct STypeOf<UInt32> {
    static const CTypeInfo& Get();
};
template <>
struct STypeOf<Int64> {
    static const CTypeInfo& Get();
};
template <>
struct STypeOf<UInt64> {
    static const CTypeInfo& Get();
};

namespace detail {

template <class E>
class CEnumTypeOf final : public CEnumType {
public:
    CEnumTypeOf() : CEnumType(EnumInfoOf<E>()) {}
    bool IsNull(const void* slot) const override { return !Slot(slot).has_value(); }
    void SetNull(void* slot) const override { Slot(slot).reset(); }
    std::int64_t Get(const void* slot) const override { return EnumNumber(*Slot(slot)); }
    void Set(void* slot, std::int64_t number) const override {
        Slot(slot) = static_cast<E>(static_cast<std::underlying_type_t<E>>(number));
    }

private:
    static std::optional<E>& Slot(void* slot) { return *static_cast<std::optional<E>*>(slot); }
    static const std::optional<E>& Slot(const void* slot) { return *static_cast<const std::optional<E>*>(slot); }
};

template <class T>
class CObjectTypeOf final : public CObjectType {
public:
    bool IsNull(const void* slot) const override { return !Slot(slot); }
    void SetNull(void* slot) const override { Slot(slot).reset(); }
    const SDtoInfo& Dto() const override { return T::GetDtoInfo(); }
    const void* Get(const void* slot) const override { return Slot(slot).get(); }
    void* Create(void* slot) const override {
        Slot(slot) = std::make_shared<T>();
        return Slot(slot).get();
    }

private:
    static std::shared_ptr<T>& Slot(void* slot) { return *static_cast<std::shared_ptr<T>*>(slot); }
    static const std::shared_ptr<T>& Slot(const void* slot) { return *static_cast<const std::shared_ptr<T>*>(slot); }
};

template <class W>
class CVectorTypeOf final : public CVectorType {
    using V = std::optional<std::vector<W>>;

public:
    bool IsNull(const void* slot) const override { return !Slot(slot).has_value(); }
    void SetNull(void* slot) const override { Slot(slot).reset(); }
    const CTypeInfo& Element() const override { return STypeOf<W>::Get(); }
    std::size_t Size(const void* slot) const override { return Slot(slot)->size(); }
    const void* At(const void* slot, std::size_t index) const override { return &(*Slot(slot))[index]; }
    void Reset(void* slot, std::size_t capacity) const override {
        Slot(slot).emplace();
        Slot(slot)->reserve(capacity);
    }
    void* Append(void* slot) const override { return &Slot(slot)->emplace_back(); }

private:
    static V& Slot(void* slot) { return *static_cast<V*>(slot); }
    static const V& Slot(const void* slot) { return *static_cast<const V*>(slot); }
};

// A JSON object held as an unordered map (UnorderedFields) or as a list of members in
// the body's order (OrderedFields).
template <class W, class Container>
class CMapTypeOf final : public CMapType {
    using M = std::optional<Container>;

public:
    bool IsNull(const void* slot) const override { return !Slot(slot).has_value(); }
    void SetNull(void* slot) const override { Slot(slot).reset(); }
    const CTypeInfo& Element() const override { return STypeOf<W>::Get(); }
    bool KeepsOrder() const override { return std::is_same_v<Container, std::vector<std::pair<std::string, W>>>; }
    void ForEach(const void* slot, Visitor visit, void* context) const override {
        for (const auto& [key, value] : *Slot(slot)) visit(context, key, &value);
    }
    void Reset(void* slot) const override { Slot(slot).emplace(); }
    void* Insert(void* slot, const std::string& key) const override { return InsertInto(*Slot(slot), key); }

private:
    static W* InsertInto(std::unordered_map<std::string, W>& members, const std::string& key) {
        W& element = members[key];
        element = W{};
        return &element;
    }
    static W* InsertInto(std::vector<std::pair<std::string, W>>& members, const std::string& key) {
        return &members.emplace_back(key, W{}).second;
    }
    static M& Slot(void* slot) { return *static_cast<M*>(slot); }
    static const M& Slot(const void* slot) { return *static_cast<const M*>(slot); }
};

}  // namespace detail

template <class E>
struct STypeOf<std::optional<E>, std::enable_if_t<std::is_enum_v<E>>> {
    static const CTypeInfo& Get() {
        static const detail::CEnumTypeOf<E> type;
        return type;
    }
};

template <class T>
struct STypeOf<std::shared_ptr<T>> {
    static const CTypeInfo& Get() {
        static const detail::CObjectTypeOf<T> type;
        return type;
    }
};

template <class W>
struct STypeOf<std::optional<std::vector<W>>> {
    static const CTypeInfo& Get() {
        static const detail::CVectorTypeOf<W> type;
        return type;
    }
};

template <class W>
struct STypeOf<std::optional<std::unordered_map<std::string, W>>> {
    static const CTypeInfo& Get() {
        static const detail::CMapTypeOf<W, std::unordered_map<std::string, W>> type;
        return type;
    }
};

template <class W>
struct STypeOf<std::optional<std::vector<std::pair<std::string, W>>>> {
    static const CTypeInfo& Get() {
        static const detail::CMapTypeOf<W, std::vector<std::pair<std::string, W>>> type;
        return type;
    }
};

// ---- entry points -----------------------------------------------------------------

// Compact JSON of a slot. std::runtime_error when a text is not valid UTF-8 or an
// enum value names no member: nothing is altered silently.
std::string SerializeSlot(const CTypeInfo& type, const void* slot);
// Reads the whole text into the slot. ParsingError on any failure, a top-level null
// included; the slot is then left unspecified.
void DeserializeSlot(const CTypeInfo& type, std::string_view text, void* slot);

// Serialize(Object<CUuidDto>), Serialize(Enum<E>) -> "\"Name\"", Serialize(String) ...
template <class W>
std::string Serialize(const W& value) {
    return SerializeSlot(STypeOf<W>::Get(), &value);
}

// Deserialize<Object<T>>(body), Deserialize<String>(body) for a bare JSON string,
// Deserialize<Vector<Object<T>>>(body), Deserialize<Enum<E>>(body) ...
template <class W>
W Deserialize(std::string_view text) {
    W value{};
    DeserializeSlot(STypeOf<W>::Get(), text, &value);
    return value;
}

}  // namespace agentclientlib::internal::dto

// ---- declaration macros -----------------------------------------------------------

#define AGENTCLIENTLIB_DTO_FIELD_(member)                                                    \
    ::agentclientlib::internal::dto::SFieldInfo{                                             \
        #member, &::agentclientlib::internal::dto::STypeOf<decltype(DtoSelf_::member)>::Get, \
        [](void* object) -> void* { return &static_cast<DtoSelf_*>(object)->member; }},

// Inside a data object's struct, after its fields: the JSON keys are the member names,
// written in the order listed here.
//   struct CUuidDto {
//       String uuidStr;
//       AGENTCLIENTLIB_DTO(CUuidDto, uuidStr)
//   };
#define AGENTCLIENTLIB_DTO(Class, ...)                                                                     \
    static const ::agentclientlib::internal::dto::SDtoInfo& GetDtoInfo() {                                 \
        using DtoSelf_ = Class;                                                                            \
        static const ::agentclientlib::internal::dto::SFieldInfo kFields[] = {                             \
            AGENTCLIENTLIB_DTO_FOR_EACH_(AGENTCLIENTLIB_DTO_FIELD_, __VA_ARGS__)};                         \
        static const ::agentclientlib::internal::dto::SDtoInfo kInfo{#Class, kFields, std::size(kFields)}; \
        return kInfo;                                                                                      \
    }

#define AGENTCLIENTLIB_ENUM_MEMBER_(entry) AGENTCLIENTLIB_ENUM_MEMBER_I_ entry
// A member may carry a third element, a tag that only the enum table reads.
#define AGENTCLIENTLIB_ENUM_MEMBER_I_(name, number, ...) name = number,
#define AGENTCLIENTLIB_ENUM_ENTRY_(entry) AGENTCLIENTLIB_ENUM_ENTRY_I_ entry
#define AGENTCLIENTLIB_ENUM_ENTRY_I_(name, number, ...) \
    ::agentclientlib::internal::dto::SEnumEntry{#name, static_cast<std::int64_t>(number)},

// A wire enum: one ordered table of (name, number). Declares `enum class Name : Underlying`
// and its table; in JSON a value travels as its member name.
//   AGENTCLIENTLIB_WIRE_ENUM(EOwnershipTypeDto, std::int32_t,
//       (NoOwner, 0), (HASKOR, 1), (TOLVEX, 2), (_number, 3))
#define AGENTCLIENTLIB_WIRE_ENUM(Name, Underlying, ...)                                                          \
    enum class Name : Underlying { AGENTCLIENTLIB_DTO_FOR_EACH_(AGENTCLIENTLIB_ENUM_MEMBER_, __VA_ARGS__) };     \
    inline const ::agentclientlib::internal::dto::SEnumInfo& GetEnumInfo(Name*) {                                \
        static constexpr ::agentclientlib::internal::dto::SEnumEntry kEntries[] = {                              \
            AGENTCLIENTLIB_DTO_FOR_EACH_(AGENTCLIENTLIB_ENUM_ENTRY_, __VA_ARGS__)};                              \
        static constexpr ::agentclientlib::internal::dto::SEnumInfo kInfo{#Name, kEntries, std::size(kEntries)}; \
        return kInfo;                                                                                            \
    }

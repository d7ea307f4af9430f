#pragma once

// The common body of the wire-enum converters (one C<Name>DataConv class per enum).
// Each converter keeps its own FromDto/ToDto functions, so the trace lines name that
// converter's function and unit, and describes what differs in one SEnumConvRule.
// The converters themselves are rows of the enum table (EnumTable.h): a converter's
// header declares its class with AGENTCLIENTLIB_DECLARE_ENUM_DATACONV, its own unit
// defines it with AGENTCLIENTLIB_DEFINE_ENUM_DATACONV.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <type_traits>

#include "agentclientlib/detail/EnumTable.h"
#include "internal/dto/DtoMapping.h"

namespace agentclientlib::internal {

struct SEnumConvRule {
    const dto::SEnumInfo& (*wire)();  // the wire members, `_number` included
    bool acceptsNumberMember;         // `_number` converts like any member
    const char* nullText;             // failure for a null wire value; null: see nullMember
    std::int64_t nullMember;          // what a null wire value reads as when nullText is null
    const char* unsupportedNoun;      // "Unsupported <noun>: [<n>]."
    const char* traceNoun;            // "Failed to convert <noun> [<n>] from DTO to inner type."
    bool traceWithNumber;             // false: "Failed to convert <noun> from DTO to inner type."
    const char* innerWord;            // "inner", or "internal"
    bool wireUnsigned;                // wire numbers are printed unsigned in FromDto texts
};

// A wire number as the converters' texts print it ("%d", or "%u" for unsigned wire
// enums; an 8-bit number arrives sign-extended), or "<null>".
std::string DtoEnumValueToStr(std::optional<std::int64_t> number, bool asUnsigned);

template <class W>
std::string DtoEnumValueToStr(const dto::Enum<W>& wire) {
    std::optional<std::int64_t> number;
    if (wire) number = dto::EnumNumber(*wire);
    return DtoEnumValueToStr(number, std::is_unsigned_v<std::underlying_type_t<W>>);
}

// Both throw exc::CRestApiException (reason + "--tr:" text + "--tr:" location).
std::int64_t CheckedEnumFromDto(const SEnumConvRule& rule, std::optional<std::int64_t> wire, const char* file, int line,
                                const char* function);
std::int64_t CheckedEnumToDto(const SEnumConvRule& rule, std::int64_t value, const char* file, int line,
                              const char* function);

template <class P, class W>
P EnumFromDto(const SEnumConvRule& rule, const dto::Enum<W>& wire, const char* file, int line, const char* function) {
    std::optional<std::int64_t> number;
    if (wire) number = dto::EnumNumber(*wire);
    return static_cast<P>(
        static_cast<std::underlying_type_t<P>>(CheckedEnumFromDto(rule, number, file, line, function)));
}

template <class W, class P>
dto::Enum<W> EnumToDto(const SEnumConvRule& rule, P value, const char* file, int line, const char* function) {
    const std::int64_t number = CheckedEnumToDto(
        rule, static_cast<std::int64_t>(static_cast<std::underlying_type_t<P>>(value)), file, line, function);
    return static_cast<W>(static_cast<std::underlying_type_t<W>>(number));
}

}  // namespace agentclientlib::internal

// Inside a converter's FromDto / ToDto, so that the location names that function.
#define AGENTCLIENTLIB_ENUM_FROM_DTO(PublicEnum, rule, wire) \
    ::agentclientlib::internal::EnumFromDto<PublicEnum>((rule), (wire), __FILE__, __LINE__, __PRETTY_FUNCTION__)
#define AGENTCLIENTLIB_ENUM_TO_DTO(WireEnum, rule, value) \
    ::agentclientlib::internal::EnumToDto<WireEnum>((rule), (value), __FILE__, __LINE__, __PRETTY_FUNCTION__)

// ---- converters made from the table's rows -----------------------------------------

#define AGENTCLIENTLIB_ENUM_OPS_DECL_PAIR_(P, W, From, To)              \
    static P From(const ::agentclientlib::internal::dto::Enum<W>& dto); \
    static ::agentclientlib::internal::dto::Enum<W> To(P value);
#define AGENTCLIENTLIB_ENUM_OPS_DECL_PLAIN(P, W) AGENTCLIENTLIB_ENUM_OPS_DECL_PAIR_(P, W, FromDto, ToDto)
#define AGENTCLIENTLIB_ENUM_OPS_DECL_PTR(P, W)                                                 \
    AGENTCLIENTLIB_ENUM_OPS_DECL_PLAIN(P, W)                                                   \
    /* A null wire value gives an empty pointer; otherwise FromDto, its failures */            \
    /* included. */                                                                            \
    static std::shared_ptr<P> FromDtoPtr(const ::agentclientlib::internal::dto::Enum<W>& dto); \
    /* An empty pointer gives a null wire value; otherwise ToDto. */                           \
    static ::agentclientlib::internal::dto::Enum<W> ToDtoPtr(const std::shared_ptr<P>& value);
#define AGENTCLIENTLIB_ENUM_OPS_DECL_UNKNOWN_VALUE(P, W) \
    AGENTCLIENTLIB_ENUM_OPS_DECL_PAIR_(P, W, FromDtoWithUnknownValue, ToDtoWithUnknownValue)

// Inside namespace agentclientlib::internal, in the converter's header:
//   AGENTCLIENTLIB_ENUM_ROW_DbSortType(AGENTCLIENTLIB_DECLARE_ENUM_DATACONV)
// Failures are exc::CRestApiException with the reason and two trace lines.
#define AGENTCLIENTLIB_DECLARE_ENUM_DATACONV(Name, Stem, Width, Ops, Null, Trace, unsupportedNoun, traceNoun, ...)   \
    class C##Name##DataConv {                                                                                        \
    public:                                                                                                          \
        AGENTCLIENTLIB_ENUM_OPS_DECL_##Ops(::agentclientlib::E##Stem, ::agentclientlib::internal::dto::E##Stem##Dto) \
    };

#define AGENTCLIENTLIB_ENUM_ACCEPTS_NUMBER_PLAIN false
#define AGENTCLIENTLIB_ENUM_ACCEPTS_NUMBER_PTR false
#define AGENTCLIENTLIB_ENUM_ACCEPTS_NUMBER_UNKNOWN_VALUE true
#define AGENTCLIENTLIB_ENUM_NULL_FAILS "DTO shouldn't be null.", 0
#define AGENTCLIENTLIB_ENUM_NULL_FAILS_WITH(text) text, 0
// Read where the row's public enum is in scope as TPublicEnum (AGENTCLIENTLIB_DEFINE_ENUM_DATACONV).
#define AGENTCLIENTLIB_ENUM_NULL_GIVES(member) nullptr, static_cast<std::int64_t>(TPublicEnum::member)
#define AGENTCLIENTLIB_ENUM_TRACE_WITH_NUMBER true, "inner"
#define AGENTCLIENTLIB_ENUM_TRACE_NO_NUMBER false, "inner"
#define AGENTCLIENTLIB_ENUM_TRACE_NO_NUMBER_INTERNAL false, "internal"

#define AGENTCLIENTLIB_ENUM_OPS_DEF_PAIR_(C, rule, P, W, From, To)                            \
    P C::From(const dto::Enum<W>& dto) { return AGENTCLIENTLIB_ENUM_FROM_DTO(P, rule, dto); } \
    dto::Enum<W> C::To(P value) { return AGENTCLIENTLIB_ENUM_TO_DTO(W, rule, value); }
#define AGENTCLIENTLIB_ENUM_OPS_DEF_PLAIN(C, rule, P, W) \
    AGENTCLIENTLIB_ENUM_OPS_DEF_PAIR_(C, rule, P, W, FromDto, ToDto)
#define AGENTCLIENTLIB_ENUM_OPS_DEF_PTR(C, rule, P, W)          \
    AGENTCLIENTLIB_ENUM_OPS_DEF_PLAIN(C, rule, P, W)            \
    std::shared_ptr<P> C::FromDtoPtr(const dto::Enum<W>& dto) { \
        if (!dto) return nullptr;                               \
        return std::make_shared<P>(FromDto(dto));               \
    }                                                           \
    dto::Enum<W> C::ToDtoPtr(const std::shared_ptr<P>& value) { \
        if (!value) return std::nullopt;                        \
        return ToDto(*value);                                   \
    }
#define AGENTCLIENTLIB_ENUM_OPS_DEF_UNKNOWN_VALUE(C, rule, P, W) \
    AGENTCLIENTLIB_ENUM_OPS_DEF_PAIR_(C, rule, P, W, FromDtoWithUnknownValue, ToDtoWithUnknownValue)

// The conversion rule of a table row, as an expression of type SEnumConvRule (inside
// namespace agentclientlib::internal).
#define AGENTCLIENTLIB_ENUM_CONV_RULE(Name, Stem, Width, Ops, Null, Trace, unsupportedNoun, traceNoun, ...) \
    SEnumConvRule {                                                                                         \
        &dto::EnumInfoOf<dto::E##Stem##Dto>, AGENTCLIENTLIB_ENUM_ACCEPTS_NUMBER_##Ops,                      \
            AGENTCLIENTLIB_ENUM_NULL_##Null, unsupportedNoun, traceNoun, AGENTCLIENTLIB_ENUM_TRACE_##Trace, \
            std::is_unsigned_v<std::underlying_type_t<dto::E##Stem##Dto>>                                   \
    }

// Inside namespace agentclientlib::internal, in the converter's own unit, so that
// __FILE__ and __PRETTY_FUNCTION__ name that unit and that class:
//   AGENTCLIENTLIB_ENUM_ROW_DbSortType(AGENTCLIENTLIB_DEFINE_ENUM_DATACONV)
// The rule lives in a namespace named after the converter, so that units compiled
// together (unity builds) keep their rules apart.
#define AGENTCLIENTLIB_DEFINE_ENUM_DATACONV(Name, Stem, ...)                                                    \
    namespace enum_data_conv_##Name {                                                                           \
        using TPublicEnum = ::agentclientlib::E##Stem;                                                          \
        constexpr SEnumConvRule kRule = AGENTCLIENTLIB_ENUM_CONV_RULE(Name, Stem, __VA_ARGS__);                 \
    }                                                                                                           \
    AGENTCLIENTLIB_ENUM_DEFINE_OPS_(C##Name##DataConv, enum_data_conv_##Name::kRule, ::agentclientlib::E##Stem, \
                                    dto::E##Stem##Dto, __VA_ARGS__)
#define AGENTCLIENTLIB_ENUM_DEFINE_OPS_(C, rule, P, W, Width, Ops, ...) AGENTCLIENTLIB_ENUM_OPS_DEF_##Ops(C, rule, P, W)

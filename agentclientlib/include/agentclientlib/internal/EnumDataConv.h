#pragma once

// The common body of the wire-enum converters (one C<Name>DataConv class per enum).
// Each converter keeps its own FromDto/ToDto functions, so the trace lines name that
// converter's function and unit, and describes what differs in one SEnumConvRule.

#include <cstddef>
#include <cstdint>
#include <optional>

#include "agentclientlib/internal/dto/DtoMapping.h"

namespace agentclientlib::internal {

struct SEnumConvRule {
    const char* nullText;         // failure for a null wire value
    const char* unsupportedNoun;  // "Unsupported <noun>: [<n>]."
    const char* traceNoun;        // "Failed to convert <noun> [<n>] from DTO to inner type."
    const std::int64_t* accepted; // numbers valid in both directions
    std::size_t acceptedCount;
    bool traceWithNumber = true;  // false: "Failed to convert <noun> from DTO to inner type."
    bool wireUnsigned = false;    // wire numbers are printed unsigned in FromDto texts
    const char* innerWord = "inner";
};

// Both throw exc::CRestApiException (reason + "--tr:" text + "--tr:" location).
std::int64_t CheckedEnumFromDto(const SEnumConvRule& rule, std::optional<std::int64_t> wire,
                                const char* file, int line, const char* function);
std::int64_t CheckedEnumToDto(const SEnumConvRule& rule, std::int64_t value, const char* file,
                              int line, const char* function);

template <class P, class W>
P EnumFromDto(const SEnumConvRule& rule, const dto::Enum<W>& wire, const char* file, int line,
              const char* function) {
    std::optional<std::int64_t> number;
    if (wire) number = dto::EnumNumber(*wire);
    return static_cast<P>(static_cast<std::underlying_type_t<P>>(
        CheckedEnumFromDto(rule, number, file, line, function)));
}

template <class W, class P>
dto::Enum<W> EnumToDto(const SEnumConvRule& rule, P value, const char* file, int line,
                       const char* function) {
    const std::int64_t number = CheckedEnumToDto(
        rule, static_cast<std::int64_t>(static_cast<std::underlying_type_t<P>>(value)), file,
        line, function);
    return static_cast<W>(static_cast<std::underlying_type_t<W>>(number));
}

}  // namespace agentclientlib::internal

// Inside a converter's FromDto / ToDto, so that the location names that function.
#define AGENTCLIENTLIB_ENUM_FROM_DTO(PublicEnum, rule, wire) \
    ::agentclientlib::internal::EnumFromDto<PublicEnum>((rule), (wire), __FILE__, __LINE__, \
                                                        __PRETTY_FUNCTION__)
#define AGENTCLIENTLIB_ENUM_TO_DTO(WireEnum, rule, value) \
    ::agentclientlib::internal::EnumToDto<WireEnum>((rule), (value), __FILE__, __LINE__, \
                                                    __PRETTY_FUNCTION__)

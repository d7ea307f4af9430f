/*
 * Checks enum numbers that cross the wire against a rule's member table, and on failure throws
 * with texts built from that rule. CheckedEnumFromDto and CheckedEnumToDto return an accepted
 * number unchanged. Otherwise they throw inside a try, so that RethrowWithTrace can add a trace
 * line naming the converter's file, line and function.
 */
#include "internal/EnumDataConv.h"

#include <stdexcept>
#include <string>
#include <string_view>

#include "agentclientlib/exc/RestExceptions.h"

namespace agentclientlib::internal {

namespace {

// A number is accepted only if the wire table has a member for it, and the `_number` member only
// where the rule allows it.
bool IsAccepted(const SEnumConvRule& rule, std::int64_t number) {
    const dto::SEnumEntry* entry = dto::FindEnumEntryByNumber(rule.wire(), number);
    return entry && (rule.acceptsNumberMember || entry->name != std::string_view("_number"));
}

// With traceWithNumber set, innerWord "inner" and number 7, a FromDto text reads "Failed to
// convert <noun> [7] from DTO to inner type."
std::string TraceText(const SEnumConvRule& rule, const std::string& number, bool fromDto) {
    std::string text = std::string("Failed to convert ") + rule.traceNoun;
    if (rule.traceWithNumber) text += " [" + number + "]";
    text += fromDto ? std::string(" from DTO to ") + rule.innerWord + " type."
                    : std::string(" from ") + rule.innerWord + " to DTO type.";
    return text;
}

[[noreturn]] void FailUnsupported(const SEnumConvRule& rule, const std::string& number) {
    throw std::runtime_error(std::string("Unsupported ") + rule.unsupportedNoun + ": [" + number + "].");
}

}  // namespace

std::string DtoEnumValueToStr(std::optional<std::int64_t> number, bool asUnsigned) {
    if (!number) return "<null>";
    // The numbers are those of 8- to 32-bit enums, written as "%d" or "%u" would.
    if (asUnsigned) return std::to_string(static_cast<std::uint32_t>(*number));
    return std::to_string(static_cast<std::int32_t>(*number));
}

std::int64_t CheckedEnumFromDto(const SEnumConvRule& rule, std::optional<std::int64_t> wire, const char* file, int line,
                                const char* function) {
    if (wire && IsAccepted(rule, *wire)) return *wire;
    // A null wire value with no nullText reads as the rule's nullMember instead of failing.
    if (!wire && !rule.nullText) return rule.nullMember;
    // The texts are built on the failure path only.
    const std::string number = DtoEnumValueToStr(wire, rule.wireUnsigned);
    // The reason is thrown and caught here, so that RethrowWithTrace receives it as a
    // std::exception together with the trace text.
    try {
        if (!wire) throw std::runtime_error(rule.nullText);
        FailUnsupported(rule, number);
    } catch (const std::exception& e) {
        exc::RethrowWithTrace(true, e, TraceText(rule, number, true), file, line, function);
    }
}

std::int64_t CheckedEnumToDto(const SEnumConvRule& rule, std::int64_t value, const char* file, int line,
                              const char* function) {
    if (IsAccepted(rule, value)) return value;
    // ToDto texts always print the number signed, whatever rule.wireUnsigned says.
    const std::string number = DtoEnumValueToStr(value, false);
    try {
        FailUnsupported(rule, number);
    } catch (const std::exception& e) {
        exc::RethrowWithTrace(true, e, TraceText(rule, number, false), file, line, function);
    }
}

}  // namespace agentclientlib::internal

#include "agentclientlib/internal/EnumDataConv.h"

#include <stdexcept>
#include <string>

#include "agentclientlib/exc/RestExceptions.h"

namespace agentclientlib::internal {

namespace {

bool IsAccepted(const SEnumConvRule& rule, std::int64_t number) {
    for (std::size_t i = 0; i < rule.acceptedCount; ++i)
        if (rule.accepted[i] == number) return true;
    return false;
}

std::string NumberText(std::int64_t number, bool asUnsigned) {
    // The numbers are those of 8- to 32-bit enums, written as "%d" or "%u" would.
    if (asUnsigned) return std::to_string(static_cast<std::uint32_t>(number));
    return std::to_string(static_cast<std::int32_t>(number));
}

std::string TraceText(const SEnumConvRule& rule, const std::string& number, bool fromDto) {
    std::string text = std::string("Failed to convert ") + rule.traceNoun;
    if (rule.traceWithNumber) text += " [" + number + "]";
    text += fromDto ? std::string(" from DTO to ") + rule.innerWord + " type."
                    : std::string(" from ") + rule.innerWord + " to DTO type.";
    return text;
}

[[noreturn]] void FailUnsupported(const SEnumConvRule& rule, const std::string& number) {
    throw std::runtime_error(std::string("Unsupported ") + rule.unsupportedNoun + ": [" + number +
                             "].");
}

}  // namespace

std::int64_t CheckedEnumFromDto(const SEnumConvRule& rule, std::optional<std::int64_t> wire,
                                const char* file, int line, const char* function) {
    const std::string number = wire ? NumberText(*wire, rule.wireUnsigned) : "<null>";
    try {
        if (!wire) throw std::runtime_error(rule.nullText);
        if (!IsAccepted(rule, *wire)) FailUnsupported(rule, number);
        return *wire;
    } catch (const std::exception& e) {
        exc::RethrowWithTrace(true, e, TraceText(rule, number, true), file, line, function);
    }
}

std::int64_t CheckedEnumToDto(const SEnumConvRule& rule, std::int64_t value, const char* file,
                              int line, const char* function) {
    const std::string number = NumberText(value, false);
    try {
        if (!IsAccepted(rule, value)) FailUnsupported(rule, number);
        return value;
    } catch (const std::exception& e) {
        exc::RethrowWithTrace(true, e, TraceText(rule, number, false), file, line, function);
    }
}

}  // namespace agentclientlib::internal

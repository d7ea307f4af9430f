#pragma once

// The backup agent's error object in a long answer, reduced to what can be handed on.
// Guarantees:
// - it is found when the answer is one JSON object, read as strictly as the data-object
//   parser reads it, whose members "type", "message" and "stackTrace" (the last of each name,
//   escapes in the name read) are strings, null or absent;
// - the reduced object holds those members alone, as the answer wrote them, each string cut
//   at the start of a character or escape within kTextWindow bytes, with the number of bytes
//   of its text that the cut left out.

#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace agentclientlib::internal::gate {

struct SReducedError {
    std::string json;
    std::array<std::size_t, 3> leftOut{};  // of the type, the message and the stack trace
};

std::optional<SReducedError> ReduceErrorObject(std::string_view answer);

}  // namespace agentclientlib::internal::gate

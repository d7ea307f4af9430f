#pragma once

// Writing a text out with its blots. Guarantees:
// - every byte of every span is left out, each run of blotted bytes replaced by "***"; all
//   other bytes are written as they came, in order;
// - a JSON text keeps its structure where the spans fall inside its strings and numbers: a
//   blot in a string is widened to the whole escapes and characters it touches, and a number
//   touched becomes the string "***". The member names "type", "message" and "stackTrace" and
//   the error type (the value of "type" of the top object, when it can name a class) are kept:
//   a span inside them is left there, as the type names the agent's error class;
// - a span on the rest of a JSON text (blanks, punctuation, literals, a string's quotes) is
//   blotted as in any other text: the text is then written as text, no longer JSON;
// - any other text has each span widened to whole UTF-8 characters.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "internal/gate/Spans.h"

namespace agentclientlib::internal::gate {

// The text with the spans (in order, none touching another) blotted.
std::string WriteBlotted(std::string_view text, const std::vector<SSpan>& spans);

// The JSON text with the spans blotted as WriteBlotted blots one; none when the text is no JSON
// or a run of spans stands on what the JSON writer keeps.
std::optional<std::string> WriteJsonBlotted(std::string_view text, const std::vector<SSpan>& spans);

// Failing closed, where the text could not be read through: a JSON text with every string,
// name and number blotted but the names "type", "message" and "stackTrace" (the type's value
// too: nothing read is kept); any other text "***".
std::string WriteAllBlotted(std::string_view text);

// The first bytes of a text written as text with its spans blotted, as long as the output
// stays within `most` bytes; `read` tells how many bytes of the text that was.
struct SWrittenPart {
    std::string text;
    std::size_t read;
};
SWrittenPart WriteTextPart(std::string_view text, const std::vector<SSpan>& spans, std::size_t most);

}  // namespace agentclientlib::internal::gate

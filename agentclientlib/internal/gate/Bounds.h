#pragma once

// How much of an answer the gate reads, so that one answer costs bounded time and memory
// whatever its size. Guarantees:
// - a text of up to kWholeText bytes is read whole, through every view;
// - of a longer text only what can reach the text handed on (kMaxAnswerText) is read through
//   every view: its first kTextWindow bytes, or, for the agent's error object, the first
//   kTextWindow bytes of each of its members "type", "message" and "stackTrace";
// - the rest is looked over once for the names of secret fields; around each name that a
//   quote may close, a few KiB are read through every view, and the values found there are
//   secrets of the whole answer (they are blotted where they stand in what is handed on);
// - the readings of one answer share one budget (kAnswerBudget).
//
// Wherever a bound runs out (this budget, the reading around names, a value that runs on past
// that reading, the count or size of the values found (CFoundValues), the forms of a secret
// (CRunTable)), the gate fails closed: nothing it could not read is handed on. A text is then
// handed on as its size only; the error object as its structure, with the names of its members
// "type", "message" and "stackTrace" and every other name and string "***" (the type too: it
// was not read through), and that only where no run of a secret it knows stands on what is
// kept, else as "***".

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "internal/gate/Reading.h"

namespace agentclientlib::internal::gate {

inline constexpr std::size_t kWholeText = 256 * 1024;
inline constexpr std::size_t kTextWindow = 96 * 1024;

// Characters of views, and views, that one answer's readings may take.
inline constexpr SBudget kAnswerBudget{24u << 20, 4096};

// The values of the secret fields written anywhere in a long text, found by their names
// (added to `values`). False when their reading would pass the budget.
bool FindFieldValues(std::string_view text, std::vector<std::string>& values, SBudget& budget);

// The start of the character at or before `at` (at most the text's end).
std::size_t CharacterStart(std::string_view text, std::size_t at);

}  // namespace agentclientlib::internal::gate

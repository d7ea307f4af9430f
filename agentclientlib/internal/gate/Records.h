#pragma once

// Secret fields written as JSON in a view: "password", "secret", "secretAccessKey" and
// "sharedKey", with a string or a number as their value. Guarantees:
// - every such field of the view is found whose characters, from its key's opening quote to
//   its value's end, hold one the view decoded (in a root, every field): a field without one
//   stands in the parent, where it was found;
// - a string value ends at its first quote not escaped by a backslash; a value that the text
//   cuts short runs to the end of the text.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "internal/gate/Views.h"

namespace agentclientlib::internal::gate {

inline constexpr std::string_view kSecretFields[] = {"password", "secret", "secretAccessKey", "sharedKey"};

bool IsSecretField(std::string_view key);

struct SRecord {
    std::size_t key;    // the key's opening quote in the view
    std::size_t first;  // the value's first character in the view
    std::size_t last;   // one past its last
    bool cutShort;      // the text ends inside it
};

// The records of the view, in order (appended to `records`).
void FindRecords(const SView& view, std::vector<SRecord>& records);

// The value's characters in UTF-8.
std::string ValueText(const SView& view, const SRecord& record);

}  // namespace agentclientlib::internal::gate

#pragma once

#include <string>

#include "agentclientlib/types/Uuid.h"

namespace agentclientlib::internal {

// An identifier read from the backup agent's answer, parsed as CUuid's constructor parses. An
// answer may carry what a call sent, so its error does not quote the text: "Failed to convert
// [a text of N bytes] to UUID." ("[]" for an empty text).
CUuid UuidFromAnswer(const std::string& text);

}  // namespace agentclientlib::internal

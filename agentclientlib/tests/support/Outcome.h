#pragma once

#include <functional>
#include <string>

#include "support/ConversionCheck.h"

namespace agentclientlib::testing {

// What `call` returned, or how it failed, as one comparable text for tables whose rows
// may succeed or fail: "rest error: <message>" for a REST library error (trace lines left
// out), "error: <text>" for any other standard exception.
inline std::string Outcome(const std::function<std::string()>& call) {
    std::string result;
    const auto failure = FailureOf([&] { result = call(); });
    if (!failure) return result;
    return (failure->trace ? "rest error: " : "error: ") + failure->message;
}

}  // namespace agentclientlib::testing

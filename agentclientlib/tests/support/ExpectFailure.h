#pragma once

// How a call failed, for tables of converter and scope failures: the message and, for a
// REST library error, the first of its trace lines.

#include <functional>
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "agentclientlib/exc/RestExceptions.h"

namespace agentclientlib::testing {

struct SFailure {
    std::string message;               // GetMessage() of a REST error, else what()
    std::optional<std::string> trace;  // first trace line; nullopt: not a CRestApiException
};

inline std::optional<SFailure> FailureOf(const std::function<void()>& call) {
    try {
        call();
    } catch (const exc::CRestApiException& e) {
        const std::string& stack = e.GetStackTrace();
        return SFailure{e.GetMessage(), stack.substr(0, stack.find('\n'))};
    } catch (const std::exception& e) {
        return SFailure{e.what(), std::nullopt};
    }
    return std::nullopt;
}

// `trace` null: the failure must be a plain standard exception, not a REST library error.
inline void ExpectFailure(const std::function<void()>& call, const std::string& message, const char* trace) {
    const auto failure = FailureOf(call);
    ASSERT_TRUE(failure) << "no failure, expected: " << message;
    EXPECT_EQ(failure->message, message);
    if (trace) {
        EXPECT_EQ(failure->trace, std::optional<std::string>(trace));
    } else {
        EXPECT_EQ(failure->trace, std::nullopt) << "a plain standard exception was expected, trace: "
                                                 << failure->trace.value_or("");
    }
}

}  // namespace agentclientlib::testing

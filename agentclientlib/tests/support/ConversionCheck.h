#pragma once

// Tables of converter cases: how a call failed (the message and, for a REST library
// error, the first of its trace lines), and rows that read a JSON text into a record.

#include <functional>
#include <optional>
#include <ostream>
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
        EXPECT_EQ(failure->trace, std::nullopt)
            << "a plain standard exception was expected, trace: " << failure->trace.value_or("");
    }
}

// A JSON text read into a record: either a check of the record or the exact failure.
template <class Record>
struct SReadRow {
    const char* name;
    std::string json;
    std::function<void(const Record&)> check;
    const char* error = nullptr;
    const char* trace = nullptr;  // the failure's first trace line; null: a plain standard exception
};

template <class Record>
void PrintTo(const SReadRow<Record>& row, std::ostream* os) {
    *os << row.name;
}

// `read` turns the row's JSON into a std::shared_ptr of the record.
template <class Record, class Read>
void CheckRead(const SReadRow<Record>& row, Read read) {
    if (row.error) {
        ExpectFailure([&] { read(row.json); }, row.error, row.trace);
        return;
    }
    const auto data = read(row.json);
    ASSERT_TRUE(data);
    row.check(*data);
}

}  // namespace agentclientlib::testing

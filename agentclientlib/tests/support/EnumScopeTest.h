#pragma once

// Table tests of the enum scopes: one row per (scope, method, sample argument) with the
// exact request target it must send and the result it must make of a canned answer.

#include <cstdint>
#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "agentclientlib/exc/RestExceptions.h"
#include "agentclientlib/scopes/enums/RestEnumsScope.h"
#include "support/ScopeTest.h"

namespace agentclientlib::testing {

// A result as text: texts quoted, enums by number, lists in brackets, a twin's answer as
// "<bool>:<out>", a Try companion's as "&<value>" or "null".
inline std::string Show(const std::string& text) { return "\"" + text + "\""; }
inline std::string Show(bool flag) { return flag ? "true" : "false"; }
inline std::string Show(std::uint64_t number) { return std::to_string(number); }
inline std::string Show(std::int32_t number) { return std::to_string(number); }
template <class E>
requires std::is_enum_v<E> std::string Show(E value) { return std::to_string(static_cast<long long>(value)); }
template <class T>
std::string Show(const std::vector<T>& values) {
    std::string text = "[";
    for (std::size_t i = 0; i < values.size(); ++i) text += (i ? "," : "") + Show(values[i]);
    return text + "]";
}
template <class T>
std::string Show(const std::pair<bool, T>& twin) {
    return Show(twin.first) + ":" + Show(twin.second);
}
template <class T>
std::string Show(const std::shared_ptr<T>& value) {
    return value ? "&" + Show(*value) : "null";
}

struct SEnumCallRow {
    std::string name;
    std::string target;  // exact, as sent
    std::string answer;  // body of the 200 answer
    std::function<std::string(CRestEnumsScope&)> call;
    std::string expected;  // Show of the result; "done" for a call without result
};

inline void PrintTo(const SEnumCallRow& row, std::ostream* os) { *os << row.name; }

template <class F>
SEnumCallRow Row(std::string name, std::string target, std::string answer, F call, std::string expected) {
    return {std::move(name), std::move(target), std::move(answer),
            [call](CRestEnumsScope& holder) -> std::string {
                if constexpr (std::is_void_v<decltype(call(holder))>) {
                    call(holder);
                    return "done";
                } else {
                    return Show(call(holder));
                }
            },
            std::move(expected)};
}

// The twin of a call, f(holder, out) -> bool, as (its answer, its out-value).
template <class Out, class F>
auto Twin(F f) {
    return [f](CRestEnumsScope& holder) {
        Out out{};
        const bool ok = f(holder, out);
        return std::make_pair(ok, out);
    };
}

class CEnumScopeTest : public CScopeTest {
protected:
    // The scripted answer to the row's request, then its result and the one request sent.
    void CheckRow(const SEnumCallRow& row) {
        const std::string path = row.target.substr(0, row.target.find('?'));
        AnswerText("GET", path, 200, row.answer);
        EXPECT_EQ(row.call(*Client().GetEnumsScope()), row.expected);
        ExpectOnlyRequest("GET", row.target);
    }

    // The call fails with the library's exception: first line `reason`, and `trace` as one
    // of the trace lines that follow.
    static void ExpectConversionFailure(const std::function<void()>& call, const std::string& reason,
                                        const std::string& trace) {
        try {
            call();
            ADD_FAILURE() << reason << ": accepted";
        } catch (const exc::CRestApiException& e) {
            EXPECT_EQ(e.GetMessage(), reason);
            EXPECT_NE((std::string(e.what()) + "\n").find("\n--tr:" + trace + "\n"), std::string::npos) << e.what();
        }
    }
};

// A value a call refuses: one without a wire name before anything is sent, or the count
// member "_number" that the backup agent answers on `answered`. The call fails with the
// library's exception; its twin, when the row has one, answers false, keeps its out-value
// and logs the reason once.
struct SEnumRefusalRow {
    std::string name;
    std::function<void(CRestEnumsScope&)> call;
    std::string reason;
    std::string trace;
    std::string answered = {};  // empty: nothing is sent
    std::function<bool(CRestEnumsScope&)> twin = {};
};

inline void PrintTo(const SEnumRefusalRow& row, std::ostream* os) { *os << row.name; }

// The twin f(holder, out) answers false and leaves `out` as it was.
template <class Out, class F>
std::function<bool(CRestEnumsScope&)> KeepsOut(Out before, F f) {
    return [before, f](CRestEnumsScope& holder) {
        Out out = before;
        return !f(holder, out) && out == before;
    };
}

class CEnumRefusalTest : public CEnumScopeTest, public ::testing::WithParamInterface<SEnumRefusalRow> {
protected:
    void CheckRefused() {
        const SEnumRefusalRow& row = GetParam();
        CRestEnumsScope& enums = *Client().GetEnumsScope();
        const auto answer = [&] {
            if (!row.answered.empty()) AnswerText("GET", row.answered, 200, "\"_number\"");
        };
        answer();
        ExpectConversionFailure([&] { row.call(enums); }, row.reason, row.trace);
        if (row.twin) {
            answer();
            Log()->Clear();
            EXPECT_TRUE(row.twin(enums));
            EXPECT_EQ(Log()->Count(row.reason), 1u);
        }
        const auto sent = Sent();
        EXPECT_EQ(sent.size(), row.answered.empty() ? 0u : row.twin ? 2u : 1u);
        for (const auto& request : sent) EXPECT_EQ(request.target, row.answered);
    }
};

class CEnumScopeTableTest : public CEnumScopeTest, public ::testing::WithParamInterface<SEnumCallRow> {};

// Whether Scope lacks the twin Method(args..., Out& out).
#define ENUM_SCOPE_NO_TWIN_(Scope, Method, Out, ...)                                              \
    ([]<class S = Scope>() {                                                                      \
        return !requires(S & scope, Out & out) { scope.Method(__VA_ARGS__ __VA_OPT__(, ) out); }; \
    }())
#define ENUM_SCOPE_HAS_NO_TWIN(Scope, Method, Out, ...) \
    static_assert(ENUM_SCOPE_NO_TWIN_(Scope, Method, Out, __VA_ARGS__), #Scope "::" #Method " has a twin")

}  // namespace agentclientlib::testing

#pragma once

// A REST client logged in to the fake backup agent, for the tests of one REST scope:
// script the answers an operation needs, call it, then check the requests it sent.

#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <type_traits>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "agentclientlib/RestClient.h"
#include "support/FakeBackupAgent.h"
#include "support/RecordingLogWriter.h"

namespace agentclientlib::testing {

class CScopeTest : public ::testing::Test {
protected:
    // The test program's one fake backup agent (SharedFakeBackupAgent), reset by SetUp.
    static CFakeBackupAgent& Agent();

    // The fake is reset (no scripts, no records), a new client logs in, and the login's
    // own requests are forgotten.
    void SetUp() override;
    void TearDown() override;

    CRestClient& Client() { return *m_client; }
    // The bearer token of the current login.
    const std::string& Token() const { return m_token; }
    const std::shared_ptr<CRecordingLogWriter>& Log() const { return m_log; }

    // The next request with this method and path (raw, encoded, without the query) gets
    // this answer. A JSON body may be given as a json value or as raw text.
    void Answer(const std::string& method, const std::string& path, int status, const nlohmann::json& body);
    void AnswerText(const std::string& method, const std::string& path, int status, const std::string& body);
    // The next request with this method and path gets its own body back with this status.
    void AnswerEcho(const std::string& method, const std::string& path, int status);

    // Requests sent since SetUp (or the last Forget), the login's excluded.
    std::vector<CFakeBackupAgent::SRequest> Sent();
    // The one request sent; a test failure when there was not exactly one.
    CFakeBackupAgent::SRequest OnlyRequest();
    void Forget();

    // Checks method, raw target (path and query) and bearer token of a request, and its
    // body: none when `body` is null, else the parsed JSON equal to `body` and, when
    // `exactText` is given, the exact bytes (key order and nulls included).
    static void ExpectRequest(const CFakeBackupAgent::SRequest& request, const std::string& method,
                              const std::string& target, const std::string& token, const nlohmann::json& body = nullptr,
                              const std::string* exactText = nullptr);
    void ExpectOnlyRequest(const std::string& method, const std::string& target, const nlohmann::json& body = nullptr);

private:
    std::shared_ptr<CRecordingLogWriter> m_log = std::make_shared<CRecordingLogWriter>();
    std::unique_ptr<CRestClient> m_client;
    std::string m_token;
};

// Names each case of a table test after its row's `name`.
struct SRowName {
    template <class Row>
    std::string operator()(const ::testing::TestParamInfo<Row>& info) const {
        return std::string(info.param.name);
    }
};
inline constexpr SRowName RowName{};

// One table row per REST operation of a scope, and the checks every row goes through
// against the fake backup agent: the exact request it sends and the reading of its 200
// answer, what it makes of 404 and of the other statuses, and answers that do not read.
// A row renders the operation's result as text, so that one table holds operations of
// every result type. A test file derives its own fixture, so that its suite name is its
// own, and gives it its rows:
//
//   const auto On = testing::CallsOn([](CRestClient& c) { return c.GetProductScope(); });
//   const std::vector<testing::SScopeOp> kOps = {
//       {"GetReleaseName", On([](auto& s) { return s.GetProductReleaseName(); }), "GET",
//        "/product/info/release-name", "", R"("6.1")", "6.1"},
//   };
//   class ProductOpTest : public testing::CScopeOpTest {};
//   AGENTCLIENTLIB_SCOPE_OP_TESTS(ProductOpTest, kOps)
// What an operation makes of a status other than 200.
enum class EStatusRule {
    Throws,      // the server error, 404 too
    Finds,       // 404 is "not found": the empty result ("empty"), no warning or error logged
    Gets,        // 404 is a std::runtime_error with the row's `notFoundText`, no warning or error logged
    FalseOn412,  // 412 answers "false"
    Tries,       // every failure answers "false"
    Reports,     // the error is returned: "error <status> <message>"
};

struct SScopeOp {
    std::string name;
    std::function<std::string(CRestClient&)> call;  // the operation, its result as text
    std::string method;
    std::string target;  // as sent: the encoded path and the query
    std::string body;    // exact bytes sent; empty: no body
    std::string answer;  // the 200 answer's body
    std::string result;  // what `call` renders from it
    EStatusRule rule = EStatusRule::Throws;
    std::string notFoundText = {};  // of a Gets row
    bool reads = true;              // false: the 200 answer is not read
    bool jsonBody = true;           // false: the body goes without a Content-Type
    bool accepts201 = false;        // 201 succeeds as 200 does
};

inline void PrintTo(const SScopeOp& op, std::ostream* os) { *os << op.name; }

// Turns calls on the scope that `pick` takes from the client into row calls. A call
// without a result renders "done", a flag "true" or "false".
template <class Pick>
auto CallsOn(Pick pick) {
    return [pick](auto f) -> std::function<std::string(CRestClient&)> {
        return [pick, f](CRestClient& client) -> std::string {
            const auto held = pick(client);
            auto& scope = *held;
            using Result = decltype(f(scope));
            std::string text;
            if constexpr (std::is_void_v<Result>) {
                f(scope);
                text = "done";
            } else if constexpr (std::is_same_v<Result, bool>) {
                text = f(scope) ? "true" : "false";
            } else {
                text = f(scope);
            }
            return text;
        };
    };
}

class CScopeOpTest : public CScopeTest, public ::testing::WithParamInterface<SScopeOp> {
protected:
    std::string Run() { return GetParam().call(Client()); }
    // The next request of the row's method and path gets this answer.
    void Script(int status, const std::string& body);

    void CheckRequestAndAnswer();
    void CheckNotFound();
    void CheckOtherStatuses();
    // JSON null, an empty body, a text that is no JSON and JSON of another shape.
    void CheckUnreadableAnswers();

private:
    void ExpectAnswerRead(int status);
    void ExpectTheRequest();
    void ExpectRefused(int status);
    void ExpectNothingFailedLogged();
};

}  // namespace agentclientlib::testing

// The checks of CScopeOpTest as the tests of `Fixture`, a class derived from it, for every
// row of `rows`, each case named after its row.
#define AGENTCLIENTLIB_SCOPE_OP_TESTS(Fixture, rows)                               \
    TEST_P(Fixture, SendsItsRequestAndReadsTheAnswer) { CheckRequestAndAnswer(); } \
    TEST_P(Fixture, NotFound) { CheckNotFound(); }                                 \
    TEST_P(Fixture, OnlyItsSuccessStatusesSucceed) { CheckOtherStatuses(); }       \
    TEST_P(Fixture, UnreadableAnswersFail) { CheckUnreadableAnswers(); }           \
    INSTANTIATE_TEST_SUITE_P(Ops, Fixture, ::testing::ValuesIn(rows), ::agentclientlib::testing::RowName);

#pragma once

// A REST client logged in to the fake backup agent, for the tests of one REST scope:
// script the answers an operation needs, call it, then check the requests it sent.

#include <memory>
#include <string>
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
                              const std::string& target, const std::string& token,
                              const nlohmann::json& body = nullptr, const std::string* exactText = nullptr);
    void ExpectOnlyRequest(const std::string& method, const std::string& target,
                           const nlohmann::json& body = nullptr);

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

}  // namespace agentclientlib::testing

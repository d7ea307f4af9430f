#include "support/ScopeTest.h"

#include "agentclientlib/types/Uuid.h"

namespace agentclientlib::testing {

namespace {
CFakeBackupAgent* g_agent = nullptr;
}  // namespace

CFakeBackupAgent& CScopeTest::Agent() {
    if (!g_agent) g_agent = &SharedFakeBackupAgent();
    return *g_agent;
}

void CScopeTest::SetUp() {
    // The program's one fake, back at its start (no scripts, no records, no connections).
    g_agent = &SharedFakeBackupAgent();
    SRestConnectionInfo info;
    info.ownershipType = EOwnershipType::TOLVEX;
    info.clientId = CUuid::Generate();
    m_client = std::make_unique<CRestClient>(info, Agent().Port(), m_log);
    m_client->Login();
    m_token = Agent().State()["sessions"][m_client->GetSessionId()]["token"];
    Agent().Clear();
    m_log->Clear();
}

void CScopeTest::TearDown() { m_client.reset(); }

void CScopeTest::Answer(const std::string& method, const std::string& path, int status, const nlohmann::json& body) {
    AnswerText(method, path, status, body.dump());
}

void CScopeTest::AnswerText(const std::string& method, const std::string& path, int status, const std::string& body) {
    Agent().Script({{"method", method}, {"path", path}, {"status", status}, {"body", body}});
}

void CScopeTest::AnswerEcho(const std::string& method, const std::string& path, int status) {
    Agent().Script({{"method", method}, {"path", path}, {"status", status}, {"echo", true}});
}

std::vector<CFakeBackupAgent::SRequest> CScopeTest::Sent() { return Agent().RestRequests(); }

CFakeBackupAgent::SRequest CScopeTest::OnlyRequest() {
    const auto requests = Sent();
    EXPECT_EQ(requests.size(), 1u) << "requests sent";
    return requests.empty() ? CFakeBackupAgent::SRequest{} : requests.front();
}

void CScopeTest::Forget() { Agent().Clear(); }

void CScopeTest::ExpectRequest(const CFakeBackupAgent::SRequest& request, const std::string& method,
                               const std::string& target, const std::string& token, const nlohmann::json& body,
                               const std::string* exactText) {
    EXPECT_EQ(request.method, method);
    EXPECT_EQ(request.target, target);
    EXPECT_EQ(request.Header("Authorization"), "Bearer " + token);
    if (body.is_null()) {
        EXPECT_FALSE(request.hasBody) << "unexpected body: " << request.body;
        return;
    }
    ASSERT_TRUE(request.hasBody) << method << " " << target << " sent no body";
    const auto sent = nlohmann::json::parse(request.body, nullptr, false);
    ASSERT_FALSE(sent.is_discarded()) << "body is not JSON: " << request.body;
    EXPECT_EQ(sent, body);
    if (exactText) {
        EXPECT_EQ(request.body, *exactText);
    }
}

void CScopeTest::ExpectOnlyRequest(const std::string& method, const std::string& target, const nlohmann::json& body) {
    ExpectRequest(OnlyRequest(), method, target, m_token, body);
}

}  // namespace agentclientlib::testing

// Agent management scope against the fake backup agent.
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "agentclientlib/RestClient.h"
#include "agentclientlib/scopes/agentManagement/RestAgentManagementScope.h"
#include "internal/dto/DtoMapping.h"
#include "support/ScopeTest.h"

namespace agentclientlib::testing {
namespace agent_management_scope_test {
namespace {

using Scope = CRestAgentManagementScope;
using Texts = std::vector<std::string>;

// Each row's call runs on the agent-management scope that the client hands out.
const auto On = CallsOn([](CRestClient& client) { return client.GetAgentManagementScope(); });

std::string Switch(Scope& scope, const std::string& text, bool force) {
    // The output starts as "old", so a row shows whether the call replaced it.
    auto out = std::make_shared<Texts>(Texts{"old"});
    scope.SwitchToCatchAll(text, out, force);
    std::string rendered;
    // Each text is wrapped in brackets. For example, the answer ["policy A",null,"policy B"]
    // renders as "[policy A][][policy B]", so a null element shows up as an empty pair.
    for (const auto& t : *out) rendered += "[" + t + "]";
    return rendered;
}

// The first switch row sends a body that is not JSON, and the expected request body is that same
// text unchanged.
const std::vector<SScopeOp> kOps = {
    {"SwitchToCatchAllForced", On([](Scope& s) { return Switch(s, "{not json: as it is}", true); }), "POST",
     "/agent-management/switch-to-catch-all?force=true", "{not json: as it is}", R"(["policy A",null,"policy B"])",
     "[policy A][][policy B]", EStatusRule::Throws, "", true, false, true},
    {"SwitchToCatchAll", On([](Scope& s) { return Switch(s, "", false); }), "POST",
     "/agent-management/switch-to-catch-all?force=false", "", "[]", "", EStatusRule::Throws, "", true, false, true},
    {"SyncNow", On([](Scope& s) { s.SyncNow(); }), "POST", "/agent-management/sync", "", "ignored", "done",
     EStatusRule::Throws, "", false},
    {"ExportLogsToHaskor", On([](Scope& s) { return s.ExportLogsToHaskor(); }), "POST",
     "/agent-management/export-logs-to-haskor", "", R"("/var/export/logs.zip")", "/var/export/logs.zip"},
};

class AgentManagementOpTest : public CScopeOpTest {};
// Instantiates the shared scope-operation tests once for each row of kOps.
AGENTCLIENTLIB_SCOPE_OP_TESTS(AgentManagementOpTest, kOps)

class AgentManagementScopeTest : public CScopeTest {
protected:
    Scope& S() { return *Client().GetAgentManagementScope(); }
    static constexpr const char* kPath = "/agent-management/switch-to-catch-all";
};

// Both 201 and 200 are accepted; each answer replaces the whole output list instead of adding to
// it.
TEST_F(AgentManagementScopeTest, SwitchAnswerReplacesTheOutput) {
    auto out = std::make_shared<Texts>(Texts{"a", "b", "c"});
    AnswerText("POST", kPath, 201, "[]");
    S().SwitchToCatchAll("x", out, false);
    EXPECT_TRUE(out->empty());

    AnswerText("POST", kPath, 200, R"(["one","two"])");
    S().SwitchToCatchAll("x", out, false);
    EXPECT_EQ(*out, (Texts{"one", "two"}));

    // A failed call leaves it as it was.
    for (const auto& [status, body] : std::vector<std::pair<int, std::string>>{{500, "{}"}, {200, R"(["a",1])"}}) {
        AnswerText("POST", kPath, status, body);
        EXPECT_ANY_THROW(S().SwitchToCatchAll("x", out, false)) << status << " " << body;
        EXPECT_EQ(*out, (Texts{"one", "two"}));
    }
}

// With a null output, the answer is still parsed, so malformed shapes throw ParsingError.
TEST_F(AgentManagementScopeTest, SwitchAnswerIsReadWithoutAnOutput) {
    AnswerText("POST", kPath, 200, R"(["one"])");
    S().SwitchToCatchAll("x", nullptr, true);
    for (const char* bad : {"{}", "\"one\"", "one"}) {
        AnswerText("POST", kPath, 201, bad);
        EXPECT_THROW(S().SwitchToCatchAll("x", nullptr, true), internal::dto::ParsingError) << bad;
    }
}

// The path must come back as a JSON string: bare text, JSON null and an array each throw
// ParsingError.
TEST_F(AgentManagementScopeTest, ExportAnswerMustBeAJsonString) {
    for (const char* bad : {"/var/export/logs.zip", "null", "[]"}) {
        AnswerText("POST", "/agent-management/export-logs-to-haskor", 200, bad);
        EXPECT_THROW(S().ExportLogsToHaskor(), internal::dto::ParsingError) << bad;
    }
}

}  // namespace
}  // namespace agent_management_scope_test
}  // namespace agentclientlib::testing

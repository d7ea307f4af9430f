// Ownership scope against the fake backup agent: exact requests and answer readings.
#include <ostream>

#include <gtest/gtest.h>

#include "agentclientlib/RestClient.h"
#include "agentclientlib/exc/RestExceptions.h"
#include "agentclientlib/scopes/ownership/RestOwnershipScope.h"
#include "internal/dto/DtoMapping.h"
#include "support/FakeBackupAgent.h"
#include "support/RecordingLogWriter.h"

namespace ownership_scope_test {
using namespace agentclientlib;
using agentclientlib::testing::CFakeBackupAgent;
using agentclientlib::testing::CRecordingLogWriter;

namespace {

// Logs in a client of ownership type TOLVEX against the shared fake agent and reads the session's
// bearer token from the agent state. It then clears the agent so each test sees only its own
// requests.
class OwnershipTest : public ::testing::Test {
protected:
    void SetUp() override {
        SRestConnectionInfo info;
        info.ownershipType = EOwnershipType::TOLVEX;
        info.clientId = CUuid::Generate();
        // The client takes the fake agent's port and the recording log writer; the writer is held
        // by the fixture so it outlives the client.
        client = std::make_unique<CRestClient>(info, agent.Port(), log);
        client->Login();
        // Login must come first, because the token is looked up under the session id that Login
        // produces.
        token = agent.State()["sessions"][client->GetSessionId()]["token"];
        scope = client->GetOwnershipScope();
        // Clearing after Login and after GetOwnershipScope keeps the login traffic out of
        // RestRequests.
        agent.Clear();
    }

    // On a count other than one, the expectation records a failure. An empty list yields a default
    // SRequest, so the test goes on without indexing an empty vector.
    CFakeBackupAgent::SRequest OnlyRequest() {
        const auto requests = agent.RestRequests();
        EXPECT_EQ(requests.size(), 1u);
        return requests.empty() ? CFakeBackupAgent::SRequest{} : requests[0];
    }

    // Fixes the agent's answer to GET /ownership with status 200 and the given raw body, so answer
    // parsing can be tested without a real owner.
    void ScriptOwner(const std::string& body) {
        agent.Script({{"path", "/ownership"}, {"method", "GET"}, {"status", 200}, {"body", body}});
    }

    // This is one agent shared across all tests, which is why SetUp and the loops below clear it
    // before each check.
    CFakeBackupAgent& agent = agentclientlib::testing::SharedFakeBackupAgent();
    std::shared_ptr<CRecordingLogWriter> log = std::make_shared<CRecordingLogWriter>();
    std::unique_ptr<CRestClient> client;
    std::shared_ptr<CRestOwnershipScope> scope;
    std::string token;
};

TEST_F(OwnershipTest, RequestSendsOrderedCompactBody) {
    scope->Request("Management Agent", EOwnershipMode::TOLVEX_ReadOnly, true);
    const auto request = OnlyRequest();
    EXPECT_EQ(request.method, "PUT");
    EXPECT_EQ(request.target, "/ownership/request");
    EXPECT_EQ(request.Header("Authorization"), "Bearer " + token);
    EXPECT_EQ(request.Header("Content-Type"), "application/json");
    // The body is compact JSON with keys in the order name, mode, force, and the mode is written
    // by its exact member name.
    EXPECT_EQ(request.body, R"({"name":"Management Agent","mode":"TOLVEX_ReadOnly","force":true})");
}

// SetMode sends a JSON string such as "NotSet", not an object wrapping the mode.
TEST_F(OwnershipTest, SetModeSendsTheBareModeName) {
    for (auto [mode, body] : {std::pair{EOwnershipMode::NotSet, R"("NotSet")"},
                              std::pair{EOwnershipMode::TOLVEX_ReadOnly, R"("TOLVEX_ReadOnly")"}}) {
        // Each iteration clears the agent so OnlyRequest sees just that iteration's request.
        agent.Clear();
        scope->SetMode(mode);
        const auto request = OnlyRequest();
        EXPECT_EQ(request.method, "PUT");
        EXPECT_EQ(request.target, "/ownership/set-mode");
        EXPECT_EQ(request.Header("Authorization"), "Bearer " + token);
        EXPECT_EQ(request.body, body);
    }
}

TEST_F(OwnershipTest, ResetSendsTheForceQueryWithoutBody) {
    for (bool force : {false, true}) {
        agent.Clear();
        scope->Reset(force);
        const auto request = OnlyRequest();
        EXPECT_EQ(request.method, "POST");
        // The force flag goes in the query as the literal true or false, and the POST carries no
        // body at all.
        EXPECT_EQ(request.target, std::string("/ownership/reset?force=") + (force ? "true" : "false"));
        EXPECT_EQ(request.Header("Authorization"), "Bearer " + token);
        EXPECT_FALSE(request.hasBody);
    }
}

TEST_F(OwnershipTest, InvalidModeFailsBeforeSending) {
    // _number and the cast value 3 are both refused. The message carries the integer, for example
    // "Unsupported ownership mode: [3]."
    for (auto mode : {EOwnershipMode::_number, static_cast<EOwnershipMode>(3)}) {
        try {
            scope->Request("x", mode, true);
            ADD_FAILURE() << "accepted";
        } catch (const exc::CRestApiException& e) {
            const auto n = std::to_string(static_cast<int>(mode));
            EXPECT_EQ(e.GetMessage(), "Unsupported ownership mode: [" + n + "].");
        }
        EXPECT_THROW(scope->SetMode(mode), exc::CRestApiException);
    }
    // No request reached the agent, so each refusal happens before anything is sent.
    EXPECT_TRUE(agent.RestRequests().empty());
}

TEST_F(OwnershipTest, RoundTripThroughTheAgent) {
    EXPECT_FALSE(scope->GetHasOwner());
    // This request sets no owner type; the owner read back has type TOLVEX, the ownershipType set
    // in SetUp.
    scope->Request("Management Agent", EOwnershipMode::NotSet, true);
    EXPECT_TRUE(scope->GetHasOwner());
    const auto owner = scope->Get();
    ASSERT_TRUE(owner);
    EXPECT_EQ(owner->name, "Management Agent");
    EXPECT_EQ(owner->type, EOwnershipType::TOLVEX);
    EXPECT_EQ(owner->mode, EOwnershipMode::NotSet);
    EXPECT_FALSE(owner->id.IsEmpty());
    scope->SetMode(EOwnershipMode::TOLVEX_ReadOnly);
    EXPECT_EQ(scope->Get()->mode, EOwnershipMode::TOLVEX_ReadOnly);
    scope->Reset(true);
    EXPECT_FALSE(scope->GetHasOwner());
    // Each GET made during the round trip (Get and GetHasOwner) carries the same bearer token and
    // has no body.
    for (const auto& r : agent.RestRequests()) {
        if (r.method == "GET") {
            EXPECT_EQ(r.Header("Authorization"), "Bearer " + token) << r.target;
            EXPECT_FALSE(r.hasBody) << r.target;
        }
    }
}

TEST_F(OwnershipTest, OwnerAnswerDefaultsAndUnknownKeys) {
    // Absent keys fall back to defaults: an empty id, empty strings, NoOwner and NotSet. Unknown
    // keys such as "unexpected" are skipped whatever their shape.
    ScriptOwner(R"({"unexpected":{"a":[1,2]},"isUnderMdm":true})");
    const auto owner = scope->Get();
    EXPECT_TRUE(owner->id.IsEmpty());
    EXPECT_EQ(owner->name, "");
    EXPECT_EQ(owner->type, EOwnershipType::NoOwner);
    EXPECT_EQ(owner->friendlyType, "");
    EXPECT_EQ(owner->mode, EOwnershipMode::NotSet);
    EXPECT_EQ(owner->friendlyMode, "");
    EXPECT_TRUE(owner->isUnderMdm);

    // With every key present, each field is read through, and a null isUnderMdm reads as false.
    ScriptOwner(R"({"id":{"uuidStr":"{11111111-2222-4333-8444-555555555555}"},"name":"Srv","type":"HASKOR",)"
                R"("friendlyType":"Backup server","mode":"HASKOR_Policy","friendlyMode":"Policy","isUnderMdm":null})");
    const auto full = scope->Get();
    EXPECT_EQ(full->id.ToStr(), "{11111111-2222-4333-8444-555555555555}");
    EXPECT_EQ(full->name, "Srv");
    EXPECT_EQ(full->type, EOwnershipType::HASKOR);
    EXPECT_EQ(full->friendlyType, "Backup server");
    EXPECT_EQ(full->mode, EOwnershipMode::HASKOR_Policy);
    EXPECT_EQ(full->friendlyMode, "Policy");
    EXPECT_FALSE(full->isUnderMdm);
}

struct SBadOwnerCase {
    const char* name;
    const char* body;
    // The message column tells the test which exception it expects.
    const char* message;  // nullptr: a parsing error
};

void PrintTo(const SBadOwnerCase& row, std::ostream* os) { *os << row.name; }

// Reuses the logged-in fixture and adds a row parameter.
class OwnershipBadAnswerTest : public OwnershipTest, public ::testing::WithParamInterface<SBadOwnerCase> {};

TEST_P(OwnershipBadAnswerTest, Fails) {
    ScriptOwner(GetParam().body);
    try {
        scope->Get();
        FAIL() << "accepted";
    } catch (const internal::dto::ParsingError&) {
        // A parsing error is correct only for rows whose message is nullptr.
        EXPECT_EQ(GetParam().message, nullptr);
    } catch (const exc::CRestApiException& e) {
        // ASSERT stops here if a conversion error came for a row that expected a parsing error,
        // before comparing against a null message.
        ASSERT_NE(GetParam().message, nullptr) << e.what();
        EXPECT_EQ(e.GetMessage(), GetParam().message);
    }
}

// In NullTypeWins, the type is checked before the mode, so when both are null the type message is
// the one raised. In NumberMode, "_number" parses as a wire name but the converter rejects it as
// 5. The remaining rows fail while parsing: a numeric type, an unknown name, a top-level null,
// non-JSON text and an array.
INSTANTIATE_TEST_SUITE_P(
    Answers, OwnershipBadAnswerTest,
    ::testing::Values(SBadOwnerCase{"NullMode", R"({"mode":null})", "Ownership mode DTO shouldn't be null."},
                      SBadOwnerCase{"NullTypeWins", R"({"mode":null,"type":null})",
                                    "Ownership type DTO shouldn't be null."},
                      SBadOwnerCase{"NumberMode", R"({"mode":"_number"})", "Unsupported ownership mode: [5]."},
                      SBadOwnerCase{"TypeAsNumber", R"({"type":1})", nullptr},
                      SBadOwnerCase{"UnknownModeName", R"({"mode":"ReadOnly"})", nullptr},
                      SBadOwnerCase{"TopLevelNull", "null", nullptr}, SBadOwnerCase{"NotJson", "owner", nullptr},
                      SBadOwnerCase{"Array", "[]", nullptr}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(OwnershipTest, HasOwnerAnswers) {
    const std::vector<std::pair<std::string, bool>> cases = {
        {R"({"value":true})", true}, {R"({"value":false})", false}, {"{}", false}, {R"({"value":null})", false}};
    for (const auto& [body, expected] : cases) {
        agent.Script({{"path", "/ownership/has-owner"}, {"status", 200}, {"body", body}});
        EXPECT_EQ(scope->GetHasOwner(), expected) << body;
    }
    agent.Script({{"path", "/ownership/has-owner"}, {"status", 200}, {"body", R"({"value":1})"}});
    // A number in place of a boolean is a parsing error, not a falsy value.
    EXPECT_THROW(scope->GetHasOwner(), internal::dto::ParsingError);
}

// 404 means nothing special here: every operation requires 200.
TEST_F(OwnershipTest, EveryOperationRequires200) {
    // Each path is paired with the call that hits it; calls that send data pass valid values so
    // that only the status can make them fail.
    const std::vector<std::pair<std::string, std::function<void()>>> calls = {
        {"/ownership", [&] { scope->Get(); }},
        {"/ownership/has-owner", [&] { scope->GetHasOwner(); }},
        {"/ownership/request", [&] { scope->Request("n", EOwnershipMode::NotSet, true); }},
        {"/ownership/set-mode", [&] { scope->SetMode(EOwnershipMode::NotSet); }},
        {"/ownership/reset", [&] { scope->Reset(true); }},
    };
    // 204 is refused just like 404, so only 200 counts as success for these operations.
    for (int status : {404, 204}) {
        for (const auto& [path, call] : calls) {
            agent.Script({{"path", path}, {"status", status}, {"body", ""}});
            try {
                call();
                ADD_FAILURE() << path << " accepted " << status;
            } catch (const exc::CRestServerError& e) {
                // The server error carries the HTTP status as its error code value.
                EXPECT_EQ(e.code().value(), status) << path;
            }
        }
    }
}

}  // namespace
}  // namespace ownership_scope_test

// The REST client: construction, scopes, session restore, auto-logout, host name and
// the session token under concurrent requests.
#include <atomic>
#include <thread>

#include <ostream>

#include <gtest/gtest.h>

#include "agentclientlib/RestClient.h"
#include "agentclientlib/exc/RestExceptions.h"
#include "agentclientlib/scopes/agentManagement/RestAgentManagementScope.h"
#include "agentclientlib/scopes/backup/RestBackupScope.h"
#include "agentclientlib/scopes/backupJob/RestBackupJobScope.h"
#include "agentclientlib/scopes/backupRepository/RestBackupRepositoryScope.h"
#include "agentclientlib/scopes/backupServer/RestBackupServerScope.h"
#include "agentclientlib/scopes/config/RestConfigScope.h"
#include "agentclientlib/scopes/enums/RestEnumsScope.h"
#include "agentclientlib/scopes/events/RestEventPerformer.h"
#include "agentclientlib/scopes/events/RestEventsScope.h"
#include "agentclientlib/scopes/fileLevelRestore/RestFileLevelRestoreScope.h"
#include "agentclientlib/scopes/jobSession/RestJobSessionScope.h"
#include "agentclientlib/scopes/nimbrel/RestNimbrelScope.h"
#include "agentclientlib/scopes/objectStorage/RestObjectStorageScope.h"
#include "agentclientlib/scopes/oib/RestOibScope.h"
#include "agentclientlib/scopes/ownership/RestOwnershipScope.h"
#include "agentclientlib/scopes/point/RestPointScope.h"
#include "agentclientlib/scopes/product/RestProductScope.h"
#include "agentclientlib/scopes/search/RestSearchScope.h"
#include "agentclientlib/scopes/structs/RestStructsScope.h"
#include "internal/dto/DtoMapping.h"
#include "support/FakeBackupAgent.h"
#include "support/RecordingLogWriter.h"
#include "velmora/version.h"

namespace client_test {
using namespace agentclientlib;
using namespace std::chrono_literals;
using agentclientlib::testing::CFakeBackupAgent;
using agentclientlib::testing::CRecordingLogWriter;
using agentclientlib::testing::WaitUntil;

namespace {

// A fixed client id. It is logged at construction and compared with the log lines below.
const char* const kClientId = "{01234567-89ab-4cde-8f01-23456789abcd}";

// Only the ownership type and the client id are set; every other field keeps its default.
SRestConnectionInfo ConnectionInfo() {
    SRestConnectionInfo info;
    info.ownershipType = EOwnershipType::TOLVEX;
    info.clientId = CUuid(kClientId);
    return info;
}

// Condenses recorded requests to "METHOD target" strings, so that whole request sequences can be
// compared in one check.
std::vector<std::string> Targets(const std::vector<CFakeBackupAgent::SRequest>& requests) {
    std::vector<std::string> out;
    for (const auto& r : requests) out.push_back(r.method + " " + r.target);
    return out;
}

// All tests share one fake agent, obtained from SharedFakeBackupAgent, while each test gets a
// fresh recording log. Tests call agent.Clear() before checking requests, so requests left by
// earlier steps are not counted.
class ClientTest : public ::testing::Test {
protected:
    // The client is pointed at the fake agent's port and writes to this test's log.
    std::unique_ptr<CRestClient> MakeClient() {
        return std::make_unique<CRestClient>(ConnectionInfo(), agent.Port(), log);
    }

    CFakeBackupAgent& agent = agentclientlib::testing::SharedFakeBackupAgent();
    std::shared_ptr<CRecordingLogWriter> log = std::make_shared<CRecordingLogWriter>();
};

// The first five log lines come in a fixed order: creation, library setup, version, id and port.
TEST_F(ClientTest, CreationAndDestructionLogTheEnvironmentCount) {
    auto first = MakeClient();
    const auto texts = log->Texts();
    const std::vector<std::string> expected = {"Creating REST client...", "Initializing oatpp...",
                                               std::string("Version: ") + velmora::version::kProjectVersion,
                                               std::string("Id: ") + kClientId,
                                               "Port: " + std::to_string(agent.Port())};
    ASSERT_GE(texts.size(), expected.size());
    // Only that prefix is compared; the ASSERT above guarantees at least five lines are present.
    EXPECT_EQ(std::vector<std::string>(texts.begin(), texts.begin() + 5), expected);
    EXPECT_EQ(CRestClient::GetVersion(), velmora::version::kProjectVersion);
    // The REST client sends no request while it is being constructed.
    EXPECT_TRUE(agent.Requests().empty());  // building sends nothing

    // oatpp is set up by the first live client and torn down only by the last one. The second
    // client logs that it found oatpp already set up, and destroying it first leaves oatpp in
    // place until the first client goes.
    auto second = MakeClient();
    EXPECT_TRUE(log->Contains("oatpp initialized in another (first) client instance"));
    EXPECT_EQ(log->Count("Initializing oatpp..."), 1u);
    second.reset();
    EXPECT_TRUE(log->Contains("oatpp will destroyed in another (last) client instance"));
    EXPECT_FALSE(log->Contains("Destroying oatpp..."));
    first.reset();
    EXPECT_TRUE(log->Contains("Destroying oatpp..."));
    // Each client logs its own destruction, hence a count of two.
    EXPECT_EQ(log->Count("Destroying REST client..."), 2u);
}

// Every getter returns a non-null scope, and all of them share one client-data object. Calling a
// getter twice returns the same pointer, which is checked here for two of the getters.
TEST_F(ClientTest, BuildsEveryScopeOnce) {
    auto client = MakeClient();
    const std::vector<std::shared_ptr<CRestScope>> scopes = {client->GetEnumsScope(),
                                                             client->GetStructsScope(),
                                                             client->GetEventsScope(),
                                                             client->GetBackupRepositoryScope(),
                                                             client->GetBackupJobScope(),
                                                             client->GetBackupScope(),
                                                             client->GetPointScope(),
                                                             client->GetProductScope(),
                                                             client->GetOibScope(),
                                                             client->GetOwnershipScope(),
                                                             client->GetAgentManagementScope(),
                                                             client->GetBackupServerScope(),
                                                             client->GetNimbrelScope(),
                                                             client->GetConfigScope(),
                                                             client->GetJobSessionScope(),
                                                             client->GetObjectStorageScope(),
                                                             client->GetFileLevelRestoreScope(),
                                                             client->GetSearchScope()};
    const auto data = scopes.front()->GetClientData();
    for (std::size_t i = 0; i < scopes.size(); ++i) {
        ASSERT_TRUE(scopes[i]) << i;
        EXPECT_EQ(scopes[i]->GetClientData(), data) << i;
    }
    EXPECT_EQ(client->GetOwnershipScope(), client->GetOwnershipScope());
    EXPECT_EQ(client->GetEventsScope(), client->GetEventsScope());
}

// With a null log writer the lines go to standard output. The inner braces destroy the client
// before the capture ends.
TEST_F(ClientTest, NullLogWriterLogsToStandardOutput) {
    ::testing::internal::CaptureStdout();
    { CRestClient client(ConnectionInfo(), agent.Port(), nullptr); }
    const auto out = ::testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find("Creating REST client..."), std::string::npos);
    EXPECT_NE(out.find(std::string("Id: ") + kClientId), std::string::npos);
}

// A performer that ignores every event. Registering it is what makes the client subscribe on the
// events socket, which the reconnect test waits for.
class CNullPerformer : public CRestEventPerformer {
public:
    CNullPerformer() : CRestEventPerformer("") {}
    void OnEvent(const CRestEvent::Ptr&) override {}
};

// expected lists the requests made after agent.Clear(), in order. "{new}" stands for the session
// id after the reconnect. warning says whether the "Failed to continue existing session" line must
// be logged.
struct SReconnectCase {
    const char* name;
    bool login;                         // a kept session before the reconnect
    bool refuseKeepAlive;               // the agent no longer knows it
    std::vector<std::string> expected;  // "%S" stands for the kept session id
    bool warning;
};

void PrintTo(const SReconnectCase& row, std::ostream* os) { *os << row.name; }

class ClientReconnectTest : public ClientTest, public ::testing::WithParamInterface<SReconnectCase> {};

// When login is set, a session and an event listener exist before the reconnect. Waiting for the
// single socket command makes sure the listener has subscribed before the agent's record is
// cleared.
TEST_P(ClientReconnectTest, RestoresTheSessionThenTheListener) {
    auto client = MakeClient();
    auto performer = std::make_shared<CNullPerformer>();
    std::string sessionId;
    if (GetParam().login) {
        client->Login();
        sessionId = client->GetSessionId();
        client->GetEventsScope()->AddEventPerformer(performer);
        ASSERT_TRUE(WaitUntil([&] { return agent.WsCommands().size() == 1; }));
    }
    // The script is set before agent.Clear() and still applies after it, as shown by the refused
    // case, which expects a new session. Clear only empties the record the checks below read.
    if (GetParam().refuseKeepAlive)
        agent.Script({{"path", "/auth-session/" + sessionId + "/keep-alive"}, {"status", 404}, {"body", ""}});
    agent.Clear();
    client->Reconnect();

    std::vector<std::string> expected;
    for (auto e : GetParam().expected) {
        // The placeholders are filled only after the reconnect: "%S" with the id from before and
        // "{new}" with the current one. In the NoSession row sessionId stays empty, and that row
        // contains no "%S".
        if (auto pos = e.find("%S"); pos != std::string::npos) e.replace(pos, 2, sessionId);
        if (auto pos = e.find("{new}"); pos != std::string::npos) e.replace(pos, 5, client->GetSessionId());
        expected.push_back(e);
    }
    auto targets = Targets(agent.Requests());
    EXPECT_EQ(targets, expected);
    // The warning appears only when the kept session exists and its keep-alive is refused.
    EXPECT_EQ(log->Contains("Failed to continue existing session #[" + sessionId + "]."), GetParam().warning);
    EXPECT_FALSE(client->GetSessionId().empty());
    if (GetParam().refuseKeepAlive) {
        EXPECT_NE(client->GetSessionId(), sessionId);
    }
    if (GetParam().login && !GetParam().refuseKeepAlive) {
        EXPECT_EQ(client->GetSessionId(), sessionId);
    }
    // The listener runs again; it subscribes with the token now current.
    if (GetParam().login) {
        ASSERT_TRUE(WaitUntil([&] { return agent.WsCommands().size() == 1; }));
        // The token is looked up in the agent's state under the current session id, so a
        // subscription still using the old token would fail the find below.
        const std::string token = agent.State()["sessions"][client->GetSessionId()]["token"];
        EXPECT_NE(agent.WsCommands()[0].find(R"("authToken":")" + token + "\""), std::string::npos);
    }
}

// In every row the reconnect first checks the connection. With a kept session it then tries
// keep-alive. If there is no session, or keep-alive was refused, it opens a new one (POST) and
// then sends a PUT on the new id. The events socket is opened last in all three rows, including
// NoSession, where no performer was added.
INSTANTIATE_TEST_SUITE_P(Sessions, ClientReconnectTest,
                         ::testing::Values(SReconnectCase{"KeptSessionAccepted",
                                                          true,
                                                          false,
                                                          {"POST /auth-session/check-connected",
                                                           "POST /auth-session/%S/keep-alive", "GET /events/ws"},
                                                          false},
                                           SReconnectCase{"KeptSessionRefused",
                                                          true,
                                                          true,
                                                          {"POST /auth-session/check-connected",
                                                           "POST /auth-session/%S/keep-alive", "POST /auth-session",
                                                           "PUT /auth-session/{new}", "GET /events/ws"},
                                                          true},
                                           SReconnectCase{"NoSession",
                                                          false,
                                                          false,
                                                          {"POST /auth-session/check-connected", "POST /auth-session",
                                                           "PUT /auth-session/{new}", "GET /events/ws"},
                                                          false}),
                         [](const auto& info) { return std::string(info.param.name); });

// Counts only events of the socket-shutdown type and ignores all others. The counter is atomic
// because the test thread reads it while events are delivered.
class CCountingPerformer : public CRestEventPerformer {
public:
    CCountingPerformer() : CRestEventPerformer("") {}
    void OnEvent(const CRestEvent::Ptr& event) override {
        if (event->GetEventData().type == "com.zandrel.Agent.SocketShutdown") ++shutdowns;
    }
    std::atomic<int> shutdowns{0};
};

// The backup agent restarted: its connections and sessions are gone. The lost stream is a
// real end (one shutdown event); a reconnect then opens a new session and subscribes again.
TEST_F(ClientTest, ReconnectAfterTheAgentRestarted) {
    auto client = MakeClient();
    client->Login();
    const auto oldSession = client->GetSessionId();
    auto performer = std::make_shared<CCountingPerformer>();
    client->GetEventsScope()->AddEventPerformer(performer);
    ASSERT_TRUE(WaitUntil([&] { return agent.WsCommands().size() == 1; }));
    agent.Restart();
    // Exactly one shutdown event must arrive after the restart, and it must arrive before the
    // reconnect.
    ASSERT_TRUE(WaitUntil([&] { return performer->shutdowns == 1; }));
    // The old session is gone on the agent, so the reconnect logs the warning, opens a new session
    // and subscribes again.
    client->Reconnect();
    EXPECT_NE(client->GetSessionId(), oldSession);
    EXPECT_TRUE(log->Contains("Failed to continue existing session #[" + oldSession + "]."));
    ASSERT_TRUE(WaitUntil([&] { return agent.WsCommands().size() == 1; }));
    const auto state = agent.State();
    const std::string token = state["sessions"][client->GetSessionId()]["token"];
    EXPECT_NE(agent.WsCommands()[0].find(R"("authToken":")" + token + "\""), std::string::npos);
    // Still one: the reconnect and the new subscription raise no further shutdown event.
    EXPECT_EQ(performer->shutdowns, 1);
}

// A 503 on the connection check makes Reconnect throw a server error before any keep-alive or
// login request, as the single recorded request shows.
TEST_F(ClientTest, ReconnectStopsAtAFailedCheck) {
    auto client = MakeClient();
    client->Login();
    agent.Clear();
    agent.Script({{"path", "/auth-session/check-connected"}, {"status", 503}, {"body", ""}});
    EXPECT_THROW(client->Reconnect(), exc::CRestServerError);
    EXPECT_EQ(Targets(agent.Requests()), std::vector<std::string>{"POST /auth-session/check-connected"});
    EXPECT_TRUE(log->Contains("Check connected... Failed."));
}

// expectDelete says whether destroying the client sends a DELETE for its session. expectWarning
// says whether a failed logout is logged.
struct SAutoLogoutCase {
    const char* name;
    bool autoLogout;
    bool login;
    int deleteStatus;  // 0: the agent answers normally
    bool expectDelete;
    bool expectWarning;
};

void PrintTo(const SAutoLogoutCase& row, std::ostream* os) { *os << row.name; }

class ClientAutoLogoutTest : public ClientTest, public ::testing::WithParamInterface<SAutoLogoutCase> {};

// A logout DELETE is sent only when auto logout is on and a session exists. A failed DELETE is
// logged and does not escape the destructor, which goes on to tear down oatpp.
TEST_P(ClientAutoLogoutTest, DestructorLogsOutOnlyWhenAsked) {
    auto client = MakeClient();
    // Setting the flag logs its new state.
    client->SetAutoLogout(GetParam().autoLogout);
    EXPECT_TRUE(
        log->Contains(std::string("REST client auto logout: ") + (GetParam().autoLogout ? "Enabled" : "Disabled")));
    if (GetParam().login) client->Login();
    // This script has to be set after Login, because its path contains the session id.
    if (GetParam().deleteStatus)
        agent.Script({{"path", "/auth-session/" + client->GetSessionId()},
                      {"method", "DELETE"},
                      {"status", GetParam().deleteStatus},
                      {"body", ""}});
    agent.Clear();
    client.reset();
    bool deleted = false;
    for (const auto& r : agent.Requests()) deleted |= r.method == "DELETE";
    EXPECT_EQ(deleted, GetParam().expectDelete);
    EXPECT_EQ(log->Contains("Failed in ~CRestClient."), GetParam().expectWarning);
    EXPECT_TRUE(log->Contains("Destroying oatpp..."));  // the destructor went on
}

INSTANTIATE_TEST_SUITE_P(Flags, ClientAutoLogoutTest,
                         ::testing::Values(SAutoLogoutCase{"Off", false, true, 0, false, false},
                                           SAutoLogoutCase{"On", true, true, 0, true, false},
                                           SAutoLogoutCase{"OnWithoutSession", true, false, 0, false, false},
                                           SAutoLogoutCase{"OnAndLogoutFails", true, true, 500, true, true}),
                         [](const auto& info) { return std::string(info.param.name); });

struct SHostnameCase {
    const char* name;
    // The HTTP status the fake agent answers the hostname request with.
    int status;
    std::string body;
    std::optional<std::string> expected;  // none: the call fails
};

void PrintTo(const SHostnameCase& row, std::ostream* os) { *os << row.name; }

class ClientHostnameTest : public ClientTest, public ::testing::WithParamInterface<SHostnameCase> {};

TEST_P(ClientHostnameTest, ReadsABareJsonString) {
    auto client = MakeClient();
    agent.Script({{"path", "/server-info/hostname"}, {"status", GetParam().status}, {"body", GetParam().body}});
    if (GetParam().expected) {
        EXPECT_EQ(client->GetServerHostname(), *GetParam().expected);
    } else if (GetParam().status == 200) {
        EXPECT_THROW(client->GetServerHostname(), internal::dto::ParsingError);
    } else {
        try {
            client->GetServerHostname();
            // Reached only if the call returned without throwing.
            FAIL() << "accepted";
        } catch (const exc::CRestServerError& e) {
            EXPECT_EQ(e.code().value(), GetParam().status);
            EXPECT_STREQ(e.what(), "Client error");
        }
    }
    const auto requests = agent.Requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].method, "GET");
    // The single request is a GET with no Authorization header and no body, so the host name is
    // fetched without a session.
    EXPECT_FALSE(requests[0].HasHeader("Authorization"));
    EXPECT_FALSE(requests[0].hasBody);
}

INSTANTIATE_TEST_SUITE_P(Answers, ClientHostnameTest,
                         ::testing::Values(SHostnameCase{"Quoted", 200, R"("backup-host")", "backup-host"},
                                           SHostnameCase{"Escapes", 200, R"("a\"b\u00e9")", "a\"b\xc3\xa9"},
                                           SHostnameCase{"Empty", 200, R"("")", ""},
                                           SHostnameCase{"Bare", 200, "backup-host", std::nullopt},
                                           SHostnameCase{"Null", 200, "null", std::nullopt},
                                           SHostnameCase{"Object", 200, R"({"name":"x"})", std::nullopt},
                                           SHostnameCase{"NotFound", 404, "", std::nullopt}),
                         [](const auto& info) { return std::string(info.param.name); });

// Requests on other threads read the token while logins replace it: each request carries
// a whole token of some session (and under the tsan preset no race is reported).
TEST_F(ClientTest, RequestsFromSeveralThreadsWhileLoginReplacesTheToken) {
    auto client = MakeClient();
    client->Login();
    auto ownership = client->GetOwnershipScope();
    // stop ends the worker loops. done counts successful calls, and failures counts calls that
    // threw any std::exception.
    std::atomic<bool> stop{false};
    std::atomic<int> failures{0};
    std::atomic<int> done{0};
    std::vector<std::thread> threads;
    for (int i = 0; i < 4; ++i) {
        threads.emplace_back([&] {
            while (!stop) {
                try {
                    ownership->GetHasOwner();
                    ++done;
                } catch (const std::exception&) {
                    ++failures;
                }
            }
        });
    }
    // Eight logins run on this thread, each replacing the token, while the four workers keep
    // calling GetHasOwner.
    for (int i = 0; i < 8; ++i) client->Login();
    // Waits until more than 20 calls have succeeded before stopping the workers.
    ASSERT_TRUE(WaitUntil([&] { return done > 20; }));
    stop = true;
    for (auto& t : threads) t.join();
    EXPECT_EQ(failures, 0);
    std::set<std::string> tokens;
    const auto state = agent.State();
    for (const auto& [id, session] : state["sessions"].items()) tokens.insert(session["token"]);
    // One initial login plus eight more gives nine sessions in the agent's state, each with its
    // own token.
    EXPECT_EQ(tokens.size(), 9u);
    for (const auto& r : agent.RestRequests()) {
        if (r.path == "/ownership/has-owner") {
            const auto auth = r.Header("Authorization");
            ASSERT_EQ(auth.rfind("Bearer ", 0), 0u);
            // substr(7) drops the seven characters of "Bearer ". Each has-owner request must
            // carry, in full, a token belonging to one of the nine sessions.
            EXPECT_TRUE(tokens.count(auth.substr(7))) << auth;
        }
    }
}

}  // namespace
}  // namespace client_test

// The service program from start to a normal stop: what the backup agent and the
// management agent see and the log it writes.

#include <mutex>
#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "support/service_harness.h"

namespace velmora::service_testing {
namespace {

// The request lines the backup agent receives before the management agent is reached, in order:
// login, session registration under the service-chosen id, event stream, ownership, then the
// twelve session checks. The id is read from the observed lines because the service makes it up.
std::vector<std::string> StartUpRequests(const std::string& sessionId) {
    std::vector<std::string> lines = {"POST /auth-session", "PUT /auth-session/" + sessionId, "GET /events/ws",
                                      "PUT /ownership/request"};
    // One session check per REST scope that the contract objects are built on.
    lines.insert(lines.end(), 12, "POST /auth-session/check-connected");
    return lines;
}

// Returns the text after the first "PUT /auth-session/" line, or an empty string when no session
// was registered.
std::string SessionIdOf(const std::vector<std::string>& lines) {
    for (const auto& line : lines) {
        if (line.rfind("PUT /auth-session/", 0) == 0) {
            return line.substr(std::string("PUT /auth-session/").size());
        }
    }
    return {};
}

class ServiceStartupTest : public ServiceTest {};

TEST_F(ServiceStartupTest, StartsUpInOrderKeepsAliveAtOnceAndStopsWhenTheEventStreamEnds) {
    // The startup hook and this test body share the snapshot; the lock guards it between the
    // callback and the reads below.
    std::mutex mutex;
    std::vector<std::string> seenBeforeHandshake;
    StartConnected([&] {
        const std::lock_guard lock(mutex);
        seenBeforeHandshake = backupAgent_->RequestLines();
    });

    std::string sessionId;
    {
        const std::lock_guard lock(mutex);
        sessionId = SessionIdOf(seenBeforeHandshake);
        // The management agent is reached only once the backup-agent side is complete.
        EXPECT_EQ(seenBeforeHandshake, StartUpRequests(sessionId));
    }
    // An empty id would make the keep-alive path and the DELETE check below meaningless. It is
    // asserted after the comparison, so a wrong request list is still reported.
    ASSERT_FALSE(sessionId.empty());

    // The first keep-alive goes out right after the connection, not a period later.
    const std::string keepAlive = "/auth-session/" + sessionId + "/keep-alive";
    // Ten seconds is far below the minute-long keep-alive period seen in the session tests, so a
    // single keep-alive here can only be the immediate one.
    EXPECT_TRUE(WaitUntil([&] { return backupAgent_->CountRequests("POST", keepAlive) == 1; }, 10s))
        << ReadServiceLog();

    // With no read-only setting in the environment, the ownership request asks for NotSet mode and
    // forces it.
    for (const auto& request : backupAgent_->Requests()) {
        if (request["path"] == "/ownership/request") {
            EXPECT_EQ(request["body"], R"({"name":"Management Agent","mode":"NotSet","force":true})");
        }
    }
    const nlohmann::json state = backupAgent_->State();
    std::vector<nlohmann::json> commands;
    // Text frames in the WebSocket record are commands the service sent. There must be exactly
    // one: SubscribeAll, carrying the token the fake agent issued for this session.
    for (const auto& entry : backupAgent_->WsLog()) {
        if (entry["event"] == "text") {
            commands.push_back(nlohmann::json::parse(entry["text"].get<std::string>()));
        }
    }
    ASSERT_EQ(commands.size(), 1u);
    EXPECT_EQ(commands[0]["cmdPayload"]["type"], "SubscribeAll");
    EXPECT_EQ(commands[0]["authToken"], state["sessions"][sessionId]["token"]);

    StopByEventStreamEnd();
    // Ending through the event stream logs the session out exactly once.
    EXPECT_EQ(backupAgent_->CountRequests("DELETE", "/auth-session/" + sessionId), 1u);

    const std::string log = ReadServiceLog();
    // The header is framed by 108-dash lines. Only the labels of the version lines are checked,
    // not their values.
    EXPECT_TRUE(LogHasSequence(
        log, {"Log header. Starting log:\n" + std::string(108, '-') + "\n",
              "Application              : " + ServiceBinary() + "\n", "Management Agent version : ",
              "Backup API version       : ", "KCX version              : ", std::string(108, '-') + "\n"}))
        << log;
    // The whole lifetime in order: creation, login with a 30-minute timeout, event processor,
    // ownership, REST connection, socket setup, run, first keep-alive, stream shutdown and logout.
    EXPECT_TRUE(LogHasSequence(
        log, {"Main.main: Creating service", "Login creating new session id " + sessionId + ", timeout: 30 minutes",
              "Set event processor", "Event processor was set", "Request ownership with full mode",
              "RestClientWrapper.RestClientWrapper: Connected to backup", "BackupClient created",
              "Configuring client on unix socket " + SocketPath(), "Service.Service: Connected to backup",
              "Main.main: Run\n", "Starting client", "Client is started", "Send keep alive",
              "Socket shutdown event received - stopping", "RestClient logout"}))
        << log;
}

// One row of the read-only table: the environment entries given to the service, the mode expected
// in the ownership body, and the word expected in "Request ownership with … mode".
struct OwnershipCase {
    const char* name;
    std::vector<std::string> environment;
    const char* mode;
    const char* logged;

    // Lets GoogleTest print a row by its name instead of its raw bytes.
    friend void PrintTo(const OwnershipCase& c, std::ostream* out) { *out << c.name; }
};

class ServiceOwnershipTest : public ServiceTest, public ::testing::WithParamInterface<OwnershipCase> {};

TEST_P(ServiceOwnershipTest, RequestsReadOnlyOwnershipOnlyForOnUnderTheNameWithItsFinalBlank) {
    // Nothing listens on the socket: the service gets as far as the ownership request, then ends.
    StartService(Environment(GetParam().environment));
    // Exit code 1 comes from the empty socket, after the ownership request has already gone out.
    const auto exitCode = service_->WaitForExit(30s);
    ASSERT_TRUE(exitCode.has_value());
    EXPECT_EQ(*exitCode, 1);
    int requests = 0;
    for (const auto& request : backupAgent_->Requests()) {
        if (request["path"] == "/ownership/request") {
            ++requests;
            EXPECT_EQ(request["body"],
                      std::string(R"({"name":"Management Agent","mode":")") + GetParam().mode + R"(","force":true})");
        }
    }
    // Exactly one ownership request, so a failing start does not send it again.
    EXPECT_EQ(requests, 1);
    EXPECT_NE(ReadServiceLog().find(std::string("Request ownership with ") + GetParam().logged + " mode"),
              std::string::npos);
}

// Only the exact entry "QUORLIN_ADAPTER_READONLY_MODE =on", with the blank before '=' and
// lowercase on and nothing after it, gives read-only. "On", a trailing blank, "1" and the name
// without its blank all fall back to NotSet and full mode. Each instance is named after its row.
INSTANTIATE_TEST_SUITE_P(
    ReadOnlyVariable, ServiceOwnershipTest,
    ::testing::Values(OwnershipCase{"On", {"QUORLIN_ADAPTER_READONLY_MODE =on"}, "TOLVEX_ReadOnly", "readonly"},
                      OwnershipCase{"Unset", {}, "NotSet", "full"},
                      OwnershipCase{"Capitalised", {"QUORLIN_ADAPTER_READONLY_MODE =On"}, "NotSet", "full"},
                      OwnershipCase{"TrailingBlank", {"QUORLIN_ADAPTER_READONLY_MODE =on "}, "NotSet", "full"},
                      OwnershipCase{"One", {"QUORLIN_ADAPTER_READONLY_MODE =1"}, "NotSet", "full"},
                      OwnershipCase{"NameWithoutBlank", {"QUORLIN_ADAPTER_READONLY_MODE=on"}, "NotSet", "full"}),
    [](const ::testing::TestParamInfo<OwnershipCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace velmora::service_testing

// How the service program ends: normally when the backup agent's event stream ends, with a
// failure when the management agent cannot be reached or goes away. The backup-agent
// session is logged out in every case.

#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/service_harness.h"

namespace velmora::service_testing {
namespace {

// Returns the id registered by the first "PUT /auth-session/" line, or an empty string when the
// service never logged in.
std::string OnlySessionId(BackupAgentProcess& agent) {
    for (const auto& line : agent.RequestLines()) {
        if (line.rfind("PUT /auth-session/", 0) == 0) {
            return line.substr(std::string("PUT /auth-session/").size());
        }
    }
    return {};
}

// Declared ahead so StopCase's function can take the fixture by reference. The fixture in turn
// needs StopCase complete, as its parameter type.
class ServiceStopTest;

// One way of ending: how the service is started and brought down, the exit code expected, and log
// lines that must appear in order.
struct StopCase {
    const char* name;
    // Starts the service and brings about the end.
    std::function<void(ServiceStopTest&)> run;
    int exitCode;
    std::vector<std::string> logged;

    friend void PrintTo(const StopCase& c, std::ostream* out) { *out << c.name; }
};

// The table's lambdas are not members, so the protected helpers they call through self are made
// public here.
class ServiceStopTest : public ServiceTest, public ::testing::WithParamInterface<StopCase> {
public:
    // For the cases of the table.
    using ServiceTest::backupAgent_;
    using ServiceTest::Environment;
    using ServiceTest::managementAgent_;
    using ServiceTest::StartConnected;
    using ServiceTest::StartService;
};

// Every row must end within 20 seconds with its code. The last request the backup agent sees must
// be the DELETE of the session, so the logout follows everything else, even in the failing rows.
TEST_P(ServiceStopTest, EndsPromptlyWithItsExitCodeAndLogsOut) {
    GetParam().run(*this);
    const auto exitCode = service_->WaitForExit(20s);
    ASSERT_TRUE(exitCode.has_value()) << "the service did not stop\n" << ReadServiceLog();
    EXPECT_EQ(*exitCode, GetParam().exitCode) << ReadServiceLog();
    EXPECT_TRUE(LogHasSequence(ReadServiceLog(), GetParam().logged)) << ReadServiceLog();

    const std::string sessionId = OnlySessionId(*backupAgent_);
    // Even the rows that fail during startup have logged in before failing.
    ASSERT_FALSE(sessionId.empty());
    const auto lines = backupAgent_->RequestLines();
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.back(), "DELETE /auth-session/" + sessionId);
}

// Rows: the stream closing ends with 0. An empty environment fails on the missing socket path
// after ownership is requested. A socket path nobody listens on fails at client start. A dropped
// management agent fails after running. The last three end with 1.
INSTANTIATE_TEST_SUITE_P(
    Ends, ServiceStopTest,
    ::testing::Values(StopCase{"EventStreamEnds",
                               [](ServiceStopTest& self) {
                                   self.StartConnected();
                                   ASSERT_EQ(self.backupAgent_->WsClose(), 1);
                               },
                               0,
                               {"Socket shutdown event received - stopping", "RestClient logout"}},
                      StopCase{"SocketPathMissing",
                               [](ServiceStopTest& self) { self.StartService({}); },
                               1,
                               {"Request ownership with full mode", "BackupClient created",
                                "Main.main: Failed to run service: Failed to get socket path"}},
                      StopCase{"NothingListens",
                               [](ServiceStopTest& self) { self.StartService(self.Environment()); },
                               1,
                               {"Starting client", "Run failed: ", "RestClient logout"}},
                      StopCase{"ManagementAgentGoesAway",
                               [](ServiceStopTest& self) {
                                   // The drop waits until the client has started and the first
                                   // keep-alive was sent, so it hits a running service rather than
                                   // its startup.
                                   self.StartConnected();
                                   ASSERT_TRUE(WaitForLogSequence({"Client is started", "Send keep alive"}));
                                   self.managementAgent_->Drop();
                               },
                               1,
                               {"The connection to the management agent was lost", "RestClient logout"}}),
    [](const ::testing::TestParamInfo<StopCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace velmora::service_testing

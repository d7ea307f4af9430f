// Keeping the backup-agent session: a failed keep-alive leads to a new login, a failed
// session check to a reconnect, and neither stops the service; a session that cannot be
// re-established is reported and tried again a period later.

#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "support/service_harness.h"

namespace velmora::service_testing {
namespace {

std::string FirstSessionId(BackupAgentProcess& agent) {
    for (const auto& line : agent.RequestLines()) {
        if (line.rfind("PUT /auth-session/", 0) == 0) {
            return line.substr(std::string("PUT /auth-session/").size());
        }
    }
    return {};
}

std::string EventText(const char* backupId) {
    return nlohmann::json{{"type", "com.zandrel.Agent.BackupDeleted"},
                          {"extraData", {{"BackupId", backupId}, {"CreationTimeUtcSeconds", "1"}}}}
        .dump();
}

// The service still relays events and runs a while after the session trouble.
void ExpectStillServing(ServiceProcess& service, BackupAgentProcess& backupAgent, ManagementAgent& managementAgent) {
    ASSERT_EQ(backupAgent.WsSend(EventText("16fd2706-8baf-433b-82eb-8c7fada847da")), 1);
    ASSERT_TRUE(managementAgent.WaitForEvents(1)) << ReadServiceLog();
    EXPECT_FALSE(service.WaitForExit(3s).has_value()) << ReadServiceLog();
}

class ServiceSessionTest : public ServiceTest {};

TEST_F(ServiceSessionTest, LogsInAgainWhenAKeepAliveFailsAndGoesOn) {
    StartConnected([this] {
        backupAgent_->Script({{"method", "POST"},
                              {"path", "/auth-session/" + FirstSessionId(*backupAgent_) + "/keep-alive"},
                              {"status", 500},
                              {"body", R"({"type":"Internal","message":"keep-alive refused"})"}});
    });
    ASSERT_TRUE(WaitForLogSequence({"Keepalive failed: keep-alive refused", "Trying to login.", "Perform relogin"}))
        << ReadServiceLog();
    ASSERT_TRUE(WaitUntil([&] { return backupAgent_->CountRequests("POST", "/auth-session") == 2; }));
    ExpectStillServing(*service_, *backupAgent_, *managementAgent_);
    StopByEventStreamEnd();
}

TEST_F(ServiceSessionTest, ReconnectsWhenTheSessionCheckFailsAndGoesOn) {
    StartConnected([this] {
        backupAgent_->Script({{"method", "POST"}, {"path", "/auth-session/check-connected"}, {"status", 503}});
    });
    ASSERT_TRUE(WaitForLogSequence(
        {"CheckConnected failed whith error: ", "Reconnecting", "Backup agent client was reconnected"}))
        << ReadServiceLog();
    // The event stream was reopened and subscribed again; the old one is closed.
    ASSERT_TRUE(WaitUntil([&] { return backupAgent_->State()["ws_open"] == nlohmann::json::array({2}); }));
    EXPECT_FALSE(backupAgent_->State()["ws_subscribed"]["2"].is_null());
    ExpectStillServing(*service_, *backupAgent_, *managementAgent_);
    EXPECT_EQ(ReadServiceLog().find("Socket shutdown event received"), std::string::npos);
    StopByEventStreamEnd();
}

TEST_F(ServiceSessionTest, ReportsASessionThatCannotBeRestoredAndTriesAgainNextPeriod) {
    StartConnected([this] {
        backupAgent_->Script(nlohmann::json::array(
            {{{"method", "POST"}, {"path", "/auth-session/check-connected"}, {"status", 503}, {"count", 1000}},
             {{"method", "POST"}, {"path", "/auth-session"}, {"status", 503}, {"count", 1000}}}));
    });
    const std::vector<std::string> oneRound = {
        "Send keep alive",
        "CheckConnected failed whith error: ",
        "Reconnecting",
        "Reconnect failed whith error: ",
        "Keepalive failed: The backup agent services are not available.\nTrying to login.",
        "Perform relogin",
        "Failed to relogin: ",
        "Reconnecting",
        "Reconnect failed whith error: "};
    ASSERT_TRUE(WaitForLogSequence(oneRound)) << ReadServiceLog();
    EXPECT_TRUE(service_->Running());

    // The keep-alive period is a minute: the next round comes then, not before.
    std::vector<std::string> twoRounds = oneRound;
    twoRounds.insert(twoRounds.end(), oneRound.begin(), oneRound.end());
    EXPECT_FALSE(WaitForLogSequence(twoRounds, 50s));
    ASSERT_TRUE(WaitForLogSequence(twoRounds, 30s)) << ReadServiceLog();
    EXPECT_TRUE(service_->Running());
    StopByEventStreamEnd();
}

}  // namespace
}  // namespace velmora::service_testing

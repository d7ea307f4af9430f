// The service replaces its backup-agent side (a new REST client and new scope objects) while
// calls of the old scope object may still run: such a call completes on the old side, and the
// calls after the replacement go to the new one. Run under the sanitizers.
#include <atomic>
#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "agentclientlib/RestClient.h"
#include "agentclientlib/scopes/jobSession/RestJobSessionScope.h"
#include "backup_client/scopes/job_session_scope.h"
#include "support/adapter_scope_test.h"
#include "support/job_session_json.h"

namespace velmora::backup_client {
namespace {

using communication::contracts::IJobSessionScope;
using testing_support::IdText;
using testing_support::ProgressJson;
using testing_support::SessionJson;
using testing_support::TestId;

constexpr int kHeldSession = 1;
const std::string kHeldSessionId = IdText(kHeldSession);

class JobSessionScopeReplaceTest : public contracts_testing::AdapterScopeTest {
protected:
    // A backup-agent side of its own: a REST client logged in with a session of its own.
    std::unique_ptr<agentclientlib::CRestClient> NewClient() {
        agentclientlib::SRestConnectionInfo info;
        info.ownershipType = agentclientlib::EOwnershipType::TOLVEX;
        info.clientId = agentclientlib::CUuid::Generate();
        auto client = std::make_unique<agentclientlib::CRestClient>(info, Agent().Port(), Log());
        client->Login();
        return client;
    }

    static std::string TokenOf(agentclientlib::CRestClient& client) {
        return Agent().State()["sessions"][client.GetSessionId()]["token"];
    }

    void ServeSide(agentclientlib::CRestClient& client) {
        Serve<IJobSessionScope>(std::make_shared<JobSessionScope>(client.GetJobSessionScope()));
    }

    // The requests of contract calls: the sessions' own requests (login, logout) left out.
    static std::vector<agentclientlib::testing::CFakeBackupAgent::SRequest> CallRequests() {
        std::vector<agentclientlib::testing::CFakeBackupAgent::SRequest> requests;
        for (auto& request : Agent().RestRequests()) {
            if (!request.path.starts_with("/auth-session")) requests.push_back(std::move(request));
        }
        return requests;
    }

    static std::size_t CountSent(const std::string& path) {
        std::size_t count = 0;
        for (const auto& request : Agent().RestRequests()) count += request.path == path ? 1 : 0;
        return count;
    }
};

TEST_F(JobSessionScopeReplaceTest, RestoreListRunningAcrossTheReplacementCompletesOnTheOldSide) {
    auto oldSide = NewClient();
    const std::string oldToken = TokenOf(*oldSide);
    ServeSide(*oldSide);
    Forget();
    // The first sort-order answer is held back until the old side is gone.
    Agent().Script({{"method", "GET"},
                    {"path", testing_support::kNewestFirstSortPath},
                    {"status", 200},
                    {"body", "\"newest\""},
                    {"hang", 1}});
    Answer("GET", "/job-sessions", 200, nlohmann::json::array({SessionJson(kHeldSession, "Restore")}));
    Answer("GET", testing_support::kNewestFirstSortPath, 200, "newest");
    Answer("GET", "/job-sessions", 200, nlohmann::json::array());
    Answer("GET", std::string("/job-session/") + kHeldSessionId + "/progress-details", 200, ProgressJson(5, 6));
    Answer("GET", std::string("/job-session/") + kHeldSessionId + "/details", 404, nullptr);

    contracts_testing::Called<std::vector<agent::DTO::Backup::RestoreSession>> listed;
    std::thread call([&] { listed = VELMORA_CALL(IJobSessionScope, GetRestoreSessions, std::int64_t{0}); });
    ASSERT_TRUE(
        agentclientlib::testing::WaitUntil([] { return CountSent(testing_support::kNewestFirstSortPath) == 1; }));
    auto newSide = NewClient();
    const std::string newToken = TokenOf(*newSide);
    ServeSide(*newSide);
    oldSide.reset();  // logs out; the running call holds the old scope object and what it needs
    call.join();

    ASSERT_TRUE(listed.Ok()) << listed.message;
    ASSERT_EQ(listed.value->size(), 1u);
    EXPECT_EQ((*listed.value)[0].readed_size(), 5);
    const auto sent = CallRequests();
    ASSERT_EQ(sent.size(), 6u);
    for (const auto& request : sent) {
        EXPECT_EQ(request.Header("Authorization"), "Bearer " + oldToken) << request.target;
    }

    // The next call is served by the new side.
    Forget();
    Answer("GET", std::string("/job-session/") + kHeldSessionId, 404, nullptr);
    const auto found = VELMORA_CALL(IJobSessionScope, Find, TestId(kHeldSession));
    ASSERT_TRUE(found.Ok()) << found.message;
    EXPECT_FALSE(found.value->has_value());
    const auto after = CallRequests();
    ASSERT_EQ(after.size(), 1u);
    EXPECT_EQ(after[0].Header("Authorization"), "Bearer " + newToken);
}

TEST_F(JobSessionScopeReplaceTest, ListsKeepWorkingWhileSidesComeAndGo) {
    Agent().Script({{"method", "GET"},
                    {"path", testing_support::kNewestFirstSortPath},
                    {"status", 200},
                    {"body", "\"newest\""},
                    {"count", 100000}});
    Agent().Script({{"method", "GET"},
                    {"path", "/job-sessions"},
                    {"status", 200},
                    {"body", nlohmann::json::array({SessionJson(kHeldSession)}).dump()},
                    {"count", 100000}});
    auto side = NewClient();
    ServeSide(*side);

    std::atomic<bool> stop{false};
    std::atomic<int> done{0};
    std::atomic<int> failed{0};
    std::vector<std::thread> callers;
    for (int i = 0; i < 3; ++i) {
        callers.emplace_back([&] {
            while (!stop) {
                const auto listed =
                    VELMORA_CALL(IJobSessionScope, FindNByJobId, common::Guid(), std::uint64_t{0}, std::uint64_t{1});
                if (!listed.Ok() || listed.value->size() != 1) ++failed;
                ++done;
            }
        });
    }
    for (int round = 0; round < 4; ++round) {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        auto next = NewClient();
        ServeSide(*next);
        side = std::move(next);  // the old side goes while calls on its scope object may run
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    stop = true;
    for (auto& caller : callers) caller.join();
    EXPECT_GT(done.load(), 0);
    EXPECT_EQ(failed.load(), 0);
}

}  // namespace
}  // namespace velmora::backup_client

// The service replaces its REST client (and with it every scope it hands out) while
// calls of the old scopes may still run. A job-session list keeps what it needs for its
// sort-order request, so a call running across the replacement, or made on the old
// scope afterwards, completes against the backup agent. Run under the sanitizers.
#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "agentclientlib/scopes/jobSession/RestJobSessionScope.h"
#include "support/ScopeTest.h"

namespace agentclientlib {
namespace job_session_replace_scope_test {
namespace {

using testing::CFakeBackupAgent;

const nlohmann::json kSession = {
    {"usn", 1},          {"jobName", "J"},  {"jobState", "Pending"}, {"creationTimeUtc", 1},
    {"startTimeUtc", 2}, {"endTimeUtc", 3}, {"type", "Backup"},      {"percentCompleted", 0}};

class JobSessionReplaceTest : public testing::CScopeTest {
protected:
    std::unique_ptr<CRestClient> NewClient() {
        SRestConnectionInfo info;
        info.ownershipType = EOwnershipType::TOLVEX;
        info.clientId = CUuid::Generate();
        auto client = std::make_unique<CRestClient>(info, Agent().Port(), Log());
        client->Login();
        return client;
    }

    static std::size_t CountSent(const std::string& path) {
        std::size_t n = 0;
        for (const auto& r : Agent().RestRequests()) n += r.path == path ? 1 : 0;
        return n;
    }
};

TEST_F(JobSessionReplaceTest, ListRunningWhileTheClientIsReplaced) {
    auto client = NewClient();
    const std::shared_ptr<CRestJobSessionScope> scope = client->GetJobSessionScope();
    Forget();
    // The sort-order answer is held back until the client is gone.
    Agent().Script({{"method", "GET"},
                    {"path", "/enums/db-sort-type/Asc/to-str"},
                    {"status", 200},
                    {"body", "\"creationTimeUtc\""},
                    {"hang", 1}});
    Answer("GET", "/job-sessions", 200, nlohmann::json::array({kSession}));

    CRestJobSessionScope::Sessions result;
    std::thread call([&] { result = scope->FindAll(2, 0, EDbSortType::Asc); });
    ASSERT_TRUE(testing::WaitUntil([] { return CountSent("/enums/db-sort-type/Asc/to-str") == 1; }));
    client = NewClient();
    call.join();
    ASSERT_EQ(result.size(), 1u);
    EXPECT_EQ(result[0]->jobName, "J");
    EXPECT_EQ(CountSent("/job-sessions"), 1u);

    // The old scope still works once its client is gone.
    client.reset();
    Answer("GET", "/enums/db-sort-type/Desc/to-str", 200, "t");
    Answer("GET", "/job-sessions", 200, nlohmann::json::array());
    EXPECT_TRUE(scope->FindAllFromTime(0, EDbSortType::Desc).empty());
}

TEST_F(JobSessionReplaceTest, ManyListsWhileClientsComeAndGo) {
    Agent().Script({{"method", "GET"},
                    {"path", "/enums/db-sort-type/Asc/to-str"},
                    {"status", 200},
                    {"body", "\"s\""},
                    {"count", 100000}});
    Agent().Script({{"method", "GET"},
                    {"path", "/job-sessions"},
                    {"status", 200},
                    {"body", nlohmann::json::array({kSession}).dump()},
                    {"count", 100000}});

    std::shared_ptr<CRestJobSessionScope> current;
    std::mutex currentMutex;
    auto client = NewClient();
    current = client->GetJobSessionScope();

    std::atomic<bool> stop{false};
    std::atomic<int> done{0}, failed{0};
    std::vector<std::thread> callers;
    for (int i = 0; i < 3; ++i) {
        callers.emplace_back([&] {
            while (!stop) {
                std::shared_ptr<CRestJobSessionScope> scope;
                {
                    std::lock_guard lock(currentMutex);
                    scope = current;
                }
                try {
                    failed += scope->FindAll(1, 0, EDbSortType::Asc).size() == 1 ? 0 : 1;
                } catch (const std::exception&) {
                    ++failed;
                }
                ++done;
            }
        });
    }
    for (int round = 0; round < 4; ++round) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        auto next = NewClient();
        {
            std::lock_guard lock(currentMutex);
            current = next->GetJobSessionScope();
        }
        client = std::move(next);  // the old client goes while its scope may be in use
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    stop = true;
    for (auto& t : callers) t.join();
    EXPECT_GT(done.load(), 0);
    EXPECT_EQ(failed.load(), 0);
}

}  // namespace
}  // namespace job_session_replace_scope_test
}  // namespace agentclientlib

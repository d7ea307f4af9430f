// The backup-server, Nimbrel, repository and other scopes outlive the REST client they were built
// on, as they do when the service rebuilds its backup-agent side: a call that runs while the
// client goes away, and a call after it, end with a result or a clean error.

#include <chrono>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "agentclientlib/RestClient.h"
#include "support/served_scope_test.h"

namespace velmora::backup_client {
namespace {

class ScopeLifetimeTest : public contracts_testing::ServedScopeTest {
protected:
    // A client of its own, logged in, whose scopes are served.
    void ServeScopesOfOwnClient() {
        agentclientlib::SRestConnectionInfo info;
        info.ownershipType = agentclientlib::EOwnershipType::TOLVEX;
        info.clientId = agentclientlib::CUuid::Generate();
        client_ = std::make_unique<agentclientlib::CRestClient>(info, Agent().Port(), Log());
        client_->Login();
        ServeScopesOf(*client_);
    }

    // One call of each served scope; each gives its outcome code.
    std::vector<std::function<int()>> Calls() {
        return {[this] { return VELMORA_CALL(IBackupServerScope, FindAll).code; },
                [this] { return VELMORA_CALL(INimbrelScope, FindAll).code; },
                [this] { return VELMORA_CALL(IRepositoryScope, FindAll).code; },
                [this] { return VELMORA_CALL(IOtherScopes, GetAllBackups).code; }};
    }

    std::unique_ptr<agentclientlib::CRestClient> client_;
};

TEST_F(ScopeLifetimeTest, CallsEndCleanlyWhileAndAfterTheirClientGoesAway) {
    ServeScopesOfOwnClient();
    const std::size_t sessionRequests = Agent().Requests().size();
    for (const char* path : {"/backup-servers", "/nimbrels", "/repositories", "/backups"}) {
        // The answers come only once the client is gone.
        Agent().Script({{"method", "GET"}, {"path", path}, {"status", 200}, {"body", "[]"}, {"hang", 0.5}});
    }
    const auto calls = Calls();
    std::vector<int> codes(calls.size(), 99);
    std::vector<std::thread> callers;
    for (std::size_t i = 0; i < calls.size(); ++i) callers.emplace_back([&, i] { codes[i] = calls[i](); });
    // All four requests are at the fake, waiting for their answers, when the client goes.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (Agent().Requests().size() < 4 + sessionRequests && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_EQ(Agent().Requests().size(), 4 + sessionRequests);
    client_.reset();
    for (auto& caller : callers) caller.join();
    for (const int code : codes) EXPECT_TRUE(code == 0 || code == -1) << code;

    for (const auto& call : calls) {
        const int code = call();
        EXPECT_TRUE(code == 0 || code == -1) << code;
    }
}

}  // namespace
}  // namespace velmora::backup_client

// Every method of the backup-server, Nimbrel, repository and other scopes meets a refusal of the
// backup agent: the methods that catch nothing answer code -1 with the agent's text, the ones that
// swallow failures answer as their contract says.

#include <functional>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "support/rest_answers.h"
#include "support/served_scope_test.h"

namespace velmora::backup_client {
namespace {

namespace pb = agent::DTO::Backup;
using testing_support::TestId;

struct RefusalCase {
    const char* name;
    const char* verb;
    std::string path;  // the request that is refused
    std::function<std::pair<int, std::string>(const kcx::ContractRepository&)> call;
    bool swallowed;  // the method answers without an error

    friend void PrintTo(const RefusalCase& c, std::ostream* out) { *out << c.name; }
};

#define VELMORA_REFUSAL(Interface, method, verb, path, swallowed, ...)                                            \
    RefusalCase {                                                                                                 \
#Interface "_" #method, verb, path,                                                                             \
        [](const kcx::ContractRepository& repository) {                                                             \
          const auto called = contracts_testing::CallMethod(                                                        \
              repository, &communication::contracts::Interface::method, #method __VA_OPT__(, ) __VA_ARGS__);        \
          return std::make_pair(called.code, called.message);                                                       \
        },                                                                                                          \
        swallowed \
    }

const std::string kId = TestId(1).ToString();

pb::BackupRepositoryInfo LocalRepository() {
    pb::BackupRepositoryInfo repository;
    repository.set_type(pb::BTT_LOCAL_STORAGE);
    return repository;
}

class RefusalTest : public contracts_testing::ServedScopeTest, public ::testing::WithParamInterface<RefusalCase> {};

TEST_P(RefusalTest, AnswersWithTheAgentsTextOrAsTheContractSays) {
    Agent().Script({{"method", GetParam().verb},
                    {"path", GetParam().path},
                    {"status", 500},
                    {"body", contracts_testing::AgentError("refused by the agent").dump()}});
    const auto [code, message] = GetParam().call(Repository());
    if (GetParam().swallowed) {
        EXPECT_EQ(code, 0) << message;
    } else {
        EXPECT_EQ(code, -1);
        EXPECT_NE(message.find("refused by the agent"), std::string::npos) << message;
    }
    ASSERT_FALSE(Sent().empty());
    EXPECT_EQ(Sent().back().path, GetParam().path);
}

INSTANTIATE_TEST_SUITE_P(
    BackupServers, RefusalTest,
    ::testing::Values(
        VELMORA_REFUSAL(IBackupServerScope, FindAll, "GET", "/backup-servers", false),
        VELMORA_REFUSAL(IBackupServerScope, FindById, "GET", "/backup-server/" + kId, false, TestId(1)),
        VELMORA_REFUSAL(IBackupServerScope, FindByName, "GET", "/backup-servers", false, std::string("hq")),
        VELMORA_REFUSAL(IBackupServerScope, Resync, "POST", "/backup-server/" + kId + "/resync", false, TestId(1)),
        VELMORA_REFUSAL(IBackupServerScope, Create, "POST", "/backup-server", false, pb::BackupServerInfo()),
        VELMORA_REFUSAL(IBackupServerScope, Update, "PUT", "/backup-server", false, pb::BackupServerInfo()),
        VELMORA_REFUSAL(IBackupServerScope, SetMainHaskorFlag, "GET", "/backup-server/" + kId, false, TestId(1), true),
        VELMORA_REFUSAL(IBackupServerScope, TryDelete, "DELETE", "/backup-server/" + kId, true, TestId(1))),
    [](const auto& info) { return std::string(info.param.name); });

INSTANTIATE_TEST_SUITE_P(
    Nimbrels, RefusalTest,
    ::testing::Values(VELMORA_REFUSAL(INimbrelScope, FindAll, "GET", "/nimbrels", false),
                      VELMORA_REFUSAL(INimbrelScope, FindById, "GET", "/nimbrel/" + kId, false, TestId(1)),
                      VELMORA_REFUSAL(INimbrelScope, FindByGatewaysAndUserName, "GET", "/nimbrels", false,
                                      std::vector<proto::common::ServerConnectionInfo>{}, std::string("tenant")),
                      VELMORA_REFUSAL(INimbrelScope, GetGateways, "GET", "/nimbrel/" + kId, false, TestId(1)),
                      VELMORA_REFUSAL(INimbrelScope, Resync, "POST", "/nimbrel/" + kId + "/resync", false, TestId(1)),
                      VELMORA_REFUSAL(INimbrelScope, Create, "POST", "/nimbrel", false, pb::CloudServiceProviderInfo()),
                      VELMORA_REFUSAL(INimbrelScope, Update, "PUT", "/nimbrel", false, pb::CloudServiceProviderInfo()),
                      VELMORA_REFUSAL(INimbrelScope, TryDelete, "DELETE", "/nimbrel/" + kId, false, TestId(1))),
    [](const auto& info) { return std::string(info.param.name); });

INSTANTIATE_TEST_SUITE_P(
    Repositories, RefusalTest,
    ::testing::Values(VELMORA_REFUSAL(IRepositoryScope, FindAll, "GET", "/repositories", false),
                      VELMORA_REFUSAL(IRepositoryScope, Find, "GET", "/repository/" + kId, false, TestId(1)),
                      VELMORA_REFUSAL(IRepositoryScope, FindSizeInfo, "GET", "/repository/" + kId + "/size-info", false,
                                      TestId(1)),
                      VELMORA_REFUSAL(IRepositoryScope, FindFolderRepositoryByLocation, "GET", "/repositories", false,
                                      LocalRepository()),
                      VELMORA_REFUSAL(IRepositoryScope, HealthCheckIsSupported, "GET",
                                      "/repository/" + kId + "/supported-health-check-types", false, TestId(1)),
                      VELMORA_REFUSAL(IRepositoryScope, Create, "POST", "/repository", false, LocalRepository()),
                      VELMORA_REFUSAL(IRepositoryScope, Update, "PUT", "/repository", false, LocalRepository()),
                      VELMORA_REFUSAL(IRepositoryScope, Delete, "DELETE", "/repository/" + kId, false, TestId(1))),
    [](const auto& info) { return std::string(info.param.name); });

INSTANTIATE_TEST_SUITE_P(
    Others, RefusalTest,
    ::testing::Values(
        VELMORA_REFUSAL(IOtherScopes, GetOibsForRestore, "GET", "/backups", false, TestId(1)),
        VELMORA_REFUSAL(IOtherScopes, FindBackups, "GET", "/backups", false, TestId(1), TestId(2)),
        VELMORA_REFUSAL(IOtherScopes, FindAllRestorePoints, "GET", "/points", false, TestId(1), TestId(2), true),
        VELMORA_REFUSAL(IOtherScopes, GetAllBackups, "GET", "/backups", false),
        VELMORA_REFUSAL(IOtherScopes, Find, "GET", "/backup", true, TestId(1)),
        VELMORA_REFUSAL(IOtherScopes, FindOibById, "GET", "/oib/sensitive", false, TestId(1), false),
        VELMORA_REFUSAL(IOtherScopes, FindRestoreOibById, "GET", "/oib", false, TestId(1)),
        VELMORA_REFUSAL(IOtherScopes, FindOib, "GET", "/oib", false, TestId(1), TestId(2)),
        VELMORA_REFUSAL(IOtherScopes, FindRestoreOib, "GET", "/oib", false, TestId(1), TestId(2)),
        VELMORA_REFUSAL(IOtherScopes, FindAllOibs, "GET", "/oibs", false, TestId(1), TestId(2)),
        VELMORA_REFUSAL(IOtherScopes, FindBackupByJobId, "GET", "/backups", true, TestId(1), TestId(2)),
        VELMORA_REFUSAL(IOtherScopes, GetCurrentOwner, "GET", "/ownership", false),
        VELMORA_REFUSAL(IOtherScopes, GetProductInfo, "GET", "/product/info", false),
        VELMORA_REFUSAL(IOtherScopes, IsJobSchedulingEnabled, "GET", "/product/scheduler-enabled", false),
        VELMORA_REFUSAL(IOtherScopes, CollectLogs, "POST", "/product/grab-logs", false, std::string("/tmp/logs")),
        VELMORA_REFUSAL(IOtherScopes, DeleteBackup, "DELETE", "/backup", false, TestId(1), TestId(2)),
        VELMORA_REFUSAL(IOtherScopes, TryResetOwner, "GET", "/ownership/has-owner", true),
        VELMORA_REFUSAL(IOtherScopes, SetOwnerMode, "GET", "/ownership", false, true),
        VELMORA_REFUSAL(IOtherScopes, SetJobSchedulingEnabled, "POST", "/product/scheduler-enabled/true", false, true)),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace velmora::backup_client

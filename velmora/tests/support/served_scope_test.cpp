/*
 * Builds the four backup-client scope adapters on the fixture's logged-in REST client and reads
 * back what a test checks. SetUp runs the base fixture first so that Client() exists, then serves
 * the scopes. Targets turns the recorded requests into "METHOD target" strings, and Records strips
 * the category prefix from that category's log records.
 */
#include "support/served_scope_test.h"

#include <memory>

#include "backup_client/scopes/backup_server_scope.h"
#include "backup_client/scopes/nimbrel_scope.h"
#include "backup_client/scopes/other_scopes.h"
#include "backup_client/scopes/repository_scope.h"
#include "support/log_records.h"

namespace velmora::contracts_testing {

void ServedScopeTest::SetUp() {
    AdapterScopeTest::SetUp();
    ServeScopesOf(Client());
}

void ServedScopeTest::ServeScopesOf(agentclientlib::CRestClient& client) {
    using namespace backup_client;
    Serve<communication::contracts::IBackupServerScope>(
        std::make_shared<BackupServerScope>(client.GetBackupServerScope()));
    Serve<communication::contracts::INimbrelScope>(std::make_shared<NimbrelScope>(client.GetNimbrelScope()));
    Serve<communication::contracts::IRepositoryScope>(
        std::make_shared<RepositoryScope>(client.GetBackupRepositoryScope()));
    Serve<communication::contracts::IOtherScopes>(
        std::make_shared<OtherScopes>(client.GetBackupScope(), client.GetOibScope(), client.GetOwnershipScope(),
                                      client.GetPointScope(), client.GetProductScope()));
}

std::vector<std::string> ServedScopeTest::Targets() {
    std::vector<std::string> targets;
    for (const auto& request : Sent()) {
        // A wrong token only records a failure and the target is still listed, so one test reports
        // every mismatch at once.
        EXPECT_EQ(request.Header("Authorization"), "Bearer " + Token()) << request.target;
        targets.push_back(request.method + " " + request.target);
    }
    return targets;
}

std::vector<std::string> ServedScopeTest::Records(std::string_view category) {
    const std::string prefix = std::string(category) + ".";
    std::vector<std::string> texts;
    for (const auto& record : RecordsOf(category)) {
        // Cuts "category." off the front of each text, so a record "Repository.Find: done" at
        // level 2 reads as "2 Find: done".
        texts.push_back(std::to_string(record.level) + " " + record.text.substr(prefix.size()));
    }
    return texts;
}

}  // namespace velmora::contracts_testing

/*
 * Serves a backup_client::JobScope, built on the REST client's backup-job scope, as the IJobScope
 * contract through AdapterScopeTest. It gives tests the sample job's identifier and path, the
 * scope's log records with a builder for expected ones, and a short job description in JSON.
 */
#pragma once

// The job scope served in-process on a REST client of the fake backup agent, with the job
// samples both sides use.

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "backup_client/scopes/job_scope.h"
#include "common/logger.h"
#include "common/types/guid.h"
#include "support/BackupJobSamples.h"
#include "support/adapter_scope_test.h"

namespace velmora::contracts_testing {

class JobScopeTest : public AdapterScopeTest {
protected:
    // The base SetUp runs first, before Client() is asked for the job scope.
    void SetUp() override {
        AdapterScopeTest::SetUp();
        Serve<communication::contracts::IJobScope>(
            std::make_shared<backup_client::JobScope>(Client().GetBackupJobScope()));
    }

    static std::vector<testing_support::LogRecord> ScopeRecords() { return RecordsOf("BackupClient_BackupJobScope"); }

    // Info("Create", "done") expects an info record with the text
    // "BackupClient_BackupJobScope.Create: done".
    static testing_support::LogRecord Info(const std::string& function, const std::string& message) {
        return {common::log_level::kInfo, "BackupClient_BackupJobScope." + function + ": " + message};
    }

    static common::Guid Id(const char* text) { return *common::Guid::TryParse(text); }

    const common::Guid jobId_ = Id(agentclientlib::testing::kJobIdNoBraces);
    const std::string jobPath_ = std::string("/backup-job/") + agentclientlib::testing::kJobIdNoBraces;

    // Only the mode varies; both identifiers are wrapped as {"uuidStr": ...}, and the creation
    // time is 5.
    static nlohmann::json ShortInfo(const std::string& mode) {
        return {{"id", {{"uuidStr", agentclientlib::testing::kJobId}}},
                {"name", "Nightly"},
                {"repoId", {{"uuidStr", agentclientlib::testing::kJobRepoId}}},
                {"mode", mode},
                {"displayMode", "shown"},
                {"creationTimeUtc", 5}};
    }
};

}  // namespace velmora::contracts_testing

#pragma once

// The job scope served in-process on a REST client of the fake backup agent, with the job
// samples both sides use.

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "backup_client/scopes/job_scope.h"
#include "common/types/guid.h"
#include "support/BackupJobSamples.h"
#include "support/adapter_scope_test.h"
#include "log_capture.h"

namespace velmora::contracts_testing {

class JobScopeTest : public AdapterScopeTest {
 protected:
  void SetUp() override {
    AdapterScopeTest::SetUp();
    Serve<communication::contracts::IJobScope>(
        std::make_shared<backup_client::JobScope>(Client().GetBackupJobScope()));
    project_common::testing::LogRecorder::Instance().Take();
  }

  // The service's own records of the job scope's category since the last call; the others are
  // dropped.
  static std::vector<project_common::testing::Record> ScopeRecords() {
    std::vector<project_common::testing::Record> kept;
    for (auto& record : project_common::testing::LogRecorder::Instance().Take()) {
      if (record.text.rfind("BackupClient_BackupJobScope.", 0) == 0) kept.push_back(std::move(record));
    }
    return kept;
  }

  static common::Guid Id(const char* text) { return *common::Guid::TryParse(text); }

  const common::Guid jobId_ = Id(agentclientlib::testing::kJobIdNoBraces);
  const std::string jobPath_ = std::string("/backup-job/") + agentclientlib::testing::kJobIdNoBraces;

  static nlohmann::json ShortInfo(const std::string& mode) {
    return {{"id", {{"uuidStr", agentclientlib::testing::kJobId}}},
            {"name", "Nightly"},
            {"repoId", {{"uuidStr", agentclientlib::testing::kRepoId}}},
            {"mode", mode},
            {"displayMode", "shown"},
            {"creationTimeUtc", 5}};
  }

  static nlohmann::json ServerError(const std::string& type, const std::string& message) {
    return {{"type", type}, {"message", message}, {"stackTrace", ""}};
  }
};

}  // namespace velmora::contracts_testing

// A whole session as the management agent lives it: the seven contracts answer under their
// URIs and an unknown one is refused, an event is relayed, the event stream ends and the
// service stops. With VELMORA_DEMO_DIR set, the test also tells what happened and keeps the
// service's log in that directory (scripts/demo runs it so).

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "common/types/guid.h"
#include "communication/contracts/contract_scopes.h"
#include "communication/contracts/marshalling.h"
#include "kcx/advanced_serialization.h"
#include "support/job_session_json.h"
#include "support/rest_answers.h"
#include "support/service_calls.h"
#include "support/service_harness.h"

namespace velmora::service_testing {
namespace {

using communication::contracts::Marshal;

// A list result as the management agent reads it, or the error; a failed call fails the test.
template <class Called>
std::string Describe(const Called& called) {
  EXPECT_EQ(called.code, 0) << called.message;
  if (called.code != 0) return "code " + std::to_string(called.code) + " \"" + called.message + "\"";
  std::string text = "code 0, " + std::to_string(called.value->size()) + " element(s):";
  for (const auto& element : *called.value) text += " {" + element.ShortDebugString() + "}";
  return text;
}

struct ContractCall {
  const char* contract;
  const char* method;
  bool guidArgument;
};

TEST_F(ServiceTest, AnswersEachContractRelaysAnEventAndStopsWhenTheStreamEnds) {
  std::ostringstream report;
  const auto started = std::chrono::steady_clock::now();
  StartConnected();
  report << "Service started against the fake backup agent (127.0.0.1:10808) and connected to the fake\n"
         << "management agent on " << SocketPath() << ".\n";
  for (const auto& line : backupAgent_->RequestLines()) {
    if (line.rfind("PUT /auth-session/", 0) == 0) {
      report << "  backup agent session: " << line.substr(18) << "\n";
    }
  }
  report << "  ownership: " << backupAgent_->State()["owner"]["name"].get<std::string>() << ", mode "
         << backupAgent_->State()["owner"]["mode"].get<std::string>() << "\n";

  const ContractCall calls[] = {
      {"IJobScope", "FindAll", false},
      {"IFlrScope", "IsAlive", true},
  };
  const auto guid = *common::Guid::TryParse("0f8fad5b-d9cb-469f-a165-70867728950e");
  report << "Contract calls:\n";
  for (const auto& call : calls) {
    SCOPED_TRACE(call.contract);
    const auto result = managementAgent_->Call(ContractUri(call.contract), call.method, [&](kcx::AdvancedWriter& writer) {
      if (call.guidArgument) {
        Marshal<common::Guid>::Write(writer, guid);
      }
    });
    // The call reached the contract's object (whose methods are not there yet), not a refusal
    // of the dispatch.
    EXPECT_EQ(result.code, -1);
    EXPECT_EQ(result.message, "Not implemented yet");
    report << "  " << call.contract << "." << call.method << " -> code " << result.code << " \"" << result.message
           << "\"\n";
  }
  // Contracts that do their real work: the backup agent's answer, converted.
  const auto answer = [&](const std::string& path, const nlohmann::json& body) {
    backupAgent_->Script({{"method", "GET"}, {"path", path}, {"status", 200}, {"body", body.dump()}});
  };
  answer("/backup-servers", nlohmann::json::array({testing_support::BackupServerJson(
                                1, "hq", nlohmann::json::array({testing_support::EndpointJson("10.0.0.1", 10001)}))}));
  report << "  IBackupServerScope.FindAll -> "
         << Describe(VELMORA_SERVICE_CALL(*managementAgent_, IBackupServerScope, FindAll)) << "\n";
  answer("/nimbrels", nlohmann::json::array({testing_support::NimbrelJson(
                          2, "tenant", testing_support::EndpointJson("portal.example", 6180),
                          nlohmann::json::array({testing_support::EndpointJson("gw.example", 6180)}))}));
  report << "  INimbrelScope.FindAll -> " << Describe(VELMORA_SERVICE_CALL(*managementAgent_, INimbrelScope, FindAll))
         << "\n";
  answer("/backups", nlohmann::json::array({testing_support::BackupJson(3, 4, 5, "daily")}));
  report << "  IOtherScopes.GetAllBackups -> "
         << Describe(VELMORA_SERVICE_CALL(*managementAgent_, IOtherScopes, GetAllBackups)) << "\n";
  answer("/repositories",
         nlohmann::json::array({testing_support::RepositoryJson(4, "local", "LocalStorage", "/backups")}));
  report << "  IRepositoryScope.FindAll -> "
         << Describe(VELMORA_SERVICE_CALL(*managementAgent_, IRepositoryScope, FindAll)) << "\n";
  const std::string session = "/job-session/" + testing_support::IdText(6);
  answer(session, testing_support::SessionJson(6, "Backup", "Failed"));
  answer(session + "/progress-details", testing_support::ProgressJson(4096, 2048));
  answer(session + "/logs", nlohmann::json::array({testing_support::LogLineJson("Info", "Started"),
                                                   testing_support::LogLineJson("Err", "Disk unreachable")}));
  answer(session + "/details", testing_support::DetailsJson(7, testing_support::OperationInfoJson(4)));
  const auto info = VELMORA_SERVICE_CALL(*managementAgent_, IJobSessionScope, GetInfo, testing_support::TestId(6));
  EXPECT_EQ(info.code, 0) << info.message;
  report << "  IJobSessionScope.GetInfo -> code " << info.code << ", "
         << (info.Ok() ? "{" + info.value->data().ShortDebugString() + "}" : "\"" + info.message + "\"") << "\n";
  answer("/enums/db-sort-type/Desc/to-str", "newest first");
  answer("/job-sessions", nlohmann::json::array({testing_support::SessionJson(6, "Restore", "Finished")}));
  answer("/enums/db-sort-type/Desc/to-str", "newest first");
  answer("/job-sessions", nlohmann::json::array());
  answer(session + "/progress-details", testing_support::ProgressJson(100, 50));
  answer(session + "/details", testing_support::DetailsJson(7, testing_support::OperationInfoJson(4)));
  report << "  IJobSessionScope.GetRestoreSessions -> "
         << Describe(VELMORA_SERVICE_CALL(*managementAgent_, IJobSessionScope, GetRestoreSessions, std::int64_t{0}))
         << "\n";
  for (const char* unknown : {"IUnknownScope", "Ijobscope"}) {
    const auto result = managementAgent_->Call(ContractUri(unknown), "FindAll");
    EXPECT_EQ(result.code, 1) << unknown;
    report << "  " << unknown << ".FindAll -> code " << result.code << " \"" << result.message << "\"\n";
  }

  ASSERT_EQ(backupAgent_->WsSend(nlohmann::json{{"type", "com.zandrel.Agent.BackupJobCreated"},
                                                {"extraData",
                                                 {{"JobId", "0F8FAD5B-D9CB-469F-A165-70867728950E"},
                                                  {"Username", "operator"},
                                                  {"CreationTimeUtcSeconds", "1700000000"}}}}
                                     .dump()),
            1);
  ASSERT_TRUE(managementAgent_->WaitForEvents(1)) << ReadServiceLog();
  const auto event = managementAgent_->Events().front();
  EXPECT_EQ(event.type(), agent::DTO::Backup::ET_BACKUP_JOB_CREATED);
  EXPECT_EQ(event.job_created_args().job_id().value(), "0f8fad5b-d9cb-469f-a165-70867728950e");
  report << "Event relayed to the management agent's OnEvent: " << event.ShortDebugString() << "\n";

  StopByEventStreamEnd();
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
  report << "Event stream closed by the backup agent: the service logged out and exited with code "
         << (service_->WaitForExit(std::chrono::milliseconds(0)).value_or(-1)) << " (whole run " << seconds
         << " s).\n";

  if (const char* demoDir = std::getenv("VELMORA_DEMO_DIR")) {
    const std::string copy = std::string(demoDir) + "/velmora.log";
    std::ofstream(copy) << ReadServiceLog();
    report << "Service log (written to /var/log/quorlin/velmora.log inside the private namespace): " << copy << "\n";
    std::cout << "\n" << report.str() << std::flush;
  }
}

}  // namespace
}  // namespace velmora::service_testing

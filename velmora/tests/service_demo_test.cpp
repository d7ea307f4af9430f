// A whole session as the management agent lives it: the seven contracts answer under their
// URIs and an unknown one is refused, an event is relayed, the event stream ends and the
// service stops. With VELMORA_DEMO_DIR set, the test also tells what happened and keeps the
// service's log in that directory (scripts/demo runs it so).

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "common/types/guid.h"
#include "communication/contracts/marshalling.h"
#include "kcx/advanced_serialization.h"
#include "support/service_harness.h"

namespace velmora::service_testing {
namespace {

using communication::contracts::Marshal;

struct ContractCall {
  const char* contract;
  const char* method;
  bool guidArgument;
  bool served;  // by its real scope object (the others are not there yet)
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
      {"IJobScope", "FindAll", false, true},      {"IBackupServerScope", "FindAll", false, false},
      {"INimbrelScope", "FindAll", false, false}, {"IFlrScope", "IsAlive", true, false},
      {"IJobSessionScope", "Find", true, false},  {"IOtherScopes", "GetAllBackups", false, false},
      {"IRepositoryScope", "FindAll", false, false},
  };
  // The backup agent's answers to the calls that reach it.
  backupAgent_->Script({{"method", "GET"},
                        {"path", "/backup-jobs"},
                        {"status", 200},
                        {"body", R"([{"id":{"uuidStr":"{0f8fad5b-d9cb-469f-a165-70867728950e}"},"name":"Demo job",)"
                                 R"("repoId":{"uuidStr":"{6fa459ea-ee8a-4ca4-894e-db77e160355e}"},"mode":"FileLevel"}])"}});
  const auto guid = *common::Guid::TryParse("0f8fad5b-d9cb-469f-a165-70867728950e");
  report << "Contract calls:\n";
  for (const auto& call : calls) {
    SCOPED_TRACE(call.contract);
    const auto result = managementAgent_->Call(ContractUri(call.contract), call.method, [&](kcx::AdvancedWriter& writer) {
      if (call.guidArgument) {
        Marshal<common::Guid>::Write(writer, guid);
      }
    });
    if (call.served) {
      EXPECT_EQ(result.code, 0) << result.message;
      report << "  " << call.contract << "." << call.method << " -> code " << result.code << ", "
             << result.payload.GetSize() << " bytes of result\n";
      continue;
    }
    // The call reached the contract's object (whose methods are not there yet), not a refusal
    // of the dispatch.
    EXPECT_EQ(result.code, -1);
    EXPECT_EQ(result.message, "Not implemented yet");
    report << "  " << call.contract << "." << call.method << " -> code " << result.code << " \"" << result.message
           << "\"\n";
  }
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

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
#include "communication/contracts/flr_scope.h"
#include "communication/contracts/marshalling.h"
#include "kcx/advanced_serialization.h"
#include "support/service_calls.h"
#include "support/service_harness.h"

namespace velmora::service_testing {
namespace {

using communication::contracts::Marshal;

struct ContractCall {
  const char* contract;
  const char* method;
  bool guidArgument;
  int code = -1;
  const char* message = "Not implemented yet";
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
      {"IJobScope", "FindAll", false},    {"IBackupServerScope", "FindAll", false},
      {"INimbrelScope", "FindAll", false}, {"IFlrScope", "IsAlive", true, 0, ""},
      {"IJobSessionScope", "Find", true}, {"IOtherScopes", "GetAllBackups", false},
      {"IRepositoryScope", "FindAll", false},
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
    // The call reached the contract's object (where its methods are not there yet, the
    // stand-in's answer), not a refusal of the dispatch. A mounter the backup agent does not
    // know is not alive.
    EXPECT_EQ(result.code, call.code);
    EXPECT_EQ(result.message, call.message);
    report << "  " << call.contract << "." << call.method << " -> code " << result.code << " \"" << result.message
           << "\"\n";
  }
  // File-level restore with the backup agent's answers: a mounted directory browsed and a
  // block of a file read.
  const std::string mounterPath = "/file-restore/mounter/" + guid.ToString();
  const std::string readerPath = mounterPath + "/file-reader/" + guid.ToString();
  const std::string known = "\"{" + guid.ToString() + "}\"";
  backupAgent_->Script(nlohmann::json::array(
      {{{"method", "GET"}, {"path", mounterPath}, {"status", 200}, {"body", known}, {"count", 2}},
       {{"method", "GET"},
        {"path", mounterPath + "/list-dir"},
        {"status", 200},
        {"body", R"([{"fileType":"Directory","originalPath":"/etc/ssh","size":4096,"owner":"root"},)"
                 R"({"fileType":"File","originalPath":"/etc/hostname","size":9,"owner":"root"}])"}},
       {{"method", "GET"}, {"path", readerPath}, {"status", 200}, {"body", known}},
       {{"method", "POST"}, {"path", readerPath + "/read"}, {"status", 200}, {"body", "[100,101,109,111,10]"}}}));
  const auto listed = VELMORA_SERVICE_CALL(*managementAgent_, IFlrScope, ListDirectory, guid, std::string("/etc"));
  ASSERT_TRUE(listed.Ok()) << listed.message;
  ASSERT_EQ(listed.value->size(), 2u);
  report << "  IFlrScope.ListDirectory(\"/etc\") ->";
  for (const auto& entry : *listed.value) {
    report << " " << entry.original_path() << " (" << entry.size() << " bytes, " << entry.owner() << ")";
  }
  const auto read = VELMORA_SERVICE_CALL(*managementAgent_, IFlrScope, FileReaderRead, guid, guid, std::uint64_t{0},
                                         std::uint64_t{5});
  ASSERT_TRUE(read.Ok()) << read.message;
  EXPECT_EQ(std::string(read.value->begin(), read.value->end()), "demo\n");
  report << "\n  IFlrScope.FileReaderRead(0, 5) -> " << read.value->size() << " bytes \""
         << std::string(read.value->begin(), read.value->end() - 1) << "\\n\"\n";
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

// A whole session as the management agent lives it: each of the seven contracts answers
// under its URI with the backup agent's converted answers (a job listed, created and started,
// a directory browsed, a file block read, a session read) and an unknown one is refused, an event is relayed, the event
// stream ends and the service stops. With VELMORA_DEMO_DIR set, the test also tells what happened and keeps the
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
#include "communication/contracts/i_flr_scope.h"
#include "communication/contracts/i_job_scope.h"
#include "support/BackupJobSamples.h"
#include "support/job_config_samples.h"
#include "support/job_session_json.h"
#include "support/rest_answers.h"
#include "support/service_calls.h"
#include "support/service_harness.h"

namespace velmora::service_testing {
namespace {

// Drives one full session against the fake backup agent and fake management agent, asserting each
// step and building a readable report as it goes. The fixture starts the service connected; each
// contract call is preceded by the backup agent answers it needs, scripted through Script(), and
// answered through the VELMORA_SERVICE_CALL helper. After the contract calls, an event sent over
// the backup agent's event socket must reach the management agent converted. Closing that stream
// must stop the service. Text() overloads let Describe print any list element, whether a Guid or a
// protobuf message, on one line.
std::string Text(const common::Guid& id) { return id.ToString(); }
std::string Text(const google::protobuf::Message& message) { return message.ShortDebugString(); }

// A list result as the management agent reads it, or the error; a failed call fails the test.
template <class Called>
std::string Describe(const Called& called) {
    EXPECT_EQ(called.code, 0) << called.message;
    // On failure, only the code and message are returned, so value is never dereferenced; a call
    // answered with code 0 is expected to hold a value.
    if (called.code != 0) return "code " + std::to_string(called.code) + " \"" + called.message + "\"";
    std::string text = "code 0, " + std::to_string(called.value->size()) + " element(s):";
    for (const auto& element : *called.value) text += " {" + Text(element) + "}";
    return text;
}

// Takes everything from the ServiceTest fixture: the service process, both fake agents and the log
// helpers.
class ServiceDemoTest : public ServiceTest {};

TEST_F(ServiceDemoTest, AnswersEachContractRelaysAnEventAndStopsWhenTheStreamEnds) {
    std::ostringstream report;
    // The start is taken before StartConnected so the reported duration covers startup, every call
    // and shutdown.
    const auto started = std::chrono::steady_clock::now();
    StartConnected();
    report << "Service started against the fake backup agent (127.0.0.1:10808) and connected to the fake\n"
           << "management agent on " << SocketPath() << ".\n";
    for (const auto& line : backupAgent_->RequestLines()) {
        if (line.rfind("PUT /auth-session/", 0) == 0) {
            // 18 is the length of "PUT /auth-session/", so the rest of the request line is the
            // session the service opened.
            report << "  backup agent session: " << line.substr(18) << "\n";
        }
    }
    // State() is the fake backup agent's JSON view; owner.name and owner.mode must be strings, or
    // get<std::string> throws.
    report << "  ownership: " << backupAgent_->State()["owner"]["name"].get<std::string>() << ", mode "
           << backupAgent_->State()["owner"]["mode"].get<std::string>() << "\n";

    report << "Contract calls, each answered by the backup agent and converted:\n";
    // This single id serves as the listed job's id, the started job, the mounter and the file
    // reader, so every scripted path below is built from it.
    const auto guid = *common::Guid::TryParse("0f8fad5b-d9cb-469f-a165-70867728950e");
    const std::string jobPath = "/backup-job/" + guid.ToString();
    // Scripted answers for the paths the three job calls below reach: the list, the file-level
    // creation with its user-data update, and the start under the job's own path.
    backupAgent_->Script(nlohmann::json::array(
        {{{"method", "GET"},
          {"path", "/backup-jobs"},
          {"status", 200},
          {"body", R"([{"id":{"uuidStr":"{0f8fad5b-d9cb-469f-a165-70867728950e}"},"name":"Demo job",)"
                   R"("repoId":{"uuidStr":"{6fa459ea-ee8a-4ca4-894e-db77e160355e}"},"mode":"FileLevel"}])"}},
         {{"method", "POST"},
          {"path", "/backup-job/file-level"},
          {"status", 200},
          {"body", agentclientlib::testing::FullFileLevelJobJson()}},
         {{"method", "PUT"}, {"path", jobPath + "/user-data"}, {"status", 200}, {"body", ""}},
         {{"method", "POST"},
          {"path", jobPath + "/start"},
          {"status", 200},
          {"body",
           R"({"sessionId":{"uuidStr":"{6fa459ea-ee8a-4ca4-894e-db77e160355e}"},"result":"JobJustHasStarted"})"}}}));
    report << "  IJobScope.FindAll -> " << Describe(VELMORA_SERVICE_CALL(*managementAgent_, IJobScope, FindAll))
           << "\n";
    // A folder-mode config, answered by the POST to /backup-job/file-level scripted above.
    const auto config = testing_support::FullJobConfig(agent::DTO::Backup::JBM_FOLDER);
    const auto created = VELMORA_SERVICE_CALL(*managementAgent_, IJobScope, CreateBackupJob, config);
    EXPECT_TRUE(created.Ok()) << created.message;
    report << "  IJobScope.CreateBackupJob(file-level job \"" << config.job_name() << "\") -> "
           << (created.Ok() ? "job " + created.value->ToString()
                            : "code " + std::to_string(created.code) + " \"" + created.message + "\"")
           << "\n";
    // The job is started by the same id whose /start path was scripted, so the session id comes
    // from that scripted body.
    const auto jobStarted =
        VELMORA_SERVICE_CALL(*managementAgent_, IJobScope, Start, guid, agent::DTO::Backup::JobStartOptions());
    EXPECT_TRUE(jobStarted.Ok()) << jobStarted.message;
    report << "  IJobScope.Start -> "
           << (jobStarted.Ok() ? "session " + jobStarted.value->ToString()
                               : "code " + std::to_string(jobStarted.code) + " \"" + jobStarted.message + "\"")
           << "\n";
    // File-level restore: a mounted directory browsed and a block of a file read.
    const std::string mounterPath = "/file-restore/mounter/" + guid.ToString();
    const std::string readerPath = mounterPath + "/file-reader/" + guid.ToString();
    // The mounter and reader lookups answer with the id as a quoted, braced JSON string, the same
    // form the job list uses.
    const std::string known = "\"{" + guid.ToString() + "}\"";
    // "count" 3 lets the mounter lookup be answered three times, one for each of the three restore
    // calls that follow.
    backupAgent_->Script(nlohmann::json::array(
        {{{"method", "GET"}, {"path", mounterPath}, {"status", 200}, {"body", known}, {"count", 3}},
         {{"method", "GET"}, {"path", mounterPath + "/is-alive"}, {"status", 200}, {"body", R"("true")"}},
         {{"method", "GET"},
          {"path", mounterPath + "/list-dir"},
          {"status", 200},
          {"body", R"([{"fileType":"Directory","originalPath":"/etc/ssh","size":4096,"owner":"root"},)"
                   R"({"fileType":"File","originalPath":"/etc/hostname","size":9,"owner":"root"}])"}},
         {{"method", "GET"}, {"path", readerPath}, {"status", 200}, {"body", known}},
         {{"method", "POST"}, {"path", readerPath + "/read"}, {"status", 200}, {"body", "[100,101,109,111,10]"}}}));
    const auto alive = VELMORA_SERVICE_CALL(*managementAgent_, IFlrScope, IsAlive, guid);
    // Both a successful call and a true value are required; the report prints false for either
    // failure.
    EXPECT_TRUE(alive.Ok() && *alive.value) << alive.message;
    report << "  IFlrScope.IsAlive -> " << (alive.Ok() && *alive.value ? "true" : "false") << "\n";
    const auto listed = VELMORA_SERVICE_CALL(*managementAgent_, IFlrScope, ListDirectory, guid, std::string("/etc"));
    EXPECT_TRUE(listed.Ok()) << listed.message;
    report << "  IFlrScope.ListDirectory(\"/etc\") ->";
    if (listed.Ok()) {
        // Two entries, matching the directory and the file in the scripted list-dir body.
        EXPECT_EQ(listed.value->size(), 2u);
        for (const auto& entry : *listed.value) {
            report << " " << entry.original_path() << " (" << entry.size() << " bytes, " << entry.owner() << ")";
        }
    }
    // Offset 0 and length 5 ask for exactly the five scripted bytes.
    const auto read = VELMORA_SERVICE_CALL(*managementAgent_, IFlrScope, FileReaderRead, guid, guid, std::uint64_t{0},
                                           std::uint64_t{5});
    EXPECT_TRUE(read.Ok()) << read.message;
    if (read.Ok()) {
        EXPECT_EQ(std::string(read.value->begin(), read.value->end()), "demo\n");
        // end() - 1 drops the last byte so the report can show it as the escaped text \n instead
        // of a raw line break.
        report << "\n  IFlrScope.FileReaderRead(0, 5) -> " << read.value->size() << " bytes \""
               << std::string(read.value->begin(), read.value->end() - 1) << "\\n\"\n";
    }
    // Each use scripts one GET answer; body.dump() means a plain string such as "newest first" is
    // sent as a quoted JSON string.
    const auto answer = [&](const std::string& path, const nlohmann::json& body) {
        backupAgent_->Script({{"method", "GET"}, {"path", path}, {"status", 200}, {"body", body.dump()}});
    };
    answer("/backup-servers",
           nlohmann::json::array({testing_support::BackupServerJson(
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
    // IdText(6) and TestId(6) are expected to name the same session, so GetInfo reaches the four
    // session paths scripted under it.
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
    // Two rounds of sort-name and session-list answers are scripted, the second with an empty
    // list, followed by progress and details for the one listed session.
    answer("/enums/db-sort-type/Desc/to-str", "newest first");
    answer("/job-sessions", nlohmann::json::array({testing_support::SessionJson(6, "Restore", "Finished")}));
    answer("/enums/db-sort-type/Desc/to-str", "newest first");
    answer("/job-sessions", nlohmann::json::array());
    answer(session + "/progress-details", testing_support::ProgressJson(100, 50));
    answer(session + "/details", testing_support::DetailsJson(7, testing_support::OperationInfoJson(4)));
    report << "  IJobSessionScope.GetRestoreSessions -> "
           << Describe(VELMORA_SERVICE_CALL(*managementAgent_, IJobSessionScope, GetRestoreSessions, std::int64_t{0}))
           << "\n";
    // "Ijobscope" differs from IJobScope only in case, so both names must be refused with code 1.
    for (const char* unknown : {"IUnknownScope", "Ijobscope"}) {
        const auto result = managementAgent_->Call(ContractUri(unknown), "FindAll");
        EXPECT_EQ(result.code, 1) << unknown;
        report << "  " << unknown << ".FindAll -> code " << result.code << " \"" << result.message << "\"\n";
    }

    // The event id is upper case; the relayed event is expected to carry it in lower case.
    ASSERT_EQ(backupAgent_->WsSend(nlohmann::json{{"type", "com.zandrel.Agent.BackupJobCreated"},
                                                  {"extraData",
                                                   {{"JobId", "0F8FAD5B-D9CB-469F-A165-70867728950E"},
                                                    {"Username", "operator"},
                                                    {"CreationTimeUtcSeconds", "1700000000"}}}}
                                       .dump()),
              1);
    // The service log is printed on timeout so a lost event can be traced.
    ASSERT_TRUE(managementAgent_->WaitForEvents(1)) << ReadServiceLog();
    const auto event = managementAgent_->Events().front();
    EXPECT_EQ(event.type(), agent::DTO::Backup::ET_BACKUP_JOB_CREATED);
    EXPECT_EQ(event.job_created_args().job_id().value(), "0f8fad5b-d9cb-469f-a165-70867728950e");
    report << "Event relayed to the management agent's OnEvent: " << event.ShortDebugString() << "\n";

    // Closing the event stream is what stops the service here, so by the next line it should
    // already have exited.
    StopByEventStreamEnd();
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    report << "Event stream closed by the backup agent: the service logged out and exited with code "
           << (service_->WaitForExit(std::chrono::milliseconds(0)).value_or(-1)) << " (whole run " << seconds
           << " s).\n";

    // Without the variable, nothing is printed or written, and only the assertions count.
    if (const char* demoDir = std::getenv("VELMORA_DEMO_DIR")) {
        const std::string copy = std::string(demoDir) + "/velmora.log";
        // The copy overwrites any earlier velmora.log in that directory.
        std::ofstream(copy) << ReadServiceLog();
        report << "Service log (written to /var/log/quorlin/velmora.log inside the private namespace): " << copy
               << "\n";
        std::cout << "\n" << report.str() << std::flush;
    }
}

}  // namespace
}  // namespace velmora::service_testing

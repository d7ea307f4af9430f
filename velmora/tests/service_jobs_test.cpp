// IJobScope end to end: the real service between the management agent and the fake backup
// agent. A job created from a full configuration is read back equal (the fake stores what it
// received and answers the reads with it), a job is started, and a failing backup agent is
// answered as an error while the service keeps serving.

#include <string>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "communication/contracts/i_job_scope.h"
#include "support/BackupJobSamples.h"
#include "support/job_config_samples.h"
#include "support/service_calls.h"

namespace velmora::service_testing {
namespace {

namespace pb = ::agent::DTO::Backup;
namespace samples = ::agentclientlib::testing;

const std::string kJobPath = std::string("/backup-job/") + samples::kJobIdNoBraces;

void Answer(BackupAgentProcess& agent, const std::string& method, const std::string& path, int status,
            const std::string& body) {
    agent.Script({{"method", method}, {"path", path}, {"status", status}, {"body", body}});
}

// The body of the last recorded request with this method and path.
std::string LastBody(BackupAgentProcess& agent, const std::string& method, const std::string& path) {
    std::string body;
    for (const auto& request : agent.Requests()) {
        if (request["method"] == method && request["path"] == path) body = request["body"];
    }
    return body;
}

class ServiceJobsTest : public ServiceTest {};

TEST_F(ServiceJobsTest, AJobCreatedFromAFullConfigurationReadsBackEqualAndStarts) {
    StartConnected();
    const auto jobId = *common::Guid::TryParse(samples::kJobIdNoBraces);
    const struct {
        pb::JobBackupMode backupMode;
        const char* kindPath;
        const char* mode;
    } kinds[] = {{pb::JBM_VOLUME, "/backup-job/volume-level", "VolumeLevel"},
                 {pb::JBM_FOLDER, "/backup-job/file-level", "FileLevel"}};
    for (const auto& kind : kinds) {
        SCOPED_TRACE(kind.mode);
        // The creation: the backup agent answers with a job that has an id.
        Answer(*backupAgent_, "POST", kind.kindPath, 200,
               kind.backupMode == pb::JBM_FOLDER ? samples::FullFileLevelJobJson() : samples::FullVolumeLevelJobJson());
        Answer(*backupAgent_, "PUT", kJobPath + "/user-data", 200, "");
        const auto config = testing_support::FullJobConfig(kind.backupMode);
        const auto created = VELMORA_SERVICE_CALL(*managementAgent_, IJobScope, CreateBackupJob, config);
        ASSERT_TRUE(created.Ok()) << created.message << "\n" << ReadServiceLog();
        EXPECT_EQ(*created.value, jobId);

        // The reads answer with what the backup agent received, under the id it gave.
        auto job = nlohmann::json::parse(LastBody(*backupAgent_, "POST", kind.kindPath));
        ASSERT_EQ(job["commonData"]["shortInfo"]["mode"], kind.mode);
        job["commonData"]["shortInfo"]["id"]["uuidStr"] = samples::kJobId;
        const std::string userData = LastBody(*backupAgent_, "PUT", kJobPath + "/user-data");
        EXPECT_EQ(userData, config.user_data());
        Answer(*backupAgent_, "GET", kJobPath, 200, job["commonData"]["shortInfo"].dump());
        Answer(*backupAgent_, "GET", kJobPath + "/user-data", 200, nlohmann::json(userData).dump());
        Answer(*backupAgent_, "GET", std::string(kind.kindPath) + "/" + samples::kJobIdNoBraces, 200, job.dump());
        const auto read = VELMORA_SERVICE_CALL(*managementAgent_, IJobScope, GetConfigurationInfo, jobId);
        ASSERT_TRUE(read.Ok()) << read.message << "\n" << ReadServiceLog();
        EXPECT_EQ(testing_support::Differences(testing_support::FullJobConfigReadBack(kind.backupMode), *read.value),
                  "");
    }

    Answer(*backupAgent_, "POST", kJobPath + "/start", 200,
           nlohmann::json{{"sessionId", {{"uuidStr", samples::kSessionId}}}, {"result", "JobJustHasStarted"}}.dump());
    pb::JobStartOptions options;
    options.mutable_force_active_full()->set_value(true);
    const auto started = VELMORA_SERVICE_CALL(*managementAgent_, IJobScope, Start, jobId, options);
    ASSERT_TRUE(started.Ok()) << started.message;
    EXPECT_EQ(*started.value, *common::Guid::TryParse("0f8fad5b-d9cb-469f-a165-70867728950e"));
    EXPECT_EQ(nlohmann::json::parse(LastBody(*backupAgent_, "POST", kJobPath + "/start")),
              (nlohmann::json{{"retriesEnabled", nullptr},
                              {"priority", nullptr},
                              {"forceActiveFull", true},
                              {"snapshotRequired", nullptr}}));

    StopByEventStreamEnd();
    // The log is complete once the service has stopped. No password reached it.
    const std::string log = ReadServiceLog();
    for (const char* secret : {"storage secret", "oracle secret", "mysql secret", "pg secret"}) {
        EXPECT_EQ(log.find(secret), std::string::npos) << secret;
    }
    EXPECT_NE(log.find("BackupClient_BackupJobScope.CreateBackupJob: Enter. Name: " +
                       testing_support::FullJobConfig(pb::JBM_FOLDER).job_name()),
              std::string::npos);
    EXPECT_NE(log.find(std::string("BackupClient_BackupJobScope.Start: Job id: ") + samples::kJobIdNoBraces),
              std::string::npos);
}

TEST_F(ServiceJobsTest, AFailingBackupAgentIsAnErrorAndTheServiceGoesOn) {
    StartConnected();
    Answer(*backupAgent_, "GET", "/backup-jobs", 500,
           nlohmann::json{{"type", "Internal"}, {"message", "database is locked"}, {"stackTrace", ""}}.dump());
    const auto failed = VELMORA_SERVICE_CALL(*managementAgent_, IJobScope, FindAll);
    EXPECT_EQ(failed.code, -1);
    EXPECT_EQ(failed.message.rfind("database is locked", 0), 0u) << failed.message;

    const auto missing = VELMORA_SERVICE_CALL(*managementAgent_, IJobScope, Start,
                                              *common::Guid::TryParse(samples::kJobIdNoBraces), pb::JobStartOptions());
    EXPECT_EQ(missing.code, -1) << "the fake knows no job";
    EXPECT_EQ(missing.message.find("--tr:"), std::string::npos) << missing.message;

    Answer(*backupAgent_, "GET", "/backup-jobs", 200, "[]");
    const auto listed = VELMORA_SERVICE_CALL(*managementAgent_, IJobScope, FindAll);
    ASSERT_TRUE(listed.Ok()) << listed.message;
    EXPECT_TRUE(listed.value->empty());
    EXPECT_TRUE(service_->Running());
    StopByEventStreamEnd();
}

}  // namespace
}  // namespace velmora::service_testing

// IJobScope in-process, the changing methods: create, update, user data, delete and start,
// with the error mapping, the user-data rules and the outcomes of a start.

#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "support/job_config_samples.h"
#include "support/job_scope_test.h"

namespace velmora::contracts_testing {
namespace {

namespace pb = ::agent::DTO::Backup;
namespace samples = ::agentclientlib::testing;
using testing_support::FullJobConfig;
using LogRecord = project_common::testing::Record;
using ::testing::StartsWith;

// Creation (POST) and update (PUT) share these targets. User data, delete and start go under
// jobPath_ instead.
const std::string kFileLevelPath = "/backup-job/file-level";
const std::string kVolumeLevelPath = "/backup-job/volume-level";

// Adds only AnswerJob to the JobScopeTest fixture, whose Answer, Sent, Forget and ScopeRecords
// script the replies and collect the requests and log records.
class JobChangeTest : public JobScopeTest {
protected:
    // The job that the backup agent answers a creation or an update with.
    void AnswerJob(const std::string& method, const std::string& path, bool fileLevel) {
        // The create test takes the returned id from this answer, which it expects to equal
        // jobId_.
        AnswerText(method, path, 200, fileLevel ? samples::FullFileLevelJobJson() : samples::FullVolumeLevelJobJson());
    }
};

// A successful creation costs two requests in a fixed order: the job first, then its user data
// under the new job's path.
TEST_F(JobChangeTest, CreateSendsTheJobOfItsKindThenItsUserData) {
    const struct {
        pb::JobBackupMode backupMode;
        const std::string& path;
        bool entireMachine;
    } rows[] = {{pb::JBM_FOLDER, kFileLevelPath, false},
                {pb::JBM_VOLUME, kVolumeLevelPath, false},
                {pb::JBM_ENTIRE_COMPUTER, kVolumeLevelPath, true}};
    // Each row calls Forget first, so requests and log records from the previous row never reach
    // its checks.
    for (const auto& row : rows) {
        SCOPED_TRACE(row.backupMode);
        Forget();
        const auto config = FullJobConfig(row.backupMode);
        AnswerJob("POST", row.path, row.backupMode == pb::JBM_FOLDER);
        Answer("PUT", jobPath_ + "/user-data", 200, nullptr);
        const auto created = VELMORA_CALL(IJobScope, CreateBackupJob, config);
        ASSERT_TRUE(created.Ok()) << created.message;
        EXPECT_EQ(*created.value, jobId_) << "the id the backup agent gave";
        // Exactly two requests are expected. A third, or a missing user-data write, fails here
        // before any index is read.
        const auto sent = Sent();
        ASSERT_EQ(sent.size(), 2u);
        EXPECT_EQ(sent[0].method, "POST");
        EXPECT_EQ(sent[0].target, row.path);
        const auto body = nlohmann::json::parse(sent[0].body);
        EXPECT_EQ(body["commonData"]["shortInfo"]["name"], config.job_name());
        EXPECT_EQ(body["commonData"]["shortInfo"]["id"]["uuidStr"], "{00000000-0000-0000-0000-000000000000}");
        // The storage password is sent to the backup agent, although the round-trip tests show it
        // never comes back.
        EXPECT_EQ(body["commonData"]["encryption"]["password"], "storage secret");
        if (row.backupMode != pb::JBM_FOLDER) {
            // Only volume-level bodies carry this flag. It tells an entire-computer job apart from
            // a volume job that share the same path.
            EXPECT_EQ(body["objectsForBackup"]["shouldBackupEntireMachine"], row.entireMachine);
        }
        EXPECT_EQ(sent[1].method, "PUT");
        EXPECT_EQ(sent[1].target, jobPath_ + "/user-data");
        // The user data goes out as the raw request body, unchanged.
        EXPECT_EQ(sent[1].body, config.user_data());
        // A success leaves exactly two log records, the enter line with the job name and a leave
        // line with a duration. The loop checks that neither contains a password.
        const auto records = ScopeRecords();
        ASSERT_EQ(records.size(), 2u);
        EXPECT_EQ(records[0], Info("CreateBackupJob", "Enter. Name: " + config.job_name()));
        EXPECT_EQ(records[1].level, common::log_level::kInfo);
        EXPECT_THAT(records[1].text, StartsWith("BackupClient_BackupJobScope.CreateBackupJob: Leave, duration"));
        for (const auto& record : records) {
            EXPECT_EQ(record.text.find("secret"), std::string::npos) << "a password in the log";
        }
    }
}

TEST_F(JobChangeTest, CreateOfAnInvalidKindSendsNothing) {
    // These numbers name no member the converter accepts, and each must fail before any request is
    // made.
    for (int backupMode : {3, -1, 100}) {
        auto config = FullJobConfig(pb::JBM_FOLDER);
        config.mutable_source_info()->set_backup_mode(static_cast<pb::JobBackupMode>(backupMode));
        // The kind is refused first, whatever else is wrong.
        config.mutable_repository_id()->set_value("no GUID");
        const auto created = VELMORA_CALL(IJobScope, CreateBackupJob, config);
        // Each failure in these tests reports code -1, with the reason carried only in the
        // message.
        EXPECT_EQ(created.code, -1);
        EXPECT_EQ(created.message, "The specified backup type is invalid.");
        EXPECT_TRUE(Sent().empty());
        const auto records = ScopeRecords();
        ASSERT_EQ(records.size(), 2u);
        EXPECT_EQ(records[0], Info("CreateBackupJob", "Enter. Name: " + config.job_name()));
        // The second record is an error line rather than the leave line of a success.
        EXPECT_EQ(records[1].level, common::log_level::kError);
        EXPECT_THAT(records[1].text,
                    StartsWith("BackupClient_BackupJobScope.CreateBackupJob: Error happened, duration"));
    }
}

// A GFS day beyond the backup agent's one-byte member would have been narrowed into another
// day (259 into Wednesday): refused before anything is sent.
TEST_F(JobChangeTest, AGfsDayOutOfItsWidthSendsNothing) {
    // 259 is passed through an unchecked cast, so only the converter's own range check can stop
    // it.
    auto config = FullJobConfig(pb::JBM_FOLDER);
    config.mutable_gfs_policy()->mutable_weekly_info()->set_day_of_week(static_cast<proto::common::DayOfWeek>(259));
    const auto created = VELMORA_CALL(IJobScope, CreateBackupJob, config);
    EXPECT_EQ(created.code, -1);
    // The refused number is quoted in square brackets, and nothing is sent.
    EXPECT_EQ(created.message, "Unsupported day of week: [259].");
    EXPECT_TRUE(Sent().empty());
}

// The same user-data failure (500 "disk full") leads to different outcomes for create and for
// update.
TEST_F(JobChangeTest, AUserDataFailureIsAWarningOnCreateButAnErrorOnUpdate) {
    AnswerJob("POST", kFileLevelPath, true);
    Answer("PUT", jobPath_ + "/user-data", 500, AgentError("disk full", "Internal"));
    const auto created = VELMORA_CALL(IJobScope, CreateBackupJob, FullJobConfig(pb::JBM_FOLDER));
    ASSERT_TRUE(created.Ok()) << created.message;
    EXPECT_EQ(*created.value, jobId_);
    const auto records = ScopeRecords();
    // Create still succeeds and returns the id. Its log shows enter, a warning naming the server
    // error, then leave.
    ASSERT_EQ(records.size(), 3u);
    EXPECT_EQ(records[1].level, common::log_level::kWarning);
    EXPECT_THAT(records[1].text,
                StartsWith("BackupClient_BackupJobScope.TrySetUserData: UserData won't be set: disk full"));
    EXPECT_THAT(records[2].text, StartsWith("BackupClient_BackupJobScope.CreateBackupJob: Leave"));

    Forget();
    AnswerJob("PUT", kFileLevelPath, true);
    Answer("PUT", jobPath_ + "/user-data", 500, AgentError("disk full", "Internal"));
    const auto updated = VELMORA_CALL(IJobScope, UpdateConfigurationInfo, jobId_, FullJobConfig(pb::JBM_FOLDER));
    // Update reports the failure with the server's text at the start of the message. The job
    // itself was already saved by then, as the request count shows.
    EXPECT_EQ(updated.code, -1);
    EXPECT_THAT(updated.message, StartsWith("disk full"));
    EXPECT_EQ(Sent().size(), 2u) << "the job was updated before";
}

TEST_F(JobChangeTest, UpdateSendsTheJobUnderTheGivenIdThenItsUserData) {
    auto config = FullJobConfig(pb::JBM_VOLUME);
    AnswerJob("PUT", kVolumeLevelPath, false);
    Answer("PUT", jobPath_ + "/user-data", 200, nullptr);
    const auto updated = VELMORA_CALL(IJobScope, UpdateConfigurationInfo, jobId_, config);
    ASSERT_TRUE(updated.Ok()) << updated.message;
    const auto sent = Sent();
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[0].method, "PUT");
    EXPECT_EQ(sent[0].target, kVolumeLevelPath);
    // The update names its job inside the body's id, not in the request path.
    EXPECT_EQ(nlohmann::json::parse(sent[0].body)["commonData"]["shortInfo"]["id"]["uuidStr"], samples::kJobId);
    EXPECT_EQ(sent[1].target, jobPath_ + "/user-data");
    EXPECT_EQ(sent[1].body, config.user_data());
    // A successful update leaves a single record with the job id without braces. Unlike create, it
    // has no leave line.
    EXPECT_EQ(
        ScopeRecords(),
        (std::vector<LogRecord>{Info("UpdateConfigurationInfo", std::string("Job id: ") + samples::kJobIdNoBraces)}));

    // Empty user data is stored too.
    Forget();
    // With the user data cleared, the second request still goes out with an empty body.
    config.clear_user_data();
    AnswerJob("PUT", kVolumeLevelPath, false);
    Answer("PUT", jobPath_ + "/user-data", 200, nullptr);
    ASSERT_TRUE(VELMORA_CALL(IJobScope, UpdateConfigurationInfo, jobId_, config).Ok());
    ASSERT_EQ(Sent().size(), 2u);
    EXPECT_EQ(Sent()[1].body, "");

    // JBM_UNKNOWN is refused before sending. The message differs from create's ("backup job type"
    // rather than "backup type").
    config.mutable_source_info()->set_backup_mode(pb::JBM_UNKNOWN);
    Forget();
    const auto invalid = VELMORA_CALL(IJobScope, UpdateConfigurationInfo, jobId_, config);
    EXPECT_EQ(invalid.code, -1);
    EXPECT_EQ(invalid.message, "The specified backup job type is invalid.");
    EXPECT_TRUE(Sent().empty());
}

struct ErrorMappingCase {
    // Test-name suffix only.
    const char* name;
    // The error type the backup agent reports alongside its text. Matching is exact, so
    // "jobisrunning" gets no prefix.
    const char* type;
    const char* prefix;  // before the server error's own text; null: the server error unchanged
};

class ServerErrorMappingTest : public JobChangeTest, public ::testing::WithParamInterface<ErrorMappingCase> {};

// Only the types JobIsRunning and IndexingUnmetDependencies get "Type: " put in front of the
// server text. Every other type, a differently cased one and an empty one included, passes
// unchanged.
TEST_P(ServerErrorMappingTest, TwoRefusalsAreRenamedTheOthersPassUnchanged) {
    const auto& row = GetParam();
    for (const bool create : {true, false}) {
        SCOPED_TRACE(create ? "create" : "update");
        // Only the job request gets an answer. A user-data request would find none, and the count
        // below would see it.
        Answer(create ? "POST" : "PUT", kFileLevelPath, 409, AgentError("Job 'x' {0} is running", row.type));
        // Update returns no value, so its result is repackaged as Called<common::Guid> to give
        // both branches one type.
        const auto called = create ? VELMORA_CALL(IJobScope, CreateBackupJob, FullJobConfig(pb::JBM_FOLDER)) : [&] {
            const auto updated =
                VELMORA_CALL(IJobScope, UpdateConfigurationInfo, jobId_, FullJobConfig(pb::JBM_FOLDER));
            return Called<common::Guid>{updated.code, updated.message, std::nullopt};
        }();
        EXPECT_EQ(called.code, -1);
        // The literal {0} in the server text must come through as written, not be treated as a
        // format argument.
        EXPECT_THAT(called.message, StartsWith(std::string(row.prefix ? row.prefix : "") + "Job 'x' {0} is running"));
        if (!row.prefix) {
            EXPECT_EQ(called.message.find("JobIsRunning: "), std::string::npos);
            EXPECT_EQ(called.message.find("IndexingUnmetDependencies: "), std::string::npos);
        }
        // The user data must never be sent after the save of the job has failed.
        EXPECT_EQ(Sent().size(), 1u) << "no user data after a failed save";
        // Clears the answer and the requests before the update pass.
        Forget();
    }
}

INSTANTIATE_TEST_SUITE_P(Types, ServerErrorMappingTest,
                         ::testing::Values(ErrorMappingCase{"JobIsRunning", "JobIsRunning", "JobIsRunning: "},
                                           ErrorMappingCase{"IndexingUnmetDependencies", "IndexingUnmetDependencies",
                                                            "IndexingUnmetDependencies: "},
                                           ErrorMappingCase{"LowerCase", "jobisrunning", nullptr},
                                           ErrorMappingCase{"OtherType", "Conflict", nullptr},
                                           ErrorMappingCase{"NoType", "", nullptr}),
                         [](const ::testing::TestParamInfo<ErrorMappingCase>& info) {
                             return std::string(info.param.name);
                         });

TEST_F(JobChangeTest, SetUserDataAndDeleteAreTracedAndForwarded) {
    Answer("PUT", jobPath_ + "/user-data", 200, nullptr);
    // The string is sent as given, quotes and braces included, not encoded as JSON.
    ASSERT_TRUE(VELMORA_CALL(IJobScope, SetUserData, jobId_, std::string("raw \"text\" {}")).Ok());
    auto request = OnlyRequest();
    EXPECT_EQ(request.target, jobPath_ + "/user-data");
    EXPECT_EQ(request.body, "raw \"text\" {}");

    Forget();
    Answer("DELETE", jobPath_, 200, nullptr);
    ASSERT_TRUE(VELMORA_CALL(IJobScope, DeleteBackupJob, jobId_).Ok());
    request = OnlyRequest();
    EXPECT_EQ(request.method, "DELETE");
    EXPECT_EQ(request.target, jobPath_);
    // The delete request carries "true" as its body.
    EXPECT_EQ(request.body, "true");
    const std::string context = std::string("Job id: ") + samples::kJobIdNoBraces;
    // Each call leaves a single record with the job id without braces.
    EXPECT_EQ(ScopeRecords(), (std::vector<LogRecord>{Info("SetUserData", context), Info("DeleteBackupJob", context)}));

    // A 404 from the backup agent becomes code -1, with the message starting with the server's
    // text.
    Answer("DELETE", jobPath_, 404, AgentError("No such job", "NotFound"));
    const auto deleted = VELMORA_CALL(IJobScope, DeleteBackupJob, jobId_);
    EXPECT_EQ(deleted.code, -1);
    EXPECT_THAT(deleted.message, StartsWith("No such job"));
}

// --- start ---------------------------------------------------------------------------------------------------

struct StartCase {
    const char* result;
    const char* error;  // null: the session id
};

class StartOutcomeTest : public JobChangeTest, public ::testing::WithParamInterface<StartCase> {};

// Only the JobJustHasStarted result answers the session. Each other result maps to a fixed
// message, and three of them share the same generic one.
TEST_P(StartOutcomeTest, OnlyAJustStartedJobAnswersItsSession) {
    Answer("POST", jobPath_ + "/start", 200,
           {{"sessionId", {{"uuidStr", samples::kSessionId}}}, {"result", GetParam().result}});
    const auto started = VELMORA_CALL(IJobScope, Start, jobId_, pb::JobStartOptions());
    if (GetParam().error) {
        EXPECT_EQ(started.code, -1);
        EXPECT_EQ(started.message, GetParam().error);
    } else {
        ASSERT_TRUE(started.Ok()) << started.message;
        EXPECT_EQ(*started.value, Id("0f8fad5b-d9cb-469f-a165-70867728950e"));
    }
    // The start logs one record whatever the outcome.
    EXPECT_EQ(ScopeRecords(),
              (std::vector<LogRecord>{Info("Start", std::string("Job id: ") + samples::kJobIdNoBraces)}));
}

INSTANTIATE_TEST_SUITE_P(
    Results, StartOutcomeTest,
    ::testing::Values(
        StartCase{"JobJustHasStarted", nullptr}, StartCase{"JobWasAddedToQueue", "JobWasAddedToQueueException"},
        StartCase{"JobQueueIsFull", "Cannot start a new backup job. No free tasks slots are available."},
        StartCase{"JobAlreadyInQueue", "Backup job has already been put in the queue."},
        StartCase{"JobIsAlreadyRunning", "Failed to start the backup job. Unexpected exception has occurred."},
        StartCase{"JobStartNotAllowed", "Failed to start the backup job. Unexpected exception has occurred."},
        StartCase{"Unknown", "Failed to start the backup job. Unexpected exception has occurred."}),
    [](const ::testing::TestParamInfo<StartCase>& info) { return std::string(info.param.result); });

TEST_F(JobChangeTest, StartPassesThreeOptionsAndNeverThePriority) {
    const nlohmann::json started = {{"sessionId", {{"uuidStr", samples::kSessionId}}}, {"result", "JobJustHasStarted"}};
    pb::JobStartOptions options;
    options.mutable_priority_mode()->set_value(pb::JSPM_HIGH);
    Answer("POST", jobPath_ + "/start", 200, started);
    ASSERT_TRUE(VELMORA_CALL(IJobScope, Start, jobId_, options).Ok());
    // Options that are not set are sent as explicit nulls rather than left out. Priority stays
    // null even though the options ask for high.
    ExpectOnlyRequest("POST", jobPath_ + "/start",
                      {{"retriesEnabled", nullptr},
                       {"priority", nullptr},
                       {"forceActiveFull", nullptr},
                       {"snapshotRequired", nullptr}});

    Forget();
    // Once set, the three options pass through as given, including false. Priority is still not
    // sent.
    options.mutable_retries_enabled()->set_value(false);
    options.mutable_force_active_full()->set_value(true);
    options.mutable_snapshot_required()->set_value(true);
    Answer("POST", jobPath_ + "/start", 200, started);
    ASSERT_TRUE(VELMORA_CALL(IJobScope, Start, jobId_, options).Ok());
    ExpectOnlyRequest(
        "POST", jobPath_ + "/start",
        {{"retriesEnabled", false}, {"priority", nullptr}, {"forceActiveFull", true}, {"snapshotRequired", true}});
}

TEST_F(JobChangeTest, AFailedStartAnswersTheErrorWithoutTraceLines) {
    // Lines starting with "--tr:" are removed from the server text. The other lines are kept, with
    // their braces literal and their line breaks intact.
    Answer("POST", jobPath_ + "/start", 500, AgentError("line one {}\n--tr:in the middle\nline three", "Internal"));
    const auto started = VELMORA_CALL(IJobScope, Start, jobId_, pb::JobStartOptions());
    EXPECT_EQ(started.code, -1);
    EXPECT_EQ(started.message, "line one {}\nline three");
    EXPECT_EQ(started.message.find("--tr:"), std::string::npos);

    // A start without the session the backup agent should have named.
    Answer("POST", jobPath_ + "/start", 200, {{"sessionId", nullptr}, {"result", "JobJustHasStarted"}});
    const auto noSession = VELMORA_CALL(IJobScope, Start, jobId_, pb::JobStartOptions());
    EXPECT_EQ(noSession.code, -1);
    EXPECT_EQ(noSession.message, "The backup job has started, but the backup agent named no session.");
}

}  // namespace
}  // namespace velmora::contracts_testing

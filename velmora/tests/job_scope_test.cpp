// IJobScope in-process, the reading methods: the REST requests each sends to the fake backup
// agent, the result through the contract's marshalling, not found, failures and null entries.

#include <chrono>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "backup_client/converters/job_config_converters.h"
#include "support/job_config_samples.h"
#include "support/job_scope_test.h"

namespace velmora::contracts_testing {
namespace {

namespace pb = ::agent::DTO::Backup;
namespace samples = ::agentclientlib::testing;
using LogRecord = project_common::testing::Record;
using ::testing::HasSubstr;
using ::testing::StartsWith;

// Find is checked three ways on one path: a 200 answer gives the job id, a 404 gives an empty
// optional but still a successful call, and a 500 fails the call with code -1. Each call is
// preceded by its own Answer, one per request the call sends.
TEST_F(JobScopeTest, FindAnswersTheIdOrNothing) {
    Answer("GET", jobPath_, 200, ShortInfo("FileLevel"));
    // The call's value wraps a std::optional<common::Guid>, so the two dereferences unwrap first
    // the returned value and then the optional.
    auto found = VELMORA_CALL(IJobScope, Find, jobId_);
    ASSERT_TRUE(found.Ok()) << found.message;
    EXPECT_EQ(**found.value, jobId_);
    ExpectOnlyRequest("GET", jobPath_);

    Forget();
    // Only a 404 from the agent becomes "not found". The 500 answer below shows that other
    // statuses are not read as absence.
    Answer("GET", jobPath_, 404, AgentError("No such job", "NotFound"));
    found = VELMORA_CALL(IJobScope, Find, jobId_);
    ASSERT_TRUE(found.Ok()) << found.message;
    EXPECT_FALSE(found.value->has_value());

    Answer("GET", jobPath_, 500, AgentError("database locked", "Internal"));
    found = VELMORA_CALL(IJobScope, Find, jobId_);
    // A failed call carries code -1, and its message starts with the agent's own error text.
    EXPECT_EQ(found.code, -1);
    EXPECT_THAT(found.message, StartsWith("database locked"));

    // The empty GUID is not refused beforehand: it goes to the backup agent as the nil id.
    Forget();
    Answer("GET", "/backup-job/00000000-0000-0000-0000-000000000000", 404, AgentError("", "NotFound"));
    EXPECT_TRUE(VELMORA_CALL(IJobScope, Find, common::Guid()).Ok());
    EXPECT_EQ(OnlyRequest().path, "/backup-job/00000000-0000-0000-0000-000000000000");
    EXPECT_TRUE(ScopeRecords().empty()) << "a forwarding method writes no record";
}

// The job name is percent-encoded into a single path segment. "Daily job/1" becomes
// "Daily%20job%2F1": the space becomes %20 and the slash becomes %2F, so the slash cannot split
// the path.
TEST_F(JobScopeTest, FindIdByNameSendsTheNameEncoded) {
    const std::string path = "/backup-job/Daily%20job%2F1/id";
    // The lookup by name answers with an object holding only the id text under "uuidStr", and the
    // call returns it parsed as a Guid.
    Answer("GET", path, 200, {{"uuidStr", samples::kJobId}});
    auto found = VELMORA_CALL(IJobScope, FindIdByName, std::string("Daily job/1"));
    ASSERT_TRUE(found.Ok()) << found.message;
    EXPECT_EQ(**found.value, jobId_);
    ExpectOnlyRequest("GET", path);

    // As with Find, a 404 for an unknown name is a successful call with an empty optional.
    Answer("GET", path, 404, AgentError("no job of that name", "NotFound"));
    found = VELMORA_CALL(IJobScope, FindIdByName, std::string("Daily job/1"));
    ASSERT_TRUE(found.Ok()) << found.message;
    EXPECT_FALSE(found.value->has_value());
}

// FindAll returns the ids in the order the agent lists them, with no sorting of its own.
TEST_F(JobScopeTest, FindAllListsTheIdsInTheAgentsOrder) {
    auto second = ShortInfo("VolumeLevel");
    // The second entry is given the sample repository id text as its job id, so the expected
    // vector holds that text parsed through Id.
    second["id"]["uuidStr"] = samples::kJobRepoId;
    Answer("GET", "/backup-jobs", 200, nlohmann::json::array({ShortInfo("FileLevel"), second}));
    auto all = VELMORA_CALL(IJobScope, FindAll);
    ASSERT_TRUE(all.Ok()) << all.message;
    EXPECT_EQ(*all.value, (std::vector<common::Guid>{jobId_, Id(testing_support::kSampleRepositoryId)}));
    // The answer was registered for the bare path, yet the request carries
    // "sort=no&reverse=false". The agent's answers are matched on the path, and the query is
    // checked here.
    ExpectOnlyRequest("GET", "/backup-jobs?sort=no&reverse=false");

    // A null entry fails the call instead of being read.
    Answer("GET", "/backup-jobs", 200, nlohmann::json::array({ShortInfo("FileLevel"), nullptr}));
    all = VELMORA_CALL(IJobScope, FindAll);
    EXPECT_EQ(all.code, -1);
    EXPECT_EQ(all.message, "DTO shouldn't be null.");

    // An empty array is not an error: the call succeeds with an empty vector.
    Answer("GET", "/backup-jobs", 200, nlohmann::json::array());
    all = VELMORA_CALL(IJobScope, FindAll);
    ASSERT_TRUE(all.Ok());
    EXPECT_TRUE(all.value->empty());
}

// Unlike Find, GetInfo treats a 404 as a failure, with a fixed message that embeds the job id
// text.
TEST_F(JobScopeTest, GetInfoConvertsTheShortInformationOrFailsForAMissingJob) {
    Answer("GET", jobPath_, 200, ShortInfo("VolumeLevel"));
    const auto info = VELMORA_CALL(IJobScope, GetInfo, jobId_);
    ASSERT_TRUE(info.Ok()) << info.message;
    // The converted id is the text without braces, while the failure message below uses
    // samples::kJobId.
    EXPECT_EQ(info.value->id().value(), samples::kJobIdNoBraces);
    EXPECT_EQ(info.value->name(), "Nightly");
    EXPECT_EQ(info.value->repository_id().value(), testing_support::kSampleRepositoryId);
    EXPECT_TRUE(info.value->enabled());
    // The short information answered here carries no last backup time, so the optional field stays
    // unset rather than being zeroed.
    EXPECT_FALSE(info.value->has_last_backup_time_utc_opt());
    ExpectOnlyRequest("GET", jobPath_);

    Answer("GET", jobPath_, 404, AgentError("No such job", "NotFound"));
    const auto missing = VELMORA_CALL(IJobScope, GetInfo, jobId_);
    EXPECT_EQ(missing.code, -1);
    EXPECT_EQ(missing.message, std::string("Failed to get backup job short info by id #[") + samples::kJobId + "]");
}

// mode is the kind written into the short information answer; kindPath is the path prefix under
// which that kind's full job is read.
struct KindCase {
    const char* mode;
    const char* kindPath;
};

// Each TEST_P below runs once per KindCase given in INSTANTIATE_TEST_SUITE_P.
class JobConfigurationTest : public JobScopeTest, public ::testing::WithParamInterface<KindCase> {};

TEST_P(JobConfigurationTest, ReadsTheShortInformationTheUserDataThenTheJobOfItsKind) {
    // fileLevel selects both the sample job the agent answers with and the converter used to build
    // the expected result.
    const bool fileLevel = std::string(GetParam().mode) == "FileLevel";
    const std::string kindPath = std::string(GetParam().kindPath) + "/" + samples::kJobIdNoBraces;
    Answer("GET", jobPath_, 200, ShortInfo(GetParam().mode));
    // The user data goes through Answer rather than AnswerText. The quotes inside it must reach
    // user_data unchanged.
    Answer("GET", jobPath_ + "/user-data", 200, "user \"data\"");
    // AnswerText serves the sample job JSON as literal text.
    AnswerText("GET", kindPath, 200, fileLevel ? samples::FullFileLevelJobJson() : samples::FullVolumeLevelJobJson());
    const auto config = VELMORA_CALL(IJobScope, GetConfigurationInfo, jobId_);
    ASSERT_TRUE(config.Ok()) << config.message;
    // The expected value is built by the same converters from the same samples. The comparison
    // therefore checks that the scope reads the right kind and passes the user data along, not the
    // converter itself.
    const auto expected =
        fileLevel
            ? backup_client::ConvertFileLevelJobConfigFromBackup(*samples::FullFileLevelJob(), "user \"data\"")
            : backup_client::ConvertVolumeLevelJobConfigFromBackup(*samples::FullVolumeLevelJob(), "user \"data\"");
    // Differences yields an empty string when the two messages match.
    EXPECT_EQ(testing_support::Differences(expected, *config.value), "");
    // The name keeps its quotes, its slash and its non-ASCII UTF-8 bytes through the whole path.
    EXPECT_EQ(config.value->job_name(), "Nightly \"docs\" / \xc3\xbc");
    EXPECT_EQ(config.value->user_data(), "user \"data\"");
    EXPECT_EQ(config.value->source_info().backup_mode(), fileLevel ? pb::JBM_FOLDER : pb::JBM_ENTIRE_COMPUTER);
    // The password comes back empty while the hint is kept.
    EXPECT_EQ(config.value->storage_info().password(), "");
    EXPECT_EQ(config.value->storage_info().hint(), "the usual");
    const auto sent = Sent();
    // The three reads happen in a fixed order: short information, then user data, then the job of
    // its kind.
    ASSERT_EQ(sent.size(), 3u);
    EXPECT_EQ(sent[0].target, jobPath_);
    EXPECT_EQ(sent[1].target, jobPath_ + "/user-data");
    EXPECT_EQ(sent[2].target, kindPath);
}

// GetConfigurationInfo stops at the first failing read. With user data failing, only two requests
// are sent and the kind's job is never fetched.
TEST_P(JobConfigurationTest, AUserDataFailureStopsBeforeTheJobIsRead) {
    Answer("GET", jobPath_, 200, ShortInfo(GetParam().mode));
    Answer("GET", jobPath_ + "/user-data", 500, AgentError("no user data", "Internal"));
    const auto config = VELMORA_CALL(IJobScope, GetConfigurationInfo, jobId_);
    EXPECT_EQ(config.code, -1);
    EXPECT_THAT(config.message, StartsWith("no user data"));
    EXPECT_EQ(Sent().size(), 2u);
}

// The name generator names each instance by its mode, giving the suffixes FileLevel and
// VolumeLevel.
INSTANTIATE_TEST_SUITE_P(Kinds, JobConfigurationTest,
                         ::testing::Values(KindCase{"FileLevel", "/backup-job/file-level"},
                                           KindCase{"VolumeLevel", "/backup-job/volume-level"}),
                         [](const ::testing::TestParamInfo<KindCase>& info) { return std::string(info.param.mode); });

// An unknown kind stops both calls after the short information, with one request each.
// GetConfigurationInfo fails with a fixed message, but CheckValidity succeeds with an empty list.
TEST_F(JobScopeTest, AJobOfUnknownKindHasNoConfigurationAndNoValidity) {
    Answer("GET", jobPath_, 200, ShortInfo("Unknown"));
    const auto config = VELMORA_CALL(IJobScope, GetConfigurationInfo, jobId_);
    EXPECT_EQ(config.code, -1);
    EXPECT_EQ(config.message, "The specified backup type is invalid.");
    EXPECT_EQ(Sent().size(), 1u);

    Forget();
    Answer("GET", jobPath_, 200, ShortInfo("Unknown"));
    const auto validity = VELMORA_CALL(IJobScope, CheckValidity, jobId_);
    ASSERT_TRUE(validity.Ok()) << validity.message;
    EXPECT_TRUE(validity.value->empty());
    EXPECT_EQ(Sent().size(), 1u);
}

// CheckValidity reads the short information, then the stored job of its kind, and posts that job
// to the kind's validate path.
TEST_F(JobScopeTest, CheckValidityValidatesTheStoredJobWithEveryCheck) {
    const std::string kindPath = std::string("/backup-job/volume-level/") + samples::kJobIdNoBraces;
    Answer("GET", jobPath_, 200, ShortInfo("VolumeLevel"));
    AnswerText("GET", kindPath, 200, samples::FullVolumeLevelJobJson());
    // Each answer entry may hold "info", "warn" and "error". Here the first entry gives three
    // messages and the second gives one.
    Answer("POST", "/backup-job/volume-level/validate", 200,
           nlohmann::json::array(
               {{{"info", "fine"}, {"warn", "few weeks"}, {"error", AgentError("no target", "Bad")}}, {{"warn", ""}}}));
    const auto validity = VELMORA_CALL(IJobScope, CheckValidity, jobId_);
    ASSERT_TRUE(validity.Ok()) << validity.message;
    // The four messages come out in info, warn, error order within each entry, then the next
    // entry. That is not the alphabetical key order nlohmann::json keeps in objects, so fields are
    // picked by name.
    ASSERT_EQ(validity.value->size(), 4u);
    EXPECT_EQ((*validity.value)[0].message(), "fine");
    EXPECT_EQ((*validity.value)[0].message_type(), pb::LDS_INFO);
    EXPECT_EQ((*validity.value)[1].message(), "few weeks");
    EXPECT_EQ((*validity.value)[1].message_type(), pb::LDS_WARN);
    // The error field is an agent error object, and its text starts the message.
    EXPECT_THAT((*validity.value)[2].message(), StartsWith("no target"));
    EXPECT_EQ((*validity.value)[2].message_type(), pb::LDS_ERR);
    EXPECT_EQ((*validity.value)[3].message(), "") << "a present, empty text still counts";
    EXPECT_EQ((*validity.value)[3].message_type(), pb::LDS_WARN);
    const auto sent = Sent();
    ASSERT_EQ(sent.size(), 3u);
    // The third request is the validate POST, with the mode given in its query.
    EXPECT_EQ(sent[2].target, "/backup-job/volume-level/validate?mode=4294967295");
    EXPECT_EQ(nlohmann::json::parse(sent[2].body), nlohmann::json::parse(samples::FullVolumeLevelJobJson()))
        << "the job as stored, sent back unchanged";
    // CheckValidity writes exactly one Info record, with the job id text without braces.
    EXPECT_EQ(ScopeRecords(),
              (std::vector<LogRecord>{Info("CheckValidity", std::string("Job id: ") + samples::kJobIdNoBraces)}));

    // On the file-level path, a null entry in the validate answer fails the whole call rather than
    // being skipped.
    Answer("GET", jobPath_, 200, ShortInfo("FileLevel"));
    AnswerText("GET", std::string("/backup-job/file-level/") + samples::kJobIdNoBraces, 200,
               samples::FullFileLevelJobJson());
    Answer("POST", "/backup-job/file-level/validate", 200, nlohmann::json::array({{{"info", "ok"}}, nullptr}));
    const auto nullEntry = VELMORA_CALL(IJobScope, CheckValidity, jobId_);
    EXPECT_EQ(nullEntry.code, -1);
    EXPECT_EQ(nullEntry.message, "DTO shouldn't be null.");
}

// GetUserData sends a single request and returns the agent's text byte for byte, including the
// trailing newline.
TEST_F(JobScopeTest, GetUserDataIsTracedAndForwarded) {
    Answer("GET", jobPath_ + "/user-data", 200, "{\"a\": 1}\n");
    const auto userData = VELMORA_CALL(IJobScope, GetUserData, jobId_);
    ASSERT_TRUE(userData.Ok()) << userData.message;
    EXPECT_EQ(*userData.value, "{\"a\": 1}\n");
    ExpectOnlyRequest("GET", jobPath_ + "/user-data");
    EXPECT_EQ(ScopeRecords(),
              (std::vector<LogRecord>{Info("GetUserData", std::string("Job id: ") + samples::kJobIdNoBraces)}));
}

// ResolveObjects posts one element per input object. The display path goes under "object" and the
// type's name under "objType". The agent's answer is converted independently of the input count,
// here one result for three inputs.
TEST_F(JobScopeTest, ResolveObjectsSendsEachObjectAndReturnsTheAgentsAnswer) {
    std::vector<pb::BackupSourceInfoVolume> objects(3);
    objects[0].set_object_type(pb::VBOT_LVM_OBJECT);
    objects[0].set_display_path("vg0/root");
    objects[1].set_object_type(pb::VBOT_MOUNT_POINT);
    objects[1].set_display_path("/data dir");
    // The raw value 4 is not one of the named constants used above. The expected request body
    // shows it sent as "BtrfsObject".
    objects[2].set_object_type(static_cast<pb::VolumeBackupObjectType>(4));
    objects[2].set_display_path("/@");
    Answer("POST", "/backup-job/volume-level/resolve-user-input", 200,
           nlohmann::json::array({{{"sourceInput", "/data dir"},
                                   {"displayName", "/data dir (ext4)"},
                                   {"resolveDetails", "mounted"},
                                   {"objectType", "MountPoint"}}}));
    const auto resolved = VELMORA_CALL(IJobScope, ResolveObjects, objects);
    ASSERT_TRUE(resolved.Ok()) << resolved.message;
    ASSERT_EQ(resolved.value->size(), 1u);
    // The answer's "objectType" text maps back to the enum, and "displayName" fills display_path,
    // not source_input.
    EXPECT_EQ((*resolved.value)[0].object_type(), pb::VBOT_MOUNT_POINT);
    EXPECT_EQ((*resolved.value)[0].source_input(), "/data dir");
    EXPECT_EQ((*resolved.value)[0].display_path(), "/data dir (ext4)");
    EXPECT_EQ((*resolved.value)[0].resolve_details(), "mounted");
    ExpectOnlyRequest("POST", "/backup-job/volume-level/resolve-user-input",
                      nlohmann::json::array({{{"object", "vg0/root"}, {"objType", "LvmObject"}},
                                             {{"object", "/data dir"}, {"objType", "MountPoint"}},
                                             {{"object", "/@"}, {"objType", "BtrfsObject"}}}));
    // The record gives only the number of objects, not their paths.
    EXPECT_EQ(ScopeRecords(), (std::vector<LogRecord>{Info("ResolveObjects", "Objects count: 3")}));
}

// The service rebuilds its backup-agent side while calls may still run: a call that has begun
// holds what it needs and completes, even when the REST client it came from is gone.
TEST_F(JobScopeTest, ACallOutlivesTheRestClientItCameFrom) {
    // "hang" holds the answer back, so the call is still waiting on the agent when the client is
    // torn down.
    Agent().Script({{"method", "GET"}, {"path", "/backup-jobs"}, {"status", 200}, {"body", "[]"}, {"hang", 1}});
    // The result is written by the caller thread and read only after join.
    Called<std::vector<common::Guid>> listed;
    std::thread call([&] { listed = VELMORA_CALL(IJobScope, FindAll); });
    // The loop polls up to 200 times 25 ms, which is 5 s, until the request has reached the agent.
    for (int i = 0; i < 200 && Sent().empty(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(25));
    EXPECT_EQ(Sent().size(), 1u) << "the call did not reach the backup agent";
    agentclientlib::testing::CScopeTest::TearDown();  // the client logs out and is destroyed
    // The join must come after TearDown: the call is expected to finish with the answer the agent
    // already had queued.
    call.join();
    ASSERT_TRUE(listed.Ok()) << listed.message;
    EXPECT_TRUE(listed.value->empty());

    // Later calls fail cleanly: the session is closed.
    const auto after = VELMORA_CALL(IJobScope, FindAll);
    // The session has been logged out by TearDown, so a new call fails with code -1 instead of
    // hanging.
    EXPECT_EQ(after.code, -1);
}

// Two calls of the contract run at the same time on the one scope object.
TEST_F(JobScopeTest, CallsRunInParallelOnOneObject) {
    // One script serves all eight calls, "count" times over, each answer held back 0.3 s.
    Agent().Script({{"method", "GET"},
                    {"path", jobPath_},
                    {"status", 200},
                    {"body", ShortInfo("FileLevel").dump()},
                    {"count", 8},
                    {"hang", 0.3}});
    std::vector<std::thread> callers;
    // There is one result slot per thread. Each lambda captures its own element through the
    // range-for reference, so no two threads write the same slot.
    std::vector<Called<std::optional<common::Guid>>> results(8);
    const auto started = std::chrono::steady_clock::now();
    for (auto& result : results) callers.emplace_back([&] { result = VELMORA_CALL(IJobScope, Find, jobId_); });
    for (auto& caller : callers) caller.join();
    for (const auto& result : results) {
        ASSERT_TRUE(result.Ok()) << result.message;
        EXPECT_EQ(**result.value, jobId_);
    }
    // Run one after another, the eight calls would take at least 8 × 300 ms = 2.4 s. Any overlap
    // brings the total under that bound.
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::milliseconds(8 * 300))
        << "the calls ran one by one";
}

}  // namespace
}  // namespace velmora::contracts_testing

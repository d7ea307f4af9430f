// The job-session report as the management agent reads it: the state table, the log lines, the
// times (start fallback, local time, limits), identifiers, counters and repository fields.
#include "backup_client/converters/session_converters.h"

#include <cstdint>
#include <cstdlib>
#include <ctime>
#include <functional>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "support/log_records.h"

namespace velmora::backup_client {
namespace {

namespace pb = agent::DTO::Backup;
using agentclientlib::CUuid;
using agentclientlib::EBackupRepositoryType;
using agentclientlib::EJobSessionLogSeverity;
using agentclientlib::EJobSessionState;
using agentclientlib::EObjectStorageOperationMode;
using ::testing::StrEq;
using ::testing::ThrowsMessage;
using testing_support::LogRecords;

// Distinct GUIDs let each output id be traced to one input field. kRepoGuid is also put in
// pointId, so an output equal to it can only come from repoId.
constexpr const char* kSessionGuid = "0f8fad5b-d9cb-469f-a165-70867728950e";
constexpr const char* kJobGuid = "c6da2169-975a-4865-9e10-f4b453fb981b";
constexpr const char* kRetriedId = "7d444840-9dc0-11d1-b245-5ffdce74fad2";
constexpr const char* kOibId = "e902893a-9d22-3c7e-a7b8-d6e313b71d9f";
constexpr const char* kRepoGuid = "2e1a5c7f-0b3d-4e6a-9c8b-1f2e3d4c5b6a";
// Extremes for the signed 64-bit fields in ValuesAtTheirLimits.
constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();
constexpr std::int64_t kMin = std::numeric_limits<std::int64_t>::min();
// The first and the last second a message timestamp holds (years 1 and 9999).
constexpr std::int64_t kEarliestTimestamp = -62135596800;
constexpr std::int64_t kLatestTimestamp = 253402300799;

// Casts any int to the enum, so a test can pass numbers that have no enumerator, such as 4, -1 or
// 1000.
template <class E>
E Number(int value) {
    return static_cast<E>(value);
}

// Builds one log line as the converters receive it, through a shared pointer. A null pointer in a
// list is the empty-record case tested below.
std::shared_ptr<agentclientlib::SJobSessionLogMsgData> LogLine(EJobSessionLogSeverity severity, std::string text) {
    auto line = std::make_shared<agentclientlib::SJobSessionLogMsgData>();
    line->severity = severity;
    line->text = std::move(text);
    line->updateUsn = 99;  // never carried over
    return line;
}

// One session report's four inputs, every value set, and the TZ of the machine fixed.
class JobSessionReportTest : public ::testing::Test {
protected:
    // The previous TZ is saved for TearDown. UTC0 makes local time equal to UTC unless a test
    // changes the zone. Take() discards trace records left by earlier tests, so TraceRecords sees
    // only this test's.
    void SetUp() override {
        if (const char* tz = std::getenv("TZ")) savedTz_ = tz;
        SetTimeZone("UTC0");
        LogRecords::Instance().Take();

        // Creation, start and end are 1700000000, +100 and +3700, so each output time shows which
        // input it came from.
        session.id = CUuid(kSessionGuid);
        session.jobId = CUuid(kJobGuid);
        session.pointId = CUuid(kRepoGuid);  // not read
        session.usn = 77;
        session.jobName = "Nightly";
        session.jobState = EJobSessionState::FinishedWithWarning;
        session.creationTimeUtc = 1700000000;
        session.startTimeUtc = 1700000100;
        session.endTimeUtc = 1700003700;
        session.type = agentclientlib::EJobSessionType::Backup;
        session.retriedSessionId = CUuid(kRetriedId);
        session.percentCompleted = 100;

        // Not the last attempt, so the session will be retried. There are 1000 bytes of capacity
        // and 400 free.
        details.oibId = CUuid(kOibId);
        details.operationInfo.repoId = CUuid(kRepoGuid);
        details.operationInfo.repoName = "Main repo";
        details.operationInfo.repoType = EBackupRepositoryType::LocalStorage;
        details.operationInfo.repoSizeInfo = std::make_shared<agentclientlib::SBackupRepositorySize>();
        details.operationInfo.repoSizeInfo->totalSpace = 1000;
        details.operationInfo.repoSizeInfo->freeSpace = 400;
        details.operationInfo.objectStorageOperationMode = EObjectStorageOperationMode::Direct;
        details.retriesInfo.isLastAttempt = false;
        details.retriesInfo.totalAttempts = 3;
        details.retriesInfo.currentAttempt = 2;

        progress.sourceProcessingLoad = 11;  // the loads are not read
        // The values 10 to 40 are distinct, so each output counter shows its source:
        // processedSizeBytes feeds backed_up_size_bytes.
        progress.readSizeBytes = 10;
        progress.processedSizeBytes = 20;
        progress.transferredSizeBytes = 30;
        progress.processingRateByteInSec = 40;

        // One line per severity. The error line embeds the session id in braces, which the failure
        // text drops.
        lines = {LogLine(EJobSessionLogSeverity::Info, "Started"), LogLine(EJobSessionLogSeverity::Warn, "Slow disk"),
                 LogLine(EJobSessionLogSeverity::Err, "Job session [{" + std::string(kSessionGuid) + "}] failed"),
                 LogLine(EJobSessionLogSeverity::InProgress, "Working")};
    }

    // Puts back the saved TZ, or removes it if there was none. tzset makes the C library re-read
    // the zone afterwards.
    void TearDown() override {
        if (savedTz_) {
            SetTimeZone(savedTz_->c_str());
        } else {
            ::unsetenv("TZ");
            ::tzset();
        }
    }

    // The C library caches the zone; tzset reloads it from TZ, so the next local-time conversion
    // uses the new value.
    static void SetTimeZone(const char* tz) {
        ::setenv("TZ", tz, 1);
        ::tzset();
    }

    pb::BackupJobSessionInfo Convert() const {
        return ConvertBackupJobSessionInfoFromBackup(session, details, progress, lines);
    }

    // Takes the records whose text starts with "Converters." and formats each as "<level> <text>".
    // Taking them removes them, which is also how SetUp clears earlier ones.
    static std::vector<std::string> TraceRecords() {
        std::vector<std::string> texts;
        for (const auto& record : LogRecords::Instance().Take("Converters.")) {
            texts.push_back(std::to_string(record.level) + " " + record.text);
        }
        return texts;
    }

    // Left open to the tests, which change single inputs before calling Convert.
    agentclientlib::SJobSessionData session;
    agentclientlib::SJobSessionDetailsData details;
    agentclientlib::SJobSessionProgressDetailsData progress;
    JobSessionLogLines lines;

private:
    std::optional<std::string> savedTz_;
};

TEST_F(JobSessionReportTest, EveryFieldFromItsSource) {
    const pb::BackupJobSessionInfo info = Convert();
    const pb::BackupJobSession& data = info.data();
    EXPECT_EQ(data.id().value(), kSessionGuid);
    EXPECT_EQ(data.job_id().value(), kJobGuid);
    EXPECT_EQ(data.restore_point_id().value(), kOibId);
    EXPECT_EQ(data.usn(), 77);
    EXPECT_EQ(data.job_name(), "Nightly");
    // State and result both come from the single FinishedWithWarning value.
    EXPECT_EQ(data.state(), pb::JS_STOPPED);
    EXPECT_EQ(data.result(), pb::JR_WARNING);
    EXPECT_EQ(data.start_time_utc().seconds(), 1700000100);
    EXPECT_EQ(data.start_time_utc().nanos(), 0);
    // Under UTC0 the local start equals the UTC start.
    EXPECT_EQ(data.start_time_local().seconds(), 1700000100);
    EXPECT_EQ(data.end_time_utc().seconds(), 1700003700);
    // The warning and error lines are joined in order, each ending with a period and separated by
    // a blank. The error text loses its bracketed session id; the Info and InProgress lines are
    // left out.
    EXPECT_EQ(data.failure_message(), "Slow disk. Job session failed.");
    EXPECT_EQ(data.session_algorithm(), pb::JSA_FULL);
    // Both loads are 0 even though sourceProcessingLoad is 11.
    EXPECT_EQ(data.source_load(), 0);
    EXPECT_EQ(data.target_wan_load(), 0);
    EXPECT_EQ(data.backed_up_size_bytes(), 20);
    EXPECT_EQ(data.transferred_size_bytes(), 30);
    EXPECT_EQ(data.processing_rate_byte_in_sec(), 40);
    EXPECT_EQ(data.read_size_bytes(), 10u);
    EXPECT_EQ(data.type_of_job(), pb::JT_BACKUP);
    // The original session is the retried one, when one is set.
    EXPECT_EQ(data.original_session_id().value(), kRetriedId);
    EXPECT_EQ(data.percent_completed(), 100u);
    EXPECT_EQ(data.repository_free_space_bytes(), 400);
    EXPECT_EQ(data.backup_destination(), "Main repo");
    EXPECT_TRUE(data.will_be_retried());
    EXPECT_EQ(data.repository_id().value(), kRepoGuid);
    EXPECT_EQ(data.repository_type(), pb::BTT_LOCAL_STORAGE);
    EXPECT_EQ(data.object_storage_operation_mode(), pb::OSBM_DIRECT);

    EXPECT_EQ(info.oib_id().value(), kOibId);
    ASSERT_EQ(info.job_details_size(), 4);
    // The InProgress line, fourth, is reported as LDS_INFO.
    const pb::LogDetailType types[] = {pb::LDS_INFO, pb::LDS_WARN, pb::LDS_ERR, pb::LDS_INFO};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(info.job_details(i).type(), types[i]) << i;
        EXPECT_EQ(info.job_details(i).message(), lines[i]->text) << i;
        EXPECT_FALSE(info.job_details(i).has_usn()) << i;
    }
    ASSERT_TRUE(info.has_retries_info_opt());
    EXPECT_TRUE(info.retries_info_opt().is_job_awaiting_for_retry());
    EXPECT_EQ(info.retries_info_opt().initial_retries_number(), 3u);
    EXPECT_EQ(info.retries_info_opt().current_attempt_number(), 2u);
    ASSERT_TRUE(info.has_repository_size_info_opt());
    EXPECT_EQ(info.repository_size_info_opt().capacity(), 1000);
    EXPECT_EQ(info.repository_size_info_opt().free_space(), 400);

    // Exactly one trace record is written per conversion. It shows the restore point and the start
    // and end as formatted instants followed by their raw seconds.
    EXPECT_THAT(
        TraceRecords(),
        ::testing::ElementsAre("0 Converters.ConvertBackupJobSessionInfoFromBackup: JobSessionDetailsData oibId: {" +
                               std::string(kOibId) +
                               "}, start time: 2023-11-14T22:15:00.000000Z (1700000100), end time "
                               "2023-11-14T23:15:00.000000Z (1700003700)"));
}

// The backup agent's state gives both the session's state and its result; the result decides
// which log lines make the failure text.
struct StateCase {
    // One state number with the state, result and failure text it must give.
    const char* name;
    int state;
    pb::JobState jobState;
    pb::JobResult result;
    const char* failureMessage;
};

class JobSessionStateTest : public JobSessionReportTest, public ::testing::WithParamInterface<StateCase> {};

// Each state is checked both through the two mapping helpers and through the whole conversion,
// which must agree with them.
TEST_P(JobSessionStateTest, StateResultAndFailureText) {
    const StateCase& row = GetParam();
    EXPECT_EQ(JobStateFromBackup(Number<EJobSessionState>(row.state)), row.jobState);
    EXPECT_EQ(JobResultFromBackup(Number<EJobSessionState>(row.state)), row.result);
    session.jobState = Number<EJobSessionState>(row.state);
    const auto data = Convert().data();
    EXPECT_EQ(data.state(), row.jobState);
    EXPECT_EQ(data.result(), row.result);
    EXPECT_EQ(data.failure_message(), row.failureMessage);
}

// Only Failed and FinishedWithWarning produce failure text. Failed takes only the error line;
// FinishedWithWarning also takes the warning line before it. The other states give empty text
// although the fixture's lines contain an error.
INSTANTIATE_TEST_SUITE_P(StateTable, JobSessionStateTest,
                         ::testing::Values(StateCase{"Pending", 0, pb::JS_IDLE, pb::JR_NONE, ""},
                                           StateCase{"InProgress", 1, pb::JS_WORKING, pb::JR_NONE, ""},
                                           StateCase{"Finished", 6, pb::JS_STOPPED, pb::JR_SUCCESS, ""},
                                           StateCase{"Failed", 7, pb::JS_STOPPED, pb::JR_FAILED, "Job session failed."},
                                           StateCase{"IsStopping", 8, pb::JS_STOPPING, pb::JR_NONE, ""},
                                           StateCase{"FinishedWithWarning", 9, pb::JS_STOPPED, pb::JR_WARNING,
                                                     "Slow disk. Job session failed."}),
                         [](const auto& info) { return std::string(info.param.name); });

class UnknownJobSessionStateTest : public JobSessionReportTest, public ::testing::WithParamInterface<int> {};

// An unknown state makes the helpers and the whole conversion throw the same message.
TEST_P(UnknownJobSessionStateTest, RefusedBeforeTheTraceRecord) {
    const auto state = Number<EJobSessionState>(GetParam());
    EXPECT_THAT([&] { JobStateFromBackup(state); },
                ThrowsMessage<std::runtime_error>(StrEq("Unknown job session state type.")));
    EXPECT_THAT([&] { JobResultFromBackup(state); },
                ThrowsMessage<std::runtime_error>(StrEq("Unknown job session state type.")));
    session.jobState = state;
    EXPECT_THAT([&] { Convert(); }, ThrowsMessage<std::runtime_error>(StrEq("Unknown job session state type.")));
    // No trace record means the state was checked before the record is written, so a refused
    // report leaves no partial trace.
    EXPECT_TRUE(TraceRecords().empty());
}

// The numbers between and beyond the backup agent's states, `_number` (10) included.
INSTANTIATE_TEST_SUITE_P(StatesWithoutARow, UnknownJobSessionStateTest, ::testing::Values(2, 3, 4, 5, 10, -1, 1000));

// A severity number with either the type it maps to or the exact error it is refused with.
struct SeverityCase {
    int severity;
    std::optional<pb::LogDetailType> type;  // empty: refused with this text
    const char* error;
};

class LogSeverityTest : public ::testing::TestWithParam<SeverityCase> {};

// Mapped severities are also checked through the single-line converter, which takes the message
// and never sets a usn. Refused ones are also checked through the list converter, where a good
// line comes first, so the error comes from the second line.
TEST_P(LogSeverityTest, MappedOrRefusedWithTheEnumeratorName) {
    const SeverityCase& row = GetParam();
    const auto severity = Number<EJobSessionLogSeverity>(row.severity);
    if (row.type) {
        EXPECT_EQ(LogDetailTypeToBackup(severity), *row.type);
        const pb::LogDetail detail = ConvertLogDetailFromBackup(LogLine(severity, "text"));
        EXPECT_EQ(detail.type(), *row.type);
        EXPECT_EQ(detail.message(), "text");
        EXPECT_FALSE(detail.has_usn());
    } else {
        EXPECT_THAT([&] { LogDetailTypeToBackup(severity); }, ThrowsMessage<std::runtime_error>(StrEq(row.error)));
        EXPECT_THAT(
            [&] {
                ConvertLogDetailsFromBackup({LogLine(EJobSessionLogSeverity::Info, "ok"), LogLine(severity, "x")});
            },
            ThrowsMessage<std::runtime_error>(StrEq(row.error)));
    }
}

// 0 and 1 map to INFO, 2 to WARN and 3 to ERR. The error ends with the enumerator's name, so 4
// reports "_number" and numbers without an enumerator end right after the blank.
INSTANTIATE_TEST_SUITE_P(SeverityTable, LogSeverityTest,
                         ::testing::Values(SeverityCase{0, pb::LDS_INFO, ""}, SeverityCase{1, pb::LDS_INFO, ""},
                                           SeverityCase{2, pb::LDS_WARN, ""}, SeverityCase{3, pb::LDS_ERR, ""},
                                           SeverityCase{4, std::nullopt, "Unknown job session severity type. _number"},
                                           SeverityCase{5, std::nullopt, "Unknown job session severity type. "},
                                           SeverityCase{-1, std::nullopt, "Unknown job session severity type. "},
                                           SeverityCase{1000, std::nullopt, "Unknown job session severity type. "}));

TEST_F(JobSessionReportTest, LogLinesInOrderAndAFailingLineFailsTheReport) {
    // An empty list gives an empty result rather than an error.
    EXPECT_TRUE(ConvertLogDetailsFromBackup({}).empty());
    const auto details = ConvertLogDetailsFromBackup(lines);
    ASSERT_EQ(details.size(), lines.size());
    // The list converter keeps the bracketed session id.
    EXPECT_EQ(details[2].message(), lines[2]->text);  // the raw text: only the failure text is cleaned

    // The null record sits at index 4, counted from zero, and the conversion's error names that
    // position.
    lines.push_back(nullptr);
    EXPECT_THAT([&] { Convert(); },
                ThrowsMessage<std::runtime_error>(
                    StrEq("The backup agent's answer holds an empty job session log line record at position 4.")));
    // Called alone, the single-line converter reports the empty record without a position.
    EXPECT_THAT([] { ConvertLogDetailFromBackup(nullptr); },
                ThrowsMessage<std::runtime_error>(
                    StrEq("The backup agent's answer holds an empty job session log line record.")));
    // One unknown severity fails the whole conversion, so no report comes back with the good lines
    // only.
    lines.back() = LogLine(Number<EJobSessionLogSeverity>(4), "odd");
    EXPECT_THAT([&] { Convert(); },
                ThrowsMessage<std::runtime_error>(StrEq("Unknown job session severity type. _number")));
}

// "TST-2" is a POSIX zone two hours east of UTC, because the sign is reversed. A start of 0 falls
// back to the creation time.
TEST_F(JobSessionReportTest, NotStartedSessionShowsItsCreationTime) {
    SetTimeZone("TST-2");
    session.startTimeUtc = 0;
    const auto data = Convert().data();
    EXPECT_EQ(data.start_time_utc().seconds(), 1700000000);
    // The start used (the creation time) is after the epoch: its local form is shifted too.
    EXPECT_EQ(data.start_time_local().seconds(), 1700000000 + 2 * 3600);
    // The record shows the start the backup agent sent, not the one used.
    EXPECT_THAT(TraceRecords(),
                ::testing::ElementsAre(::testing::HasSubstr("start time: 2023-11-14T22:13:20.000000Z (0)")));
}

// Only the local start is shifted by 7200 seconds; the UTC start and end are not.
TEST_F(JobSessionReportTest, StartedSessionLocalTimeTwoHoursEast) {
    SetTimeZone("TST-2");
    const auto data = Convert().data();
    EXPECT_EQ(data.start_time_utc().seconds(), 1700000100);
    EXPECT_EQ(data.start_time_local().seconds(), 1700000100 + 2 * 3600);
    EXPECT_EQ(data.end_time_utc().seconds(), 1700003700);
}

// A negative start (-5) falls back to the creation time just as 0 does.
TEST_F(JobSessionReportTest, NegativeStartFallsBackAndNoTimeAtAllStaysAtTheEpoch) {
    SetTimeZone("TST-2");
    session.startTimeUtc = -5;
    EXPECT_EQ(Convert().data().start_time_utc().seconds(), 1700000000);
    session.creationTimeUtc = 0;
    session.endTimeUtc = 0;
    const auto data = Convert().data();
    EXPECT_EQ(data.start_time_utc().seconds(), 0);
    // With creation also 0, the start stays at 0, and its local form is not shifted to 7200
    // despite TST-2.
    EXPECT_EQ(data.start_time_local().seconds(), 0);
    EXPECT_EQ(data.end_time_utc().seconds(), 0);
}

// Without size information the free space is reported as -1 and the size message is left unset. On
// the last attempt nothing is retried, but the retries message is still present.
TEST_F(JobSessionReportTest, NoRepositorySizeAndTheLastAttempt) {
    details.operationInfo.repoSizeInfo.reset();
    details.retriesInfo.isLastAttempt = true;
    const auto info = Convert();
    EXPECT_EQ(info.data().repository_free_space_bytes(), -1);
    EXPECT_FALSE(info.has_repository_size_info_opt());
    EXPECT_FALSE(info.data().will_be_retried());
    ASSERT_TRUE(info.has_retries_info_opt());
    EXPECT_FALSE(info.retries_info_opt().is_job_awaiting_for_retry());
}

// With a default-constructed retried id, the session is reported as its own original.
TEST_F(JobSessionReportTest, FirstAttemptIsItsOwnOriginal) {
    session.retriedSessionId = CUuid();
    EXPECT_EQ(Convert().data().original_session_id().value(), kSessionGuid);
}

// Each field is given an extreme value to show which ones are kept, reinterpreted or clamped.
TEST_F(JobSessionReportTest, ValuesAtTheirLimits) {
    session.id = CUuid("ffffffff-ffff-ffff-ffff-ffffffffffff");
    session.jobId = CUuid();
    session.usn = std::numeric_limits<std::uint64_t>::max();
    session.percentCompleted = std::numeric_limits<std::uint16_t>::max();
    session.startTimeUtc = kMax;
    session.endTimeUtc = kMin;
    details.oibId = CUuid();
    details.operationInfo.repoId = CUuid("FFFFFFFF-0000-FFFF-0000-FFFFFFFFFFFF");
    details.operationInfo.repoSizeInfo->totalSpace = kMax;
    details.operationInfo.repoSizeInfo->freeSpace = kMin;
    details.retriesInfo.totalAttempts = std::numeric_limits<std::uint64_t>::max();
    details.retriesInfo.currentAttempt = std::numeric_limits<std::uint64_t>::max();
    progress.readSizeBytes = std::numeric_limits<std::uint64_t>::max();
    progress.processedSizeBytes = kMax;
    progress.transferredSizeBytes = kMin;
    progress.processingRateByteInSec = -1;

    const auto info = Convert();
    const auto& data = info.data();
    EXPECT_EQ(data.id().value(), "ffffffff-ffff-ffff-ffff-ffffffffffff");
    EXPECT_EQ(data.job_id().value(), "00000000-0000-0000-0000-000000000000");
    EXPECT_EQ(data.restore_point_id().value(), "00000000-0000-0000-0000-000000000000");
    // The id given in uppercase comes back in lowercase.
    EXPECT_EQ(data.repository_id().value(), "ffffffff-0000-ffff-0000-ffffffffffff");
    EXPECT_EQ(data.usn(), -1);  // the bits unchanged
    EXPECT_EQ(data.percent_completed(), 65535u);
    // kMax is clamped to kLatestTimestamp (253402300799) and kMin to kEarliestTimestamp
    // (-62135596800). The local start is clamped likewise.
    EXPECT_EQ(data.start_time_utc().seconds(), kLatestTimestamp);
    EXPECT_EQ(data.start_time_local().seconds(), kLatestTimestamp);
    EXPECT_EQ(data.end_time_utc().seconds(), kEarliestTimestamp);
    // Unsigned sizes and the signed counters pass through at their extremes, and a negative rate
    // stays -1.
    EXPECT_EQ(data.read_size_bytes(), std::numeric_limits<std::uint64_t>::max());
    EXPECT_EQ(data.backed_up_size_bytes(), kMax);
    EXPECT_EQ(data.transferred_size_bytes(), kMin);
    EXPECT_EQ(data.processing_rate_byte_in_sec(), -1);
    EXPECT_EQ(data.repository_free_space_bytes(), kMin);
    EXPECT_EQ(info.repository_size_info_opt().capacity(), kMax);
    EXPECT_EQ(info.retries_info_opt().initial_retries_number(), std::numeric_limits<std::uint64_t>::max());
    // The trace record keeps the raw extremes, not the clamped values.
    EXPECT_THAT(TraceRecords(),
                ::testing::ElementsAre(::testing::AllOf(::testing::HasSubstr("(9223372036854775807), end time"),
                                                        ::testing::EndsWith("(-9223372036854775808)"))));

    // The last second of year 9999 moved two hours east is still held at that second.
    SetTimeZone("TST-2");
    EXPECT_EQ(Convert().data().start_time_local().seconds(), kLatestTimestamp);
    // 253402300799 - 3600 + 7200 = 253402304399, past the last second, so the shifted value is
    // clamped to kLatestTimestamp as well.
    session.startTimeUtc = kLatestTimestamp - 3600;
    EXPECT_EQ(Convert().data().start_time_local().seconds(), kLatestTimestamp);
}

TEST_F(JobSessionReportTest, ModeAndRepositoryType) {
    // The operation mode passes by number, also one the message's enum does not name.
    details.operationInfo.objectStorageOperationMode = Number<EObjectStorageOperationMode>(7);
    // ObjectStorage maps to BTT_EXTERNAL_REPOSITORY, while the type named ExternalRepository is
    // refused with its enumerator name in the message.
    details.operationInfo.repoType = EBackupRepositoryType::ObjectStorage;
    auto data = Convert().data();
    EXPECT_EQ(static_cast<int>(data.object_storage_operation_mode()), 7);
    EXPECT_EQ(data.repository_type(), pb::BTT_EXTERNAL_REPOSITORY);

    details.operationInfo.repoType = EBackupRepositoryType::ExternalRepository;
    EXPECT_THAT([&] { Convert(); },
                ThrowsMessage<std::runtime_error>(StrEq("Unknown backup repository type. ExternalRepository")));
}

// The restore session keeps its own fields (id, transferred size) and gains the repository id and
// type. Nimbrel maps to BTT_CLOUD_BACKUP and Gated to OSBM_GATED.
TEST(RestoreSessionOperationInfoTest, RepositoryFieldsAddedToTheMessage) {
    pb::RestoreSession base;
    base.mutable_id()->set_value(kSessionGuid);
    base.set_transferred_size(5);
    agentclientlib::SJobSessionOperationInfoData operation;
    operation.repoId = CUuid(kRepoGuid);
    operation.repoType = EBackupRepositoryType::Nimbrel;
    operation.objectStorageOperationMode = EObjectStorageOperationMode::Gated;
    const pb::RestoreSession result = AddRestoreSessionOperationInfo(base, operation);
    EXPECT_EQ(result.id().value(), kSessionGuid);
    EXPECT_EQ(result.transferred_size(), 5);
    EXPECT_EQ(result.repository_id().value(), kRepoGuid);
    EXPECT_EQ(result.repository_type(), pb::BTT_CLOUD_BACKUP);
    EXPECT_EQ(result.object_storage_operation_mode(), pb::OSBM_GATED);

    // A missing session record is refused with its own message.
    EXPECT_THAT(
        [] { ConvertRestoreSessionFromBackup(nullptr, nullptr); },
        ThrowsMessage<std::runtime_error>(StrEq("The backup agent's answer holds an empty job session record.")));
}

}  // namespace
}  // namespace velmora::backup_client

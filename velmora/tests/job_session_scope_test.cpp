// IJobSessionScope served in-process on a REST client logged in to the fake backup agent: per
// method the requests sent (the sort-order request before each list), the result read back
// through the contract's marshalling, the error paths and the records written.
#include "backup_client/scopes/job_session_scope.h"

#include <cstdint>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "support/job_session_json.h"
#include "support/served_scope_test.h"

namespace velmora::backup_client {
namespace {

namespace pb = agent::DTO::Backup;
using contracts_testing::AgentError;
using contracts_testing::Called;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using testing_support::DetailsJson;
using testing_support::IdText;
using testing_support::LogLineJson;
using testing_support::MountDetailsJson;
using testing_support::OperationInfoJson;
using testing_support::ProgressJson;
using testing_support::SessionJson;
using testing_support::TestId;

// Small numbers from which IdText and TestId make the distinct identifiers. The same number gives
// the text expected in requests and the Guid expected in results.
constexpr int kSession = 1;
constexpr int kOtherSession = 2;
constexpr int kMount = 3;
constexpr int kJob = 4;
constexpr int kRepo = 5;
constexpr int kOib = 6;
const std::string kSessionId = IdText(kSession);
const std::string kOtherSessionId = IdText(kOtherSession);
const std::string kMountId = IdText(kMount);
const std::string kJobId = IdText(kJob);
const std::string kRepoId = IdText(kRepo);
// The sort text that AnswerSort supplies, percent-encoded as it is echoed into each list query.
// Spaces become %20 and the comma becomes %2C.
constexpr const char* kSortQuery = "sort=by%20creation%20time%2C%20newest%20first";

class JobSessionScopeTest : public contracts_testing::ServedScopeTest {
protected:
    // Each test gets a fresh JobSessionScope, served over the fixture's logged-in client before
    // the test body runs.
    void SetUp() override {
        ServedScopeTest::SetUp();
        Serve<communication::contracts::IJobSessionScope>(
            std::make_shared<JobSessionScope>(Client().GetJobSessionScope()));
    }

    // The backup agent's text of the descending sort order, for the next list request.
    void AnswerSort() { Answer("GET", testing_support::kNewestFirstSortPath, 200, "by creation time, newest first"); }

    // The scope's own records since the last call, as "level Function: message".
    static std::vector<std::string> ScopeRecords() { return Records("BackupClient_JobSessionScope"); }
};

// ---- the three lookups ----

struct Lookup {
    // Shown by SCOPED_TRACE so that a failure names the lookup.
    const char* name;
    std::function<Called<std::optional<common::Guid>>()> call;
    // The path the answer is registered under. For the two last-by lookups this is the same path
    // without a query.
    std::string path;
    // The full request expected, with its query, for example "GET /job-session-last-by?job-id="
    // followed by the job id text.
    std::string target;
    // The single record expected, as "level Function: message".
    std::string record;
};

// The three lookups share one contract: 200 gives the session id, 404 gives an empty optional in a
// successful call, and 500 fails with code -1 and the agent's text.
TEST_F(JobSessionScopeTest, LookupsGiveTheSessionNothingOrTheError) {
    const Lookup lookups[] = {
        {"Find", [&] { return VELMORA_CALL(IJobSessionScope, Find, TestId(kSession)); },
         std::string("/job-session/") + kSessionId, std::string("GET /job-session/") + kSessionId,
         std::string("2 Find: Session id: ") + kSessionId},
        {"FindLastByJobId", [&] { return VELMORA_CALL(IJobSessionScope, FindLastByJobId, TestId(kJob)); },
         "/job-session-last-by", std::string("GET /job-session-last-by?job-id=") + kJobId,
         std::string("2 FindLastByJobId: Job id: ") + kJobId},
        {"FindLastByPointId", [&] { return VELMORA_CALL(IJobSessionScope, FindLastByPointId, TestId(kRepo)); },
         "/job-session-last-by", std::string("GET /job-session-last-by?point-id=") + kRepoId,
         std::string("2 FindLastByPointId: Point id: ") + kRepoId},
    };
    for (const Lookup& lookup : lookups) {
        SCOPED_TRACE(lookup.name);
        // Each loop pass starts from cleared requests, so Targets() sees only this lookup's
        // request.
        Forget();
        // Records is called only to drain what earlier passes wrote, so ScopeRecords below sees
        // this lookup alone.
        Records("BackupClient_JobSessionScope");
        // The last-by lookups differ only in the query (job-id or point-id), which is why target,
        // not path, tells them apart.
        Answer("GET", lookup.path, 200, SessionJson(kSession));
        auto found = lookup.call();
        ASSERT_TRUE(found.Ok()) << found.message;
        ASSERT_TRUE(found.value->has_value());
        EXPECT_EQ(**found.value, TestId(kSession));
        EXPECT_THAT(Targets(), ElementsAre(lookup.target));
        EXPECT_THAT(ScopeRecords(), ElementsAre(lookup.record));

        Answer("GET", lookup.path, 404, AgentError("no such session"));
        found = lookup.call();
        ASSERT_TRUE(found.Ok()) << found.message;
        EXPECT_FALSE(found.value->has_value());

        Answer("GET", lookup.path, 500, AgentError("database is locked"));
        found = lookup.call();
        EXPECT_EQ(found.code, -1);
        EXPECT_THAT(found.message, HasSubstr("database is locked"));
    }
}

// ---- the lists of session identifiers ----

TEST_F(JobSessionScopeTest, SessionsOfAJobNewestFirstAfterTheSortRequest) {
    // Every list is preceded by a request for the descending sort text, so each list call needs
    // two answers.
    AnswerSort();
    Answer("GET", "/job-sessions", 200, nlohmann::json::array({SessionJson(kSession), SessionJson(kOtherSession)}));
    // The usn 5 and limit 10 arguments appear as "usn=5&limit=10" in the list query, followed by
    // the sort text.
    const auto listed = VELMORA_CALL(IJobSessionScope, FindNByJobId, TestId(kJob), std::uint64_t{5}, std::uint64_t{10});
    ASSERT_TRUE(listed.Ok()) << listed.message;
    EXPECT_THAT(*listed.value, ElementsAre(TestId(kSession), TestId(kOtherSession)));
    EXPECT_THAT(Targets(),
                ElementsAre(std::string("GET ") + testing_support::kNewestFirstSortPath,
                            std::string("GET /job-sessions?job-id=") + kJobId + "&usn=5&limit=10&" + kSortQuery));
    EXPECT_THAT(ScopeRecords(), ElementsAre(std::string("2 FindNByJobId: Job id: ") + kJobId + ", ust 5, limit 10"));
}

// The paging numbers are forwarded without clamping: zero stays zero, and the uint64 maximum is
// printed as 18446744073709551615.
TEST_F(JobSessionScopeTest, PagingValuesPassUnchangedAtTheirLimits) {
    const std::uint64_t max = std::numeric_limits<std::uint64_t>::max();
    AnswerSort();
    Answer("GET", "/job-sessions", 200, nlohmann::json::array());
    auto listed = VELMORA_CALL(IJobSessionScope, FindNByJobId, TestId(kJob), std::uint64_t{0}, std::uint64_t{0});
    ASSERT_TRUE(listed.Ok()) << listed.message;
    EXPECT_TRUE(listed.value->empty());
    AnswerSort();
    Answer("GET", "/job-sessions", 200, nlohmann::json::array());
    listed = VELMORA_CALL(IJobSessionScope, FindNByJobId, common::Guid(), max, max);
    ASSERT_TRUE(listed.Ok()) << listed.message;
    AnswerSort();
    Answer("GET", "/job-sessions", 200, nlohmann::json::array({SessionJson(kSession)}));
    // 1969-12-31 23:59:59 UTC is one second before the Unix epoch, so the query carries
    // from-time-utc=-1.
    listed = VELMORA_CALL(IJobSessionScope, FindNFromTime, common::DateTime(1969, 12, 31, 23, 59, 59, 0, true), max);
    ASSERT_TRUE(listed.Ok()) << listed.message;
    EXPECT_THAT(*listed.value, ElementsAre(TestId(kSession)));
    const auto targets = Targets();
    // The three calls send six requests: sort, list, sort, list, sort, list. The lists are
    // therefore at the odd indices 1, 3 and 5.
    ASSERT_EQ(targets.size(), 6u);
    EXPECT_EQ(targets[1], std::string("GET /job-sessions?job-id=") + kJobId + "&usn=0&limit=0&" + kSortQuery);
    EXPECT_EQ(targets[3],
              "GET /job-sessions?job-id=00000000-0000-0000-0000-000000000000&usn=18446744073709551615"
              "&limit=18446744073709551615&" +
                  std::string(kSortQuery));
    EXPECT_EQ(targets[5], "GET /job-sessions?from-time-utc=-1&limit=18446744073709551615&" + std::string(kSortQuery));
}

TEST_F(JobSessionScopeTest, SessionsSinceATime) {
    AnswerSort();
    Answer("GET", "/job-sessions", 200, nlohmann::json::array({SessionJson(kOtherSession), SessionJson(kSession)}));
    // 2023-11-14 22:13:20 UTC is 1700000000 Unix seconds, the value expected in from-time-utc.
    const common::DateTime start(2023, 11, 14, 22, 13, 20, 0, true);
    const auto listed = VELMORA_CALL(IJobSessionScope, FindNFromTime, start, std::uint64_t{3});
    ASSERT_TRUE(listed.Ok()) << listed.message;
    // The ids keep the agent's order, even though the agent was asked for newest first.
    EXPECT_THAT(*listed.value, ElementsAre(TestId(kOtherSession), TestId(kSession)));
    EXPECT_THAT(Targets(),
                ElementsAre(std::string("GET ") + testing_support::kNewestFirstSortPath,
                            "GET /job-sessions?from-time-utc=1700000000&limit=3&" + std::string(kSortQuery)));
    EXPECT_THAT(ScopeRecords(), ElementsAre("2 FindNFromTime: StartFrom: " + start.ToString() + ", limit 3"));
}

TEST_F(JobSessionScopeTest, ListFailures) {
    // A null entry fails the call rather than reaching a dereference.
    AnswerSort();
    // The message gives the zero-based position of the null entry: here the second element, so
    // position 1.
    Answer("GET", "/job-sessions", 200, nlohmann::json::array({SessionJson(kSession), nullptr}));
    auto listed = VELMORA_CALL(IJobSessionScope, FindNByJobId, TestId(kJob), std::uint64_t{0}, std::uint64_t{2});
    EXPECT_EQ(listed.code, -1);
    EXPECT_EQ(listed.message, "The backup agent's answer holds an empty job session record at position 1.");

    // No sort text, no list.
    Forget();
    // When the sort request fails, the list request is never sent, and the agent's text reaches
    // the caller.
    Answer("GET", testing_support::kNewestFirstSortPath, 500, AgentError("no such enum"));
    listed = VELMORA_CALL(IJobSessionScope, FindNFromTime, common::DateTime(), std::uint64_t{1});
    EXPECT_EQ(listed.code, -1);
    EXPECT_THAT(listed.message, HasSubstr("no such enum"));
    EXPECT_THAT(Targets(), ElementsAre(std::string("GET ") + testing_support::kNewestFirstSortPath));

    AnswerSort();
    // A failed list request after a good sort request also fails the call, carrying the agent's
    // text.
    Answer("GET", "/job-sessions", 503, AgentError("busy"));
    listed = VELMORA_CALL(IJobSessionScope, FindNByJobId, TestId(kJob), std::uint64_t{0}, std::uint64_t{2});
    EXPECT_EQ(listed.code, -1);
    EXPECT_THAT(listed.message, HasSubstr("busy"));
}

// ---- one session's report ----

class JobSessionInfoTest : public JobSessionScopeTest {
protected:
    // GetInfo reads four paths in a fixed order: the session, its progress, its logs and its
    // details. These defaults serve all four, and a test can swap the logs or the operation info.
    void AnswerAll(const nlohmann::json& logs = Logs(),
                   const nlohmann::json& operationInfo = OperationInfoJson(kRepo)) {
        Answer("GET", Path(""), 200, SessionJson(kSession));
        Answer("GET", Path("/progress-details"), 200, ProgressJson(10, 30));
        Answer("GET", Path("/logs"), 200, logs);
        Answer("GET", Path("/details"), 200, DetailsJson(kOib, operationInfo));
    }
    static nlohmann::json Logs() {
        // The error line names the session in "[{...}]" form, which the report drops from the
        // failure message.
        return nlohmann::json::array({LogLineJson("Info", "Started"), LogLineJson("Warn", "Slow disk"),
                                      LogLineJson("Err", "Job session [{" + std::string(kSessionId) + "}] failed")});
    }
    static std::string Path(const std::string& tail) { return std::string("/job-session/") + kSessionId + tail; }
};

// The report combines all four reads. Progress 10 and 30 become the read and transferred sizes,
// and the three log lines become job_details.
TEST_F(JobSessionInfoTest, FourReadsMakeTheReport) {
    AnswerAll();
    const auto info = VELMORA_CALL(IJobSessionScope, GetInfo, TestId(kSession));
    ASSERT_TRUE(info.Ok()) << info.message;
    const pb::BackupJobSession& data = info.value->data();
    EXPECT_EQ(data.id().value(), kSessionId);
    EXPECT_EQ(data.job_name(), "Nightly");
    EXPECT_EQ(data.result(), pb::JR_WARNING);
    // The warning and error lines are joined into one text, each ending with a period, and the
    // bracketed session id is removed from the error line.
    EXPECT_EQ(data.failure_message(), "Slow disk. Job session failed.");
    EXPECT_EQ(data.read_size_bytes(), 10u);
    EXPECT_EQ(data.transferred_size_bytes(), 30);
    EXPECT_EQ(data.repository_id().value(), kRepoId);
    // The default operation info produces BTT_LOCAL_STORAGE.
    EXPECT_EQ(data.repository_type(), pb::BTT_LOCAL_STORAGE);
    EXPECT_EQ(info.value->oib_id().value(), IdText(kOib));
    EXPECT_EQ(info.value->job_details_size(), 3);
    EXPECT_EQ(info.value->retries_info_opt().current_attempt_number(), 2u);
    EXPECT_THAT(Targets(), ElementsAre("GET " + Path(""), "GET " + Path("/progress-details"), "GET " + Path("/logs"),
                                       "GET " + Path("/details")));
    EXPECT_THAT(ScopeRecords(), ElementsAre(std::string("2 GetInfo: Session id: ") + kSessionId));
}

// A read that fails stops GetInfo at that point with a message naming which read failed. A missing
// session means one request; missing details mean four, after an empty log list was accepted.
TEST_F(JobSessionInfoTest, AMissingPartFailsWithItsGetText) {
    Answer("GET", Path(""), 404, AgentError("unknown"));
    auto info = VELMORA_CALL(IJobSessionScope, GetInfo, TestId(kSession));
    EXPECT_EQ(info.code, -1);
    EXPECT_EQ(info.message, std::string("Failed to get job session by id #[{") + kSessionId + "}].");
    EXPECT_EQ(Sent().size(), 1u);

    Forget();
    Answer("GET", Path(""), 200, SessionJson(kSession));
    Answer("GET", Path("/progress-details"), 200, ProgressJson(10, 30));
    Answer("GET", Path("/logs"), 200, nlohmann::json::array());
    Answer("GET", Path("/details"), 404, AgentError("unknown"));
    info = VELMORA_CALL(IJobSessionScope, GetInfo, TestId(kSession));
    EXPECT_EQ(info.code, -1);
    EXPECT_EQ(info.message, std::string("Failed to get job session details by id #[{") + kSessionId + "}].");
    EXPECT_EQ(Sent().size(), 4u);
}

TEST_F(JobSessionInfoTest, WhatCannotBeConvertedFailsTheCall) {
    // The repository type "ExternalRepository" cannot be converted, and it fails the whole report
    // instead of leaving the field unset.
    AnswerAll(Logs(), OperationInfoJson(kRepo, "ExternalRepository"));
    auto info = VELMORA_CALL(IJobSessionScope, GetInfo, TestId(kSession));
    EXPECT_EQ(info.code, -1);
    EXPECT_EQ(info.message, "Unknown backup repository type. ExternalRepository");

    Forget();
    // A null log line fails the call, and the message gives its zero-based position, 1.
    AnswerAll(nlohmann::json::array({LogLineJson("Info", "a"), nullptr}));
    info = VELMORA_CALL(IJobSessionScope, GetInfo, TestId(kSession));
    EXPECT_EQ(info.code, -1);
    EXPECT_EQ(info.message, "The backup agent's answer holds an empty job session log line record at position 1.");
}

// ---- restore and mount sessions ----

TEST_F(JobSessionScopeTest, RestoreSessionsThenMountSessionsWithTheirDetails) {
    // GetRestoreSessions lists the restore sessions, then the mount sessions, each after its own
    // sort request.
    AnswerSort();
    Answer("GET", "/job-sessions", 200,
           nlohmann::json::array({SessionJson(kSession, "Restore", "Finished", 1700000500),
                                  SessionJson(kOtherSession, "Restore", "InProgress", 0)}));
    AnswerSort();
    // The mount session started first: the order is restores, then mounts, whatever the times.
    Answer("GET", "/job-sessions", 200, nlohmann::json::array({SessionJson(kMount, "Mount", "InProgress", 1)}));
    const std::string session = std::string("/job-session/") + kSessionId;
    const std::string other = std::string("/job-session/") + kOtherSessionId;
    const std::string mount = std::string("/job-session/") + kMountId;
    // A progress value at the uint64 maximum tests that the read size keeps all of its bits; see
    // the check on readed_size below.
    Answer("GET", session + "/progress-details", 200, ProgressJson(std::numeric_limits<std::uint64_t>::max(), 300));
    Answer("GET", session + "/details", 200, DetailsJson(kOib, OperationInfoJson(kRepo, "ObjectStorage", "Gated")));
    // For this session both further reads answer 404. The session is kept, with bare fields,
    // rather than failing the list.
    Answer("GET", other + "/progress-details", 404, AgentError("no progress"));
    Answer("GET", other + "/details", 404, AgentError("no details"));
    Answer("GET", mount + "/progress-details", 200, ProgressJson(7, 8));
    // A mount session's details come from /mount-details, not /details.
    Answer("GET", mount + "/mount-details", 200, MountDetailsJson(kOib, OperationInfoJson(kRepo, "Nimbrel")));

    // The usn 12 goes into both list queries, with limit 0 on each.
    const auto listed = VELMORA_CALL(IJobSessionScope, GetRestoreSessions, std::int64_t{12});
    ASSERT_TRUE(listed.Ok()) << listed.message;
    ASSERT_EQ(listed.value->size(), 3u);
    const pb::RestoreSession& restore = (*listed.value)[0];
    EXPECT_EQ(restore.id().value(), kSessionId);
    // Both restore entries expect an end time 3600 s after their start, as the answered sessions
    // give it: 1700000500 becomes 1700004100, and 0 becomes 3600.
    EXPECT_EQ(restore.start_time_utc().seconds(), 1700000500);
    EXPECT_EQ(restore.end_time_utc().seconds(), 1700004100);
    EXPECT_EQ(restore.readed_size(), -1);  // all 64 bits kept
    EXPECT_EQ(restore.transferred_size(), 300);
    EXPECT_EQ(restore.repository_id().value(), kRepoId);
    // The repository type "ObjectStorage" maps to BTT_EXTERNAL_REPOSITORY, and the mode "Gated"
    // maps to OSBM_GATED.
    EXPECT_EQ(restore.repository_type(), pb::BTT_EXTERNAL_REPOSITORY);
    EXPECT_EQ(restore.object_storage_operation_mode(), pb::OSBM_GATED);
    EXPECT_EQ(restore.restore_session_type(), pb::JST_RESTORE);

    // Found by neither further request: identifier, times and type only, no creation-time fallback.
    const pb::RestoreSession& bare = (*listed.value)[1];
    EXPECT_EQ(bare.id().value(), kOtherSessionId);
    EXPECT_EQ(bare.start_time_utc().seconds(), 0);
    EXPECT_EQ(bare.end_time_utc().seconds(), 3600);
    EXPECT_EQ(bare.readed_size(), 0);
    EXPECT_EQ(bare.transferred_size(), 0);
    EXPECT_FALSE(bare.has_repository_id());
    EXPECT_EQ(bare.repository_type(), pb::BTT_NONE);
    EXPECT_EQ(bare.object_storage_operation_mode(), pb::OSBM_UNKNOWN);
    EXPECT_EQ(bare.restore_session_type(), pb::JST_RESTORE);

    const pb::RestoreSession& mounted = (*listed.value)[2];
    EXPECT_EQ(mounted.id().value(), kMountId);
    EXPECT_EQ(mounted.readed_size(), 7);
    EXPECT_EQ(mounted.transferred_size(), 8);
    // The mount's repository type maps to BTT_CLOUD_BACKUP, and with no mode given the mode comes
    // out as OSBM_DIRECT.
    EXPECT_EQ(mounted.repository_type(), pb::BTT_CLOUD_BACKUP);
    EXPECT_EQ(mounted.object_storage_operation_mode(), pb::OSBM_DIRECT);
    EXPECT_EQ(mounted.restore_session_type(), pb::JST_MOUNT);

    // The list queries differ only in type: 2 for restores, then 3 for mounts. Every per-session
    // read follows both lists, in list order.
    const std::string list = "GET /job-sessions?type=";
    const std::string query = "&usn=12&limit=0&" + std::string(kSortQuery);
    EXPECT_THAT(Targets(), ElementsAre(std::string("GET ") + testing_support::kNewestFirstSortPath, list + "2" + query,
                                       std::string("GET ") + testing_support::kNewestFirstSortPath, list + "3" + query,
                                       "GET " + session + "/progress-details", "GET " + session + "/details",
                                       "GET " + other + "/progress-details", "GET " + other + "/details",
                                       "GET " + mount + "/progress-details", "GET " + mount + "/mount-details"));
    EXPECT_THAT(ScopeRecords(), ElementsAre("2 GetRestoreSessions: Usn: 12"));
}

TEST_F(JobSessionScopeTest, NoRestoreSessionsAndTheUsnAtItsLimits) {
    // The two extremes of the signed usn argument: -1 and the int64 maximum.
    for (const std::int64_t usn : {std::int64_t{-1}, std::numeric_limits<std::int64_t>::max()}) {
        SCOPED_TRACE(usn);
        Forget();
        Records("BackupClient_JobSessionScope");
        AnswerSort();
        Answer("GET", "/job-sessions", 200, nlohmann::json::array());
        AnswerSort();
        Answer("GET", "/job-sessions", 200, nlohmann::json::array());
        const auto listed = VELMORA_CALL(IJobSessionScope, GetRestoreSessions, usn);
        ASSERT_TRUE(listed.Ok()) << listed.message;
        EXPECT_TRUE(listed.value->empty());
        // The backup agent's numbers are unsigned: the bits of the signed argument pass unchanged.
        const std::string usnText = usn < 0 ? "18446744073709551615" : "9223372036854775807";
        const auto targets = Targets();
        ASSERT_EQ(targets.size(), 4u);
        EXPECT_EQ(targets[1], "GET /job-sessions?type=2&usn=" + usnText + "&limit=0&" + kSortQuery);
        EXPECT_EQ(targets[3], "GET /job-sessions?type=3&usn=" + usnText + "&limit=0&" + kSortQuery);
        // The record prints the signed value, even though the query carries its unsigned bits.
        EXPECT_THAT(ScopeRecords(), ElementsAre("2 GetRestoreSessions: Usn: " + std::to_string(usn)));
    }
}

// GetRestoreSessions returns all or nothing. A mount list failure after a good restore list leaves
// no per-session reads, so only four requests are sent.
TEST_F(JobSessionScopeTest, RestoreSessionFailures) {
    // The mount list fails after the restore list was read: no partial answer, nothing converted.
    AnswerSort();
    Answer("GET", "/job-sessions", 200, nlohmann::json::array({SessionJson(kSession, "Restore")}));
    AnswerSort();
    Answer("GET", "/job-sessions", 500, AgentError("mount list unavailable"));
    auto listed = VELMORA_CALL(IJobSessionScope, GetRestoreSessions, std::int64_t{0});
    EXPECT_EQ(listed.code, -1);
    EXPECT_THAT(listed.message, HasSubstr("mount list unavailable"));
    EXPECT_EQ(Sent().size(), 4u);

    // A repository type the message cannot carry fails the whole list.
    Forget();
    AnswerSort();
    Answer("GET", "/job-sessions", 200, nlohmann::json::array({SessionJson(kSession, "Restore")}));
    AnswerSort();
    Answer("GET", "/job-sessions", 200, nlohmann::json::array());
    Answer("GET", std::string("/job-session/") + kSessionId + "/progress-details", 200, ProgressJson(1, 2));
    Answer("GET", std::string("/job-session/") + kSessionId + "/details", 200,
           DetailsJson(kOib, OperationInfoJson(kRepo, "ExternalRepository")));
    // One session's unconvertible repository type fails the whole list, as it does in GetInfo.
    listed = VELMORA_CALL(IJobSessionScope, GetRestoreSessions, std::int64_t{0});
    EXPECT_EQ(listed.code, -1);
    EXPECT_EQ(listed.message, "Unknown backup repository type. ExternalRepository");

    // A null entry in either list.
    Forget();
    AnswerSort();
    Answer("GET", "/job-sessions", 200, nlohmann::json::array());
    AnswerSort();
    Answer("GET", "/job-sessions", 200, nlohmann::json::array({nullptr}));
    listed = VELMORA_CALL(IJobSessionScope, GetRestoreSessions, std::int64_t{0});
    EXPECT_EQ(listed.code, -1);
    // The position counts within the failing list, here the mount list, not within the combined
    // result.
    EXPECT_EQ(listed.message, "The backup agent's answer holds an empty job session record at position 0.");
    EXPECT_EQ(Sent().size(), 4u);
}

// ---- stopping a session ----

TEST_F(JobSessionScopeTest, StopSendsTheReasonWithoutForce) {
    // Stop posts to the session's stop path with force false and the caller's reason.
    const std::string path = std::string("/job-session/") + kSessionId + "/stop";
    Answer("POST", path, 200, nullptr);
    auto stopped = VELMORA_CALL(IJobSessionScope, Stop, TestId(kSession), std::string("operator asked"));
    ASSERT_TRUE(stopped.Ok()) << stopped.message;
    EXPECT_TRUE(*stopped.value);
    ExpectOnlyRequest("POST", path, {{"force", false}, {"reason", "operator asked"}});
    EXPECT_THAT(ScopeRecords(),
                ElementsAre(std::string("2 Stop: Session id: ") + kSessionId + ", message: operator asked"));

    Forget();
    Answer("POST", path, 200, nullptr);
    // An empty reason is still sent, as an empty string.
    stopped = VELMORA_CALL(IJobSessionScope, Stop, TestId(kSession), std::string());
    ASSERT_TRUE(stopped.Ok()) << stopped.message;
    EXPECT_TRUE(*stopped.value);
    ExpectOnlyRequest("POST", path, {{"force", false}, {"reason", ""}});
}

// A refused stop is a successful call answering false. Besides the usual record, a level-4 record
// gives the session id and the agent's text.
TEST_F(JobSessionScopeTest, StopThatFailsAnswersFalseAndLogsWhy) {
    const std::string path = std::string("/job-session/") + kSessionId + "/stop";
    Answer("POST", path, 409, AgentError("session already finished"));
    const auto stopped = VELMORA_CALL(IJobSessionScope, Stop, TestId(kSession), std::string("too late"));
    ASSERT_TRUE(stopped.Ok()) << stopped.message;
    EXPECT_FALSE(*stopped.value);
    const auto records = ScopeRecords();
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[0], std::string("2 Stop: Session id: ") + kSessionId + ", message: too late");
    EXPECT_THAT(records[1], ::testing::StartsWith(std::string("4 Stop: Failed to stop "
                                                              "session ") +
                                                  kSessionId + ": "));
    EXPECT_THAT(records[1], HasSubstr("session already finished"));
}

}  // namespace
}  // namespace velmora::backup_client

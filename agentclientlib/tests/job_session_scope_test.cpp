// Job-session lookups, logs, the queue, the logs directory and stopping, against the
// fake backup agent: exact requests, 404 as nothing for lookups only, the Get twins'
// texts, and the answers that fail.
#include <functional>
#include <memory>
#include <ostream>
#include <stdexcept>
#include <string>

#include <gtest/gtest.h>

#include "agentclientlib/exc/RestExceptions.h"
#include "agentclientlib/internal/dto/DtoMapping.h"
#include "agentclientlib/scopes/jobSession/RestJobSessionScope.h"
#include "support/ScopeTest.h"

namespace agentclientlib {
namespace {

namespace dto = internal::dto;

const CUuid kId("{11111111-2222-4333-8444-555555555555}");
const std::string kIdText = "11111111-2222-4333-8444-555555555555";
const std::string kBraced = "{11111111-2222-4333-8444-555555555555}";

const nlohmann::json kOperationInfo = {{"repoId", {{"uuidStr", kBraced}}},
                                       {"repoName", "Repo"},
                                       {"repoType", "LocalStorage"},
                                       {"repoSizeInfo", nullptr},
                                       {"objectStorageOperationMode", "Unknown"}};

const nlohmann::json kLogLine = {{"severity", "Err"},      {"updateUsn", 1}, {"timestampUtc", 2},
                                 {"lastTimestampUtc", 3}, {"cookie", nullptr}, {"text", "failed"}};

class JobSessionScopeTest : public testing::CScopeTest {
protected:
    std::shared_ptr<CRestJobSessionScope> Scope() { return Client().GetJobSessionScope(); }
    static nlohmann::json NotFound() { return {{"type", "NotFound"}, {"message", "unknown"}, {"stackTrace", ""}}; }
};

// ---- lookups and their Get twins ------------------------------------------------------

struct SLookupCase {
    const char* label;
    std::string path;   // raw, as scripted
    std::string target; // with its query
    nlohmann::json answer;
    std::function<bool(CRestJobSessionScope&)> find;  // true: a record came back
    std::function<void(CRestJobSessionScope&)> get;
    std::string getFailure;
};

void PrintTo(const SLookupCase& row, std::ostream* os) { *os << row.label; }

class JobSessionLookup : public JobSessionScopeTest, public ::testing::WithParamInterface<SLookupCase> {};

TEST_P(JobSessionLookup, FoundNotFoundAndFailed) {
    const SLookupCase& row = GetParam();
    Answer("GET", row.path, 200, row.answer);
    EXPECT_TRUE(row.find(*Scope()));
    ExpectOnlyRequest("GET", row.target);

    Answer("GET", row.path, 200, row.answer);
    EXPECT_NO_THROW(row.get(*Scope()));

    Answer("GET", row.path, 404, NotFound());
    EXPECT_FALSE(row.find(*Scope()));
    Answer("GET", row.path, 404, NotFound());
    try {
        row.get(*Scope());
        ADD_FAILURE() << "no failure";
    } catch (const std::runtime_error& e) {
        EXPECT_EQ(std::string(e.what()), row.getFailure);
    }

    Answer("GET", row.path, 500, {{"type", "Internal"}, {"message", "broken"}, {"stackTrace", ""}});
    EXPECT_THROW(row.find(*Scope()), exc::CRestServerError);
    AnswerText("GET", row.path, 200, "null");
    EXPECT_THROW(row.find(*Scope()), dto::ParsingError);
}

const nlohmann::json kSession = {{"id", {{"uuidStr", kBraced}}},
                                 {"usn", 1},
                                 {"jobName", "J"},
                                 {"jobState", "InProgress"},
                                 {"creationTimeUtc", 1},
                                 {"startTimeUtc", 2},
                                 {"endTimeUtc", 0},
                                 {"type", "Mount"},
                                 {"percentCompleted", 50}};

INSTANTIATE_TEST_SUITE_P(
    Calls, JobSessionLookup,
    ::testing::Values(
        SLookupCase{"Find", "/job-session/" + kIdText, "/job-session/" + kIdText, kSession,
                    [](auto& s) { return s.Find(kId) != nullptr; }, [](auto& s) { s.Get(kId); },
                    "Failed to get job session by id #[" + kBraced + "]."},
        SLookupCase{"LastByJobId", "/job-session-last-by", "/job-session-last-by?job-id=" + kIdText, kSession,
                    [](auto& s) { return s.FindLastByJobId(kId) != nullptr; }, [](auto& s) { s.GetLastByJobId(kId); },
                    "Failed to get last job session by job id #[" + kBraced + "]."},
        SLookupCase{"LastByPointId", "/job-session-last-by", "/job-session-last-by?point-id=" + kIdText, kSession,
                    [](auto& s) { return s.FindLastByPointId(kId) != nullptr; },
                    [](auto& s) { s.GetLastByPointId(kId); },
                    "Failed to get last job session by point id #[" + kBraced + "]."},
        SLookupCase{"Logs", "/job-session/" + kIdText + "/logs", "/job-session/" + kIdText + "/logs",
                    nlohmann::json::array({kLogLine}), [](auto& s) { return s.FindLogs(kId) != nullptr; },
                    [](auto& s) { s.GetLogs(kId); }, "Failed to get job session logs by id #[" + kBraced + "]."},
        SLookupCase{"Details", "/job-session/" + kIdText + "/details", "/job-session/" + kIdText + "/details",
                    {{"oibId", nullptr},
                     {"algorithm", "Full"},
                     {"operationInfo", kOperationInfo},
                     {"retriesInfo", {{"isLastAttempt", true}, {"totalAttempts", 1}, {"currentAttempt", 1}}}},
                    [](auto& s) { return s.FindDetails(kId) != nullptr; }, [](auto& s) { s.GetDetails(kId); },
                    "Failed to get job session details by id #[" + kBraced + "]."},
        SLookupCase{"MountDetails", "/job-session/" + kIdText + "/mount-details",
                    "/job-session/" + kIdText + "/mount-details",
                    {{"mountPoint", "/mnt"}, {"oibId", nullptr}, {"operationInfo", kOperationInfo}},
                    [](auto& s) { return s.FindMountDetails(kId) != nullptr; },
                    [](auto& s) { s.GetMountDetails(kId); },
                    "Failed to get job session mount details by id #[" + kBraced + "]."},
        SLookupCase{"ProgressDetails", "/job-session/" + kIdText + "/progress-details",
                    "/job-session/" + kIdText + "/progress-details",
                    {{"sourceProcessingLoad", 1}, {"sourceReadLoad", 2}, {"networkLoad", 3}, {"targetLoad", 4},
                     {"readSizeBytes", 5}, {"processedSizeBytes", 6}, {"transferredSizeBytes", 7},
                     {"processingRateByteInSec", 8}},
                    [](auto& s) { return s.FindProgressDetails(kId) != nullptr; },
                    [](auto& s) { s.GetProgressDetails(kId); },
                    "Failed to get job session progress details by id #[" + kBraced + "]."}),
    [](const auto& info) { return std::string(info.param.label); });

TEST_F(JobSessionScopeTest, FoundRecordsCarryTheAnswer) {
    Answer("GET", "/job-session/" + kIdText, 200, kSession);
    const auto session = Scope()->Get(kId);
    EXPECT_EQ(session->id, kId);
    EXPECT_EQ(session->type, EJobSessionType::Mount);
    EXPECT_EQ(session->percentCompleted, 50);

    Answer("GET", "/job-session/" + kIdText + "/details", 200,
           {{"oibId", {{"uuidStr", kBraced}}},
            {"algorithm", "TransformForeverIncremental"},
            {"operationInfo", kOperationInfo},
            {"retriesInfo", {{"isLastAttempt", false}, {"totalAttempts", 4}, {"currentAttempt", 2}}}});
    const auto details = Scope()->GetDetails(kId);
    EXPECT_EQ(details->algorithm, EOibAlgorithm::TransformForeverIncremental);
    EXPECT_EQ(details->operationInfo.repoType, EBackupRepositoryType::LocalStorage);
    EXPECT_EQ(details->operationInfo.repoSizeInfo, nullptr);
    EXPECT_FALSE(details->retriesInfo.isLastAttempt);
    EXPECT_EQ(details->retriesInfo.totalAttempts, 4u);
    EXPECT_EQ(details->retriesInfo.currentAttempt, 2u);

    // A details answer without its retry counters fails, as a missing nested record does.
    Answer("GET", "/job-session/" + kIdText + "/details", 200,
           {{"algorithm", "Full"}, {"operationInfo", kOperationInfo}});
    try {
        Scope()->FindDetails(kId);
        ADD_FAILURE() << "no failure";
    } catch (const std::runtime_error& e) {
        EXPECT_EQ(std::string(e.what()), "DTO shouldn't be null");
    }
}

TEST_F(JobSessionScopeTest, LogsNotFoundDiffersFromNoLines) {
    const std::string path = "/job-session/" + kIdText + "/logs";
    Answer("GET", path, 404, NotFound());
    EXPECT_EQ(Scope()->FindLogs(kId), nullptr);

    Answer("GET", path, 200, nlohmann::json::array());
    const auto none = Scope()->FindLogs(kId);
    ASSERT_NE(none, nullptr);
    EXPECT_TRUE(none->empty());
    Answer("GET", path, 200, nlohmann::json::array());
    EXPECT_TRUE(Scope()->GetLogs(kId).empty());

    Answer("GET", path, 200, nlohmann::json::array({nullptr, kLogLine}));
    const auto lines = Scope()->GetLogs(kId);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0], nullptr);
    ASSERT_NE(lines[1], nullptr);
    EXPECT_EQ(lines[1]->severity, EJobSessionLogSeverity::Err);
    EXPECT_EQ(lines[1]->text, "failed");
    EXPECT_TRUE(lines[1]->cookie.IsEmpty());

    nlohmann::json noText = kLogLine;
    noText.erase("text");
    Answer("GET", path, 200, nlohmann::json::array({kLogLine, noText}));
    EXPECT_THROW(Scope()->FindLogs(kId), std::runtime_error);
}

TEST_F(JobSessionScopeTest, QueueInAnswerOrderAndANullEntryFails) {
    Answer("GET", "/job-sessions/queue", 200,
           nlohmann::json::array({{{"id", {{"uuidStr", kBraced}}}, {"jobId", nullptr}},
                                  {{"id", nullptr}, {"jobId", {{"uuidStr", kIdText}}}}}));
    const auto queue = Scope()->GetQueue();
    ExpectOnlyRequest("GET", "/job-sessions/queue");
    ASSERT_EQ(queue.size(), 2u);
    EXPECT_EQ(queue.front().id, kId);
    EXPECT_TRUE(queue.front().jobId.IsEmpty());
    EXPECT_TRUE(queue.back().id.IsEmpty());
    EXPECT_EQ(queue.back().jobId, kId);

    Answer("GET", "/job-sessions/queue", 200, nlohmann::json::array());
    EXPECT_TRUE(Scope()->GetQueue().empty());

    Answer("GET", "/job-sessions/queue", 200, nlohmann::json::array({{{"id", nullptr}}, nullptr}));
    try {
        Scope()->GetQueue();
        ADD_FAILURE() << "no failure";
    } catch (const std::runtime_error& e) {
        EXPECT_EQ(std::string(e.what()), "DTO shouldn't be null");
    }
    Answer("GET", "/job-sessions/queue", 404, NotFound());
    EXPECT_THROW(Scope()->GetQueue(), exc::CRestServerError);
}

TEST_F(JobSessionScopeTest, LogsDirIsAJsonString) {
    const std::string path = "/job-session/" + kIdText + "/logs-dir";
    Answer("GET", path, 200, "/var/log/agent/session 1");
    EXPECT_EQ(Scope()->GetLogsDirPath(kId), "/var/log/agent/session 1");
    ExpectOnlyRequest("GET", path);
    AnswerText("GET", path, 200, "/var/log/agent");
    EXPECT_THROW(Scope()->GetLogsDirPath(kId), dto::ParsingError);
    Answer("GET", path, 404, NotFound());
    EXPECT_THROW(Scope()->GetLogsDirPath(kId), exc::CRestServerError);
}

TEST_F(JobSessionScopeTest, StopSendsForceAndReason) {
    const std::string path = "/job-session/" + kIdText + "/stop";
    AnswerText("POST", path, 200, "whatever the agent says");
    Scope()->Stop(kId, true, "");
    const std::string body = R"({"force":true,"reason":""})";
    const auto sent = OnlyRequest();
    ExpectRequest(sent, "POST", path, Token(), nlohmann::json::parse(body), &body);
    EXPECT_EQ(sent.Header("Content-Type"), "application/json");

    Forget();
    AnswerText("POST", path, 200, "");
    Scope()->Stop(kId, false, "Requested by \"admin\"");
    const std::string quoted = R"({"force":false,"reason":"Requested by \"admin\""})";
    ExpectRequest(OnlyRequest(), "POST", path, Token(), nlohmann::json::parse(quoted), &quoted);

    Forget();
    Answer("POST", path, 404, NotFound());
    EXPECT_THROW(Scope()->Stop(kId, false, "r"), exc::CRestServerError);
    Forget();
    EXPECT_THROW(Scope()->Stop(kId, false, std::string("a\0b", 3)), std::invalid_argument);
    EXPECT_TRUE(Sent().empty());
}

}  // namespace
}  // namespace agentclientlib

// Job-session lookups, counts, the queue, logs, details, the logs directory and stopping,
// against the fake backup agent: per operation the exact request, the reading of a
// scripted answer, what 404, other statuses and unreadable answers do; then the Get
// twins' texts and the answers that matter one by one.
#include <cstdint>
#include <functional>
#include <limits>
#include <list>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "agentclientlib/exc/RestExceptions.h"
#include "agentclientlib/scopes/jobSession/RestJobSessionScope.h"
#include "internal/dto/DtoMapping.h"
#include "scopes/jobSession/JobSessionDataConv.h"
#include "support/ScopeTest.h"

namespace agentclientlib {
namespace job_session_scope_test {
namespace {

namespace dto = internal::dto;
using Conv = internal::CJobSessionDataConv;
using Scope = CRestJobSessionScope;
using EStatusRule = testing::EStatusRule;

// The same id is written two ways: bare (ID_BARE) in request paths and query strings, and braced
// (ID_BRACED) in failure texts and in answers the converter writes. kId is built from the bare
// form.
#define ID_BARE "11111111-2222-4333-8444-555555555555"
#define ID_BRACED "{" ID_BARE "}"
const CUuid kId(ID_BARE);

// Answers in the form the converter writes them, so that a record read from one renders
// back to the same text.
#define NIL_ID R"({"uuidStr":"{00000000-0000-0000-0000-000000000000}"})"
// OPERATION_INFO is shared by kDetails and kMountDetails. The negative totalSpace (-1) must come
// back unchanged, so signed sizes are not clamped on reading or rendering.
#define OPERATION_INFO                                                                         \
    R"({"repoId":{"uuidStr":")" ID_BRACED R"("},"repoName":"Repo","repoType":"LocalStorage",)" \
    R"("repoSizeInfo":{"totalSpace":-1,"freeSpace":5},"objectStorageOperationMode":"Gated"})"
// The usn is 2^64−1 and creationTimeUtc is −1, so a session carrying the extremes must render back
// to exactly this text. The nil ids are written braced and all-zero because that is how the
// converter writes them; any other spelling would not round-trip to equal text.
const std::string kSession = R"({"id":{"uuidStr":")" ID_BRACED R"("},"jobId":)" NIL_ID R"(,"pointId":)" NIL_ID
                             R"(,"usn":18446744073709551615,"jobName":"J","jobState":"IsStopping",)"
                             R"("creationTimeUtc":-1,"startTimeUtc":2,"endTimeUtc":0,"type":"Mount",)"
                             R"("retriedSessionId":)" NIL_ID R"(,"percentCompleted":50})";
// kLogLine is a log line with every member present. The missing-member test further down drops
// cookie and text from a copy of it to show the whole answer failing.
const std::string kLogLine = R"({"severity":"Err","updateUsn":1,"timestampUtc":2,"lastTimestampUtc":3,)"
                             R"("cookie":)" NIL_ID R"(,"text":"failed"})";
// The details carry retriesInfo. The case test further down shows that an answer without it is
// refused outright rather than read with defaults.
const std::string kDetails =
    R"({"oibId":)" NIL_ID R"(,"algorithm":"TransformForeverIncremental","operationInfo":)" OPERATION_INFO
    R"(,"retriesInfo":{"isLastAttempt":false,"totalAttempts":4,"currentAttempt":2}})";
// The mount point contains a space. It travels inside the JSON body, so it is expected back
// verbatim, with no percent-encoding.
const std::string kMountDetails =
    R"({"mountPoint":"/mnt/a b","oibId":{"uuidStr":")" ID_BRACED R"("},"operationInfo":)" OPERATION_INFO "}";
// The progress answer mixes negative loads and sizes with both boolean values. Each one must
// survive the read-and-render round trip unchanged.
const std::string kProgress =
    R"({"sourceProcessingLoad":1,"sourceReadLoad":-2,"networkLoad":3,"targetLoad":4,"networkThrottlingEnabled":true,)"
    R"("repositoryThrottlingEnabled":false,"readSizeBytes":5,"processedSizeBytes":-6,"transferredSizeBytes":7,)"
    R"("processingRateByteInSec":8})";

// The result is rendered by converting it back to its DTO and serializing that, so a row's
// expected text can equal its answer text whenever the round trip is exact. A null result renders
// as "empty".
template <class T>
std::string Render(const std::shared_ptr<T>& data) {
    return data ? dto::Serialize(Conv::ToDto(data)) : "empty";
}
// A log list renders as a bracketed, comma-separated list. A null list renders as "empty", and a
// null line inside the list also renders as "empty" through the template.
std::string Render(const std::shared_ptr<Scope::LogMessages>& lines) {
    if (!lines) return "empty";
    std::string text = "[";
    // The text is longer than 1 only once something follows the opening "[", so the first element
    // gets no leading comma. For example, a line then a null gives "[<line>,empty]".
    for (const auto& line : *lines) text += (text.size() > 1 ? "," : "") + Render(line);
    return text + "]";
}
// Each queue entry renders as id/jobId followed by ";", with no brackets. An empty queue therefore
// renders as "".
std::string Render(const std::list<SJobSessionInQueueInfoData>& queue) {
    std::string text;
    for (const auto& entry : queue) text += entry.id.ToStr() + "/" + entry.jobId.ToStr() + ";";
    return text;
}

// On binds each operation lambda to the job-session scope obtained from the client under test.
const auto On = testing::CallsOn([](CRestClient& client) { return client.GetJobSessionScope(); });

// Each row gives a name, a call that turns its result into text, the HTTP method, the exact path,
// the expected request body ("" for none), the scripted answer, the expected text, the status rule
// and, for the Get twins, the failure text. Counts go out as query parameters: Archive is sent as
// its number, "a&b c" as a%26b%20c. A count answer padded with spaces still reads as 4. In the
// queue, a missing or null id reads as the nil id, and a bare id is read and rendered braced. The
// logs-dir answer is a JSON string that is unescaped.
const std::vector<testing::SScopeOp> kOperations = {
    {"Find", On([](Scope& s) { return Render(s.Find(kId)); }), "GET", "/job-session/" ID_BARE, "", kSession, kSession,
     EStatusRule::Finds},
    {"Get", On([](Scope& s) { return Render(s.Get(kId)); }), "GET", "/job-session/" ID_BARE, "", kSession, kSession,
     EStatusRule::Gets, "Failed to get job session by id #[" ID_BRACED "]."},
    {"FindLastByJobId", On([](Scope& s) { return Render(s.FindLastByJobId(kId)); }), "GET",
     "/job-session-last-by?job-id=" ID_BARE, "", kSession, kSession, EStatusRule::Finds},
    {"GetLastByJobId", On([](Scope& s) { return Render(s.GetLastByJobId(kId)); }), "GET",
     "/job-session-last-by?job-id=" ID_BARE, "", kSession, kSession, EStatusRule::Gets,
     "Failed to get last job session by job id #[" ID_BRACED "]."},
    {"FindLastByPointId", On([](Scope& s) { return Render(s.FindLastByPointId(kId)); }), "GET",
     "/job-session-last-by?point-id=" ID_BARE, "", kSession, kSession, EStatusRule::Finds},
    {"GetLastByPointId", On([](Scope& s) { return Render(s.GetLastByPointId(kId)); }), "GET",
     "/job-session-last-by?point-id=" ID_BARE, "", kSession, kSession, EStatusRule::Gets,
     "Failed to get last job session by point id #[" ID_BRACED "]."},
    // A null line keeps its place.
    {"FindLogs", On([](Scope& s) { return Render(s.FindLogs(kId)); }), "GET", "/job-session/" ID_BARE "/logs", "",
     "[" + kLogLine + ",null]", "[" + kLogLine + ",empty]", EStatusRule::Finds},
    {"GetLogs", On([](Scope& s) { return Render(std::make_shared<Scope::LogMessages>(s.GetLogs(kId))); }), "GET",
     "/job-session/" ID_BARE "/logs", "", "[" + kLogLine + "]", "[" + kLogLine + "]", EStatusRule::Gets,
     "Failed to get job session logs by id #[" ID_BRACED "]."},
    {"FindDetails", On([](Scope& s) { return Render(s.FindDetails(kId)); }), "GET", "/job-session/" ID_BARE "/details",
     "", kDetails, kDetails, EStatusRule::Finds},
    {"GetDetails", On([](Scope& s) { return Render(s.GetDetails(kId)); }), "GET", "/job-session/" ID_BARE "/details",
     "", kDetails, kDetails, EStatusRule::Gets, "Failed to get job session details by id #[" ID_BRACED "]."},
    {"FindMountDetails", On([](Scope& s) { return Render(s.FindMountDetails(kId)); }), "GET",
     "/job-session/" ID_BARE "/mount-details", "", kMountDetails, kMountDetails, EStatusRule::Finds},
    {"GetMountDetails", On([](Scope& s) { return Render(s.GetMountDetails(kId)); }), "GET",
     "/job-session/" ID_BARE "/mount-details", "", kMountDetails, kMountDetails, EStatusRule::Gets,
     "Failed to get job session mount details by id #[" ID_BRACED "]."},
    {"FindProgressDetails", On([](Scope& s) { return Render(s.FindProgressDetails(kId)); }), "GET",
     "/job-session/" ID_BARE "/progress-details", "", kProgress, kProgress, EStatusRule::Finds},
    {"GetProgressDetails", On([](Scope& s) { return Render(s.GetProgressDetails(kId)); }), "GET",
     "/job-session/" ID_BARE "/progress-details", "", kProgress, kProgress, EStatusRule::Gets,
     "Failed to get job session progress details by id #[" ID_BRACED "]."},
    // Counts: one request each, no sort order.
    {"GetNumber", On([](Scope& s) { return std::to_string(s.GetNumber(5)); }), "GET", "/job-sessions/number?usn=5", "",
     "18446744073709551615", "18446744073709551615"},
    {"GetNumberByType", On([](Scope& s) { return std::to_string(s.GetNumberByType(EJobSessionType::Archive, 1)); }),
     "GET", "/job-sessions/number?type=8&usn=1", "", "0", "0"},
    {"GetNumberByJobName", On([](Scope& s) { return std::to_string(s.GetNumberByJobName("a&b c", 2)); }), "GET",
     "/job-sessions/number?job-name=a%26b%20c&usn=2", "", "3", "3"},
    // An empty name is no filter: its key is left out.
    {"GetNumberByEmptyJobName", On([](Scope& s) { return std::to_string(s.GetNumberByJobName("", 2)); }), "GET",
     "/job-sessions/number?usn=2", "", "3", "3"},
    {"GetNumberFromTime", On([](Scope& s) { return std::to_string(s.GetNumberFromTime(-7)); }), "GET",
     "/job-sessions/number?from-time-utc=-7", "", " 4 ", "4"},
    {"GetQueue", On([](Scope& s) { return Render(s.GetQueue()); }), "GET", "/job-sessions/queue", "",
     R"([{"id":{"uuidStr":")" ID_BRACED R"("},"jobId":null},{"jobId":{"uuidStr":")" ID_BARE R"("}}])",
     ID_BRACED "/{00000000-0000-0000-0000-000000000000};{00000000-0000-0000-0000-000000000000}/" ID_BRACED ";"},
    {"GetLogsDirPath", On([](Scope& s) { return s.GetLogsDirPath(kId); }), "GET", "/job-session/" ID_BARE "/logs-dir",
     "", R"("/var/log/agent/s \"1\"")", R"(/var/log/agent/s "1")"},
    {"Stop", On([](Scope& s) { s.Stop(kId, true, "asked by \"admin\""); }), "POST", "/job-session/" ID_BARE "/stop",
     R"({"force":true,"reason":"asked by \"admin\""})", "whatever", "done", EStatusRule::Throws, "", false},
};

// The fixture adds nothing to CScopeOpTest; it only gives the table's tests their own suite name.
class JobSessionScopeTest : public testing::CScopeOpTest {};

// The table-driven tests are generated from the rows of kOperations under the JobSessionScopeTest
// fixture.
AGENTCLIENTLIB_SCOPE_OP_TESTS(JobSessionScopeTest, kOperations)

// ---- particular answers and failures ------------------------------------------------------

class JobSessionScopeCases : public testing::CScopeTest {
protected:
    // The scope comes from the fixture's client and is dereferenced without a null check.
    Scope& Sessions() { return *Client().GetJobSessionScope(); }
};

// An empty list and a 404 are different outcomes. With "[]", FindLogs gives a non-null empty list
// and GetLogs an empty one. With 404, FindLogs gives nullptr and GetLogs throws. An answer is
// scripted before every call.
TEST_F(JobSessionScopeCases, LogsNotFoundDiffersFromNoLines) {
    const std::string path = "/job-session/" ID_BARE "/logs";
    AnswerText("GET", path, 200, "[]");
    const auto none = Sessions().FindLogs(kId);
    ASSERT_NE(none, nullptr);
    EXPECT_TRUE(none->empty());
    AnswerText("GET", path, 200, "[]");
    EXPECT_TRUE(Sessions().GetLogs(kId).empty());

    AnswerText("GET", path, 404, "");
    EXPECT_EQ(Sessions().FindLogs(kId), nullptr);
    AnswerText("GET", path, 404, "");
    EXPECT_THROW(Sessions().GetLogs(kId), std::runtime_error);
}

// A single unreadable element fails the whole call; no partial list is returned. The second log
// line lacks cookie and text, and the error is the converter's null-String text.
TEST_F(JobSessionScopeCases, OneBadElementFailsTheWholeAnswer) {
    const std::string logs = "/job-session/" ID_BARE "/logs";
    AnswerText("GET", logs, 200,
               "[" + kLogLine + R"(,{"severity":"Info","updateUsn":1,"timestampUtc":2,"lastTimestampUtc":3}])");
    try {
        Sessions().FindLogs(kId);
        ADD_FAILURE() << "no failure";
    } catch (const std::runtime_error& e) {
        EXPECT_EQ(std::string(e.what()), "Can't get value from null-pointer to DTO String.");
    }
    // A null entry of the queue is refused rather than handed on.
    AnswerText("GET", "/job-sessions/queue", 200, R"([{"id":null},null])");
    try {
        Sessions().GetQueue();
        ADD_FAILURE() << "no failure";
    } catch (const std::runtime_error& e) {
        EXPECT_EQ(std::string(e.what()), "DTO shouldn't be null");
    }
    // Details without their retry counters.
    AnswerText("GET", "/job-session/" ID_BARE "/details", 200,
               R"({"algorithm":"Full","operationInfo":)" OPERATION_INFO "}");
    try {
        Sessions().FindDetails(kId);
        ADD_FAILURE() << "no failure";
    } catch (const std::runtime_error& e) {
        EXPECT_EQ(std::string(e.what()), "DTO shouldn't be null");
    }
}

// Each body fails with ParsingError: a negative number, a fraction, a quoted number, trailing
// text, 2^64 (one past the largest count), a boolean, an array and an object. So a count is
// accepted only as one bare JSON integer in range.
TEST_F(JobSessionScopeCases, CountIsExactlyOneJsonIntegerInRange) {
    for (const char* body : {"-1", "1.5", "\"5\"", "5 x", "18446744073709551616", "true", "[5]", "{}"}) {
        SCOPED_TRACE(body);
        AnswerText("GET", "/job-sessions/number", 200, body);
        EXPECT_THROW(Sessions().GetNumber(0), dto::ParsingError);
    }
}

// An unquoted path is not a JSON string, so reading it fails instead of returning the raw text.
TEST_F(JobSessionScopeCases, LogsDirMustBeAJsonString) {
    AnswerText("GET", "/job-session/" ID_BARE "/logs-dir", 200, "/var/log/agent");
    EXPECT_THROW(Sessions().GetLogsDirPath(kId), dto::ParsingError);
}

// An empty reason is still sent, as "reason":"". That differs from an empty job name, which drops
// its query key.
TEST_F(JobSessionScopeCases, StopWithAnEmptyReasonAndWithANulInIt) {
    const std::string path = "/job-session/" ID_BARE "/stop";
    AnswerText("POST", path, 200, "");
    Sessions().Stop(kId, false, "");
    const std::string body = R"({"force":false,"reason":""})";
    ExpectRequest(OnlyRequest(), "POST", path, Token(), nlohmann::json::parse(body), &body);

    // Forget clears what was recorded, so that Sent() afterwards reflects only the second call. A
    // reason holding a NUL byte throws invalid_argument before any request goes out.
    Forget();
    EXPECT_THROW(Sessions().Stop(kId, true, std::string("a\0b", 3)), std::invalid_argument);
    EXPECT_TRUE(Sent().empty());
}

#undef OPERATION_INFO
#undef NIL_ID
#undef ID_BRACED
#undef ID_BARE

}  // namespace
}  // namespace job_session_scope_test
}  // namespace agentclientlib

// Job-session lists against the fake backup agent: the exact query of each call, the
// sort-order request before every list, and what fails before anything, or anything
// more, is sent.
#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <ostream>
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "agentclientlib/exc/RestExceptions.h"
#include "agentclientlib/scopes/jobSession/RestJobSessionScope.h"
#include "internal/dto/DtoMapping.h"
#include "support/ScopeTest.h"

namespace agentclientlib {
namespace job_session_list_scope_test {
namespace {

namespace dto = internal::dto;
using Sessions = CRestJobSessionScope::Sessions;

// The ids are built from braced text, but each expected query uses the bare text constants below,
// so a list sends a job, point or session id without braces.
const CUuid kJob("{aaaaaaaa-bbbb-4ccc-8ddd-eeeeeeeeeeee}");
const CUuid kOlder("{01234567-89ab-4cde-8f01-23456789abcd}");
const CUuid kPoint("{0f8fad5b-d9cb-469f-a165-70867728950e}");
const std::string kJobText = "aaaaaaaa-bbbb-4ccc-8ddd-eeeeeeeeeeee";
const std::string kOlderText = "01234567-89ab-4cde-8f01-23456789abcd";
const std::string kPointText = "0f8fad5b-d9cb-469f-a165-70867728950e";

// A session with every field a list entry is given here; ListAnswersThatFailTheWholeList removes
// "usn" from it to make one entry fail, and "Finished" is expected to come back as
// EJobSessionState::Finished.
const nlohmann::json kSession = {{"id", {{"uuidStr", "{11111111-2222-4333-8444-555555555555}"}}},
                                 {"jobId", {{"uuidStr", "{aaaaaaaa-bbbb-4ccc-8ddd-eeeeeeeeeeee}"}}},
                                 {"usn", 9},
                                 {"jobName", "Nightly"},
                                 {"jobState", "Finished"},
                                 {"creationTimeUtc", 1},
                                 {"startTimeUtc", 2},
                                 {"endTimeUtc", 3},
                                 {"type", "Backup"},
                                 {"percentCompleted", 100}};

// For example, SortPath("Asc") gives "/enums/db-sort-type/Asc/to-str", the request each list sends
// first to turn its sort value into the text of its sort key.
std::string SortPath(const char* name) { return std::string("/enums/db-sort-type/") + name + "/to-str"; }

class JobSessionListTest : public testing::CScopeTest {
protected:
    std::shared_ptr<CRestJobSessionScope> Scope() { return Client().GetJobSessionScope(); }

    // Answer sends the text as a JSON string, so "a&b c" goes as "\"a&b c\""; the bare text that
    // AnswerText sends fails to parse, as FailedSortRequestSendsNoList shows.
    void AnswerSort(const char* name, const std::string& text) { Answer("GET", SortPath(name), 200, text); }
};

// ---- lists ------------------------------------------------------------------------------

struct SListCase {
    const char* label;
    // Each row picks its own method, overload and arguments, so one test body checks every list
    // call.
    std::function<Sessions(CRestJobSessionScope&)> call;
    const char* sortName;  // the wire name in the sort request's path
    std::string query;     // of "/job-sessions", the sort text excluded
};

// gtest prints a failing row by this label instead of by the row's bytes.
void PrintTo(const SListCase& row, std::ostream* os) { *os << row.label; }

class JobSessionListQuery : public JobSessionListTest, public ::testing::WithParamInterface<SListCase> {};

// The sort text "a&b c" comes back percent-encoded as "a%26b%20c" and is appended after the row's
// query, so the sort key always comes last.
TEST_P(JobSessionListQuery, AsksForTheSortTextThenSendsTheListQuery) {
    const SListCase& row = GetParam();
    // A sort text that needs encoding.
    AnswerSort(row.sortName, "a&b c");
    // The null in the answer must stay as a null pointer at its own index rather than being
    // dropped or failing the list.
    Answer("GET", "/job-sessions", 200, nlohmann::json::array({kSession, nullptr}));
    const Sessions sessions = row.call(*Scope());
    ASSERT_EQ(sessions.size(), 2u);
    ASSERT_NE(sessions[0], nullptr);
    EXPECT_EQ(sessions[0]->jobName, "Nightly");
    EXPECT_EQ(sessions[0]->jobState, EJobSessionState::Finished);
    EXPECT_EQ(sessions[1], nullptr);  // a null entry keeps its place

    // Exactly two requests go out, in this order, and both carry the login token: the sort
    // request, then the list.
    const auto sent = Sent();
    ASSERT_EQ(sent.size(), 2u);
    ExpectRequest(sent[0], "GET", SortPath(row.sortName), Token());
    ExpectRequest(sent[1], "GET", "/job-sessions?" + row.query + "&sort=a%26b%20c", Token());
}

// The rows pin the key order: the filter first, then usn or from-time-utc, then limit. Each
// overload without a limit sends limit=0. Types go as numbers, Restore as 2 and Archive as 8.
INSTANTIATE_TEST_SUITE_P(
    Calls, JobSessionListQuery,
    ::testing::Values(
        SListCase{"FindAll", [](auto& s) { return s.FindAll(5, 7, EDbSortType::Asc); }, "Asc", "usn=7&limit=5"},
        SListCase{"FindAllNoLimit", [](auto& s) { return s.FindAll(7, EDbSortType::Desc); }, "Desc", "usn=7&limit=0"},
        SListCase{"FindAllByType",
                  [](auto& s) { return s.FindAllByType(EJobSessionType::Restore, 10, 3, EDbSortType::Off); }, "Off",
                  "type=2&usn=3&limit=10"},
        SListCase{"FindAllByTypeNoLimit",
                  [](auto& s) { return s.FindAllByType(EJobSessionType::Archive, 0, EDbSortType::Asc); }, "Asc",
                  "type=8&usn=0&limit=0"},
        SListCase{"FindAllByJobId", [](auto& s) { return s.FindAllByJobId(kJob, 1, 2, EDbSortType::Asc); }, "Asc",
                  "job-id=" + kJobText + "&usn=2&limit=1"},
        SListCase{"FindAllByJobIdNoLimit", [](auto& s) { return s.FindAllByJobId(kJob, 2, EDbSortType::Asc); }, "Asc",
                  "job-id=" + kJobText + "&usn=2&limit=0"},
        SListCase{"FindNOlderByJobId", [](auto& s) { return s.FindNOlderByJobId(kJob, kOlder, 4, EDbSortType::Desc); },
                  "Desc", "job-id=" + kJobText + "&older-than-id=" + kOlderText + "&limit=4"},
        SListCase{"FindNOlderByJobIdNoLimit",
                  [](auto& s) { return s.FindNOlderByJobId(kJob, kOlder, EDbSortType::Desc); }, "Desc",
                  "job-id=" + kJobText + "&older-than-id=" + kOlderText + "&limit=0"},
        SListCase{"FindAllByRetriedSessionId",
                  [](auto& s) { return s.FindAllByRetriedSessionId(kOlder, 6, -5, EDbSortType::Asc); }, "Asc",
                  "retried-session-id=" + kOlderText + "&from-time-utc=-5&limit=6"},
        SListCase{"FindAllByRetriedSessionIdNoLimit",
                  [](auto& s) {
                      // The smallest int64 goes as its full signed decimal,
                      // "-9223372036854775808", with nothing clamped or wrapped.
                      return s.FindAllByRetriedSessionId(kOlder, std::numeric_limits<std::int64_t>::min(),
                                                         EDbSortType::Asc);
                  },
                  "Asc", "retried-session-id=" + kOlderText + "&from-time-utc=-9223372036854775808&limit=0"},
        SListCase{"FindAllByJobName",
                  [](auto& s) { return s.FindAllByJobName("Nightly & co/1?x=#%", 3, 4, EDbSortType::Asc); }, "Asc",
                  "job-name=Nightly%20%26%20co%2F1%3Fx%3D%23%25&usn=4&limit=3"},
        // An empty name is no filter: the key is left out.
        SListCase{"FindAllByEmptyJobName", [](auto& s) { return s.FindAllByJobName("", 4, EDbSortType::Asc); }, "Asc",
                  "usn=4&limit=0"},
        SListCase{"FindAllFromTime", [](auto& s) { return s.FindAllFromTime(-1, 9, EDbSortType::Asc); }, "Asc",
                  "from-time-utc=-1&limit=9"},
        SListCase{"FindAllFromTimeNoLimit", [](auto& s) { return s.FindAllFromTime(1700000000, EDbSortType::Off); },
                  "Off", "from-time-utc=1700000000&limit=0"},
        SListCase{"FindAllByPointId",
                  [](auto& s) {
                      // The largest uint64, given as both usn and limit, goes unsigned as
                      // "18446744073709551615" in both keys.
                      return s.FindAllByPointId(kPoint, std::numeric_limits<std::uint64_t>::max(),
                                                std::numeric_limits<std::uint64_t>::max(), EDbSortType::Desc);
                  },
                  "Desc", "point-id=" + kPointText + "&usn=18446744073709551615&limit=18446744073709551615"},
        SListCase{"FindAllByPointIdNoLimit", [](auto& s) { return s.FindAllByPointId(kPoint, 0, EDbSortType::Asc); },
                  "Asc", "point-id=" + kPointText + "&usn=0&limit=0"}),
    [](const auto& info) { return std::string(info.param.label); });

// A sort text with nothing to encode is sent as it is. An empty one drops the sort key altogether,
// leaving "usn=2&limit=1". Forget clears what was recorded, so the second half again counts
// exactly two requests.
TEST_F(JobSessionListTest, PlainSortTextGoesAsItIsAndAnEmptyOneIsLeftOut) {
    AnswerSort("Asc", "creationTimeUtc.asc");
    Answer("GET", "/job-sessions", 200, nlohmann::json::array());
    EXPECT_TRUE(Scope()->FindAll(1, 2, EDbSortType::Asc).empty());
    ASSERT_EQ(Sent().size(), 2u);
    EXPECT_EQ(Sent()[1].target, "/job-sessions?usn=2&limit=1&sort=creationTimeUtc.asc");

    // Without this, Sent() would still hold the first call's two requests and the size check below
    // would fail.
    Forget();
    AnswerSort("Off", "");
    Answer("GET", "/job-sessions", 200, nlohmann::json::array());
    Scope()->FindAll(1, 2, EDbSortType::Off);
    ASSERT_EQ(Sent().size(), 2u);
    EXPECT_EQ(Sent()[1].target, "/job-sessions?usn=2&limit=1");
}

// A 500 answer to the sort request throws CRestServerError carrying the body's message, and no
// list request follows it; ExpectOnlyRequest checks that the sort request was the only one sent.
TEST_F(JobSessionListTest, FailedSortRequestSendsNoList) {
    Answer("GET", SortPath("Desc"), 500, {{"type", "Internal"}, {"message", "no sort"}, {"stackTrace", ""}});
    try {
        Scope()->FindAllByJobId(kJob, 1, 2, EDbSortType::Desc);
        ADD_FAILURE() << "no failure";
    } catch (const exc::CRestServerError& e) {
        EXPECT_EQ(e.GetMessage(), "no sort");
    }
    ExpectOnlyRequest("GET", SortPath("Desc"));

    Forget();
    // A sort answer that is not a JSON string throws dto::ParsingError, and again only the sort
    // request goes out.
    AnswerText("GET", SortPath("Asc"), 200, "Asc");  // not a JSON string
    EXPECT_THROW(Scope()->FindAll(1, 2, EDbSortType::Asc), dto::ParsingError);
    ExpectOnlyRequest("GET", SortPath("Asc"));
}

// Bad input fails before any request, the sort request included, so Sent() stays empty after all
// three calls.
TEST_F(JobSessionListTest, NothingIsSentForAnUnsupportedTypeOrANameWithNul) {
    try {
        Scope()->FindAllByType(static_cast<EJobSessionType>(9), 1, 2, EDbSortType::Asc);
        ADD_FAILURE() << "no failure";
    } catch (const exc::CRestApiException& e) {
        // The message quotes the rejected number in brackets, here 9.
        EXPECT_EQ(e.GetMessage(), "Unsupported job session type: [9].");
    }
    // The length 3 keeps the embedded NUL in the name; such a name throws std::invalid_argument
    // instead of being encoded or cut short.
    EXPECT_THROW(Scope()->FindAllByJobName(std::string("a\0b", 3), 1, EDbSortType::Asc), std::invalid_argument);
    // Nor for a count.
    EXPECT_THROW(Scope()->GetNumberByType(static_cast<EJobSessionType>(-1), 1), exc::CRestApiException);
    EXPECT_TRUE(Sent().empty());
}

TEST_F(JobSessionListTest, ListAnswersThatFailTheWholeList) {
    // 404 is an error for a list, never an empty one.
    AnswerSort("Asc", "s");
    // A list answered with 404 throws CRestServerError; it is never read as an empty list.
    Answer("GET", "/job-sessions", 404, {{"type", "NotFound"}, {"message", "no job"}, {"stackTrace", ""}});
    EXPECT_THROW(Scope()->FindAllByJobId(kJob, 1, EDbSortType::Asc), exc::CRestServerError);

    // One entry without "usn" fails the whole list with this runtime_error, even though the entry
    // before it is whole.
    nlohmann::json noUsn = kSession;
    noUsn.erase("usn");
    AnswerSort("Asc", "s");
    Answer("GET", "/job-sessions", 200, nlohmann::json::array({kSession, noUsn}));
    try {
        Scope()->FindAll(1, EDbSortType::Asc);
        ADD_FAILURE() << "no failure";
    } catch (const std::runtime_error& e) {
        EXPECT_EQ(std::string(e.what()), "Can't get value from nullptr pointer");
    }

    // A null body, an empty body, an object instead of an array, and an entry holding only a
    // lowercase state each throw dto::ParsingError. SCOPED_TRACE names the body that failed.
    for (const char* body : {"null", "", "{}", R"([{"jobState":"finished"}])"}) {
        SCOPED_TRACE(body);
        AnswerSort("Asc", "s");
        AnswerText("GET", "/job-sessions", 200, body);
        EXPECT_THROW(Scope()->FindAll(1, EDbSortType::Asc), dto::ParsingError);
    }
}

}  // namespace
}  // namespace job_session_list_scope_test
}  // namespace agentclientlib

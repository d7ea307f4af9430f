// Restore point scope against the fake backup agent: every operation's request, the
// reading of its answer, 404 as nothing (single points) or as an error (lists, Export),
// and the texts of the Get twins.
#include <functional>
#include <memory>
#include <ostream>
#include <stdexcept>
#include <string>

#include <gtest/gtest.h>

#include "agentclientlib/RestClient.h"
#include "agentclientlib/exc/RestExceptions.h"
#include "agentclientlib/internal/dto/DtoMapping.h"
#include "agentclientlib/scopes/point/RestPointScope.h"
#include "support/PlaceIds.h"
#include "support/ScopeTest.h"

namespace point_scope_test {
using namespace agentclientlib;
namespace dto = agentclientlib::internal::dto;
using agentclientlib::testing::Bare;
using agentclientlib::testing::kBackupServerId;
using agentclientlib::testing::kNimbrelId;
using agentclientlib::testing::kRepoId;

namespace {

const CUuid kId("{0a0a0a0a-1111-4222-8333-444444444444}");
const CUuid kBackup("{cccccccc-1111-4222-8333-666666666666}");

const char* const kPointBody =
    R"({"id":{"uuidStr":"{0a0a0a0a-1111-4222-8333-444444444444}"},"backupId":{"uuidStr":"{cccccccc-1111-4222-8333-666666666666}"},)"
    R"("no":4,"type":"Normal","algorithm":"Incremental","isLongTermArchived":true})";

using PointFn = std::function<std::shared_ptr<SPointData>(CRestPointScope&)>;

struct SFindRow {
    const char* name;
    PointFn find;
    PointFn get;
    const char* path;
    std::string query;
    std::string missing;  // the Get twin's text on 404
};

void PrintTo(const SFindRow& row, std::ostream* os) { *os << row.name; }

std::vector<SFindRow> FindRows() {
    const std::string id = kId.ToStr();
    const std::string fromRepo = "] from repository id #[" + kRepoId.ToStr() + "].";
    return {
        {"Find", [](auto& s) { return s.Find(kId); }, [](auto& s) { return s.Get(kId); }, "/point",
         "id=" + Bare(kId), "Failed to get point by id #[" + id + "]."},
        {"FindFromRepo", [](auto& s) { return s.FindFromRepo(kRepoId, kId); },
         [](auto& s) { return s.GetFromRepo(kRepoId, kId); }, "/point", "repo-id=" + Bare(kRepoId) + "&id=" + Bare(kId),
         "Failed to get point by id #[" + id + fromRepo},
        {"FindPrevious", [](auto& s) { return s.FindPrevious(kId); }, [](auto& s) { return s.GetPrevious(kId); },
         "/point/prev", "id=" + Bare(kId), "Failed to get previous point for point #[" + id + "]."},
        {"FindPreviousFromRepo", [](auto& s) { return s.FindPreviousFromRepo(kRepoId, kId); },
         [](auto& s) { return s.GetPreviousFromRepo(kRepoId, kId); }, "/point/prev",
         "repo-id=" + Bare(kRepoId) + "&id=" + Bare(kId), "Failed to get previous point for point #[" + id + fromRepo},
        {"FindNext", [](auto& s) { return s.FindNext(kId); }, [](auto& s) { return s.GetNext(kId); }, "/point/next",
         "id=" + Bare(kId), "Failed to get next point for point #[" + id + "]."},
        {"FindNextFromRepo", [](auto& s) { return s.FindNextFromRepo(kRepoId, kId); },
         [](auto& s) { return s.GetNextFromRepo(kRepoId, kId); }, "/point/next",
         "repo-id=" + Bare(kRepoId) + "&id=" + Bare(kId), "Failed to get next point for point #[" + id + fromRepo},
        {"FindLastByBackupIdFromRepo", [](auto& s) { return s.FindLastByBackupIdFromRepo(kRepoId, kBackup); },
         [](auto& s) { return s.GetLastByBackupIdFromRepo(kRepoId, kBackup); }, "/point",
         "repo-id=" + Bare(kRepoId) + "&last-by-backup-id=" + Bare(kBackup),
         "Failed to get last point for backup #[" + kBackup.ToStr() + fromRepo},
    };
}

class PointFindTest : public agentclientlib::testing::CScopeTest,
                      public ::testing::WithParamInterface<SFindRow> {
protected:
    CRestPointScope& Scope() { return *Client().GetPointScope(); }
    std::string Target() const { return std::string(GetParam().path) + "?" + GetParam().query; }
};

TEST_P(PointFindTest, ReadsThePoint) {
    const auto& row = GetParam();
    AnswerText("GET", row.path, 200, kPointBody);
    const auto point = row.find(Scope());
    ExpectOnlyRequest("GET", Target());
    ASSERT_TRUE(point);
    EXPECT_EQ(point->id, kId);
    EXPECT_EQ(point->backupId, kBackup);
    EXPECT_EQ(point->no, 4);
    EXPECT_EQ(point->type, EPointType::Normal);
    EXPECT_EQ(point->algorithm, EPointAlgorithm::Incremental);
    EXPECT_TRUE(point->isLongTermArchived);

    Forget();
    AnswerText("GET", row.path, 200, kPointBody);
    EXPECT_EQ(row.get(Scope())->id, kId);
    ExpectOnlyRequest("GET", Target());
}

TEST_P(PointFindTest, NotFoundIsNothingAndTheTwinThrows) {
    const auto& row = GetParam();
    Answer("GET", row.path, 404, {{"type", "NotFound"}, {"message", "no point"}, {"stackTrace", ""}});
    EXPECT_FALSE(row.find(Scope()));
    ExpectOnlyRequest("GET", Target());
    try {
        row.get(Scope());
        ADD_FAILURE() << "no failure";
    } catch (const exc::CRestApiException& e) {
        ADD_FAILURE() << "server error: " << e.what();
    } catch (const std::runtime_error& e) {
        EXPECT_EQ(std::string(e.what()), row.missing);
    }
    // The 404 itself is not logged as an error.
    EXPECT_FALSE(Log()->Contains("no point"));
}

TEST_P(PointFindTest, OtherAnswersFail) {
    const auto& row = GetParam();
    Answer("GET", row.path, 500, {{"type", "Internal"}, {"message", "disk on fire"}, {"stackTrace", ""}});
    try {
        row.find(Scope());
        ADD_FAILURE() << "no failure";
    } catch (const exc::CRestServerError& e) {
        EXPECT_EQ(e.code().value(), 500);
        EXPECT_EQ(e.GetMessage(), "disk on fire");
        EXPECT_EQ(e.GetType(), "Internal");
    }
    AnswerText("GET", row.path, 200, "null");
    EXPECT_THROW(row.get(Scope()), dto::ParsingError);
    AnswerText("GET", row.path, 204, "");
    EXPECT_THROW(row.find(Scope()), exc::CRestServerError);
    AnswerText("GET", row.path, 200, R"({"type":"Basic","algorithm":"_number"})");
    EXPECT_THROW(row.find(Scope()), exc::CRestApiException);
}

INSTANTIATE_TEST_SUITE_P(Points, PointFindTest, ::testing::ValuesIn(FindRows()),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- lists ------------------------------------------------------------------------

using ListFn = std::function<std::vector<std::shared_ptr<SPointData>>(CRestPointScope&, bool)>;

struct SListRow {
    const char* name;
    ListFn list;
    std::string placeQuery;  // before "backup-id"
};

void PrintTo(const SListRow& row, std::ostream* os) { *os << row.name; }

class PointListTest : public agentclientlib::testing::CScopeTest,
                      public ::testing::WithParamInterface<SListRow> {
protected:
    CRestPointScope& Scope() { return *Client().GetPointScope(); }
};

TEST_P(PointListTest, SendsThePlaceTheBackupAndTheSortFlag) {
    const auto& row = GetParam();
    for (bool sort : {true, false}) {
        Forget();
        AnswerText("GET", "/points", 200, std::string("[") + kPointBody + ",null,{}]");
        const auto points = row.list(Scope(), sort);
        ExpectOnlyRequest("GET", "/points?" + row.placeQuery + "backup-id=" + Bare(kBackup) +
                                     "&sort=" + (sort ? "true" : "false"));
        ASSERT_EQ(points.size(), 3u);
        EXPECT_EQ(points[0]->id, kId);
        EXPECT_FALSE(points[1]);  // a null element keeps its place
        EXPECT_EQ(points[2]->type, EPointType::Basic);
    }
    AnswerText("GET", "/points", 200, "[]");
    EXPECT_TRUE(row.list(Scope(), true).empty());
}

TEST_P(PointListTest, NotFoundAndNullAreErrors) {
    const auto& row = GetParam();
    EXPECT_THROW(row.list(Scope(), true), exc::CRestServerError);  // unscripted: 404
    AnswerText("GET", "/points", 200, "null");
    EXPECT_THROW(row.list(Scope(), true), dto::ParsingError);
    AnswerText("GET", "/points", 200, kPointBody);
    EXPECT_THROW(row.list(Scope(), true), dto::ParsingError);
}

INSTANTIATE_TEST_SUITE_P(
    Points, PointListTest,
    ::testing::Values(
        SListRow{"FindAllByBackupId", [](auto& s, bool sort) { return s.FindAllByBackupId(kBackup, sort); }, ""},
        SListRow{"FindAllFromRepoByBackupId",
                 [](auto& s, bool sort) { return s.FindAllFromRepoByBackupId(kRepoId, kBackup, sort); },
                 "repo-id=" + Bare(kRepoId) + "&"},
        SListRow{"FindAllFromBackupServerByBackupId",
                 [](auto& s, bool sort) { return s.FindAllFromBackupServerByBackupId(kBackupServerId, kBackup, sort); },
                 "backup-server-id=" + Bare(kBackupServerId) + "&"},
        SListRow{"FindAllFromNimbrelByBackupId",
                 [](auto& s, bool sort) { return s.FindAllFromNimbrelByBackupId(kNimbrelId, kBackup, sort); },
                 "nimbrel-id=" + Bare(kNimbrelId) + "&"}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- export -----------------------------------------------------------------------

using PointScopeTest = agentclientlib::testing::CScopeTest;

TEST_F(PointScopeTest, ExportSendsTheTextAsAJsonString) {
    const CUuid exported("{12345678-9abc-4def-8123-456789abcdef}");
    Answer("POST", "/point/export", 200, {{"uuidStr", exported.ToStr()}});
    EXPECT_EQ(Client().GetPointScope()->Export(kId, "abc \"q\" / ü"), exported);
    const auto request = OnlyRequest();
    // The point goes in braces, which the query carries percent-encoded.
    ExpectRequest(request, "POST", "/point/export?id={" + Bare(kId) + "}", Token(), "abc \"q\" / ü");
    EXPECT_EQ(request.body, R"("abc \"q\" / ü")");
    EXPECT_EQ(request.Header("Content-Type"), "application/json");
}

TEST_F(PointScopeTest, ExportFailures) {
    auto scope = Client().GetPointScope();
    EXPECT_THROW(scope->Export(kId, "x"), exc::CRestServerError);  // unscripted: 404
    AnswerText("POST", "/point/export", 200, R"("{12345678-9abc-4def-8123-456789abcdef}")");
    EXPECT_THROW(scope->Export(kId, "x"), dto::ParsingError);
    Answer("POST", "/point/export", 200, {{"uuidStr", "not-an-id"}});
    try {
        scope->Export(kId, "x");
        ADD_FAILURE() << "accepted";
    } catch (const exc::CRestApiException& e) {
        EXPECT_EQ(e.GetMessage(), "Failed to convert [not-an-id] to UUID.");
    }
    Forget();
    EXPECT_THROW(scope->Export(kId, std::string("a\0b", 3)), std::invalid_argument);
    EXPECT_TRUE(Sent().empty());
}

}  // namespace
}  // namespace point_scope_test

// OIB scope against the fake backup agent: every lookup's request and answer, 404 as
// nothing, 403 on the sensitive information as one warning and nothing, the Get twins'
// texts, the list and the name.
#include <functional>
#include <memory>
#include <ostream>
#include <stdexcept>
#include <string>

#include <gtest/gtest.h>

#include "agentclientlib/RestClient.h"
#include "agentclientlib/exc/RestExceptions.h"
#include "agentclientlib/internal/dto/DtoMapping.h"
#include "agentclientlib/scopes/oib/RestOibScope.h"
#include "support/PlaceIds.h"
#include "support/ScopeTest.h"

namespace oib_scope_test {
using namespace agentclientlib;
namespace dto = agentclientlib::internal::dto;
using agentclientlib::testing::Bare;
using agentclientlib::testing::kBackupServerId;
using agentclientlib::testing::kNimbrelId;
using agentclientlib::testing::kRepoId;

namespace {

const CUuid kOib("{0a0a0a0a-1111-4222-8333-444444444444}");
const CUuid kPoint("{1b1b1b1b-1111-4222-8333-555555555555}");

const char* const kOibBody =
    R"({"id":{"uuidStr":"{0a0a0a0a-1111-4222-8333-444444444444}"},"pointId":{"uuidStr":"{1b1b1b1b-1111-4222-8333-555555555555}"},)"
    R"("algorithm":"TransformForeverIncremental","approxSize":10,"gfsFlags":["Monthly"],"future":true})";
const char* const kAuxBody =
    R"({"oibId":{"uuidStr":"{0a0a0a0a-1111-4222-8333-444444444444}"},"disks":[{"displayName":"sda","diskCapacity":8,)"
    R"("diskNumber":0,"isBootable":true,"isSystem":true}]})";
const char* const kSensitiveBody =
    R"({"memoryMb":512,"fqdn":"host.local","name":"host","guestInfo":null,"hasOracle":false,"hasIndex":false,)"
    R"("hasAd":false,"hasExchange":false,"hasSharepoint":false,"hasSql":false,"hasPostgresql":true})";

// What a found record shows of the answer.
enum class EKind { Oib, Aux, Sensitive };

struct SFindRow {
    const char* name;
    std::function<bool(CRestOibScope&)> find;  // true: a record came back
    std::function<void(CRestOibScope&)> get;
    const char* path;
    std::string query;
    std::string missing;  // the Get twin's text
    EKind kind;
    std::string place;    // the place's text in failures and warnings
};

void PrintTo(const SFindRow& row, std::ostream* os) { *os << row.name; }

// The Find and Get twin of one row, both checked for the record they give.
template <class F, class G>
SFindRow Row(const char* name, F find, G get, const char* path, std::string query, const char* prefix, EKind kind,
             const CUuid& asked, std::string place = std::string()) {
    return SFindRow{name,
                    [find](CRestOibScope& s) { return static_cast<bool>(find(s)); },
                    [get](CRestOibScope& s) { EXPECT_TRUE(get(s)); },
                    path,
                    std::move(query),
                    prefix + asked.ToStr() + place + "].",
                    kind,
                    place};
}

std::vector<SFindRow> FindRows() {
    const std::string repo = "] from repository id #[" + kRepoId.ToStr();
    const std::string server = "] from backup server id #[" + kBackupServerId.ToStr();
    const std::string nimbrel = "] from nimbrel id #[" + kNimbrelId.ToStr();
    const std::string id = "id=" + Bare(kOib);
    const std::string inRepo = "repo-id=" + Bare(kRepoId) + "&";
    const std::string onServer = "backup-server-id=" + Bare(kBackupServerId) + "&";
    const std::string atNimbrel = "nimbrel-id=" + Bare(kNimbrelId) + "&";
    const std::string last = "last-by-point-id=" + Bare(kPoint);
    const char* byId = "Failed to get OIB by id #[";
    const char* previous = "Failed to get previous OIB for id #[";
    const char* next = "Failed to get next OIB for id #[";
    const char* lastText = "Failed to get last OIB by point id #[";
    const char* aux = "Failed to get OIB auxiliary data by id #[";
    const char* sensitive = "Failed to get OIB sensitive info by id #[";
    using S = CRestOibScope;
    return {
        Row("Find", [](S& s) { return s.Find(kOib); }, [](S& s) { return s.Get(kOib); }, "/oib", id, byId,
            EKind::Oib, kOib),
        Row("FindFromRepo", [](S& s) { return s.FindFromRepo(kRepoId, kOib); },
            [](S& s) { return s.GetFromRepo(kRepoId, kOib); }, "/oib", inRepo + id, byId, EKind::Oib, kOib, repo),
        // The previous and next OIB are asked exactly as Find asks.
        Row("FindPrevious", [](S& s) { return s.FindPrevious(kOib); }, [](S& s) { return s.GetPrevious(kOib); },
            "/oib", id, previous, EKind::Oib, kOib),
        Row("FindPreviousFromRepo", [](S& s) { return s.FindPreviousFromRepo(kRepoId, kOib); },
            [](S& s) { return s.GetPreviousFromRepo(kRepoId, kOib); }, "/oib", inRepo + id, previous, EKind::Oib, kOib,
            repo),
        Row("FindNext", [](S& s) { return s.FindNext(kOib); }, [](S& s) { return s.GetNext(kOib); }, "/oib", id, next,
            EKind::Oib, kOib),
        Row("FindNextFromRepo", [](S& s) { return s.FindNextFromRepo(kRepoId, kOib); },
            [](S& s) { return s.GetNextFromRepo(kRepoId, kOib); }, "/oib", inRepo + id, next, EKind::Oib, kOib, repo),
        Row("FindLastByPointIdFromRepo", [](S& s) { return s.FindLastByPointIdFromRepo(kRepoId, kPoint); },
            [](S& s) { return s.GetLastByPointIdFromRepo(kRepoId, kPoint); }, "/oib", inRepo + last, lastText,
            EKind::Oib, kPoint, repo),
        Row("FindLastByPointIdFromBackupServer",
            [](S& s) { return s.FindLastByPointIdFromBackupServer(kBackupServerId, kPoint); },
            [](S& s) { return s.GetLastByPointIdFromBackupServer(kBackupServerId, kPoint); }, "/oib", onServer + last,
            lastText, EKind::Oib, kPoint, server),
        Row("FindLastByPointIdFromNimbrel", [](S& s) { return s.FindLastByPointIdFromNimbrel(kNimbrelId, kPoint); },
            [](S& s) { return s.GetLastByPointIdFromNimbrel(kNimbrelId, kPoint); }, "/oib", atNimbrel + last, lastText,
            EKind::Oib, kPoint, nimbrel),
        Row("FindAux", [](S& s) { return s.FindAux(kOib); }, [](S& s) { return s.GetAux(kOib); }, "/oib/aux", id, aux,
            EKind::Aux, kOib),
        Row("FindAuxFromRepo", [](S& s) { return s.FindAuxFromRepo(kRepoId, kOib); },
            [](S& s) { return s.GetAuxFromRepo(kRepoId, kOib); }, "/oib/aux", inRepo + id, aux, EKind::Aux, kOib, repo),
        Row("FindAuxFromBackupServer", [](S& s) { return s.FindAuxFromBackupServer(kBackupServerId, kOib); },
            [](S& s) { return s.GetAuxFromBackupServer(kBackupServerId, kOib); }, "/oib/aux", onServer + id, aux, EKind::Aux,
            kOib, server),
        Row("FindAuxFromNimbrel", [](S& s) { return s.FindAuxFromNimbrel(kNimbrelId, kOib); },
            [](S& s) { return s.GetAuxFromNimbrel(kNimbrelId, kOib); }, "/oib/aux", atNimbrel + id, aux, EKind::Aux,
            kOib, nimbrel),
        Row("FindSensitive", [](S& s) { return s.FindSensitive(kOib); }, [](S& s) { return s.GetSensitive(kOib); },
            "/oib/sensitive", id, sensitive, EKind::Sensitive, kOib),
        Row("FindSensitiveFromRepo", [](S& s) { return s.FindSensitiveFromRepo(kRepoId, kOib); },
            [](S& s) { return s.GetSensitiveFromRepo(kRepoId, kOib); }, "/oib/sensitive", inRepo + id, sensitive,
            EKind::Sensitive, kOib, repo),
        Row("FindSensitiveFromBackupServer", [](S& s) { return s.FindSensitiveFromBackupServer(kBackupServerId, kOib); },
            [](S& s) { return s.GetSensitiveFromBackupServer(kBackupServerId, kOib); }, "/oib/sensitive", onServer + id,
            sensitive, EKind::Sensitive, kOib, server),
        Row("FindSensitiveFromNimbrel", [](S& s) { return s.FindSensitiveFromNimbrel(kNimbrelId, kOib); },
            [](S& s) { return s.GetSensitiveFromNimbrel(kNimbrelId, kOib); }, "/oib/sensitive", atNimbrel + id,
            sensitive, EKind::Sensitive, kOib, nimbrel),
    };
}

const char* BodyOf(EKind kind) {
    switch (kind) {
        case EKind::Oib: return kOibBody;
        case EKind::Aux: return kAuxBody;
        case EKind::Sensitive: return kSensitiveBody;
    }
    return "";
}

class OibFindTest : public agentclientlib::testing::CScopeTest, public ::testing::WithParamInterface<SFindRow> {
protected:
    CRestOibScope& Scope() { return *Client().GetOibScope(); }
    std::string Target() const { return std::string(GetParam().path) + "?" + GetParam().query; }

    void ExpectMissing(const SFindRow& row) {
        try {
            row.get(Scope());
            ADD_FAILURE() << "no failure";
        } catch (const exc::CRestApiException& e) {
            ADD_FAILURE() << "server error: " << e.what();
        } catch (const std::runtime_error& e) {
            EXPECT_EQ(std::string(e.what()), row.missing);
        }
    }
};

TEST_P(OibFindTest, ReadsTheRecord) {
    const auto& row = GetParam();
    AnswerText("GET", row.path, 200, BodyOf(row.kind));
    EXPECT_TRUE(row.find(Scope()));
    ExpectOnlyRequest("GET", Target());
    AnswerText("GET", row.path, 200, BodyOf(row.kind));
    row.get(Scope());
}

TEST_P(OibFindTest, NotFoundIsNothingAndTheTwinThrows) {
    const auto& row = GetParam();
    EXPECT_FALSE(row.find(Scope()));  // unscripted: 404
    ExpectOnlyRequest("GET", Target());
    ExpectMissing(row);
    EXPECT_TRUE(Log()->Lines().empty());
}

TEST_P(OibFindTest, ForbiddenOnlyHidesTheSensitiveInformation) {
    const auto& row = GetParam();
    Answer("GET", row.path, 403, {{"type", "Forbidden"}, {"message", "encrypted"}, {"stackTrace", ""}});
    if (row.kind != EKind::Sensitive) {
        EXPECT_THROW(row.find(Scope()), exc::CRestServerError);
        return;
    }
    EXPECT_FALSE(row.find(Scope()));
    const auto lines = Log()->Lines();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].level, ELogLevel::Warning);
    EXPECT_NE(lines[0].text.find("OIB with id #[" + kOib.ToStr() + row.place + "] is encrypted."), std::string::npos)
        << lines[0].text;
    Log()->Clear();
    Answer("GET", row.path, 403, {{"type", "Forbidden"}, {"message", "encrypted"}, {"stackTrace", ""}});
    ExpectMissing(row);
    EXPECT_EQ(Log()->Count("is encrypted."), 1u);
}

TEST_P(OibFindTest, BadAnswersFail) {
    const auto& row = GetParam();
    AnswerText("GET", row.path, 200, "null");
    EXPECT_THROW(row.find(Scope()), dto::ParsingError);
    AnswerText("GET", row.path, 200, "[]");
    EXPECT_THROW(row.find(Scope()), dto::ParsingError);
    AnswerText("GET", row.path, 201, BodyOf(row.kind));
    EXPECT_THROW(row.find(Scope()), exc::CRestServerError);
}

INSTANTIATE_TEST_SUITE_P(Oibs, OibFindTest, ::testing::ValuesIn(FindRows()),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- the list and the name ----------------------------------------------------------

using OibScopeTest = agentclientlib::testing::CScopeTest;

TEST_F(OibScopeTest, FindAllFromRepoByPointId) {
    auto scope = Client().GetOibScope();
    AnswerText("GET", "/oibs", 200, std::string("[") + kOibBody + ",null,{}]");
    const auto oibs = scope->FindAllFromRepoByPointId(kRepoId, kPoint);
    ExpectOnlyRequest("GET", "/oibs?repo-id=" + Bare(kRepoId) + "&point-id=" + Bare(kPoint));
    ASSERT_EQ(oibs.size(), 3u);
    EXPECT_EQ(oibs[0]->id, kOib);
    EXPECT_EQ(oibs[0]->pointId, kPoint);
    EXPECT_EQ(oibs[0]->algorithm, EOibAlgorithm::TransformForeverIncremental);
    EXPECT_EQ(oibs[0]->gfsFlags, std::vector<EGfsFlagType>{EGfsFlagType::Monthly});
    EXPECT_FALSE(oibs[1]);
    EXPECT_EQ(oibs[2]->algorithm, EOibAlgorithm::Full);

    AnswerText("GET", "/oibs", 200, "[]");
    EXPECT_TRUE(scope->FindAllFromRepoByPointId(kRepoId, kPoint).empty());
    EXPECT_THROW(scope->FindAllFromRepoByPointId(kRepoId, kPoint), exc::CRestServerError);  // 404
    AnswerText("GET", "/oibs", 200, "null");
    EXPECT_THROW(scope->FindAllFromRepoByPointId(kRepoId, kPoint), dto::ParsingError);
    AnswerText("GET", "/oibs", 200, R"([{"gfsFlags":["Daily"]}])");
    EXPECT_THROW(scope->FindAllFromRepoByPointId(kRepoId, kPoint), dto::ParsingError);
}

TEST_F(OibScopeTest, Names) {
    auto scope = Client().GetOibScope();
    AnswerText("GET", "/oib/name", 200, R"("disk \"C\"")");
    EXPECT_EQ(scope->GetName(kOib), "disk \"C\"");
    ExpectOnlyRequest("GET", "/oib/name?id=" + Bare(kOib));
    Forget();
    AnswerText("GET", "/oib/name", 200, R"("")");
    EXPECT_EQ(scope->GetNameFromRepo(kRepoId, kOib), "");
    ExpectOnlyRequest("GET", "/oib/name?repo-id=" + Bare(kRepoId) + "&id=" + Bare(kOib));

    EXPECT_THROW(scope->GetName(kOib), exc::CRestServerError);  // 404
    for (const char* body : {"disk", "null", "1", "{}", ""}) {
        AnswerText("GET", "/oib/name", 200, body);
        EXPECT_THROW(scope->GetNameFromRepo(kRepoId, kOib), dto::ParsingError) << body;
    }
}

}  // namespace
}  // namespace oib_scope_test

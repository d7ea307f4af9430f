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
#include "agentclientlib/scopes/oib/RestOibScope.h"
#include "internal/dto/DtoMapping.h"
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

// "future" is a key the record does not know; the rows show that it is ignored rather than
// refused.
const char* const kOibBody =
    R"({"id":{"uuidStr":"{0a0a0a0a-1111-4222-8333-444444444444}"},"pointId":{"uuidStr":"{1b1b1b1b-1111-4222-8333-555555555555}"},)"
    R"("algorithm":"TransformForeverIncremental","approxSize":10,"gfsFlags":["Monthly"],"future":true})";
const char* const kAuxBody =
    R"({"oibId":{"uuidStr":"{0a0a0a0a-1111-4222-8333-444444444444}"},"disks":[{"displayName":"sda","diskCapacity":8,)"
    R"("diskNumber":0,"isBootable":true,"isSystem":true}]})";
// guestInfo is null, which the strict sensitive record accepts.
const char* const kSensitiveBody =
    R"({"memoryMb":512,"fqdn":"host.local","name":"host","guestInfo":null,"hasOracle":false,"hasIndex":false,)"
    R"("hasAd":false,"hasExchange":false,"hasSharepoint":false,"hasSql":false,"hasPostgresql":true})";

using agentclientlib::testing::EStatusRule;
using agentclientlib::testing::SScopeOp;
using S = CRestOibScope;

// Binds each row's lambda to the OIB scope the client returns.
const auto On = agentclientlib::testing::CallsOn([](CRestClient& client) { return client.GetOibScope(); });

// Reduces a result to "found" or "empty", so a row compares only whether a record came back.
template <class T>
std::string Shown(const std::shared_ptr<T>& record) {
    return record ? "found" : "empty";
}

// The place of a lookup as its query names it, as failures and warnings name it.
std::string PlaceOf(const std::string& target) {
    if (target.find("repo-id=") != std::string::npos) return "] from repository id #[" + kRepoId.ToStr();
    if (target.find("backup-server-id=") != std::string::npos)
        return "] from backup server id #[" + kBackupServerId.ToStr();
    if (target.find("nimbrel-id=") != std::string::npos) return "] from nimbrel id #[" + kNimbrelId.ToStr();
    return "";
}

// A Find and its Get twin: the record, 404 as nothing or as the twin's text.
template <class F, class G>
void AddTwins(std::vector<SScopeOp>& rows, const std::string& name, F find, G get, const std::string& path,
              const std::string& query, const char* body, const char* missing, const CUuid& asked) {
    // The query is always present, so the target always has a "?".
    const std::string target = path + "?" + query;
    rows.push_back({"Find" + name, On([find](S& s) { return Shown(find(s)); }), "GET", target, "", body, "found",
                    EStatusRule::Finds});
    // The Get text is the prefix, the asked id and the place, closed by "]."; for example "Failed
    // to get OIB by id #[" + kOib + "]." when no place is named.
    rows.push_back({"Get" + name, On([get](S& s) { return Shown(get(s)); }), "GET", target, "", body, "found",
                    EStatusRule::Gets, missing + asked.ToStr() + PlaceOf(target) + "]."});
}

std::vector<SScopeOp> Rows() {
    // Each place piece below ends in "&", so it can go in front of either the id or the
    // last-by-point-id piece.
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
    std::vector<SScopeOp> rows;
    AddTwins(
        rows, "", [](S& s) { return s.Find(kOib); }, [](S& s) { return s.Get(kOib); }, "/oib", id, kOibBody, byId,
        kOib);
    // Each FromRepo row sends the same path as its plain twin, with repo-id placed ahead of id in
    // the query.
    AddTwins(
        rows, "FromRepo", [](S& s) { return s.FindFromRepo(kRepoId, kOib); },
        [](S& s) { return s.GetFromRepo(kRepoId, kOib); }, "/oib", inRepo + id, kOibBody, byId, kOib);
    // The previous and next OIB are asked exactly as Find asks.
    AddTwins(
        rows, "Previous", [](S& s) { return s.FindPrevious(kOib); }, [](S& s) { return s.GetPrevious(kOib); }, "/oib",
        id, kOibBody, previous, kOib);
    AddTwins(
        rows, "PreviousFromRepo", [](S& s) { return s.FindPreviousFromRepo(kRepoId, kOib); },
        [](S& s) { return s.GetPreviousFromRepo(kRepoId, kOib); }, "/oib", inRepo + id, kOibBody, previous, kOib);
    AddTwins(
        rows, "Next", [](S& s) { return s.FindNext(kOib); }, [](S& s) { return s.GetNext(kOib); }, "/oib", id, kOibBody,
        next, kOib);
    AddTwins(
        rows, "NextFromRepo", [](S& s) { return s.FindNextFromRepo(kRepoId, kOib); },
        [](S& s) { return s.GetNextFromRepo(kRepoId, kOib); }, "/oib", inRepo + id, kOibBody, next, kOib);
    // The last-by-point lookups ask by kPoint, so their failure texts name the point id, not the
    // OIB id.
    AddTwins(
        rows, "LastByPointIdFromRepo", [](S& s) { return s.FindLastByPointIdFromRepo(kRepoId, kPoint); },
        [](S& s) { return s.GetLastByPointIdFromRepo(kRepoId, kPoint); }, "/oib", inRepo + last, kOibBody, lastText,
        kPoint);
    AddTwins(
        rows, "LastByPointIdFromBackupServer",
        [](S& s) { return s.FindLastByPointIdFromBackupServer(kBackupServerId, kPoint); },
        [](S& s) { return s.GetLastByPointIdFromBackupServer(kBackupServerId, kPoint); }, "/oib", onServer + last,
        kOibBody, lastText, kPoint);
    AddTwins(
        rows, "LastByPointIdFromNimbrel", [](S& s) { return s.FindLastByPointIdFromNimbrel(kNimbrelId, kPoint); },
        [](S& s) { return s.GetLastByPointIdFromNimbrel(kNimbrelId, kPoint); }, "/oib", atNimbrel + last, kOibBody,
        lastText, kPoint);
    // The auxiliary and sensitive lookups use their own paths, but their queries are built from
    // the same pieces.
    AddTwins(
        rows, "Aux", [](S& s) { return s.FindAux(kOib); }, [](S& s) { return s.GetAux(kOib); }, "/oib/aux", id,
        kAuxBody, aux, kOib);
    AddTwins(
        rows, "AuxFromRepo", [](S& s) { return s.FindAuxFromRepo(kRepoId, kOib); },
        [](S& s) { return s.GetAuxFromRepo(kRepoId, kOib); }, "/oib/aux", inRepo + id, kAuxBody, aux, kOib);
    AddTwins(
        rows, "AuxFromBackupServer", [](S& s) { return s.FindAuxFromBackupServer(kBackupServerId, kOib); },
        [](S& s) { return s.GetAuxFromBackupServer(kBackupServerId, kOib); }, "/oib/aux", onServer + id, kAuxBody, aux,
        kOib);
    AddTwins(
        rows, "AuxFromNimbrel", [](S& s) { return s.FindAuxFromNimbrel(kNimbrelId, kOib); },
        [](S& s) { return s.GetAuxFromNimbrel(kNimbrelId, kOib); }, "/oib/aux", atNimbrel + id, kAuxBody, aux, kOib);
    AddTwins(
        rows, "Sensitive", [](S& s) { return s.FindSensitive(kOib); }, [](S& s) { return s.GetSensitive(kOib); },
        "/oib/sensitive", id, kSensitiveBody, sensitive, kOib);
    AddTwins(
        rows, "SensitiveFromRepo", [](S& s) { return s.FindSensitiveFromRepo(kRepoId, kOib); },
        [](S& s) { return s.GetSensitiveFromRepo(kRepoId, kOib); }, "/oib/sensitive", inRepo + id, kSensitiveBody,
        sensitive, kOib);
    AddTwins(
        rows, "SensitiveFromBackupServer", [](S& s) { return s.FindSensitiveFromBackupServer(kBackupServerId, kOib); },
        [](S& s) { return s.GetSensitiveFromBackupServer(kBackupServerId, kOib); }, "/oib/sensitive", onServer + id,
        kSensitiveBody, sensitive, kOib);
    AddTwins(
        rows, "SensitiveFromNimbrel", [](S& s) { return s.FindSensitiveFromNimbrel(kNimbrelId, kOib); },
        [](S& s) { return s.GetSensitiveFromNimbrel(kNimbrelId, kOib); }, "/oib/sensitive", atNimbrel + id,
        kSensitiveBody, sensitive, kOib);
    return rows;
}

class OibOpTest : public agentclientlib::testing::CScopeOpTest {};
// Rows() is called to build the rows the shared checks then run over.
AGENTCLIENTLIB_SCOPE_OP_TESTS(OibOpTest, Rows())

// 403 on the sensitive information means an encrypted OIB: nothing (the Get twin its own
// text) and one warning. Anywhere else 403 is an error.
TEST_P(OibOpTest, ForbiddenOnlyHidesTheSensitiveInformation) {
    const SScopeOp& op = GetParam();
    Script(403, R"({"type":"Forbidden","message":"encrypted","stackTrace":""})");
    // rfind with position 0 tests whether the target starts with the sensitive path; every other
    // lookup must throw on 403.
    if (op.target.rfind("/oib/sensitive?", 0) != 0) {
        EXPECT_THROW(Run(), exc::CRestServerError);
        return;
    }
    if (op.rule == EStatusRule::Finds) {
        EXPECT_EQ(Run(), "empty");
    } else {
        // A CRestApiException is caught first and counted as a failure, so the Get twin must fail
        // with its own not-found text, not as a server error.
        try {
            Run();
            ADD_FAILURE() << "no failure";
        } catch (const exc::CRestApiException& e) {
            ADD_FAILURE() << "server error: " << e.what();
        } catch (const std::runtime_error& e) {
            EXPECT_EQ(std::string(e.what()), op.notFoundText);
        }
    }
    const auto lines = Log()->Lines();
    // Exactly one record is allowed, and it must be a warning, not an error.
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].level, ELogLevel::Warning);
    // Every sensitive row asks by id=, so in practice the OIB id is the one named here.
    const std::string id = op.target.find("last-by-point-id") == std::string::npos ? kOib.ToStr() : kPoint.ToStr();
    EXPECT_NE(lines[0].text.find("OIB with id #[" + id + PlaceOf(op.target) + "] is encrypted."), std::string::npos)
        << lines[0].text;
}

// ---- the list and the name ----------------------------------------------------------

using OibScopeTest = agentclientlib::testing::CScopeTest;

TEST_F(OibScopeTest, FindAllFromRepoByPointId) {
    auto scope = Client().GetOibScope();
    // The list keeps a null element as a null pointer, and {} reads with the default algorithm
    // Full.
    AnswerText("GET", "/oibs", 200, std::string("[") + kOibBody + ",null,{}]");
    const auto oibs = scope->FindAllFromRepoByPointId(kRepoId, kPoint);
    // The query names repo-id before point-id.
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
    // This call gets 404, as its comment says. For the list that is an error, not an empty result.
    EXPECT_THROW(scope->FindAllFromRepoByPointId(kRepoId, kPoint), exc::CRestServerError);  // 404
    // A null answer fails while parsing, although null elements inside the list are accepted.
    AnswerText("GET", "/oibs", 200, "null");
    EXPECT_THROW(scope->FindAllFromRepoByPointId(kRepoId, kPoint), dto::ParsingError);
    // "Daily" is not a flag name the record reads, so the whole list fails while parsing.
    AnswerText("GET", "/oibs", 200, R"([{"gfsFlags":["Daily"]}])");
    EXPECT_THROW(scope->FindAllFromRepoByPointId(kRepoId, kPoint), dto::ParsingError);
}

TEST_F(OibScopeTest, Names) {
    auto scope = Client().GetOibScope();
    // The answer is a JSON string, and its escaped quotes are decoded into the name.
    AnswerText("GET", "/oib/name", 200, R"("disk \"C\"")");
    EXPECT_EQ(scope->GetName(kOib), "disk \"C\"");
    ExpectOnlyRequest("GET", "/oib/name?id=" + Bare(kOib));
    Forget();
    AnswerText("GET", "/oib/name", 200, R"("")");
    // An empty string is a valid name and is returned as it is.
    EXPECT_EQ(scope->GetNameFromRepo(kRepoId, kOib), "");
    ExpectOnlyRequest("GET", "/oib/name?repo-id=" + Bare(kRepoId) + "&id=" + Bare(kOib));

    // A 404 on the name is an error, not an empty name.
    EXPECT_THROW(scope->GetName(kOib), exc::CRestServerError);  // 404
    // A bare word, null, a number, an object and an empty body are each refused while parsing;
    // only a JSON string is a name.
    for (const char* body : {"disk", "null", "1", "{}", ""}) {
        AnswerText("GET", "/oib/name", 200, body);
        EXPECT_THROW(scope->GetNameFromRepo(kRepoId, kOib), dto::ParsingError) << body;
    }
}

}  // namespace
}  // namespace oib_scope_test

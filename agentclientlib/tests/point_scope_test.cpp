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
#include "agentclientlib/scopes/point/RestPointScope.h"
#include "internal/dto/DtoMapping.h"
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

// kId and kBackup are the ids that kPointBody carries, so kPoint, the expected text for that body,
// can be built from their ToStr texts.
const CUuid kId("{0a0a0a0a-1111-4222-8333-444444444444}");
const CUuid kBackup("{cccccccc-1111-4222-8333-666666666666}");

// One point as the agent sends it: each Find/Get row answers with it, and each list row puts it
// first in its array.
const char* const kPointBody =
    R"({"id":{"uuidStr":"{0a0a0a0a-1111-4222-8333-444444444444}"},"backupId":{"uuidStr":"{cccccccc-1111-4222-8333-666666666666}"},)"
    R"("no":4,"type":"Normal","algorithm":"Incremental","isLongTermArchived":true})";

// Flattens a point into space-separated fields to compare with a row's expected text: id,
// backupId, no, then type and algorithm as integer enum values, and " archived" only when
// isLongTermArchived is set; a null pointer gives "empty".
std::string Render(const std::shared_ptr<SPointData>& point) {
    if (!point) return "empty";
    return point->id.ToStr() + " " + point->backupId.ToStr() + " " + std::to_string(point->no) + " " +
           std::to_string(static_cast<int>(point->type)) + " " + std::to_string(static_cast<int>(point->algorithm)) +
           (point->isLongTermArchived ? " archived" : "");
}

std::string Render(const std::vector<std::shared_ptr<SPointData>>& points) {
    std::string text = "[";
    // text is just "[" until the first element is added, so a size above 1 means a separator is
    // needed: two points give "[a, b]" and none gives "[]".
    for (const auto& point : points) text += (text.size() > 1 ? ", " : "") + Render(point);
    return text + "]";
}

// Each On(...) call wraps a lambda over the point scope into a row's call; the scope comes from
// GetPointScope on the client under test.
const auto On = agentclientlib::testing::CallsOn([](CRestClient& client) { return client.GetPointScope(); });
using agentclientlib::testing::EStatusRule;
using agentclientlib::testing::SScopeOp;
using S = CRestPointScope;

// Render's text for kPointBody: no is 4, and the type and algorithm texts of the body come out as
// 1 and 2.
const std::string kPoint = kId.ToStr() + " " + kBackup.ToStr() + " 4 1 2 archived";
// Text of a default id; the `{}` list element renders with it in both id fields.
const std::string kNil = "{00000000-0000-0000-0000-000000000000}";

// A Find and its Get twin: the point, 404 as nothing or as the twin's text.
template <class F, class G>
void AddTwins(std::vector<SScopeOp>& rows, const std::string& name, F find, G get, const std::string& target,
              const std::string& missing) {
    // The Find row and the Get row share the target and the answer; only the status rule differs,
    // and the Get row also carries the text expected when the point is missing.
    rows.push_back({"Find" + name, On([find](S& s) { return Render(find(s)); }), "GET", target, "", kPointBody, kPoint,
                    EStatusRule::Finds});
    rows.push_back({"Get" + name, On([get](S& s) { return Render(get(s)); }), "GET", target, "", kPointBody, kPoint,
                    EStatusRule::Gets, missing});
}

// A list: the place, the backup and the sort flag in the query; a null element keeps its place.
template <class F>
void AddList(std::vector<SScopeOp>& rows, const std::string& name, F list, const std::string& placeQuery) {
    // Each list gets one row per sort flag; the answer mixes a full point, a null and an empty
    // object, and the expected text shows the null as "empty" and the empty object as a point with
    // default ids, zero fields and no archived mark.
    for (bool sort : {true, false}) {
        rows.push_back(
            {name + (sort ? "Sorted" : "Unsorted"), On([list, sort](S& s) { return Render(list(s, sort)); }), "GET",
             "/points?" + placeQuery + "backup-id=" + Bare(kBackup) + "&sort=" + (sort ? "true" : "false"), "",
             std::string("[") + kPointBody + ",null,{}]", "[" + kPoint + ", empty, " + kNil + " " + kNil + " 0 0 0]"});
    }
    // An empty array reads as an empty list; only sort=true is checked here.
    rows.push_back({name + "Empty", On([list](S& s) { return Render(list(s, true)); }), "GET",
                    "/points?" + placeQuery + "backup-id=" + Bare(kBackup) + "&sort=true", "", "[]", "[]"});
}

std::vector<SScopeOp> Rows() {
    const std::string id = kId.ToStr();
    // Shared tail of the *FromRepo texts; it closes the bracket that each text opens after the
    // point or backup id.
    const std::string fromRepo = "] from repository id #[" + kRepoId.ToStr() + "].";
    const std::string byId = "id=" + Bare(kId);
    // Ends in "&" so it can go before byId or a list query: "/point?" + inRepo + byId gives
    // "/point?repo-id=<repo>&id=<point>".
    const std::string inRepo = "repo-id=" + Bare(kRepoId) + "&";
    std::vector<SScopeOp> rows;
    AddTwins(
        rows, "", [](S& s) { return s.Find(kId); }, [](S& s) { return s.Get(kId); }, "/point?" + byId,
        "Failed to get point by id #[" + id + "].");
    AddTwins(
        rows, "FromRepo", [](S& s) { return s.FindFromRepo(kRepoId, kId); },
        [](S& s) { return s.GetFromRepo(kRepoId, kId); }, "/point?" + inRepo + byId,
        "Failed to get point by id #[" + id + fromRepo);
    AddTwins(
        rows, "Previous", [](S& s) { return s.FindPrevious(kId); }, [](S& s) { return s.GetPrevious(kId); },
        "/point/prev?" + byId, "Failed to get previous point for point #[" + id + "].");
    AddTwins(
        rows, "PreviousFromRepo", [](S& s) { return s.FindPreviousFromRepo(kRepoId, kId); },
        [](S& s) { return s.GetPreviousFromRepo(kRepoId, kId); }, "/point/prev?" + inRepo + byId,
        "Failed to get previous point for point #[" + id + fromRepo);
    AddTwins(
        rows, "Next", [](S& s) { return s.FindNext(kId); }, [](S& s) { return s.GetNext(kId); }, "/point/next?" + byId,
        "Failed to get next point for point #[" + id + "].");
    AddTwins(
        rows, "NextFromRepo", [](S& s) { return s.FindNextFromRepo(kRepoId, kId); },
        [](S& s) { return s.GetNextFromRepo(kRepoId, kId); }, "/point/next?" + inRepo + byId,
        "Failed to get next point for point #[" + id + fromRepo);
    // This lookup names a backup, not a point, so its query uses last-by-backup-id and its text
    // names the backup.
    AddTwins(
        rows, "LastByBackupIdFromRepo", [](S& s) { return s.FindLastByBackupIdFromRepo(kRepoId, kBackup); },
        [](S& s) { return s.GetLastByBackupIdFromRepo(kRepoId, kBackup); },
        "/point?" + inRepo + "last-by-backup-id=" + Bare(kBackup),
        "Failed to get last point for backup #[" + kBackup.ToStr() + fromRepo);
    // An empty placeQuery leaves backup-id first in the query; the other lists put their place
    // key, ending in "&", before it.
    AddList(
        rows, "FindAllByBackupId", [](S& s, bool sort) { return s.FindAllByBackupId(kBackup, sort); }, "");
    AddList(
        rows, "FindAllFromRepoByBackupId",
        [](S& s, bool sort) { return s.FindAllFromRepoByBackupId(kRepoId, kBackup, sort); }, inRepo);
    AddList(
        rows, "FindAllFromBackupServerByBackupId",
        [](S& s, bool sort) { return s.FindAllFromBackupServerByBackupId(kBackupServerId, kBackup, sort); },
        "backup-server-id=" + Bare(kBackupServerId) + "&");
    AddList(
        rows, "FindAllFromNimbrelByBackupId",
        [](S& s, bool sort) { return s.FindAllFromNimbrelByBackupId(kNimbrelId, kBackup, sort); },
        "nimbrel-id=" + Bare(kNimbrelId) + "&");
    return rows;
}

class PointOpTest : public agentclientlib::testing::CScopeOpTest {};
// Runs the shared scope-operation tests over every row built by Rows().
AGENTCLIENTLIB_SCOPE_OP_TESTS(PointOpTest, Rows())

// A point whose algorithm the converter refuses fails the call, in a list too.
TEST_P(PointOpTest, AnswerTheConverterRefusesFails) {
    const std::string refused = R"({"type":"Basic","algorithm":"_number"})";
    // List rows, told apart by an answer starting with "[", get the refused point inside an array,
    // so one bad element must fail the whole list call.
    Script(200, GetParam().answer.rfind('[', 0) == 0 ? "[" + refused + "]" : refused);
    EXPECT_THROW(Run(), exc::CRestApiException);
}

// ---- export -----------------------------------------------------------------------

using PointScopeTest = agentclientlib::testing::CScopeTest;

TEST_F(PointScopeTest, ExportSendsTheTextAsAJsonString) {
    const CUuid exported("{12345678-9abc-4def-8123-456789abcdef}");
    // The agent answers with the new id as a uuidStr object, which Export returns as a CUuid.
    Answer("POST", "/point/export", 200, {{"uuidStr", exported.ToStr()}});
    EXPECT_EQ(Client().GetPointScope()->Export(kId, "abc \"q\" / ü"), exported);
    const auto request = OnlyRequest();
    // The point goes in braces, which the query carries percent-encoded.
    ExpectRequest(request, "POST", "/point/export?id={" + Bare(kId) + "}", Token(), "abc \"q\" / ü");
    // The text is sent as a JSON string: its quotes are escaped, while "/" and "ü" go through
    // unchanged.
    EXPECT_EQ(request.body, R"("abc \"q\" / ü")");
    EXPECT_EQ(request.Header("Content-Type"), "application/json");
}

TEST_F(PointScopeTest, ExportFailures) {
    auto scope = Client().GetPointScope();
    EXPECT_THROW(scope->Export(kId, "x"), exc::CRestServerError);  // unscripted: 404
    // A bare JSON string is not the uuidStr object expected, so the answer fails to parse even
    // though it holds a valid id.
    AnswerText("POST", "/point/export", 200, R"("{12345678-9abc-4def-8123-456789abcdef}")");
    EXPECT_THROW(scope->Export(kId, "x"), dto::ParsingError);
    // A uuidStr that is not an id fails conversion; the message gives the text's length, 9 bytes
    // for "not-an-id", not the text itself.
    Answer("POST", "/point/export", 200, {{"uuidStr", "not-an-id"}});
    try {
        scope->Export(kId, "x");
        ADD_FAILURE() << "accepted";
    } catch (const exc::CRestApiException& e) {
        EXPECT_EQ(e.GetMessage(), "Failed to convert [a text of 9 bytes] to UUID.");
    }
    Forget();
    // A text with an embedded NUL byte is refused with std::invalid_argument, and the empty Sent()
    // afterwards shows the refusal comes before any request goes out.
    EXPECT_THROW(scope->Export(kId, std::string("a\0b", 3)), std::invalid_argument);
    EXPECT_TRUE(Sent().empty());
}

}  // namespace
}  // namespace point_scope_test

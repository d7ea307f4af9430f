// Backup-server scope against the fake backup agent.
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "agentclientlib/RestClient.h"
#include "agentclientlib/scopes/backupServer/RestBackupServerScope.h"
#include "internal/dto/DtoMapping.h"
#include "scopes/backupRepository/BackupRepositoryDataConv.h"
#include "scopes/backupServer/BackupServerDataConv.h"
#include "support/DtoConvTest.h"
#include "support/ScopeTest.h"

namespace agentclientlib::testing {
namespace backup_server_scope_test {
namespace {

using Scope = CRestBackupServerScope;

// The id without braces. kId wraps it in braces, the path constants below use the bare form, and
// the request JSON uses the braced form.
const std::string kIdText = "0a1b2c3d-4e5f-4a6b-8c7d-9e0f1a2b3c4d";
const CUuid kId("{" + kIdText + "}");
// The body the scope must send for Sample(). fullUsername is empty and password is null because
// Sample leaves them unset, and the id is braced.
const std::string kServerJson =
    R"({"id":{"uuidStr":"{)" + kIdText +
    R"(}"},"name":"Main","endpoints":[{"address":"h1","port":10006},null],"login":"admin","domain":"CORP",)"
    R"("fullUsername":"","password":null,"isOnlyForRestore":true})";
// What the agent answers with: the same server, keys in another order, one more key.
const std::string kServerAnswer =
    R"({"isOnlyForRestore":true,"name":"Main","id":{"uuidStr":")" + kIdText +
    R"("},"endpoints":[{"port":10006,"address":"h1"},null],"login":"admin","domain":"CORP","fullUsername":"",)"
    R"("password":null,"unknown":[1,2]})";

// The server sent by Create, Update and TestConnect. Its second endpoint is null, and kServerJson
// shows that null in place.
std::shared_ptr<SBackupServerData> Sample() {
    auto server = std::make_shared<SBackupServerData>();
    server->id = kId;
    server->name = "Main";
    server->endpoints = {std::make_shared<SNetworkConnectionInfo>(SNetworkConnectionInfo{"h1", 10006}), nullptr};
    server->login = "admin";
    server->domain = "CORP";
    server->isOnlyForRestore = true;
    return server;
}

// Renders a result as text comparable with the table. A server goes through the same converter
// that builds request bodies, so an answer read back from kServerAnswer renders as kServerJson:
// key order and the extra key vanish, and the id gains braces. A null server renders as "empty".
std::string Render(const std::shared_ptr<SBackupServerData>& server) {
    return server ? ToJson(internal::CBackupServerDataConv::ToDto(server)) : "empty";
}

// Each element is followed by ";", so an empty list renders as the empty string and a null element
// as "empty;".
std::string Render(const std::vector<std::shared_ptr<SBackupServerData>>& servers) {
    std::string text;
    for (const auto& s : servers) text += Render(s) + ";";
    return text;
}

// Only repository names are compared. A null repository renders as "empty".
std::string Render(const std::vector<std::shared_ptr<SBackupRepositoryData>>& repositories) {
    std::string text;
    for (const auto& r : repositories) text += (r ? r->name : std::string("empty")) + ";";
    return text;
}

// The failure branch dereferences error, so it relies on an error being set whenever success is
// false.
std::string Render(const STestConnectResult& result) {
    if (result.success) return "ok " + result.reply;
    return "error " + std::to_string(result.error->code().value()) + " " + result.error->GetMessage();
}

std::string Render(const std::shared_ptr<CUuid>& id) { return id ? id->ToStr() : "empty"; }

// CallsOn is given a getter that picks the backup-server scope from the client. Each wrapped
// lambda below runs against that scope.
const auto On = CallsOn([](CRestClient& client) { return client.GetBackupServerScope(); });

// The failure text expected from Get; the id appears in it braced.
const std::string kGetText = "Failed to get backup server by id #[{" + kIdText + "}]";
// The name holds a space and a slash. In the path it therefore shows both encoded, as %20 and %2F,
// and stays one segment before "/id".
const std::string kName = "my server/2";
const std::string kIdAnswer = R"({"uuidStr":"{)" + kIdText + R"(}"})";
const std::string kById = "/backup-server/" + kIdText;
constexpr auto kFinds = EStatusRule::Finds;
constexpr auto kGets = EStatusRule::Gets;

// Each entry gives a name, the call, then the method, path and body the agent must receive, the
// body it answers with, and the text the call must render. Later fields give a status rule and,
// for Get calls, the failure text. CreateNothing shows a null server sent as the JSON body null.
// FindAll shows a null list element rendered as "empty;". The Resync answer is rendered by
// repository name only.
const std::vector<SScopeOp> kOps = {
    {"Create", On([](Scope& s) { return Render(s.Create(Sample())); }), "POST", "/backup-server", kServerJson,
     kServerAnswer, kServerJson},
    {"Update", On([](Scope& s) { return Render(s.Update(Sample())); }), "PUT", "/backup-server", kServerJson,
     kServerAnswer, kServerJson},
    {"CreateNothing", On([](Scope& s) { return Render(s.Create(nullptr)); }), "POST", "/backup-server", "null",
     kServerAnswer, kServerJson},
    {"Delete", On([](Scope& s) { s.Delete(kId); }), "DELETE", kById, "", "not read", "done", EStatusRule::Throws, "",
     false},
    {"TryDelete", On([](Scope& s) { return s.TryDelete(kId); }), "DELETE", kById, "", "", "true", EStatusRule::Tries,
     "", false},
    {"Find", On([](Scope& s) { return Render(s.Find(kId)); }), "GET", kById, "", kServerAnswer, kServerJson, kFinds},
    {"Get", On([](Scope& s) { return Render(s.Get(kId)); }), "GET", kById, "", kServerAnswer, kServerJson, kGets,
     kGetText},
    {"FindForBackupJobs", On([](Scope& s) { return Render(s.FindForBackupJobs()); }), "GET",
     "/backup-server/for-backup-jobs", "", kServerAnswer, kServerJson, kFinds},
    {"GetForBackupJobs", On([](Scope& s) { return Render(s.GetForBackupJobs()); }), "GET",
     "/backup-server/for-backup-jobs", "", kServerAnswer, kServerJson, kGets,
     "Failed to get backup server for backup jobs."},
    {"FindOfOwner", On([](Scope& s) { return Render(s.FindOfOwner()); }), "GET", "/backup-server/of-owner", "",
     kServerAnswer, kServerJson, kFinds},
    {"GetOfOwner", On([](Scope& s) { return Render(s.GetOfOwner()); }), "GET", "/backup-server/of-owner", "",
     kServerAnswer, kServerJson, kGets, "Failed to get owner's backup server."},
    // A valid host name goes unchanged.
    {"FindByFQDN", On([](Scope& s) { return Render(s.FindByFQDN("srv-01.corp.example.org")); }), "GET",
     "/backup-server/with-fqdn/srv-01.corp.example.org", "", kServerAnswer, kServerJson, kFinds},
    // Anything else is encoded and stays one path segment; the error text keeps it as given.
    {"GetByFQDN", On([](Scope& s) { return Render(s.GetByFQDN("a/../b?x=1")); }), "GET",
     "/backup-server/with-fqdn/a%2F..%2Fb%3Fx%3D1", "", kServerAnswer, kServerJson, kGets,
     "Failed to get server with FQDN [a/../b?x=1]."},
    {"FindAll", On([](Scope& s) { return Render(s.FindAll()); }), "GET", "/backup-servers", "",
     "[null," + kServerAnswer + "]", "empty;" + kServerJson + ";"},
    {"FindAllEmpty", On([](Scope& s) { return Render(s.FindAll()); }), "GET", "/backup-servers", "", "[]", ""},
    {"FindIdByName", On([](Scope& s) { return Render(s.FindIdByName(kName)); }), "GET",
     "/backup-server/my%20server%2F2/id", "", kIdAnswer, "{" + kIdText + "}", kFinds},
    {"GetIdByName", On([](Scope& s) { return s.GetIdByName(kName).ToStr(); }), "GET",
     "/backup-server/my%20server%2F2/id", "", kIdAnswer, "{" + kIdText + "}", kGets,
     "Failed to get backup server id by name [my server/2]"},
    {"Resync", On([](Scope& s) { return Render(s.Resync(kId)); }), "POST", kById + "/resync", "",
     R"([{"name":"first","type":"LocalStorage"},null,{"name":"second","type":"HaskorServer"}])", "first;empty;second;"},
    {"GetFQDN", On([](Scope& s) { return s.GetFQDN(kId); }), "GET", "/backup-servers/" + kIdText + "/fqdn", "",
     R"("srv.corp.example.org")", "srv.corp.example.org"},
    {"TestConnect", On([](Scope& s) { return Render(s.TestConnect(Sample())); }), "TRACE", "/backup-server",
     kServerJson, R"("Connected to \"Main\"")", "ok Connected to \"Main\"", EStatusRule::Reports},
};

// AGENTCLIENTLIB_SCOPE_OP_TESTS runs every kOps entry under this fixture.
class BackupServerOpTest : public CScopeOpTest {};
AGENTCLIENTLIB_SCOPE_OP_TESTS(BackupServerOpTest, kOps)

class BackupServerScopeTest : public CScopeTest {
protected:
    // The scope is fetched from the client on each call. The client tests check that this getter
    // returns the same object every time.
    Scope& S() { return *Client().GetBackupServerScope(); }
};

// A 404 carrying an error body makes TryDelete return false rather than throw.
TEST_F(BackupServerScopeTest, TryDeleteLogsTheFailureOnceMoreAndReturnsFalse) {
    AnswerText("DELETE", "/backup-server/" + kIdText, 404, R"({"type":"NotFound","message":"No such server"})");
    EXPECT_FALSE(S().TryDelete(kId));
    // One record from building the server error, one from TryDelete itself.
    const auto lines = Log()->Lines();
    // Exactly two records are expected, both at error level and both carrying the agent's message
    // text.
    ASSERT_EQ(lines.size(), 2u);
    for (const auto& line : lines) {
        EXPECT_EQ(line.level, ELogLevel::Error);
        EXPECT_EQ(line.text, "No such server");
    }

    // A failure with no answer at all: the one record of TryDelete.
    Log()->Clear();
    // This time the DELETE is dropped without an answer. With no answer there is no server error
    // to build, so only TryDelete's own record is written.
    Agent().Script({{"method", "DELETE"}, {"path", "/backup-server/" + kIdText}, {"drop", true}, {"count", 5}});
    EXPECT_FALSE(S().TryDelete(kId));
    EXPECT_EQ(Log()->Lines().size(), 1u);
}

TEST_F(BackupServerScopeTest, UnreadableAnswersFail) {
    // Each body is unreadable in a different way: empty, truncated JSON, a string where an object
    // belongs, a number for name, and an endpoint without a port. Find must throw for each,
    // whatever the exception type.
    for (const char* body : {"", "{", R"("text")", R"({"name":5})", R"({"endpoints":[{"address":"a"}]})"}) {
        SCOPED_TRACE(body);
        AnswerText("GET", "/backup-server/" + kIdText, 200, body);
        EXPECT_ANY_THROW(S().Find(kId));
    }
    // GetFQDN reads the answer as a JSON string, so a bare unquoted word is a parsing error.
    AnswerText("GET", "/backup-servers/" + kIdText + "/fqdn", 200, "srv");
    EXPECT_THROW(S().GetFQDN(kId), internal::dto::ParsingError);
    // TestConnect also expects a JSON string (see its table entry, which answers with a quoted
    // string), so an object fails to parse.
    AnswerText("TRACE", "/backup-server", 200, "{}");
    EXPECT_THROW(S().TestConnect(Sample()), internal::dto::ParsingError);
    // A repository whose name is null makes Resync throw std::runtime_error.
    AnswerText("POST", "/backup-server/" + kIdText + "/resync", 200, R"([{"name":null}])");
    EXPECT_THROW(S().Resync(kId), std::runtime_error);
}

// Each text keeps its NUL byte through an explicit length. All three calls must fail before
// anything goes out, which the empty Sent() list at the end checks.
TEST_F(BackupServerScopeTest, TextsWithNulBytesAreRefusedBeforeSending) {
    EXPECT_THROW(S().FindIdByName(std::string("a\0b", 3)), std::invalid_argument);
    EXPECT_THROW(S().FindByFQDN(std::string("h\0", 2)), std::invalid_argument);
    auto server = Sample();
    server->name = std::string("x\0y", 3);
    EXPECT_THROW(S().Create(server), std::invalid_argument);
    EXPECT_TRUE(Sent().empty());
}

}  // namespace
}  // namespace backup_server_scope_test
}  // namespace agentclientlib::testing

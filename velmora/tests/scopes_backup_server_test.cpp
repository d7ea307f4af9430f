// IBackupServerScope served by BackupServerScope against the fake backup agent: the REST requests
// each method sends, the messages it answers with, and how it fails.

#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "support/rest_answers.h"
#include "support/served_scope_test.h"

namespace velmora::backup_client {
namespace {

namespace pb = agent::DTO::Backup;
using nlohmann::json;
using testing_support::BackupServerJson;
using testing_support::EndpointJson;
using testing_support::TestId;

class BackupServerScopeTest : public contracts_testing::ServedScopeTest {
protected:
    // Builds the path that FindById, Resync, SetMainHaskorFlag and TryDelete address, with the id
    // in TestId's string form, so a single server is reached at /backup-server/<id> while lists
    // use /backup-servers.
    static std::string Path(int id) { return "/backup-server/" + TestId(id).ToString(); }
};

TEST_F(BackupServerScopeTest, FindAllConvertsEveryServerInOrderWithItsPassword) {
    // The first server has two endpoints, a password and the restore-only flag set; the second has
    // no endpoints and no password, so both the full and the bare record are converted.
    Answer("GET", "/backup-servers", 200,
           json::array({BackupServerJson(1, "hq", {EndpointJson("10.0.0.1", 10001), EndpointJson("10.0.0.2", 10002)},
                                         "secret", true),
                        BackupServerJson(2, "branch", json::array())}));
    const auto found = VELMORA_CALL(IBackupServerScope, FindAll);
    ASSERT_TRUE(found.Ok()) << found.message;
    ExpectOnlyRequest("GET", "/backup-servers");
    // The order of the agent's array is kept: index 0 is "hq" and index 1 is "branch".
    ASSERT_EQ(found.value->size(), 2u);
    const auto& hq = (*found.value)[0];
    EXPECT_EQ(hq.id().value(), TestId(1).ToString());
    EXPECT_EQ(hq.name(), "hq");
    ASSERT_EQ(hq.connection_size(), 2);
    EXPECT_EQ(hq.connection(1).address(), "10.0.0.2");
    EXPECT_EQ(hq.connection(1).port(), 10002);
    // Neither username nor domain is passed to BackupServerJson here, so "admin" and "corp" come
    // from the record that helper builds and are copied across unchanged.
    EXPECT_EQ(hq.username(), "admin");
    EXPECT_EQ(hq.domain(), "corp");
    // For backup servers the agent's password reaches the caller in password_opt; a record without
    // one gives an empty string, as the last line checks.
    EXPECT_EQ(hq.password_opt(), "secret");
    EXPECT_TRUE(hq.only_for_restore());
    // No thumbprint is given to the helper, so the converted record's thumbprint stays empty.
    EXPECT_EQ(hq.trusted_thumbprint(), "");
    EXPECT_EQ((*found.value)[1].name(), "branch");
    EXPECT_EQ((*found.value)[1].password_opt(), "");
}

// Positions are zero-based and count within the list that holds the null: the null server is
// element 1 of the answer, and below the null endpoint is element 1 of that server's endpoints.
TEST_F(BackupServerScopeTest, ListsWithAnEmptyElementFailClearly) {
    Answer("GET", "/backup-servers", 200, json::array({BackupServerJson(1, "hq", json::array()), nullptr}));
    auto found = VELMORA_CALL(IBackupServerScope, FindAll);
    EXPECT_EQ(found.code, -1);
    EXPECT_EQ(found.message, "The backup agent's answer holds an empty backup server record at position 1.");

    Answer("GET", "/backup-servers", 200,
           json::array({BackupServerJson(1, "hq", json::array({EndpointJson("a", 1), nullptr}))}));
    found = VELMORA_CALL(IBackupServerScope, FindAll);
    EXPECT_EQ(found.code, -1);
    EXPECT_EQ(found.message, "The backup agent's answer holds an empty endpoint record at position 1.");
}

// A refusal gives code -1, and the agent's own error text is kept inside the message so the caller
// can see why.
TEST_F(BackupServerScopeTest, ARefusedRequestAnswersCodeMinusOneWithTheAgentsText) {
    Answer("GET", "/backup-servers", 500, contracts_testing::AgentError("database is locked"));
    const auto found = VELMORA_CALL(IBackupServerScope, FindAll);
    EXPECT_EQ(found.code, -1);
    EXPECT_NE(found.message.find("database is locked"), std::string::npos) << found.message;
}

TEST_F(BackupServerScopeTest, FindByIdGivesNoValueForAnUnknownServer) {
    Answer("GET", Path(1), 200, BackupServerJson(1, "hq", json::array()));
    auto found = VELMORA_CALL(IBackupServerScope, FindById, TestId(1));
    ASSERT_TRUE(found.Ok()) << found.message;
    ExpectOnlyRequest("GET", Path(1));
    ASSERT_TRUE(found.value->has_value());
    EXPECT_EQ((*found.value)->name(), "hq");

    // With nothing scripted for Path(2), the call still succeeds and gives an empty optional, so
    // an unknown id is no error.
    Forget();
    found = VELMORA_CALL(IBackupServerScope, FindById, TestId(2));
    ASSERT_TRUE(found.Ok()) << found.message;
    ExpectOnlyRequest("GET", Path(2));
    EXPECT_FALSE(found.value->has_value());
}

// "Hq" equals both "HQ" (id 2) and "hq" (id 3) when case is ignored; id 2 wins because it comes
// first in the agent's list.
TEST_F(BackupServerScopeTest, FindByNameTakesTheFirstNameEqualWithoutRegardToCase) {
    Answer("GET", "/backup-servers", 200,
           json::array({BackupServerJson(1, "other", json::array()), BackupServerJson(2, "HQ", json::array()),
                        BackupServerJson(3, "hq", json::array())}));
    auto found = VELMORA_CALL(IBackupServerScope, FindByName, std::string("Hq"));
    ASSERT_TRUE(found.Ok()) << found.message;
    ASSERT_TRUE(found.value->has_value());
    EXPECT_EQ((*found.value)->id().value(), TestId(2).ToString());

    Forget();
    Answer("GET", "/backup-servers", 200, json::array({BackupServerJson(1, "hq", json::array())}));
    // The name is not trimmed: " hq" with its leading blank matches nothing.
    found = VELMORA_CALL(IBackupServerScope, FindByName, std::string(" hq"));
    ASSERT_TRUE(found.Ok()) << found.message;
    EXPECT_FALSE(found.value->has_value());

    Forget();
    // An empty list yields no value rather than an error, after exactly one GET.
    Answer("GET", "/backup-servers", 200, json::array());
    found = VELMORA_CALL(IBackupServerScope, FindByName, std::string("hq"));
    ASSERT_TRUE(found.Ok()) << found.message;
    EXPECT_FALSE(found.value->has_value());
    ExpectOnlyRequest("GET", "/backup-servers");
}

TEST_F(BackupServerScopeTest, ResyncDiscardsTheRepositories) {
    // The agent answers the resync with a repository list; the scope only reports success and
    // hands none of it back.
    Answer("POST", Path(1) + "/resync", 200,
           json::array({testing_support::RepositoryJson(5, "r", "HaskorServer", "hq")}));
    const auto done = VELMORA_CALL(IBackupServerScope, Resync, TestId(1));
    EXPECT_TRUE(done.Ok()) << done.message;
    ExpectOnlyRequest("POST", Path(1) + "/resync");
}

TEST_F(BackupServerScopeTest, CreateSendsTheRecordAndAnswersWithTheAgentsVersion) {
    pb::BackupServerInfo server;
    server.set_name("hq");
    server.set_username("admin");
    server.set_domain("corp");
    server.set_password_opt("secret");
    server.set_trusted_thumbprint("AB:CD");
    auto* connection = server.add_connection();
    connection->set_address("10.0.0.1");
    connection->set_port(10001);
    Answer("POST", "/backup-server", 200, BackupServerJson(7, "hq", json::array({EndpointJson("10.0.0.1", 10001)})));
    const auto created = VELMORA_CALL(IBackupServerScope, Create, server);
    ASSERT_TRUE(created.Ok()) << created.message;
    // The expected body maps username to login and password_opt to password, sends an empty
    // fullUsername and a false isOnlyForRestore, and lists no field for the trusted thumbprint set
    // above.
    ExpectOnlyRequest("POST", "/backup-server",
                      {{"id", {{"uuidStr", "{00000000-0000-0000-0000-000000000000}"}}},
                       {"name", "hq"},
                       {"endpoints", json::array({EndpointJson("10.0.0.1", 10001)})},
                       {"login", "admin"},
                       {"domain", "corp"},
                       {"fullUsername", ""},
                       {"password", "secret"},
                       {"isOnlyForRestore", false}});
    // The id of the result is the one in the agent's answer (7), not anything in the record that
    // was sent.
    EXPECT_EQ(created.value->id().value(), TestId(7).ToString());
}

TEST_F(BackupServerScopeTest, CreateAnsweredWithNullFails) {
    // A 200 whose body is the JSON literal null carries no record, so Create fails with code -1
    // instead of returning an empty one.
    AnswerText("POST", "/backup-server", 200, "null");
    const auto created = VELMORA_CALL(IBackupServerScope, Create, pb::BackupServerInfo());
    EXPECT_EQ(created.code, -1);
}

// The record has no password set, so the PUT body carries a JSON null for password, not an empty
// string.
TEST_F(BackupServerScopeTest, UpdateSendsTheRecordWithoutAnEmptyPassword) {
    pb::BackupServerInfo server;
    server.mutable_id()->set_value(TestId(1).ToString());
    server.set_name("hq");
    Answer("PUT", "/backup-server", 200, BackupServerJson(1, "hq", json::array()));
    const auto done = VELMORA_CALL(IBackupServerScope, Update, server);
    ASSERT_TRUE(done.Ok()) << done.message;
    const auto request = OnlyRequest();
    EXPECT_EQ(request.method, "PUT");
    const auto body = json::parse(request.body);
    EXPECT_EQ(body["id"]["uuidStr"], testing_support::BracedId(1));
    EXPECT_TRUE(body["password"].is_null());
}

// isMain is the argument given to SetMainHaskorFlag; onlyForRestore is the value the PUT must
// carry, always its negation.
struct MainFlagCase {
    const char* name;
    bool isMain;
    bool onlyForRestore;

    friend void PrintTo(const MainFlagCase& c, std::ostream* out) { *out << c.name; }
};

class SetMainHaskorFlagTest : public BackupServerScopeTest, public ::testing::WithParamInterface<MainFlagCase> {};

// The stored record starts with the flag opposite to the expected one, so the PUT must show a real
// change; it has to be the GET's record with isOnlyForRestore replaced and nothing else touched.
TEST_P(SetMainHaskorFlagTest, SendsTheStoredRecordBackWithOnlyTheFlagChanged) {
    auto stored =
        BackupServerJson(1, "hq", json::array({EndpointJson("10.0.0.1", 10001)}), "secret", !GetParam().onlyForRestore);
    Answer("GET", Path(1), 200, stored);
    Answer("PUT", "/backup-server", 200, stored);
    const auto done = VELMORA_CALL(IBackupServerScope, SetMainHaskorFlag, TestId(1), GetParam().isMain);
    ASSERT_TRUE(done.Ok()) << done.message;
    // Both requests are checked in order, each with the session token: a read of the current
    // record and then the write.
    const auto sent = Sent();
    ASSERT_EQ(sent.size(), 2u);
    ExpectRequest(sent[0], "GET", Path(1), Token());
    stored["isOnlyForRestore"] = GetParam().onlyForRestore;
    ExpectRequest(sent[1], "PUT", "/backup-server", Token(), stored);
}

// "Main" must send isOnlyForRestore false and "NotMain" true; each case's name becomes its test
// name.
INSTANTIATE_TEST_SUITE_P(Flags, SetMainHaskorFlagTest,
                         ::testing::Values(MainFlagCase{"Main", true, false}, MainFlagCase{"NotMain", false, true}),
                         [](const auto& info) { return std::string(info.param.name); });

// When the server cannot be found, the scope sends no PUT, still reports success, and leaves one
// record in the BackupClient_BackupServerScope log.
TEST_F(BackupServerScopeTest, SetMainHaskorFlagOnAnUnknownServerOnlyLogs) {
    const auto done = VELMORA_CALL(IBackupServerScope, SetMainHaskorFlag, TestId(3), true);
    ASSERT_TRUE(done.Ok()) << done.message;
    ExpectOnlyRequest("GET", Path(3));
    EXPECT_EQ(Records("BackupClient_BackupServerScope"),
              std::vector<std::string>{"2 SetMainHaskorFlag: HASKOR server with id " + TestId(3).ToString() +
                                       " was not found"});
}

TEST_F(BackupServerScopeTest, TryDeleteAnswersFalseInsteadOfAnError) {
    // An empty 200 answer counts as deleted.
    AnswerText("DELETE", Path(1), 200, "");
    auto deleted = VELMORA_CALL(IBackupServerScope, TryDelete, TestId(1));
    ASSERT_TRUE(deleted.Ok()) << deleted.message;
    EXPECT_TRUE(*deleted.value);
    ExpectOnlyRequest("DELETE", Path(1));

    // A refusal such as 409 gives success with false, so the caller learns the server was kept
    // without handling an error code.
    Answer("DELETE", Path(1), 409, contracts_testing::AgentError("server in use"));
    deleted = VELMORA_CALL(IBackupServerScope, TryDelete, TestId(1));
    ASSERT_TRUE(deleted.Ok()) << deleted.message;
    EXPECT_FALSE(*deleted.value);
}

}  // namespace
}  // namespace velmora::backup_client

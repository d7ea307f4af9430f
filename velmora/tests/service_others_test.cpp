// The running service answers the backup-server, Nimbrel, repository and other contracts with the
// backup agent's data, sends the management agent's data on, and survives a refused request.

#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "communication/contracts/contract_scopes.h"
#include "support/rest_answers.h"
#include "support/service_calls.h"
#include "support/service_harness.h"

namespace velmora::service_testing {
namespace {

namespace pb = agent::DTO::Backup;
using nlohmann::json;
using testing_support::BackupJson;
using testing_support::BackupServerJson;
using testing_support::EndpointJson;
using testing_support::TestId;

// Renders TestId(n) as text, the form in which ids appear in the messages' value fields and in
// request query strings.
std::string Id(int n) { return TestId(n).ToString(); }

// Each test starts with the service connected to both fake agents. The backup agent's request
// record is emptied first, so only the requests the test itself causes are counted.
class ServiceOthersTest : public ServiceTest {
protected:
    void SetUp() override {
        ServiceTest::SetUp();
        // A test that the base fixture marked skipped gets nothing started, and GoogleTest does
        // not run its body.
        if (IsSkipped()) return;
        StartConnected();
        // Drops the startup traffic (login, ownership, session checks), so the first Requests()
        // call in a test sees only that test's calls.
        backupAgent_->Control("POST", "clear");
    }

    // Scripts one answer: the next request with this method and path gets it.
    void Answer(const std::string& method, const std::string& path, int status, const json& body) {
        // The body goes to the fake agent as serialised text, and the service receives it as the
        // agent's answer.
        backupAgent_->Script({{"method", method}, {"path", path}, {"status", status}, {"body", body.dump()}});
    }

    // The requests since the last call, other than the service's own session upkeep.
    std::vector<json> Requests() {
        // Keeps the order in which the fake agent recorded the requests.
        std::vector<json> requests;
        for (const auto& request : backupAgent_->Requests()) {
            const std::string path = request["path"];
            // rfind(…, 0) == 0 is a prefix test. Every path beginning with /auth-session is
            // dropped, which takes out keep-alives and session checks along with the login itself.
            if (path.rfind("/auth-session", 0) != 0) requests.push_back(request);
        }
        // Clearing after each read means a later call returns only requests made after this one.
        backupAgent_->Control("POST", "clear");
        return requests;
    }
};

// Create maps the message onto the agent's field names: username becomes login, password_opt
// becomes password, and the connection list becomes endpoints. The returned id is the one in the
// agent's answer (7), since the request carried none.
TEST_F(ServiceOthersTest, BackupServerCreatedThenListedWithTheAgentsData) {
    pb::BackupServerInfo server;
    server.set_name("hq");
    server.set_username("admin");
    server.set_domain("corp");
    server.set_password_opt("secret");
    auto* connection = server.add_connection();
    connection->set_address("10.0.0.1");
    connection->set_port(10001);
    // The agent's stored record. It is the answer to the POST and, wrapped in an array, the answer
    // to the later listing.
    const json stored = BackupServerJson(7, "hq", json::array({EndpointJson("10.0.0.1", 10001)}), "secret");
    Answer("POST", "/backup-server", 200, stored);
    const auto created = VELMORA_SERVICE_CALL(*managementAgent_, IBackupServerScope, Create, server);
    // The service log is printed on failure, because a failed call usually shows its reason only
    // there.
    ASSERT_TRUE(created.Ok()) << created.message << "\n" << ReadServiceLog();
    auto requests = Requests();
    // Exactly one request: Create sends only the POST, with no read-back.
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0]["method"], "POST");
    EXPECT_EQ(requests[0]["path"], "/backup-server");
    const auto body = json::parse(requests[0]["body"].get<std::string>());
    EXPECT_EQ(body["name"], "hq");
    EXPECT_EQ(body["login"], "admin");
    EXPECT_EQ(body["password"], "secret");
    EXPECT_EQ(body["endpoints"], json::array({EndpointJson("10.0.0.1", 10001)}));
    EXPECT_EQ(created.value->id().value(), Id(7));

    Answer("GET", "/backup-servers", 200, json::array({stored}));
    const auto all = VELMORA_SERVICE_CALL(*managementAgent_, IBackupServerScope, FindAll);
    ASSERT_TRUE(all.Ok()) << all.message;
    ASSERT_EQ(all.value->size(), 1u);
    // ShortDebugString covers every set field, so listing and creating must turn the same stored
    // JSON into identical messages.
    EXPECT_EQ((*all.value)[0].ShortDebugString(), created.value->ShortDebugString());
}

// A backup agent that writes the refused request back inside its error message, in an answer
// other than 200 or quoted twice: the password reaches neither the management agent nor the
// log, and the agent's own words come through.
TEST_F(ServiceOthersTest, EchoedPasswordReachesNeitherTheAnswerNorTheLog) {
    // The password holds a double quote and a backslash. Its JSON-dumped form and its twice-dumped
    // form therefore differ from the raw text, and the loop below searches for all three.
    const std::string password = "Ec\"ho-P@ss\\w0rd";
    pb::BackupServerInfo server;
    server.set_name("hq");
    server.set_username("admin");
    server.set_password_opt(password);
    // The fake agent answers 201 and echoes the request once quoted. Any status other than 200
    // counts as a refusal, even a success code.
    backupAgent_->Script({{"method", "POST"}, {"path", "/backup-server"}, {"status", 201}, {"echo_quoted", 1}});
    const auto created = VELMORA_SERVICE_CALL(*managementAgent_, IBackupServerScope, Create, server);
    EXPECT_EQ(created.code, -1);
    // The refusal passes the agent's own text on, beginning with the echoed object. That object
    // may not carry the password, as checked below.
    EXPECT_EQ(created.message.rfind(R"(Refused: {"id":)", 0), 0u) << created.message;
    backupAgent_->Script({{"method", "POST"}, {"path", "/backup-server"}, {"status", 500}, {"echo_quoted", 2}});
    const auto refused = VELMORA_SERVICE_CALL(*managementAgent_, IBackupServerScope, Create, server);
    EXPECT_EQ(refused.code, -1);
    EXPECT_EQ(refused.message.rfind("Refused: ", 0), 0u) << refused.message;
    EXPECT_NE(refused.message.find(R"(\"name\":\"hq\")"), std::string::npos) << refused.message;
    const auto requests = Requests();
    ASSERT_EQ(requests.size(), 2u);
    // The second request still carries the password to the backup agent; only the answer and the
    // log must lack it.
    EXPECT_EQ(json::parse(requests[1]["body"].get<std::string>())["password"], password);

    // The service is stopped before the log is read.
    StopByEventStreamEnd();
    const std::string log = ReadServiceLog();
    for (const std::string& form : {password, json(password).dump(), json(json(password).dump()).dump()}) {
        // The dumped forms start and end with a quote. Stripping those leaves the escaped text as
        // it would appear embedded inside a longer string, so embedded copies are also found.
        const std::string bare = form.front() == '"' ? form.substr(1, form.size() - 2) : form;
        EXPECT_EQ(created.message.find(bare), std::string::npos) << created.message;
        EXPECT_EQ(refused.message.find(bare), std::string::npos) << refused.message;
        EXPECT_EQ(log.find(bare), std::string::npos) << bare;
    }
}

// The agent's record has a main endpoint A:6180 and gates A:6180 and B:6181. The converted
// provider lists the gates first and the main endpoint last.
TEST_F(ServiceOthersTest, NimbrelTargetsComeBackWithGatesThenMain) {
    Answer(
        "GET", "/nimbrels", 200,
        json::array({testing_support::NimbrelJson(3, "tenant", EndpointJson("A", 6180),
                                                  json::array({EndpointJson("A", 6180), EndpointJson("B", 6181)}))}));
    const auto all = VELMORA_SERVICE_CALL(*managementAgent_, INimbrelScope, FindAll);
    ASSERT_TRUE(all.Ok()) << all.message;
    ASSERT_EQ(all.value->size(), 1u);
    const auto& provider = (*all.value)[0];
    EXPECT_EQ(provider.id().value(), Id(3));
    // Three connections, two gates plus main: the duplicate A:6180 is not merged, so A sits at
    // index 0 and again at index 2.
    ASSERT_EQ(provider.connection_size(), 3);
    EXPECT_EQ(provider.connection(1).address(), "B");
    EXPECT_EQ(provider.connection(2).address(), "A");
    EXPECT_EQ(provider.password_opt().value(), "");
}

TEST_F(ServiceOthersTest, RepositoriesAreListedAndARefusedRequestLeavesTheServiceServing) {
    // A 500 answer in the agent's error shape; the call fails with code -1 and keeps the agent's
    // message text.
    Answer("GET", "/repositories", 500, {{"type", "InternalError"}, {"message", "catalog locked"}, {"stackTrace", ""}});
    const auto refused = VELMORA_SERVICE_CALL(*managementAgent_, IRepositoryScope, FindAll);
    EXPECT_EQ(refused.code, -1);
    EXPECT_NE(refused.message.find("catalog locked"), std::string::npos) << refused.message;

    // The second repository has an empty name and the ObjectStorage type, so the displayed name
    // and the message type come from the type alone.
    Answer("GET", "/repositories", 200,
           json::array({testing_support::RepositoryJson(1, "local", "LocalStorage", "/backups"),
                        testing_support::RepositoryJson(2, "", "ObjectStorage", "s3://bucket")}));
    const auto all = VELMORA_SERVICE_CALL(*managementAgent_, IRepositoryScope, FindAll);
    ASSERT_TRUE(all.Ok()) << all.message;
    ASSERT_EQ(all.value->size(), 2u);
    EXPECT_EQ((*all.value)[0].location(), "/backups");
    EXPECT_EQ((*all.value)[1].name(), "Object storage");
    EXPECT_EQ((*all.value)[1].type(), pb::BTT_EXTERNAL_REPOSITORY);
    // The refused request earlier in the test did not end the service process.
    EXPECT_TRUE(service_->Running());
}

TEST_F(ServiceOthersTest, BackupsAndTheirRestorePointsAreRead) {
    // Backup 1 in repository 10, created at second 1700000000, which becomes the seconds of
    // creation_time.
    Answer("GET", "/backups", 200, json::array({BackupJson(1, 10, 50, "daily", 1700000000)}));
    const auto backups = VELMORA_SERVICE_CALL(*managementAgent_, IOtherScopes, GetAllBackups);
    ASSERT_TRUE(backups.Ok()) << backups.message;
    ASSERT_EQ(backups.value->size(), 1u);
    const auto& backup = (*backups.value)[0];
    EXPECT_EQ(backup.id().value(), Id(1));
    EXPECT_EQ(backup.respository_id().value(), Id(10));
    EXPECT_EQ(backup.creation_time().seconds(), 1700000000);

    Answer("GET", "/points", 200,
           json::array({testing_support::PointJson(21, "Full"), testing_support::PointJson(22, "Incremental")}));
    const auto points =
        VELMORA_SERVICE_CALL(*managementAgent_, IOtherScopes, FindAllRestorePoints, TestId(10), TestId(1), true);
    ASSERT_TRUE(points.Ok()) << points.message;
    EXPECT_EQ(*points.value, (std::vector<common::Guid>{TestId(21), TestId(22)}));
    const auto requests = Requests();
    ASSERT_EQ(requests.size(), 2u);
    // Index 1 because index 0 is the GET /backups above. "target" holds the path with its query
    // string, while "path" does not.
    EXPECT_EQ(requests[1]["target"], "/points?repo-id=" + Id(10) + "&backup-id=" + Id(1) + "&sort=true");
}

// SetOwnerMode(true) makes the fake agent store the mode name TOLVEX_ReadOnly. GetCurrentOwner
// reads that state back and maps it to ZOM_TOLVEX_READ_ONLY, under the name the service requested
// ownership with.
TEST_F(ServiceOthersTest, OwnerModeIsSetAndReadBack) {
    const auto set = VELMORA_SERVICE_CALL(*managementAgent_, IOtherScopes, SetOwnerMode, true);
    ASSERT_TRUE(set.Ok()) << set.message;
    EXPECT_EQ(backupAgent_->State()["owner"]["mode"], "TOLVEX_ReadOnly");
    const auto owner = VELMORA_SERVICE_CALL(*managementAgent_, IOtherScopes, GetCurrentOwner);
    ASSERT_TRUE(owner.Ok()) << owner.message;
    EXPECT_EQ(owner.value->name(), "Management Agent");
    EXPECT_EQ(owner.value->mode(), pb::ZOM_TOLVEX_READ_ONLY);
    // The Enter and Leave lines must appear in this order, the first carrying the flag as true.
    EXPECT_TRUE(WaitForLogSequence({"BackupClient_OtherScopes.SetOwnerMode: Enter. IsReadonly: true",
                                    "BackupClient_OtherScopes.SetOwnerMode: Leave"}))
        << ReadServiceLog();
}

}  // namespace
}  // namespace velmora::service_testing

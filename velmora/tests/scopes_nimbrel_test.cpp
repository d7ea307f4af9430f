// INimbrelScope served by NimbrelScope against the fake backup agent: requests sent, the endpoint
// order, gateway matching, certificate refusals and left-over repositories.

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
using testing_support::EndpointJson;
using testing_support::NimbrelJson;
using testing_support::TestId;

// Builds a protobuf endpoint so the cases below can be written inline.
proto::common::ServerConnectionInfo Connection(const std::string& address, int port) {
    proto::common::ServerConnectionInfo connection;
    connection.set_address(address);
    connection.set_port(port);
    return connection;
}

// Turns endpoints into "address:port" strings so order and duplicates can be compared as one
// vector.
std::vector<std::string> Texts(const std::vector<proto::common::ServerConnectionInfo>& connections) {
    std::vector<std::string> texts;
    for (const auto& c : connections) texts.push_back(c.address() + ":" + std::to_string(c.port()));
    return texts;
}

// A certificate refusal as the agent sends it; the error text ends the caller's message, and
// fingerprint, issuer, subject and version go into the log record.
json CertError() {
    return {{"error", "The certificate has expired."},
            {"issuerName", "CN=issuer"},
            {"subjectName", "CN=portal"},
            {"version", "3"},
            {"fingerprint", "AB:CD"}};
}

class NimbrelScopeTest : public contracts_testing::ServedScopeTest {
protected:
    static std::string Path(int id) { return "/nimbrel/" + TestId(id).ToString(); }
    // Only the records written under BackupClient_NimbrelScope. Some tests call it and drop the
    // result, so that the next check sees only the records of the call that follows.
    static std::vector<std::string> Records() { return ServedScopeTest::Records("BackupClient_NimbrelScope"); }
};

// The endpoint list is the gates in the agent's order followed by the main endpoint, with no
// duplicates removed: gates A:1, B:2 and main A:1 give A:1, B:2, A:1.
TEST_F(NimbrelScopeTest, FindAllGivesGatesThenMainAndNeverThePassword) {
    Answer("GET", "/nimbrels", 200,
           json::array({NimbrelJson(1, "tenant", EndpointJson("A", 1),
                                    json::array({EndpointJson("A", 1), EndpointJson("B", 2)}))}));
    const auto found = VELMORA_CALL(INimbrelScope, FindAll);
    ASSERT_TRUE(found.Ok()) << found.message;
    ExpectOnlyRequest("GET", "/nimbrels");
    ASSERT_EQ(found.value->size(), 1u);
    const auto& provider = (*found.value)[0];
    EXPECT_EQ(provider.id().value(), TestId(1).ToString());
    EXPECT_EQ(provider.username(), "tenant");
    EXPECT_EQ(provider.trusted_thumbprint(), "AB:CD");
    EXPECT_EQ(Texts({provider.connection().begin(), provider.connection().end()}),
              (std::vector<std::string>{"A:1", "B:2", "A:1"}));
    // The password is never handed out: its value is empty but its type is still plain text.
    EXPECT_EQ(provider.password_opt().value(), "");
    EXPECT_EQ(provider.password_opt().type(), pb::CSPPT_PLAIN_TEXT);
}

// Each message names the kind of record that was null and its zero-based position: the provider
// list in FindAll, the gate list in GetGateways.
TEST_F(NimbrelScopeTest, EmptyElementsFailClearly) {
    Answer("GET", "/nimbrels", 200, json::array({nullptr}));
    auto found = VELMORA_CALL(INimbrelScope, FindAll);
    EXPECT_EQ(found.code, -1);
    EXPECT_EQ(found.message, "The backup agent's answer holds an empty cloud service provider record at position 0.");

    Answer("GET", Path(1), 200, NimbrelJson(1, "tenant", EndpointJson("A", 1), json::array({nullptr})));
    const auto gateways = VELMORA_CALL(INimbrelScope, GetGateways, TestId(1));
    EXPECT_EQ(gateways.code, -1);
    EXPECT_EQ(gateways.message, "The backup agent's answer holds an empty gate endpoint record at position 0.");
}

// An unknown id is no error for either call: FindById gives an empty optional and GetGateways an
// empty list, each after one GET.
TEST_F(NimbrelScopeTest, FindByIdAndGetGatewaysOfAnUnknownTarget) {
    auto found = VELMORA_CALL(INimbrelScope, FindById, TestId(4));
    ASSERT_TRUE(found.Ok()) << found.message;
    EXPECT_FALSE(found.value->has_value());
    ExpectOnlyRequest("GET", Path(4));

    Forget();
    const auto gateways = VELMORA_CALL(INimbrelScope, GetGateways, TestId(4));
    ASSERT_TRUE(gateways.Ok()) << gateways.message;
    EXPECT_TRUE(gateways.value->empty());
    ExpectOnlyRequest("GET", Path(4));
}

// Gates come first in the agent's order and the main endpoint comes last: gw1, gw2, then main.
TEST_F(NimbrelScopeTest, GetGatewaysEndsWithTheMainEndpoint) {
    Answer("GET", Path(1), 200,
           NimbrelJson(1, "tenant", EndpointJson("main", 6180),
                       json::array({EndpointJson("gw1", 6181), EndpointJson("gw2", 6182)})));
    const auto gateways = VELMORA_CALL(INimbrelScope, GetGateways, TestId(1));
    ASSERT_TRUE(gateways.Ok()) << gateways.message;
    EXPECT_EQ(Texts(*gateways.value), (std::vector<std::string>{"gw1:6181", "gw2:6182", "main:6180"}));
}

struct MatchCase {
    const char* name;
    std::vector<proto::common::ServerConnectionInfo> gateways;
    std::string user;
    int expected;  // the matching target, 0: none

    friend void PrintTo(const MatchCase& c, std::ostream* out) { *out << c.name; }
};

class GatewayMatchTest : public NimbrelScopeTest, public ::testing::WithParamInterface<MatchCase> {};

// Target 1: login "tenant", main m1:1, gates g1:1. Target 2: login "Tenant", main m2:2, gates g2:2
// and g1:1. Target 3: login "other", main m3:3, no gates.
TEST_P(GatewayMatchTest, TheFirstTargetOfTheUserThatSharesAnEndpoint) {
    // Worked cases: "TENANT" with g1:1 matches targets 1 and 2 but takes 1, the first; m2:2
    // matches target 2 through its main endpoint; G1:1 and g1:2 fail because address case and port
    // must both match exactly; "other" with x:9 and m3:3 finds target 3, since one shared endpoint
    // out of the list is enough.
    Answer("GET", "/nimbrels", 200,
           json::array({NimbrelJson(1, "tenant", EndpointJson("m1", 1), json::array({EndpointJson("g1", 1)})),
                        NimbrelJson(2, "Tenant", EndpointJson("m2", 2),
                                    json::array({EndpointJson("g2", 2), EndpointJson("g1", 1)})),
                        NimbrelJson(3, "other", EndpointJson("m3", 3), json::array())}));
    const auto found = VELMORA_CALL(INimbrelScope, FindByGatewaysAndUserName, GetParam().gateways, GetParam().user);
    ASSERT_TRUE(found.Ok()) << found.message;
    ExpectOnlyRequest("GET", "/nimbrels");
    // An expected value of 0 means the search must succeed yet find nothing.
    if (GetParam().expected == 0) {
        EXPECT_FALSE(found.value->has_value());
    } else {
        ASSERT_TRUE(found.value->has_value());
        EXPECT_EQ((*found.value)->id().value(), TestId(GetParam().expected).ToString());
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, GatewayMatchTest,
    ::testing::Values(MatchCase{"UserInOtherCase", {Connection("g1", 1)}, "TENANT", 1},
                      MatchCase{"SecondTargetByItsGate", {Connection("g2", 2)}, "tenant", 2},
                      MatchCase{"MainEndpointAlone", {Connection("m2", 2)}, "tenant", 2},
                      MatchCase{"AddressInOtherCase", {Connection("G1", 1)}, "tenant", 0},
                      MatchCase{"OtherPort", {Connection("g1", 2)}, "tenant", 0},
                      MatchCase{"OtherUser", {Connection("g1", 1)}, "nobody", 0},
                      MatchCase{"NoGateways", {}, "tenant", 0},
                      MatchCase{"AnyGatewayOfTheList", {Connection("x", 9), Connection("m3", 3)}, "other", 3}),
    [](const auto& info) { return std::string(info.param.name); });

// Even with no gateways to match, both targets are examined, and each leaves one record naming its
// own login (not the searched user) and its gates followed by its main endpoint, joined by commas
// with no blanks.
TEST_F(NimbrelScopeTest, EachTestedTargetLeavesOneDebugRecord) {
    Answer("GET", "/nimbrels", 200,
           json::array({NimbrelJson(1, "tenant", EndpointJson("m1", 1),
                                    json::array({EndpointJson("g1", 1), EndpointJson("g2", 2)})),
                        NimbrelJson(2, "other", EndpointJson("m2", 2), json::array())}));
    const auto found = VELMORA_CALL(INimbrelScope, FindByGatewaysAndUserName,
                                    std::vector<proto::common::ServerConnectionInfo>{}, std::string("tenant"));
    ASSERT_TRUE(found.Ok()) << found.message;
    EXPECT_EQ(Records(),
              (std::vector<std::string>{"1 operator(): Try to map gates for user tenant. Gates list: g1:1,g2:2,m1:1",
                                        "1 operator(): Try to map gates for user other. Gates list: m2:2"}));
}

// Resync adds force=false to the query string, and the answer's list is not returned.
TEST_F(NimbrelScopeTest, ResyncSendsForceFalse) {
    Answer("POST", Path(1) + "/resync", 200, json::array());
    const auto done = VELMORA_CALL(INimbrelScope, Resync, TestId(1));
    ASSERT_TRUE(done.Ok()) << done.message;
    ExpectOnlyRequest("POST", Path(1) + "/resync?force=false");
}

// Of the two connections, the first (A:1) is sent as mainEndpoint, while gatesEndpoints carries
// both A:1 and B:2, as the request expected in the next test shows.
pb::CloudServiceProviderInfo Provider() {
    pb::CloudServiceProviderInfo provider;
    provider.set_name("cloud");
    provider.set_username("tenant");
    provider.set_trusted_thumbprint("AB:CD");
    provider.mutable_password_opt()->set_value("secret");
    *provider.add_connection() = Connection("A", 1);
    *provider.add_connection() = Connection("B", 2);
    return provider;
}

// The agent wraps the stored target in an envelope whose type is "Ok"; the id of the result (6)
// comes from that target.
TEST_F(NimbrelScopeTest, CreateSendsMainAndGatesAndAnswersWithTheAgentsTarget) {
    Answer("POST", "/nimbrel", 200,
           {{"type", "Ok"},
            {"cloudProvider", NimbrelJson(6, "tenant", EndpointJson("A", 1), json::array({EndpointJson("A", 1)}))},
            {"certError", nullptr}});
    const auto created = VELMORA_CALL(INimbrelScope, Create, Provider());
    ASSERT_TRUE(created.Ok()) << created.message;
    // The password goes out as passwordData with type "Plain", and the trusted thumbprint is sent
    // as fingerprint.
    ExpectOnlyRequest("POST", "/nimbrel",
                      {{"id", {{"uuidStr", "{00000000-0000-0000-0000-000000000000}"}}},
                       {"name", "cloud"},
                       {"login", "tenant"},
                       {"passwordData", {{"type", "Plain"}, {"password", "secret"}}},
                       {"fingerprint", "AB:CD"},
                       {"mainEndpoint", EndpointJson("A", 1)},
                       {"gatesEndpoints", json::array({EndpointJson("A", 1), EndpointJson("B", 2)})}});
    EXPECT_EQ(created.value->id().value(), TestId(6).ToString());
}

// A "CertificateError" answer makes Create fail with code -1: the message ends with the
// certificate's error text, and one record gives fingerprint, issuer, subject and version.
TEST_F(NimbrelScopeTest, CreateWithARefusedCertificateLogsItAndFails) {
    Answer("POST", "/nimbrel", 200,
           {{"type", "CertificateError"}, {"cloudProvider", nullptr}, {"certError", CertError()}});
    const auto created = VELMORA_CALL(INimbrelScope, Create, Provider());
    EXPECT_EQ(created.code, -1);
    EXPECT_EQ(created.message,
              "Failed to validate the security certificate of the backup portal. The specified cloud backup repository "
              "cannot be registered. The certificate has expired.");
    EXPECT_EQ(Records(), std::vector<std::string>{"4 Create: Certificate error. Fingerprint: AB:CD, IssuerName: "
                                                  "CN=issuer, SubjectName: CN=portal, Version: 3"});
}

TEST_F(NimbrelScopeTest, EditAnswersWithoutTheirRecordsDoNotReachAnEmptyPointer) {
    // "Ok" with no cloudProvider makes Create fail with its own message rather than build a target
    // from nothing.
    Answer("POST", "/nimbrel", 200, {{"type", "Ok"}, {"cloudProvider", nullptr}, {"certError", nullptr}});
    auto created = VELMORA_CALL(INimbrelScope, Create, Provider());
    EXPECT_EQ(created.code, -1);
    EXPECT_EQ(created.message, "The backup agent registered the cloud backup repository but did not return it.");

    // Without certError the refusal message still ends with its blank, followed by no text.
    Answer("POST", "/nimbrel", 200, {{"type", "CertificateError"}, {"cloudProvider", nullptr}, {"certError", nullptr}});
    created = VELMORA_CALL(INimbrelScope, Create, Provider());
    EXPECT_EQ(created.code, -1);
    EXPECT_EQ(created.message,
              "Failed to validate the security certificate of the backup portal. The specified cloud backup repository "
              "cannot be registered. ");

    // Update does not need the agent's record: with none it succeeds, and its record names the
    // provider that was sent ("cloud").
    Answer("PUT", "/nimbrel", 200, {{"type", "Ok"}, {"cloudProvider", nullptr}, {"certError", nullptr}});
    Records();
    const auto updated = VELMORA_CALL(INimbrelScope, Update, Provider());
    ASSERT_TRUE(updated.Ok()) << updated.message;
    EXPECT_EQ(Records(), std::vector<std::string>{"2 Update: Cloud server cloud updated successfully"});
}

TEST_F(NimbrelScopeTest, UpdateNamesTheAgentsTargetOrFailsWithTheSettingsText) {
    Answer("PUT", "/nimbrel", 200,
           {{"type", "Ok"},
            {"cloudProvider", NimbrelJson(6, "tenant", EndpointJson("A", 1), json::array())},
            {"certError", nullptr}});
    auto updated = VELMORA_CALL(INimbrelScope, Update, Provider());
    ASSERT_TRUE(updated.Ok()) << updated.message;
    EXPECT_EQ(OnlyRequest().method, "PUT");
    // When the agent returns a target, the record names that target ("cloud-6") rather than the
    // name that was sent.
    EXPECT_EQ(Records(), std::vector<std::string>{"2 Update: Cloud server cloud-6 updated successfully"});

    Answer("PUT", "/nimbrel", 200,
           {{"type", "CertificateError"}, {"cloudProvider", nullptr}, {"certError", CertError()}});
    updated = VELMORA_CALL(INimbrelScope, Update, Provider());
    EXPECT_EQ(updated.code, -1);
    // Two blanks before the agent's text.
    EXPECT_EQ(updated.message,
              "Failed to validate the security certificate of the backup portal. The cloud backup repository settings "
              "cannot be updated.  The certificate has expired.");
    // The update record starts with the same certificate prefix that Create writes.
    const auto records = Records();
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].rfind("4 Update: Certificate error. ", 0), 0u) << records[0];
}

// Only a non-empty repoDeleteErrors gives false; an empty list gives true.
TEST_F(NimbrelScopeTest, TryDeleteIsFalseOnlyForLeftOverRepositories) {
    Answer("DELETE", Path(1), 200, {{"repoDeleteErrors", json::array()}});
    auto deleted = VELMORA_CALL(INimbrelScope, TryDelete, TestId(1));
    ASSERT_TRUE(deleted.Ok()) << deleted.message;
    EXPECT_TRUE(*deleted.value);
    ExpectOnlyRequest("DELETE", Path(1));

    Answer("DELETE", Path(1), 200,
           {{"repoDeleteErrors", json::array({{{"repoId", testing_support::IdJson(7)}, {"errMessage", "busy"}},
                                              {{"repoId", testing_support::IdJson(8)}, {"errMessage", "gone"}}})}});
    Records();
    deleted = VELMORA_CALL(INimbrelScope, TryDelete, TestId(1));
    ASSERT_TRUE(deleted.Ok()) << deleted.message;
    EXPECT_FALSE(*deleted.value);
    // Every left-over repository goes into a single record as "RepositoryID: <id> Error: <text>",
    // with the entries joined by commas and no blank after them.
    EXPECT_EQ(Records(), std::vector<std::string>{
                             "4 TryDelete: Error during deletion cloud server: RepositoryID: " + TestId(7).ToString() +
                             " Error: busy,RepositoryID: " + TestId(8).ToString() + " Error: gone"});

    // Unlike left-over repositories, a refused request is an error: code -1, with the agent's text
    // in the message.
    Answer("DELETE", Path(1), 500, contracts_testing::AgentError("disk full"));
    deleted = VELMORA_CALL(INimbrelScope, TryDelete, TestId(1));
    EXPECT_EQ(deleted.code, -1);
    EXPECT_NE(deleted.message.find("disk full"), std::string::npos) << deleted.message;
}

}  // namespace
}  // namespace velmora::backup_client

// IOtherScopes served by OtherScopes against the fake backup agent, the calls that manage the
// backup agent: owner and owner mode, product information, scheduling, log collection, deleting a
// backup and user-friendly messages.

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
using contracts_testing::AgentError;
using nlohmann::json;
using testing_support::IdText;
using testing_support::OwnerJson;
using testing_support::TestId;

// Fixture for the admin calls of IOtherScopes; the served scope, the fake agent and the request
// and record capture come from ServedScopeTest.
class OtherScopesAdminTest : public contracts_testing::ServedScopeTest {
protected:
    // Passes the scope's record name, so each test sees only records made under
    // "BackupClient_OtherScopes".
    static std::vector<std::string> Records() { return ServedScopeTest::Records("BackupClient_OtherScopes"); }
};

// The owner's type and mode strings from the agent map onto the enum values: "TOLVEX" becomes
// ZOT_MANAGED_BY_TOLVEX and "TOLVEX_ReadOnly" becomes ZOM_TOLVEX_READ_ONLY. The id 9 passes
// through as its text.
TEST_F(OtherScopesAdminTest, GetCurrentOwnerConvertsTheOwnerRecord) {
    Answer("GET", "/ownership", 200, OwnerJson("TOLVEX", "TOLVEX_ReadOnly", 9));
    auto owner = VELMORA_CALL(IOtherScopes, GetCurrentOwner);
    ASSERT_TRUE(owner.Ok()) << owner.message;
    ExpectOnlyRequest("GET", "/ownership");
    EXPECT_EQ(owner.value->id().value(), IdText(9));
    EXPECT_EQ(owner.value->name(), "Owner");
    EXPECT_EQ(owner.value->type(), pb::ZOT_MANAGED_BY_TOLVEX);
    EXPECT_EQ(owner.value->mode(), pb::ZOM_TOLVEX_READ_ONLY);
    // A successful GetCurrentOwner leaves no Enter or Leave records, unlike CollectLogs or
    // SetOwnerMode.
    EXPECT_TRUE(Records().empty());

    // An agent failure does not throw out of the call. It comes back as code -1, with the agent's
    // own error text kept inside the message.
    Answer("GET", "/ownership", 500, AgentError("no owner store"));
    owner = VELMORA_CALL(IOtherScopes, GetCurrentOwner);
    EXPECT_EQ(owner.code, -1);
    EXPECT_NE(owner.message.find("no owner store"), std::string::npos);
}

// CheckFDA answers false on its own; the empty Sent() list shows that no request reaches the
// agent.
TEST_F(OtherScopesAdminTest, CheckFdaIsFalseWithoutAsking) {
    const auto checked = VELMORA_CALL(IOtherScopes, CheckFDA);
    ASSERT_TRUE(checked.Ok()) << checked.message;
    EXPECT_FALSE(*checked.value);
    EXPECT_TRUE(Sent().empty());
}

// ProductInfoJson(1, 2) puts id 1 in product_id and id 2 in instance_id. The assertions below
// check both, so swapping the two fields would fail here.
TEST_F(OtherScopesAdminTest, GetProductInfoTakesTheAgentIdAsInstance) {
    Answer("GET", "/product/info", 200, testing_support::ProductInfoJson(1, 2));
    const auto info = VELMORA_CALL(IOtherScopes, GetProductInfo);
    ASSERT_TRUE(info.Ok()) << info.message;
    ExpectOnlyRequest("GET", "/product/info");
    EXPECT_EQ(info.value->instance_id().value(), IdText(2));
    EXPECT_EQ(info.value->product_id().value(), IdText(1));
    EXPECT_EQ(info.value->name(), "Backup Agent for Linux");
    EXPECT_EQ(info.value->version(), "6.1.0.100");
}

// The read takes the flag from the answer's "value" field. The write puts the flag in the path as
// "/false" or "/true" rather than in a body.
TEST_F(OtherScopesAdminTest, JobSchedulingIsReadAndSetAsTheAgentHasIt) {
    Answer("GET", "/product/scheduler-enabled", 200, {{"value", true}});
    const auto enabled = VELMORA_CALL(IOtherScopes, IsJobSchedulingEnabled);
    ASSERT_TRUE(enabled.Ok()) << enabled.message;
    EXPECT_TRUE(*enabled.value);
    Answer("POST", "/product/scheduler-enabled/false", 200, json());
    EXPECT_TRUE(VELMORA_CALL(IOtherScopes, SetJobSchedulingEnabled, false).Ok());
    Answer("POST", "/product/scheduler-enabled/true", 200, json());
    EXPECT_TRUE(VELMORA_CALL(IOtherScopes, SetJobSchedulingEnabled, true).Ok());
    // Targets lists every request of the test in order, so this also checks that each call sent
    // exactly one request.
    EXPECT_EQ(Targets(),
              (std::vector<std::string>{"GET /product/scheduler-enabled", "POST /product/scheduler-enabled/false",
                                        "POST /product/scheduler-enabled/true"}));
    // The three queued answers are used up by this point, so a fourth call with no answer for its
    // route ends with code -1.
    const auto refused = VELMORA_CALL(IOtherScopes, SetJobSchedulingEnabled, true);
    EXPECT_EQ(refused.code, -1);
}

// The path has a space and slashes on purpose: it must reach the agent unchanged in the "path"
// field, with "isKelvOnly" always false.
TEST_F(OtherScopesAdminTest, CollectLogsPassesThePathOnAndLogsIt) {
    const std::string path = "/var/tmp/agent logs/2024-05-01";
    Answer("POST", "/product/grab-logs", 200, json());
    const auto done = VELMORA_CALL(IOtherScopes, CollectLogs, path);
    ASSERT_TRUE(done.Ok()) << done.message;
    ExpectOnlyRequest("POST", "/product/grab-logs", {{"path", path}, {"isKelvOnly", false}});
    // A successful call leaves an Enter record that carries the path and a Leave record with a
    // duration; both start with the digit 2.
    EXPECT_EQ(Records(), (std::vector<std::string>{"2 CollectLogs: Enter. Path: " + path,
                                                   "2 CollectLogs: Leave, duration < 0.1 sec"}));

    // A 400 from the agent fails the call. The Leave record is replaced by one starting with 4
    // that says "Error happened".
    Answer("POST", "/product/grab-logs", 400, AgentError("Path is not writable"));
    const auto refused = VELMORA_CALL(IOtherScopes, CollectLogs, path);
    EXPECT_EQ(refused.code, -1);
    EXPECT_NE(refused.message.find("Path is not writable"), std::string::npos);
    EXPECT_EQ(Records().back(), "4 CollectLogs: Error happened, duration < 0.1 sec");
}

// The first id (10) goes to repo-id and the second (1) to id. The call always asks for purge=true
// and keep-gfs=false, and it writes no records.
TEST_F(OtherScopesAdminTest, DeleteBackupPurgesWithoutKeepingGfs) {
    Answer("DELETE", "/backup", 200, json());
    const auto done = VELMORA_CALL(IOtherScopes, DeleteBackup, TestId(10), TestId(1));
    ASSERT_TRUE(done.Ok()) << done.message;
    ExpectOnlyRequest("DELETE", "/backup?repo-id=" + IdText(10) + "&id=" + IdText(1) + "&purge=true&keep-gfs=false");
    EXPECT_TRUE(Records().empty());
}

// The call first asks has-owner. Only when an owner exists does it post a reset, with force=true
// whatever the owner type. The fake agent's state then shows "NoOwner".
TEST_F(OtherScopesAdminTest, TryResetOwnerResetsAnyOwnerWithForce) {
    Agent().SetOwner(OwnerJson("HASKOR", "HASKOR_Job"));
    const auto done = VELMORA_CALL(IOtherScopes, TryResetOwner);
    ASSERT_TRUE(done.Ok()) << done.message;
    EXPECT_EQ(Targets(), (std::vector<std::string>{"GET /ownership/has-owner", "POST /ownership/reset?force=true"}));
    EXPECT_EQ(Agent().State()["owner"]["type"], "NoOwner");
    EXPECT_EQ(Records(),
              (std::vector<std::string>{"2 TryResetOwner: Enter", "2 TryResetOwner: Leave, duration < 0.1 sec"}));
}

// With no owner, the has-owner answer ends the call, and no reset is posted.
TEST_F(OtherScopesAdminTest, TryResetOwnerWithoutOwnerAsksOnlyOnce) {
    Agent().SetOwner(OwnerJson("NoOwner", "NotSet"));
    EXPECT_TRUE(VELMORA_CALL(IOtherScopes, TryResetOwner).Ok());
    EXPECT_EQ(Targets(), std::vector<std::string>{"GET /ownership/has-owner"});
}

// Neither a refused reset nor a failing has-owner query fails the call. Each call writes three
// records: Enter, a record starting with 4 that carries the agent's text, and then a normal Leave.
// That makes six in all, with the second call's error at index 4.
TEST_F(OtherScopesAdminTest, TryResetOwnerSucceedsEvenWhenTheAgentRefuses) {
    Agent().SetOwner(OwnerJson("TOLVEX", "NotSet"));
    Answer("POST", "/ownership/reset", 403, AgentError("reset refused"));
    EXPECT_TRUE(VELMORA_CALL(IOtherScopes, TryResetOwner).Ok());
    Answer("GET", "/ownership/has-owner", 500, AgentError("lookup failed"));
    EXPECT_TRUE(VELMORA_CALL(IOtherScopes, TryResetOwner).Ok());
    const auto records = Records();
    ASSERT_EQ(records.size(), 6u) << ::testing::PrintToString(records);
    EXPECT_EQ(records[1].rfind("4 TryResetOwner: Cannot reset ownership: ", 0), 0u) << records[1];
    EXPECT_NE(records[1].find("reset refused"), std::string::npos);
    EXPECT_EQ(records[2], "2 TryResetOwner: Leave, duration < 0.1 sec");
    EXPECT_NE(records[4].find("lookup failed"), std::string::npos);
}

// One SetOwnerMode scenario. ownerType seeds the fake agent with mode NotSet, and readOnly is the
// call's argument. The other fields are what must follow: the request targets, the JSON body of
// the second request, and the scope's records.
struct OwnerModeCase {
    const char* name;
    const char* ownerType;
    bool readOnly;
    std::vector<std::string> targets;
    json body;
    std::vector<std::string> records;

    // Printing only the name keeps gtest failure output readable instead of dumping the vectors
    // and the JSON.
    friend void PrintTo(const OwnerModeCase& c, std::ostream* out) { *out << c.name; }
};

class SetOwnerModeTest : public OtherScopesAdminTest, public ::testing::WithParamInterface<OwnerModeCase> {};

// Each case sends exactly two requests: the GET of the current owner, then a PUT whose route
// depends on that owner. Only the second request's body is compared.
TEST_P(SetOwnerModeTest, ChangesTheModeOrTakesOwnership) {
    Agent().SetOwner(OwnerJson(GetParam().ownerType, "NotSet"));
    const auto done = VELMORA_CALL(IOtherScopes, SetOwnerMode, GetParam().readOnly);
    ASSERT_TRUE(done.Ok()) << done.message;
    const auto sent = Sent();
    EXPECT_EQ(Targets(), GetParam().targets);
    // The size is asserted before sent[1] is indexed, so a missing second request stops the test
    // instead of reading past the end.
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(json::parse(sent[1].body), GetParam().body);
    EXPECT_EQ(Records(), GetParam().records);
}

// The Enter record spells the flag as "IsReadonly: true" or "false", and the Leave record is the
// same in every case.
const std::string kEnterReadOnly = "2 SetOwnerMode: Enter. IsReadonly: true";
const std::string kEnterFull = "2 SetOwnerMode: Enter. IsReadonly: false";
const std::string kLeave = "2 SetOwnerMode: Leave, duration < 0.1 sec";

// With "NoOwner" the call requests ownership as "Management Agent" with force true, and logs an
// extra record naming the mode. With a HASKOR or TOLVEX owner it only PUTs set-mode, with a bare
// JSON string body. Read-only maps to "TOLVEX_ReadOnly" and full mode to "NotSet". The generator
// uses each case's name as the test name suffix.
INSTANTIATE_TEST_SUITE_P(
    Owners, SetOwnerModeTest,
    ::testing::Values(OwnerModeCase{"NoOwnerReadOnly",
                                    "NoOwner",
                                    true,
                                    {"GET /ownership", "PUT /ownership/request"},
                                    {{"name", "Management Agent"}, {"mode", "TOLVEX_ReadOnly"}, {"force", true}},
                                    {kEnterReadOnly, "2 SetOwnerMode: Request ownership with readonly mode", kLeave}},
                      OwnerModeCase{"NoOwnerFull",
                                    "NoOwner",
                                    false,
                                    {"GET /ownership", "PUT /ownership/request"},
                                    {{"name", "Management Agent"}, {"mode", "NotSet"}, {"force", true}},
                                    {kEnterFull, "2 SetOwnerMode: Request ownership with full mode", kLeave}},
                      OwnerModeCase{"OtherOwnerReadOnly",
                                    "HASKOR",
                                    true,
                                    {"GET /ownership", "PUT /ownership/set-mode"},
                                    "TOLVEX_ReadOnly",
                                    {kEnterReadOnly, kLeave}},
                      OwnerModeCase{"OwnerFull",
                                    "TOLVEX",
                                    false,
                                    {"GET /ownership", "PUT /ownership/set-mode"},
                                    "NotSet",
                                    {kEnterFull, kLeave}}),
    [](const auto& info) { return std::string(info.param.name); });

// A 409 on the ownership request is not retried. Only the two requests are sent, the call returns
// -1 with the agent's text, and the last record is the error record.
TEST_F(OtherScopesAdminTest, SetOwnerModeDoesNotTryAgain) {
    Agent().SetOwner(OwnerJson("NoOwner", "NotSet"));
    Answer("PUT", "/ownership/request", 409, AgentError("owned meanwhile"));
    const auto done = VELMORA_CALL(IOtherScopes, SetOwnerMode, true);
    EXPECT_EQ(done.code, -1);
    EXPECT_NE(done.message.find("owned meanwhile"), std::string::npos);
    EXPECT_EQ(Targets(), (std::vector<std::string>{"GET /ownership", "PUT /ownership/request"}));
    EXPECT_EQ(Records().back(), "4 SetOwnerMode: Error happened, duration < 0.1 sec");
}

// One ToUserFriendlyMessage scenario: the input text and the exact string expected back.
struct MessageCase {
    const char* name;
    std::string text;
    std::string expected;

    friend void PrintTo(const MessageCase& c, std::ostream* out) { *out << c.name; }
};

class UserFriendlyMessageTest : public OtherScopesAdminTest, public ::testing::WithParamInterface<MessageCase> {};

// The conversion sends nothing to the agent, so every case also checks that Sent() stays empty.
TEST_P(UserFriendlyMessageTest, DropsTraceLines) {
    const auto message = VELMORA_CALL(IOtherScopes, ToUserFriendlyMessage, GetParam().text);
    ASSERT_TRUE(message.Ok()) << message.message;
    EXPECT_EQ(*message.value, GetParam().expected);
    EXPECT_TRUE(Sent().empty());
}

// Lines starting with "--tr:" are dropped, and so is a final line feed. Empty lines are kept, so
// "first\n\n--tr:x\nsecond" splits into first, an empty line, --tr:x and second, and loses only
// the third, giving "first\n\nsecond". A carriage return stays part of its line, so "a\r\nb" comes
// back unchanged. Text made only of trace lines, or empty text, gives "".
INSTANTIATE_TEST_SUITE_P(
    Texts, UserFriendlyMessageTest,
    ::testing::Values(MessageCase{"NoTrace", "Job failed.", "Job failed."},
                      MessageCase{"FinalLineFeedDropped", "Job failed.\n", "Job failed."},
                      MessageCase{"TraceLinesDropped",
                                  "Repository is offline.\n--tr:Failed to find\n--tr:in Find at a.cpp:10",
                                  "Repository is offline."},
                      MessageCase{"EmptyLinesBetweenKeptLinesStay", "first\n\n--tr:x\nsecond", "first\n\nsecond"},
                      MessageCase{"CarriageReturnKept", "a\r\nb", "a\r\nb"},
                      MessageCase{"OnlyTraceLines", "--tr:a\n--tr:b", ""}, MessageCase{"Empty", "", ""}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace velmora::backup_client

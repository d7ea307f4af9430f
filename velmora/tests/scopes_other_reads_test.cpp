// IOtherScopes served by OtherScopes against the fake backup agent, its reads of backups, restore
// points and OIBs: requests sent, results, not found, empty list elements, caught and passed
// errors, and the records of the timing scope.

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
using testing_support::BackupJson;
using testing_support::BracedId;
using testing_support::IdText;
using testing_support::OibJson;
using testing_support::OibSensitiveJson;
using testing_support::PointJson;
using testing_support::TestId;

// Fixture for the read calls of IOtherScopes; Records reads only the records made under the
// "BackupClient_OtherScopes" name.
class OtherScopesReadTest : public contracts_testing::ServedScopeTest {
protected:
    static std::vector<std::string> Records() { return ServedScopeTest::Records("BackupClient_OtherScopes"); }
};

// Job 50; backup 1 in repository 10 with points 21 (full) and 22 (incremental); backup 2 in
// repository 11 without points. Point 21 holds OIB 31 and the corrupted OIB 32, point 22 OIB 33.
TEST_F(OtherScopesReadTest, GetOibsForRestoreWalksBackupsPointsAndOibsInTheAgentsOrder) {
    // Answers for one route are used in the order queued. The second /points answer (empty) fits
    // backup 2 only because the walk finishes backup 1's points and their OIBs before it asks for
    // backup 2's points.
    Answer("GET", "/backups", 200, json::array({BackupJson(1, 10, 50, "job"), BackupJson(2, 11, 50, "job")}));
    Answer("GET", "/points", 200, json::array({PointJson(21, "Full"), PointJson(22, "Incremental")}));
    Answer("GET", "/oibs", 200, json::array({OibJson(31, 21), OibJson(32, 21, true)}));
    Answer("GET", "/oibs", 200, json::array({OibJson(33, 22)}));
    Answer("GET", "/points", 200, json::array());
    const auto found = VELMORA_CALL(IOtherScopes, GetOibsForRestore, TestId(50));
    ASSERT_TRUE(found.Ok()) << found.message;
    // Within this walk, points are always requested with sort=true, and each point's OIBs are read
    // from the repository of the backup that holds it.
    EXPECT_EQ(Targets(), (std::vector<std::string>{
                             "GET /backups?job-id=" + IdText(50),
                             "GET /points?repo-id=" + IdText(10) + "&backup-id=" + IdText(1) + "&sort=true",
                             "GET /oibs?repo-id=" + IdText(10) + "&point-id=" + IdText(21),
                             "GET /oibs?repo-id=" + IdText(10) + "&point-id=" + IdText(22),
                             "GET /points?repo-id=" + IdText(11) + "&backup-id=" + IdText(2) + "&sort=true"}));
    // Only 31 and 33 come back: the corrupted OIB 32 is left out, even though the agent listed it
    // for point 21.
    ASSERT_EQ(found.value->size(), 2u);
    const auto& first = (*found.value)[0];
    EXPECT_EQ(first.id().value(), IdText(31));
    EXPECT_EQ(first.point_id().value(), IdText(21));
    // The restore type comes from the point that holds the OIB: "Full" for 21 and "Incremental"
    // for 22.
    EXPECT_EQ(first.type(), pb::RPT_FULL);
    EXPECT_EQ(first.creation_time_utc().seconds(), 1700000100);
    EXPECT_EQ(first.approx_size(), 8192u);
    EXPECT_EQ(first.storage_size(), 4096u);
    EXPECT_EQ((*found.value)[1].id().value(), IdText(33));
    EXPECT_EQ((*found.value)[1].type(), pb::RPT_INCREMENTAL);

    const auto records = Records();
    // The nine records are Enter (with the job id), the backup count, and for each backup a find
    // record and a count record. Backup 1's two points add one OIB count each, and a Leave record
    // closes the list. The per-point count is 1 for point 21, because it is taken after the
    // corrupted OIB is removed.
    ASSERT_EQ(records.size(), 9u) << ::testing::PrintToString(records);
    EXPECT_EQ(records[0], "2 GetOibsForRestore: Enter. Job id: " + IdText(50));
    EXPECT_EQ(records[1], "2 GetOibsForRestore: Backups count: 2");
    EXPECT_EQ(records[2], "2 operator(): Find all points for for backup " + BracedId(1) + ", repo " + BracedId(10));
    EXPECT_EQ(records[3],
              "2 operator(): 2 restore points collected. RepoId: " + BracedId(10) + ", backupId: " + BracedId(1));
    EXPECT_EQ(records[4], "1 AggregateBackupOibs: 1 Oibs collected. PointId: " + BracedId(21));
    EXPECT_EQ(records[5], "1 AggregateBackupOibs: 1 Oibs collected. PointId: " + BracedId(22));
    EXPECT_EQ(records[6], "2 operator(): Find all points for for backup " + BracedId(2) + ", repo " + BracedId(11));
    EXPECT_EQ(records[7],
              "2 operator(): 0 restore points collected. RepoId: " + BracedId(11) + ", backupId: " + BracedId(2));
    EXPECT_EQ(records[8], "2 GetOibsForRestore: Leave, duration < 0.1 sec");
}

// An empty backup list gives an empty result with no point requests, and only the Enter, count and
// Leave records.
TEST_F(OtherScopesReadTest, GetOibsForRestoreOfAJobWithoutBackups) {
    Answer("GET", "/backups", 200, json::array());
    const auto found = VELMORA_CALL(IOtherScopes, GetOibsForRestore, TestId(50));
    ASSERT_TRUE(found.Ok()) << found.message;
    EXPECT_TRUE(found.value->empty());
    EXPECT_EQ(Records(), (std::vector<std::string>{"2 GetOibsForRestore: Enter. Job id: " + IdText(50),
                                                   "2 GetOibsForRestore: Backups count: 0",
                                                   "2 GetOibsForRestore: Leave, duration < 0.1 sec"}));
}

// A failure on the second point's OIB list fails the whole call with the agent's text, even though
// the first point's OIB was already read. No Leave record is written; the last record is the error
// record.
TEST_F(OtherScopesReadTest, GetOibsForRestoreGivesNoPartialResult) {
    Answer("GET", "/backups", 200, json::array({BackupJson(1, 10, 50, "job")}));
    Answer("GET", "/points", 200, json::array({PointJson(21, "Full"), PointJson(22, "Full")}));
    Answer("GET", "/oibs", 200, json::array({OibJson(31, 21)}));
    Answer("GET", "/oibs", 500, AgentError("repository offline"));
    const auto found = VELMORA_CALL(IOtherScopes, GetOibsForRestore, TestId(50));
    EXPECT_EQ(found.code, -1);
    EXPECT_NE(found.message.find("repository offline"), std::string::npos) << found.message;
    const auto records = Records();
    ASSERT_FALSE(records.empty());
    EXPECT_EQ(records.back(), "4 GetOibsForRestore: Error happened, duration < 0.1 sec");
    for (const auto& record : records) EXPECT_EQ(record.find("Leave"), std::string::npos) << record;
}

// One list answer that holds a null element, with the exact error message expected for it.
struct EmptyElementCase {
    const char* name;
    json backups, points, oibs;
    const char* message;

    friend void PrintTo(const EmptyElementCase& c, std::ostream* out) { *out << c.name; }
};

class RestoreListEmptyElementTest : public OtherScopesReadTest,
                                    public ::testing::WithParamInterface<EmptyElementCase> {};

// Every answer is queued even where the walk stops early. Answers that are not used do not change
// the result.
TEST_P(RestoreListEmptyElementTest, FailsTheCallClearly) {
    Answer("GET", "/backups", 200, GetParam().backups);
    Answer("GET", "/points", 200, GetParam().points);
    Answer("GET", "/oibs", 200, GetParam().oibs);
    const auto found = VELMORA_CALL(IOtherScopes, GetOibsForRestore, TestId(50));
    EXPECT_EQ(found.code, -1);
    EXPECT_EQ(found.message, GetParam().message);
}

// The message names the kind of record and its zero-based position. In the Oib case the null
// follows one good OIB, so it is reported at position 1.
INSTANTIATE_TEST_SUITE_P(
    Lists, RestoreListEmptyElementTest,
    ::testing::Values(EmptyElementCase{"Backup", json::array({nullptr}), json::array(), json::array(),
                                       "The backup agent's answer holds an empty backup record at position 0."},
                      EmptyElementCase{"Point", json::array({BackupJson(1, 10, 50, "job")}), json::array({nullptr}),
                                       json::array(),
                                       "The backup agent's answer holds an empty restore point record at position 0."},
                      EmptyElementCase{"Oib", json::array({BackupJson(1, 10, 50, "job")}),
                                       json::array({PointJson(21, "Full")}), json::array({OibJson(31, 21), nullptr}),
                                       "The backup agent's answer holds an empty OIB record at position 1."}),
    [](const auto& info) { return std::string(info.param.name); });

// FindBackups puts the repository id before the job id in the query. Each backup is converted with
// its job name, creation time and encrypted state, and with no OIBs attached.
TEST_F(OtherScopesReadTest, FindBackupsAndGetAllBackupsConvertEachBackup) {
    Answer("GET", "/backups", 200, json::array({BackupJson(1, 10, 50, "daily", 1600000000)}));
    const auto found = VELMORA_CALL(IOtherScopes, FindBackups, TestId(10), TestId(50));
    ASSERT_TRUE(found.Ok()) << found.message;
    EXPECT_EQ(Targets(), std::vector<std::string>{"GET /backups?repo-id=" + IdText(10) + "&job-id=" + IdText(50)});
    ASSERT_EQ(found.value->size(), 1u);
    const auto& backup = (*found.value)[0];
    EXPECT_EQ(backup.id().value(), IdText(1));
    EXPECT_EQ(backup.job_id().value(), IdText(50));
    EXPECT_EQ(backup.respository_id().value(), IdText(10));
    EXPECT_EQ(backup.job_name(), "daily");
    EXPECT_EQ(backup.creation_time().seconds(), 1600000000);
    EXPECT_EQ(backup.encryption_state(), pb::BES_ENCRYPTED);
    EXPECT_TRUE(backup.oibs().empty());
    EXPECT_EQ(Records().front(), "2 FindBackups: Enter. Repository id: " + IdText(10) + " Job id: " + IdText(50));

    // Forget clears the requests seen so far, so the next Targets check covers only GetAllBackups.
    // The Records call above already took FindBackups' records.
    Forget();
    Answer("GET", "/backups", 200, json::array({BackupJson(1, 10, 50, "a"), BackupJson(2, 10, 50, "b")}));
    const auto all = VELMORA_CALL(IOtherScopes, GetAllBackups);
    ASSERT_TRUE(all.Ok()) << all.message;
    EXPECT_EQ(Targets(), std::vector<std::string>{"GET /backups"});
    ASSERT_EQ(all.value->size(), 2u);
    EXPECT_EQ((*all.value)[1].job_name(), "b");
    EXPECT_EQ(Records().front(), "2 GetAllBackups: Enter");
}

// The sort flag passes through as "sort=false". The ids come back in the agent's order (22 before
// 21), with no sorting on this side.
TEST_F(OtherScopesReadTest, FindAllRestorePointsPassesTheSortFlagAndReturnsIdentifiers) {
    Answer("GET", "/points", 200, json::array({PointJson(22, "Incremental"), PointJson(21, "Full")}));
    const auto found = VELMORA_CALL(IOtherScopes, FindAllRestorePoints, TestId(10), TestId(1), false);
    ASSERT_TRUE(found.Ok()) << found.message;
    EXPECT_EQ(Targets(), std::vector<std::string>{"GET /points?repo-id=" + IdText(10) + "&backup-id=" + IdText(1) +
                                                  "&sort=false"});
    EXPECT_EQ(*found.value, (std::vector<common::Guid>{TestId(22), TestId(21)}));
    EXPECT_EQ(Records().front(),
              "2 FindAllRestorePoints: Enter. Repository id: " + IdText(10) + " Backup id: " + IdText(1));
}

// A backup the agent does not have, and an agent error, both give a successful call with no value.
// Only the error is logged.
TEST_F(OtherScopesReadTest, FindAnswersNoValueWhenMissingOrFailing) {
    Answer("GET", "/backup", 200, BackupJson(1, 10, 50, "job"));
    auto found = VELMORA_CALL(IOtherScopes, Find, TestId(1));
    ASSERT_TRUE(found.Ok()) << found.message;
    ASSERT_TRUE(found.value->has_value());
    EXPECT_EQ((*found.value)->id().value(), IdText(1));
    EXPECT_EQ(Targets(), std::vector<std::string>{"GET /backup?id=" + IdText(1)});

    found = VELMORA_CALL(IOtherScopes, Find, TestId(2));
    ASSERT_TRUE(found.Ok()) << found.message;
    EXPECT_FALSE(found.value->has_value());

    // The records of the first two calls are taken here, so the three counted below belong only to
    // the failing call.
    Records();
    Answer("GET", "/backup", 500, AgentError("catalog unavailable"));
    found = VELMORA_CALL(IOtherScopes, Find, TestId(3));
    ASSERT_TRUE(found.Ok()) << found.message;
    EXPECT_FALSE(found.value->has_value());
    const auto records = Records();
    ASSERT_EQ(records.size(), 3u);
    EXPECT_EQ(records[0], "2 Find: Enter. Backup id: " + IdText(3));
    // The failure record starts with 4 and names the backup id in parentheses. After it comes a
    // normal Leave record, not an error record.
    EXPECT_EQ(records[1].rfind("4 Find: Failed to find backup by backup id (" + IdText(3) + "): ", 0), 0u)
        << records[1];
    EXPECT_NE(records[1].find("catalog unavailable"), std::string::npos);
    EXPECT_EQ(records[2], "2 Find: Leave, duration < 0.1 sec");
}

// The first backup in the agent's list is returned as it is: id 2, not the lower id 1.
TEST_F(OtherScopesReadTest, FindBackupByJobIdTakesTheFirstBackup) {
    Answer("GET", "/backups", 200, json::array({BackupJson(2, 10, 50, "second"), BackupJson(1, 10, 50, "first")}));
    auto found = VELMORA_CALL(IOtherScopes, FindBackupByJobId, TestId(10), TestId(50));
    ASSERT_TRUE(found.Ok()) << found.message;
    ASSERT_TRUE(found.value->has_value());
    EXPECT_EQ((*found.value)->id().value(), IdText(2));
    EXPECT_EQ(Targets(), std::vector<std::string>{"GET /backups?repo-id=" + IdText(10) + "&job-id=" + IdText(50)});

    // An empty list gives no value, and so does a list whose first element is null. The good
    // backup behind the null is not used.
    for (const json& answer : {json::array(), json::array({nullptr, BackupJson(1, 10, 50, "first")})}) {
        Answer("GET", "/backups", 200, answer);
        found = VELMORA_CALL(IOtherScopes, FindBackupByJobId, TestId(10), TestId(50));
        ASSERT_TRUE(found.Ok()) << found.message;
        EXPECT_FALSE(found.value->has_value()) << answer;
    }

    Records();
    // A 503 is turned into no value rather than a failed call, and its record starts with 4 and
    // names the job id.
    Answer("GET", "/backups", 503, AgentError("busy"));
    found = VELMORA_CALL(IOtherScopes, FindBackupByJobId, TestId(10), TestId(50));
    ASSERT_TRUE(found.Ok()) << found.message;
    EXPECT_FALSE(found.value->has_value());
    const auto records = Records();
    ASSERT_EQ(records.size(), 3u);
    EXPECT_EQ(records[1].rfind("4 FindBackupByJobId: Failed to find backup by job id (" + IdText(50) + "): ", 0), 0u)
        << records[1];
}

// The parameter is the checkHasIndex argument of FindOibById; both values must give the same OIB.
class FindOibByIdTest : public OtherScopesReadTest, public ::testing::WithParamInterface<bool> {};

// Both requests are sent and has_index comes from the sensitive answer, whichever flag is passed.
// The all-ones 64-bit value for the OIB comes back as -1 in the signed size field.
TEST_P(FindOibByIdTest, TakesTheIndexFlagFromTheSensitiveInformation) {
    Answer("GET", "/oib/sensitive", 200, OibSensitiveJson(true));
    Answer("GET", "/oib", 200, OibJson(31, 21, true, 0xFFFFFFFFFFFFFFFFull));
    const auto found = VELMORA_CALL(IOtherScopes, FindOibById, TestId(31), GetParam());
    ASSERT_TRUE(found.Ok()) << found.message;
    EXPECT_EQ(Targets(),
              (std::vector<std::string>{"GET /oib/sensitive?id=" + IdText(31), "GET /oib?id=" + IdText(31)}));
    ASSERT_TRUE(found.value->has_value());
    const auto& oib = **found.value;
    EXPECT_EQ(oib.id().value(), IdText(31));
    EXPECT_TRUE(oib.has_index());
    EXPECT_TRUE(oib.is_corrupted());
    EXPECT_EQ(oib.size(), -1);
    EXPECT_EQ(oib.creation_time_utc().seconds(), 1700000100);
    EXPECT_EQ(Records().front(), std::string("2 FindOibById: Enter. Oib id: ") + IdText(31) +
                                     " checkHasIndex: " + (GetParam() ? "true" : "false"));
}

// Bool() runs the test once with false and once with true.
INSTANTIATE_TEST_SUITE_P(CheckHasIndex, FindOibByIdTest, ::testing::Bool());

// A 403 or a 404 on the sensitive information gives no value without a request for the OIB itself.
// Three records are written, with a "not found" record starting with 3 in the middle.
TEST_F(OtherScopesReadTest, FindOibByIdOfAnEncryptedOrUnknownOib) {
    for (const int status : {403, 404}) {
        // Forget and Records clear both the requests and the records, so each status is checked on
        // its own.
        Forget();
        Records();
        Answer("GET", "/oib/sensitive", status, AgentError("no"));
        const auto found = VELMORA_CALL(IOtherScopes, FindOibById, TestId(31), true);
        ASSERT_TRUE(found.Ok()) << found.message;
        EXPECT_FALSE(found.value->has_value());
        EXPECT_EQ(Targets(), std::vector<std::string>{"GET /oib/sensitive?id=" + IdText(31)});
        const auto records = Records();
        ASSERT_EQ(records.size(), 3u) << status;
        EXPECT_EQ(records[1], "3 FindOibById: Oib " + IdText(31) + " info was not found");
    }
    // The sensitive information without the OIB itself: no value, no record.
    Forget();
    Records();
    Answer("GET", "/oib/sensitive", 200, OibSensitiveJson(false));
    const auto found = VELMORA_CALL(IOtherScopes, FindOibById, TestId(31), true);
    ASSERT_TRUE(found.Ok()) << found.message;
    EXPECT_FALSE(found.value->has_value());
    // Only Enter and Leave remain.
    EXPECT_EQ(Records().size(), 2u);
}

// Both restore lookups send one /oib request and read no restore point, so the type is RPT_FULL
// whatever point the OIB belongs to. An OIB the agent does not have gives no value.
TEST_F(OtherScopesReadTest, RestoreOibLookupsReadNoPointAndSayFull) {
    Answer("GET", "/oib", 200, OibJson(31, 22));
    auto restore = VELMORA_CALL(IOtherScopes, FindRestoreOibById, TestId(31));
    ASSERT_TRUE(restore.Ok()) << restore.message;
    ASSERT_TRUE(restore.value->has_value());
    EXPECT_EQ((*restore.value)->point_id().value(), IdText(22));
    EXPECT_EQ((*restore.value)->type(), pb::RPT_FULL);
    EXPECT_EQ(Targets(), std::vector<std::string>{"GET /oib?id=" + IdText(31)});

    Forget();
    Answer("GET", "/oib", 200, OibJson(31, 22));
    restore = VELMORA_CALL(IOtherScopes, FindRestoreOib, TestId(10), TestId(31));
    ASSERT_TRUE(restore.Ok()) << restore.message;
    ASSERT_TRUE(restore.value->has_value());
    EXPECT_EQ((*restore.value)->type(), pb::RPT_FULL);
    EXPECT_EQ(Targets(), std::vector<std::string>{"GET /oib?repo-id=" + IdText(10) + "&id=" + IdText(31)});

    EXPECT_FALSE(VELMORA_CALL(IOtherScopes, FindRestoreOibById, TestId(32)).value->has_value());
    EXPECT_FALSE(VELMORA_CALL(IOtherScopes, FindRestoreOib, TestId(10), TestId(32)).value->has_value());
}

// FindOib asks for no sensitive information, so has_index is false even for an OIB that has one.
TEST_F(OtherScopesReadTest, FindOibNeverReportsAnIndex) {
    Answer("GET", "/oib", 200, OibJson(31, 22));
    const auto found = VELMORA_CALL(IOtherScopes, FindOib, TestId(10), TestId(31));
    ASSERT_TRUE(found.Ok()) << found.message;
    ASSERT_TRUE(found.value->has_value());
    EXPECT_FALSE((*found.value)->has_index());
    EXPECT_EQ(Targets(), std::vector<std::string>{"GET /oib?repo-id=" + IdText(10) + "&id=" + IdText(31)});
    EXPECT_EQ(Records().front(), "2 FindOib: Enter. Repository id: " + IdText(10) + " Oib id: " + IdText(31));
    EXPECT_FALSE(VELMORA_CALL(IOtherScopes, FindOib, TestId(10), TestId(32)).value->has_value());
}

// Unlike GetOibsForRestore, a null element is skipped rather than failing the call, and the
// corrupted OIB 32 is kept. Each remaining OIB gets its own sensitive request in list order. A 403
// on one of them only clears has_index for that OIB.
TEST_F(OtherScopesReadTest, FindAllOibsSkipsEmptyElementsAndAsksForEachIndex) {
    Answer("GET", "/oibs", 200, json::array({OibJson(31, 21), nullptr, OibJson(32, 21, true)}));
    Answer("GET", "/oib/sensitive", 200, OibSensitiveJson(true));
    Answer("GET", "/oib/sensitive", 403, AgentError("encrypted"));
    const auto found = VELMORA_CALL(IOtherScopes, FindAllOibs, TestId(10), TestId(21));
    ASSERT_TRUE(found.Ok()) << found.message;
    EXPECT_EQ(Targets(),
              (std::vector<std::string>{"GET /oibs?repo-id=" + IdText(10) + "&point-id=" + IdText(21),
                                        "GET /oib/sensitive?id=" + IdText(31), "GET /oib/sensitive?id=" + IdText(32)}));
    ASSERT_EQ(found.value->size(), 2u);
    EXPECT_TRUE((*found.value)[0].has_index());
    EXPECT_EQ((*found.value)[1].id().value(), IdText(32));
    EXPECT_FALSE((*found.value)[1].has_index());
    EXPECT_TRUE((*found.value)[1].is_corrupted());
    // The REST library's own warning for the encrypted one.
    EXPECT_TRUE(Log()->Contains("OIB with id #[" + BracedId(32) + "] is encrypted."))
        << ::testing::PrintToString(Log()->Texts());
}

// When the list request fails, the call ends at once with -1 and the agent's text. Only the Enter
// record and the error record are written.
TEST_F(OtherScopesReadTest, AFailingListEndsTheCallWithTheErrorRecordOnly) {
    Answer("GET", "/oibs", 500, AgentError("disk failure"));
    const auto found = VELMORA_CALL(IOtherScopes, FindAllOibs, TestId(10), TestId(21));
    EXPECT_EQ(found.code, -1);
    EXPECT_NE(found.message.find("disk failure"), std::string::npos);
    EXPECT_EQ(Records(), (std::vector<std::string>{
                             "2 FindAllOibs: Enter. Repository id: " + IdText(10) + " Point id: " + IdText(21),
                             "4 FindAllOibs: Error happened, duration < 0.1 sec"}));
}

}  // namespace
}  // namespace velmora::backup_client

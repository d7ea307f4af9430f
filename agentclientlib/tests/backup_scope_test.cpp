// Backup scope against the fake backup agent: per operation the exact request (every
// argument in the query), the reading of a scripted answer, and what 404, 412, another
// status and a null answer do.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <ostream>
#include <stdexcept>
#include <string>
#include <vector>

#include "agentclientlib/exc/RestExceptions.h"
#include "agentclientlib/scopes/backup/RestBackupScope.h"
#include "internal/dto/DtoMapping.h"
#include "scopes/backup/BackupDataConv.h"
#include "support/ScopeTest.h"

namespace agentclientlib {
namespace backup_scope_test {
namespace {

namespace dto = internal::dto;
using Scope = CRestBackupScope;

// The identifiers are macros so they can be pasted into the expected target literals. They are
// undefined at the end of the file.
#define ID_BARE "0f1e2d3c-4b5a-4978-8a9b-acbdcedf0102"
#define REPO_BARE "11111111-2222-4333-8444-555555555555"
const CUuid kId("{" ID_BARE "}");
// kRepo is built without braces and kId with them, but every expected target carries both in bare
// form.
const CUuid kRepo(REPO_BARE);
const CUuid kJob("22222222-2222-4333-8444-555555555555");
const CUuid kServer("33333333-2222-4333-8444-555555555555");
const CUuid kNimbrel("44444444-2222-4333-8444-555555555555");

// A backup answer in the form the converter writes it, so that a record read from it
// renders back to the same text.
const std::string kBackupJson =
    R"({"id":{"uuidStr":"{0f1e2d3c-4b5a-4978-8a9b-acbdcedf0102}"},"metaFilename":"m.vbm","inRepoDirPath":"J/",)"
    R"("inRepoMetaFilepath":"J/m.vbm","repoId":{"uuidStr":"{11111111-2222-4333-8444-555555555555}"},)"
    R"("jobId":{"uuidStr":"{22222222-2222-4333-8444-555555555555}"},"jobName":"J","policyTag":"gold",)"
    R"("policyName":"Gold","encryptionState":"Encrypted","creationTimeUtc":1700000000,)"
    R"("backupGroupId":{"uuidStr":"{00000000-0000-0000-0000-000000000000}"},"metaVersion":7,)"
    R"("metaUpdateTimeUtc":1700000001,"targetType":null})";

// Backups render through the scope's own converter, so kBackupJson renders back unchanged. A null
// backup renders as "empty".
std::string Render(const std::shared_ptr<SBackupData>& data) {
    return data ? dto::Serialize(internal::CBackupDataConv::ToDto(data)) : "empty";
}
std::string Render(const std::vector<std::shared_ptr<SBackupData>>& list) {
    std::string text = "[";
    for (const auto& data : list) text += (text.size() > 1 ? "," : "") + Render(data);
    return text + "]";
}
// The "text:" prefix keeps an empty hint distinct from an absent one. FindDecryptHintFromRepo's
// answer "" renders "text:", while a missing hint renders "empty".
std::string Render(const std::shared_ptr<std::string>& text) { return text ? "text:" + *text : "empty"; }
std::string Render(bool value) { return value ? "true" : "false"; }
// Export results render braced, so kExportAnswer's bare uuid is expected as kExportResult.
std::string Render(const CUuid& id) { return id.ToStr(); }
using EStatusRule = testing::EStatusRule;

// The trailing null element renders as ",empty" in every list result.
const std::string kList = "[" + kBackupJson + ",null]";
const std::string kListResult = "[" + kBackupJson + ",empty]";
const std::string kExportAnswer = R"({"uuidStr":"55555555-2222-4333-8444-555555555555"})";
const std::string kExportResult = "{55555555-2222-4333-8444-555555555555}";

// Binds each row's call to the client's backup scope.
const auto On = testing::CallsOn([](CRestClient& client) { return client.GetBackupScope(); });

// Each row also lists its expected query, with every argument percent-encoded in the order shown.
// Delete and DeleteFromRepo send their two flags as purge and then keep-gfs. Decrypt rows expect
// "true" on success even for the "not json" answer, and their rule expects false on a 412. Export
// is the only target that carries braces.
const std::vector<testing::SScopeOp> kOperations = {
    {"Find", On([](Scope& s) { return Render(s.Find(kId)); }), "GET", "/backup?id=" ID_BARE, "", kBackupJson,
     kBackupJson, EStatusRule::Finds},
    {"Get", On([](Scope& s) { return Render(s.Get(kId)); }), "GET", "/backup?id=" ID_BARE, "", kBackupJson, kBackupJson,
     EStatusRule::Gets, "Failed to get backup by id #[{" ID_BARE "}]."},
    {"FindFromRepo", On([](Scope& s) { return Render(s.FindFromRepo(kRepo, kId)); }), "GET",
     "/backup?repo-id=" REPO_BARE "&id=" ID_BARE, "", kBackupJson, kBackupJson, EStatusRule::Finds},
    {"GetFromRepo", On([](Scope& s) { return Render(s.GetFromRepo(kRepo, kId)); }), "GET",
     "/backup?repo-id=" REPO_BARE "&id=" ID_BARE, "", kBackupJson, kBackupJson, EStatusRule::Gets,
     "Failed to get backup by id #[{" ID_BARE "}] from repository id #[{" REPO_BARE "}]."},
    {"FindAll", On([](Scope& s) { return Render(s.FindAll()); }), "GET", "/backups", "", kList, kListResult},
    {"FindAllFiltered", On([](Scope& s) { return Render(s.FindAllFiltered()); }), "GET", "/backups/filtered", "", "[]",
     "[]"},
    {"FindAllWithDirectDuplicates", On([](Scope& s) { return Render(s.FindAllWithDirectDuplicates()); }), "GET",
     "/backups/withDirectDuplicates", "", kList, kListResult},
    {"FindAllByJobId", On([](Scope& s) { return Render(s.FindAllByJobId(kJob)); }), "GET",
     "/backups?job-id=22222222-2222-4333-8444-555555555555", "", kList, kListResult},
    {"FindAllFromRepoByJobId", On([](Scope& s) { return Render(s.FindAllFromRepoByJobId(kRepo, kJob)); }), "GET",
     "/backups?repo-id=" REPO_BARE "&job-id=22222222-2222-4333-8444-555555555555", "", kList, kListResult},
    {"FindAllByRepoId", On([](Scope& s) { return Render(s.FindAllByRepoId(kRepo)); }), "GET",
     "/backups?repo-id=" REPO_BARE, "", kList, kListResult},
    // A tag cannot add or replace a query key: it travels percent-encoded.
    {"FindAllByPolicyTag", On([](Scope& s) { return Render(s.FindAllByPolicyTag("gold & id=x#y")); }), "GET",
     "/backups?policy-tag=gold%20%26%20id%3Dx%23y", "", kList, kListResult},
    {"FindAllFromRepoByPolicyTag", On([](Scope& s) { return Render(s.FindAllFromRepoByPolicyTag(kRepo, "t/1\r\n")); }),
     "GET", "/backups?repo-id=" REPO_BARE "&policy-tag=t%2F1%0D%0A", "", kList, kListResult},
    {"FindAllFromBackupServer", On([](Scope& s) { return Render(s.FindAllFromBackupServer(kServer)); }), "GET",
     "/backups?backup-server-id=33333333-2222-4333-8444-555555555555", "", kList, kListResult},
    {"FindAllFromNimbrel", On([](Scope& s) { return Render(s.FindAllFromNimbrel(kNimbrel)); }), "GET",
     "/backups?nimbrel-id=44444444-2222-4333-8444-555555555555", "", kList, kListResult},
    {"FindDecryptHint", On([](Scope& s) { return Render(s.FindDecryptHint(kId)); }), "GET",
     "/backup/decrypt/hint?id=" ID_BARE, "", R"("my \"hint\"")", R"(text:my "hint")", EStatusRule::Finds},
    {"FindDecryptHintFromRepo", On([](Scope& s) { return Render(s.FindDecryptHintFromRepo(kRepo, kId)); }), "GET",
     "/backup/decrypt/hint?repo-id=" REPO_BARE "&id=" ID_BARE, "", R"("")", "text:", EStatusRule::Finds},
    {"Decrypt", On([](Scope& s) { return Render(s.Decrypt(kId, "pa\"ss\\word")); }), "POST",
     "/backup/decrypt?id=" ID_BARE, R"("pa\"ss\\word")", "not json", "true", EStatusRule::FalseOn412, "", false},
    {"DecryptFromRepo", On([](Scope& s) { return Render(s.DecryptFromRepo(kRepo, kId, "")); }), "POST",
     "/backup/decrypt?repo-id=" REPO_BARE "&id=" ID_BARE, R"("")", "", "true", EStatusRule::FalseOn412, "", false},
    {"Delete", On([](Scope& s) { s.Delete(kId, false, true); }), "DELETE",
     "/backup?id=" ID_BARE "&purge=false&keep-gfs=true", "", "", "done", EStatusRule::Throws, "", false},
    // As the service calls it.
    {"DeleteFromRepo", On([](Scope& s) { s.DeleteFromRepo(kRepo, kId, true, false); }), "DELETE",
     "/backup?repo-id=" REPO_BARE "&id=" ID_BARE "&purge=true&keep-gfs=false", "", "{}", "done", EStatusRule::Throws,
     "", false},
    {"Import", On([](Scope& s) { return Render(s.Import("C:\\meta \"1\".vbm")); }), "POST", "/backup/import",
     R"("C:\\meta \"1\".vbm")", kBackupJson, kBackupJson},
    // This one endpoint takes the identifier with braces.
    {"Export", On([](Scope& s) { return Render(s.Export(kId, "/target")); }), "POST", "/backup/export?id={" ID_BARE "}",
     R"("/target")", kExportAnswer, kExportResult},
    {"ExportFromRepo", On([](Scope& s) { return Render(s.ExportFromRepo(kRepo, kId, "")); }), "POST",
     "/backup/export?repo-id=" REPO_BARE "&id=" ID_BARE, R"("")", kExportAnswer, kExportResult},
    {"Rescan", On([](Scope& s) { return Render(s.Rescan(kId)); }), "POST", "/backup/rescan?id=" ID_BARE, "",
     kBackupJson, kBackupJson, EStatusRule::Finds},
    {"RescanFromRepo", On([](Scope& s) { return Render(s.RescanFromRepo(kRepo, kId)); }), "POST",
     "/backup/rescan?repo-id=" REPO_BARE "&id=" ID_BARE, "", kBackupJson, kBackupJson},
    {"IsNeedRescan", On([](Scope& s) { return Render(s.IsNeedRescan(kId)); }), "POST",
     "/backup/is-need-rescan?id=" ID_BARE, "", R"({"value":true})", "true"},
    {"IsNeedRescanFromRepo", On([](Scope& s) { return Render(s.IsNeedRescanFromRepo(kRepo, kId)); }), "POST",
     "/backup/is-need-rescan?repo-id=" REPO_BARE "&id=" ID_BARE, "", R"({"value":null})", "false"},
};

class BackupScopeTest : public testing::CScopeOpTest {};

// Expands into the shared per-operation tests for every row of kOperations.
AGENTCLIENTLIB_SCOPE_OP_TESTS(BackupScopeTest, kOperations)

// ---- particular answers and failures ---------------------------------------------------

class BackupScopeCases : public testing::CScopeTest {
protected:
    // Returns the client's backup scope by reference.
    Scope& Backups() { return *Client().GetBackupScope(); }
};

// Rescan of a backup that answers 404 returns false. It logs exactly one Info line naming the
// braced identifier and never the generic error-response failure.
TEST_F(BackupScopeCases, RescanOfAVanishedBackupLogsOneInfoLine) {
    // The answer is scripted for the path without its query, while the call sends ?id=.
    AnswerText("POST", "/backup/rescan", 404, "");
    EXPECT_FALSE(Backups().Rescan(kId));
    const auto lines = Log()->Lines();
    std::size_t found = 0;
    for (const auto& line : lines) {
        if (line.text.find("Backup {" ID_BARE "} was not found after rescan.") == std::string::npos) continue;
        ++found;
        EXPECT_EQ(line.level, ELogLevel::Info);
    }
    EXPECT_EQ(found, 1u);
    EXPECT_FALSE(Log()->Contains("Failed to process error response"));
}

// An empty tag leaves the policy-tag key out entirely. That yields "/backups" alone, or only the
// repo-id key, and each request carries the token.
TEST_F(BackupScopeCases, EmptyPolicyTagFiltersNothing) {
    AnswerText("GET", "/backups", 200, "[]");
    EXPECT_TRUE(Backups().FindAllByPolicyTag("").empty());
    AnswerText("GET", "/backups", 200, "[]");
    EXPECT_TRUE(Backups().FindAllFromRepoByPolicyTag(kRepo, "").empty());
    const auto sent = Sent();
    ASSERT_EQ(sent.size(), 2u);
    ExpectRequest(sent[0], "GET", "/backups", Token());
    ExpectRequest(sent[1], "GET", "/backups?repo-id=" REPO_BARE, Token());
}

// A list element without its required fields fails the whole list with the converter's
// runtime_error text. The unknown encryption state "Plain" throws ParsingError.
TEST_F(BackupScopeCases, ListFailsAsAWholeOnOneBadElement) {
    AnswerText("GET", "/backups", 200, "[" + kBackupJson + R"(,{"creationTimeUtc":1,"metaUpdateTimeUtc":2}])");
    try {
        Backups().FindAll();
        FAIL() << "accepted";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "Can't get value from nullptr pointer");
    }
    AnswerText("GET", "/backups", 200, R"([{"encryptionState":"Plain"}])");
    EXPECT_THROW(Backups().FindAll(), dto::ParsingError);
}

// The export answer must be an object holding a valid uuidStr. A null, invalid or missing value
// throws CRestApiException, and a bare JSON string throws ParsingError.
TEST_F(BackupScopeCases, ExportAnswerThatIsNoIdentifierFails) {
    for (const char* answer : {R"({"uuidStr":null})", R"({"uuidStr":"x"})", "{}"}) {
        AnswerText("POST", "/backup/export", 200, answer);
        EXPECT_THROW(Backups().Export(kId, "t"), exc::CRestApiException) << answer;
    }
    AnswerText("POST", "/backup/export", 200, R"("55555555-2222-4333-8444-555555555555")");
    EXPECT_THROW(Backups().Export(kId, "t"), dto::ParsingError);
}

// All six text-taking calls refuse an embedded NUL with invalid_argument, and no request is sent.
TEST_F(BackupScopeCases, TextsWithNulAreRefusedBeforeSending) {
    const std::string nul("pw\0rest", 7);
    EXPECT_THROW(Backups().Decrypt(kId, nul), std::invalid_argument);
    EXPECT_THROW(Backups().DecryptFromRepo(kRepo, kId, nul), std::invalid_argument);
    EXPECT_THROW(Backups().Import(nul), std::invalid_argument);
    EXPECT_THROW(Backups().Export(kId, nul), std::invalid_argument);
    EXPECT_THROW(Backups().FindAllByPolicyTag(nul), std::invalid_argument);
    EXPECT_THROW(Backups().FindAllFromRepoByPolicyTag(kRepo, nul), std::invalid_argument);
    EXPECT_TRUE(Sent().empty());
}

// The password reaches the agent unchanged in the body, and nowhere else: not in the
// target, a log record or an error text.
TEST_F(BackupScopeCases, PasswordTravelsOnlyInTheBody) {
    // The password adds quotes, a backslash and a two-byte UTF-8 sequence, so escaping and
    // non-ASCII bytes must both round-trip.
    const std::string password = "S3cret \"pw\" \\ \xC3\xA9";
    AnswerEcho("POST", "/backup/decrypt", 200);
    // A 200 echo reads as true and a 412 as false. A 403 error object raises CRestServerError
    // whose text must not quote the password.
    EXPECT_TRUE(Backups().Decrypt(kId, password));
    AnswerEcho("POST", "/backup/decrypt", 412);
    EXPECT_FALSE(Backups().DecryptFromRepo(kRepo, kId, password));
    Answer("POST", "/backup/decrypt", 403, {{"type", "Denied"}, {"message", "locked"}, {"stackTrace", ""}});
    try {
        Backups().Decrypt(kId, password);
        ADD_FAILURE() << "accepted";
    } catch (const exc::CRestServerError& e) {
        EXPECT_EQ(std::string(e.what()).find("S3cret"), std::string::npos) << e.what();
    }
    // Every sent request, the refused one included, carries the password only as a JSON string
    // body and never in the target.
    for (const auto& request : Sent()) {
        EXPECT_EQ(nlohmann::json::parse(request.body), password);
        EXPECT_EQ(request.target.find("S3cret"), std::string::npos);
    }
    for (const std::string& line : Log()->Texts()) EXPECT_EQ(line.find("S3cret"), std::string::npos) << line;

    // A text that is no UTF-8 cannot be written to JSON; the error does not quote it.
    try {
        // The 0xFF byte is not valid UTF-8, so the body cannot be written. Any exception is
        // accepted, provided its text does not quote the password.
        Backups().Decrypt(kId, "S3cret\xFF");
        ADD_FAILURE() << "accepted";
    } catch (const std::exception& e) {
        EXPECT_EQ(std::string(e.what()).find("S3cret"), std::string::npos) << e.what();
    }
}

TEST_F(BackupScopeCases, ClientHandsOutOneScope) {
    EXPECT_TRUE(Client().GetBackupScope());
    // The same non-null scope is returned on every call.
    EXPECT_EQ(Client().GetBackupScope(), Client().GetBackupScope());
}

#undef ID_BARE
#undef REPO_BARE

}  // namespace
}  // namespace backup_scope_test
}  // namespace agentclientlib

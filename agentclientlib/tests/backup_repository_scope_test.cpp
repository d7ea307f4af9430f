// Repository scope against the fake backup agent: per operation the exact request, the
// reading of a scripted answer, and what 404, another status and a null answer do.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <ostream>
#include <stdexcept>
#include <string>
#include <vector>

#include "agentclientlib/exc/RestExceptions.h"
#include "agentclientlib/scopes/backupRepository/RestBackupRepositoryScope.h"
#include "internal/dto/DtoMapping.h"
#include "scopes/backupRepository/BackupRepositoryDataConv.h"
#include "support/ScopeTest.h"

namespace agentclientlib {
namespace backup_repository_scope_test {
namespace {

namespace dto = internal::dto;
using internal::CBackupRepositoryDataConv;
using Scope = CRestBackupRepositoryScope;

// Expected targets use this bare lowercase text, while kId is built from braced uppercase text.
// Every path check therefore also covers how the scope writes the identifier into a target.
constexpr const char* kIdBare = "0f1e2d3c-4b5a-4978-8a9b-acbdcedf0102";
const CUuid kId("{0F1E2D3C-4B5A-4978-8A9B-ACBDCEDF0102}");

// A repository answer in the form the converter writes it, so that a record read from
// it renders back to the same text.
const std::string kRepoJson =
    R"({"id":{"uuidStr":"{0f1e2d3c-4b5a-4978-8a9b-acbdcedf0102}"},"name":"Share","originalName":"",)"
    R"("type":"NetworkShare","location":"//nas/backups","displayLocation":"nas:/backups","serverId":null,)"
    R"("networkShare":{"type":"Smb","directory":"/backups","username":"svc","password":null,"domain":"LAB",)"
    R"("options":"vers=3"},"objectStorageBucket":null,"size":{"totalSpace":1099511627776,"freeSpace":-1},)"
    R"("isForImport":false,"hasOriginalRepository":true})";

// ---- results as text, so that one table can hold every operation ------------------------

std::string Render(const std::shared_ptr<SBackupRepositoryData>& data) {
    // Records render through the converter the scope uses itself, so a correctly read kRepoJson
    // renders back to the same text. A null pointer renders as "empty", which is how the null
    // element of the FindAll answer shows up in its expected list.
    return data ? dto::Serialize(CBackupRepositoryDataConv::ToDto(data)) : "empty";
}
std::string Render(const std::shared_ptr<SBackupRepositorySize>& size) {
    // Size answers render the same way, so FindSizeInfo's expected result is its answer text: the
    // largest 64-bit total and a zero free space both survive the round trip.
    return size ? dto::Serialize(CBackupRepositoryDataConv::ToDtoSize(size)) : "empty";
}
// ToStr gives braced lowercase text, so FindIdByName's bare uppercase answer is expected as
// "{0f1e2d3c-...}".
std::string Render(const std::shared_ptr<CUuid>& id) { return id ? id->ToStr() : "empty"; }
std::string Render(bool value) { return value ? "true" : "false"; }
// Each type renders as its integer value, so ["Light","Disabled"] becomes "[1,0]". A comma goes
// before every element except the first, which is detected by the text still being only "[".
std::string Render(const std::vector<EHealthCheckType>& types) {
    std::string text = "[";
    for (EHealthCheckType type : types) text += (text.size() > 1 ? "," : "") + std::to_string(static_cast<int>(type));
    return text + "]";
}
std::string Render(const std::vector<std::shared_ptr<SBackupRepositoryData>>& list) {
    std::string text = "[";
    // Records join the same way, with null elements written as "empty".
    for (const auto& data : list) text += (text.size() > 1 ? "," : "") + Render(data);
    return text + "]";
}

// A minimal local record that sets only id, name, type and location. kLocalRepositoryBody is
// exactly how Create and Update must send it: null share, bucket, size and server, empty display
// and original names, and false flags.
SBackupRepositoryData LocalRepository() {
    SBackupRepositoryData data;
    data.id = kId;
    data.name = "Local";
    data.type = EBackupRepositoryType::LocalStorage;
    data.location = "/var/backups";
    return data;
}

const std::string kLocalRepositoryBody =
    R"({"id":{"uuidStr":"{0f1e2d3c-4b5a-4978-8a9b-acbdcedf0102}"},"name":"Local","originalName":"",)"
    R"("type":"LocalStorage","location":"/var/backups","displayLocation":"","serverId":null,"networkShare":null,)"
    R"("objectStorageBucket":null,"size":null,"isForImport":false,"hasOriginalRepository":false})";

using EStatusRule = testing::EStatusRule;

// The record path shared by the delete, rescan, find, get and flag operations, with the identifier
// in bare form.
const std::string kRepositoryPath = std::string("/repository/") + kIdBare;

// Binds each row's call to the scope taken from the test client, so a row names only the scope
// method it exercises.
const auto On = testing::CallsOn([](CRestClient& client) { return client.GetBackupRepositoryScope(); });

// Each row gives the operation name, the call, the expected method, target and body, the scripted
// answer and the expected rendered result. Some rows add a status rule that tells the shared tests
// how the call should treat an error status, the message a Gets failure must carry, and a trailing
// false flag. Rows with that flag run calls that return nothing, script answers such as "not
// json", and expect "done".
const std::vector<testing::SScopeOp> kOperations = {
    {"Create", On([](Scope& s) { return Render(s.Create(LocalRepository())); }), "POST", "/repository",
     kLocalRepositoryBody, kRepoJson, kRepoJson},
    {"Update", On([](Scope& s) { return Render(s.Update(LocalRepository())); }), "PUT", "/repository",
     kLocalRepositoryBody, kRepoJson, kRepoJson},
    {"DeleteWithBackupsFromDb", On([](Scope& s) { s.DeleteWithBackupsFromDb(kId); }), "DELETE", kRepositoryPath, "",
     "not json", "done", EStatusRule::Throws, "", false},
    {"Rescan", On([](Scope& s) { s.Rescan(kId); }), "POST", kRepositoryPath + "/rescan", "", "", "done",
     EStatusRule::Throws, "", false},
    {"Find", On([](Scope& s) { return Render(s.Find(kId)); }), "GET", kRepositoryPath, "", kRepoJson, kRepoJson,
     EStatusRule::Finds},
    {"Get", On([](Scope& s) { return Render(s.Get(kId)); }), "GET", kRepositoryPath, "", kRepoJson, kRepoJson,
     EStatusRule::Gets, "Failed to get repository by id #[{0f1e2d3c-4b5a-4978-8a9b-acbdcedf0102}]"},
    {"GetRepositoryForBackupRestore", On([](Scope& s) { return Render(s.GetRepositoryForBackupRestore(kId)); }), "GET",
     std::string("/repository-for-restore?backup-id=") + kIdBare, "", kRepoJson, kRepoJson},
    {"FindAll", On([](Scope& s) { return Render(s.FindAll()); }), "GET", "/repositories", "",
     "[" + kRepoJson + ",null]", "[" + kRepoJson + ",empty]"},
    {"FindAllVisible", On([](Scope& s) { return Render(s.FindAllVisible()); }), "GET", "/repositories?filter=visible",
     "", "[]", "[]"},
    {"FindAllAvailableAndVisible", On([](Scope& s) { return Render(s.FindAllAvailableAndVisible()); }), "GET",
     "/repositories?filter=availableAndVisible", "", "[" + kRepoJson + "]", "[" + kRepoJson + "]"},
    {"FindIdByName", On([](Scope& s) { return Render(s.FindIdByName("a b/c%d")); }), "GET",
     "/repository/a%20b%2Fc%25d/id", "", R"({"uuidStr":"0F1E2D3C-4B5A-4978-8A9B-ACBDCEDF0102"})",
     "{0f1e2d3c-4b5a-4978-8a9b-acbdcedf0102}", EStatusRule::Finds},
    {"GetIdByName", On([](Scope& s) { return s.GetIdByName("a b/c").ToStr(); }), "GET", "/repository/a%20b%2Fc/id", "",
     R"({"uuidStr":"{0f1e2d3c-4b5a-4978-8a9b-acbdcedf0102}"})", "{0f1e2d3c-4b5a-4978-8a9b-acbdcedf0102}",
     EStatusRule::Gets, "Failed to get repository id by name [a b/c]"},
    {"FindSizeInfo", On([](Scope& s) { return Render(s.FindSizeInfo(kId)); }), "GET", kRepositoryPath + "/size-info",
     "", R"({"totalSpace":9223372036854775807,"freeSpace":0})", R"({"totalSpace":9223372036854775807,"freeSpace":0})",
     EStatusRule::Finds},
    {"CanDelete", On([](Scope& s) { return Render(s.CanDelete(kId)); }), "GET", kRepositoryPath + "/can-delete", "",
     R"({"value":true})", "true"},
    {"IsAvailable", On([](Scope& s) { return Render(s.IsAvailable(kId)); }), "GET", kRepositoryPath + "/is-available",
     "", R"({"value":true,"other":1})", "true"},
    {"IsObjectStorageImmutabilityEnabled",
     On([](Scope& s) { return Render(s.IsObjectStorageImmutabilityEnabled(kId)); }), "GET",
     kRepositoryPath + "/is-object-storage-immutability-enabled", "", R"({"value":false})", "false"},
    {"GetSupportedHealthCheckTypes", On([](Scope& s) { return Render(s.GetSupportedHealthCheckTypes(kId)); }), "GET",
     kRepositoryPath + "/supported-health-check-types", "", R"(["Light","Disabled"])", "[1,0]"},
};

class RepositoryScopeTest : public testing::CScopeOpTest {};

// Expands into the shared per-operation tests for every row of kOperations.
AGENTCLIENTLIB_SCOPE_OP_TESTS(RepositoryScopeTest, kOperations)

// ---- particular answers and failures ---------------------------------------------------

class RepositoryScopeCases : public testing::CScopeTest {
protected:
    // Returns the client's scope by reference. ClientHandsOutOneScope checks that repeated calls
    // return the same object.
    Scope& RepoScope() { return *Client().GetBackupRepositoryScope(); }
};

// A flag answer without a value, or with a null value, reads as false. A value that is not a JSON
// boolean, or an answer that is not an object, throws ParsingError instead of being coerced.
TEST_F(RepositoryScopeCases, FlagAnswersWithoutValueAreFalse) {
    const std::vector<std::pair<std::string, std::string>> answers = {
        {"{}", "false"}, {R"({"value":null})", "false"}, {R"({"value":true})", "true"}};
    for (const auto& [answer, expected] : answers) {
        // The answer is scripted again before every call, so each case gets its own reply.
        AnswerText("GET", kRepositoryPath + "/can-delete", 200, answer);
        EXPECT_EQ(Render(RepoScope().CanDelete(kId)), expected) << answer;
    }
    for (const char* answer : {R"({"value":1})", R"({"value":"true"})", "true", "[]"}) {
        AnswerText("GET", kRepositoryPath + "/can-delete", 200, answer);
        EXPECT_THROW(RepoScope().CanDelete(kId), dto::ParsingError) << answer;
    }
}

// Health-check names keep their order and duplicates and are matched case-sensitively. Unknown
// names, numbers and a non-array answer all throw ParsingError.
TEST_F(RepositoryScopeCases, HealthCheckTypeAnswers) {
    const std::string path = kRepositoryPath + "/supported-health-check-types";
    AnswerText("GET", path, 200, "[]");
    EXPECT_EQ(Render(RepoScope().GetSupportedHealthCheckTypes(kId)), "[]");
    AnswerText("GET", path, 200, R"(["Disabled","Light","Light"])");
    EXPECT_EQ(Render(RepoScope().GetSupportedHealthCheckTypes(kId)), "[0,1,1]");
    for (const char* answer : {R"(["Full"])", R"(["light"])", "[1]", R"({"value":"Light"})"}) {
        AnswerText("GET", path, 200, answer);
        EXPECT_THROW(RepoScope().GetSupportedHealthCheckTypes(kId), dto::ParsingError) << answer;
    }
    // A null element and the "_number" name get past parsing but are refused during conversion.
    // Each raises CRestApiException with the given message, and the expected message for "_number"
    // names the value 2.
    const std::vector<std::pair<std::string, std::string>> refused = {
        {R"(["Light",null])", "DTO shouldn't be null."}, {R"(["_number"])", "Unsupported health-check type: [2]."}};
    for (const auto& [answer, message] : refused) {
        AnswerText("GET", path, 200, answer);
        try {
            RepoScope().GetSupportedHealthCheckTypes(kId);
            ADD_FAILURE() << answer << " accepted";
        } catch (const exc::CRestApiException& e) {
            EXPECT_EQ(e.GetMessage(), message);
            // rfind from position 0 can match only at the start, so this is a prefix test on the
            // stack trace.
            EXPECT_EQ(e.GetStackTrace().rfind("--tr:Failed to convert health-check type [", 0), 0u);
        }
    }
}

// One bad element fails the whole list rather than being dropped. A null name throws the
// converter's runtime_error text, and the unknown type "Cloud" throws ParsingError.
TEST_F(RepositoryScopeCases, ListFailsAsAWholeOnOneBadElement) {
    AnswerText("GET", "/repositories", 200, "[" + kRepoJson + R"(,{"name":null}])");
    try {
        RepoScope().FindAll();
        FAIL() << "accepted";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "Can't get value from null-pointer to DTO String.");
    }
    AnswerText("GET", "/repositories", 200, R"([{"type":"Cloud"}])");
    EXPECT_THROW(RepoScope().FindAll(), dto::ParsingError);
}

// Every refusal here happens locally, which the empty Sent() at the end confirms. A default type
// or default share type throws CRestApiException, and a NUL inside a record name or a looked-up
// name throws invalid_argument.
TEST_F(RepositoryScopeCases, RecordsTheAgentCannotTakeFailBeforeSending) {
    SBackupRepositoryData unset;  // type 0
    EXPECT_THROW(RepoScope().Create(unset), exc::CRestApiException);
    SBackupRepositoryData share = LocalRepository();
    share.networkShare = std::make_shared<SNetworkShareData>();  // share type 0
    EXPECT_THROW(RepoScope().Update(share), exc::CRestApiException);
    SBackupRepositoryData nul = LocalRepository();
    // The explicit length keeps the embedded NUL; a plain literal would stop at it.
    nul.name = std::string("a\0b", 3);
    EXPECT_THROW(RepoScope().Create(nul), std::invalid_argument);
    EXPECT_THROW(RepoScope().FindIdByName(std::string("a\0/x", 4)), std::invalid_argument);
    EXPECT_THROW(RepoScope().GetIdByName(std::string("\0", 1)), std::invalid_argument);
    EXPECT_TRUE(Sent().empty());
}

// A 503 body that is not an error object becomes the message verbatim, with an empty type and the
// status as the error code. The client logs that it could not process the error response.
TEST_F(RepositoryScopeCases, ErrorBodyThatIsNoErrorObjectBecomesTheMessage) {
    AnswerText("GET", "/repositories", 503, "backend down");
    try {
        RepoScope().FindAll();
        FAIL() << "accepted";
    } catch (const exc::CRestServerError& e) {
        EXPECT_EQ(e.code().value(), 503);
        EXPECT_EQ(e.GetMessage(), "backend down");
        EXPECT_EQ(e.GetType(), "");
    }
    EXPECT_TRUE(Log()->Contains("Failed to process error response from server."));
}

// The share's password reaches the agent unchanged, but neither a log record nor an
// error text: an agent that answers with the request's own body sees it come back only
// in the record.
TEST_F(RepositoryScopeCases, SharePasswordTravelsOnlyInTheBody) {
    // Spaces, quotes and a backslash in the password make JSON escaping matter in both directions.
    const std::string password = "P@ss \"word\" \\ 1";
    SBackupRepositoryData data = LocalRepository();
    data.type = EBackupRepositoryType::NetworkShare;
    data.networkShare = std::make_shared<SNetworkShareData>();
    data.networkShare->type = ENetworkShareType::Smb;
    data.networkShare->username = "svc";
    data.networkShare->password = std::make_shared<std::string>(password);

    // AnswerEcho replies with the request's own body, so the created record carries back exactly
    // what was sent.
    AnswerEcho("POST", "/repository", 200);
    const auto created = RepoScope().Create(data);
    ASSERT_TRUE(created && created->networkShare && created->networkShare->password);
    EXPECT_EQ(*created->networkShare->password, password);
    // The body parsed as JSON must hold the original password in the networkShare object.
    EXPECT_EQ(nlohmann::json::parse(OnlyRequest().body)["networkShare"]["password"], password);

    // Both a client error and a server error echo the body, yet the thrown text must not contain
    // the password.
    for (int status : {400, 500}) {
        AnswerEcho("PUT", "/repository", status);
        try {
            RepoScope().Update(data);
            ADD_FAILURE() << "accepted";
        } catch (const exc::CRestServerError& e) {
            EXPECT_EQ(std::string(e.what()).find("P@ss"), std::string::npos) << e.what();
        }
    }
    // No log line may contain any part of the password.
    for (const std::string& line : Log()->Texts()) EXPECT_EQ(line.find("P@ss"), std::string::npos) << line;
}

TEST_F(RepositoryScopeCases, ClientHandsOutOneScope) {
    // The same pointer is returned on every call, and it is never null.
    EXPECT_EQ(Client().GetBackupRepositoryScope(), Client().GetBackupRepositoryScope());
    EXPECT_TRUE(Client().GetBackupRepositoryScope());
}

}  // namespace
}  // namespace backup_repository_scope_test
}  // namespace agentclientlib

// Every call that sends or reads a secret, against every way a peer can write the secret
// back into an answer the call does not accept, with secrets of every awkward shape: no
// secret reaches an exception text or a log record, and the agent's own type and message of
// a JSON error come through unchanged but for the blots.
#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "agentclientlib/RestClient.h"
#include "agentclientlib/exc/RestExceptions.h"
#include "agentclientlib/scopes/backup/RestBackupScope.h"
#include "agentclientlib/scopes/backupJob/RestBackupJobScope.h"
#include "agentclientlib/scopes/backupJob/fileLevel/RestFileLevelBackupJobScope.h"
#include "agentclientlib/scopes/backupJob/volumeLevel/RestVolumeLevelBackupJobScope.h"
#include "agentclientlib/scopes/backupRepository/RestBackupRepositoryScope.h"
#include "agentclientlib/scopes/backupServer/RestBackupServerScope.h"
#include "agentclientlib/scopes/config/RestConfigScope.h"
#include "agentclientlib/scopes/nimbrel/RestNimbrelScope.h"
#include "agentclientlib/scopes/objectStorage/RestAmazonS3StorageScope.h"
#include "agentclientlib/scopes/objectStorage/RestAzureStorageScope.h"
#include "agentclientlib/scopes/objectStorage/RestObjectStorageScope.h"
#include "agentclientlib/scopes/objectStorage/RestS3CompatStorageScope.h"
#include "support/BackupJobSamples.h"
#include "support/EchoForms.h"
#include "support/ScopeTest.h"
#include "support/SecretSamples.h"

namespace secret_answers_test {
namespace {

using namespace agentclientlib;
using json = nlohmann::json;
using namespace agentclientlib::testing;

const CUuid kId = CUuid::FromStr(kSecretRecordId);
const std::string kIdText = kSecretRecordId;

// ---- the calls ---------------------------------------------------------------------------

using Call = std::function<void(CRestClient&, const std::string& secret)>;

// A call that sends `secret` in its request (`field` empty), or one whose answer is a record
// holding it in its secret field `field`.
struct SSecretCall {
    const char* name;
    std::string method;
    std::string path;
    Call call;
    std::string field;
};

void PrintTo(const SSecretCall& row, std::ostream* os) { *os << row.name; }

const std::vector<SSecretCall> kCalls = {
    // Calls that send a secret.
    {"server_create", "POST", "/backup-server",
     [](CRestClient& c, const std::string& s) { c.GetBackupServerScope()->Create(ServerWith(s)); }, ""},
    {"server_update", "PUT", "/backup-server",
     [](CRestClient& c, const std::string& s) { c.GetBackupServerScope()->Update(ServerWith(s)); }, ""},
    {"server_test_connect", "TRACE", "/backup-server",
     [](CRestClient& c, const std::string& s) {
         // The refusal comes back inside the result; thrown here to be looked at.
         const auto result = c.GetBackupServerScope()->TestConnect(ServerWith(s));
         if (result.error) throw *result.error;
     },
     ""},
    {"share_create", "POST", "/repository",
     [](CRestClient& c, const std::string& s) { c.GetBackupRepositoryScope()->Create(ShareWith(s)); }, ""},
    {"share_update", "PUT", "/repository",
     [](CRestClient& c, const std::string& s) { c.GetBackupRepositoryScope()->Update(ShareWith(s)); }, ""},
    {"provider_create", "POST", "/nimbrel",
     [](CRestClient& c, const std::string& s) { c.GetNimbrelScope()->Create(ProviderWith(s)); }, ""},
    {"provider_update", "PUT", "/nimbrel",
     [](CRestClient& c, const std::string& s) { c.GetNimbrelScope()->Update(ProviderWith(s)); }, ""},
    {"provider_find_similar", "GET", "/nimbrel",
     [](CRestClient& c, const std::string& s) { c.GetNimbrelScope()->FindSimilar(ProviderWith(s)); }, ""},
    {"provider_test_connection", "POST", "/nimbrel/test-connection",
     [](CRestClient& c, const std::string& s) { c.GetNimbrelScope()->TestConnection(ProviderWith(s)); }, ""},
    {"s3_create", "POST", "/object-storage/s3/creds",
     [](CRestClient& c, const std::string& s) { S3(c)->CreateCreds(S3CredsWith(s)); }, ""},
    {"s3_update", "PUT", "/object-storage/s3/creds",
     [](CRestClient& c, const std::string& s) { S3(c)->UpdateCreds(S3CredsWith(s)); }, ""},
    {"s3_test_connection", "POST", "/object-storage/s3/test-connection",
     [](CRestClient& c, const std::string& s) { S3(c)->TestConnection(S3CredsWith(s), "r", "b"); }, ""},
    {"s3_buckets", "GET", "/object-storage/s3/buckets",
     [](CRestClient& c, const std::string& s) { S3(c)->GetBuckets(S3CredsWith(s), "r"); }, ""},
    {"s3_folders", "GET", "/object-storage/s3/folders",
     [](CRestClient& c, const std::string& s) { S3(c)->GetFolders(S3CredsWith(s), "r", "b", true); }, ""},
    {"compat_test_connection", "POST", "/object-storage/s3/compat/test-connection",
     [](CRestClient& c, const std::string& s) { S3Compat(c)->TestConnection(CompatWith(s), "b"); }, ""},
    {"compat_buckets", "GET", "/object-storage/s3/compat/buckets",
     [](CRestClient& c, const std::string& s) { S3Compat(c)->GetBuckets(CompatWith(s)); }, ""},
    {"compat_folders", "GET", "/object-storage/s3/compat/folders",
     [](CRestClient& c, const std::string& s) { S3Compat(c)->GetFolders(CompatWith(s), "b", false); }, ""},
    {"azure_create", "POST", "/object-storage/azure/creds",
     [](CRestClient& c, const std::string& s) { Azure(c)->CreateCreds(AzureCredsWith(s)); }, ""},
    {"azure_update", "PUT", "/object-storage/azure/creds",
     [](CRestClient& c, const std::string& s) { Azure(c)->UpdateCreds(AzureCredsWith(s)); }, ""},
    {"azure_test_connection", "POST", "/object-storage/azure/test-connection",
     [](CRestClient& c, const std::string& s) { Azure(c)->TestConnection(AzureCredsWith(s), "r", "c"); }, ""},
    {"azure_containers", "GET", "/object-storage/azure/containers",
     [](CRestClient& c, const std::string& s) { Azure(c)->GetContainers(AzureCredsWith(s), "r"); }, ""},
    {"azure_folders", "GET", "/object-storage/azure/folders",
     [](CRestClient& c, const std::string& s) { Azure(c)->GetFolders(AzureCredsWith(s), "r", "c", false); }, ""},
    {"config_import", "POST", "/config/import",
     [](CRestClient& c, const std::string& s) { c.GetConfigScope()->Import("e", UnitsWith(s)); }, ""},
    {"decrypt", "POST", "/backup/decrypt",
     [](CRestClient& c, const std::string& s) { c.GetBackupScope()->Decrypt(kId, s); }, ""},
    {"encrypted_job_create", "POST", "/backup-job/file-level",
     [](CRestClient& c, const std::string& s) { FileJobs(c)->Create(*EncryptedJobWith(s)); }, ""},
    {"encrypted_job_update", "PUT", "/backup-job/file-level",
     [](CRestClient& c, const std::string& s) { FileJobs(c)->Update(*EncryptedJobWith(s)); }, ""},
    {"database_job_create", "POST", "/backup-job/volume-level",
     [](CRestClient& c, const std::string& s) { VolumeJobs(c)->Create(*DatabaseJobWith(s)); }, ""},
    {"database_job_update", "PUT", "/backup-job/volume-level",
     [](CRestClient& c, const std::string& s) { VolumeJobs(c)->Update(*DatabaseJobWith(s)); }, ""},
    // Calls whose answer carries a secret.
    {"server_find", "GET", "/backup-server/" + kIdText,
     [](CRestClient& c, const std::string&) { c.GetBackupServerScope()->Find(kId); }, "password"},
    {"provider_find", "GET", "/nimbrel/" + kIdText,
     [](CRestClient& c, const std::string&) { c.GetNimbrelScope()->Find(kId); }, "password"},
    {"share_find", "GET", "/repository/" + kIdText,
     [](CRestClient& c, const std::string&) { c.GetBackupRepositoryScope()->Find(kId); }, "password"},
    {"s3_find_creds", "GET", "/object-storage/s3/creds/" + kIdText,
     [](CRestClient& c, const std::string&) { S3(c)->FindCreds(kId); }, "secretAccessKey"},
    {"azure_find_creds", "GET", "/object-storage/azure/creds/" + kIdText,
     [](CRestClient& c, const std::string&) { Azure(c)->FindCreds(kId); }, "sharedKey"},
};

// ---- the answers and the secrets ---------------------------------------------------------

struct SAnswer {
    const char* name;
    int status;
    int quoted;  // 0: the request (or the record) itself; n: inside an error message, quoted n times
    bool cut;    // cut short inside the secret
};

const SAnswer kAnswers[] = {
    {"created_echo", 201, 0, false},
    {"accepted_echo", 202, 0, false},
    {"bad_request_echo", 400, 0, false},
    {"server_error_echo", 500, 0, false},
    {"bad_request_quoting", 400, 1, false},
    {"server_error_quoting", 500, 1, false},
    {"server_error_quoting_twice", 500, 2, false},
    {"ok_echo", 200, 0, false},
    {"ok_cut_short", 200, 0, true},
};

const std::string kSecrets[] = {
    "Pa55-w0rd-s3cret",  // plain
    "q\"uo\\te-s3cret",  // a quote and a backslash
    "e",                 // one letter: stands in every other word
    "type",              // the name of a key of the error object
};

std::string Blotted(std::string text, const std::string& secret) {
    for (std::size_t at = text.find(secret); at != std::string::npos; at = text.find(secret, at + 3))
        text.replace(at, secret.size(), "***");
    return text;
}

// Every form of the secret a leak would show: as sent, escaped once or twice, percent-encoded.
std::vector<std::string> Forms(const std::string& secret) {
    return {secret, JsonContent(secret, 1), JsonContent(secret, 2), Percent(secret)};
}

class SecretAnswersTest : public CScopeTest, public ::testing::WithParamInterface<SSecretCall> {
protected:
    void Script(const SSecretCall& row, const SAnswer& answer, const std::string& secret) {
        json rule{{"method", row.method}, {"path", row.path}, {"status", answer.status}};
        if (row.field.empty()) {
            rule[answer.quoted ? "echo_quoted" : "echo"] = answer.quoted ? json(answer.quoted) : json(true);
        } else {
            const std::string record = json{{"name", "n"}, {row.field, secret}}.dump();
            rule["body"] = answer.quoted ? json{{"type", "Refused"},
                                                {"message", "Refused: " + JsonContent(record, answer.quoted - 1)}}
                                               .dump()
                                         : record;
        }
        // Half of the secret, as it stands in a JSON text.
        const std::string escaped = JsonContent(secret, 1);
        if (answer.cut) rule["cut_after"] = escaped.substr(0, std::max<std::size_t>(1, escaped.size() / 2));
        Agent().Script(rule);
    }

    void Check(const SSecretCall& row, const SAnswer& answer, const std::string& secret) {
        SCOPED_TRACE(std::string(answer.name) + " with secret [" + secret + "]");
        Forget();
        Log()->Clear();
        Script(row, answer, secret);
        std::string failure;
        std::shared_ptr<exc::CRestServerError> server;
        try {
            row.call(Client(), secret);
        } catch (const exc::CRestServerError& e) {
            failure = e.what();
            server = std::make_shared<exc::CRestServerError>(e);
        } catch (const std::exception& e) {
            failure = e.what();
        }
        if (answer.status != 200) {
            EXPECT_TRUE(server) << "not refused: " << failure;
        }
        if (row.field.empty()) {
            const auto requests = Sent();
            ASSERT_EQ(requests.size(), 1u);
            EXPECT_NE(requests[0].body.find(JsonContent(secret, 1)), std::string::npos) << "the secret was not sent";
        }
        // The agent's own type survives a secret of any shape, and so does its message but
        // for the blots.
        if (server && answer.quoted) {
            EXPECT_EQ(server->GetType(), "Refused");
            if (row.field.empty()) {
                EXPECT_EQ(server->GetMessage().rfind(Blotted("Refused: ", secret), 0), 0u) << server->GetMessage();
            } else {
                // The call sent no secret: the record's secret field is blotted, and its value
                // wherever else it stands.
                EXPECT_EQ(server->GetMessage(),
                          Blotted("Refused: " +
                                      JsonContent(json{{"name", "n"}, {row.field, "***"}}.dump(), answer.quoted - 1),
                                  secret));
            }
        }
        // What came from the answer holds no form of a secret the call sent (the status class
        // text stands for an answer without a message: our own words; the type names the
        // agent's error class).
        if (server && row.field.empty() && server->GetMessage() != exc::HttpStatusClassText(answer.status)) {
            for (const std::string& form : Forms(secret)) {
                EXPECT_EQ(server->GetMessage().find(form), std::string::npos) << server->GetMessage();
            }
        }
        // Nor does anything else, once the secret is long enough not to stand in our own words.
        if (secret.size() < 5) return;
        for (const std::string& form : Forms(secret)) {
            EXPECT_EQ(failure.find(form), std::string::npos) << failure;
            for (const std::string& line : Log()->Texts()) EXPECT_EQ(line.find(form), std::string::npos) << line;
        }
    }
};

TEST_P(SecretAnswersTest, NoSecretInErrorsOrLogs) {
    for (const SAnswer& answer : kAnswers)
        for (const std::string& secret : kSecrets) Check(GetParam(), answer, secret);
}

INSTANTIATE_TEST_SUITE_P(Calls, SecretAnswersTest, ::testing::ValuesIn(kCalls), agentclientlib::testing::RowName);

using SecretKeyTest = CScopeTest;

// A key with a NUL byte is refused before anything is sent: cut short, it would be
// another key.
TEST_F(SecretKeyTest, KeyWithNulIsRefusedBeforeSending) {
    EXPECT_THROW(Azure(Client())->CreateCreds(AzureCredsWith(std::string("Sh4\0red", 7))), std::invalid_argument);
    auto s3 = S3CredsWith("k");
    s3.accessKeyId = std::string("AK\0IA", 5);
    EXPECT_THROW(S3(Client())->GetBuckets(s3, "r"), std::invalid_argument);
    EXPECT_TRUE(Sent().empty());
}

}  // namespace
}  // namespace secret_answers_test

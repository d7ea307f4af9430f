// Every path on which a text of the backup agent's answer leaves the library as an error text
// or a log record, against a peer that writes a secret back into it: what the call sent, the
// bearer token the request carried and the login secret of the session are blotted wherever
// they would show, long texts are cut, and identifiers that do not parse are named by length.
#include <functional>
#include <future>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "agentclientlib/RestClient.h"
#include "agentclientlib/exc/RestExceptions.h"
#include "agentclientlib/scopes/backupJob/RestBackupJobScope.h"
#include "agentclientlib/scopes/backupJob/fileLevel/RestFileLevelBackupJobScope.h"
#include "agentclientlib/scopes/backupJob/volumeLevel/RestVolumeLevelBackupJobScope.h"
#include "agentclientlib/scopes/config/RestConfigScope.h"
#include "agentclientlib/scopes/fileLevelRestore/RestFileLevelRestoreScope.h"
#include "agentclientlib/scopes/fileLevelRestore/RestFlrMounterScope.h"
#include "agentclientlib/scopes/fileLevelRestore/RestFlrRestoreTaskScope.h"
#include "agentclientlib/scopes/jobSession/RestJobSessionScope.h"
#include "agentclientlib/scopes/nimbrel/RestNimbrelScope.h"
#include "agentclientlib/scopes/objectStorage/RestAmazonS3StorageScope.h"
#include "agentclientlib/scopes/objectStorage/RestAzureStorageScope.h"
#include "agentclientlib/scopes/objectStorage/RestObjectStorageScope.h"
#include "agentclientlib/scopes/objectStorage/RestS3CompatStorageScope.h"
#include "agentclientlib/scopes/search/RestSearchScope.h"
#include "internal/AnswerGate.h"
#include "support/BackupJobSamples.h"
#include "support/EchoForms.h"
#include "support/ScopeTest.h"
#include "support/SecretSamples.h"

namespace answer_paths_test {
namespace {

using namespace agentclientlib;
using json = nlohmann::json;
using namespace agentclientlib::testing;

// Drives the client library against a scripted fake agent and checks each text that comes back out
// of it. Each test scripts one answer through Agent().Script, Answer or AnswerText, makes one
// client call, then inspects the caught exception or the returned fields, every record in Log(),
// and the request the client sent. Shows decides whether a secret leaked, Replaced fills the %S%
// placeholder of the answer templates, and LoginWith starts a fresh session with a known secret
// and clears what came before it. Two tables drive parameterized suites: each kAcceptedPaths row
// runs once per kind of secret in ESecret, and each kIdAnswers row runs with an unparsable and an
// empty identifier.
const CUuid kId = CUuid::FromStr(kSecretRecordId);
// The same identifier as text, spliced into scripted paths and bodies; a scripted path must match
// the one the client builds from kId, or the script does not answer the call.
const std::string kIdText = kSecretRecordId;

// A secret "shows" in a text when any run of 8 of its characters stands there (the whole
// secret when it is shorter): what the gate promises to blot.
bool Shows(const std::string& text, const std::string& secret) {
    // A secret under 8 characters must stand whole; for example, a 7-character secret is searched
    // only as itself.
    if (secret.size() < 8) return text.find(secret) != std::string::npos;
    // Slides a window of 8 over the secret: a 16-character secret gives 9 windows, at offsets 0 to
    // 8. A leak of any 8 consecutive characters is caught even when the rest was blotted or cut.
    for (std::size_t at = 0; at + 8 <= secret.size(); ++at) {
        if (text.find(secret.substr(at, 8)) != std::string::npos) return true;
    }
    return false;
}

// Replaces each occurrence of mark, left to right; for example, Replaced("a%S%b%S%", "%S%", "x")
// gives "axbx".
std::string Replaced(std::string text, const std::string& mark, const std::string& by) {
    // The next search starts after the inserted text, so a replacement that itself holds the mark
    // is not replaced again.
    for (std::size_t at = text.find(mark); at != std::string::npos; at = text.find(mark, at + by.size()))
        text.replace(at, mark.size(), by);
    return text;
}

// Fixture on CScopeTest adding the session helpers the tests share; Agent(), Client(), Log(),
// Token() and the records of sent requests come from that base.
class AnswerPathsTest : public CScopeTest {
protected:
    // The bearer token of the session as it is now (Token() is that of the first login).
    std::string CurrentToken() { return Agent().State()["sessions"][Client().GetSessionId()]["token"]; }

    // A new login whose secret file holds `secret`; what it sent and logged is forgotten.
    void LoginWith(const std::string& secret) {
        // The agent is configured before Login so that the login that follows runs with this
        // secret.
        Agent().Config({{"secret", secret}});
        Client().Login();
        // The login's own request and log records carry the secret, so they are dropped here;
        // OnlyRequest() and ExpectNotInLog then see only the call under test.
        Forget();
        Log()->Clear();
    }

    void ExpectNotInLog(const std::string& secret) {
        // Every log record is checked, not only the last, and a failing check prints the offending
        // line.
        for (const std::string& line : Log()->Texts()) EXPECT_FALSE(Shows(line, secret)) << line;
    }
};

// The colon, slash and spaces make the secret change under entity and percent encoding, which the
// HTML page test relies on.
const std::string kLoginSecret = "L0gin:s3cr3t/0f th4t s3ss10n";

// ---- refused answers: the session's secrets ---------------------------------------------

TEST_F(AnswerPathsTest, BearerTokenEchoedInARefusalIsBlotted) {
    // A 401 refusal whose message and stack trace both quote the token at {token}; the
    // expectations below require each of those spots to read ***.
    Agent().Script({{"method", "GET"},
                    {"path", "/backup-jobs"},
                    {"status", 401},
                    {"echo_in", R"({"type":"Unauthorized","message":"Invalid bearer token '{token}'",)"
                                R"json("stackTrace":"at Check('{token}')"})json"}});
    // FAIL() returns from the test, so the checks after the try run only when the call was refused
    // as expected.
    try {
        Client().GetBackupJobScope()->FindAll(EFindAllSort::No, false);
        FAIL() << "not refused";
    } catch (const exc::CRestServerError& e) {
        EXPECT_EQ(e.GetType(), "Unauthorized");
        // Only the token is blotted; the type and the words around the token stay as the agent
        // wrote them.
        EXPECT_EQ(e.GetMessage(), "Invalid bearer token '***'");
        EXPECT_EQ(e.GetStackTrace(), "at Check('***')");
        // what() is checked by the 8-character rule of Shows on its own, since it is a separate
        // text from the message and stack trace.
        EXPECT_FALSE(Shows(e.what(), Token())) << e.what();
    }
    // Proves the token really travelled in the request, so the blotting checks are not passed by a
    // request that never held it.
    EXPECT_EQ(OnlyRequest().Header("Authorization"), "Bearer " + Token()) << "the token was not sent";
    ExpectNotInLog(Token());
}

// The gate takes the token the request carried, not the one the session holds when the answer
// comes: a relogin while the call waits must not let the old token through.
TEST_F(AnswerPathsTest, TokenTheRequestCarriedIsBlottedAfterARelogin) {
    // Kept now because the relogin below gives the session a new token.
    const std::string sent = Token();
    // The hang delays the answer, leaving time to log in again while the call waits.
    Agent().Script({{"method", "GET"},
                    {"path", "/backup-jobs"},
                    {"status", 401},
                    {"hang", 1.0},
                    {"echo_in", R"({"type":"Unauthorized","message":"Invalid bearer token '{token}'"})"}});
    // Runs the refused call on another thread and returns its error text, so the main thread can
    // relogin meanwhile.
    auto call = std::async(std::launch::async, [this]() -> std::string {
        try {
            Client().GetBackupJobScope()->FindAll(EFindAllSort::No, false);
            return "not refused";
        } catch (const std::exception& e) {
            return e.what();
        }
    });
    // Waits until the request has gone out, so it carries the old token before the relogin
    // replaces it.
    ASSERT_TRUE(agentclientlib::testing::WaitUntil([&] { return !Sent().empty(); }));
    Client().Login();
    // Guards the premise: with an unchanged token the test could not tell which token the gate
    // used.
    ASSERT_NE(CurrentToken(), sent);
    const std::string text = call.get();
    // rfind at position 0 checks that the text starts with the blotted message.
    EXPECT_EQ(text.rfind("Invalid bearer token '***'", 0), 0u) << text;
    ExpectNotInLog(sent);
}

TEST_F(AnswerPathsTest, LoginSecretEchoedInALaterRefusalIsBlotted) {
    LoginWith(kLoginSecret);
    // As the agent's own error object, and as an HTML error page with the secret as text and
    // percent-encoded in a link.
    const std::string page = "<html><body><p>secret file held " + Replaced(kLoginSecret, " ", "&#32;") +
                             "</p><a href=\"/retry?s=" + Percent(kLoginSecret, "", "+") + "\">retry</a></body></html>";
    const std::string bodies[] = {
        json{{"type", "Internal"}, {"message", "secret file held " + kLoginSecret}, {"stackTrace", kLoginSecret}}
            .dump(),
        page};
    // Each body is scripted and refused in turn; ADD_FAILURE rather than FAIL keeps the loop going
    // to the second body.
    for (const std::string& body : bodies) {
        SCOPED_TRACE(body);
        AnswerText("GET", "/backup-jobs", 500, body);
        try {
            Client().GetBackupJobScope()->FindAll(EFindAllSort::No, false);
            ADD_FAILURE() << "not refused";
        } catch (const exc::CRestServerError& e) {
            EXPECT_FALSE(Shows(e.what(), kLoginSecret)) << e.what();
            // The *** proves the message is the answer's own text with the secret blotted, not
            // some fixed text that would pass Shows trivially.
            EXPECT_NE(e.GetMessage().find("***"), std::string::npos) << e.GetMessage();
        }
    }
    ExpectNotInLog(kLoginSecret);
}

// The login answer names the secret file; where an error names it, it passes the gate of the
// session the client holds.
TEST_F(AnswerPathsTest, SecretFilePathOfTheLoginAnswerPassesTheSessionGate) {
    LoginWith(kLoginSecret);
    const std::string token = CurrentToken();
    // The path carries both the current token and the login secret, and under /nonexistent opening
    // it fails, so the error names it.
    const std::string path = "/nonexistent/" + token + "/" + kLoginSecret;
    // Scripts the answer of the next login to name that path as its secret file.
    Answer("POST", "/auth-session", 200,
           {{"authSessionId", {{"uuidStr", "{0a1b2c3d-0000-4000-8000-00000000000f}"}}},
            {"secretKeyPath", path},
            {"timeoutMinutes", 1}});
    try {
        Client().Login();
        FAIL() << "logged in";
    } catch (const std::exception& e) {
        const std::string text = e.what();
        // Each secret becomes its own ***, while the rest of the path stays readable.
        EXPECT_NE(text.find("Failed to open the secret file [/nonexistent/***/***]: "), std::string::npos) << text;
        EXPECT_FALSE(Shows(text, token)) << text;
        EXPECT_FALSE(Shows(text, kLoginSecret)) << text;
    }
    ExpectNotInLog(token);
    ExpectNotInLog(kLoginSecret);
}

// ---- accepted answers whose texts become error texts or log records ----------------------

std::vector<std::string> CertificateTexts(const std::shared_ptr<SCloudCertificateInfoData>& info) {
    // A missing certificate gives one text without ***, so the *** check in Check fails for it.
    if (!info) return {"no certificate information"};
    return {info->error, info->issuerName, info->subjectName, info->version, info->fingerprint};
}

std::vector<std::string> ValidationTexts(const std::vector<std::shared_ptr<SBackupJobValidationResult>>& results) {
    std::vector<std::string> texts;
    for (const auto& result : results) {
        // Any missing part gives a single text that holds no ***, so the caller's checks fail
        // instead of dereferencing null.
        if (!result || !result->info || !result->warn || !result->error) return {"a validation text is missing"};
        // Four texts per result, each of which holds the secret in kValidation.
        texts.insert(texts.end(),
                     {*result->info, *result->warn, result->error->GetMessage(), result->error->GetStackTrace()});
    }
    return texts;
}

// "%S%" stands for the secret as it stands in a JSON string.
const std::string kValidation = R"([{"info":"checked with %S%","warn":"weak: %S%","error":{"type":"EncryptionRefused",)"
                                R"json("message":"password %S% refused","stackTrace":"at Check(\"%S%\")"}}])json";
const std::string kCertificate = R"({"error":"untrusted by %S%","issuerName":"CN=%S%","subjectName":"CN=%S% portal",)"
                                 R"("version":"3 %S%","fingerprint":"AB:%S%"})";
// One job-session log line; only its text field carries the secret.
const std::string kLogLine = R"({"severity":"Err","updateUsn":1,"timestampUtc":2,"lastTimestampUtc":3,)"
                             R"("cookie":{"uuidStr":"{00000000-0000-0000-0000-000000000000}"},"text":"failed: %S%"})";
const json kUnitCert = {{"info", json::parse(kCertificate)}, {"isAccepted", false}};
// One cloud unit whose error and certificate error hold the secret, and one repository unit whose
// certificate error holds it; config_unit_errors reads exactly these three texts.
const std::string kUnits =
    json{{"nimbrelUnits", json::array({json{{"base", {{"base", {{"name", "N"}}}, {"creds", {{"login", "u"}}}}},
                                            {"cert", kUnitCert},
                                            {"error", "expired %S%"}}})},
         {"objectStorageRepoUnits",
          json::array({json{{"base", {{"name", "R"}}}, {"cert", kUnitCert}, {"endpoint", "https://s3.local"}}})}}
        .dump();

using TextsCall = std::function<std::vector<std::string>(CRestClient&, const std::string& sent)>;

struct SAcceptedPath {
    const char* name;
    std::string method;
    std::string path;
    int status;
    std::string answer;  // "%S%": the secret
    TextsCall texts;     // the call, with the secret it sends; the texts it hands on
    bool sendsSecret;    // the call sends the secret given to it
};

// Lets gtest print a row by its name rather than by its bytes.
void PrintTo(const SAcceptedPath& row, std::ostream* os) { *os << row.name; }

// Builds a mounter scope for kId straight on the file-level restore scope's client data, without a
// mount call before it.
std::shared_ptr<CRestFlrMounterScope> Mounter(CRestClient& c) {
    return std::make_shared<CRestFlrMounterScope>(kId, c.GetFileLevelRestoreScope()->GetClientData());
}

// Each row pairs a scripted answer with the call that reads it and the texts that call hands on.
// Rows whose sendsSecret is false are skipped by SentSecretIsBlotted, since their request holds no
// secret.
const std::vector<SAcceptedPath> kAcceptedPaths = {
    {"validate_file_level_job", "POST", "/backup-job/file-level/validate", 200, kValidation,
     [](CRestClient& c, const std::string& s) {
         return ValidationTexts(FileJobs(c)->Validate(*EncryptedJobWith(s), 7));
     },
     true},
    {"validate_volume_level_job", "POST", "/backup-job/volume-level/validate", 200, kValidation,
     [](CRestClient& c, const std::string& s) {
         return ValidationTexts(VolumeJobs(c)->Validate(*DatabaseJobWith(s), 7));
     },
     true},
    {"validate_gfs_config", "POST", "/backup-job/" + kIdText + "/gfs-config-validate", 200, kValidation,
     [](CRestClient& c, const std::string&) {
         // A minimal enabled configuration; only the answer's texts matter here.
         SGfsConfig gfs;
         gfs.isEnabled = true;
         gfs.gfsWeeklyInfo = std::make_shared<SGfsWeeklyInfo>(SGfsWeeklyInfo{true, 3, EDayOfWeek::Saturday});
         return ValidationTexts(c.GetBackupJobScope()->ValidateGfsConfig(kId, gfs));
     },
     false},
    {"validate_name_refusal", "GET", "/backup-job/Daily/validate", 406, R"("The name is taken by %S%")",
     [](CRestClient& c, const std::string&) {
         std::string message;
         // The 406 refusal text comes back through the message argument, not as an exception.
         c.GetBackupJobScope()->ValidateName("Daily", message);
         return std::vector<std::string>{message};
     },
     false},
    {"provider_create_certificate", "POST", "/nimbrel", 200,
     R"({"type":"CertificateError","cloudProvider":null,"certError":)" + kCertificate + "}",
     [](CRestClient& c, const std::string& s) {
         return CertificateTexts(c.GetNimbrelScope()->Create(ProviderWith(s)).certError);
     },
     true},
    {"provider_update_certificate", "PUT", "/nimbrel", 200,
     R"({"type":"CertificateError","cloudProvider":null,"certError":)" + kCertificate + "}",
     [](CRestClient& c, const std::string& s) {
         return CertificateTexts(c.GetNimbrelScope()->Update(ProviderWith(s)).certError);
     },
     true},
    {"provider_test_connection", "POST", "/nimbrel/test-connection", 200, kCertificate,
     [](CRestClient& c, const std::string& s) {
         return CertificateTexts(c.GetNimbrelScope()->TestConnection(ProviderWith(s)));
     },
     true},
    {"s3_test_connection", "POST", "/object-storage/s3/test-connection", 200,
     R"({"type":"CertificateError","certInfo":)" + kCertificate + "}",
     [](CRestClient& c, const std::string& s) {
         return CertificateTexts(
             c.GetObjectStorageScope()->GetAmazonS3StorageScope()->TestConnection(S3CredsWith(s), "r", "b").certInfo);
     },
     true},
    {"compat_test_connection", "POST", "/object-storage/s3/compat/test-connection", 200,
     R"({"type":"CertificateError","certInfo":)" + kCertificate + "}",
     [](CRestClient& c, const std::string& s) {
         return CertificateTexts(S3Compat(c)->TestConnection(CompatWith(s), "b").certInfo);
     },
     true},
    {"azure_test_connection", "POST", "/object-storage/azure/test-connection", 200,
     R"({"type":"CertificateError","certInfo":)" + kCertificate + "}",
     [](CRestClient& c, const std::string& s) {
         return CertificateTexts(
             c.GetObjectStorageScope()->GetAzureStorageScope()->TestConnection(AzureCredsWith(s), "r", "c").certInfo);
     },
     true},
    {"provider_delete_errors", "DELETE", "/nimbrel/" + kIdText, 200,
     R"({"repoDeleteErrors":[{"repoId":{"uuidStr":"{)" + kIdText + R"(}"},"errMessage":"cannot delete: %S%"}]})",
     [](CRestClient& c, const std::string&) {
         std::vector<std::string> texts;
         // One text per repository the answer reports as not deleted.
         for (const auto& left : c.GetNimbrelScope()->Delete(kId)) texts.push_back(left.errMessage);
         return texts;
     },
     false},
    {"restore_task_failures", "GET", "/file-restore/mounter/" + kIdText + "/restore-task/" + kIdText + "/results", 200,
     R"([{"pathInsidePoint":"/a","pathOnTargetHost":"/b","failureReason":"denied: %S%"}])",
     [](CRestClient& c, const std::string&) {
         std::vector<std::string> texts;
         const auto task =
             std::make_shared<CRestFlrRestoreTaskScope>(kId, kId, c.GetFileLevelRestoreScope()->GetClientData());
         for (const auto& error : task->GetErrors()) texts.push_back(error.failureReason);
         return texts;
     },
     false},
    {"failed_mountpoints", "GET", "/file-restore/mounter/" + kIdText + "/failed-mountpoints", 200,
     R"([{"mountDir":"/m","reason":"busy: %S%"}])",
     [](CRestClient& c, const std::string&) {
         std::vector<std::string> texts;
         for (const auto& failed : Mounter(c)->GetFailedMountpoints()) texts.push_back(failed.reason);
         return texts;
     },
     false},
    {"session_log_lines", "GET", "/job-session/" + kIdText + "/logs", 200, "[" + kLogLine + "]",
     [](CRestClient& c, const std::string&) {
         std::vector<std::string> texts;
         // A null line gives a text without ***, so it fails the check instead of being skipped.
         for (const auto& line : c.GetJobSessionScope()->GetLogs(kId)) texts.push_back(line ? line->text : "null line");
         return texts;
     },
     false},
    {"config_unit_errors", "GET", "/config/units-to-fill", 200, kUnits,
     [](CRestClient& c, const std::string&) {
         const auto units = c.GetConfigScope()->GetUnitsToFill("");
         // Wrong unit counts return no texts, which the ASSERT_FALSE(texts.empty()) in Check turns
         // into a failure.
         if (units.nimbrelUnits.size() != 1 || units.objectStorageRepoUnits.size() != 1)
             return std::vector<std::string>{};
         const auto& cloud = units.nimbrelUnits[0];
         const auto& repo = units.objectStorageRepoUnits[0];
         // A missing cloud error becomes an empty text, which fails the *** check.
         return std::vector<std::string>{cloud.error ? *cloud.error : "", cloud.cert->info->error,
                                         repo.cert->info->error};
     },
     false},
};

// The secrets a peer could write back: what the call sent, the bearer token it carried, the
// login secret of the session.
enum class ESecret { Sent, Token, LoginSecret };

// Runs one kAcceptedPaths row against one kind of secret per test.
class AcceptedAnswerTest : public AnswerPathsTest, public ::testing::WithParamInterface<SAcceptedPath> {
protected:
    void Check(ESecret kind) {
        const SAcceptedPath& row = GetParam();
        // The space and double quotes force JsonContent to escape the secret to keep the scripted
        // answer valid JSON.
        std::string secret = "Pa55-w0rd \"s3cret\"";
        if (kind == ESecret::LoginSecret) {
            // The relogin comes before the script so that the answer below is the one the call
            // under test receives.
            LoginWith(kLoginSecret);
            secret = kLoginSecret;
        } else if (kind == ESecret::Token) {
            // The token of the session the call will use, read after any login.
            secret = CurrentToken();
        }
        SCOPED_TRACE("secret [" + secret + "]");
        Agent().Script({{"method", row.method},
                        {"path", row.path},
                        {"status", row.status},
                        {"body", Replaced(row.answer, "%S%", JsonContent(secret))}});
        // The call always sends the default secret, so for Token and LoginSecret the peer writes
        // back a secret other than what was sent.
        const auto texts = row.texts(Client(), "Pa55-w0rd \"s3cret\"");
        ASSERT_FALSE(texts.empty());
        for (const std::string& text : texts) {
            EXPECT_FALSE(Shows(text, secret)) << text;
            // The *** shows each text is the answer's own, blotted, and not a default or an empty
            // field.
            EXPECT_NE(text.find("***"), std::string::npos) << "not the answer's text: " << text;
        }
        ExpectNotInLog(secret);
        // Only the sent secret can be looked for in the request body; the JSON-escaped form is
        // what the body holds.
        if (kind == ESecret::Sent) {
            EXPECT_NE(OnlyRequest().body.find(JsonContent(secret)), std::string::npos) << "the secret was not sent";
        }
    }
};

TEST_P(AcceptedAnswerTest, SentSecretIsBlotted) {
    // Rows with sendsSecret false have no sent secret to blot.
    if (!GetParam().sendsSecret) GTEST_SKIP() << "the call sends no secret";
    Check(ESecret::Sent);
}

TEST_P(AcceptedAnswerTest, BearerTokenIsBlotted) { Check(ESecret::Token); }

TEST_P(AcceptedAnswerTest, LoginSecretIsBlotted) { Check(ESecret::LoginSecret); }

INSTANTIATE_TEST_SUITE_P(Paths, AcceptedAnswerTest, ::testing::ValuesIn(kAcceptedPaths),
                         agentclientlib::testing::RowName);

// The type names the agent's error class: a secret that reads like it leaves it as it is.
TEST_F(AnswerPathsTest, ValidationErrorKeepsItsTypeAndStatus) {
    // The secret equals the error's type name, so blotting it everywhere would also wipe the type;
    // the type must survive while message and info are blotted.
    const std::string secret = "EncryptionRefused";
    AnswerText("POST", "/backup-job/file-level/validate", 200, Replaced(kValidation, "%S%", secret));
    const auto results = FileJobs(Client())->Validate(*EncryptedJobWith(secret), 7);
    ASSERT_EQ(results.size(), 1u);
    ASSERT_TRUE(results[0] && results[0]->error);
    EXPECT_EQ(results[0]->error->GetType(), "EncryptionRefused");
    EXPECT_EQ(results[0]->error->GetMessage(), "password *** refused");
    // The error carries code 500 although the answer itself came with status 200.
    EXPECT_EQ(results[0]->error->code().value(), 500);
    EXPECT_EQ(*results[0]->info, "checked with ***");
}

// ---- long texts --------------------------------------------------------------------------

std::string LeftOut(std::size_t total) {
    // Expects total above kMaxAnswerText, as the size_t subtraction would wrap otherwise; with
    // total = kMaxAnswerText + 10 it gives " [10 more bytes left out]".
    return " [" + std::to_string(total - internal::kMaxAnswerText) + " more bytes left out]";
}

TEST_F(AnswerPathsTest, LongRefusalTextsAreCutAndTheTypeSurvives) {
    // The 4 MiB message and 2 MiB trace are cut each on its own, each naming how much of itself
    // was left out.
    const std::size_t size = 4 * 1024 * 1024;
    const std::string message(size, 'm');
    const std::string trace(size / 2, 't');
    AnswerText("GET", "/backup-jobs", 500,
               json{{"type", "Internal"}, {"message", message}, {"stackTrace", trace}}.dump());
    try {
        Client().GetBackupJobScope()->FindAll(EFindAllSort::No, false);
        FAIL() << "not refused";
    } catch (const exc::CRestServerError& e) {
        EXPECT_EQ(e.GetType(), "Internal");
        EXPECT_EQ(e.code().value(), 500);
        EXPECT_EQ(e.GetMessage(), message.substr(0, internal::kMaxAnswerText) + LeftOut(size));
        EXPECT_EQ(e.GetStackTrace(), trace.substr(0, internal::kMaxAnswerText) + LeftOut(size / 2));
    }
    // A body that is no error object is the message itself, cut the same way.
    const std::string page = "<html>" + std::string(size, 'p') + "</html>";
    AnswerText("GET", "/backup-jobs", 502, page);
    try {
        Client().GetBackupJobScope()->FindAll(EFindAllSort::No, false);
        FAIL() << "not refused";
    } catch (const exc::CRestServerError& e) {
        EXPECT_EQ(e.GetMessage(), page.substr(0, internal::kMaxAnswerText) + LeftOut(page.size()));
    }
    // No log record may carry either long text uncut: each stays under three times the cut.
    for (const std::string& line : Log()->Texts()) EXPECT_LT(line.size(), 3 * internal::kMaxAnswerText);
}

TEST_F(AnswerPathsTest, LongTextsOfAnAcceptedAnswerAreCut) {
    // Ten bytes over the limit, so the expected note names exactly 10 bytes.
    const std::string info(internal::kMaxAnswerText + 10, 'i');
    AnswerText("GET", "/job-session/" + kIdText + "/logs", 200, Replaced("[" + kLogLine + "]", "failed: %S%", info));
    const auto lines = Client().GetJobSessionScope()->GetLogs(kId);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0]->text, info.substr(0, internal::kMaxAnswerText) + " [10 more bytes left out]");
}

// ---- identifiers of answers --------------------------------------------------------------

struct SIdAnswer {
    const char* name;
    std::string method;
    std::string path;
    std::string answer;  // "%S%": the identifier text
    // Makes the call; sent is the secret the test passes in, and only record_id puts it into its
    // request.
    std::function<void(CRestClient&, const std::string& sent)> call;
};

void PrintTo(const SIdAnswer& row, std::ostream* os) { *os << row.name; }

const std::vector<SIdAnswer> kIdAnswers = {
    // An identifier object of a record (the provider's own id, here the password sent).
    {"record_id", "POST", "/nimbrel",
     R"({"type":"Ok","cloudProvider":{"id":{"uuidStr":"%S%"},"name":"tenant"},"certError":null})",
     [](CRestClient& c, const std::string& s) { c.GetNimbrelScope()->Create(ProviderWith(s)); }},
    // A bare identifier string.
    {"mounter_id", "POST", "/file-restore/mount", R"("%S%")",
     [](CRestClient& c, const std::string&) {
         // The mount answer is a bare identifier, which the library must parse before the call can
         // return.
         c.GetFileLevelRestoreScope()->MountOib(SFlrMountOibRequest{kId, ""});
     }},
    {"search_handle_id", "POST", "/search/start-index-search", R"("%S%")",
     [](CRestClient& c, const std::string&) { c.GetSearchScope()->StartIndexSearch(SIndexSearchRequest{}); }},
};

class AnswerIdTest : public AnswerPathsTest, public ::testing::WithParamInterface<SIdAnswer> {};

// Each row's identifier must fail to parse, and the error names it by its length rather than
// quoting it.
TEST_P(AnswerIdTest, IdThatDoesNotParseIsNamedByItsLength) {
    // 16 bytes long, which the expected "[a text of 16 bytes]" relies on.
    const std::string secret = "Pa55-w0rd-s3cret";
    const struct {
        std::string text;
        std::string named;
    } cases[] = {{secret, "[a text of 16 bytes]"}, {"", "[]"}};
    for (const auto& c : cases) {
        SCOPED_TRACE("[" + c.text + "]");
        // Each case scripts the row's answer afresh, with the identifier text in place of %S%.
        Agent().Script({{"method", GetParam().method},
                        {"path", GetParam().path},
                        {"status", 200},
                        {"body", Replaced(GetParam().answer, "%S%", c.text)}});
        try {
            GetParam().call(Client(), secret);
            ADD_FAILURE() << "accepted";
        } catch (const exc::CRestApiException& e) {
            // The whole message is pinned, so no part of the identifier may appear beside its
            // length.
            EXPECT_EQ(e.GetMessage(), "Failed to convert " + c.named + " to UUID.");
            EXPECT_FALSE(Shows(e.what(), secret)) << e.what();
        }
    }
    // Checked once after both cases, so neither may have logged the secret.
    ExpectNotInLog(secret);
}

// Rows are named by RowName in test names, like the accepted-path suite.
INSTANTIATE_TEST_SUITE_P(Answers, AnswerIdTest, ::testing::ValuesIn(kIdAnswers), agentclientlib::testing::RowName);

}  // namespace
}  // namespace answer_paths_test

// A backup agent that writes a secret back into what it answers, through the real service: the
// job's encryption password quoted by a validity answer, a provider's password quoted by a
// certificate refusal, a job's password echoed by an HTML error page and by the writers that
// escape characters by a backslash alone, in mojibake and as UTF-16 halves. Neither the texts
// the management agent receives nor the service's log hold any run of 8 characters of it.

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "communication/contracts/i_job_scope.h"
#include "communication/contracts/i_nimbrel_scope.h"
#include "support/BackupJobSamples.h"
#include "support/EchoForms.h"
#include "support/job_config_samples.h"
#include "support/service_calls.h"
#include "support/service_harness.h"

namespace velmora::service_testing {
namespace {

namespace pb = agent::DTO::Backup;
namespace samples = ::agentclientlib::testing;
using nlohmann::json;

// The first run of 8 characters of the secret found in the text; "" when there is none.
std::string RunOf(const std::string& secret, const std::string& text) {
    for (std::size_t at = 0; at + 8 <= secret.size(); ++at) {
        if (text.find(secret.substr(at, 8)) != std::string::npos) return secret.substr(at, 8);
    }
    return "";
}

class ServiceAnswerSecretsTest : public ServiceTest {
protected:
    void SetUp() override {
        ServiceTest::SetUp();
        if (IsSkipped()) return;
        StartConnected();
    }

    void Answer(const std::string& method, const std::string& path, int status, const std::string& body) {
        backupAgent_->Script({{"method", method}, {"path", path}, {"status", status}, {"body", body}});
    }

    // Once the service has stopped, its log is complete: no run of the secret in it.
    void ExpectLogWithout(const std::string& secret) {
        StopByEventStreamEnd();
        const std::string log = ReadServiceLog();
        EXPECT_EQ(RunOf(secret, log), "") << log;
    }
};

TEST_F(ServiceAnswerSecretsTest, ValidityMessagesQuotingTheJobPasswordAreBlotted) {
    const std::string secret = "Encrypt10n-P@ssw0rd";
    const std::string jobPath = std::string("/backup-job/") + samples::kJobIdNoBraces;
    auto job = json::parse(samples::FullFileLevelJobJson());
    job["commonData"]["encryption"]["password"] = secret;
    Answer("GET", jobPath, 200, job["commonData"]["shortInfo"].dump());
    Answer("GET", std::string("/backup-job/file-level/") + samples::kJobIdNoBraces, 200, job.dump());
    Answer("POST", "/backup-job/file-level/validate", 200,
           json::array({{{"info", "Checked with the password " + secret},
                         {"warn", nullptr},
                         {"error",
                          {{"type", "EncryptionRefused"},
                           {"message", "The password '" + secret + "' is too weak"},
                           {"stackTrace", "at Check(\"" + secret + "\")"}}}}})
               .dump());

    const auto jobId = *common::Guid::TryParse(samples::kJobIdNoBraces);
    const auto checked = VELMORA_SERVICE_CALL(*managementAgent_, IJobScope, CheckValidity, jobId);
    ASSERT_TRUE(checked.Ok()) << checked.message << "\n" << ReadServiceLog();
    ASSERT_EQ(checked.value->size(), 2u);
    EXPECT_EQ((*checked.value)[0].message(), "Checked with the password ***");
    EXPECT_EQ((*checked.value)[0].message_type(), pb::LDS_INFO);
    EXPECT_EQ((*checked.value)[1].message(), "The password '***' is too weak\nat Check(\"***\")");
    EXPECT_EQ((*checked.value)[1].message_type(), pb::LDS_ERR);
    // The validation saw the password: the job it checked was sent with it.
    bool sent = false;
    for (const auto& request : backupAgent_->Requests()) {
        if (request["path"] == "/backup-job/file-level/validate")
            sent = request["body"].get<std::string>().find(secret) != std::string::npos;
    }
    EXPECT_TRUE(sent);
    ExpectLogWithout(secret);
}

TEST_F(ServiceAnswerSecretsTest, CertificateRefusalQuotingTheRequestIsBlotted) {
    const std::string secret = "Pr0vider-P@ssw0rd";
    pb::CloudServiceProviderInfo provider;
    provider.set_name("tenant");
    provider.set_username("admin");
    provider.mutable_password_opt()->set_value(secret);
    auto* connection = provider.add_connection();
    connection->set_address("portal.example.test");
    connection->set_port(6180);
    // The agent's certificate error quotes the request it refused, as a JSON text in its own.
    backupAgent_->Script(
        {{"method", "POST"},
         {"path", "/nimbrel"},
         {"status", 200},
         {"echo_in",
          R"({"type":"CertificateError","cloudProvider":null,"certError":{"error":"Untrusted for {body_json}",)"
          R"("issuerName":"CN={body_json}","subjectName":"CN=portal","version":"3","fingerprint":"AB:CD"}})"}});

    const auto created = VELMORA_SERVICE_CALL(*managementAgent_, INimbrelScope, Create, provider);
    EXPECT_EQ(created.code, -1);
    EXPECT_EQ(created.message.rfind("Failed to validate the security certificate of the backup portal.", 0), 0u)
        << created.message;
    EXPECT_NE(created.message.find("Untrusted for {"), std::string::npos) << created.message;
    EXPECT_NE(created.message.find("***"), std::string::npos) << created.message;
    EXPECT_EQ(RunOf(secret, created.message), "") << created.message;
    EXPECT_TRUE(WaitForLogSequence({"Certificate error. Fingerprint: AB:CD, IssuerName: CN={"})) << ReadServiceLog();
    ExpectLogWithout(secret);
}

TEST_F(ServiceAnswerSecretsTest, JobRefusalEchoingThePasswordAsHtmlAndPercentEncodedIsBlotted) {
    const std::string secret = "St0rage-S3cret <&> \"quoted\" + 100% sure";
    auto config = testing_support::FullJobConfig(pb::JBM_FOLDER);
    config.mutable_storage_info()->set_password(secret);
    // A proxy's error page: the request as HTML text, and in links percent-encoded and form-encoded.
    backupAgent_->Script(
        {{"method", "POST"},
         {"path", "/backup-job/file-level"},
         {"status", 500},
         {"content_type", "text/html"},
         {"echo_in",
          "<html><head><title>500 Internal Server Error</title></head><body><h1>Internal Server Error</h1>"
          "<pre>{body_html}</pre><a href=\"/report?request={body_percent}\">report</a>"
          "<a href=\"/report?form={body_form}\">form</a></body></html>"}});

    const auto created = VELMORA_SERVICE_CALL(*managementAgent_, IJobScope, CreateBackupJob, config);
    EXPECT_EQ(created.code, -1);
    EXPECT_EQ(created.message.rfind("<html><head><title>500 Internal Server Error</title>", 0), 0u) << created.message;
    EXPECT_NE(created.message.find("***"), std::string::npos) << created.message;
    EXPECT_EQ(RunOf(secret, created.message), "") << created.message;
    // The page held the password in every form: the request carried it.
    bool sent = false;
    for (const auto& request : backupAgent_->Requests()) {
        if (request["path"] == "/backup-job/file-level")
            sent = json::parse(request["body"].get<std::string>())["commonData"]["encryption"]["password"] == secret;
    }
    EXPECT_TRUE(sent);
    ExpectLogWithout(secret);
}

TEST_F(ServiceAnswerSecretsTest, JobRefusalQuotingThePasswordByBackslashesInMojibakeAndAsHalvesIsBlotted) {
    // Every 8 characters hold a mark that a backslash quotes, and a letter beyond ASCII.
    const std::string secret = "St0r:ge=P\xC3\xA4ss#w0rd!\xE2\x82\xAC \xF0\x9F\x98\x80.x+y$";
    auto config = testing_support::FullJobConfig(pb::JBM_FOLDER);
    config.mutable_storage_info()->set_password(secret);
    const std::string message = "Refused: key=" + samples::JavaProperties(secret) +
                                " pattern=" + samples::RegexQuoted(secret) + " as read " + samples::Mojibake(secret) +
                                " page " + samples::HtmlUtf16(secret);
    Answer("POST", "/backup-job/file-level", 500, json{{"type", "Refused"}, {"message", message}}.dump());

    const auto created = VELMORA_SERVICE_CALL(*managementAgent_, IJobScope, CreateBackupJob, config);
    EXPECT_EQ(created.code, -1);
    EXPECT_EQ(created.message, "Refused: key=*** pattern=*** as read *** page ***");
    ExpectLogWithout(secret);
}

}  // namespace
}  // namespace velmora::service_testing

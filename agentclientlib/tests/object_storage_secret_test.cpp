// Secret keys travel only in the request bodies: when the backup agent sends such a body
// back in its answer, whether as an error or as an answer of the wrong form, the key
// reaches neither a log record nor the text of the failure.
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "agentclientlib/RestClient.h"
#include "agentclientlib/scopes/objectStorage/RestAmazonS3StorageScope.h"
#include "agentclientlib/scopes/objectStorage/RestAzureStorageScope.h"
#include "agentclientlib/scopes/objectStorage/RestObjectStorageScope.h"
#include "agentclientlib/scopes/objectStorage/RestS3CompatStorageScope.h"
#include "support/ScopeCallTest.h"

namespace object_storage_secret_test {
using namespace agentclientlib;
using agentclientlib::testing::SSecretCallRow;

namespace {

// Each row names the secret that must not reach the log or the failure text when its body is sent
// back.
const std::string kS3Secret = "S3cr3t/Key+1";
const std::string kAzureKey = "Sh4red==";

// The id is left unset because only the secret matters to these rows.
SAmazonS3StorageCreds S3Creds() {
    SAmazonS3StorageCreds creds;
    creds.shortData.type = EObjectStorageType::AmazonS3;
    creds.accessKeyId = "AKIA";
    creds.secretAccessKey = std::make_shared<std::string>(kS3Secret);
    return creds;
}

// Reuses S3Creds, so the compat rows guard the same secret as the S3 rows.
SS3CompatConnectionConfig CompatConfig() {
    SS3CompatConnectionConfig config;
    config.creds = S3Creds();
    config.bucketInfo.apiEndpoint = "https://minio.local";
    return config;
}

// The Azure shared key is the secret these rows guard.
SAzureStorageCreds AzureCreds() {
    SAzureStorageCreds creds;
    creds.accountName = "acct";
    creds.sharedKey = std::make_shared<std::string>(kAzureKey);
    return creds;
}

// These short helpers keep each row's lambda to one call. The scope comes from the client the
// fixture passes in.
std::shared_ptr<CRestAmazonS3StorageScope> S3(CRestClient& c) { return c.GetObjectStorageScope()->GetAmazonS3StorageScope(); }
std::shared_ptr<CRestAzureStorageScope> Azure(CRestClient& c) { return c.GetObjectStorageScope()->GetAzureStorageScope(); }

class ObjectStorageSecretTest : public agentclientlib::testing::CSecretEchoTest,
                                public ::testing::WithParamInterface<SSecretCallRow> {};

// ExpectSecretKept takes the whole row: its method, path, secret and the call to make.
TEST_P(ObjectStorageSecretTest, EchoedBodyKeepsTheSecretOutOfLogAndErrors) { ExpectSecretKept(GetParam()); }

// Each row pairs one call that sends a secret with the method and path the echo is scripted on.
// The last lambda names every test after the row's name, so each name must be unique and made only
// of letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    BodiesWithSecrets, ObjectStorageSecretTest,
    ::testing::Values(
        SSecretCallRow{"s3_create", "POST", "/object-storage/s3/creds", kS3Secret,
                   [](CRestClient& c) { S3(c)->CreateCreds(S3Creds()); }},
        SSecretCallRow{"s3_update", "PUT", "/object-storage/s3/creds", kS3Secret,
                   [](CRestClient& c) { S3(c)->UpdateCreds(S3Creds()); }},
        SSecretCallRow{"s3_test_connection", "POST", "/object-storage/s3/test-connection", kS3Secret,
                   [](CRestClient& c) { S3(c)->TestConnection(S3Creds(), "r", "b"); }},
        SSecretCallRow{"s3_buckets", "GET", "/object-storage/s3/buckets", kS3Secret,
                   [](CRestClient& c) { S3(c)->GetBuckets(S3Creds(), "r"); }},
        SSecretCallRow{"s3_folders", "GET", "/object-storage/s3/folders", kS3Secret,
                   [](CRestClient& c) { S3(c)->GetFolders(S3Creds(), "r", "b", true); }},
        SSecretCallRow{"compat_test_connection", "POST", "/object-storage/s3/compat/test-connection", kS3Secret,
                   [](CRestClient& c) { S3(c)->GetS3CompatStorageScope()->TestConnection(CompatConfig(), "b"); }},
        SSecretCallRow{"compat_buckets", "GET", "/object-storage/s3/compat/buckets", kS3Secret,
                   [](CRestClient& c) { S3(c)->GetS3CompatStorageScope()->GetBuckets(CompatConfig()); }},
        SSecretCallRow{"compat_folders", "GET", "/object-storage/s3/compat/folders", kS3Secret,
                   [](CRestClient& c) { S3(c)->GetS3CompatStorageScope()->GetFolders(CompatConfig(), "b", false); }},
        SSecretCallRow{"azure_create", "POST", "/object-storage/azure/creds", kAzureKey,
                   [](CRestClient& c) { Azure(c)->CreateCreds(AzureCreds()); }},
        SSecretCallRow{"azure_update", "PUT", "/object-storage/azure/creds", kAzureKey,
                   [](CRestClient& c) { Azure(c)->UpdateCreds(AzureCreds()); }},
        SSecretCallRow{"azure_test_connection", "POST", "/object-storage/azure/test-connection", kAzureKey,
                   [](CRestClient& c) { Azure(c)->TestConnection(AzureCreds(), "r", "c"); }},
        SSecretCallRow{"azure_containers", "GET", "/object-storage/azure/containers", kAzureKey,
                   [](CRestClient& c) { Azure(c)->GetContainers(AzureCreds(), "r"); }},
        SSecretCallRow{"azure_folders", "GET", "/object-storage/azure/folders", kAzureKey,
                   [](CRestClient& c) { Azure(c)->GetFolders(AzureCreds(), "r", "c", false); }}),
    [](const auto& info) { return std::string(info.param.name); });

using ObjectStorageKeyTest = agentclientlib::testing::CScopeTest;

// A key with a NUL byte is refused before anything is sent: cut short, it would be
// another key.
TEST_F(ObjectStorageKeyTest, KeyWithNulIsRefusedBeforeSending) {
    auto creds = AzureCreds();
    // The length argument keeps the embedded NUL; built from the literal alone, the string would
    // stop at "Sh4".
    creds.sharedKey = std::make_shared<std::string>(std::string("Sh4\0red", 7));
    EXPECT_THROW(Azure(Client())->CreateCreds(creds), std::invalid_argument);
    auto s3 = S3Creds();
    // The access key id is checked for a NUL too, not only the secret, and on a GET as well as a
    // POST.
    s3.accessKeyId = std::string("AK\0IA", 5);
    EXPECT_THROW(S3(Client())->GetBuckets(s3, "r"), std::invalid_argument);
    // Both refusals happen before sending, so the fake agent records no request.
    EXPECT_TRUE(Sent().empty());
}

}  // namespace
}  // namespace object_storage_secret_test

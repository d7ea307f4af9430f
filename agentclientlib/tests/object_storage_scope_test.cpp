// The credentials, Amazon S3 and S3-compatible scopes against the fake backup agent: one
// row per operation and answer, with the exact request it sends and what it returns.
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "agentclientlib/RestClient.h"
#include "agentclientlib/scopes/objectStorage/RestAmazonS3StorageScope.h"
#include "agentclientlib/scopes/objectStorage/RestObjectStorageScope.h"
#include "agentclientlib/scopes/objectStorage/RestS3CompatStorageScope.h"
#include "support/ObjectStorageTestText.h"
#include "support/ScopeCallTest.h"

using namespace agentclientlib;
using agentclientlib::testing::MapText;
using agentclientlib::testing::SScopeCallRow;
using agentclientlib::testing::Text;

namespace {

const std::string kIdText = "6f1c2a9e-0b3d-4e5f-8a7b-1c2d3e4f5a6b";
const CUuid kId(kIdText);
const std::string kError = R"({"type":"Failure","message":"boom","stackTrace":""})";

const std::string kShort = R"({"id":{"uuidStr":"{)" + kIdText + R"(}"},"type":"AmazonS3"})";
const std::string kCredsJson = R"({"shortData":)" + kShort + R"(,"accessKeyId":"AKIA","secretAccessKey":"S3cr3t/Key+1"})";

SAmazonS3StorageCreds Creds() {
    SAmazonS3StorageCreds creds;
    creds.shortData = {kId, EObjectStorageType::AmazonS3};
    creds.accessKeyId = "AKIA";
    creds.secretAccessKey = std::make_shared<std::string>("S3cr3t/Key+1");
    return creds;
}

SS3CompatConnectionConfig Config() {
    SS3CompatConnectionConfig config;
    config.creds.accessKeyId = "minio";
    config.creds.secretAccessKey = std::make_shared<std::string>("m1n10-s3cr3t");
    config.bucketInfo = {"https://minio.local:9000", "AB:CD"};
    config.regionId = "eu west/1";
    return config;
}

const std::string kConfigJson =
    R"({"creds":{"shortData":{"id":{"uuidStr":"{00000000-0000-0000-0000-000000000000}"},"type":"AmazonS3Compatible"},)"
    R"("accessKeyId":"minio","secretAccessKey":"m1n10-s3cr3t"},)"
    R"("bucketInfo":{"apiEndpoint":"https://minio.local:9000","fingerprint":"AB:CD"},"regionId":"eu west/1"})";

std::shared_ptr<CRestObjectStorageScope> Storage(CRestClient& client) { return client.GetObjectStorageScope(); }
std::shared_ptr<CRestAmazonS3StorageScope> S3(CRestClient& client) {
    return client.GetObjectStorageScope()->GetAmazonS3StorageScope();
}
std::shared_ptr<CRestS3CompatStorageScope> Compat(CRestClient& client) {
    return S3(client)->GetS3CompatStorageScope();
}

// ---- the credentials scope -------------------------------------------------------------

using ObjectStorageCredsScopeTest = agentclientlib::testing::CScopeCallTest;
TEST_P(ObjectStorageCredsScopeTest, Operation) { Run(GetParam()); }

const std::string kById = "/object-storage/creds/" + kIdText;
auto FindShort = [](CRestClient& c) { return Text(Storage(c)->FindCreds(kId)); };
auto GetShort = [](CRestClient& c) { return Text(Storage(c)->GetCreds(kId)); };
auto FindAllShort = [](CRestClient& c) { return Text(Storage(c)->FindAllCreds()); };

INSTANTIATE_TEST_SUITE_P(
    Rows, ObjectStorageCredsScopeTest,
    ::testing::Values(
        SScopeCallRow{"find", "GET", kById, 200, kShort, FindShort, kById, "", kShort},
        SScopeCallRow{"find_unknown_is_empty", "GET", kById, 404, kError, FindShort, kById, "", "empty"},
        SScopeCallRow{"find_refused", "GET", kById, 500, kError, FindShort, kById, "", "server error 500: boom"},
        SScopeCallRow{"find_null_answer", "GET", kById, 200, "null", FindShort, kById, "", "parsing error"},
        SScopeCallRow{"get", "GET", kById, 200, kShort, GetShort, kById, "", kShort},
        SScopeCallRow{"get_unknown_fails", "GET", kById, 404, kError, GetShort, kById, "",
                      "error: Failed to get object storage credentials #[{" + kIdText + "}] short info"},
        SScopeCallRow{"find_all_keeps_null_elements", "GET", "/object-storage/creds", 200, "[null," + kShort + "]",
                      FindAllShort, "/object-storage/creds", "", "[empty|" + kShort + "]"},
        SScopeCallRow{"find_all_empty", "GET", "/object-storage/creds", 200, "[]", FindAllShort,
                      "/object-storage/creds", "", "[]"},
        SScopeCallRow{"find_all_not_found_is_an_error", "GET", "/object-storage/creds", 404, kError, FindAllShort,
                      "/object-storage/creds", "", "server error 404: boom"},
        SScopeCallRow{"find_all_null_answer", "GET", "/object-storage/creds", 200, "null", FindAllShort,
                      "/object-storage/creds", "", "parsing error"}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- the Amazon S3 scope -----------------------------------------------------------------

using AmazonS3ScopeTest = agentclientlib::testing::CScopeCallTest;
TEST_P(AmazonS3ScopeTest, Operation) { Run(GetParam()); }

const std::string kS3Creds = "/object-storage/s3/creds";
const std::string kS3ById = kS3Creds + "/" + kIdText;
const std::string kS3Test = "/object-storage/s3/test-connection";
const std::string kS3Buckets = "/object-storage/s3/buckets";
const std::string kS3Folders = "/object-storage/s3/folders";
const std::string kAwsRegions = "/object-storage/s3/aws/regions";
const std::string kGoogleRegions = "/object-storage/s3/google/regions";

auto S3Create = [](CRestClient& c) { return Text(S3(c)->CreateCreds(Creds())); };
auto S3Update = [](CRestClient& c) { return Text(S3(c)->UpdateCreds(Creds())); };
auto S3Find = [](CRestClient& c) { return Text(S3(c)->FindCreds(kId)); };
auto S3Get = [](CRestClient& c) { return Text(S3(c)->GetCreds(kId)); };
auto S3FindAll = [](CRestClient& c) { return Text(S3(c)->FindAllCreds()); };
auto S3Regions = [](CRestClient& c) { return MapText(S3(c)->GetAmazonS3Regions()); };
auto GoogleRegions = [](CRestClient& c) { return Text(S3(c)->GetGoogleRegions()); };

INSTANTIATE_TEST_SUITE_P(
    Rows, AmazonS3ScopeTest,
    ::testing::Values(
        SScopeCallRow{"create", "POST", kS3Creds, 200, kCredsJson, S3Create, kS3Creds, kCredsJson, kCredsJson},
        SScopeCallRow{"create_created_status_is_an_error", "POST", kS3Creds, 201, kError, S3Create, kS3Creds,
                      kCredsJson, "server error 201: boom"},
        SScopeCallRow{"create_null_answer", "POST", kS3Creds, 200, "null", S3Create, kS3Creds, kCredsJson,
                      "parsing error"},
        SScopeCallRow{"update", "PUT", kS3Creds, 200, kCredsJson, S3Update, kS3Creds, kCredsJson, kCredsJson},
        SScopeCallRow{"update_refused", "PUT", kS3Creds, 500, kError, S3Update, kS3Creds, kCredsJson,
                      "server error 500: boom"},
        SScopeCallRow{"find", "GET", kS3ById, 200, kCredsJson, S3Find, kS3ById, "", kCredsJson},
        SScopeCallRow{"find_unknown_is_empty", "GET", kS3ById, 404, kError, S3Find, kS3ById, "", "empty"},
        SScopeCallRow{"find_answer_without_short_data", "GET", kS3ById, 200, R"({"accessKeyId":"x"})", S3Find,
                      kS3ById, "", "error: Pointer to CObjectStorageShortInfoDto shouldn't be null."},
        SScopeCallRow{"get_unknown_fails", "GET", kS3ById, 404, kError, S3Get, kS3ById, "",
                      "error: Failed to get S3 storage credentials #[{" + kIdText + "}] info"},
        SScopeCallRow{"find_all", "GET", kS3Creds, 200, "[" + kCredsJson + ",null]", S3FindAll, kS3Creds, "",
                      "[" + kCredsJson + "|empty]"},
        SScopeCallRow{"find_all_not_found_is_an_error", "GET", kS3Creds, 404, kError, S3FindAll, kS3Creds, "",
                      "server error 404: boom"},
        SScopeCallRow{"test_connection_encodes_its_values", "POST", kS3Test, 200, R"({"type":"Ok","certInfo":null})",
                      [](CRestClient& c) { return Text(S3(c)->TestConnection(Creds(), "eu west/1", "b-1._~&x")); },
                      kS3Test + "?regionId=eu%20west%2F1&bucketName=b-1._~%26x", kCredsJson, "Ok"},
        SScopeCallRow{"test_connection_leaves_out_empty_values", "POST", kS3Test, 200,
                      R"({"type":"CertificateError","certInfo":{"error":"e","issuerName":"i","subjectName":"s",)"
                      R"("version":"3","fingerprint":"f"}})",
                      [](CRestClient& c) { return Text(S3(c)->TestConnection(Creds(), "", "")); }, kS3Test,
                      kCredsJson, "CertificateError cert=e,i,s,3,f"},
        SScopeCallRow{"test_connection_not_json", "POST", kS3Test, 200, "Ok",
                      [](CRestClient& c) { return Text(S3(c)->TestConnection(Creds(), "r", "")); },
                      kS3Test + "?regionId=r", kCredsJson, "parsing error"},
        SScopeCallRow{"buckets_get_with_body", "GET", kS3Buckets, 200, R"(["a",null,"c"])",
                      [](CRestClient& c) { return Text(S3(c)->GetBuckets(Creds(), "us-east-1")); },
                      kS3Buckets + "?regionId=us-east-1", kCredsJson, "[a||c]"},
        SScopeCallRow{"buckets_without_region", "GET", kS3Buckets, 200, "[]",
                      [](CRestClient& c) { return Text(S3(c)->GetBuckets(Creds(), "")); }, kS3Buckets, kCredsJson,
                      "[]"},
        SScopeCallRow{"buckets_not_found_is_an_error", "GET", kS3Buckets, 404, kError,
                      [](CRestClient& c) { return Text(S3(c)->GetBuckets(Creds(), "")); }, kS3Buckets, kCredsJson,
                      "server error 404: boom"},
        SScopeCallRow{"folders_only_with_repositories", "GET", kS3Folders, 200, R"(["f1","f2"])",
                      [](CRestClient& c) { return Text(S3(c)->GetFolders(Creds(), "r", "b", true)); },
                      kS3Folders + "?regionId=r&bucketName=b&onlyWithRepositories=true", kCredsJson, "[f1|f2]"},
        SScopeCallRow{"folders_all", "GET", kS3Folders, 200, R"([null])",
                      [](CRestClient& c) { return Text(S3(c)->GetFolders(Creds(), "", "b", false)); },
                      kS3Folders + "?bucketName=b&onlyWithRepositories=false", kCredsJson, "[]"},
        SScopeCallRow{"folders_null_answer", "GET", kS3Folders, 200, "null",
                      [](CRestClient& c) { return Text(S3(c)->GetFolders(Creds(), "", "", false)); },
                      kS3Folders + "?onlyWithRepositories=false", kCredsJson, "parsing error"},
        // Keys are ordered without regard to case; of keys equal but for case the first
        // in the answer stays, and a null list reads as an empty one.
        SScopeCallRow{"aws_regions", "GET", kAwsRegions, 200,
                      R"({"Europe":[{"id":"eu-1","displayName":"E1"},null],"asia":null,)"
                      R"("EUROPE":[{"id":"dup","displayName":"D"}],"america":[]})",
                      S3Regions, kAwsRegions, "", "america=[];asia=[];Europe=[eu-1/E1|empty]"},
        SScopeCallRow{"aws_regions_first_in_answer_stays", "GET", kAwsRegions, 200,
                      R"({"EUROPE":[{"id":"dup","displayName":"D"}],"Europe":[{"id":"eu-1","displayName":"E1"}]})",
                      S3Regions, kAwsRegions, "", "EUROPE=[dup/D]"},
        SScopeCallRow{"aws_regions_empty", "GET", kAwsRegions, 200, "{}", S3Regions, kAwsRegions, "", ""},
        SScopeCallRow{"aws_regions_not_an_object", "GET", kAwsRegions, 200, "[]", S3Regions, kAwsRegions, "",
                      "parsing error"},
        SScopeCallRow{"google_regions", "GET", kGoogleRegions, 200,
                      R"([{"id":"g1","displayName":null},null])", GoogleRegions, kGoogleRegions, "", "[g1/|empty]"},
        SScopeCallRow{"google_regions_refused", "GET", kGoogleRegions, 500, kError, GoogleRegions, kGoogleRegions,
                      "", "server error 500: boom"}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- the S3-compatible scope -------------------------------------------------------------

using S3CompatScopeTest = agentclientlib::testing::CScopeCallTest;
TEST_P(S3CompatScopeTest, Operation) { Run(GetParam()); }

const std::string kCompatTest = "/object-storage/s3/compat/test-connection";
const std::string kCompatBuckets = "/object-storage/s3/compat/buckets";
const std::string kCompatFolders = "/object-storage/s3/compat/folders";

INSTANTIATE_TEST_SUITE_P(
    Rows, S3CompatScopeTest,
    ::testing::Values(
        SScopeCallRow{"test_connection", "POST", kCompatTest, 200, R"({"type":"Ok"})",
                      [](CRestClient& c) { return Text(Compat(c)->TestConnection(Config(), "my bucket")); },
                      kCompatTest + "?bucketName=my%20bucket", kConfigJson, "Ok"},
        SScopeCallRow{"test_connection_without_bucket", "POST", kCompatTest, 200, R"({"type":"Ok"})",
                      [](CRestClient& c) { return Text(Compat(c)->TestConnection(Config(), "")); }, kCompatTest,
                      kConfigJson, "Ok"},
        SScopeCallRow{"test_connection_created_status_is_an_error", "POST", kCompatTest, 201, kError,
                      [](CRestClient& c) { return Text(Compat(c)->TestConnection(Config(), "")); }, kCompatTest,
                      kConfigJson, "server error 201: boom"},
        SScopeCallRow{"test_connection_null_answer", "POST", kCompatTest, 200, "null",
                      [](CRestClient& c) { return Text(Compat(c)->TestConnection(Config(), "")); }, kCompatTest,
                      kConfigJson, "parsing error"},
        // The region travels in the body only.
        SScopeCallRow{"buckets", "GET", kCompatBuckets, 200, R"(["x",null])",
                      [](CRestClient& c) { return Text(Compat(c)->GetBuckets(Config())); }, kCompatBuckets,
                      kConfigJson, "[x|]"},
        SScopeCallRow{"buckets_not_found_is_an_error", "GET", kCompatBuckets, 404, kError,
                      [](CRestClient& c) { return Text(Compat(c)->GetBuckets(Config())); }, kCompatBuckets,
                      kConfigJson, "server error 404: boom"},
        SScopeCallRow{"folders", "GET", kCompatFolders, 200, R"(["a","b"])",
                      [](CRestClient& c) { return Text(Compat(c)->GetFolders(Config(), "b 1", true)); },
                      kCompatFolders + "?bucketName=b%201&onlyWithRepositories=true", kConfigJson, "[a|b]"},
        SScopeCallRow{"folders_without_bucket", "GET", kCompatFolders, 200, "[]",
                      [](CRestClient& c) { return Text(Compat(c)->GetFolders(Config(), "", false)); },
                      kCompatFolders + "?onlyWithRepositories=false", kConfigJson, "[]"}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- ownership of the scopes ---------------------------------------------------------------

using ObjectStorageScopeLifetimeTest = agentclientlib::testing::CScopeTest;

TEST_F(ObjectStorageScopeLifetimeTest, SubScopesAreBuiltOnceAndOutliveTheirClient) {
    auto storage = Client().GetObjectStorageScope();
    ASSERT_TRUE(storage);
    EXPECT_EQ(storage, Client().GetObjectStorageScope());
    EXPECT_EQ(storage->GetAmazonS3StorageScope(), storage->GetAmazonS3StorageScope());
    EXPECT_EQ(storage->GetAzureStorageScope(), storage->GetAzureStorageScope());

    // A second client whose S3-compatible scope is kept after the client and its other
    // scopes are gone: the scope still works on the shared client state.
    SRestConnectionInfo info;
    info.clientId = CUuid::Generate();
    auto other = std::make_unique<CRestClient>(info, Agent().Port(), Log());
    other->Login();
    auto compat = Compat(*other);
    std::weak_ptr<CRestAmazonS3StorageScope> owner = S3(*other);
    other.reset();
    EXPECT_TRUE(owner.expired());
    Forget();
    AnswerText("GET", kCompatBuckets, 200, R"(["kept"])");
    EXPECT_EQ(Text(compat->GetBuckets(Config())), "[kept]");
}

}  // namespace

// The credentials, Amazon S3 and S3-compatible scopes against the fake backup agent: per
// operation the exact request, the reading of a scripted answer, and what 404, another
// status and an unreadable answer do; then the answers that fail to convert.
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "agentclientlib/RestClient.h"
#include "agentclientlib/scopes/objectStorage/RestAmazonS3StorageScope.h"
#include "agentclientlib/scopes/objectStorage/RestObjectStorageScope.h"
#include "agentclientlib/scopes/objectStorage/RestS3CompatStorageScope.h"
#include "internal/dto/DtoMapping.h"
#include "support/ConversionCheck.h"
#include "support/ObjectStorageTestText.h"
#include "support/ScopeTest.h"

namespace agentclientlib {
namespace object_storage_scope_test {
namespace {

using testing::EStatusRule;
using testing::MapText;
using testing::Text;

const std::string kIdText = "6f1c2a9e-0b3d-4e5f-8a7b-1c2d3e4f5a6b";
const CUuid kId(kIdText);

// The short info writes the id inside braces while the paths below use kIdText bare, so both forms
// must name the same id.
const std::string kShort = R"({"id":{"uuidStr":"{)" + kIdText + R"(}"},"type":"AmazonS3"})";
const std::string kCredsJson =
    R"({"shortData":)" + kShort + R"(,"accessKeyId":"AKIA","secretAccessKey":"S3cr3t/Key+1"})";

// Builds credentials that match kCredsJson field for field, so the body each S3 row sends compares
// equal to that text.
SAmazonS3StorageCreds Creds() {
    SAmazonS3StorageCreds creds;
    creds.shortData = {kId, EObjectStorageType::AmazonS3};
    creds.accessKeyId = "AKIA";
    creds.secretAccessKey = std::make_shared<std::string>("S3cr3t/Key+1");
    return creds;
}

// The creds' shortData is left unset; kConfigJson records how that unset part is written, so the
// two must change together.
SS3CompatConnectionConfig Config() {
    SS3CompatConnectionConfig config;
    config.creds.accessKeyId = "minio";
    config.creds.secretAccessKey = std::make_shared<std::string>("m1n10-s3cr3t");
    config.bucketInfo = {"https://minio.local:9000", "AB:CD"};
    // The space and slash stay as they are in the body, because in this scope the region travels
    // only there.
    config.regionId = "eu west/1";
    return config;
}

// Every S3-compatible row sends this body, whatever its query holds.
const std::string kConfigJson =
    R"({"creds":{"shortData":{"id":{"uuidStr":"{00000000-0000-0000-0000-000000000000}"},"type":"AmazonS3Compatible"},)"
    R"("accessKeyId":"minio","secretAccessKey":"m1n10-s3cr3t"},)"
    R"("bucketInfo":{"apiEndpoint":"https://minio.local:9000","fingerprint":"AB:CD"},"regionId":"eu west/1"})";

// ---- the credentials scope -------------------------------------------------------------

using Storage = CRestObjectStorageScope;
const std::string kById = "/object-storage/creds/" + kIdText;

// Binds each storage row's lambda to the scope that GetObjectStorageScope returns from the client
// under test.
const auto OnStorage = testing::CallsOn([](CRestClient& client) { return client.GetObjectStorageScope(); });

// Each row gives the method, the target, the body sent, the scripted answer and the text the
// result must read as. Finds rows take 404 as nothing; Gets rows take it as a failure with the
// last text. A null list element is shown as "empty" and keeps its place.
const std::vector<testing::SScopeOp> kStorageOperations = {
    {"FindCreds", OnStorage([](Storage& s) { return Text(s.FindCreds(kId)); }), "GET", kById, "", kShort, kShort,
     EStatusRule::Finds},
    {"GetCreds", OnStorage([](Storage& s) { return Text(s.GetCreds(kId)); }), "GET", kById, "", kShort, kShort,
     EStatusRule::Gets, "Failed to get object storage credentials #[{" + kIdText + "}] short info"},
    {"FindAllCreds", OnStorage([](Storage& s) { return Text(s.FindAllCreds()); }), "GET", "/object-storage/creds", "",
     "[null," + kShort + "]", "[empty|" + kShort + "]"},
    {"FindAllCredsEmpty", OnStorage([](Storage& s) { return Text(s.FindAllCreds()); }), "GET", "/object-storage/creds",
     "", "[]", "[]"},
};

class ObjectStorageScopeTest : public testing::CScopeOpTest {};

// Runs the shared CScopeOpTest checks once for each row of kStorageOperations.
AGENTCLIENTLIB_SCOPE_OP_TESTS(ObjectStorageScopeTest, kStorageOperations)

// ---- the Amazon S3 scope -----------------------------------------------------------------

using S3 = CRestAmazonS3StorageScope;
const std::string kS3Creds = "/object-storage/s3/creds";
const std::string kS3ById = kS3Creds + "/" + kIdText;
// TestConnection percent-encodes its query values: "eu west/1" becomes "eu%20west%2F1" and
// "b-1._~&x" becomes "b-1._~%26x", so "-", ".", "_" and "~" pass unchanged. An empty region or
// bucket drops that parameter entirely.
const std::string kS3Test = "/object-storage/s3/test-connection";
// Buckets are asked with GET yet still carry the credentials as a body. A null name keeps its
// place as an empty one, so ["a",null,"c"] reads "[a||c]".
const std::string kS3Buckets = "/object-storage/s3/buckets";
// onlyWithRepositories is always sent as true or false, while an empty region is left out. A
// single null folder reads "[]", the same text an empty list gives.
const std::string kS3Folders = "/object-storage/s3/folders";
// Trace of the GetAmazonS3Regions row: the keys Europe, asia, EUROPE and america come out as
// america, asia, Europe. EUROPE is dropped because Europe came first, and the null asia list reads
// as [].
const std::string kAwsRegions = "/object-storage/s3/aws/regions";
// The Google regions are a plain list: a null displayName reads as "g1/" and a null element as
// "empty".
const std::string kGoogleRegions = "/object-storage/s3/google/regions";
// The expected text lists the certificate fields in the order error, issuerName, subjectName,
// version, fingerprint, giving "e,i,s,3,f".
const std::string kCertError = R"({"type":"CertificateError","certInfo":{"error":"e","issuerName":"i",)"
                               R"("subjectName":"s","version":"3","fingerprint":"f"}})";

// The S3 scope is reached through the storage scope, so these rows also go through
// GetObjectStorageScope.
const auto OnS3 =
    testing::CallsOn([](CRestClient& client) { return client.GetObjectStorageScope()->GetAmazonS3StorageScope(); });

// Create uses POST and Update uses PUT. Both send kCredsJson and expect the same credentials read
// back.
const std::vector<testing::SScopeOp> kS3Operations = {
    {"CreateCreds", OnS3([](S3& s) { return Text(s.CreateCreds(Creds())); }), "POST", kS3Creds, kCredsJson, kCredsJson,
     kCredsJson},
    {"UpdateCreds", OnS3([](S3& s) { return Text(s.UpdateCreds(Creds())); }), "PUT", kS3Creds, kCredsJson, kCredsJson,
     kCredsJson},
    {"FindCreds", OnS3([](S3& s) { return Text(s.FindCreds(kId)); }), "GET", kS3ById, "", kCredsJson, kCredsJson,
     EStatusRule::Finds},
    {"GetCreds", OnS3([](S3& s) { return Text(s.GetCreds(kId)); }), "GET", kS3ById, "", kCredsJson, kCredsJson,
     EStatusRule::Gets, "Failed to get S3 storage credentials #[{" + kIdText + "}] info"},
    {"FindAllCreds", OnS3([](S3& s) { return Text(s.FindAllCreds()); }), "GET", kS3Creds, "",
     "[" + kCredsJson + ",null]", "[" + kCredsJson + "|empty]"},
    {"TestConnectionEncodesItsValues",
     OnS3([](S3& s) { return Text(s.TestConnection(Creds(), "eu west/1", "b-1._~&x")); }), "POST",
     kS3Test + "?regionId=eu%20west%2F1&bucketName=b-1._~%26x", kCredsJson, R"({"type":"Ok","certInfo":null})", "Ok"},
    {"TestConnectionLeavesOutEmptyValues", OnS3([](S3& s) { return Text(s.TestConnection(Creds(), "", "")); }), "POST",
     kS3Test, kCredsJson, kCertError, "CertificateError cert=e,i,s,3,f"},
    {"GetBucketsSendsABodyWithGet", OnS3([](S3& s) { return Text(s.GetBuckets(Creds(), "us-east-1")); }), "GET",
     kS3Buckets + "?regionId=us-east-1", kCredsJson, R"(["a",null,"c"])", "[a||c]"},
    {"GetBucketsWithoutRegion", OnS3([](S3& s) { return Text(s.GetBuckets(Creds(), "")); }), "GET", kS3Buckets,
     kCredsJson, "[]", "[]"},
    {"GetFoldersOnlyWithRepositories", OnS3([](S3& s) { return Text(s.GetFolders(Creds(), "r", "b", true)); }), "GET",
     kS3Folders + "?regionId=r&bucketName=b&onlyWithRepositories=true", kCredsJson, R"(["f1","f2"])", "[f1|f2]"},
    {"GetFoldersAll", OnS3([](S3& s) { return Text(s.GetFolders(Creds(), "", "b", false)); }), "GET",
     kS3Folders + "?bucketName=b&onlyWithRepositories=false", kCredsJson, "[null]", "[]"},
    // Keys are ordered without regard to case; of keys equal but for case the first in
    // the answer stays, and a null list reads as an empty one.
    {"GetAmazonS3Regions", OnS3([](S3& s) { return MapText(s.GetAmazonS3Regions()); }), "GET", kAwsRegions, "",
     R"({"Europe":[{"id":"eu-1","displayName":"E1"},null],"asia":null,"EUROPE":[{"id":"dup","displayName":"D"}],)"
     R"("america":[]})",
     "america=[];asia=[];Europe=[eu-1/E1|empty]"},
    {"GetAmazonS3RegionsFirstInAnswerStays", OnS3([](S3& s) { return MapText(s.GetAmazonS3Regions()); }), "GET",
     kAwsRegions, "", R"({"EUROPE":[{"id":"dup","displayName":"D"}],"Europe":[{"id":"eu-1","displayName":"E1"}]})",
     "EUROPE=[dup/D]"},
    {"GetAmazonS3RegionsEmpty", OnS3([](S3& s) { return MapText(s.GetAmazonS3Regions()); }), "GET", kAwsRegions, "",
     "{}", ""},
    {"GetGoogleRegions", OnS3([](S3& s) { return Text(s.GetGoogleRegions()); }), "GET", kGoogleRegions, "",
     R"([{"id":"g1","displayName":null},null])", "[g1/|empty]"},
};

class AmazonS3ScopeTest : public testing::CScopeOpTest {};

// Runs the shared checks once for each S3 row.
AGENTCLIENTLIB_SCOPE_OP_TESTS(AmazonS3ScopeTest, kS3Operations)

// ---- the S3-compatible scope -------------------------------------------------------------

using Compat = CRestS3CompatStorageScope;
const std::string kCompatTest = "/object-storage/s3/compat/test-connection";
const std::string kCompatBuckets = "/object-storage/s3/compat/buckets";
const std::string kCompatFolders = "/object-storage/s3/compat/folders";

// The S3-compatible scope sits two levels below the client, under the S3 scope.
const auto OnCompat = testing::CallsOn([](CRestClient& client) {
    return client.GetObjectStorageScope()->GetAmazonS3StorageScope()->GetS3CompatStorageScope();
});

// Bucket "my bucket" becomes "my%20bucket", and an empty bucket leaves out the query. GetBuckets
// sends no query at all, and GetFolders always sends onlyWithRepositories.
const std::vector<testing::SScopeOp> kCompatOperations = {
    {"TestConnection", OnCompat([](Compat& s) { return Text(s.TestConnection(Config(), "my bucket")); }), "POST",
     kCompatTest + "?bucketName=my%20bucket", kConfigJson, R"({"type":"Ok"})", "Ok"},
    {"TestConnectionWithoutBucket", OnCompat([](Compat& s) { return Text(s.TestConnection(Config(), "")); }), "POST",
     kCompatTest, kConfigJson, kCertError, "CertificateError cert=e,i,s,3,f"},
    // The region travels in the body only.
    {"GetBuckets", OnCompat([](Compat& s) { return Text(s.GetBuckets(Config())); }), "GET", kCompatBuckets, kConfigJson,
     R"(["x",null])", "[x|]"},
    {"GetFolders", OnCompat([](Compat& s) { return Text(s.GetFolders(Config(), "b 1", true)); }), "GET",
     kCompatFolders + "?bucketName=b%201&onlyWithRepositories=true", kConfigJson, R"(["a","b"])", "[a|b]"},
    {"GetFoldersWithoutBucket", OnCompat([](Compat& s) { return Text(s.GetFolders(Config(), "", false)); }), "GET",
     kCompatFolders + "?onlyWithRepositories=false", kConfigJson, "[]", "[]"},
};

class S3CompatScopeTest : public testing::CScopeOpTest {};

// Runs the shared checks once for each S3-compatible row.
AGENTCLIENTLIB_SCOPE_OP_TESTS(S3CompatScopeTest, kCompatOperations)

// ---- particular answers and failures ---------------------------------------------------

class ObjectStorageScopeCases : public testing::CScopeTest {
protected:
    // Dereferences the shared pointer each time, so a failing call still goes through the scope
    // the client holds.
    Storage& TheStorage() { return *Client().GetObjectStorageScope(); }
    S3& TheS3() { return *TheStorage().GetAmazonS3StorageScope(); }
};

TEST_F(ObjectStorageScopeCases, AnswersThatDoNotConvertFail) {
    // An answer without shortData is refused during conversion, not during parsing.
    AnswerText("GET", kS3ById, 200, R"({"accessKeyId":"x"})");
    testing::ExpectFailure([&] { TheS3().FindCreds(kId); }, "Pointer to CObjectStorageShortInfoDto shouldn't be null.",
                           nullptr);
    // The type "_number" is not refused by the parser; conversion refuses it with both texts
    // given.
    AnswerText("POST", kS3Test, 200, R"({"type":"_number"})");
    testing::ExpectFailure([&] { TheS3().TestConnection(Creds(), "", ""); },
                           "Unsupported nimbrel operation result type: [2].",
                           "--tr:Failed to convert nimbrel operation result type [2] from DTO to inner type.");
    // A list where an object map is expected fails while parsing.
    AnswerText("GET", kAwsRegions, 200, "[]");
    EXPECT_THROW(TheS3().GetAmazonS3Regions(), internal::dto::ParsingError);
    // A null bucket name is accepted, but a number among the names fails while parsing.
    AnswerText("GET", kS3Buckets, 200, R"(["a",1])");
    EXPECT_THROW(TheS3().GetBuckets(Creds(), ""), internal::dto::ParsingError);
}

TEST_F(ObjectStorageScopeCases, SubScopesAreBuiltOnceAndOutliveTheirClient) {
    // Repeated getters must hand back the same pointer, which shows each sub-scope is built once
    // and then kept.
    auto storage = Client().GetObjectStorageScope();
    ASSERT_TRUE(storage);
    EXPECT_EQ(storage, Client().GetObjectStorageScope());
    EXPECT_EQ(storage->GetAmazonS3StorageScope(), storage->GetAmazonS3StorageScope());
    EXPECT_EQ(storage->GetAzureStorageScope(), storage->GetAzureStorageScope());

    // A second client whose S3-compatible scope is kept after the client and its other
    // scopes are gone: the scope still works on the shared client state.
    SRestConnectionInfo info;
    info.clientId = CUuid::Generate();
    // Held in a unique_ptr so that reset() below destroys the client while the compat scope is
    // still held.
    auto other = std::make_unique<CRestClient>(info, Agent().Port(), Log());
    // Logs in before any call, as the client fixture does for its own client.
    other->Login();
    auto compat = other->GetObjectStorageScope()->GetAmazonS3StorageScope()->GetS3CompatStorageScope();
    // The weak pointer lets the test see whether the S3 scope dies with its client although its
    // child is still held.
    std::weak_ptr<S3> owner = other->GetObjectStorageScope()->GetAmazonS3StorageScope();
    other.reset();
    // Holding the compat scope must not keep its parent S3 scope alive.
    EXPECT_TRUE(owner.expired());
    Forget();
    AnswerText("GET", kCompatBuckets, 200, R"(["kept"])");
    // The kept scope still sends its request and reads the answer after its client is gone.
    EXPECT_EQ(Text(compat->GetBuckets(Config())), "[kept]");
}

}  // namespace
}  // namespace object_storage_scope_test
}  // namespace agentclientlib

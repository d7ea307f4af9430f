// The Azure storage scope against the fake backup agent: per operation the exact request,
// the reading of a scripted answer, and what 404, another status and an unreadable answer
// do; then the answers that fail to convert.
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "agentclientlib/RestClient.h"
#include "agentclientlib/scopes/objectStorage/RestAzureStorageScope.h"
#include "agentclientlib/scopes/objectStorage/RestObjectStorageScope.h"
#include "internal/dto/DtoMapping.h"
#include "support/ConversionCheck.h"
#include "support/ObjectStorageTestText.h"
#include "support/ScopeTest.h"

namespace agentclientlib {
namespace object_storage_azure_scope_test {
namespace {

using testing::EStatusRule;
using testing::MapText;
using testing::Text;
using Azure = CRestAzureStorageScope;

// The id is used bare in paths and braced inside the JSON bodies.
const std::string kIdText = "0a1b2c3d-4e5f-4a6b-8c7d-9e0f1a2b3c4d";
const CUuid kId(kIdText);
// kCredsJson is the exact text the converter writes for Creds(), in key order, so it serves as
// both the sent body and the answer.
const std::string kCredsJson = R"({"shortData":{"id":{"uuidStr":"{)" + kIdText +
                               R"(}"},"type":"AzureBlobStorage"},"accountName":"acct","sharedKey":"Sh4red=="})";
// kNoKeyJson shows that credentials built with no id and no key are written with the nil id and
// "sharedKey":null.
const std::string kNoKeyJson = R"({"shortData":{"id":{"uuidStr":"{00000000-0000-0000-0000-000000000000}"},)"
                               R"("type":"AzureBlobStorage"},"accountName":"acct","sharedKey":null})";

// The shared key is held through a pointer, so leaving it unset (as NoKey does) means no key
// rather than an empty key.
SAzureStorageCreds Creds() {
    SAzureStorageCreds creds;
    creds.shortData.id = kId;
    creds.accountName = "acct";
    creds.sharedKey = std::make_shared<std::string>("Sh4red==");
    return creds;
}

SAzureStorageCreds NoKey() {
    SAzureStorageCreds creds;
    creds.accountName = "acct";
    return creds;
}

// These paths are compared exactly; query strings are appended per row.
const std::string kCreds = "/object-storage/azure/creds";
const std::string kById = kCreds + "/" + kIdText;
const std::string kTest = "/object-storage/azure/test-connection";
const std::string kContainers = "/object-storage/azure/containers";
const std::string kFolders = "/object-storage/azure/folders";
const std::string kRegions = "/object-storage/regions/azure";

// The Azure scope is reached through the object-storage scope of the client under test.
const auto On =
    testing::CallsOn([](CRestClient& client) { return client.GetObjectStorageScope()->GetAzureStorageScope(); });

// TestConnection percent-encodes a space as %20 and "&" as %26, leaves the unreserved "-._~" as
// they are, and drops the key of an empty region or container. GetContainers and GetFolders send
// the credentials as a GET body. A null list element renders as an empty slot between bars. In
// region maps a null value renders as "empty" and a null displayName as nothing after the slash.
const std::vector<testing::SScopeOp> kOperations = {
    {"CreateCreds", On([](Azure& s) { return Text(s.CreateCreds(Creds())); }), "POST", kCreds, kCredsJson, kCredsJson,
     kCredsJson},
    // Credentials without a key are sent with "sharedKey": null.
    {"UpdateCredsWithoutKey", On([](Azure& s) { return Text(s.UpdateCreds(NoKey())); }), "PUT", kCreds, kNoKeyJson,
     kNoKeyJson, kNoKeyJson},
    {"FindCreds", On([](Azure& s) { return Text(s.FindCreds(kId)); }), "GET", kById, "", kCredsJson, kCredsJson,
     EStatusRule::Finds},
    {"GetCreds", On([](Azure& s) { return Text(s.GetCreds(kId)); }), "GET", kById, "", kCredsJson, kCredsJson,
     EStatusRule::Gets, "Failed to get Azure storage credentials #[{" + kIdText + "}] info"},
    {"FindAllCreds", On([](Azure& s) { return Text(s.FindAllCreds()); }), "GET", kCreds, "",
     "[" + kCredsJson + ",null]", "[" + kCredsJson + "|empty]"},
    {"TestConnectionEncodesItsValues",
     On([](Azure& s) { return Text(s.TestConnection(Creds(), "west europe", "a&b")); }), "POST",
     kTest + "?regionId=west%20europe&containerName=a%26b", kCredsJson, R"({"type":"Ok","certInfo":null})", "Ok"},
    {"TestConnectionWithoutRegion", On([](Azure& s) { return Text(s.TestConnection(Creds(), "", "c-1._~")); }), "POST",
     kTest + "?containerName=c-1._~", kCredsJson, R"({"type":"Ok"})", "Ok"},
    {"GetContainersSendsABodyWithGet", On([](Azure& s) { return Text(s.GetContainers(Creds(), "r/1")); }), "GET",
     kContainers + "?regionId=r%2F1", kCredsJson, R"(["c1",null])", "[c1|]"},
    {"GetContainersEmpty", On([](Azure& s) { return Text(s.GetContainers(Creds(), "")); }), "GET", kContainers,
     kCredsJson, "[]", "[]"},
    {"GetFoldersOnlyWithRepositories", On([](Azure& s) { return Text(s.GetFolders(Creds(), "r", "c", true)); }), "GET",
     kFolders + "?regionId=r&containerName=c&onlyWithRepositories=true", kCredsJson, R"(["f1",null,"f3"])", "[f1||f3]"},
    {"GetFoldersAll", On([](Azure& s) { return Text(s.GetFolders(Creds(), "", "", false)); }), "GET",
     kFolders + "?onlyWithRepositories=false", kCredsJson, "[]", "[]"},
    // Every entry stays; those whose keys differ only in case in the answer's order.
    {"GetAzureRegions", On([](Azure& s) { return MapText(s.GetAzureRegions()); }), "GET", kRegions, "",
     R"({"westEurope":{"id":"we","displayName":"West"},"WESTEUROPE":{"id":"we2","displayName":"W2"},)"
     R"("eastUs":null,"asia":{"id":"as","displayName":null}})",
     "asia=as/;eastUs=empty;westEurope=we/West;WESTEUROPE=we2/W2"},
    {"GetAzureRegionsInTheAnswersOrder", On([](Azure& s) { return MapText(s.GetAzureRegions()); }), "GET", kRegions, "",
     R"({"WESTEUROPE":{"id":"we2","displayName":"W2"},"westEurope":{"id":"we","displayName":"West"}})",
     "WESTEUROPE=we2/W2;westEurope=we/West"},
    {"GetAzureRegionsEmpty", On([](Azure& s) { return MapText(s.GetAzureRegions()); }), "GET", kRegions, "", "{}", ""},
};

class AzureScopeTest : public testing::CScopeOpTest {};

// The table-driven tests are generated from kOperations under AzureScopeTest.
AGENTCLIENTLIB_SCOPE_OP_TESTS(AzureScopeTest, kOperations)

// ---- particular answers and failures ---------------------------------------------------

class AzureScopeCases : public testing::CScopeTest {
protected:
    // The Azure scope is dereferenced through two accessors without null checks.
    Azure& TheAzure() { return *Client().GetObjectStorageScope()->GetAzureStorageScope(); }
};

// An unknown result type and a region value that is an array both fail while reading. A
// credentials entry without shortData fails in conversion with a text naming the short-info DTO.
TEST_F(AzureScopeCases, AnswersThatDoNotReadFail) {
    AnswerText("POST", kTest, 200, R"({"type":"Maybe"})");
    EXPECT_THROW(TheAzure().TestConnection(Creds(), "", ""), internal::dto::ParsingError);
    AnswerText("GET", kRegions, 200, R"({"a":[]})");
    EXPECT_THROW(TheAzure().GetAzureRegions(), internal::dto::ParsingError);
    AnswerText("GET", kCreds, 200, R"([{"accountName":"x"}])");
    testing::ExpectFailure([&] { TheAzure().FindAllCreds(); },
                           "Pointer to CObjectStorageShortInfoDto shouldn't be null.", nullptr);
}

}  // namespace
}  // namespace object_storage_azure_scope_test
}  // namespace agentclientlib

// The Azure storage scope against the fake backup agent: per operation the exact request,
// the reading of a scripted answer, and what 404, another status and an unreadable answer
// do; then the answers that fail to convert.
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "agentclientlib/RestClient.h"
#include "agentclientlib/internal/dto/DtoMapping.h"
#include "agentclientlib/scopes/objectStorage/RestAzureStorageScope.h"
#include "agentclientlib/scopes/objectStorage/RestObjectStorageScope.h"
#include "support/ConversionCheck.h"
#include "support/ObjectStorageTestText.h"
#include "support/ScopeOperationTable.h"

namespace agentclientlib {
namespace object_storage_azure_scope_test {
namespace {

using testing::EStatusRule;
using testing::MapText;
using testing::Text;
using Azure = CRestAzureStorageScope;

const std::string kIdText = "0a1b2c3d-4e5f-4a6b-8c7d-9e0f1a2b3c4d";
const CUuid kId(kIdText);
const std::string kCredsJson = R"({"shortData":{"id":{"uuidStr":"{)" + kIdText +
                               R"(}"},"type":"AzureBlobStorage"},"accountName":"acct","sharedKey":"Sh4red=="})";
const std::string kNoKeyJson = R"({"shortData":{"id":{"uuidStr":"{00000000-0000-0000-0000-000000000000}"},)"
                               R"("type":"AzureBlobStorage"},"accountName":"acct","sharedKey":null})";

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

const std::string kCreds = "/object-storage/azure/creds";
const std::string kById = kCreds + "/" + kIdText;
const std::string kTest = "/object-storage/azure/test-connection";
const std::string kContainers = "/object-storage/azure/containers";
const std::string kFolders = "/object-storage/azure/folders";
const std::string kRegions = "/object-storage/regions/azure";

const std::vector<testing::SScopeOperation<Azure>> kOperations = {
    {"CreateCreds", [](Azure& s) { return Text(s.CreateCreds(Creds())); }, "POST", kCreds, kCreds, kCredsJson,
     kCredsJson, kCredsJson},
    // Credentials without a key are sent with "sharedKey": null.
    {"UpdateCredsWithoutKey", [](Azure& s) { return Text(s.UpdateCreds(NoKey())); }, "PUT", kCreds, kCreds,
     kNoKeyJson, kNoKeyJson, kNoKeyJson},
    {"FindCreds", [](Azure& s) { return Text(s.FindCreds(kId)); }, "GET", kById, kById, "", kCredsJson, kCredsJson,
     EStatusRule::EmptyOn404},
    {"GetCreds", [](Azure& s) { return Text(s.GetCreds(kId)); }, "GET", kById, kById, "", kCredsJson, kCredsJson,
     EStatusRule::OwnErrorOn404},
    {"FindAllCreds", [](Azure& s) { return Text(s.FindAllCreds()); }, "GET", kCreds, kCreds, "",
     "[" + kCredsJson + ",null]", "[" + kCredsJson + "|empty]"},
    {"TestConnectionEncodesItsValues", [](Azure& s) { return Text(s.TestConnection(Creds(), "west europe", "a&b")); },
     "POST", kTest, kTest + "?regionId=west%20europe&containerName=a%26b", kCredsJson,
     R"({"type":"Ok","certInfo":null})", "Ok"},
    {"TestConnectionWithoutRegion", [](Azure& s) { return Text(s.TestConnection(Creds(), "", "c-1._~")); }, "POST",
     kTest, kTest + "?containerName=c-1._~", kCredsJson, R"({"type":"Ok"})", "Ok"},
    {"GetContainersSendsABodyWithGet", [](Azure& s) { return Text(s.GetContainers(Creds(), "r/1")); }, "GET",
     kContainers, kContainers + "?regionId=r%2F1", kCredsJson, R"(["c1",null])", "[c1|]"},
    {"GetContainersEmpty", [](Azure& s) { return Text(s.GetContainers(Creds(), "")); }, "GET", kContainers,
     kContainers, kCredsJson, "[]", "[]"},
    {"GetFoldersOnlyWithRepositories", [](Azure& s) { return Text(s.GetFolders(Creds(), "r", "c", true)); }, "GET",
     kFolders, kFolders + "?regionId=r&containerName=c&onlyWithRepositories=true", kCredsJson,
     R"(["f1",null,"f3"])", "[f1||f3]"},
    {"GetFoldersAll", [](Azure& s) { return Text(s.GetFolders(Creds(), "", "", false)); }, "GET", kFolders,
     kFolders + "?onlyWithRepositories=false", kCredsJson, "[]", "[]"},
    // Every entry stays; those whose keys differ only in case in the answer's order.
    {"GetAzureRegions", [](Azure& s) { return MapText(s.GetAzureRegions()); }, "GET", kRegions, kRegions, "",
     R"({"westEurope":{"id":"we","displayName":"West"},"WESTEUROPE":{"id":"we2","displayName":"W2"},)"
     R"("eastUs":null,"asia":{"id":"as","displayName":null}})",
     "asia=as/;eastUs=empty;westEurope=we/West;WESTEUROPE=we2/W2"},
    {"GetAzureRegionsInTheAnswersOrder", [](Azure& s) { return MapText(s.GetAzureRegions()); }, "GET", kRegions,
     kRegions, "",
     R"({"WESTEUROPE":{"id":"we2","displayName":"W2"},"westEurope":{"id":"we","displayName":"West"}})",
     "WESTEUROPE=we2/W2;westEurope=we/West"},
    {"GetAzureRegionsEmpty", [](Azure& s) { return MapText(s.GetAzureRegions()); }, "GET", kRegions, kRegions, "",
     "{}", ""},
};

class AzureScopeTest : public testing::CScopeOperationTest<Azure> {
protected:
    Azure& TheScope() override { return *Client().GetObjectStorageScope()->GetAzureStorageScope(); }
};

AGENTCLIENTLIB_SCOPE_OPERATION_TESTS(AzureScopeTest, kOperations)

// ---- particular answers and failures ---------------------------------------------------

class AzureScopeCases : public testing::CScopeTest {
protected:
    Azure& TheAzure() { return *Client().GetObjectStorageScope()->GetAzureStorageScope(); }
};

TEST_F(AzureScopeCases, GetTextNamesTheIdentifierInBraces) {
    AnswerText("GET", kById, 404, "");
    testing::ExpectFailure([&] { TheAzure().GetCreds(kId); },
                           "Failed to get Azure storage credentials #[{" + kIdText + "}] info", nullptr);
}

TEST_F(AzureScopeCases, AnswersThatDoNotReadFail) {
    AnswerText("POST", kTest, 200, R"({"type":"Maybe"})");
    EXPECT_THROW(TheAzure().TestConnection(Creds(), "", ""), internal::dto::ParsingError);
    AnswerText("GET", kRegions, 200, R"({"a":[]})");
    EXPECT_THROW(TheAzure().GetAzureRegions(), internal::dto::ParsingError);
    AnswerText("GET", kCreds, 200, R"([{"accountName":"x"}])");
    testing::ExpectFailure([&] { TheAzure().FindAllCreds(); }, "Pointer to CObjectStorageShortInfoDto shouldn't be null.",
                           nullptr);
}

}  // namespace
}  // namespace object_storage_azure_scope_test
}  // namespace agentclientlib

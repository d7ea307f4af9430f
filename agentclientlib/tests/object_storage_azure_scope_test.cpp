// The Azure storage scope against the fake backup agent: one row per operation and
// answer, with the exact request it sends and what it returns.
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "agentclientlib/RestClient.h"
#include "agentclientlib/scopes/objectStorage/RestAzureStorageScope.h"
#include "agentclientlib/scopes/objectStorage/RestObjectStorageScope.h"
#include "support/ObjectStorageTestText.h"
#include "support/ScopeCallTest.h"

using namespace agentclientlib;
using agentclientlib::testing::MapText;
using agentclientlib::testing::SScopeCallRow;
using agentclientlib::testing::Text;

namespace {

const std::string kIdText = "0a1b2c3d-4e5f-4a6b-8c7d-9e0f1a2b3c4d";
const CUuid kId(kIdText);
const std::string kError = R"({"type":"Failure","message":"boom","stackTrace":""})";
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

std::shared_ptr<CRestAzureStorageScope> Azure(CRestClient& client) {
    return client.GetObjectStorageScope()->GetAzureStorageScope();
}

using AzureScopeTest = agentclientlib::testing::CScopeCallTest;
TEST_P(AzureScopeTest, Operation) { Run(GetParam()); }

const std::string kCreds = "/object-storage/azure/creds";
const std::string kById = kCreds + "/" + kIdText;
const std::string kTest = "/object-storage/azure/test-connection";
const std::string kContainers = "/object-storage/azure/containers";
const std::string kFolders = "/object-storage/azure/folders";
const std::string kRegions = "/object-storage/regions/azure";

auto Create = [](CRestClient& c) { return Text(Azure(c)->CreateCreds(Creds())); };
auto Update = [](CRestClient& c) { return Text(Azure(c)->UpdateCreds(NoKey())); };
auto Find = [](CRestClient& c) { return Text(Azure(c)->FindCreds(kId)); };
auto Get = [](CRestClient& c) { return Text(Azure(c)->GetCreds(kId)); };
auto FindAll = [](CRestClient& c) { return Text(Azure(c)->FindAllCreds()); };
auto Regions = [](CRestClient& c) { return MapText(Azure(c)->GetAzureRegions()); };

INSTANTIATE_TEST_SUITE_P(
    Rows, AzureScopeTest,
    ::testing::Values(
        SScopeCallRow{"create", "POST", kCreds, 200, kCredsJson, Create, kCreds, kCredsJson, kCredsJson},
        SScopeCallRow{"create_null_answer", "POST", kCreds, 200, "null", Create, kCreds, kCredsJson, "parsing error"},
        SScopeCallRow{"create_not_found_is_an_error", "POST", kCreds, 404, kError, Create, kCreds, kCredsJson,
                      "server error 404: boom"},
        // Credentials without a key are sent with "sharedKey": null.
        SScopeCallRow{"update_without_key", "PUT", kCreds, 200, kNoKeyJson, Update, kCreds, kNoKeyJson, kNoKeyJson},
        SScopeCallRow{"update_refused", "PUT", kCreds, 500, kError, Update, kCreds, kNoKeyJson,
                      "server error 500: boom"},
        SScopeCallRow{"find", "GET", kById, 200, kCredsJson, Find, kById, "", kCredsJson},
        SScopeCallRow{"find_unknown_is_empty", "GET", kById, 404, kError, Find, kById, "", "empty"},
        SScopeCallRow{"find_refused", "GET", kById, 500, kError, Find, kById, "", "server error 500: boom"},
        SScopeCallRow{"get", "GET", kById, 200, kCredsJson, Get, kById, "", kCredsJson},
        SScopeCallRow{"get_unknown_fails", "GET", kById, 404, kError, Get, kById, "",
                      "error: Failed to get Azure storage credentials #[{" + kIdText + "}] info"},
        SScopeCallRow{"find_all", "GET", kCreds, 200, "[" + kCredsJson + ",null]", FindAll, kCreds, "",
                      "[" + kCredsJson + "|empty]"},
        SScopeCallRow{"find_all_not_found_is_an_error", "GET", kCreds, 404, kError, FindAll, kCreds, "",
                      "server error 404: boom"},
        SScopeCallRow{"test_connection_encodes_its_values", "POST", kTest, 200, R"({"type":"Ok","certInfo":null})",
                      [](CRestClient& c) { return Text(Azure(c)->TestConnection(Creds(), "west europe", "a&b")); },
                      kTest + "?regionId=west%20europe&containerName=a%26b", kCredsJson, "Ok"},
        SScopeCallRow{"test_connection_without_region", "POST", kTest, 200, R"({"type":"Ok"})",
                      [](CRestClient& c) { return Text(Azure(c)->TestConnection(Creds(), "", "c-1._~")); },
                      kTest + "?containerName=c-1._~", kCredsJson, "Ok"},
        SScopeCallRow{"test_connection_refused", "POST", kTest, 500, kError,
                      [](CRestClient& c) { return Text(Azure(c)->TestConnection(Creds(), "", "")); }, kTest,
                      kCredsJson, "server error 500: boom"},
        SScopeCallRow{"test_connection_unknown_outcome", "POST", kTest, 200, R"({"type":"Maybe"})",
                      [](CRestClient& c) { return Text(Azure(c)->TestConnection(Creds(), "", "")); }, kTest,
                      kCredsJson, "parsing error"},
        SScopeCallRow{"containers_get_with_body", "GET", kContainers, 200, R"(["c1",null])",
                      [](CRestClient& c) { return Text(Azure(c)->GetContainers(Creds(), "r/1")); },
                      kContainers + "?regionId=r%2F1", kCredsJson, "[c1|]"},
        SScopeCallRow{"containers_empty", "GET", kContainers, 200, "[]",
                      [](CRestClient& c) { return Text(Azure(c)->GetContainers(Creds(), "")); }, kContainers,
                      kCredsJson, "[]"},
        SScopeCallRow{"containers_null_answer", "GET", kContainers, 200, "null",
                      [](CRestClient& c) { return Text(Azure(c)->GetContainers(Creds(), "")); }, kContainers,
                      kCredsJson, "parsing error"},
        SScopeCallRow{"folders_only_with_repositories", "GET", kFolders, 200, R"(["f1",null,"f3"])",
                      [](CRestClient& c) { return Text(Azure(c)->GetFolders(Creds(), "r", "c", true)); },
                      kFolders + "?regionId=r&containerName=c&onlyWithRepositories=true", kCredsJson, "[f1||f3]"},
        SScopeCallRow{"folders_all", "GET", kFolders, 200, "[]",
                      [](CRestClient& c) { return Text(Azure(c)->GetFolders(Creds(), "", "", false)); },
                      kFolders + "?onlyWithRepositories=false", kCredsJson, "[]"},
        // Every entry stays, those whose keys differ only in case in the answer's order.
        SScopeCallRow{"regions", "GET", kRegions, 200,
                      R"({"westEurope":{"id":"we","displayName":"West"},"WESTEUROPE":{"id":"we2","displayName":"W2"},)"
                      R"("eastUs":null,"asia":{"id":"as","displayName":null}})",
                      Regions, kRegions, "", "asia=as/;eastUs=empty;westEurope=we/West;WESTEUROPE=we2/W2"},
        SScopeCallRow{"regions_reverse_answer_order", "GET", kRegions, 200,
                      R"({"WESTEUROPE":{"id":"we2","displayName":"W2"},"westEurope":{"id":"we","displayName":"West"}})",
                      Regions, kRegions, "", "WESTEUROPE=we2/W2;westEurope=we/West"},
        SScopeCallRow{"regions_empty", "GET", kRegions, 200, "{}", Regions, kRegions, "", ""},
        SScopeCallRow{"regions_null_answer", "GET", kRegions, 200, "null", Regions, kRegions, "", "parsing error"},
        SScopeCallRow{"regions_not_found_is_an_error", "GET", kRegions, 404, kError, Regions, kRegions, "",
                      "server error 404: boom"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace

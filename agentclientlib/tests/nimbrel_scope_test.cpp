// Nimbrel scope against the fake backup agent.
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "agentclientlib/RestClient.h"
#include "agentclientlib/scopes/nimbrel/RestNimbrelScope.h"
#include "agentclientlib/scopes/nimbrel/internal/NimbrelDataConv.h"
#include "support/DtoConvTest.h"
#include "support/ScopeTest.h"
#include "support/ScopeOpTest.h"

namespace agentclientlib::testing {
namespace nimbrel_scope_test {
namespace {

using Scope = CRestNimbrelScope;
using internal::CNimbrelDataConv;

const std::string kIdText = "5d4c3b2a-1f0e-4d9c-8b7a-6f5e4d3c2b1a";
const CUuid kId("{" + kIdText + "}");

std::shared_ptr<SNimbrelData> Sample(bool withPassword) {
    auto nimbrel = std::make_shared<SNimbrelData>();
    nimbrel->id = kId;
    nimbrel->name = "Provider";
    nimbrel->login = "tenant";
    if (withPassword)
        nimbrel->passwordData =
            std::make_shared<SCloudPasswordData>(SCloudPasswordData{ECloudPasswordType::Sha256, "9f86d081"});
    nimbrel->fingerprint = "AA:BB";
    nimbrel->mainEndpoint = {"portal.example.org", 6180};
    nimbrel->gatesEndpoints = {nullptr, std::make_shared<SNetworkConnectionInfo>(SNetworkConnectionInfo{"gw1", 6181})};
    return nimbrel;
}

const std::string kHead = R"({"id":{"uuidStr":"{)" + kIdText + R"(}"},"name":"Provider","login":"tenant",)";
const std::string kTail =
    R"(,"fingerprint":"AA:BB","mainEndpoint":{"address":"portal.example.org","port":6180},)"
    R"("gatesEndpoints":[null,{"address":"gw1","port":6181}]})";
const std::string kNoPasswordJson = kHead + R"("passwordData":null)" + kTail;
const std::string kPasswordJson = kHead + R"("passwordData":{"type":"Sha256","password":"9f86d081"})" + kTail;
const std::string kCert = R"({"error":"","issuerName":"CA","subjectName":"portal","version":"3","fingerprint":"AA:BB"})";

std::string Render(const std::shared_ptr<SNimbrelData>& nimbrel) {
    return nimbrel ? ToJson(CNimbrelDataConv::ToDto(nimbrel)) : "empty";
}

std::string Render(const std::shared_ptr<SCloudCertificateInfoData>& cert) {
    return cert ? ToJson(CNimbrelDataConv::ToDto(cert)) : "empty";
}

std::string Render(const SNimbrelEditResultData& result) {
    return std::string(result.type == ENimbrelEditResultType::Ok ? "Ok" : "CertificateError") + " " +
           Render(result.cloudProvider) + " " + Render(result.certError);
}

std::string Render(const std::vector<std::shared_ptr<SNimbrelData>>& list) {
    std::string text;
    for (const auto& n : list) text += Render(n) + ";";
    return text;
}

std::string Render(const std::vector<SNimbrelRepoDeleteErrorData>& errors) {
    std::string text;
    for (const auto& e : errors) text += e.repoId.ToStr() + ":" + e.errMessage + ";";
    return text;
}

std::string Render(const std::vector<std::shared_ptr<SBackupRepositoryData>>& repositories) {
    std::string text;
    for (const auto& r : repositories) text += (r ? r->name : std::string("empty")) + ";";
    return text;
}

template <class F>
std::function<std::string(CRestClient&)> On(F f) {
    return [f](CRestClient& client) { return f(*client.GetNimbrelScope()); };
}

const std::string kIdAnswer = R"({"uuidStr":")" + kIdText + R"("})";
const std::string kName = "my cloud/1";
const std::string kRepos = R"([{"name":"r1","type":"Nimbrel"},null])";

const std::vector<SScopeOp> kOps = {
    {"Create", "POST", "/nimbrel", kNoPasswordJson, true,
     R"({"type":"Ok","cloudProvider":)" + kPasswordJson + R"(,"certError":null})", "Ok " + kPasswordJson + " empty",
     true, ERefusal::Throws, "", false, On([](Scope& s) { return Render(s.Create(Sample(false))); })},
    {"Update", "PUT", "/nimbrel", kPasswordJson, true,
     R"({"type":"CertificateError","cloudProvider":null,"certError":)" + kCert + "}",
     "CertificateError empty " + kCert, true, ERefusal::Throws, "", false,
     On([](Scope& s) { return Render(s.Update(Sample(true))); })},
    {"Delete", "DELETE", "/nimbrel/" + kIdText, "", true,
     R"({"repoDeleteErrors":[{"repoId":{"uuidStr":"{11111111-2222-4333-8444-555555555555}"},"errMessage":"in use"}]})",
     "{11111111-2222-4333-8444-555555555555}:in use;", true, ERefusal::Throws, "", false,
     On([](Scope& s) { return Render(s.Delete(kId)); })},
    {"DeleteLeavingNothing", "DELETE", "/nimbrel/" + kIdText, "", true, R"({"repoDeleteErrors":null})", "", true,
     ERefusal::Throws, "", false, On([](Scope& s) { return Render(s.Delete(kId)); })},
    {"Find", "GET", "/nimbrel/" + kIdText, "", true, kPasswordJson, kPasswordJson, true, ERefusal::Finds, "", false,
     On([](Scope& s) { return Render(s.Find(kId)); })},
    {"Get", "GET", "/nimbrel/" + kIdText, "", true, kPasswordJson, kPasswordJson, true, ERefusal::Gets,
     "Failed to get nimbrel provider by id #[{" + kIdText + "}]", false,
     On([](Scope& s) { return Render(s.Get(kId)); })},
    {"FindIdByName", "GET", "/nimbrel/my%20cloud%2F1/id", "", true, kIdAnswer, "{" + kIdText + "}", true,
     ERefusal::Finds, "", false,
     On([](Scope& s) {
         const auto id = s.FindIdByName(kName);
         return id ? id->ToStr() : std::string("empty");
     })},
    {"GetIdByName", "GET", "/nimbrel/my%20cloud%2F1/id", "", true, kIdAnswer, "{" + kIdText + "}", true,
     ERefusal::Gets, "Failed to get nimbrel provider id by name [my cloud/1]", false,
     On([](Scope& s) { return s.GetIdByName(kName).ToStr(); })},
    {"FindSimilar", "GET", "/nimbrel", kPasswordJson, true, kNoPasswordJson, kNoPasswordJson, true, ERefusal::Finds,
     "", false, On([](Scope& s) { return Render(s.FindSimilar(Sample(true))); })},
    {"FindAll", "GET", "/nimbrels", "", true, "[null," + kPasswordJson + "]", "empty;" + kPasswordJson + ";", true,
     ERefusal::Throws, "", false, On([](Scope& s) { return Render(s.FindAll()); })},
    {"TestConnection", "POST", "/nimbrel/test-connection", kPasswordJson, true, kCert, kCert, true, ERefusal::Finds,
     "", false, On([](Scope& s) { return Render(s.TestConnection(Sample(true))); })},
    {"ResyncForced", "POST", "/nimbrel/" + kIdText + "/resync?force=true", "", true, kRepos, "r1;empty;", true,
     ERefusal::Throws, "", false, On([](Scope& s) { return Render(s.Resync(kId, true)); })},
    {"Resync", "POST", "/nimbrel/" + kIdText + "/resync?force=false", "", true, "[]", "", true, ERefusal::Throws, "",
     false, On([](Scope& s) { return Render(s.Resync(kId, false)); })},
};

class NimbrelOpTest : public CScopeOpTest {};
AGENTCLIENTLIB_SCOPE_OP_TESTS(NimbrelOpTest)
INSTANTIATE_TEST_SUITE_P(Nimbrel, NimbrelOpTest, ::testing::ValuesIn(kOps), RowName);

class NimbrelScopeTest : public CScopeTest {
protected:
    Scope& S() { return *Client().GetNimbrelScope(); }
};

TEST_F(NimbrelScopeTest, EditResultsWithTheNumberMemberAreRefused) {
    for (const char* method : {"POST", "PUT"}) {
        Answer(method, "/nimbrel", 200, {{"type", "_number"}});
        try {
            std::string(method) == "POST" ? S().Create(Sample(true)) : S().Update(Sample(true));
            ADD_FAILURE() << method << " accepted";
        } catch (const exc::CRestApiException& e) {
            EXPECT_EQ(e.GetMessage(), "Unsupported nimbrel operation result type: [2].");
            EXPECT_NE(std::string(e.what()).find(
                          "--tr:Failed to convert nimbrel operation result type [2] from DTO to inner type."),
                      std::string::npos)
                << e.what();
        }
    }
    // A name that is no member at all cannot be read.
    AnswerText("POST", "/nimbrel", 200, R"({"type":"Refused"})");
    EXPECT_THROW(S().Create(Sample(true)), internal::dto::ParsingError);
}

TEST_F(NimbrelScopeTest, BadAnswersFailTheWholeCall) {
    // A target without its main endpoint, inside a list.
    AnswerText("GET", "/nimbrels", 200, "[" + kPasswordJson + R"(,{"name":"x"}])");
    try {
        S().FindAll();
        ADD_FAILURE() << "accepted";
    } catch (const std::runtime_error& e) {
        EXPECT_EQ(std::string(e.what()), "DTO shouldn't be null.");
    }
    AnswerText("DELETE", "/nimbrel/" + kIdText, 200, R"({"repoDeleteErrors":[null]})");
    EXPECT_THROW(S().Delete(kId), std::runtime_error);
    AnswerText("GET", "/nimbrel/" + kIdText, 200, R"({"passwordData":{"type":"Md5"},"mainEndpoint":{"port":1}})");
    EXPECT_THROW(S().Find(kId), internal::dto::ParsingError);
}

}  // namespace
}  // namespace nimbrel_scope_test
}  // namespace agentclientlib::testing

// Nimbrel scope against the fake backup agent.
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "agentclientlib/RestClient.h"
#include "agentclientlib/exc/RestExceptions.h"
#include "agentclientlib/scopes/nimbrel/RestNimbrelScope.h"
#include "internal/dto/DtoMapping.h"
#include "scopes/nimbrel/NimbrelDataConv.h"
#include "support/DtoConvTest.h"
#include "support/ScopeTest.h"

namespace agentclientlib::testing {
namespace nimbrel_scope_test {
namespace {

using Scope = CRestNimbrelScope;
using internal::CNimbrelDataConv;

// The id is bare here and braced in kId; paths use the bare text.
const std::string kIdText = "5d4c3b2a-1f0e-4d9c-8b7a-6f5e4d3c2b1a";
const CUuid kId("{" + kIdText + "}");

// The sample puts a null gateway first, so that order and null slots are checked in the sent body.
// The password is optional so that rows can send it with and without one.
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

// kHead and kTail hold the exact text the converter writes for the sample, in its key order. They
// differ only in passwordData.
const std::string kHead = R"({"id":{"uuidStr":"{)" + kIdText + R"(}"},"name":"Provider","login":"tenant",)";
const std::string kTail = R"(,"fingerprint":"AA:BB","mainEndpoint":{"address":"portal.example.org","port":6180},)"
                          R"("gatesEndpoints":[null,{"address":"gw1","port":6181}]})";
const std::string kNoPasswordJson = kHead + R"("passwordData":null)" + kTail;
const std::string kPasswordJson = kHead + R"("passwordData":{"type":"Sha256","password":"9f86d081"})" + kTail;
// The certificate's empty error is written as "" rather than omitted, matching the converter's
// output.
const std::string kCert =
    R"({"error":"","issuerName":"CA","subjectName":"portal","version":"3","fingerprint":"AA:BB"})";

std::string Render(const std::shared_ptr<SNimbrelData>& nimbrel) {
    return nimbrel ? ToJson(CNimbrelDataConv::ToDto(nimbrel)) : "empty";
}

std::string Render(const std::shared_ptr<SCloudCertificateInfoData>& cert) {
    return cert ? ToJson(CNimbrelDataConv::ToDto(cert)) : "empty";
}

// An edit result renders as its type word, the provider and the cert info, separated by spaces.
// Any null part shows as "empty".
std::string Render(const SNimbrelEditResultData& result) {
    return std::string(result.type == ENimbrelEditResultType::Ok ? "Ok" : "CertificateError") + " " +
           Render(result.cloudProvider) + " " + Render(result.certError);
}

std::string Render(const std::vector<std::shared_ptr<SNimbrelData>>& list) {
    std::string text;
    for (const auto& n : list) text += Render(n) + ";";
    return text;
}

// Each delete error renders as braced id:message followed by ";". An empty list gives "".
std::string Render(const std::vector<SNimbrelRepoDeleteErrorData>& errors) {
    std::string text;
    for (const auto& e : errors) text += e.repoId.ToStr() + ":" + e.errMessage + ";";
    return text;
}

// Only repository names are rendered, so these rows check element count, order and null slots, not
// every field.
std::string Render(const std::vector<std::shared_ptr<SBackupRepositoryData>>& repositories) {
    std::string text;
    for (const auto& r : repositories) text += (r ? r->name : std::string("empty")) + ";";
    return text;
}

// On binds each operation lambda to the nimbrel scope from the client under test.
const auto On = CallsOn([](CRestClient& client) { return client.GetNimbrelScope(); });

// The id answer is bare; it is expected back braced from ToStr.
const std::string kIdAnswer = R"({"uuidStr":")" + kIdText + R"("})";
// The name has a space and a slash. As a path segment they must be encoded as %20 and %2F, or the
// slash would split the path.
const std::string kName = "my cloud/1";
const std::string kRepos = R"([{"name":"r1","type":"Nimbrel"},null])";
const std::string kById = "/nimbrel/" + kIdText;
constexpr auto kFinds = EStatusRule::Finds;

// Create sends the target without a password and accepts one back. FindSimilar sends the target as
// a body on a GET. FindAll keeps a null element as "empty". Resync puts force=true or force=false
// into the query, and a null repository in its answer is kept.
const std::vector<SScopeOp> kOps = {
    {"Create", On([](Scope& s) { return Render(s.Create(Sample(false))); }), "POST", "/nimbrel", kNoPasswordJson,
     R"({"type":"Ok","cloudProvider":)" + kPasswordJson + R"(,"certError":null})", "Ok " + kPasswordJson + " empty"},
    {"Update", On([](Scope& s) { return Render(s.Update(Sample(true))); }), "PUT", "/nimbrel", kPasswordJson,
     R"({"type":"CertificateError","cloudProvider":null,"certError":)" + kCert + "}",
     "CertificateError empty " + kCert},
    {"Delete", On([](Scope& s) { return Render(s.Delete(kId)); }), "DELETE", kById, "",
     R"({"repoDeleteErrors":[{"repoId":{"uuidStr":"{11111111-2222-4333-8444-555555555555}"},"errMessage":"in use"}]})",
     "{11111111-2222-4333-8444-555555555555}:in use;"},
    {"DeleteLeavingNothing", On([](Scope& s) { return Render(s.Delete(kId)); }), "DELETE", kById, "",
     R"({"repoDeleteErrors":null})", ""},
    {"Find", On([](Scope& s) { return Render(s.Find(kId)); }), "GET", kById, "", kPasswordJson, kPasswordJson, kFinds},
    {"Get", On([](Scope& s) { return Render(s.Get(kId)); }), "GET", kById, "", kPasswordJson, kPasswordJson,
     EStatusRule::Gets, "Failed to get nimbrel provider by id #[{" + kIdText + "}]"},
    {"FindIdByName", On([](Scope& s) {
         // An absent id renders as "empty", which the Finds status rule can compare against.
         const auto id = s.FindIdByName(kName);
         return id ? id->ToStr() : std::string("empty");
     }),
     "GET", "/nimbrel/my%20cloud%2F1/id", "", kIdAnswer, "{" + kIdText + "}", kFinds},
    {"GetIdByName", On([](Scope& s) { return s.GetIdByName(kName).ToStr(); }), "GET", "/nimbrel/my%20cloud%2F1/id", "",
     kIdAnswer, "{" + kIdText + "}", EStatusRule::Gets, "Failed to get nimbrel provider id by name [my cloud/1]"},
    {"FindSimilar", On([](Scope& s) { return Render(s.FindSimilar(Sample(true))); }), "GET", "/nimbrel", kPasswordJson,
     kNoPasswordJson, kNoPasswordJson, kFinds},
    {"FindAll", On([](Scope& s) { return Render(s.FindAll()); }), "GET", "/nimbrels", "",
     "[null," + kPasswordJson + "]", "empty;" + kPasswordJson + ";"},
    {"TestConnection", On([](Scope& s) { return Render(s.TestConnection(Sample(true))); }), "POST",
     "/nimbrel/test-connection", kPasswordJson, kCert, kCert, kFinds},
    {"ResyncForced", On([](Scope& s) { return Render(s.Resync(kId, true)); }), "POST", kById + "/resync?force=true", "",
     kRepos, "r1;empty;"},
    {"Resync", On([](Scope& s) { return Render(s.Resync(kId, false)); }), "POST", kById + "/resync?force=false", "",
     "[]", ""},
};

// The fixture adds nothing; its name only groups the table-driven tests generated on the next
// line.
class NimbrelOpTest : public CScopeOpTest {};
AGENTCLIENTLIB_SCOPE_OP_TESTS(NimbrelOpTest, kOps)

class NimbrelScopeTest : public CScopeTest {
protected:
    // The scope comes from the fixture's client and is dereferenced without a null check.
    Scope& S() { return *Client().GetNimbrelScope(); }
};

// Both Create (POST) and Update (PUT) refuse the number member. GetMessage holds only the inner
// text, while what() also carries the traced step after a "--tr:" marker.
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
    // "Refused" is no wire name at all, so the failure is a parse error while reading, before
    // conversion starts.
    EXPECT_THROW(S().Create(Sample(true)), internal::dto::ParsingError);
}

// Each bad answer fails the whole call with no partial result. A list element lacking its main
// endpoint, a null delete error and an unknown password type name all do this.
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

// The network-connection text scope against the fake backup agent: the endpoints go as a
// JSON body of a GET request, the answer is a JSON string.
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "agentclientlib/RestClient.h"
#include "agentclientlib/scopes/structs/RestStructsScope.h"
#include "internal/dto/DtoMapping.h"
#include "support/ScopeTest.h"

namespace agentclientlib {
namespace structs_scope_test {
namespace {

using Texts = CRestNetworkConnectionInfoScope;

const std::string kMerged = "/structs/network-connections/merged-str";
const std::string kToStr = "/structs/network-connection/to-str";
// The body expected for ToStr of an empty address with port 443, with keys in the order address,
// port.
const std::string kEmptyAddress = R"({"address":"","port":443})";

// Every row's call runs on the network-connection scope taken from the client's structs scope.
const auto On =
    testing::CallsOn([](CRestClient& client) { return client.GetStructsScope()->GetNetworkConnectionInfoScope(); });

// Each row gives a name, the call, the method and path, the request body, the agent's answer and
// the text the call must return.
const std::vector<testing::SScopeOp> kOperations = {
    // An empty element goes as a JSON null in its place.
    {"GetMergedStrKeepsEmptyElements", On([](Texts& s) {
         return s.GetMergedStr(
             {std::make_shared<SNetworkConnectionInfo>(SNetworkConnectionInfo{"srv.local", 10006}), nullptr});
     }),
     "GET", kMerged, R"([{"address":"srv.local","port":10006},null])", R"("srv.local:10006, ?")", "srv.local:10006, ?"},
    {"GetMergedStrOfNone", On([](Texts& s) { return s.GetMergedStr({}); }), "GET", kMerged, "[]", R"("")", ""},
    {"ToStrUnescapesTheAnswer", On([](Texts& s) {
         return s.ToStr({"", 443});
     }),
     "GET", kToStr, kEmptyAddress, R"("any:443 \"tls\" \u00e9")", "any:443 \"tls\" \xc3\xa9"},
    {"ToStrPortPassesUnchecked", On([](Texts& s) {
         // A quote in the address is escaped in the body, and port -1 goes out as written, with no
         // range check.
         return s.ToStr({"h\"1", -1});
     }),
     "GET", kToStr, R"({"address":"h\"1","port":-1})", R"("x")", "x"},
};

class StructsScopeTest : public testing::CScopeOpTest {};

AGENTCLIENTLIB_SCOPE_OP_TESTS(StructsScopeTest, kOperations)

class StructsScopeCases : public testing::CScopeTest {};

// Valid JSON that is not a string, and text that is not JSON at all, must each raise ParsingError;
// the answer is streamed into the failure message to name the failing case.
TEST_F(StructsScopeCases, AnswerMustBeAJsonString) {
    const auto texts = Client().GetStructsScope()->GetNetworkConnectionInfoScope();
    for (const char* answer : {R"({"text":"x"})", "443", "any:443", "[\"x\"]"}) {
        AnswerText("GET", kToStr, 200, answer);
        EXPECT_THROW(texts->ToStr({"h", 1}), internal::dto::ParsingError) << answer;
    }
}

TEST_F(StructsScopeCases, SubScopeIsBuiltOnce) {
    const auto structs = Client().GetStructsScope();
    ASSERT_TRUE(structs);
    // Equal pointers from two calls show that the structs scope keeps and reuses one sub-scope.
    EXPECT_EQ(structs->GetNetworkConnectionInfoScope(), structs->GetNetworkConnectionInfoScope());
}

}  // namespace
}  // namespace structs_scope_test
}  // namespace agentclientlib

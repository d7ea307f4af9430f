// The network-connection text scope against the fake backup agent: the endpoints go as a
// JSON body of a GET request, the answer is a JSON string.
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "agentclientlib/RestClient.h"
#include "agentclientlib/scopes/structs/RestStructsScope.h"
#include "support/ScopeCallTest.h"

using namespace agentclientlib;
using agentclientlib::testing::SScopeCallRow;

namespace {

const std::string kError = R"({"type":"Failure","message":"boom","stackTrace":""})";
const std::string kMerged = "/structs/network-connections/merged-str";
const std::string kToStr = "/structs/network-connection/to-str";

std::shared_ptr<CRestNetworkConnectionInfoScope> Texts(CRestClient& client) {
    return client.GetStructsScope()->GetNetworkConnectionInfoScope();
}

auto MergeTwo = [](CRestClient& c) {
    return Texts(c)->GetMergedStr({std::make_shared<SNetworkConnectionInfo>(SNetworkConnectionInfo{"srv.local", 10006}),
                                   nullptr});
};
auto MergeNone = [](CRestClient& c) { return Texts(c)->GetMergedStr({}); };
auto EmptyAddress = [](CRestClient& c) { return Texts(c)->ToStr({"", 443}); };
auto OddPort = [](CRestClient& c) { return Texts(c)->ToStr({"h\"1", -1}); };

using StructsScopeTest = agentclientlib::testing::CScopeCallTest;
TEST_P(StructsScopeTest, Operation) { Run(GetParam()); }

const std::string kTwo = R"([{"address":"srv.local","port":10006},null])";
const std::string kEmptyAddress = R"({"address":"","port":443})";

INSTANTIATE_TEST_SUITE_P(
    Rows, StructsScopeTest,
    ::testing::Values(
        SScopeCallRow{"merged_keeps_empty_elements", "GET", kMerged, 200, R"("srv.local:10006, ?")", MergeTwo, kMerged,
                      kTwo, "srv.local:10006, ?"},
        SScopeCallRow{"merged_of_none", "GET", kMerged, 200, R"("")", MergeNone, kMerged, "[]", ""},
        SScopeCallRow{"merged_not_found_is_an_error", "GET", kMerged, 404, kError, MergeNone, kMerged, "[]",
                      "server error 404: boom"},
        SScopeCallRow{"merged_refused", "GET", kMerged, 500, kError, MergeTwo, kMerged, kTwo,
                      "server error 500: boom"},
        SScopeCallRow{"to_str_unescapes_the_answer", "GET", kToStr, 200, R"("any:443 \"tls\" \u00e9")", EmptyAddress,
                      kToStr, kEmptyAddress, "any:443 \"tls\" \xc3\xa9"},
        SScopeCallRow{"to_str_port_passes_unchecked", "GET", kToStr, 200, R"("x")", OddPort, kToStr,
                      R"({"address":"h\"1","port":-1})", "x"},
        SScopeCallRow{"to_str_not_found_is_an_error", "GET", kToStr, 404, kError, EmptyAddress, kToStr, kEmptyAddress,
                      "server error 404: boom"},
        SScopeCallRow{"to_str_null_answer", "GET", kToStr, 200, "null", EmptyAddress, kToStr, kEmptyAddress,
                      "parsing error"},
        SScopeCallRow{"to_str_object_answer", "GET", kToStr, 200, R"({"text":"x"})", EmptyAddress, kToStr,
                      kEmptyAddress, "parsing error"},
        SScopeCallRow{"to_str_number_answer", "GET", kToStr, 200, "443", EmptyAddress, kToStr, kEmptyAddress,
                      "parsing error"},
        SScopeCallRow{"to_str_bare_text_answer", "GET", kToStr, 200, "any:443", EmptyAddress, kToStr, kEmptyAddress,
                      "parsing error"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(StructsScopeTest, SubScopeIsBuiltOnce) {
    const auto structs = Client().GetStructsScope();
    ASSERT_TRUE(structs);
    EXPECT_EQ(structs->GetNetworkConnectionInfoScope(), structs->GetNetworkConnectionInfoScope());
}

}  // namespace

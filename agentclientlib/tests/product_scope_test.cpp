// Product scope against the fake backup agent.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "agentclientlib/RestClient.h"
#include "agentclientlib/scopes/product/RestProductScope.h"
#include "internal/dto/DtoMapping.h"
#include "scopes/product/ProductDataConv.h"
#include "support/DtoConvTest.h"
#include "support/ScopeTest.h"

namespace agentclientlib::testing {
namespace product_scope_test {
namespace {

using Scope = CRestProductScope;

// Each On(...) call wraps a lambda over the product scope into a row's call.
const auto On = CallsOn([](CRestClient& client) { return client.GetProductScope(); });

const std::string kInfo =
    R"({"productId":{"uuidStr":"{11111111-2222-4333-8444-555555555555}"},)"
    R"("agentId":{"uuidStr":"{66666666-7777-4888-9999-aaaaaaaaaaaa}"},"versionStr":"6.1.0.1","editionStr":"Server",)"
    R"("fullName":"Backup Agent","capabilities":{"isMeskSupported":true,"isObjectStorageSupported":true}})";

// Each row gives the call, HTTP method, target, request body, answer body and expected result; the
// three POST rows add EStatusRule::Throws, SetSchedulerEnabled puts its flag in the path, and the
// extra "since" key in the scheduler answer is ignored.
const std::vector<SScopeOp> kOps = {
    {"GrabLogs", On([](Scope& s) {
         // The body sent is the JSON of SGrabLogsParams with path first; the call returns nothing,
         // so the answer body "anything" never reaches the expected text.
         s.GrabLogs({"/tmp/collected logs", false});
     }),
     "POST", "/product/grab-logs", R"({"path":"/tmp/collected logs","isKelvOnly":false})", "anything", "done",
     EStatusRule::Throws, "", false},
    {"SchedulerOn", On([](Scope& s) { s.SetSchedulerEnabled(true); }), "POST", "/product/scheduler-enabled/true", "",
     "", "done", EStatusRule::Throws, "", false},
    {"SchedulerOff", On([](Scope& s) { s.SetSchedulerEnabled(false); }), "POST", "/product/scheduler-enabled/false", "",
     "", "done", EStatusRule::Throws, "", false},
    {"GetSchedulerEnabled", On([](Scope& s) { return s.GetSchedulerEnabled(); }), "GET", "/product/scheduler-enabled",
     "", R"({"value":true,"since":5})", "true"},
    {"GetIsOsxFDAGranted", On([](Scope& s) { return s.GetIsOsxFDAGranted(); }), "GET", "/product/osx-fda-granted", "",
     R"({"value":true})", "true"},
    {"GetIsAllowedToManageScheduler", On([](Scope& s) { return s.GetIsAllowedToManageScheduler(); }), "GET",
     "/product/scheduler-enabled/is-allowed-to-manage", "", R"({"value":true})", "true"},
    {"GetProductInfo", On([](Scope& s) {
         // The lambda joins the fields into one text with agentId before productId; kInfo has no
         // isNfsSupported, so the text ends in nfs=false, and its isObjectStorageSupported has no
         // field here.
         const auto info = s.GetProductInfo();
         return info->agentId.ToStr() + " " + info->productId.ToStr() + " " + info->versionStr + " " +
                info->editionStr + " " + info->fullName + " " + (info->capabilities.isMeskSupported ? "mesk" : "-") +
                " nfs=" + (info->capabilities.isNfsSupported ? "true" : "false");
     }),
     "GET", "/product/info", "", kInfo,
     "{66666666-7777-4888-9999-aaaaaaaaaaaa} {11111111-2222-4333-8444-555555555555} 6.1.0.1 Server Backup Agent "
     "mesk nfs=false"},
    {"GetProductReleaseName", On([](Scope& s) { return s.GetProductReleaseName(); }), "GET",
     "/product/info/release-name", "", R"("Release \"6\"")", "Release \"6\""},
};

class ProductOpTest : public CScopeOpTest {};
AGENTCLIENTLIB_SCOPE_OP_TESTS(ProductOpTest, kOps)

class ProductScopeTest : public CScopeTest {
protected:
    Scope& S() { return *Client().GetProductScope(); }
};

TEST_F(ProductScopeTest, FlagAnswers) {
    // An absent or null value reads as false, and keys other than value are ignored.
    const std::vector<std::pair<std::string, bool>> answers = {{R"({"value":false})", false},
                                                               {"{}", false},
                                                               {R"({"value":null})", false},
                                                               {R"({"x":true,"value":true})", true}};
    for (const auto& [body, expected] : answers) {
        AnswerText("GET", "/product/scheduler-enabled", 200, body);
        EXPECT_EQ(S().GetSchedulerEnabled(), expected) << body;
    }
    // An empty body, a bare true, the string "true" and an array all fail to parse: the answer
    // must be an object whose value is a boolean or null.
    for (const char* bad : {"", "true", R"({"value":"true"})", "[]"}) {
        AnswerText("GET", "/product/scheduler-enabled", 200, bad);
        EXPECT_THROW(S().GetSchedulerEnabled(), internal::dto::ParsingError) << bad;
    }
}

TEST_F(ProductScopeTest, ReleaseNameMustBeAJsonString) {
    // The answer must be a JSON string: plain text, an empty body and a number are all refused.
    for (const char* bad : {"Release", "", "6"}) {
        AnswerText("GET", "/product/info/release-name", 200, bad);
        EXPECT_THROW(S().GetProductReleaseName(), internal::dto::ParsingError) << bad;
    }
}

TEST_F(ProductScopeTest, ProductInfoNeedsItsCapabilities) {
    // The null-capabilities error reaches the caller as a std::runtime_error with exactly its own
    // text, with nothing added on the way.
    for (const char* body : {R"({"fullName":"x"})", R"({"capabilities":null})"}) {
        AnswerText("GET", "/product/info", 200, body);
        try {
            S().GetProductInfo();
            ADD_FAILURE() << body;
        } catch (const std::runtime_error& e) {
            EXPECT_EQ(std::string(e.what()), "DTO shouldn't be null.");
        }
    }
}

}  // namespace
}  // namespace product_scope_test
}  // namespace agentclientlib::testing

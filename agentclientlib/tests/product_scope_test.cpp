// Product scope against the fake backup agent.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "agentclientlib/RestClient.h"
#include "agentclientlib/scopes/product/RestProductScope.h"
#include "agentclientlib/scopes/product/internal/ProductDataConv.h"
#include "support/DtoConvTest.h"
#include "support/ScopeOpTest.h"

namespace agentclientlib::testing {
namespace product_scope_test {
namespace {

using Scope = CRestProductScope;

template <class F>
std::function<std::string(CRestClient&)> On(F f) {
    return [f](CRestClient& client) { return f(*client.GetProductScope()); };
}

std::string Flag(bool value) { return value ? "true" : "false"; }

const std::string kInfo =
    R"({"productId":{"uuidStr":"{11111111-2222-4333-8444-555555555555}"},)"
    R"("agentId":{"uuidStr":"{66666666-7777-4888-9999-aaaaaaaaaaaa}"},"versionStr":"6.1.0.1","editionStr":"Server",)"
    R"("fullName":"Backup Agent","capabilities":{"isMeskSupported":true,"isObjectStorageSupported":true}})";

const std::vector<SScopeOp> kOps = {
    {"GrabLogs", "POST", "/product/grab-logs", R"({"path":"/tmp/collected logs","isKelvOnly":false})", true,
     "anything", "done", false, ERefusal::Throws, "", false,
     On([](Scope& s) { return s.GrabLogs({"/tmp/collected logs", false}), std::string("done"); })},
    {"SchedulerOn", "POST", "/product/scheduler-enabled/true", "", true, "", "done", false, ERefusal::Throws, "",
     false, On([](Scope& s) { return s.SetSchedulerEnabled(true), std::string("done"); })},
    {"SchedulerOff", "POST", "/product/scheduler-enabled/false", "", true, "", "done", false, ERefusal::Throws, "",
     false, On([](Scope& s) { return s.SetSchedulerEnabled(false), std::string("done"); })},
    {"GetSchedulerEnabled", "GET", "/product/scheduler-enabled", "", true, R"({"value":true,"since":5})", "true",
     true, ERefusal::Throws, "", false, On([](Scope& s) { return Flag(s.GetSchedulerEnabled()); })},
    {"GetIsOsxFDAGranted", "GET", "/product/osx-fda-granted", "", true, R"({"value":true})", "true", true,
     ERefusal::Throws, "", false, On([](Scope& s) { return Flag(s.GetIsOsxFDAGranted()); })},
    {"GetIsAllowedToManageScheduler", "GET", "/product/scheduler-enabled/is-allowed-to-manage", "", true,
     R"({"value":true})", "true", true, ERefusal::Throws, "", false,
     On([](Scope& s) { return Flag(s.GetIsAllowedToManageScheduler()); })},
    {"GetProductInfo", "GET", "/product/info", "", true, kInfo,
     "{66666666-7777-4888-9999-aaaaaaaaaaaa} {11111111-2222-4333-8444-555555555555} 6.1.0.1 Server Backup Agent "
     "mesk nfs=false",
     true, ERefusal::Throws, "", false,
     On([](Scope& s) {
         const auto info = s.GetProductInfo();
         return info->agentId.ToStr() + " " + info->productId.ToStr() + " " + info->versionStr + " " +
                info->editionStr + " " + info->fullName + " " + (info->capabilities.isMeskSupported ? "mesk" : "-") +
                " nfs=" + Flag(info->capabilities.isNfsSupported);
     })},
    {"GetProductReleaseName", "GET", "/product/info/release-name", "", true, R"("Release \"6\"")", "Release \"6\"",
     true, ERefusal::Throws, "", false, On([](Scope& s) { return s.GetProductReleaseName(); })},
};

class ProductOpTest : public CScopeOpTest {};
AGENTCLIENTLIB_SCOPE_OP_TESTS(ProductOpTest)
INSTANTIATE_TEST_SUITE_P(Product, ProductOpTest, ::testing::ValuesIn(kOps), RowName);

class ProductScopeTest : public CScopeTest {
protected:
    Scope& S() { return *Client().GetProductScope(); }
};

TEST_F(ProductScopeTest, FlagAnswers) {
    const std::vector<std::pair<std::string, bool>> answers = {
        {R"({"value":false})", false}, {"{}", false}, {R"({"value":null})", false}, {R"({"x":true,"value":true})", true}};
    for (const auto& [body, expected] : answers) {
        AnswerText("GET", "/product/scheduler-enabled", 200, body);
        EXPECT_EQ(S().GetSchedulerEnabled(), expected) << body;
    }
    for (const char* bad : {"", "true", R"({"value":"true"})", "[]"}) {
        AnswerText("GET", "/product/scheduler-enabled", 200, bad);
        EXPECT_THROW(S().GetSchedulerEnabled(), internal::dto::ParsingError) << bad;
    }
}

TEST_F(ProductScopeTest, ReleaseNameMustBeAJsonString) {
    for (const char* bad : {"Release", "", "6"}) {
        AnswerText("GET", "/product/info/release-name", 200, bad);
        EXPECT_THROW(S().GetProductReleaseName(), internal::dto::ParsingError) << bad;
    }
}

TEST_F(ProductScopeTest, ProductInfoNeedsItsCapabilities) {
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

// Search scope and search handles against the fake backup agent: per operation the exact
// request, the reading of a scripted answer, what 404, other statuses and unreadable
// answers do; then the identifiers the handles take, paging, activity and cancelling.
#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "agentclientlib/exc/RestExceptions.h"
#include "agentclientlib/scopes/search/RestSearchScope.h"
#include "internal/dto/DtoMapping.h"
#include "support/BackupJobSamples.h"
#include "support/ScopeTest.h"

namespace agentclientlib {
namespace search_scope_test {
namespace {

namespace dto = internal::dto;

// The handle's own path segment, in kHandlePath, is kHandle written without braces.
const CUuid kHandle("{3f2504e0-4f89-11d3-9a0c-0305e82c3301}");
const CUuid kOther("{6ba7b810-9dad-11d1-80b4-00c04fd430c8}");
const CUuid kOib("{0f8fad5b-d9cb-469f-a165-70867728950e}");
const std::string kHandlePath = "/search/handle/3f2504e0-4f89-11d3-9a0c-0305e82c3301";

// Handle() builds a search handle straight on the search scope's client data, without a start
// call, so handle operations can be tested on their own.
class SearchScopeTest : public testing::CScopeTest {
protected:
    std::shared_ptr<CRestSearchScope> Scope() { return Client().GetSearchScope(); }
    std::shared_ptr<IRestSearchHandleScope> Handle() {
        return std::make_shared<CRestSearchHandleScope>(kHandle, Scope()->GetClientData());
    }
};

// ---- one row per operation ------------------------------------------------------------

std::string Render(const std::shared_ptr<IRestSearchHandleScope>& handle) {
    // Turns a returned handle into comparable text: its braced identifier, or "empty" when the
    // pointer is null.
    return handle ? handle->GetId().ToStr() : "empty";
}

using EStatusRule = testing::EStatusRule;

const auto OnScope = testing::CallsOn([](CRestClient& client) { return client.GetSearchScope(); });
// A handle of kHandle on the client's state.
const auto OnHandle = testing::CallsOn([](CRestClient& client) {
    return std::make_shared<CRestSearchHandleScope>(kHandle, client.GetSearchScope()->GetClientData());
});

SIndexSearchRequest IndexRequest() {
    SIndexSearchRequest request;
    request.searchRequest.fileSizeMin = std::make_shared<std::uint64_t>(1);
    request.searchRequest.searchPattern = "*.log";
    request.searchRequest.searchRootPath = "/var";
    request.searchRequest.recursive = true;
    request.oibIds = {kOib};
    return request;
}

// The JSON expected for IndexRequest's criteria, with each unset criterion written as null.
const std::string kCriteria =
    R"({"fileSizeMin":1,"fileSizeMax":null,"modificationTimeMin":null,"modificationTimeMax":null,"owner":null,)"
    R"("searchPattern":"*.log","searchRootPath":"/var","recursive":true})";

// Each row gives the operation's name, the call, the expected method, target and request body, the
// scripted answer and the expected rendered result. Some rows add further fields.
const std::vector<testing::SScopeOp> kOperations = {
    // The answered identifier may come with or without braces.
    {"StartIndexSearch", OnScope([](CRestSearchScope& s) { return Render(s.StartIndexSearch(IndexRequest())); }),
     "POST", "/search/start-index-search",
     R"({"searchRequest":)" + kCriteria + R"(,"oibIds":[{"uuidStr":"{0f8fad5b-d9cb-469f-a165-70867728950e}"}]})",
     R"("{3f2504e0-4f89-11d3-9a0c-0305e82c3301}")", kHandle.ToStr()},
    {"StartLocalSearch",
     OnScope([](CRestSearchScope& s) { return Render(s.StartLocalSearch(IndexRequest().searchRequest)); }), "POST",
     "/search/start-local-search", kCriteria, R"("3F2504E0-4F89-11D3-9A0C-0305E82C3301")", kHandle.ToStr()},
    // The handle takes the identifier that the backup agent answered.
    {"FindSearchHandle", OnScope([](CRestSearchScope& s) { return Render(s.FindSearchHandle(kHandle)); }), "GET",
     kHandlePath, "", "\"" + kOther.ToStrNoBraces() + "\"", kOther.ToStr(), EStatusRule::Finds},
    {"GetSearchHandle", OnScope([](CRestSearchScope& s) { return Render(s.GetSearchHandle(kHandle)); }), "GET",
     kHandlePath, "", "\"" + kHandle.ToStr() + "\"", kHandle.ToStr(), EStatusRule::Gets,
     "Failed get search handle #[{3f2504e0-4f89-11d3-9a0c-0305e82c3301}]"},
    {"IsActive", OnHandle([](IRestSearchHandleScope& s) { return s.IsActive(); }), "GET", kHandlePath + "/is-active",
     "", R"("true")", "true"},
    // Whatever the body of the answer holds.
    {"Cancel", OnHandle([](IRestSearchHandleScope& s) { s.Cancel(); }), "POST", kHandlePath + "/cancel", "",
     "not json at all", "done", EStatusRule::Throws, "", false},
};

class SearchOperationTest : public testing::CScopeOpTest {};

AGENTCLIENTLIB_SCOPE_OP_TESTS(SearchOperationTest, kOperations)

// ---- particular requests and answers --------------------------------------------------------

TEST_F(SearchScopeTest, StartIndexSearchWithoutIdsSendsAnEmptyList) {
    // An empty request still sends "oibIds" as an empty list and the owner as null.
    Answer("POST", "/search/start-index-search", 200, kHandle.ToStr());
    Scope()->StartIndexSearch(SIndexSearchRequest{});
    const auto body = nlohmann::json::parse(OnlyRequest().body);
    EXPECT_EQ(body["oibIds"], nlohmann::json::array());
    EXPECT_TRUE(body["searchRequest"]["owner"].is_null());
}

TEST_F(SearchScopeTest, StartAnswerThatIsNoIdentifier) {
    Answer("POST", "/search/start-local-search", 200, "no-id");
    // The answer parses as a string but isn't a UUID, so the failure is CRestApiException rather
    // than ParsingError.
    EXPECT_THROW(Scope()->StartLocalSearch(SSearchRequest{}), exc::CRestApiException);
}

TEST_F(SearchScopeTest, NextPageSendsTheCountAsPlainDecimalBody) {
    // The count is sent as plain decimal text on GET, up to the uint32 maximum 4294967295, with no
    // Content-Type. An empty page comes back as an empty vector.
    for (const std::uint32_t count : {0u, 7u, 4294967295u}) {
        SCOPED_TRACE(count);
        Forget();
        Answer("GET", kHandlePath + "/next-page", 200, nlohmann::json::array());
        EXPECT_TRUE(Handle()->GetNextPage(count).empty());
        const auto sent = OnlyRequest();
        EXPECT_EQ(sent.method, "GET");
        EXPECT_EQ(sent.target, kHandlePath + "/next-page");
        EXPECT_EQ(sent.Header("Authorization"), "Bearer " + Token());
        EXPECT_EQ(sent.body, std::to_string(count));
        EXPECT_FALSE(sent.HasHeader("Content-Type"));
    }
}

// Hits keep the answer's order, and a hit without fileType reads as Other.
TEST_F(SearchScopeTest, NextPageReadsHitsInOrderAndFailsWhole) {
    AnswerText("GET", kHandlePath + "/next-page", 200,
               R"([{"originalPath":"/a","fileType":"File","size":3},{"originalPath":"/b"}])");
    const auto page = Handle()->GetNextPage(3);
    ASSERT_EQ(page.size(), 2u);
    EXPECT_EQ(page[0].originalPath, "/a");
    EXPECT_EQ(page[0].size, 3u);
    EXPECT_EQ(page[1].fileType, EFlrFileType::Other);
    // A null hit would be handed on as a hit in the nil OIB: the page fails.
    AnswerText("GET", kHandlePath + "/next-page", 200, R"([{"originalPath":"/a"},null])");
    EXPECT_EQ(agentclientlib::testing::MessageOf([&] { Handle()->GetNextPage(2); }), "DTO shouldn't be null.");

    // A null or empty answer, an object instead of a list, the unknown type name "Folder", or a
    // size given as a string each fail the whole page with ParsingError.
    for (const char* bad : {"null", "", "{}", R"([{"fileType":"Folder"}])", R"([{"size":"3"}])"}) {
        SCOPED_TRACE(bad);
        AnswerText("GET", kHandlePath + "/next-page", 200, bad);
        EXPECT_THROW(Handle()->GetNextPage(1), dto::ParsingError);
    }
    // A conversion failure in one hit throws CRestApiException for the whole page, and a 404 here
    // throws instead of giving an empty page.
    AnswerText("GET", kHandlePath + "/next-page", 200, R"([{"originalPath":"/a"},{"fileType":"_number"}])");
    EXPECT_THROW(Handle()->GetNextPage(2), exc::CRestApiException);
    Answer("GET", kHandlePath + "/next-page", 404, {{"type", "NotFound"}, {"message", ""}, {"stackTrace", ""}});
    EXPECT_THROW(Handle()->GetNextPage(2), exc::CRestServerError);
}

// Answers for a target are scripted in order. is-active answers true three times, then false. The
// loop ends only on false, not on the empty third page, and the handle is still cancelled
// afterwards.
TEST_F(SearchScopeTest, PagingUntilTheHandleReportsDone) {
    Answer("POST", "/search/start-index-search", 200, kHandle.ToStr());
    Answer("GET", kHandlePath + "/is-active", 200, "true");
    Answer("GET", kHandlePath + "/next-page", 200, {{{"originalPath", "/1"}}, {{"originalPath", "/2"}}});
    Answer("GET", kHandlePath + "/is-active", 200, "true");
    Answer("GET", kHandlePath + "/next-page", 200, {{{"originalPath", "/3"}}});
    Answer("GET", kHandlePath + "/is-active", 200, "true");
    Answer("GET", kHandlePath + "/next-page", 200, nlohmann::json::array());
    Answer("GET", kHandlePath + "/is-active", 200, "false");
    AnswerText("POST", kHandlePath + "/cancel", 200, "");

    SIndexSearchRequest request;
    request.oibIds = {kOib};
    const auto handle = Scope()->StartIndexSearch(request);
    std::vector<std::string> paths;
    while (handle->IsActive()) {
        for (const auto& hit : handle->GetNextPage(2)) paths.push_back(hit.originalPath);
    }
    handle->Cancel();
    EXPECT_EQ(paths, (std::vector<std::string>{"/1", "/2", "/3"}));

    std::vector<std::string> targets;
    for (const auto& r : Sent()) targets.push_back(r.method + " " + r.target);
    // The expected sequence alternates is-active and next-page after the start call and ends with
    // the cancel.
    const std::string is = "GET " + kHandlePath + "/is-active", next = "GET " + kHandlePath + "/next-page";
    EXPECT_EQ(targets, (std::vector<std::string>{"POST /search/start-index-search", is, next, is, next, is, next, is,
                                                 "POST " + kHandlePath + "/cancel"}));
}

// The answer must be a JSON string, and only the exact "true" reads as active, so "TRUE" and ""
// read as false. The bare literal true, null and an empty body raise ParsingError.
TEST_F(SearchScopeTest, IsActiveIsTrueOnlyForTheExactJsonString) {
    const struct {
        const char* body;
        bool active;
    } rows[] = {{R"("true")", true}, {R"("false")", false}, {R"("TRUE")", false}, {R"("")", false}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.body);
        Forget();
        AnswerText("GET", kHandlePath + "/is-active", 200, row.body);
        EXPECT_EQ(Handle()->IsActive(), row.active);
        ExpectOnlyRequest("GET", kHandlePath + "/is-active");
    }
    for (const char* bad : {"true", "null", ""}) {
        SCOPED_TRACE(bad);
        AnswerText("GET", kHandlePath + "/is-active", 200, bad);
        EXPECT_THROW(Handle()->IsActive(), dto::ParsingError);
    }
}

}  // namespace
}  // namespace search_scope_test
}  // namespace agentclientlib

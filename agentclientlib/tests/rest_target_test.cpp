// The shared request path of every REST scope: targets, bodies, status handling and answers.
#include <stdexcept>
#include <string>

#include <gtest/gtest.h>

#include "agentclientlib/exc/RestExceptions.h"
#include "agentclientlib/scopes/ownership/RestOwnershipScope.h"
#include "http/RestApiClient.h"
#include "internal/dto/CommonDtos.h"
#include "support/ScopeTest.h"

namespace rest_target_test {
using namespace agentclientlib;
using namespace agentclientlib::internal;

namespace {

// Text escapes every reserved character, including '/', '?', '&', '#' and space. Id keeps braces
// and hex as they are but still escapes '/', so "../etc" becomes "..%2Fetc", and IdNoBraces drops
// the braces. A segment that is exactly "." or ".." is written as %2E escapes so it can't act as a
// path step, while "..." and dots in a query value stay. Placeholders are filled left to right.
TEST(RestTarget, ValuesAreEncodedAndIdentifiersKeptAsTheyAre) {
    const CUuid id("{0f1e2d3c-4b5a-6978-8796-a5b4c3d2e1f0}");
    struct SRow {
        std::string built;
        std::string expected;
    } rows[] = {
        {CRestTarget("/backups").Str(), "/backups"},
        {CRestTarget("/backup-job/{}/id").Text("a b/c").Str(), "/backup-job/a%20b%2Fc/id"},
        {CRestTarget("/backup-job/{}/id").Text("x?y=1&z#").Str(), "/backup-job/x%3Fy%3D1%26z%23/id"},
        {CRestTarget("/backup/export/{}").Id(id).Str(), "/backup/export/{0f1e2d3c-4b5a-6978-8796-a5b4c3d2e1f0}"},
        {CRestTarget("/repository/{}").IdNoBraces(id).Str(), "/repository/0f1e2d3c-4b5a-6978-8796-a5b4c3d2e1f0"},
        {CRestTarget("/mounter/{}").Id("{ABC-def}").Str(), "/mounter/{ABC-def}"},
        {CRestTarget("/mounter/{}").Id("../etc").Str(), "/mounter/..%2Fetc"},
        {CRestTarget("/mounter/{}/reader/{}/read").Id("a1").Id("b2").Str(), "/mounter/a1/reader/b2/read"},
        {CRestTarget("/repositories").Query("filter", "visible").Str(), "/repositories?filter=visible"},
        {CRestTarget("/job-sessions").Query("sort", "a&b c").Query("offset", "0").Str(),
         "/job-sessions?sort=a%26b%20c&offset=0"},
        {CRestTarget("/x/{}").Text("").Str(), "/x/"},
        {CRestTarget("/x/{}/y").Text("..").Str(), "/x/%2E%2E/y"},
        {CRestTarget("/x/{}/y").Text(".").Str(), "/x/%2E/y"},
        {CRestTarget("/x/{}/y").Id("..").Str(), "/x/%2E%2E/y"},
        {CRestTarget("/x/{}/y").Text("...").Str(), "/x/.../y"},
        {CRestTarget("/x").Query("q", "..").Str(), "/x?q=.."},
        {CRestTarget("/point/export").QueryId("id", id.ToStr()).Str(),
         "/point/export?id={0f1e2d3c-4b5a-6978-8796-a5b4c3d2e1f0}"},
        {CRestTarget("/x").QueryId("id", "a&b=c").Str(), "/x?id=a%26b%3Dc"},
    };
    for (const auto& row : rows) EXPECT_EQ(row.built, row.expected);
}

// A NUL byte in any path, query or raw body value raises invalid_argument. An unfilled placeholder
// at Str(), or a value with no placeholder left for it, raises logic_error.
TEST(RestTarget, RefusesNulBytesAndMismatchedValues) {
    const std::string withNul("a\0b", 3);
    EXPECT_THROW(CRestTarget("/x/{}").Text(withNul), std::invalid_argument);
    EXPECT_THROW(CRestTarget("/x/{}").Id(withNul), std::invalid_argument);
    EXPECT_THROW(CRestTarget("/x").Query("q", withNul), std::invalid_argument);
    EXPECT_THROW(SRequestBody::RawText(withNul), std::invalid_argument);
    EXPECT_THROW(CRestTarget("/x/{}").Str(), std::logic_error);
    EXPECT_THROW(CRestTarget("/x").Text("a"), std::logic_error);
}

// The API client is built on the ownership scope's client data, so its calls reach the fixture's
// fake backup agent with that client's token.
class RestApiClientTest : public agentclientlib::testing::CScopeTest {
protected:
    void SetUp() override {
        CScopeTest::SetUp();
        api = std::make_unique<CRestApiClient>(Client().GetOwnershipScope()->GetClientData());
    }
    std::unique_ptr<CRestApiClient> api;
};

TEST_F(RestApiClientTest, BodiesAndAuthorization) {
    auto object = std::make_shared<dto::CUuidDto>();
    object->uuidStr = "{1}";
    for (const char* path : {"/a", "/b", "/c"}) AnswerText("", path, 200, "");
    // A JSON body object is sent serialized, with an application/json content type and the bearer
    // token.
    api->CallOk("PUT", "/a", SRequestBody::Json(object));
    auto sent = OnlyRequest();
    ExpectRequest(sent, "PUT", "/a", Token(), {{"uuidStr", "{1}"}});
    EXPECT_EQ(sent.Header("Content-Type"), "application/json");

    Forget();
    // A raw text body is sent byte for byte even on GET, spaces and slashes included.
    api->CallOk("GET", "/b", SRequestBody::RawText("/home/user/a b.txt"));
    sent = OnlyRequest();
    EXPECT_EQ(sent.method, "GET");
    EXPECT_EQ(sent.body, "/home/user/a b.txt");
    EXPECT_FALSE(sent.HasHeader("Content-Type")) << "a raw text body goes without a content type";

    Forget();
    // EAuth::None drops the Authorization header, and a call given no body sends none.
    api->CallOk("HEAD", "/c", CRestApiClient::EAuth::None);
    sent = OnlyRequest();
    EXPECT_FALSE(sent.HasHeader("Authorization"));
    EXPECT_FALSE(sent.hasBody);
}

// Every status but 200 throws CRestServerError carrying that status as its code, including the
// success codes 201 and 204.
TEST_F(RestApiClientTest, OnlyStatus200Succeeds) {
    for (int status : {201, 204, 400, 404, 500}) {
        AnswerText("GET", "/s", status, R"({"type":"T","message":"m","stackTrace":""})");
        try {
            api->CallOk("GET", "/s");
            ADD_FAILURE() << status << " read as success";
        } catch (const exc::CRestServerError& e) {
            EXPECT_EQ(e.code().value(), status);
        }
    }
}

// The same target is answered three times in turn: 404 reads as an empty optional, 200 as the
// record, and 500 still throws.
TEST_F(RestApiClientTest, NotFoundIsNothingOtherFailuresThrow) {
    Answer("GET", "/f", 404, {{"type", "NotFound"}, {"message", "no"}, {"stackTrace", ""}});
    EXPECT_FALSE(api->CallReadOrNotFound<dto::Object<dto::CUuidDto>>("GET", "/f").has_value());
    Answer("GET", "/f", 200, {{"uuidStr", "{2}"}});
    const auto found = api->CallReadOrNotFound<dto::Object<dto::CUuidDto>>("GET", "/f");
    ASSERT_TRUE(found.has_value());
    EXPECT_EQ((*found)->uuidStr, "{2}");
    Answer("GET", "/f", 500, {{"type", "Oops"}, {"message", "broken"}, {"stackTrace", ""}});
    EXPECT_THROW(api->CallReadOrNotFound<dto::Object<dto::CUuidDto>>("GET", "/f"), exc::CRestServerError);
}

// Whitespace around the number is accepted. Empty text, null, a negative or fractional value, a
// quoted number, two values, or 18446744073709551616 (one past the uint64 maximum) each raise
// ParsingError.
TEST_F(RestApiClientTest, AnswersMustReadWhole) {
    struct SRow {
        const char* body;
        bool ok;
    } rows[] = {{"42", true},      {" 42 ", true},   {"", false},
                {"null", false},   {"-1", false},    {"4.5", false},
                {"\"42\"", false}, {"42 43", false}, {"18446744073709551616", false}};
    for (const auto& row : rows) {
        AnswerText("GET", "/n", 200, row.body);
        if (row.ok) {
            EXPECT_EQ(api->CallRead<dto::UInt64>("GET", "/n"), 42u) << row.body;
        } else {
            EXPECT_THROW(api->CallRead<dto::UInt64>("GET", "/n"), dto::ParsingError) << row.body;
        }
    }
    // For a record type, null is refused rather than read as an empty object.
    AnswerText("GET", "/o", 200, "null");
    EXPECT_THROW(api->CallRead<dto::Object<dto::CUuidDto>>("GET", "/o"), dto::ParsingError)
        << "a record answered with null is no record";
}

// A peer that echoes the request in its error answer must not carry a secret of the request into
// the error's text or its log record.
TEST_F(RestApiClientTest, SecretsOfTheRequestNeverReachAnErrorOrTheLog) {
    // The password contains a quote, so its JSON spelling differs from its raw text.
    const std::string password = "pa\"ss w0rd";
    const std::string key = "AKIA/secret+key";
    struct SRow {
        const char* name;
        SRequestBody body;
        std::vector<std::string> secrets;
    };
    auto object = std::make_shared<dto::CUuidDto>();
    object->uuidStr = "not a secret";
    // The first row lists no secrets in the body, so the expectation rests on the client
    // recognizing the password and secretAccessKey fields by name, even inside an array. The other
    // rows mark their secret with WithSecret.
    SRow rows[] = {
        {"secret fields of a JSON body",
         SRequestBody{R"({"name":"n","password":"pa\"ss w0rd","creds":[{"secretAccessKey":"AKIA/secret+key"}]})",
                      "application/json",
                      {}},
         {password, key}},
        {"a bare JSON string marked secret",
         SRequestBody::Json(dto::String(password)).WithSecret(password),
         {password}},
        {"a raw text marked secret", SRequestBody::RawText(key).WithSecret(key), {key}},
    };
    for (auto& row : rows) {
        SCOPED_TRACE(row.name);
        Log()->Clear();
        // Each row is tried against a 4xx and a 5xx echo answer.
        for (int status : {400, 500}) {
            AnswerEcho("POST", "/echo", status);
            try {
                api->CallOk("POST", "/echo", row.body);
                ADD_FAILURE() << "an error answer read as success";
            } catch (const std::exception& e) {
                for (const auto& secret : row.secrets) {
                    EXPECT_EQ(std::string(e.what()).find(secret), std::string::npos) << e.what();
                }
            }
        }
        for (const auto& line : Log()->Texts()) {
            for (const auto& secret : row.secrets) {
                EXPECT_EQ(line.find(secret), std::string::npos) << line;
                // The JSON-escaped spelling, with a backslash before the quote, is how the
                // password appears inside an echoed JSON body, so it must not reach the log
                // either.
                EXPECT_EQ(line.find("pa\\\"ss w0rd"), std::string::npos) << line;
            }
        }
        const auto sent = Sent();
        ASSERT_FALSE(sent.empty());
        // The last sent body must still contain the first secret's opening two characters, showing
        // that the request itself went out unchanged and only errors and logs leave the secret
        // out.
        EXPECT_NE(sent.back().body.find(row.secrets.front().substr(0, 2)), std::string::npos)
            << "the secret itself still went to the backup agent";
    }
}

}  // namespace
}  // namespace rest_target_test

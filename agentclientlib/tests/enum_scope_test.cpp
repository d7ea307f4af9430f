// The enum-scope engine against the fake backup agent, shown on the sort-order and
// user-profile scopes: requests, token, encoding, status rule, answer reading, twins.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "agentclientlib/exc/RestExceptions.h"
#include "agentclientlib/scopes/enums/RestEnumsScope.h"
#include "internal/dto/DtoMapping.h"
#include "support/EnumScopeTest.h"

namespace agentclientlib {
namespace enum_scope_test {
namespace {

using testing::CEnumScopeTest;
using ParsingError = internal::dto::ParsingError;

class EnumScopeTest : public CEnumScopeTest {
protected:
    // Each call asks the client's enums scope for the sort-type scope again; a test that must keep
    // one instance, as the login test does, holds the returned pointer itself.
    std::shared_ptr<CRestDbSortTypeScope> Sort() { return Client().GetEnumsScope()->GetDbSortTypeScope(); }

    // Error records whose text is exactly `text`.
    std::size_t ErrorRecords(const std::string& text) {
        // Counts only Error records whose whole text matches, so a message logged once when an
        // error is built and once by a twin gives 2, while longer texts that contain it are not
        // counted.
        std::size_t count = 0;
        for (const auto& line : Log()->Lines())
            if (line.level == ELogLevel::Error && line.text == text) ++count;
        return count;
    }
};

// Each row pairs the exact target the fake agent answers on, the JSON body it returns, and the
// scope call that should hit it.
TEST_F(EnumScopeTest, EachCallSendsItsPathWithTheBearerToken) {
    struct SRow {
        std::string target;
        std::string answer;
        std::function<std::string()> call;
    };
    const std::vector<SRow> rows = {
        {"/enums/db-sort-type/Off/to-user-friendly-str", R"("No order")",
         [&] { return Sort()->ToUserFriendlyStr(EDbSortType::Off); }},
        {"/enums/db-sort-type/Asc/to-str", R"("asc")", [&] { return Sort()->ToStr(EDbSortType::Asc); }},
        {"/enums/db-sort-type/Desc/to-str", R"("desc")", [&] { return Sort()->ToStr(EDbSortType::Desc); }},
        {"/enums/db-sort-type/Asc/from-str", R"("Desc")",
         [&] { return std::to_string(static_cast<int>(Sort()->FromStr("Asc"))); }},
        {"/enums/user-profile-element/WholeUserProfile/to-user-friendly-str", R"("Whole profile")",
         [&] {
             // The user-profile scope's ToStr goes to the to-user-friendly-str path, as both of
             // its row targets show.
             return Client().GetEnumsScope()->GetUserProfileElementScope()->ToStr(
                 EUserProfileElement::WholeUserProfile);
         }},
        {"/enums/user-profile-element/Desktop/to-user-friendly-str", R"("Desktop")",
         [&] { return Client().GetEnumsScope()->GetUserProfileElementScope()->ToStr(EUserProfileElement::Desktop); }},
    };
    // Each entry matches the row at the same index; the FromStr row prints the enum as its
    // integer, so the answer "Desc" shows up as "2".
    const std::vector<std::string> expected = {"No order", "asc", "desc", "2", "Whole profile", "Desktop"};
    for (std::size_t i = 0; i < rows.size(); ++i) {
        // Forget drops the requests recorded so far, so that ExpectOnlyRequest sees just this
        // row's single GET and not one left over from an earlier row.
        Forget();
        AnswerText("GET", rows[i].target, 200, rows[i].answer);
        EXPECT_EQ(rows[i].call(), expected[i]) << rows[i].target;
        ExpectOnlyRequest("GET", rows[i].target);
    }
}

// The sort text goes into another request's query later: it must come out exactly as the
// backup agent wrote it, escapes resolved and nothing else changed.
TEST_F(EnumScopeTest, TextAnswerIsHandedOutUnchanged) {
    AnswerText("GET", "/enums/db-sort-type/Desc/to-str", 200, R"("created desc&x=1 \"q\" \u00e9\n")");
    EXPECT_EQ(Sort()->ToStr(EDbSortType::Desc), "created desc&x=1 \"q\" \xC3\xA9\n");
    // An empty JSON string is a valid answer: the twin returns true and overwrites "old" with "",
    // which sets it apart from a failure, where the out-value is left alone.
    AnswerText("GET", "/enums/db-sort-type/Desc/to-str", 200, R"("")");
    std::string out = "old";
    EXPECT_TRUE(Sort()->ToStr(EDbSortType::Desc, out));
    EXPECT_EQ(out, "");
}

TEST_F(EnumScopeTest, ANewLoginsTokenIsUsedAtOnce) {
    // The scope is fetched once and reused after Login, so the check below shows that the token is
    // looked up at request time and not stored when the scope was made.
    const auto scope = Sort();
    AnswerText("GET", "/enums/db-sort-type/Asc/to-str", 200, R"("a")");
    scope->ToStr(EDbSortType::Asc);
    ExpectOnlyRequest("GET", "/enums/db-sort-type/Asc/to-str");

    Client().Login();
    // Reads the token the fake agent issued for this client's session; the ASSERT_NE makes sure
    // the login really changed it, or the final check could pass on the old token.
    const std::string newToken = Agent().State()["sessions"][Client().GetSessionId()]["token"];
    ASSERT_NE(newToken, Token());
    Forget();
    AnswerText("GET", "/enums/db-sort-type/Asc/to-str", 200, R"("a")");
    scope->ToStr(EDbSortType::Asc);
    ExpectRequest(OnlyRequest(), "GET", "/enums/db-sort-type/Asc/to-str", newToken);
}

TEST_F(EnumScopeTest, TextPathValueStaysOnePercentEncodedSegment) {
    // Each pair is the input text and the single path segment it must become: space, "/", "%",
    // "?", "#" and "&" are percent-encoded, "-._~" and letters stay as they are, and each UTF-8
    // byte becomes its own %XX.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"a b/c", "a%20b%2Fc"}, {"Asc", "Asc"}, {"50%?#&", "50%25%3F%23%26"}, {"-._~", "-._~"}, {"\xC3\xA9", "%C3%A9"},
    };
    for (const auto& [text, segment] : cases) {
        Forget();
        const std::string path = "/enums/db-sort-type/" + segment + "/from-str";
        // The fake agent answers only the encoded path, so a wrong encoding makes the call fail
        // rather than return Asc.
        AnswerText("GET", path, 200, R"("Asc")");
        EXPECT_EQ(Sort()->FromStr(text), EDbSortType::Asc) << text;
        ExpectOnlyRequest("GET", path);
    }
    // A NUL byte would cut the path short: refused before anything is sent.
    Forget();
    // The length argument keeps the NUL inside a four-byte string; a plain literal would end at
    // the NUL and never reach the check.
    EXPECT_THROW(Sort()->FromStr(std::string("As\0c", 4)), std::invalid_argument);
    EXPECT_TRUE(Sent().empty());
}

TEST_F(EnumScopeTest, EnumAnswerIsReadThroughTheConverter) {
    // The input stays "x" in every round, so the only thing that varies is the answer text that
    // the converter reads.
    const std::string path = "/enums/db-sort-type/x/from-str";
    for (const auto& [answer, value] :
         {std::pair{R"("Off")", EDbSortType::Off}, std::pair{R"("Asc")", EDbSortType::Asc},
          std::pair{R"("Desc")", EDbSortType::Desc}}) {
        AnswerText("GET", path, 200, answer);
        EXPECT_EQ(Sort()->FromStr("x"), value) << answer;
    }
}

// Every body that does not read as the call's answer, for a text and an enum answer.
TEST_F(EnumScopeTest, UnreadableAnswersAreParsingErrors) {
    // None of these is a complete JSON string: null, an empty body, a number, an object, an array,
    // an unterminated string and a boolean.
    const std::vector<std::string> bodies = {"null", "", "5", "{}", "[\"Asc\"]", "\"Asc", "true"};
    for (const auto& body : bodies) {
        AnswerText("GET", "/enums/db-sort-type/Asc/to-str", 200, body);
        EXPECT_THROW(Sort()->ToStr(EDbSortType::Asc), ParsingError) << body;
    }
    // "desc" fails even though "Desc" is accepted, so the name match is case-sensitive; "Nope" has
    // no match, and a number is not read as an enum.
    for (const auto& body : {std::string("null"), std::string("\"desc\""), std::string("\"Nope\""), std::string("1")}) {
        AnswerText("GET", "/enums/db-sort-type/x/from-str", 200, body);
        EXPECT_THROW(Sort()->FromStr("x"), ParsingError) << body;
    }
}

TEST_F(EnumScopeTest, OnlyStatus200Succeeds) {
    // 201 and 204 are refused too, even though they are success codes in HTTP.
    for (int status : {201, 204, 400, 404, 500}) {
        AnswerText("GET", "/enums/db-sort-type/Asc/to-str", status, R"("asc")");
        try {
            Sort()->ToStr(EDbSortType::Asc);
            ADD_FAILURE() << status << " accepted";
        } catch (const exc::CRestServerError& e) {
            // The thrown error carries the HTTP status as its code value.
            EXPECT_EQ(e.code().value(), status);
        }
    }
}

// A twin logs the failure (a server error then stands twice in the log: once when it is
// built, once by the twin), leaves its out-value alone and answers false.
TEST_F(EnumScopeTest, TwinsLogAndLeaveTheirOutValueAlone) {
    // The JSON body's "message" becomes the error text that ErrorRecords counts below.
    Answer("GET", "/enums/db-sort-type/Asc/to-str", 404, {{"type", "NotFound"}, {"message", "no such enum"}});
    std::string text = "kept";
    EXPECT_FALSE(Sort()->ToStr(EDbSortType::Asc, text));
    EXPECT_EQ(text, "kept");
    EXPECT_EQ(ErrorRecords("no such enum"), 2u);

    Log()->Clear();
    // A null text answer is a parsing failure; unlike the 404 above, it leaves exactly one Error
    // record.
    AnswerText("GET", "/enums/db-sort-type/Off/to-user-friendly-str", 200, "null");
    EXPECT_FALSE(Sort()->ToUserFriendlyStr(EDbSortType::Off, text));
    EXPECT_EQ(text, "kept");
    ASSERT_EQ(Log()->Lines().size(), 1u);
    EXPECT_EQ(Log()->Lines()[0].level, ELogLevel::Error);

    Log()->Clear();
    // The answer "_number" is read as the enum's count member, which the converter refuses as
    // value 3; the twin logs that message once and leaves order at Desc.
    AnswerText("GET", "/enums/db-sort-type/x/from-str", 200, R"("_number")");
    EDbSortType order = EDbSortType::Desc;
    EXPECT_FALSE(Sort()->FromStr("x", order));
    EXPECT_EQ(order, EDbSortType::Desc);
    EXPECT_EQ(Log()->Count("Unsupported DB sorting type: [3]."), 1u);

    // On success the twin does write: order changes from Desc to Off.
    AnswerText("GET", "/enums/db-sort-type/x/from-str", 200, R"("Off")");
    EXPECT_TRUE(Sort()->FromStr("x", order));
    EXPECT_EQ(order, EDbSortType::Off);
}

// Each instance runs one SEnumRefusalRow through CheckRefused from the shared support fixture.
class EnumRefusalTest : public testing::CEnumRefusalTest {};

TEST_P(EnumRefusalTest, IsRefused) { CheckRefused(); }

// Sort-type traces carry no number, while the user-profile trace built below includes the refused
// value.
const std::string kSortTrace = "Failed to convert DB sorting type from inner to DTO type.";
std::string Profile(int n) { return "Unsupported user profile element: [" + std::to_string(n) + "]."; }
std::string ProfileTrace(int n) {
    return "Failed to convert user profile element [" + std::to_string(n) + "] from inner to DTO type.";
}

// A value without a wire name sends nothing; the count member answered is refused.
const std::vector<testing::SEnumRefusalRow> kRefusals = {
    {"DbSortType_ToStr_3", [](auto& h) { h.GetDbSortTypeScope()->ToStr(static_cast<EDbSortType>(3)); },
     "Unsupported DB sorting type: [3].", kSortTrace},
    {"DbSortType_ToUserFriendlyStr_minus1",
     [](auto& h) { h.GetDbSortTypeScope()->ToUserFriendlyStr(static_cast<EDbSortType>(-1)); },
     "Unsupported DB sorting type: [-1].", kSortTrace},
    {"UserProfileElement_0",
     [](auto& h) { h.GetUserProfileElementScope()->ToStr(static_cast<EUserProfileElement>(0)); }, Profile(0),
     ProfileTrace(0), "",
     testing::KeepsOut<std::string>("kept",
                                    [](auto& h, auto& out) {
                                        // This twin starts from "kept" and is called with the same
                                        // refused value; the out-string must come back unchanged.
                                        // The empty field before it is what the rows that send
                                        // nothing carry; the count row puts the path it is
                                        // answered on there instead.
                                        return h.GetUserProfileElementScope()->ToStr(
                                            static_cast<EUserProfileElement>(0), out);
                                    })},
    {"UserProfileElement_513",
     [](auto& h) { h.GetUserProfileElementScope()->ToStr(static_cast<EUserProfileElement>(0x201)); }, Profile(0x201),
     ProfileTrace(0x201)},
    {"UserProfileElement_6",
     [](auto& h) { h.GetUserProfileElementScope()->ToStr(static_cast<EUserProfileElement>(6)); }, Profile(6),
     ProfileTrace(6)},
    {"DbSortType_CountAnswer", [](auto& h) { h.GetDbSortTypeScope()->FromStr("x"); },
     "Unsupported DB sorting type: [3].", "Failed to convert DB sorting type from DTO to inner type.",
     "/enums/db-sort-type/x/from-str"},
};

// RowName turns each row's first field into the test name, such as UserProfileElement_513.
INSTANTIATE_TEST_SUITE_P(Refusals, EnumRefusalTest, ::testing::ValuesIn(kRefusals), testing::RowName);

}  // namespace
}  // namespace enum_scope_test
}  // namespace agentclientlib

/*
 * Checks how MakeRestServerError turns an HTTP status and an answer body into a CRestServerError,
 * and what it logs, with one table row for each body shape. It then checks the pointer and reverse
 * DTO conversions. A body that reads as an error object gives exactly one Error log line, and the
 * rows expect that line to equal what(). A body that can't be read gives two lines, the first a
 * parse-failure notice, and the raw body becomes the message. An empty body instead takes the
 * fallback text for its status class: the rows show "Success" for 2xx, "Unknown HTTP error" for
 * 3xx, "Client error" for 4xx and "Server error" for 5xx.
 */
#include "internal/RestServerError.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "support/CapturingLogWriter.h"

namespace agentclientlib::internal {
namespace rest_server_error_test {
namespace {

using agentclientlib::testing::CCapturingLogWriter;

// The expected type and stack trace are C strings compared against the error's text. logLines is 1
// for a readable error object and 2 when parsing failed first.
struct SAnswerRow {
    const char* name;
    int status;
    std::string body;
    const char* type;
    std::string message;
    const char* stackTrace;
    std::size_t logLines;
};

// Names the row in test listings instead of dumping its bytes.
void PrintTo(const SAnswerRow& row, std::ostream* os) { *os << row.name; }

class MakeRestServerErrorTest : public ::testing::TestWithParam<SAnswerRow> {};

TEST_P(MakeRestServerErrorTest, BuildsTheErrorAndLogsIt) {
    const SAnswerRow& row = GetParam();
    auto writer = std::make_shared<CCapturingLogWriter>();
    const CLogger logger(writer);

    const exc::CRestServerError error = MakeRestServerError(row.status, row.body, {}, &logger);

    EXPECT_EQ(error.GetType(), row.type);
    // HasType is expected exactly when the row's type is non-empty, so each row with "" also
    // checks the untyped case.
    EXPECT_EQ(error.HasType(), *row.type != '\0');
    EXPECT_EQ(error.GetMessage(), row.message);
    EXPECT_EQ(error.GetStackTrace(), row.stackTrace);
    EXPECT_EQ(error.code().value(), row.status);
    // Error categories are compared by address because std::error_category objects are singletons
    // compared by identity.
    EXPECT_EQ(&error.code().category(), &exc::GetHttpErrorCategory());

    ASSERT_EQ(writer->lines.size(), row.logLines);
    for (const auto& line : writer->lines) EXPECT_EQ(line.level, ELogLevel::Error);
    // rfind with position 0 returns 0 only when the text starts with the notice, so this is a
    // prefix test.
    if (row.logLines == 2) {
        EXPECT_EQ(writer->lines[0].text.rfind("Failed to process error response from server.\n", 0), 0u)
            << writer->lines[0].text;
    }
    // In both the one-line and the two-line case, the last log line must match what() exactly, so
    // the log and the exception can't drift apart.
    EXPECT_EQ(writer->lines.back().text, error.what());
}

// The name generator uses row.name, so the listings show for example typed_conflict. A non-string
// message such as 5 makes the whole body unreadable, and a body with an embedded NUL is kept as
// all 3 bytes.
INSTANTIATE_TEST_SUITE_P(
    Answers, MakeRestServerErrorTest,
    ::testing::Values(SAnswerRow{"typed_conflict", 409, R"({"type":"JobIsRunning","message":"M","stackTrace":""})",
                                 "JobIsRunning", "M", "", 1},
                      SAnswerRow{"with_server_trace", 500, R"({"type":"X","message":"M","stackTrace":"a\nb"})", "X",
                                 "M", "a\nb", 1},
                      SAnswerRow{"unknown_keys_ignored", 400, R"({"code":3,"message":"bad"})", "", "bad", "", 1},
                      SAnswerRow{"null_fields_read_empty", 403, R"({"type":null,"message":null,"stackTrace":null})", "",
                                 "Client error", "", 1},
                      SAnswerRow{"empty_object_server", 500, "{}", "", "Server error", "", 1},
                      SAnswerRow{"empty_object_success_class", 204, "{}", "", "Success", "", 1},
                      SAnswerRow{"empty_object_redirect", 302, "{}", "", "Unknown HTTP error", "", 1},
                      SAnswerRow{"plain_text_body", 500, "gateway exploded", "", "gateway exploded", "", 2},
                      SAnswerRow{"empty_body", 404, "", "", "Client error", "", 2},
                      SAnswerRow{"json_null_body", 502, "null", "", "null", "", 2},
                      SAnswerRow{"wrong_field_type", 500, R"({"message":5})", "", R"({"message":5})", "", 2},
                      SAnswerRow{"json_list_body", 500, "[1]", "", "[1]", "", 2},
                      SAnswerRow{"body_with_nul", 500, std::string("a\0b", 3), "", std::string("a\0b", 3), "", 2}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(RestServerErrorDto, PtrAndBackToDto) {
    // A null DTO gives a null pointer rather than an error object.
    EXPECT_EQ(MakeRestServerErrorPtr(nullptr, 500), nullptr);

    auto dto = std::make_shared<dto::CRestServerErrorDto>();
    dto->type = std::nullopt;
    // An empty message is treated like a missing one, so status 500 falls back to "Server error".
    dto->message = std::string();
    const auto error = MakeRestServerErrorPtr(dto, 500);
    ASSERT_NE(error, nullptr);
    EXPECT_EQ(error->GetMessage(), "Server error");
    EXPECT_FALSE(error->HasType());

    // The type holds a NUL at byte 1, and the DTO is expected to carry only the part before it,
    // "T".
    const exc::CRestServerError withNul(std::string("T\0x", 3), "M", 409, "S");
    const auto back = RestServerErrorToDto(withNul);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->type, "T");
    EXPECT_EQ(back->message, "M");
    EXPECT_EQ(back->stackTrace, "S");
    EXPECT_EQ(RestServerErrorToDto(exc::CRestServerError("", "", 500, ""))->type, std::string())
        << "an empty type is the empty text, not null";
}

}  // namespace
}  // namespace rest_server_error_test
}  // namespace agentclientlib::internal

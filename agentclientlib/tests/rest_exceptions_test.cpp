/*
 * Checks the HTTP error category and the library's exception types. A status maps to a text and a
 * class (0 for 2xx, 1 for 4xx, 2 for 5xx, 3 for anything else), and a code of the category
 * compares equal only to a condition of its own class. CRestApiException builds what() from its
 * message and its trace, which AddMessage and AddTrace extend. RethrowWithTrace wraps a caught
 * exception and appends "--tr:" lines, and CutTrace strips such lines out again.
 */
#include "agentclientlib/exc/RestExceptions.h"

#include <gtest/gtest.h>

#include <new>
#include <stdexcept>
#include <string>

namespace rest_exceptions_test {
namespace exc = agentclientlib::exc;

namespace {

// ---- HTTP category ----------------------------------------------------------------

struct SStatusRow {
    int status;
    const char* message;
    // Class number the category gives the status: 0 success, 1 client error, 2 server error, 3
    // unknown, as the rows and HttpStatusClassText show.
    int statusClass;
};

// Names the row in test listings instead of dumping its bytes.
void PrintTo(const SStatusRow& row, std::ostream* os) { *os << row.status; }

class HttpCategoryTest : public ::testing::TestWithParam<SStatusRow> {};

TEST_P(HttpCategoryTest, MessageAndConditionFollowTheStatus) {
    const SStatusRow& row = GetParam();
    const auto& category = exc::GetHttpErrorCategory();
    // Listed statuses have their own text (200 gives "OK"); others in a known range get their
    // class prefix, as in "Success: 201", and those outside every range get "Unknown HTTP error:
    // N".
    EXPECT_EQ(category.message(row.status), row.message);
    const std::error_condition condition = category.default_error_condition(row.status);
    EXPECT_EQ(condition.value(), row.statusClass);
    EXPECT_EQ(&condition.category(), &category);
    // GetHttpStatusClass must agree with the class in the default condition.
    EXPECT_EQ(static_cast<int>(exc::GetHttpStatusClass(row.status)), row.statusClass);
    // A code of this category matches its own class and no other.
    const std::error_code code(row.status, category);
    // equivalent is asked about every class 0..3, so 404, for example, must match class 1 and fail
    // 0, 2 and 3.
    for (int cls = 0; cls <= 3; ++cls) EXPECT_EQ(category.equivalent(code, cls), cls == row.statusClass) << cls;
}

INSTANTIATE_TEST_SUITE_P(
    Statuses, HttpCategoryTest,
    ::testing::Values(SStatusRow{200, "OK", 0}, SStatusRow{201, "Success: 201", 0}, SStatusRow{204, "Success: 204", 0},
                      SStatusRow{299, "Success: 299", 0}, SStatusRow{100, "Unknown HTTP error: 100", 3},
                      SStatusRow{302, "Unknown HTTP error: 302", 3}, SStatusRow{399, "Unknown HTTP error: 399", 3},
                      SStatusRow{400, "400 Bad Request", 1}, SStatusRow{401, "401 Unauthorized", 1},
                      SStatusRow{403, "403 Forbidden", 1}, SStatusRow{404, "404 Not Found", 1},
                      SStatusRow{405, "405 Method Not Allowed", 1}, SStatusRow{408, "408 Request Timeout", 1},
                      SStatusRow{409, "409 Conflict", 1}, SStatusRow{410, "410 Gone", 1},
                      SStatusRow{412, "412 Precondition Failed", 1}, SStatusRow{418, "Client error: 418", 1},
                      SStatusRow{426, "426 Upgrade Required", 1}, SStatusRow{499, "Client error: 499", 1},
                      SStatusRow{500, "500 Internal Server Error", 2}, SStatusRow{501, "501 Not Implemented", 2},
                      SStatusRow{502, "Server error: 502", 2}, SStatusRow{503, "503 Service Unavailable", 2},
                      SStatusRow{599, "Server error: 599", 2}, SStatusRow{600, "Unknown HTTP error: 600", 3},
                      SStatusRow{0, "Unknown HTTP error: 0", 3}, SStatusRow{-1, "Unknown HTTP error: -1", 3}),
    [](const auto& info) {
        // Test names may hold only letters, digits and underscores, so -1 becomes "minus1" and 404
        // becomes "s404".
        const int s = info.param.status;
        return s < 0 ? "minus" + std::to_string(-s) : "s" + std::to_string(s);
    });

TEST(HttpCategory, IsOneNamedInstanceAndIgnoresForeignCodes) {
    const auto& category = exc::GetHttpErrorCategory();
    EXPECT_STREQ(category.name(), "http");
    EXPECT_EQ(&category, &exc::GetHttpErrorCategory());
    // A 404 in the generic category is not a client error here: equivalent looks at the code's
    // category, not only its value.
    EXPECT_FALSE(category.equivalent(std::error_code(404, std::generic_category()), 1));
    // The standard comparison goes through the same rule.
    EXPECT_TRUE(std::error_code(404, category) == std::error_condition(1, category));
    EXPECT_FALSE(std::error_code(404, category) == std::error_condition(2, category));
    const exc::CHttpException a("a", 404, "");
    const exc::CHttpException b("b", 500, "");
    // Exceptions with different statuses share the one http category object.
    EXPECT_EQ(a.code().category(), b.code().category());
    EXPECT_EQ(a.code().value(), 404);
}

TEST(HttpCategory, ClassTexts) {
    // Gives only the class name without the status: 250 is "Success", and 301, outside the named
    // classes, is "Unknown HTTP error".
    EXPECT_EQ(exc::HttpStatusClassText(250), "Success");
    EXPECT_EQ(exc::HttpStatusClassText(404), "Client error");
    EXPECT_EQ(exc::HttpStatusClassText(503), "Server error");
    EXPECT_EQ(exc::HttpStatusClassText(301), "Unknown HTTP error");
}

// ---- what-text --------------------------------------------------------------------

struct SWhatRow {
    const char* name;
    const char* message;
    const char* stackTrace;
    // Expected what(): message and trace joined by "\n", or whichever of them is non-empty on its
    // own.
    const char* what;
};

// Names the row in test listings instead of dumping its bytes.
void PrintTo(const SWhatRow& row, std::ostream* os) { *os << row.name; }

class WhatTextTest : public ::testing::TestWithParam<SWhatRow> {};

TEST_P(WhatTextTest, ComposedFromMessageAndTrace) {
    const SWhatRow& row = GetParam();
    // Code 0 in the generic category, so only the two texts decide what().
    const exc::CRestApiException e(row.message, row.stackTrace, 0, std::generic_category());
    EXPECT_STREQ(e.what(), row.what);
    EXPECT_EQ(e.GetMessage(), row.message);
    EXPECT_EQ(e.GetStackTrace(), row.stackTrace);
}

INSTANTIATE_TEST_SUITE_P(Rule, WhatTextTest,
                         ::testing::Values(SWhatRow{"both_empty", "", "", ""}, SWhatRow{"message_only", "M", "", "M"},
                                           SWhatRow{"trace_only_has_no_leading_lf", "", "S1\nS2", "S1\nS2"},
                                           SWhatRow{"both", "M", "S1\nS2", "M\nS1\nS2"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(RestApiException, AddedLinesRecomposeTheWhatText) {
    exc::CRestApiException e("", "", 0, std::generic_category());
    e.AddTrace("first");
    // AddTrace puts "--tr:" before its line, and on an empty text adds no leading "\n".
    EXPECT_STREQ(e.what(), "--tr:first");
    e.AddMessage("plain");
    EXPECT_STREQ(e.what(), "--tr:first\nplain");

    exc::CRestApiException m("M", "", 0, std::generic_category());
    m.AddMessage("plain");
    m.AddTrace("x");
    // Lines stay in the order they were added, message and trace lines alike, while GetMessage
    // still gives only the first message "M".
    EXPECT_STREQ(m.what(), "M\nplain\n--tr:x");
    EXPECT_EQ(m.GetMessage(), "M");
}

TEST(RestServerError, CopyKeepsEverything) {
    exc::CRestServerError original("JobIsRunning", "busy", 409, "at server");
    original.AddTrace("layer");
    const exc::CRestServerError copy = original;
    EXPECT_EQ(copy.GetType(), "JobIsRunning");
    EXPECT_TRUE(copy.HasType());
    EXPECT_TRUE(copy.IsType("JobIsRunning"));
    // IsType compares case-sensitively.
    EXPECT_FALSE(copy.IsType("jobisrunning"));
    EXPECT_EQ(copy.code().value(), 409);
    EXPECT_EQ(&copy.code().category(), &exc::GetHttpErrorCategory());
    EXPECT_STREQ(copy.what(), "busy\nat server\n--tr:layer");
    // An empty type means HasType is false.
    EXPECT_FALSE(exc::CRestServerError("", "m", 500, "").HasType());
}

// ---- RethrowWithTrace -------------------------------------------------------------

template <class Thrower>
void CatchAndRethrow(Thrower thrower, const std::string& message, int line) {
    // Catches whatever thrower raises and passes it to RethrowWithTrace with true first, file
    // "unit.cpp" and function "void f()", so each test sets only the message and the line.
    try {
        thrower();
    } catch (const std::exception& e) {
        exc::RethrowWithTrace(true, e, message, "unit.cpp", line, "void f()");
    }
}

TEST(RethrowWithTrace, LibraryExceptionKeepsDynamicTypeAndGainsTwoLines) {
    try {
        CatchAndRethrow([] { throw exc::CRestServerError("Conflict", "M", 409, "S"); }, "M1", 7);
        FAIL() << "nothing thrown";
    } catch (const exc::CRestServerError& e) {
        EXPECT_EQ(e.GetType(), "Conflict");
        EXPECT_EQ(e.code().value(), 409);
        EXPECT_EQ(&e.code().category(), &exc::GetHttpErrorCategory());
        EXPECT_EQ(e.GetMessage(), "M");
        // The message stays as it was, and two trace lines are appended: the given message, then
        // the FormatLocation text built from function, file and line.
        EXPECT_EQ(e.GetStackTrace(), "S\n--tr:M1\n--tr:in void f() at unit.cpp:7");
        EXPECT_STREQ(e.what(), "M\nS\n--tr:M1\n--tr:in void f() at unit.cpp:7");
    }
}

TEST(RethrowWithTrace, ForeignExceptionBecomesRestApiExceptionAndLayersStack) {
    try {
        try {
            // The inner call turns the runtime_error into a CRestApiException; the outer
            // RethrowWithTrace then sees a library exception and only appends its own two lines.
            CatchAndRethrow([] { throw std::runtime_error("T"); }, "M1", 1);
        } catch (const std::exception& e) {
            exc::RethrowWithTrace(true, e, "M2", "outer.cpp", 2, "void g()");
        }
        FAIL() << "nothing thrown";
    } catch (const exc::CHttpException&) {
        FAIL() << "a foreign exception must not become an HTTP exception";
    } catch (const exc::CRestApiException& e) {
        // The foreign exception's what() becomes the message, with code 0 in the generic category.
        EXPECT_EQ(e.code().value(), 0);
        EXPECT_EQ(&e.code().category(), &std::generic_category());
        EXPECT_EQ(e.GetMessage(), "T");
        EXPECT_STREQ(e.what(), "T\n--tr:M1\n--tr:in void f() at unit.cpp:1\n--tr:M2\n--tr:in void g() at outer.cpp:2");
    }
}

TEST(RethrowWithTrace, BadAllocKeepsItsText) {
    // Read from a fresh bad_alloc, because the standard does not fix its text.
    const std::string allocText = std::bad_alloc().what();
    try {
        CatchAndRethrow([] { throw std::bad_alloc(); }, "M", 3);
        FAIL() << "nothing thrown";
    } catch (const exc::CRestApiException& e) {
        EXPECT_EQ(e.GetMessage(), allocText);
        EXPECT_EQ(e.code(), std::error_code(0, std::generic_category()));
    }
}

TEST(RethrowWithTrace, PlainMessageWhenNotAsTrace) {
    try {
        try {
            throw exc::CRestApiException("", "", 0, std::generic_category());
        } catch (const std::exception& e) {
            // With false first, the message "note" is added as a plain line, while the location
            // line still gets "--tr:".
            exc::RethrowWithTrace(false, e, "note", "u.cpp", 9, "h");
        }
    } catch (const exc::CRestApiException& e) {
        EXPECT_STREQ(e.what(), "note\n--tr:in h at u.cpp:9");
    }
}

TEST(RethrowWithTrace, MacroNamesTheCatchingFunctionAndFile) {
    try {
        try {
            throw std::runtime_error("inner");
        } catch (const std::exception& e) {
            AGENTCLIENTLIB_RETHROW_WITH_TRACE(e, "Failed to do it.");
        }
    } catch (const exc::CRestApiException& e) {
        const std::string trace = e.GetStackTrace();
        // Only substrings are checked, because the function and file texts the macro records are
        // not fixed here beyond the test's name and the file's name.
        EXPECT_EQ(trace.rfind("--tr:Failed to do it.\n--tr:in ", 0), 0u) << trace;
        EXPECT_NE(trace.find("MacroNamesTheCatchingFunctionAndFile"), std::string::npos) << trace;
        EXPECT_NE(trace.find("rest_exceptions_test.cpp:"), std::string::npos) << trace;
    }
}

TEST(FormatLocation, Layout) {
    EXPECT_EQ(exc::FormatLocation("a/b.cpp", 112, "std::string X::Y() const"),
              "in std::string X::Y() const at a/b.cpp:112");
}

// ---- CutTrace ---------------------------------------------------------------------

struct SCutRow {
    const char* name;
    const char* input;
    const char* output;
};

// Names the row in test listings instead of dumping its bytes.
void PrintTo(const SCutRow& row, std::ostream* os) { *os << row.name; }

class CutTraceTest : public ::testing::TestWithParam<SCutRow> {};

// CutTrace removes every line that contains "--tr:" anywhere, drops one final "\n", and keeps
// empty lines and "\r": "A\n\n--tr:x\n\nB" keeps A, "", "", B and gives "A\n\n\nB".
TEST_P(CutTraceTest, RemovesTraceLines) { EXPECT_EQ(exc::CutTrace(GetParam().input), GetParam().output); }

// The last row shows CutTrace recovering the message from a what() text that RethrowWithTrace
// built.
INSTANTIATE_TEST_SUITE_P(
    Texts, CutTraceTest,
    ::testing::Values(SCutRow{"no_trace_unchanged", "A\nB", "A\nB"}, SCutRow{"middle_trace", "A\n--tr:X\nB", "A\nB"},
                      SCutRow{"marker_inside_line", "A\nsee --tr:X here\nB", "A\nB"},
                      SCutRow{"final_lf_dropped", "A\nB\n", "A\nB"},
                      SCutRow{"empty_lines_between_stay", "A\n\n--tr:x\n\nB", "A\n\n\nB"},
                      SCutRow{"only_trace", "--tr:a\n--tr:b", ""}, SCutRow{"empty", "", ""},
                      SCutRow{"cr_stays", "A\r\n--tr:x\r\nB", "A\r\nB"},
                      SCutRow{"what_text_of_wrapped_error", "T\n--tr:M1\n--tr:in f at u.cpp:1", "T"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace rest_exceptions_test

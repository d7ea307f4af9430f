// The calendar enum scopes (days, months, weeks of the month, week-day numbers, schedule
// types, GFS flags) against the fake backup agent: every call, then the text sets, the
// one-byte values, the schedule's unknown type and the traced GFS calls.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "agentclientlib/exc/RestExceptions.h"
#include "internal/dto/DtoMapping.h"
#include "support/EnumScopeTest.h"

namespace agentclientlib {
namespace enum_calendar_scopes_test {
namespace {

using testing::CEnumScopeTableTest;
using testing::KeepsOut;
using testing::Row;
using testing::SEnumCallRow;
using testing::SEnumRefusalRow;
using testing::Twin;
using ParsingError = internal::dto::ParsingError;

class CalendarEnumScopesTest : public CEnumScopeTableTest {};

// A twin row's expected text is the returned bool, a colon, then the out-value. For example,
// FromStr("Thu", out) answered with "Thursday" gives true:4. The paths show that a space in the
// argument is percent-encoded ("Mid week" becomes Mid%20week).
TEST_P(CalendarEnumScopesTest, SendsItsTargetAndReadsTheAnswer) { CheckRow(GetParam()); }

// clang-format off
const std::vector<SEnumCallRow> kRows = {
    // day of week
    Row("DayOfWeek_ToLongStr", "/enums/day-of-week/Monday/to-long-str", R"("Monday")",
        [](auto& h) { return h.GetDayOfWeekScope()->ToLongStr(EDayOfWeek::Monday); }, R"("Monday")"),
    Row("DayOfWeek_ToLongStr_Twin", "/enums/day-of-week/Sunday/to-long-str", R"("Sunday")",
        Twin<std::string>([](auto& h, auto& out) { return h.GetDayOfWeekScope()->ToLongStr(EDayOfWeek::Sunday, out); }),
        R"(true:"Sunday")"),
    Row("DayOfWeek_ToShortStr", "/enums/day-of-week/Saturday/to-short-str", R"("Sat")",
        [](auto& h) { return h.GetDayOfWeekScope()->ToShortStr(EDayOfWeek::Saturday); }, R"("Sat")"),
    Row("DayOfWeek_ToShortStr_Twin", "/enums/day-of-week/Friday/to-short-str", R"("Fri")",
        Twin<std::string>([](auto& h, auto& out) { return h.GetDayOfWeekScope()->ToShortStr(EDayOfWeek::Friday, out); }),
        R"(true:"Fri")"),
    Row("DayOfWeek_FromStr", "/enums/day-of-week/Mid%20week/from-str", R"("Wednesday")",
        [](auto& h) { return h.GetDayOfWeekScope()->FromStr("Mid week"); }, "3"),
    Row("DayOfWeek_FromStr_Twin", "/enums/day-of-week/Thu/from-str", R"("Thursday")",
        Twin<EDayOfWeek>([](auto& h, auto& out) { return h.GetDayOfWeekScope()->FromStr("Thu", out); }), "true:4"),
    Row("DayOfWeek_GetLongStrSet", "/enums/day-of-week/long-str-set", R"(["Sunday","Monday"])",
        [](auto& h) { return h.GetDayOfWeekScope()->GetLongStrSet(); }, R"(["Sunday","Monday"])"),
    Row("DayOfWeek_GetShortStrSet", "/enums/day-of-week/short-str-set", R"(["Su","Mo",null])",
        [](auto& h) { return h.GetDayOfWeekScope()->GetShortStrSet(); }, R"(["Su","Mo",""])"),
    // month
    Row("Month_ToLongStr", "/enums/month/March/to-long-str", R"("March")",
        [](auto& h) { return h.GetMonthScope()->ToLongStr(EMonth::March); }, R"("March")"),
    Row("Month_ToLongStr_Twin", "/enums/month/January/to-long-str", R"("January")",
        Twin<std::string>([](auto& h, auto& out) { return h.GetMonthScope()->ToLongStr(EMonth::January, out); }),
        R"(true:"January")"),
    Row("Month_ToShortStr", "/enums/month/December/to-short-str", R"("Dec")",
        [](auto& h) { return h.GetMonthScope()->ToShortStr(EMonth::December); }, R"("Dec")"),
    Row("Month_ToShortStr_Twin", "/enums/month/May/to-short-str", R"("May")",
        Twin<std::string>([](auto& h, auto& out) { return h.GetMonthScope()->ToShortStr(EMonth::May, out); }),
        R"(true:"May")"),
    Row("Month_FromStr", "/enums/month/Sep./from-str", R"("September")",
        [](auto& h) { return h.GetMonthScope()->FromStr("Sep."); }, "9"),
    Row("Month_FromStr_Twin", "/enums/month/oct/from-str", R"("October")",
        Twin<EMonth>([](auto& h, auto& out) { return h.GetMonthScope()->FromStr("oct", out); }), "true:10"),
    Row("Month_GetLongStrSet", "/enums/month/long-str-set", R"(["January","February"])",
        [](auto& h) { return h.GetMonthScope()->GetLongStrSet(); }, R"(["January","February"])"),
    Row("Month_GetShortStrSet", "/enums/month/short-str-set", R"(["Jan","Feb"])",
        [](auto& h) { return h.GetMonthScope()->GetShortStrSet(); }, R"(["Jan","Feb"])"),
    // week of the month
    Row("SennightOfMonth_ToLongStr", "/enums/sennight-of-month/Last/to-long-str", R"("Last week")",
        [](auto& h) { return h.GetSennightOfMonthScope()->ToLongStr(ESennightOfMonth::Last); }, R"("Last week")"),
    Row("SennightOfMonth_ToLongStr_Twin", "/enums/sennight-of-month/First/to-long-str", R"("First week")",
        Twin<std::string>([](auto& h, auto& out) {
            // The twin writes the long text into out. Only the bool it returns and that text are
            // checked, per the row's expected true:"First week".
            return h.GetSennightOfMonthScope()->ToLongStr(ESennightOfMonth::First, out);
        }),
        R"(true:"First week")"),
    Row("SennightOfMonth_FromStr", "/enums/sennight-of-month/last/from-str", R"("Last")",
        [](auto& h) { return h.GetSennightOfMonthScope()->FromStr("last"); }, "6"),
    Row("SennightOfMonth_FromStr_Twin", "/enums/sennight-of-month/4th/from-str", R"("Fourth")",
        Twin<ESennightOfMonth>([](auto& h, auto& out) { return h.GetSennightOfMonthScope()->FromStr("4th", out); }),
        "true:4"),
    Row("SennightOfMonth_GetLongStrSet", "/enums/sennight-of-month/long-str-set", R"(["First","Last"])",
        [](auto& h) { return h.GetSennightOfMonthScope()->GetLongStrSet(); }, R"(["First","Last"])"),
    // week-day number
    Row("WeekDayNumber_ToStr", "/enums/week-day-number/Last/to-str", R"("last")",
        [](auto& h) { return h.GetWeekDayNumberScope()->ToStr(EWeekDayNumber::Last); }, R"("last")"),
    Row("WeekDayNumber_ToStr_Twin", "/enums/week-day-number/First/to-str", R"("first")",
        Twin<std::string>([](auto& h, auto& out) { return h.GetWeekDayNumberScope()->ToStr(EWeekDayNumber::First, out); }),
        R"(true:"first")"),
    Row("WeekDayNumber_FromStr", "/enums/week-day-number/every/from-str", R"("Every")",
        [](auto& h) { return h.GetWeekDayNumberScope()->FromStr("every"); }, "6"),
    Row("WeekDayNumber_FromStr_Twin", "/enums/week-day-number/2/from-str", R"("Second")",
        Twin<EWeekDayNumber>([](auto& h, auto& out) { return h.GetWeekDayNumberScope()->FromStr("2", out); }),
        "true:2"),
    // schedule type: the unknown type travels as "_number"
    Row("ScheduleType_ToStr", "/enums/schedule-type/Periodically/to-str", R"("Periodically")",
        [](auto& h) { return h.GetScheduleTypeScope()->ToStr(EScheduleType::Periodically); }, R"("Periodically")"),
    Row("ScheduleType_ToStr_Unknown", "/enums/schedule-type/_number/to-str", R"("Unknown")",
        [](auto& h) { return h.GetScheduleTypeScope()->ToStr(EScheduleType::Unknown); }, R"("Unknown")"),
    Row("ScheduleType_ToStr_Twin", "/enums/schedule-type/Weekly/to-str", R"("Weekly")",
        Twin<std::string>([](auto& h, auto& out) { return h.GetScheduleTypeScope()->ToStr(EScheduleType::Weekly, out); }),
        R"(true:"Weekly")"),
    Row("ScheduleType_FromStr", "/enums/schedule-type/monthly/from-str", R"("Monthly")",
        [](auto& h) { return h.GetScheduleTypeScope()->FromStr("monthly"); }, "1"),
    Row("ScheduleType_FromStr_Unknown", "/enums/schedule-type/what/from-str", R"("_number")",
        [](auto& h) { return h.GetScheduleTypeScope()->FromStr("what"); }, "4"),
    Row("ScheduleType_FromStr_Twin", "/enums/schedule-type/cont/from-str", R"("Continuously")",
        Twin<EScheduleType>([](auto& h, auto& out) { return h.GetScheduleTypeScope()->FromStr("cont", out); }),
        "true:3"),
    // GFS flag
    Row("GfsFlagType_ToStrLong", "/enums/gfs-flag-type/Weekly/to-str-long", R"("Weekly backup")",
        [](auto& h) { return h.GetGfsFlagTypeScope()->ToStrLong(EGfsFlagType::Weekly); }, R"("Weekly backup")"),
    Row("GfsFlagType_ToStrShort", "/enums/gfs-flag-type/Yearly/to-str-short", R"("Y")",
        [](auto& h) { return h.GetGfsFlagTypeScope()->ToStrShort(EGfsFlagType::Yearly); }, R"("Y")"),
};
// clang-format on

INSTANTIATE_TEST_SUITE_P(Calls, CalendarEnumScopesTest, ::testing::ValuesIn(kRows), testing::RowName);

ENUM_SCOPE_HAS_NO_TWIN(CRestDayOfWeekScope, GetLongStrSet, std::vector<std::string>);
ENUM_SCOPE_HAS_NO_TWIN(CRestMonthScope, GetShortStrSet, std::vector<std::string>);
ENUM_SCOPE_HAS_NO_TWIN(CRestSennightOfMonthScope, GetLongStrSet, std::vector<std::string>);
ENUM_SCOPE_HAS_NO_TWIN(CRestGfsFlagTypeScope, ToStrLong, std::string, EGfsFlagType::Weekly);
ENUM_SCOPE_HAS_NO_TWIN(CRestGfsFlagTypeScope, ToStrShort, std::string, EGfsFlagType::Weekly);
// The one-byte twin test reinterprets a std::uint8_t as each of these enums, which is valid only
// while each stays exactly one byte.
static_assert(sizeof(EDayOfWeek) == 1 && sizeof(EMonth) == 1 && sizeof(ESennightOfMonth) == 1);

// Runs each row of RefusalRows() through CheckRefused.
class CalendarEnumRefusalTest : public testing::CEnumRefusalTest {};

TEST_P(CalendarEnumRefusalTest, IsRefused) { CheckRefused(); }

// A number as a part of a case name.
std::string Num(int n) { return n < 0 ? "minus" + std::to_string(-n) : std::to_string(n); }
// For example, Inner("month", 13) gives "Failed to convert month [13] from inner to DTO type.",
// the text expected when a value fails on its way out.
std::string Inner(const std::string& noun, int n) {
    return "Failed to convert " + noun + " [" + std::to_string(n) + "] from inner to DTO type.";
}
// The matching text for a value that fails on its way in, after it is read from the answer.
std::string FromDto(const std::string& noun, int n) {
    return "Failed to convert " + noun + " [" + std::to_string(n) + "] from DTO to inner type.";
}

// One-byte values outside the enum send nothing; the count member answered is refused.
std::vector<SEnumRefusalRow> RefusalRows() {
    // Each row holds a name, the call, the expected message and its conversion text. The
    // count-answer rows also give the path they request, since those calls do send before the
    // answer is refused.
    std::vector<SEnumRefusalRow> rows;
    for (const int n : {0, 13, -1}) {
        // n is captured by value, because the loop variable does not outlive the loop.
        rows.push_back({"Month_" + Num(n), [n](auto& h) { h.GetMonthScope()->ToLongStr(static_cast<EMonth>(n)); },
                        "Unsupported month: [" + std::to_string(n) + "].", Inner("month", n)});
    }
    // Month 13: its twin.
    rows[1].twin = KeepsOut<std::string>(
        "kept", [](auto& h, auto& out) { return h.GetMonthScope()->ToShortStr(static_cast<EMonth>(13), out); });
    // Indices below depend on push order: months 0, 13 and -1 fill rows 0 to 2, so rows[1] is
    // month 13. Weeks 0, 5 and 7 then fill rows 3 to 5, so rows[4] is week 5. Reordering the loops
    // would attach the twins to the wrong rows.
    for (const int n : {0, 5, 7}) {
        rows.push_back({"SennightOfMonth_" + Num(n),
                        [n](auto& h) { h.GetSennightOfMonthScope()->ToLongStr(static_cast<ESennightOfMonth>(n)); },
                        "Unsupported Sennight of month type: [" + std::to_string(n) + "].",
                        Inner("sennight of month", n)});
    }
    // Week 5 of the month: its twin.
    rows[4].twin = KeepsOut<std::string>("kept", [](auto& h, auto& out) {
        return h.GetSennightOfMonthScope()->ToLongStr(static_cast<ESennightOfMonth>(5), out);
    });
    // The byte 0xC8 is a signed -56.
    rows.push_back({"DayOfWeek_C8", [](auto& h) { h.GetDayOfWeekScope()->ToShortStr(static_cast<EDayOfWeek>(0xC8)); },
                    "Unsupported day of week: [-56].", Inner("day of week", -56)});
    for (const int n : {0, 7}) {
        rows.push_back({"WeekDayNumber_" + Num(n),
                        [n](auto& h) { h.GetWeekDayNumberScope()->ToStr(static_cast<EWeekDayNumber>(n)); },
                        "Unsupported week day number: [" + std::to_string(n) + "].", Inner("week day number", n)});
    }
    // Both a value past the members and a negative one are refused before sending.
    for (const int n : {5, -1}) {
        rows.push_back({"ScheduleType_" + Num(n),
                        [n](auto& h) { h.GetScheduleTypeScope()->ToStr(static_cast<EScheduleType>(n)); },
                        "Unsupported schedule type: [" + std::to_string(n) + "].", Inner("schedule type", n)});
    }
    // The converted answer is reported by its number in the from-DTO text, here month 13. The path
    // shows that the argument x was sent.
    rows.push_back({"Month_CountAnswer", [](auto& h) { h.GetMonthScope()->FromStr("x"); }, "Unsupported month: [13].",
                    FromDto("month", 13), "/enums/month/x/from-str"});
    rows.push_back({"SennightOfMonth_CountAnswer", [](auto& h) { h.GetSennightOfMonthScope()->FromStr("x"); },
                    "Unsupported Sennight of month type: [7].", FromDto("sennight of month", 7),
                    "/enums/sennight-of-month/x/from-str"});
    rows.push_back({"DayOfWeek_CountAnswer", [](auto& h) { h.GetDayOfWeekScope()->FromStr("x"); },
                    "Unsupported day of week: [7].", FromDto("day of week", 7), "/enums/day-of-week/x/from-str"});
    rows.push_back({"WeekDayNumber_CountAnswer", [](auto& h) { h.GetWeekDayNumberScope()->FromStr("x"); },
                    "Unsupported week day number: [7].", FromDto("week day number", 7),
                    "/enums/week-day-number/x/from-str"});
    // The rows run in this order, and the twins attached at rows[1] and rows[4] ride along with
    // theirs.
    return rows;
}

// Names each case from its row name.
INSTANTIATE_TEST_SUITE_P(Refusals, CalendarEnumRefusalTest, ::testing::ValuesIn(RefusalRows()), testing::RowName);

class CalendarEnumScopeDeparturesTest : public testing::CEnumScopeTest {};

// The sets keep the backup agent's order, length and repeats; a null element is "".
TEST_F(CalendarEnumScopeDeparturesTest, TextSetsAreTakenAsTheyCome) {
    // Each set path is answered in turn with an empty list, twelve items, repeats with a null,
    // several wrong shapes, and status 500. This checks that the scope neither sorts, caps nor
    // removes duplicates.
    const auto enums = Client().GetEnumsScope();
    const std::vector<std::pair<std::string, std::function<std::vector<std::string>()>>> sets = {
        {"/enums/month/long-str-set", [&] { return enums->GetMonthScope()->GetLongStrSet(); }},
        {"/enums/month/short-str-set", [&] { return enums->GetMonthScope()->GetShortStrSet(); }},
        {"/enums/sennight-of-month/long-str-set", [&] { return enums->GetSennightOfMonthScope()->GetLongStrSet(); }},
        {"/enums/day-of-week/long-str-set", [&] { return enums->GetDayOfWeekScope()->GetLongStrSet(); }},
        {"/enums/day-of-week/short-str-set", [&] { return enums->GetDayOfWeekScope()->GetShortStrSet(); }},
    };
    // Builds ["m12",...,"m1"] in reverse, with twelve items even for the day sets, so keeping the
    // order and length is seen directly.
    std::string twelve = "[";
    std::vector<std::string> months;
    for (int i = 12; i >= 1; --i) {
        months.push_back("m" + std::to_string(i));
        // The first item has no leading comma.
        twelve += (i == 12 ? "\"" : ",\"") + months.back() + "\"";
    }
    twelve += "]";
    for (const auto& [path, set] : sets) {
        AnswerText("GET", path, 200, "[]");
        EXPECT_TRUE(set().empty()) << path;
        AnswerText("GET", path, 200, twelve);
        EXPECT_EQ(set(), months) << path;
        AnswerText("GET", path, 200, R"(["b",null,"a","b",""])");
        EXPECT_EQ(set(), (std::vector<std::string>{"b", "", "a", "b", ""})) << path;
        // A null, a bare string, a list of numbers and an object each throw ParsingError. The set
        // itself may not be null, even though its elements may.
        for (const std::string body : {"null", R"("January")", R"([1])", "{}"}) {
            AnswerText("GET", path, 200, body);
            EXPECT_THROW(set(), ParsingError) << path << " " << body;
        }
        // A 500 status becomes CRestServerError and not a parsing failure.
        AnswerText("GET", path, 500, "down");
        EXPECT_THROW(set(), exc::CRestServerError) << path;
    }
}

TEST_F(CalendarEnumScopeDeparturesTest, MemberNamesAreCaseSensitive) {
    // "march" in lower case does not match the member March, so the read fails.
    AnswerText("GET", "/enums/month/x/from-str", 200, R"("march")");
    EXPECT_THROW(Client().GetEnumsScope()->GetMonthScope()->FromStr("x"), ParsingError);
}

// A twin of a one-byte enum writes that one byte and nothing around it.
TEST_F(CalendarEnumScopeDeparturesTest, OneByteTwinsWriteOneByte) {
    const auto enums = Client().GetEnumsScope();
    // All members are single bytes, so the guards sit right against the value. After a call,
    // guards still equal to 0xAB show that only the value's byte was written.
    struct SGuarded {
        unsigned char before[3];
        std::uint8_t value;  // the out-value's byte
        unsigned char after[3];
    };
    const auto check = [&](const std::string& path, const std::string& answer,
                           const std::function<bool(std::uint8_t&)>& twin, bool ok, std::uint8_t expected) {
        SGuarded guarded;
        // Fills the guards and the value with 0xAB, so a failed call must leave the value at 0xAB.
        std::memset(&guarded, 0xAB, sizeof guarded);
        AnswerText("GET", path, 200, answer);
        EXPECT_EQ(twin(guarded.value), ok) << path << " " << answer;
        EXPECT_EQ(guarded.value, expected) << path << " " << answer;
        for (int i = 0; i < 3; ++i) EXPECT_EQ(guarded.before[i], 0xAB) << path;
        for (int i = 0; i < 3; ++i) EXPECT_EQ(guarded.after[i], 0xAB) << path;
    };
    const auto month = [&](std::uint8_t& byte) {
        // The reinterpret_cast is valid only because EMonth is one byte, as the static_assert
        // above requires.
        return enums->GetMonthScope()->FromStr("m", reinterpret_cast<EMonth&>(byte));
    };
    const auto week = [&](std::uint8_t& byte) {
        return enums->GetSennightOfMonthScope()->FromStr("w", reinterpret_cast<ESennightOfMonth&>(byte));
    };
    const auto day = [&](std::uint8_t& byte) {
        return enums->GetDayOfWeekScope()->FromStr("d", reinterpret_cast<EDayOfWeek&>(byte));
    };
    check("/enums/month/m/from-str", R"("December")", month, true, 12);
    // A _number answer for a month gives false and leaves the byte as it was.
    check("/enums/month/m/from-str", R"("_number")", month, false, 0xAB);
    check("/enums/sennight-of-month/w/from-str", R"("Last")", week, true, 6);
    // A null answer also gives false and leaves the byte untouched.
    check("/enums/sennight-of-month/w/from-str", "null", week, false, 0xAB);
    check("/enums/day-of-week/d/from-str", R"("Saturday")", day, true, 6);
}

TEST_F(CalendarEnumScopeDeparturesTest, ScheduleUnknownTravelsAsTheCountMember) {
    const auto scope = Client().GetEnumsScope()->GetScheduleTypeScope();
    // EScheduleType::Unknown goes out as _number in the path, and the answered text is returned
    // unchanged.
    AnswerText("GET", "/enums/schedule-type/_number/to-str", 200, R"("Not scheduled")");
    std::string text;
    EXPECT_TRUE(scope->ToStr(EScheduleType::Unknown, text));
    EXPECT_EQ(text, "Not scheduled");
    // Only that one request was made for the call.
    ExpectOnlyRequest("GET", "/enums/schedule-type/_number/to-str");
    AnswerText("GET", "/enums/schedule-type/x/from-str", 200, R"("_number")");
    // Starts from Weekly, so the change to Unknown proves the twin wrote the value that a _number
    // answer maps to.
    EScheduleType type = EScheduleType::Weekly;
    EXPECT_TRUE(scope->FromStr("x", type));
    EXPECT_EQ(type, EScheduleType::Unknown);
}

// A GFS call leaves every failure with its own message and location as two more trace
// lines; the line number is not checked.
TEST_F(CalendarEnumScopeDeparturesTest, GfsFailuresCarryTheirTrace) {
    const auto scope = Client().GetEnumsScope()->GetGfsFlagTypeScope();
    // Splits at each '\n' and keeps the piece after the last one, so "a\nb" gives {"a","b"} and
    // text without a newline gives one line.
    const auto lines = [](const std::string& text) {
        std::vector<std::string> out;
        std::size_t start = 0;
        for (std::size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1)
            out.push_back(text.substr(start, end - start));
        out.push_back(text.substr(start));
        return out;
    };
    const std::string shortLocation =
        "--tr:in std::string agentclientlib::CRestGfsFlagTypeScope::ToStrShort(agentclientlib::EGfsFlagType) at ";
    try {
        // Zero is refused before sending. The five lines are the message, then a conversion text
        // with its location, then the ToStrShort text with its location.
        scope->ToStrShort(static_cast<EGfsFlagType>(0));
        ADD_FAILURE() << "0 accepted";
    } catch (const exc::CRestApiException& e) {
        const auto l = lines(e.what());
        ASSERT_EQ(l.size(), 5u) << e.what();
        EXPECT_EQ(l[0], "Unsupported gfs flag type: [0].");
        EXPECT_EQ(l[1], "--tr:Failed to convert gfs flag type from inner to DTO type.");
        // rfind(prefix, 0) == 0 checks that the line starts with prefix.
        EXPECT_EQ(l[2].rfind("--tr:in ", 0), 0u);
        EXPECT_EQ(l[3], "--tr:Failed to convert EGfsFlagType to short string.");
        EXPECT_EQ(l[4].rfind(shortLocation, 0), 0u) << l[4];
        // The location must name the source file, but the line number after the colon is free.
        EXPECT_NE(l[4].find("RestGfsFlagTypeScope.cpp:"), std::string::npos) << l[4];
    }
    EXPECT_TRUE(Sent().empty());

    // The error body supplies type and message. The exception then carries code 500 and that type,
    // with the message as its first line and one trace pair after it.
    Answer("GET", "/enums/gfs-flag-type/Monthly/to-str-long", 500, {{"type", "Internal"}, {"message", "broken"}});
    try {
        scope->ToStrLong(EGfsFlagType::Monthly);
        ADD_FAILURE() << "500 accepted";
    } catch (const exc::CRestServerError& e) {
        EXPECT_EQ(e.code().value(), 500);
        EXPECT_EQ(e.GetType(), "Internal");
        const auto l = lines(e.what());
        ASSERT_EQ(l.size(), 3u) << e.what();
        EXPECT_EQ(l[0], "broken");
        EXPECT_EQ(l[1], "--tr:Failed to convert EGfsFlagType to long string.");
        EXPECT_EQ(l[2].rfind("--tr:in std::string agentclientlib::CRestGfsFlagTypeScope::ToStrLong("
                             "agentclientlib::EGfsFlagType) at ",
                             0),
                  0u)
            << l[2];
    }
    // A parsing error becomes the library's exception with the parser's text.
    AnswerText("GET", "/enums/gfs-flag-type/Yearly/to-str-long", 200, "42");
    // A bare number is not a string. The ParsingError handler comes first, so the test fails if
    // the parser's error escapes without its trace.
    try {
        scope->ToStrLong(EGfsFlagType::Yearly);
        ADD_FAILURE() << "a number accepted";
    } catch (const ParsingError&) {
        ADD_FAILURE() << "the parsing error left untraced";
    } catch (const exc::CRestApiException& e) {
        EXPECT_FALSE(e.GetMessage().empty());
        // The trace line is framed by newlines on both sides, so it sits between the parser's text
        // and the location line.
        EXPECT_NE(std::string(e.what()).find("\n--tr:Failed to convert EGfsFlagType to long string.\n"),
                  std::string::npos);
    }
}

}  // namespace
}  // namespace enum_calendar_scopes_test
}  // namespace agentclientlib

// Schedules, calendars, GFS retention, health checks and retention against their JSON:
// every calendar kind, the flag lists at their edges, periodic spans, required parts and
// the calendar enums both ways.

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "agentclientlib/exc/RestExceptions.h"
#include "internal/dto/DtoMapping.h"
#include "scopes/backupJob/BackupJobDataConv.h"
#include "support/BackupJobSamples.h"

namespace agentclientlib::internal {
namespace backup_job_schedule_conversion_test {
namespace {

using Conv = CBackupJobDataConv;
using agentclientlib::testing::Compact;
using agentclientlib::testing::DefaultCalendarJson;
using agentclientlib::testing::ErrorOf;
using agentclientlib::testing::MessageOf;

// Read deserializes the text into the DTO type D and passes it to the FromDto overload for D. Its
// result type follows that overload, and the tests only test its truthiness and dereference it.
template <class D>
auto Read(const std::string& json) {
    return Conv::FromDto(dto::Deserialize<dto::Object<D>>(json));
}

// Write converts with the ToDto overload for the record and serializes compactly, so results
// compare as text.
template <class R>
std::string Write(const R& record) {
    return dto::Serialize(Conv::ToDto(record));
}

// Flags renders the bools as a JSON array without spaces, e.g. {true,false} gives "[true,false]",
// which matches the serializer's compact output.
std::string Flags(const std::vector<bool>& flags) {
    std::string text = "[";
    for (std::size_t i = 0; i < flags.size(); ++i) text += std::string(i ? "," : "") + (flags[i] ? "true" : "false");
    return text + "]";
}

// OneFlag returns count flags with only position index set, e.g. OneFlag(7, 0) gives true followed
// by six false. index must be below count.
std::vector<bool> OneFlag(std::size_t count, std::size_t index) {
    std::vector<bool> flags(count, false);
    flags[index] = true;
    return flags;
}

// ---- calendars: every kind reads and is written back unchanged ----------------------

struct SCalendarRow {
    const char* name;
    std::string json;
    EScheduleType type;
    // When hasTime is false, the read calendar must have no time, and hours and minutes are not
    // checked.
    bool hasTime;
    std::uint8_t hours;
    std::uint8_t minutes;
    std::vector<bool> days;
    std::vector<bool> months;
    EWeekDayNumber weekDayNumber;
    std::uint32_t dayOfMonth;
};

void PrintTo(const SCalendarRow& row, std::ostream* os) { *os << row.name; }

// The body is built in the member order the writer uses (time, type, days, months, weekDayNumber,
// dayOfMonth), so Write's output can equal it. time is raw JSON text ("null" or an object); type
// and weekDayNumber are quoted as names.
std::string CalendarJson(const std::string& time, const std::string& type, const std::vector<bool>& days,
                         const std::vector<bool>& months, const std::string& weekDayNumber, std::uint32_t dayOfMonth) {
    return R"({"time":)" + time + R"(,"type":")" + type + R"(","days":)" + Flags(days) + R"(,"months":)" +
           Flags(months) + R"(,"weekDayNumber":")" + weekDayNumber + R"(","dayOfMonth":)" + std::to_string(dayOfMonth) +
           "}";
}

const std::vector<bool> kNoDay(7, false);
const std::vector<bool> kNoMonth(12, false);
// Every position is set except the first and the last.
const std::vector<bool> kWorkDays{false, true, true, true, true, true, false};
// Positions 0, 3, 6 and 9 are set.
const std::vector<bool> kQuarterMonths{true, false, false, true, false, false, true, false, false, true, false, false};

class CalendarKindTest : public ::testing::TestWithParam<SCalendarRow> {};

// Each row is read, every member is compared, and the written text must equal the row's input.
TEST_P(CalendarKindTest, ReadsEveryMemberAndIsWrittenBackUnchanged) {
    const auto& row = GetParam();
    const auto calendar = Read<dto::CCalendarInfoDto>(row.json);
    ASSERT_TRUE(calendar);
    EXPECT_EQ(calendar->type, row.type);
    ASSERT_EQ(static_cast<bool>(calendar->time), row.hasTime);
    if (row.hasTime) {
        EXPECT_EQ(calendar->time->hours, row.hours);
        EXPECT_EQ(calendar->time->minutes, row.minutes);
    }
    EXPECT_EQ(calendar->days, row.days);
    EXPECT_EQ(calendar->months, row.months);
    EXPECT_EQ(calendar->weekDayNumber, row.weekDayNumber);
    EXPECT_EQ(calendar->dayOfMonth, row.dayOfMonth);
    EXPECT_EQ(Write(*calendar), row.json);
}

// The rows cover the edges. Hours and minutes of 255 are the top of uint8_t, and a zero span is
// kept. Continuously has no time. A "_number" type reads as Unknown and is written back as
// "_number", and dayOfMonth 4294967295 is the uint32_t maximum.
INSTANTIATE_TEST_SUITE_P(
    Calendars, CalendarKindTest,
    ::testing::Values(
        SCalendarRow{"weekly_on_work_days",
                     CalendarJson(R"({"hours":22,"minutes":30})", "Weekly", kWorkDays, kNoMonth, "Every", 0),
                     EScheduleType::Weekly, true, 22, 30, kWorkDays, kNoMonth, EWeekDayNumber::Every, 0},
        SCalendarRow{"monthly_last_sunday_each_quarter",
                     CalendarJson(R"({"hours":3,"minutes":0})", "Monthly", OneFlag(7, 0), kQuarterMonths, "Last", 0),
                     EScheduleType::Monthly, true, 3, 0, OneFlag(7, 0), kQuarterMonths, EWeekDayNumber::Last, 0},
        SCalendarRow{"monthly_on_day_31_of_december",
                     CalendarJson(R"({"hours":0,"minutes":1})", "Monthly", kNoDay, OneFlag(12, 11), "First", 31),
                     EScheduleType::Monthly, true, 0, 1, kNoDay, OneFlag(12, 11), EWeekDayNumber::First, 31},
        SCalendarRow{"periodically_every_minute",
                     CalendarJson(R"({"hours":0,"minutes":1})", "Periodically", kNoDay, kNoMonth, "Every", 0),
                     EScheduleType::Periodically, true, 0, 1, kNoDay, kNoMonth, EWeekDayNumber::Every, 0},
        SCalendarRow{"periodically_longest_span",
                     CalendarJson(R"({"hours":255,"minutes":255})", "Periodically", kNoDay, kNoMonth, "Every", 0),
                     EScheduleType::Periodically, true, 255, 255, kNoDay, kNoMonth, EWeekDayNumber::Every, 0},
        SCalendarRow{"periodically_zero_span",
                     CalendarJson(R"({"hours":0,"minutes":0})", "Periodically", kNoDay, kNoMonth, "Every", 0),
                     EScheduleType::Periodically, true, 0, 0, kNoDay, kNoMonth, EWeekDayNumber::Every, 0},
        SCalendarRow{"continuously_without_time", CalendarJson("null", "Continuously", kNoDay, kNoMonth, "Every", 0),
                     EScheduleType::Continuously, false, 0, 0, kNoDay, kNoMonth, EWeekDayNumber::Every, 0},
        SCalendarRow{"unknown_kind_travels_as_number_member",
                     CalendarJson("null", "_number", std::vector<bool>(7, true), std::vector<bool>(12, true), "Fourth",
                                  4294967295u),
                     EScheduleType::Unknown, false, 0, 0, std::vector<bool>(7, true), std::vector<bool>(12, true),
                     EWeekDayNumber::Fourth, 4294967295u}),
    [](const auto& info) { return std::string(info.param.name); });

// A single true moves through all 7 day and 12 month positions, showing that no position is
// shifted or reordered either way.
TEST(CalendarConversionTest, EachWeekdayAndEachMonthFlagKeepsItsPlace) {
    for (std::size_t day = 0; day < 7; ++day) {
        const auto json = CalendarJson("null", "Weekly", OneFlag(7, day), kNoMonth, "Every", 0);
        const auto calendar = Read<dto::CCalendarInfoDto>(json);
        EXPECT_EQ(calendar->days, OneFlag(7, day)) << "day " << day;
        EXPECT_EQ(Write(*calendar), json);
    }
    for (std::size_t month = 0; month < 12; ++month) {
        const auto json = CalendarJson("null", "Monthly", kNoDay, OneFlag(12, month), "Every", 0);
        const auto calendar = Read<dto::CCalendarInfoDto>(json);
        EXPECT_EQ(calendar->months, OneFlag(12, month)) << "month " << month;
        EXPECT_EQ(Write(*calendar), json);
    }
}

// A null hour reads 0, null flags read false and a null dayOfMonth reads 0. These nulls are not
// written back unchanged, so only reading is checked.
TEST(CalendarConversionTest, PartialTimeNullFlagsAndNullDayRead) {
    const auto calendar = Read<dto::CCalendarInfoDto>(
        R"({"time":{"hours":null,"minutes":30},"type":"Weekly","days":[true,null,false,false,false,false,null],)"
        R"("months":[null,null,null,null,null,null,null,null,null,null,null,true],"weekDayNumber":"Every","dayOfMonth":null})");
    ASSERT_TRUE(calendar->time);
    EXPECT_EQ(calendar->time->hours, 0);
    EXPECT_EQ(calendar->time->minutes, 30);
    EXPECT_EQ(calendar->days, OneFlag(7, 0));
    EXPECT_EQ(calendar->months, OneFlag(12, 11));
    EXPECT_EQ(calendar->dayOfMonth, 0u);
}

// A default SCalendarInfo writes the shared default text, and that text reads back with the
// Unknown type.
TEST(CalendarConversionTest, DefaultCalendarIsWrittenWithTheUnknownKind) {
    EXPECT_EQ(Write(SCalendarInfo()), DefaultCalendarJson());
    EXPECT_EQ(Read<dto::CCalendarInfoDto>(DefaultCalendarJson())->type, EScheduleType::Unknown);
}

// ---- calendars that do not convert -----------------------------------------------

struct SBadCalendarRow {
    const char* name;
    std::string json;
    std::string message;
    std::string trace;  // first trace line, "" when the failure carries none
};

void PrintTo(const SBadCalendarRow& row, std::ostream* os) { *os << row.name; }

class BadCalendarTest : public ::testing::TestWithParam<SBadCalendarRow> {};

// The message is the first line. The trace, when expected, is the second line after the "--tr:"
// prefix; otherwise the text must be a single line.
TEST_P(BadCalendarTest, FailsWithItsText) {
    const auto& row = GetParam();
    const std::string text = ErrorOf([&] { Read<dto::CCalendarInfoDto>(row.json); });
    const auto lines = text.find('\n');
    EXPECT_EQ(text.substr(0, lines), row.message);
    if (row.trace.empty()) {
        EXPECT_EQ(lines, std::string::npos) << text;
    } else {
        // If no second newline exists, the computed length is huge and substr clips it to the end
        // of the text.
        EXPECT_EQ(text.substr(lines + 1, text.find('\n', lines + 1) - lines - 1), "--tr:" + row.trace);
    }
}

// These are compact all-false arrays of the required sizes, used where a row must get past the
// size checks.
const std::string kMonths12 = Flags(kNoMonth);
const std::string kDays7 = Flags(kNoDay);

// Size failures carry no trace. A null or absent list counts as size 0. Thirteen months are
// reported before a bad weekDayNumber, and a null type before wrong days, which fixes the order of
// the checks.
INSTANTIATE_TEST_SUITE_P(
    Calendars, BadCalendarTest,
    ::testing::Values(
        SBadCalendarRow{"six_days",
                        R"({"type":"Weekly","days":[true,true,true,true,true,true],"months":)" + kMonths12 +
                            R"(,"weekDayNumber":"Every"})",
                        "Input vector size [6] != required size [7].", ""},
        SBadCalendarRow{"eight_days",
                        R"({"type":"Weekly","days":[true,true,true,true,true,true,true,true],"months":)" + kMonths12 +
                            R"(,"weekDayNumber":"Every"})",
                        "Input vector size [8] != required size [7].", ""},
        SBadCalendarRow{"null_days",
                        R"({"type":"Weekly","days":null,"months":)" + kMonths12 + R"(,"weekDayNumber":"Every"})",
                        "Input vector size [0] != required size [7].", ""},
        SBadCalendarRow{"null_months",
                        R"({"type":"Weekly","days":)" + kDays7 + R"(,"months":null,"weekDayNumber":"Every"})",
                        "Input vector size [0] != required size [12].", ""},
        SBadCalendarRow{"absent_months", R"({"type":"Weekly","days":)" + kDays7 + R"(,"weekDayNumber":"Every"})",
                        "Input vector size [0] != required size [12].", ""},
        SBadCalendarRow{"thirteen_months_before_a_bad_week_day",
                        R"({"type":"Weekly","days":)" + kDays7 + R"(,"months":)" + Flags(std::vector<bool>(13, false)) +
                            R"(,"weekDayNumber":"_number"})",
                        "Input vector size [13] != required size [12].", ""},
        SBadCalendarRow{"null_type_before_bad_days", R"({"type":null,"days":[]})", "DTO shouldn't be null.",
                        "Failed to convert schedule type [<null>] from DTO to inner type."},
        SBadCalendarRow{
            "week_day_number_member_number",
            R"({"type":"Weekly","days":)" + kDays7 + R"(,"months":)" + kMonths12 + R"(,"weekDayNumber":"_number"})",
            "Unsupported week day number: [7].", "Failed to convert week day number [7] from DTO to inner type."},
        SBadCalendarRow{
            "null_week_day_number",
            R"({"type":"Weekly","days":)" + kDays7 + R"(,"months":)" + kMonths12 + R"(,"weekDayNumber":null})",
            "DTO shouldn't be null.", "Failed to convert week day number [<null>] from DTO to inner type."}),
    [](const auto& info) { return std::string(info.param.name); });

// On writing, the month count is checked before weekDayNumber. Resetting to a default record
// between cases leaves exactly one fault each: empty days gives size 0, and "_number" gives [7].
TEST(CalendarConversionTest, WrongFlagCountsAreRefusedOnTheWayOut) {
    SCalendarInfo calendar;
    calendar.months.resize(13);
    calendar.weekDayNumber = static_cast<EWeekDayNumber>(0);  // would fail too, but later
    EXPECT_EQ(ErrorOf([&] { Conv::ToDto(calendar); }), "Input vector size [13] != required size [12].");
    calendar = SCalendarInfo();
    calendar.days.clear();
    EXPECT_EQ(ErrorOf([&] { Conv::ToDto(calendar); }), "Input vector size [0] != required size [7].");
    calendar = SCalendarInfo();
    calendar.weekDayNumber = EWeekDayNumber::_number;
    EXPECT_EQ(MessageOf([&] { Conv::ToDto(calendar); }), "Unsupported week day number: [7].");
}

// An hour of 256 or -1 does not fit one byte, and deserialization throws ParsingError before any
// conversion.
TEST(CalendarConversionTest, SpanBeyondOneByteIsNoCalendar) {
    EXPECT_THROW(Read<dto::CCalendarInfoDto>(R"({"time":{"hours":256,"minutes":0},"type":"Periodically"})"),
                 dto::ParsingError);
    EXPECT_THROW(Read<dto::CCalendarInfoDto>(R"({"time":{"hours":-1,"minutes":0},"type":"Periodically"})"),
                 dto::ParsingError);
}

// ---- schedules and health checks: required calendars -------------------------------

TEST(ScheduleConversionTest, RequiredPartsAndNullFlag) {
    // A null isEnabled, and one left out of activeFullSchedule, both read false and are written
    // back as explicit false.
    const std::string calendar = DefaultCalendarJson();
    const auto schedule = Read<dto::CScheduleInfoDto>(R"({"isEnabled":null,"calendar":)" + calendar +
                                                      R"(,"activeFullSchedule":{"calendar":)" + calendar + "}}");
    ASSERT_TRUE(schedule);
    EXPECT_FALSE(schedule->isEnabled);
    EXPECT_FALSE(schedule->activeFullSchedule.isEnabled);
    EXPECT_EQ(Write(*schedule), R"({"isEnabled":false,"calendar":)" + calendar +
                                    R"(,"activeFullSchedule":{"isEnabled":false,"calendar":)" + calendar + "}}");

    // A missing calendar, a null activeFullSchedule, or a calendar missing inside it fails. The
    // message names the missing record's type in mangled form.
    EXPECT_EQ(ErrorOf([&] { Read<dto::CScheduleInfoDto>(R"({"isEnabled":true})"); }),
              "Can't get value from nullptr pointer of type N14agentclientlib13SCalendarInfoE");
    EXPECT_EQ(
        ErrorOf([&] { Read<dto::CScheduleInfoDto>(R"({"calendar":)" + calendar + R"(,"activeFullSchedule":null})"); }),
        "Can't get value from nullptr pointer of type N14agentclientlib23SActiveFullScheduleInfoE");
    EXPECT_EQ(
        ErrorOf([&] {
            Read<dto::CScheduleInfoDto>(R"({"calendar":)" + calendar + R"(,"activeFullSchedule":{"isEnabled":true}})");
        }),
        "Can't get value from nullptr pointer of type N14agentclientlib13SCalendarInfoE");
}

// A default health check writes "Disabled", and an absent type reads as Disabled. A null or
// "_number" type fails in conversion, and a missing calendar fails like a schedule's.
TEST(ScheduleConversionTest, HealthCheckDefaultsAndFailures) {
    const std::string calendar = DefaultCalendarJson();
    EXPECT_EQ(Write(SHealthCheckInfo()), R"({"type":"Disabled","calendar":)" + calendar + "}");
    const auto light = Read<dto::CHealthCheckInfoDto>(R"({"type":"Light","calendar":)" + calendar + "}");
    EXPECT_EQ(light->type, EHealthCheckType::Light);
    EXPECT_EQ(Read<dto::CHealthCheckInfoDto>(R"({"calendar":)" + calendar + "}")->type, EHealthCheckType::Disabled);
    EXPECT_EQ(MessageOf([&] { Read<dto::CHealthCheckInfoDto>(R"({"type":null,"calendar":)" + calendar + "}"); }),
              "DTO shouldn't be null.");
    EXPECT_EQ(MessageOf([&] { Read<dto::CHealthCheckInfoDto>(R"({"type":"_number","calendar":)" + calendar + "}"); }),
              "Unsupported health-check type: [2].");
    EXPECT_EQ(ErrorOf([&] { Read<dto::CHealthCheckInfoDto>(R"({"type":"Light"})"); }),
              "Can't get value from nullptr pointer of type N14agentclientlib13SCalendarInfoE");
}

// ---- GFS ------------------------------------------------------------------------

TEST(GfsConversionTest, AbsentPartsStayAbsentBothWays) {
    // Null numbers and flags read 0 and false, the missing weekly and monthly parts read empty,
    // and all of them are written back as explicit values or null.
    const auto gfs = Read<dto::CGfsConfigDto>(
        R"({"gfsYearlyInfo":{"isEnabled":null,"keepBackupsForNumberOfYears":null,"month":"January"}})");
    ASSERT_TRUE(gfs);
    EXPECT_FALSE(gfs->isEnabled);
    EXPECT_FALSE(gfs->gfsWeeklyInfo);
    EXPECT_FALSE(gfs->gfsMonthlyInfo);
    ASSERT_TRUE(gfs->gfsYearlyInfo);
    EXPECT_FALSE(gfs->gfsYearlyInfo->isEnabled);
    EXPECT_EQ(gfs->gfsYearlyInfo->keepBackupsForNumberOfYears, 0);
    EXPECT_EQ(gfs->gfsYearlyInfo->month, EMonth::January);
    EXPECT_EQ(Write(*gfs), R"({"isEnabled":false,"gfsWeeklyInfo":null,"gfsMonthlyInfo":null,)"
                           R"("gfsYearlyInfo":{"isEnabled":false,"keepBackupsForNumberOfYears":0,"month":"January"}})");
    EXPECT_EQ(Write(SGfsConfig()),
              R"({"isEnabled":false,"gfsWeeklyInfo":null,"gfsMonthlyInfo":null,"gfsYearlyInfo":null})");
}

// Day names map to 0 to 6 in the listed order, and each name is written back unchanged.
TEST(GfsConversionTest, EveryDayWeekAndMonthTravelsAsItsName) {
    const char* const days[] = {"Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday"};
    for (int day = 0; day < 7; ++day) {
        const std::string json =
            std::string(R"({"isEnabled":true,"keepBackupsForNumberOfWeeks":2,"dayOfWeek":")") + days[day] + R"("})";
        const auto weekly = Read<dto::CGfsWeeklyInfoDto>(json);
        EXPECT_EQ(static_cast<int>(weekly->dayOfWeek), day);
        EXPECT_EQ(Write(*weekly), json);
    }
    // The sennight names map to 1 to 4 and 6, as the expected numbers show.
    const std::pair<const char*, int> sennights[] = {
        {"First", 1}, {"Second", 2}, {"Third", 3}, {"Fourth", 4}, {"Last", 6}};
    for (const auto& [name, number] : sennights) {
        const std::string json =
            std::string(R"({"isEnabled":true,"keepBackupsForNumberOfMonths":2,"sennightOfMonth":")") + name + R"("})";
        const auto monthly = Read<dto::CGfsMonthlyInfoDto>(json);
        EXPECT_EQ(static_cast<int>(monthly->sennightOfMonth), number);
        EXPECT_EQ(Write(*monthly), json);
    }
    const char* const months[] = {"January", "February", "March",     "April",   "May",      "June",
                                  "July",    "August",   "September", "October", "November", "December"};
    // Month names map to 1 to 12, one above their array index.
    for (int month = 1; month <= 12; ++month) {
        const std::string json =
            std::string(R"({"isEnabled":true,"keepBackupsForNumberOfYears":2,"month":")") + months[month - 1] + R"("})";
        const auto yearly = Read<dto::CGfsYearlyInfoDto>(json);
        EXPECT_EQ(static_cast<int>(yearly->month), month);
        EXPECT_EQ(Write(*yearly), json);
    }
}

// Writing records whose day, sennight or month was never set fails with [7], [7] and [13]. A
// default monthly part also makes a whole GFS config fail.
TEST(GfsConversionTest, UnfilledPartsCannotBeSent) {
    SGfsWeeklyInfo weekly;
    weekly.isEnabled = true;
    weekly.keepBackupsForNumberOfWeeks = 4;
    EXPECT_EQ(MessageOf([&] { Conv::ToDto(weekly); }), "Unsupported day of week: [7].");
    EXPECT_EQ(MessageOf([&] { Conv::ToDto(SGfsMonthlyInfo()); }), "Unsupported Sennight of month type: [7].");
    EXPECT_EQ(MessageOf([&] { Conv::ToDto(SGfsYearlyInfo()); }), "Unsupported month: [13].");
    SGfsConfig gfs;
    gfs.gfsMonthlyInfo = std::make_shared<SGfsMonthlyInfo>();
    EXPECT_EQ(MessageOf([&] { Conv::ToDto(gfs); }), "Unsupported Sennight of month type: [7].");
}

// "_number" passes parsing but conversion refuses it, and a null month gives the null-DTO message.
TEST(GfsConversionTest, NumberMembersAndNullsOnTheWireAreRefused) {
    EXPECT_EQ(MessageOf([&] { Read<dto::CGfsWeeklyInfoDto>(R"({"dayOfWeek":"_number"})"); }),
              "Unsupported day of week: [7].");
    EXPECT_EQ(MessageOf([&] { Read<dto::CGfsMonthlyInfoDto>(R"({"sennightOfMonth":"_number"})"); }),
              "Unsupported Sennight of month type: [7].");
    EXPECT_EQ(MessageOf([&] { Read<dto::CGfsYearlyInfoDto>(R"({"month":null})"); }), "DTO shouldn't be null.");
    // The fifth week of a month has no member at all: the whole body is refused.
    EXPECT_THROW(Read<dto::CGfsMonthlyInfoDto>(R"({"sennightOfMonth":"Fifth"})"), dto::ParsingError);
}

// ---- retention and times -----------------------------------------------------------

TEST(RetentionConversionTest, NullNumbersStayAbsent) {
    // restorePointsCount 14 is kept, and a null retainDays stays an empty optional and is written
    // back as null.
    const auto retention = Read<dto::CRetentionInfoDto>(R"({"restorePointsCount":14,"retainDays":null})");
    ASSERT_TRUE(retention->restorePointsCount);
    EXPECT_EQ(*retention->restorePointsCount, 14u);
    EXPECT_FALSE(retention->retainDays);
    EXPECT_EQ(Write(*retention), R"({"restorePointsCount":14,"retainDays":null})");
    EXPECT_EQ(Write(SRetentionInfo()), R"({"restorePointsCount":null,"retainDays":null})");
}

// A null DTO of each of these types converts to an empty result without throwing. In a schedule,
// though, a missing calendar fails.
TEST(RetentionConversionTest, NullWireObjectsGiveEmptyRecords) {
    EXPECT_FALSE(Conv::FromDto(dto::Object<dto::CRetentionInfoDto>()));
    EXPECT_FALSE(Conv::FromDto(dto::Object<dto::CScheduleTimeDto>()));
    EXPECT_FALSE(Conv::FromDto(dto::Object<dto::CCalendarInfoDto>()));
    EXPECT_FALSE(Conv::FromDto(dto::Object<dto::CScheduleInfoDto>()));
    EXPECT_FALSE(Conv::FromDto(dto::Object<dto::CGfsConfigDto>()));
    EXPECT_FALSE(Conv::FromDto(dto::Object<dto::CHealthCheckInfoDto>()));
    // A null hours and an absent minutes both read as 0.
    const auto time = Read<dto::CScheduleTimeDto>(R"({"hours":null})");
    EXPECT_EQ(time->hours, 0);
    EXPECT_EQ(time->minutes, 0);
}

}  // namespace
}  // namespace backup_job_schedule_conversion_test
}  // namespace agentclientlib::internal

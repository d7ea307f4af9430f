// The job converters at their edges: calendars (masks, rotation, times, the health check's
// single day), the rules that fill or drop parts, and the failures with their texts.

#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <ostream>
#include <stdexcept>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "agentclientlib/types/JobSessionData.h"
#include "backup_client/converters/job_config_converters.h"
#include "common/logger.h"
#include "common/types/time_span.h"
#include "support/BackupJobSamples.h"
#include "support/job_config_samples.h"
#include "support/log_records.h"

namespace velmora::backup_client {
namespace {

namespace pb = ::agent::DTO::Backup;
namespace rest = ::agentclientlib;
using LogRecord = project_common::testing::Record;
using agentclientlib::testing::ErrorOf;
using ::testing::HasSubstr;
using ::testing::MatchesRegex;
using testing_support::LogRecords;

using Days = std::vector<bool>;  // Sunday first
// Expected days for calendars where the converter selects no day; kEveryDay below is the
// all-selected counterpart.
const Days kNoDay(7, false);
const Days kEveryDay(7, true);

// Builds the twelve-element month array with the given indexes set; indexes must lie in 0..11.
// Element n matches bit n of a months mask, so a mask of 0x801 corresponds to Months({0, 11}).
std::vector<bool> Months(std::initializer_list<int> indexes) {
    std::vector<bool> months(12, false);
    for (int index : indexes) months[index] = true;
    return months;
}

// Only the seconds are set, so the nanos stay zero and the converters see whole seconds.
google::protobuf::Duration Span(int64_t seconds) {
    google::protobuf::Duration duration;
    duration.set_seconds(seconds);
    return duration;
}

// Smallest message the forward conversion accepts: the repository id must parse as a GUID or the
// conversion throws. The mode defaults to volume level, which the record casts in later tests rely
// on.
pb::AgentBackupJobConfig Config(pb::JobBackupMode backupMode = pb::JBM_VOLUME) {
    pb::AgentBackupJobConfig config;
    config.mutable_source_info()->set_backup_mode(backupMode);
    config.mutable_repository_id()->set_value(testing_support::kSampleRepositoryId);
    return config;
}

// Fixture that checks the logger on both ends of each test: records left from earlier work are
// drained first, and any record a test does not take itself fails it.
class ConvertersTest : public ::testing::Test {
protected:
    // Discards whatever earlier tests or static setup logged, so only this test's records are
    // checked.
    void SetUp() override { LogRecords::Instance().Take(); }
    void TearDown() override {
        // A test that expects warnings or errors must take them before it ends, otherwise this
        // comparison fails and prints the leftover records.
        EXPECT_EQ(LogRecords::Instance().Take(), std::vector<LogRecord>()) << "unexpected records";
    }
};

// --- calendars to the backup agent ---------------------------------------------------------------------------

struct CalendarCase {
    // Used both as the generated test name and as the printed parameter, so it must be unique and
    // contain only letters, digits or underscores.
    const char* name;
    // Writes the case's input into the job's schedule message; the health check info is also a
    // member of that message.
    std::function<void(pb::BackupScheduleInfo&)> fill;
    // Picks which of the three converted calendars the row checks: the job's, the active full's or
    // the health check's.
    std::function<const rest::SCalendarInfo&(const rest::SBackupJobCommonData&)> calendar;
    // The expected calendar type as the integer value of the record's enum, so the table can also
    // hold values that have no named member in use here.
    int type;
    // Absent when the converted calendar must have no time object at all, rather than a zero time.
    std::optional<std::pair<int, int>> time;  // hours, minutes
    Days days;
    std::vector<bool> months;
    // Compared as an integer; the weekly cases expect 6, the value the converter fills when no
    // week number applies.
    int weekDayNumber;
    uint32_t dayOfMonth;

    // Without this, googletest would print the whole row, including the two std::function members,
    // as raw bytes.
    friend void PrintTo(const CalendarCase& row, std::ostream* out) { *out << row.name; }
};

// The three selectors return references into the converted record, so they are only valid while
// that record lives.
const rest::SCalendarInfo& JobCalendar(const rest::SBackupJobCommonData& data) { return data.schedule.calendar; }
const rest::SCalendarInfo& ActiveFullCalendar(const rest::SBackupJobCommonData& data) {
    return data.schedule.activeFullSchedule.calendar;
}
const rest::SCalendarInfo& HealthCheckCalendar(const rest::SBackupJobCommonData& data) {
    return data.healthCheck.calendar;
}

// Weekly input helper: the mask puts Monday at bit 0, and the seconds become hours and minutes,
// with any remaining seconds dropped (5400 gives 1:30, 86399 gives 23:59).
void Weekly(pb::BackupScheduleInfo& s, uint32_t days, int64_t seconds) {
    s.set_type(pb::ST_WEEKLY);
    s.mutable_daily_schedule()->set_days(days);
    *s.mutable_daily_schedule()->mutable_time_of_day() = Span(seconds);
}

// The weekly rows show the mask mapping: 0x60 sets bits 5 and 6, Saturday and Sunday, which land
// on elements 6 and 0. A weekly calendar still receives months 0 and 1 and week number 6. Periodic
// job calendars receive every day and every month, while periodic active-full and health-check
// calendars receive none.
const CalendarCase kCalendarCases[] = {
    // Monday is bit 0 of a mask and element 1 of the array; Sunday bit 6 and element 0.
    {"WeeklyMonday", [](auto& s) { Weekly(s, 0x01, 5400); }, JobCalendar, 0, std::pair(1, 30),
     Days{false, true, false, false, false, false, false}, Months({0, 1}), 6, 0},
    {"WeeklySunday", [](auto& s) { Weekly(s, 0x40, 0); }, JobCalendar, 0, std::pair(0, 0),
     Days{true, false, false, false, false, false, false}, Months({0, 1}), 6, 0},
    {"WeeklySaturdayAndSunday", [](auto& s) { Weekly(s, 0x60, 23 * 3600 + 59 * 60 + 59); }, JobCalendar, 0,
     std::pair(23, 59), Days{true, false, false, false, false, false, true}, Months({0, 1}), 6, 0},
    {"WeeklyEveryDayHighBitsIgnored", [](auto& s) { Weekly(s, 0xFFFFFFFF, 60); }, JobCalendar, 0, std::pair(0, 1),
     kEveryDay, Months({0, 1}), 6, 0},
    {"WeeklyWithoutItsSchedule", [](auto& s) { s.set_type(pb::ST_WEEKLY); }, JobCalendar, 0, std::pair(0, 0), kNoDay,
     Months({0, 1}), 6, 0},
    {"Monthly",
     [](auto& s) {
         // Every monthly field is filled so that the row shows which fields are carried over and
         // which are ignored.
         s.set_type(pb::ST_MONTHLY);
         auto& m = *s.mutable_monthly_schedule();
         *m.mutable_time_of_day() = Span(6 * 3600 + 30 * 60);
         // Bits 0 and 11 become months 0 and 11.
         m.set_months(0x801);
         m.set_day_of_month(31);
         // Arrives as week number 4 in the record.
         m.set_week_day_number(pb::WDNT_FOURTH);
         // Bits 0 and 3 land on elements 1 and 4 of the Sunday-first array.
         m.set_days_in_week(0x09);                    // Monday and Thursday
         m.set_day_of_week(proto::common::SATURDAY);  // not read
     },
     JobCalendar, 1, std::pair(6, 30), Days{false, true, false, false, true, false, false}, Months({0, 11}), 4, 31},
    {"MonthlyWithoutItsSchedule", [](auto& s) { s.set_type(pb::ST_MONTHLY); }, JobCalendar, 1, std::pair(0, 0), kNoDay,
     Months({}), 0, 0},
    {"PeriodicSixHours",
     [](auto& s) {
         // The period becomes the calendar time (6 hours gives 6:00), and the days and months are
         // all set regardless of any mask.
         s.set_type(pb::ST_PERIODICALLY);
         *s.mutable_periodically_schedule()->mutable_period() = Span(6 * 3600);
         s.mutable_daily_schedule()->set_days(0x01);  // not read
     },
     JobCalendar, 2, std::pair(6, 0), kEveryDay, std::vector<bool>(12, true), 6, 0},
    {"PeriodicNinetyMinutes",
     [](auto& s) {
         // 5400 seconds of period gives hours 1 and minutes 30.
         s.set_type(pb::ST_PERIODICALLY);
         *s.mutable_periodically_schedule()->mutable_period() = Span(5400);
     },
     JobCalendar, 2, std::pair(1, 30), kEveryDay, std::vector<bool>(12, true), 6, 0},
    {"NotScheduled",
     [](auto& s) {
         Weekly(s, 0x7F, 60);
         // The weekly data written above is ignored once the type changes: the calendar gets type
         // -1, no time, no days and no months.
         s.set_type(pb::ST_NOT_SCHEDULED);
     },
     JobCalendar, -1, std::nullopt, kNoDay, Months({}), 6, 0},
    {"Continuously",
     [](auto& s) {
         Weekly(s, 0x7F, 60);
         // Value 3 has no named constant here; it converts to type 3, the same number the reverse
         // conversion writes for a continuous calendar, and like the unscheduled case it carries
         // no time or days.
         s.set_type(static_cast<pb::ScheduleType>(3));
     },
     JobCalendar, 3, std::nullopt, kNoDay, Months({}), 6, 0},
    // The active full has no time of its own.
    {"ActiveFullWeekly",
     [](auto& s) {
         // The active-full calendar keeps the days and the weekly month filler but never gets a
         // time object, even when a time of day is given.
         auto& a = *s.mutable_active_full_schedule();
         a.set_is_enabled(true);
         a.set_type(pb::ST_WEEKLY);
         // All seven bits set, so every element of the day array is true.
         a.mutable_daily_schedule()->set_days(0x7F);
         *a.mutable_daily_schedule()->mutable_time_of_day() = Span(3600);
     },
     ActiveFullCalendar, 0, std::nullopt, kEveryDay, Months({0, 1}), 6, 0},
    {"ActiveFullEnabledWithoutItsSchedule",
     [](auto& s) {
         // Enabled with a type but no sub-schedule: the calendar takes the weekly type and month
         // filler with no day selected.
         s.mutable_active_full_schedule()->set_is_enabled(true);
         s.mutable_active_full_schedule()->set_type(pb::ST_WEEKLY);
     },
     ActiveFullCalendar, 0, std::nullopt, kNoDay, Months({0, 1}), 6, 0},
    {"ActiveFullDisabledWithOnlyItsMonthly",
     [](auto& s) {
         // Disabled, yet the monthly sub-schedule is still converted field by field; the flag does
         // not gate the calendar.
         auto& a = *s.mutable_active_full_schedule();
         a.set_type(pb::ST_MONTHLY);
         // Bit 1 gives month element 1.
         a.mutable_monthly_schedule()->set_months(0x2);
         a.mutable_monthly_schedule()->set_day_of_month(2);
         a.mutable_monthly_schedule()->set_week_day_number(pb::WDNT_FIRST);
         // Bit 5 maps to element 6 of the Sunday-first array.
         a.mutable_monthly_schedule()->set_days_in_week(0x20);  // Saturday
     },
     ActiveFullCalendar, 1, std::nullopt, Days{false, false, false, false, false, false, true}, Months({1}), 1, 2},
    {"ActiveFullDisabledWithoutSchedules", [](auto& s) { s.mutable_active_full_schedule()->set_type(pb::ST_MONTHLY); },
     ActiveFullCalendar, 4, std::nullopt, kNoDay, Months({}), 6, 0},
    {"ActiveFullPeriodic",
     [](auto& s) {
         // A periodic active full gets type 2 with no days and no months, unlike a periodic job
         // calendar, which gets all of them.
         s.mutable_active_full_schedule()->set_is_enabled(true);
         s.mutable_active_full_schedule()->set_type(pb::ST_PERIODICALLY);
     },
     ActiveFullCalendar, 2, std::nullopt, kNoDay, Months({}), 6, 0},
    // A weekly health check keeps its months at none; a monthly one names one day by number.
    {"HealthCheckWeekly",
     [](auto& s) {
         // A weekly health check converts its mask like the job calendar but leaves the months
         // unset and has no time.
         auto& h = *s.mutable_health_check_info();
         h.set_type(pb::ST_WEEKLY);
         // Bits 0 and 6, Monday and Sunday, land on elements 1 and 0.
         h.mutable_daily_schedule()->set_days(0x41);
         *h.mutable_daily_schedule()->mutable_time_of_day() = Span(3600);
     },
     HealthCheckCalendar, 0, std::nullopt, Days{true, true, false, false, false, false, false}, Months({}), 6, 0},
    {"HealthCheckMonthlyWednesday",
     [](auto& s) {
         auto& h = *s.mutable_health_check_info();
         h.set_type(pb::ST_MONTHLY);
         // The single named day selects exactly one element, here element 3; the days_in_week mask
         // below does not affect the result.
         h.mutable_monthly_schedule()->set_day_of_week(proto::common::WEDNESDAY);
         // Bits 10 and 11 become month elements 10 and 11.
         h.mutable_monthly_schedule()->set_months(0xC00);
         // Arrives as week number 5.
         h.mutable_monthly_schedule()->set_week_day_number(pb::WDNT_LAST);
         h.mutable_monthly_schedule()->set_day_of_month(9);     // not read
         h.mutable_monthly_schedule()->set_days_in_week(0x7F);  // not read
     },
     HealthCheckCalendar, 1, std::nullopt, Days{false, false, false, true, false, false, false}, Months({10, 11}), 5,
     0},
    {"HealthCheckMonthlyWithoutItsSchedule", [](auto& s) { s.mutable_health_check_info()->set_type(pb::ST_MONTHLY); },
     HealthCheckCalendar, 1, std::nullopt, Days{true, false, false, false, false, false, false}, Months({}), 0, 0},
    // A day number outside the week selects no day and writes nothing outside the array.
    {"HealthCheckDaySeven",
     [](auto& s) {
         // With no monthly schedule the unset day selects element 0; here 7 is one past the last
         // valid index and must select nothing.
         s.mutable_health_check_info()->set_type(pb::ST_MONTHLY);
         s.mutable_health_check_info()->mutable_monthly_schedule()->set_day_of_week(
             static_cast<proto::common::DayOfWeek>(7));
     },
     HealthCheckCalendar, 1, std::nullopt, kNoDay, Months({}), 0, 0},
    {"HealthCheckDayMinusOne",
     [](auto& s) {
         s.mutable_health_check_info()->set_type(pb::ST_MONTHLY);
         // Negative values must also select no element instead of indexing before the array.
         s.mutable_health_check_info()->mutable_monthly_schedule()->set_day_of_week(
             static_cast<proto::common::DayOfWeek>(-1));
     },
     HealthCheckCalendar, 1, std::nullopt, kNoDay, Months({}), 0, 0},
    {"HealthCheckDayFarOut",
     [](auto& s) {
         s.mutable_health_check_info()->set_type(pb::ST_MONTHLY);
         // The lowest int32 value, the far end of the range, still selects no element.
         s.mutable_health_check_info()->mutable_monthly_schedule()->set_day_of_week(
             static_cast<proto::common::DayOfWeek>(std::numeric_limits<int32_t>::min()));
     },
     HealthCheckCalendar, 1, std::nullopt, kNoDay, Months({}), 0, 0},
    {"HealthCheckPeriodic",
     [](auto& s) {
         // A periodic health check ignores any day mask and receives neither days nor months.
         s.mutable_health_check_info()->set_type(pb::ST_PERIODICALLY);
         s.mutable_health_check_info()->mutable_daily_schedule()->set_days(0x7F);
     },
     HealthCheckCalendar, 2, std::nullopt, kNoDay, Months({}), 6, 0},
};

// Combines the log-checking fixture with the table parameter, so every row also fails on
// unexpected log records.
class CalendarToBackupTest : public ConvertersTest, public ::testing::WithParamInterface<CalendarCase> {};

TEST_P(CalendarToBackupTest, FillsTheCalendarOfItsType) {
    const CalendarCase& row = GetParam();
    auto config = Config();
    // The row writes its input into the job's schedule message; everything else comes from
    // Config().
    row.fill(*config.mutable_schedule_info());
    const auto data = ConvertJobConfigToBackup(config);
    // Reference into the converted record; data must stay alive while it is used.
    const rest::SCalendarInfo& calendar = row.calendar(*data);
    EXPECT_EQ(static_cast<int>(calendar.type), row.type);
    if (row.time) {
        // ASSERT stops the row here so the time object is never dereferenced when it is absent.
        ASSERT_TRUE(calendar.time);
        EXPECT_EQ(calendar.time->hours, row.time->first);
        EXPECT_EQ(calendar.time->minutes, row.time->second);
    } else {
        // Rows with no expected time require the pointer itself to be empty, not a zero time.
        EXPECT_FALSE(calendar.time);
    }
    EXPECT_EQ(calendar.days, row.days);
    EXPECT_EQ(calendar.months, row.months);
    EXPECT_EQ(static_cast<int>(calendar.weekDayNumber), row.weekDayNumber);
    EXPECT_EQ(calendar.dayOfMonth, row.dayOfMonth);
}

// Each instance is named after its row, which keeps failure output readable and lets a single row
// be filtered by name.
INSTANTIATE_TEST_SUITE_P(Table, CalendarToBackupTest, ::testing::ValuesIn(kCalendarCases),
                         [](const ::testing::TestParamInfo<CalendarCase>& info) {
                             return std::string(info.param.name);
                         });

// Checks two values carried next to the calendars: the active-full enabled flag and the
// health-check kind.
TEST_F(ConvertersTest, ActiveFullFlagAndTheHealthCheckTypeAreCarried) {
    auto config = Config();
    auto& schedule = *config.mutable_schedule_info();
    schedule.mutable_active_full_schedule()->set_type(pb::ST_MONTHLY);
    // Creates an empty monthly sub-schedule, so the active full has a type and a present but empty
    // schedule.
    schedule.mutable_active_full_schedule()->mutable_monthly_schedule();
    // The check type is set without any health-check calendar, so the kind is carried
    // independently of the schedule.
    schedule.mutable_health_check_info()->set_check_type(pb::HCT_LIGHT);
    auto data = ConvertJobConfigToBackup(config);
    EXPECT_FALSE(data->schedule.activeFullSchedule.isEnabled);
    EXPECT_EQ(data->healthCheck.type, rest::EHealthCheckType::Light);

    // The same message is converted again; only the flag changes, and the monthly type stays as
    // set before.
    schedule.mutable_active_full_schedule()->set_is_enabled(true);
    data = ConvertJobConfigToBackup(config);
    EXPECT_TRUE(data->schedule.activeFullSchedule.isEnabled);
    EXPECT_EQ(data->schedule.activeFullSchedule.calendar.type, rest::EScheduleType::Monthly);
}

// A periodic span of 256 hours or more keeps its hours modulo 256 (the field is 8 bits wide);
// two whole days or more are logged as a warning and the conversion goes on.
TEST_F(ConvertersTest, PeriodsOfManyHoursWrapAt256WithAWarning) {
    // Each row holds the input hours, the hours expected in the 8-bit field and whether a warning
    // is expected. For example, 600 hours is stored as 600 - 512 = 88.
    const struct {
        int64_t hours;
        int storedHours;
        bool warned;
    } rows[] = {{47, 47, false}, {48, 48, true}, {255, 255, true}, {256, 0, true}, {257, 1, true}, {600, 88, true}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.hours);
        auto config = Config();
        // Two minutes are added to every period below so the test also sees the minutes survive
        // alongside the wrapped hours.
        config.mutable_schedule_info()->set_type(pb::ST_PERIODICALLY);
        *config.mutable_schedule_info()->mutable_periodically_schedule()->mutable_period() =
            Span(row.hours * 3600 + 120);
        const auto data = ConvertJobConfigToBackup(config);
        ASSERT_TRUE(data->schedule.calendar.time);
        EXPECT_EQ(data->schedule.calendar.time->hours, row.storedHours);
        EXPECT_EQ(data->schedule.calendar.time->minutes, 2);
        std::vector<LogRecord> expected;
        if (row.warned) {
            // The warning quotes the span through TimeSpan::ToString using milliseconds, so the
            // expected text is built the same way instead of being hard-coded.
            expected.push_back({common::log_level::kWarning,
                                "BackupClientTypes.ConvertMATimeSpanTo<agentclientlib::SScheduleTimeInfo>: Time " +
                                    common::TimeSpan(static_cast<int64_t>((row.hours * 3600 + 120) * 1000)).ToString() +
                                    " is longer than a day"});
        }
        // Taking the records in each iteration keeps rows apart and leaves nothing for TearDown to
        // report.
        EXPECT_EQ(LogRecords::Instance().Take(), expected);
    }
}

// A time of day of 2^31 seconds, one past the int32 maximum, is rejected with a fixed message, and
// a negative time is rejected with its own message.
TEST_F(ConvertersTest, ScheduleTimesOutOfRangeFailTheConversion) {
    auto config = Config();
    config.mutable_schedule_info()->set_type(pb::ST_WEEKLY);
    *config.mutable_schedule_info()->mutable_daily_schedule()->mutable_time_of_day() = Span(2'147'483'648LL);
    EXPECT_EQ(ErrorOf([&] { ConvertJobConfigToBackup(config); }),
              "Internal error. Parameter \"seconds\" contains value more than supported.");
    *config.mutable_schedule_info()->mutable_daily_schedule()->mutable_time_of_day() = Span(-60);
    EXPECT_THAT(ErrorOf([&] { ConvertJobConfigToBackup(config); }), MatchesRegex("Time .* is negative"));
}

TEST_F(ConvertersTest, TheRepositoryIdMustBeAGuid) {
    // A default message has an empty repository id, and the error quotes it between typographic
    // quotation marks.
    EXPECT_EQ(ErrorOf([] { ConvertJobConfigToBackup(pb::AgentBackupJobConfig()); }), "Failed to detect GUID in “”.");
    auto config = Config();
    config.mutable_repository_id()->set_value("not a guid");
    EXPECT_EQ(ErrorOf([&] { ConvertJobConfigToBackup(config); }), "Failed to detect GUID in “not a guid”.");
    // Braces are accepted (and logged by the identifier conversion).
    config.mutable_repository_id()->set_value("{6FA459EA-EE8A-4CA4-894E-DB77E160355E}");
    EXPECT_EQ(ConvertJobConfigToBackup(config)->shortInfo.repoId.ToStrNoBraces(), testing_support::kSampleRepositoryId);
    // Exactly two records are expected, and each must start with the "ProjectCommonTypes." prefix;
    // rfind with position 0 only matches at the start of the text.
    const auto records = LogRecords::Instance().Take();
    ASSERT_EQ(records.size(), 2u);
    for (const auto& record : records) EXPECT_EQ(record.text.rfind("ProjectCommonTypes.", 0), 0u) << record.text;
}

// --- the other parts to the backup agent ---------------------------------------------------------------------

TEST_F(ConvertersTest, AMinimalVolumeJobTakesTheZeroValuesOfItsAbsentParts) {
    // Entire-computer mode with no other parts set shows which defaults each absent part produces.
    const auto data = ConvertJobConfigToBackup(Config(pb::JBM_ENTIRE_COMPUTER));
    // The cast relies on this mode producing volume-level data.
    const auto& volume = static_cast<const rest::SVolumeLevelBackupJobData&>(*data);
    EXPECT_TRUE(volume.objectsForBackup.shouldBackupEntireMachine);
    EXPECT_TRUE(volume.objectsForBackup.objects.empty());
    EXPECT_FALSE(volume.aapInfo);
    // Not the record's own defaults (Lz4, kb1024, Default): the message's zeros.
    EXPECT_EQ(data->compressionLevel, rest::EJobCompressionLevel::NoCompression);
    EXPECT_EQ(data->blockSize, rest::EKbBlockSize::kb256);
    EXPECT_EQ(data->snapshotMode, rest::ESnapshotMode::SnapshotRequired);
    EXPECT_FALSE(data->encryption);
    EXPECT_EQ(data->indexing.type, rest::EIndexingType::Disabled);
    EXPECT_TRUE(data->scripts.preJobScript.empty());
    EXPECT_FALSE(data->scripts.ignoreSnapshotScriptsFailures);
    EXPECT_FALSE(data->scripts.executionTimeoutSecs);
    EXPECT_FALSE(data->retention.retainDays);
    EXPECT_FALSE(data->retention.restorePointsCount);
    EXPECT_FALSE(data->schedule.isEnabled);
    EXPECT_FALSE(data->retries.retriesAllowed);
    EXPECT_EQ(data->retries.attemptsNum, 0u);
    // The retry time-out comes out as 10 even though no retry settings exist.
    EXPECT_EQ(data->retries.timeoutMins, 10u);
    EXPECT_FALSE(data->schedule.activeFullSchedule.isEnabled);
    EXPECT_EQ(data->schedule.activeFullSchedule.calendar.type, rest::EScheduleType::Unknown);
    EXPECT_FALSE(data->gfsConfig.isEnabled);
    EXPECT_FALSE(data->gfsConfig.gfsWeeklyInfo || data->gfsConfig.gfsMonthlyInfo || data->gfsConfig.gfsYearlyInfo);
    EXPECT_EQ(data->healthCheck.type, rest::EHealthCheckType::Disabled);
    // A disabled health check still carries a calendar of weekly type.
    EXPECT_EQ(data->healthCheck.calendar.type, rest::EScheduleType::Weekly);
    EXPECT_FALSE(data->objectStorageImmutability.isEnabled);
}

// In folder mode the four lists are created as empty vectors instead of being left null, and the
// mode becomes file level.
TEST_F(ConvertersTest, AFileJobWithoutListsSendsFourEmptyLists) {
    const auto data = ConvertJobConfigToBackup(Config(pb::JBM_FOLDER));
    const auto& files = static_cast<const rest::SFileLevelBackupJobData&>(*data).objectsForBackup;
    // The initializer list copies the shared pointers, so each check sees the record's own lists.
    for (const auto& list : {files.includeDirs, files.excludeDirs, files.includeMasks, files.excludeMasks}) {
        ASSERT_TRUE(list);
        EXPECT_TRUE(list->empty());
    }
    EXPECT_EQ(data->shortInfo.mode, rest::EBackupJobMode::FileLevel);
}

// A database entry only produces application-aware data when its processing type is not disabled;
// the record has no aapInfo at all rather than an empty one.
TEST_F(ConvertersTest, DatabaseEntriesCountOnlyWhenPresentAndNotDisabled) {
    auto config = Config();
    auto& oracle = *config.mutable_aap_info()->mutable_oracle_info();
    oracle.set_processing_type(pb::EAT_DISABLE_PROCESS);
    oracle.set_user_name("sys");
    // Each call converts the message as it is at that moment, so later edits to oracle are picked
    // up.
    auto volume = [&] {
        return std::static_pointer_cast<rest::SVolumeLevelBackupJobData>(ConvertJobConfigToBackup(config));
    };
    EXPECT_FALSE(volume()->aapInfo) << "only a disabled entry";

    // Switching to try-processing makes the Oracle entry count; the other databases stay absent
    // because their messages were never created.
    oracle.set_processing_type(pb::EAT_TRY_PROCESS);
    auto data = volume();
    ASSERT_TRUE(data->aapInfo && data->aapInfo->oracleInfo);
    EXPECT_FALSE(data->aapInfo->mySQLInfo);
    EXPECT_FALSE(data->aapInfo->postgreSQLInfo);
    EXPECT_EQ(data->aapInfo->oracleInfo->credentials.login, "sys");
    EXPECT_EQ(data->aapInfo->oracleInfo->credentials.domain, "");
    EXPECT_FALSE(data->aapInfo->oracleInfo->credentials.password) << "an empty password is none";

    // A file-level job has no application-aware processing.
    config.mutable_source_info()->set_backup_mode(pb::JBM_FOLDER);
    // In folder mode the database entry left in the message does not stop the conversion.
    EXPECT_EQ(ConvertJobConfigToBackup(config)->shortInfo.mode, rest::EBackupJobMode::FileLevel);
}

// Each of these parts is read only when its own flag is set; values written while the flag is off
// are ignored.
TEST_F(ConvertersTest, EncryptionIndexingScriptsAndRetentionFollowTheirFlags) {
    auto config = Config();
    auto& storage = *config.mutable_storage_info();
    storage.set_password("secret");
    storage.set_hint("hint");
    EXPECT_FALSE(ConvertJobConfigToBackup(config)->encryption) << "encryption off: password and hint unread";
    storage.set_encryption_enabled(true);
    // With both fields cleared, the password becomes a null pointer while the hint becomes a
    // present empty string.
    storage.clear_password();
    storage.clear_hint();
    auto data = ConvertJobConfigToBackup(config);
    ASSERT_TRUE(data->encryption);
    EXPECT_FALSE(data->encryption->password);
    ASSERT_TRUE(data->encryption->passwordHint);
    EXPECT_EQ(*data->encryption->passwordHint, "");

    // The folder list taken depends on the indexing type: none or every folder gives an empty
    // list, specified folders takes the included list, and all-except takes the excluded list.
    auto& indexing = *config.mutable_indexing_info();
    indexing.add_included_folders("/in");
    indexing.add_excluded_folders("/out");
    for (const auto& [type, folders] : std::vector<std::pair<pb::BackupIndexingType, std::vector<std::string>>>{
             {pb::BIT_NONE, {}},
             {pb::BIT_EVERY_FOLDERS, {}},
             {pb::BIT_SPECIFIED_FOLDERS, {"/in"}},
             {pb::BIT_EXCEPT_SPECIFIED_FOLDERS, {"/out"}}}) {
        indexing.set_indexing_type(type);
        EXPECT_EQ(ConvertJobConfigToBackup(config)->indexing.folders, folders) << type;
    }

    // The path and ignore flag are written before scripts are enabled, to show they are dropped
    // while disabled.
    auto& scripts = *config.mutable_script_info_opt();
    scripts.set_pre_job_script_path("/pre.sh");
    scripts.set_ignore_failures(true);
    EXPECT_TRUE(ConvertJobConfigToBackup(config)->scripts.preJobScript.empty()) << "scripts disabled";
    scripts.set_enabled(true);
    data = ConvertJobConfigToBackup(config);
    EXPECT_EQ(data->scripts.preJobScript, "/pre.sh");
    ASSERT_TRUE(data->scripts.ignoreSnapshotScriptsFailures && data->scripts.executionTimeoutSecs);
    EXPECT_TRUE(*data->scripts.ignoreSnapshotScriptsFailures);
    // Once enabled, the time-out is present and zero when no time-out was given.
    EXPECT_EQ(*data->scripts.executionTimeoutSecs, 0u) << "no time-out given";

    auto& retention = *config.mutable_retention_info();
    // The retain days are set while retention is still disabled, to show they are dropped until it
    // is enabled.
    retention.set_retain_days(30);
    // The restore point count is read even while retention is disabled: zero or negative gives
    // none, and any positive int32 up to the maximum is kept unchanged.
    for (const auto& [count, stored] : std::vector<std::pair<int32_t, std::optional<uint64_t>>>{
             {-5, std::nullopt}, {0, std::nullopt}, {7, 7}, {std::numeric_limits<int32_t>::max(), 2147483647}}) {
        retention.set_restore_points_count(count);
        data = ConvertJobConfigToBackup(config);
        EXPECT_FALSE(data->retention.retainDays) << "retention disabled";
        EXPECT_EQ(
            data->retention.restorePointsCount ? std::optional(*data->retention.restorePointsCount) : std::nullopt,
            stored);
    }
    retention.set_enable_retention(true);
    data = ConvertJobConfigToBackup(config);
    ASSERT_TRUE(data->retention.retainDays);
    EXPECT_EQ(*data->retention.retainDays, 30u);
}

// Retry settings are only read when the schedule itself is enabled; until then the defaults of 0
// attempts and 10 minutes are used.
TEST_F(ConvertersTest, RetriesNeedAnEnabledSchedule) {
    auto config = Config();
    auto& retries = *config.mutable_schedule_info()->mutable_retries_info();
    retries.set_is_enabled(true);
    retries.set_attempts_num(4);
    retries.set_timeout_minutes(20);
    auto data = ConvertJobConfigToBackup(config);
    EXPECT_FALSE(data->retries.retriesAllowed);
    EXPECT_EQ(data->retries.attemptsNum, 0u);
    EXPECT_EQ(data->retries.timeoutMins, 10u);
    config.mutable_schedule_info()->set_is_enabled(true);
    data = ConvertJobConfigToBackup(config);
    EXPECT_TRUE(data->retries.retriesAllowed);
    EXPECT_EQ(data->retries.attemptsNum, 4u);
    EXPECT_EQ(data->retries.timeoutMins, 20u);
}

// Touching only the monthly GFS part creates only that part in the record; the weekly and yearly
// parts stay null.
TEST_F(ConvertersTest, GfsPartsAreSetOnlyWhenPresent) {
    auto config = Config();
    config.mutable_gfs_policy()->mutable_monthly_info()->set_week_of_month(pb::SOM_FIRST);
    const auto data = ConvertJobConfigToBackup(config);
    EXPECT_FALSE(data->gfsConfig.gfsWeeklyInfo);
    ASSERT_TRUE(data->gfsConfig.gfsMonthlyInfo);
    EXPECT_EQ(data->gfsConfig.gfsMonthlyInfo->sennightOfMonth, rest::ESennightOfMonth::First);
    EXPECT_FALSE(data->gfsConfig.gfsYearlyInfo);
}

// --- from the backup agent -----------------------------------------------------------------------------------

// A volume-level record with a weekly schedule, as a base for the cases.
std::shared_ptr<rest::SVolumeLevelBackupJobData> Record() {
    // The weekly type gives the record a weekly calendar with its time, days and month filler,
    // which later tests edit before converting back.
    auto config = Config();
    config.mutable_schedule_info()->set_type(pb::ST_WEEKLY);
    return std::static_pointer_cast<rest::SVolumeLevelBackupJobData>(ConvertJobConfigToBackup(config));
}

TEST_F(ConvertersTest, CalendarArraysBecomeMasks) {
    auto data = Record();
    // Sunday and Saturday are elements 0 and 6, which become bits 6 and 5 of the mask, giving
    // 0x60.
    data->schedule.calendar.days = Days{true, false, false, false, false, false, true};
    auto config = ConvertVolumeLevelJobConfigFromBackup(*data, "");
    EXPECT_EQ(config.schedule_info().daily_schedule().days(), 0x60u);
    EXPECT_FALSE(config.schedule_info().has_monthly_schedule());

    data->schedule.calendar.type = rest::EScheduleType::Monthly;
    data->schedule.calendar.months = Months({0, 11});
    data->schedule.calendar.days = Days{false, true, false, false, false, false, false};
    data->schedule.calendar.dayOfMonth = 28;
    data->schedule.calendar.weekDayNumber = rest::EWeekDayNumber::Third;
    // An hour value of 25 is accepted on the way back: the seconds are computed as 25*3600 + 5*60
    // without a range check.
    data->schedule.calendar.time = std::make_shared<rest::SScheduleTimeInfo>(rest::SScheduleTimeInfo{25, 5});
    config = ConvertVolumeLevelJobConfigFromBackup(*data, "");
    const auto& monthly = config.schedule_info().monthly_schedule();
    // Elements 0 and 11 become bits 0 and 11, giving 0x801, and Monday at element 1 becomes bit 0.
    EXPECT_EQ(monthly.months(), 0x801u);
    EXPECT_EQ(monthly.days_in_week(), 0x01u);
    EXPECT_EQ(monthly.day_of_month(), 28u);
    EXPECT_EQ(monthly.week_day_number(), pb::WDNT_THIRD);
    EXPECT_EQ(monthly.time_of_day().seconds(), 25 * 3600 + 5 * 60);
    EXPECT_FALSE(config.schedule_info().has_daily_schedule());

    // The same time object is reused, and a periodic calendar writes it as the period, so 1:30
    // gives 5400 seconds with no other sub-schedule.
    data->schedule.calendar.type = rest::EScheduleType::Periodically;
    data->schedule.calendar.time->hours = 1;
    data->schedule.calendar.time->minutes = 30;
    config = ConvertVolumeLevelJobConfigFromBackup(*data, "");
    EXPECT_EQ(config.schedule_info().periodically_schedule().period().seconds(), 5400);
    EXPECT_FALSE(config.schedule_info().has_monthly_schedule() || config.schedule_info().has_daily_schedule());

    // A continuous calendar writes only the type value 3 and creates no sub-schedule.
    data->schedule.calendar.type = rest::EScheduleType::Continuously;
    config = ConvertVolumeLevelJobConfigFromBackup(*data, "");
    EXPECT_EQ(config.schedule_info().type(), 3);
    EXPECT_FALSE(config.schedule_info().has_monthly_schedule() || config.schedule_info().has_daily_schedule() ||
                 config.schedule_info().has_periodically_schedule());
}

// Every seven-day array survives the way to a mask and back.
TEST_F(ConvertersTest, EveryDaysArrayRoundTripsThroughItsMask) {
    // All 128 values of the seven low bits; ASSERT stops at the first mask that does not come back
    // unchanged.
    for (uint32_t mask = 0; mask < 128; ++mask) {
        auto config = Config();
        auto& schedule = *config.mutable_schedule_info();
        schedule.set_type(pb::ST_WEEKLY);
        schedule.mutable_daily_schedule()->set_days(mask);
        const auto data = std::static_pointer_cast<rest::SVolumeLevelBackupJobData>(ConvertJobConfigToBackup(config));
        ASSERT_EQ(ConvertVolumeLevelJobConfigFromBackup(*data, "").schedule_info().daily_schedule().days(), mask);
    }
}

// A calendar of a timed type read without its time leaves the time unset and converts the rest.
TEST_F(ConvertersTest, ATimedCalendarWithoutItsTimeLeavesItUnset) {
    // For each timed type, the time pointer is cleared while the days are set to all seven.
    for (auto type : {rest::EScheduleType::Weekly, rest::EScheduleType::Monthly, rest::EScheduleType::Periodically}) {
        SCOPED_TRACE(static_cast<int>(type));
        auto data = Record();
        data->schedule.calendar.type = type;
        data->schedule.calendar.time.reset();
        data->schedule.calendar.days = Days(7, true);
        const auto message = ConvertVolumeLevelJobConfigFromBackup(*data, "");
        const auto& schedule = message.schedule_info();
        // Reading an absent sub-message gives its default, so each of these checks passes whether
        // the sub-schedule is missing or present without a time.
        EXPECT_FALSE(schedule.daily_schedule().has_time_of_day());
        EXPECT_FALSE(schedule.monthly_schedule().has_time_of_day());
        EXPECT_FALSE(schedule.periodically_schedule().has_period());
        if (type == rest::EScheduleType::Periodically) {
            EXPECT_TRUE(schedule.has_periodically_schedule());
        } else if (type == rest::EScheduleType::Weekly) {
            // 127 is all seven bits, so the day array was still converted without a time.
            EXPECT_EQ(schedule.daily_schedule().days(), 127u);
        } else {
            EXPECT_EQ(schedule.monthly_schedule().days_in_week(), 127u);
        }
        // The job name coming through shows the rest of the record was converted after the missing
        // time.
        EXPECT_EQ(message.job_name(), data->shortInfo.name);
    }
    // The active full and the health check have no time to read.
    auto data = Record();
    // A continuous calendar needs no time, so only the active-full and health-check calendars are
    // exercised here.
    data->schedule.calendar.type = rest::EScheduleType::Continuously;
    data->schedule.calendar.time.reset();
    data->schedule.activeFullSchedule.calendar.type = rest::EScheduleType::Weekly;
    data->healthCheck.calendar.type = rest::EScheduleType::Weekly;
    EXPECT_NO_THROW(ConvertVolumeLevelJobConfigFromBackup(*data, ""));
}

// A GFS day, week or month that does not fit the backup agent's one-byte member is refused as
// that enum refuses any number it does not know, never narrowed into another member.
TEST_F(ConvertersTest, GfsNumbersOutOfTheirWidthAreRefused) {
    // Each row names a case, sets one GFS field through the message and gives the exact error text
    // expected.
    struct SRow {
        const char* name;
        std::function<void(pb::GfsPolicyInfo&)> set;
        std::string error;
    };
    const SRow rows[] = {
        {"day_259",
         [](pb::GfsPolicyInfo& p) {
             // 259 would become 3 if cut to one byte, a valid day, so a refusal shows no narrowing
             // took place.
             p.mutable_weekly_info()->set_day_of_week(static_cast<proto::common::DayOfWeek>(259));
         },
         "Unsupported day of week: [259]."},
        {"day_negative",
         [](pb::GfsPolicyInfo& p) {
             p.mutable_weekly_info()->set_day_of_week(static_cast<proto::common::DayOfWeek>(-129));
         },
         "Unsupported day of week: [-129]."},
        {"week_257",
         [](pb::GfsPolicyInfo& p) {
             // 257 would become 1 if cut to one byte.
             p.mutable_monthly_info()->set_week_of_month(static_cast<pb::SennightOfMonth>(257));
         },
         "Unsupported Sennight of month type: [257]."},
        {"month_267",
         [](pb::GfsPolicyInfo& p) {
             // The error reports the month as one more than the value set: 266 is reported as 267.
             p.mutable_yearly_info()->set_month(static_cast<decltype(p.yearly_info().month())>(266));
         },
         "Unsupported month: [267]."},
        {"month_int_max",
         [](pb::GfsPolicyInfo& p) {
             // The maximum int32 is reported as 2147483648, so the reported number does not wrap
             // at int32.
             p.mutable_yearly_info()->set_month(static_cast<decltype(p.yearly_info().month())>(2147483647));
         },
         "Unsupported month: [2147483648]."},
    };
    for (const SRow& row : rows) {
        SCOPED_TRACE(row.name);
        auto config = Config();
        row.set(*config.mutable_gfs_policy());
        EXPECT_EQ(ErrorOf([&] { ConvertJobConfigToBackup(config); }), row.error);
    }
}

TEST_F(ConvertersTest, ArraysOfAnotherSizeFailTheirCheck) {
    // Tail shared by the check failures: the failing function, either ArrayToBitMask or
    // ArrayToEnumValue, followed by the source file and line of the converter.
    const std::string where =
        " \\((ArrayToBitMask|ArrayToEnumValue) at .*job_config_converters\\.cpp:[0-9]+\\)\\. Internal error\\.";
    // An empty array checked against an expected size of 0 gives a zero mask, and 32 set elements
    // fill every bit of an unsigned int.
    EXPECT_EQ(ArrayToBitMask<unsigned int>({}, 0), 0u);
    EXPECT_EQ(ArrayToBitMask<unsigned int>(std::vector<bool>(32, true), 32), 0xFFFFFFFFu);
    // 33 elements is more bits than the type holds, and this check fails before the size
    // comparison.
    EXPECT_THAT(
        ErrorOf([] { ArrayToBitMask<unsigned int>(std::vector<bool>(33, false), 33); }),
        MatchesRegex("Failed to assert array\\.size\\(\\) <= sizeof\\(T\\) \\* 8: Mask array is to long\\." + where));
    // A size that fits in the type but differs from the expected size fails with both numbers, the
    // actual size and then the expected size in parentheses.
    EXPECT_THAT(ErrorOf([] { ArrayToBitMask<unsigned int>(std::vector<bool>(6, false), 7); }),
                MatchesRegex("Failed to assert array\\.size\\(\\) == expectedSize: Mask array size is unexpected: 6 "
                             "\\(7\\)" +
                             where));

    auto data = Record();
    // A six-day job calendar fails the seven-element check on the way back.
    data->schedule.calendar.days = Days(6, true);
    EXPECT_THAT(ErrorOf([&] { ConvertVolumeLevelJobConfigFromBackup(*data, ""); }),
                HasSubstr("Mask array size is unexpected: 6 (7)"));
    data = Record();
    data->schedule.calendar.days.clear();  // nothing to turn: straight to the check
    EXPECT_THAT(ErrorOf([&] { ConvertVolumeLevelJobConfigFromBackup(*data, ""); }),
                HasSubstr("Mask array size is unexpected: 0 (7)"));
    data = Record();
    // The active-full calendar's months are checked against 12 elements once its type is monthly.
    data->schedule.activeFullSchedule.calendar.type = rest::EScheduleType::Monthly;
    data->schedule.activeFullSchedule.calendar.months = std::vector<bool>(13);
    EXPECT_THAT(ErrorOf([&] { ConvertVolumeLevelJobConfigFromBackup(*data, ""); }),
                HasSubstr("Mask array size is unexpected: 13 (12)"));
    data = Record();
    // A monthly health check checks its day array against seven elements as well; an eighth
    // element fails the conversion.
    data->healthCheck.calendar.type = rest::EScheduleType::Monthly;
    data->healthCheck.calendar.days.push_back(true);
    EXPECT_THAT(ErrorOf([&] { ConvertVolumeLevelJobConfigFromBackup(*data, ""); }),
                MatchesRegex("Failed to assert array\\.size\\(\\) == expectedSize: Mask array size is unexpected: 8 "
                             "\\(7\\)" +
                             where));
}

// The health check stores one named day, so the first true element of the day array is taken: with
// Tuesday and Thursday set, Tuesday is sent. The day of month and the days mask are left at zero,
// and no time is written.
TEST_F(ConvertersTest, AMonthlyHealthCheckNamesItsFirstDay) {
    rest::SHealthCheckInfo info;
    info.type = rest::EHealthCheckType::Light;
    info.calendar.type = rest::EScheduleType::Monthly;
    info.calendar.days = Days{false, false, true, false, true, false, false};
    // Element 3 becomes bit 3, giving 0x8.
    info.calendar.months = Months({3});
    info.calendar.weekDayNumber = rest::EWeekDayNumber::Second;
    info.calendar.dayOfMonth = 12;
    auto message = ConvertHealthCheckInfoFromBackup(info);
    EXPECT_EQ(message.check_type(), pb::HCT_LIGHT);
    EXPECT_EQ(message.monthly_schedule().day_of_week(), proto::common::TUESDAY);
    EXPECT_EQ(message.monthly_schedule().months(), 0x8u);
    EXPECT_EQ(message.monthly_schedule().week_day_number(), pb::WDNT_SECOND);
    EXPECT_EQ(message.monthly_schedule().day_of_month(), 0u);
    EXPECT_EQ(message.monthly_schedule().days_in_week(), 0u);
    EXPECT_FALSE(message.monthly_schedule().has_time_of_day());

    // With no day selected the conversion still succeeds: it logs an error and sends Sunday.
    info.calendar.days = kNoDay;
    message = ConvertHealthCheckInfoFromBackup(info);
    EXPECT_EQ(message.monthly_schedule().day_of_week(), proto::common::SUNDAY);
    // The expected error record is taken here so TearDown finds nothing left.
    EXPECT_EQ(LogRecords::Instance().Take(),
              (std::vector<LogRecord>{
                  {common::log_level::kError, "Converters.ArrayToEnumValue: Array doesn't contain TRUE value"}}));
}

// Each part of the record comes back by its own rule: zero attempts are read as 3, encryption
// keeps its flag but drops the password, and scripts stay disabled without any script path.
TEST_F(ConvertersTest, RecordPartsComeBackByTheirRules) {
    auto data = Record();
    data->retries.attemptsNum = 0;
    data->encryption = std::make_shared<rest::SEncryptionSettings>();
    data->encryption->password = std::make_shared<std::string>("secret");
    data->scripts.ignoreSnapshotScriptsFailures = std::make_shared<bool>(true);
    // 2^32 + 14 does not fit the 32-bit field, and only the low 32 bits, 14, are written.
    data->retention.restorePointsCount = std::make_shared<uint64_t>((uint64_t{1} << 32) + 14);
    auto config = ConvertVolumeLevelJobConfigFromBackup(*data, "user data");
    EXPECT_EQ(config.user_data(), "user data");
    EXPECT_EQ(config.schedule_info().retries_info().attempts_num(), 3u) << "0 attempts read as the default 3";
    EXPECT_TRUE(config.storage_info().encryption_enabled());
    EXPECT_EQ(config.storage_info().hint(), "");
    EXPECT_EQ(config.storage_info().password(), "") << "the password does not travel back";
    EXPECT_FALSE(config.script_info_opt().enabled()) << "no script text";
    EXPECT_TRUE(config.script_info_opt().ignore_failures());
    // A restore point count alone creates the retention message, with retention left disabled.
    ASSERT_TRUE(config.has_retention_info());
    EXPECT_FALSE(config.retention_info().enable_retention());
    EXPECT_EQ(config.retention_info().restore_points_count(), 14) << "the low 32 bits";

    data->retries.attemptsNum = 5;
    // Resetting retention to its defaults removes the retention message entirely.
    data->retention = {};
    // Any script path, here the post-thaw one, is enough to mark scripts as enabled on the way
    // back.
    data->scripts.postThawScript = "/thaw.sh";
    data->scripts.executionTimeoutSecs = std::make_shared<uint64_t>(90);
    config = ConvertVolumeLevelJobConfigFromBackup(*data, "");
    EXPECT_EQ(config.schedule_info().retries_info().attempts_num(), 5u);
    EXPECT_FALSE(config.has_retention_info());
    EXPECT_TRUE(config.script_info_opt().enabled());
    EXPECT_EQ(config.script_info_opt().execution_timeout().seconds(), 90);

    // A time-out beyond 32 bits is logged and cut.
    data->scripts.executionTimeoutSecs = std::make_shared<uint64_t>(uint64_t{1} << 32);
    config = ConvertVolumeLevelJobConfigFromBackup(*data, "");
    EXPECT_EQ(config.script_info_opt().execution_timeout().seconds(), 0);
    EXPECT_EQ(
        LogRecords::Instance().Take(),
        (std::vector<LogRecord>{{common::log_level::kError,
                                 "BackupClientTypes.ConvertMATimeSpanFrom<long int>: Wrong unix time seconds value: "
                                 "4294967296"}}));
}

// A volume job always gets a database message; with no aapInfo it is present but empty, so its
// serialized size is 0.
TEST_F(ConvertersTest, AVolumeJobAlwaysCarriesItsDatabaseMessageWithoutPasswords) {
    auto data = Record();
    EXPECT_TRUE(ConvertVolumeLevelJobConfigFromBackup(*data, "").has_aap_info());
    EXPECT_EQ(ConvertVolumeLevelJobConfigFromBackup(*data, "").aap_info().ByteSizeLong(), 0u);
    data->aapInfo = std::make_shared<rest::SAapInfo>();
    data->aapInfo->oracleInfo = std::make_shared<rest::SOracleInfo>();
    data->aapInfo->oracleInfo->credentials.login = "sys";
    // The password given here must not appear in the message.
    data->aapInfo->oracleInfo->credentials.password = std::make_shared<std::string>("secret");
    const auto aap = ConvertVolumeLevelJobConfigFromBackup(*data, "").aap_info();
    EXPECT_TRUE(aap.has_oracle_info());
    // Only the database present in the record produces a sub-message.
    EXPECT_FALSE(aap.has_my_sql_info() || aap.has_postgre_sql_info());
    EXPECT_EQ(aap.oracle_info().user_name(), "sys");
    EXPECT_EQ(aap.oracle_info().password(), "");
}

// Each null list in a file-level record becomes an empty repeated field, and only the one list
// that is set is copied.
TEST_F(ConvertersTest, AFileJobWithNullListsHasEmptyLists) {
    rest::SFileLevelBackupJobData data;
    data.schedule.calendar.type = rest::EScheduleType::Weekly;
    // The weekly calendar is given a zero time so that only the lists vary in this test.
    data.schedule.calendar.time = std::make_shared<rest::SScheduleTimeInfo>();
    data.objectsForBackup.excludeMasks = std::make_shared<std::vector<std::string>>(std::vector<std::string>{"*.o"});
    const auto config = ConvertFileLevelJobConfigFromBackup(data, "");
    EXPECT_EQ(config.source_info().backup_mode(), pb::JBM_FOLDER);
    EXPECT_EQ(config.source_info().include_dirs_size() + config.source_info().exclude_dirs_size() +
                  config.source_info().include_masks_size(),
              0);
    ASSERT_EQ(config.source_info().exclude_masks_size(), 1);
    EXPECT_EQ(config.source_info().exclude_masks(0), "*.o");
    // A file-level job gets no database message, unlike a volume job.
    EXPECT_FALSE(config.has_aap_info());
}

// The job id comes back lowercase and without braces, and enabled is set to true with or without a
// session.
TEST_F(ConvertersTest, JobInformationAndRepositorySize) {
    rest::SBackupJobShortInfo info;
    info.id = rest::CUuid(std::string("{1B4E28BA-2FA1-41D2-883F-0016D3CCA427}"));
    info.name = "job";
    info.repoId = rest::CUuid(std::string(testing_support::kSampleRepositoryId));
    // With no session the last backup time is left unset rather than set to zero.
    auto message = ConvertBackupJobInfoFromBackup(info, nullptr);
    EXPECT_EQ(message.id().value(), "1b4e28ba-2fa1-41d2-883f-0016d3cca427");
    EXPECT_EQ(message.name(), "job");
    EXPECT_EQ(message.repository_id().value(), testing_support::kSampleRepositoryId);
    EXPECT_TRUE(message.enabled());
    EXPECT_FALSE(message.has_last_backup_time_utc_opt());

    auto session = std::make_shared<rest::SJobSessionData>();
    // The session end time becomes whole seconds of the last backup time, with the nanos left at
    // zero.
    session->endTimeUtc = 1'700'000'000;
    message = ConvertBackupJobInfoFromBackup(info, session);
    EXPECT_EQ(message.last_backup_time_utc_opt().seconds(), 1'700'000'000);
    EXPECT_EQ(message.last_backup_time_utc_opt().nanos(), 0);
    EXPECT_TRUE(message.enabled());
}

}  // namespace
}  // namespace velmora::backup_client

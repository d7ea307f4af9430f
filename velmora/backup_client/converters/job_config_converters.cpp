/*
 * Converts a backup job's configuration between the management agent's messages and the REST
 * library's records, in both directions. Towards the backup agent, ConvertJobConfigToBackup picks
 * a volume-level or file-level record from the backup mode and fills the shared parts through the
 * Fill*ToBackup helpers. Coming back, ConvertJobCommonDataFromBackup builds the shared message and
 * the file-level or volume-level function adds the source. Days and months are bit masks in the
 * messages and bool arrays in the records; BitMaskToArray and ArrayToBitMask convert them, with
 * days rotated by one place. Most enums are cast number for number, the GFS ones are range-checked
 * through RestEnumFromNumber, and array size failures throw through FailCheck.
 */
#include "backup_client/converters/job_config_converters.h"

#include "backup_client/converters/common_converters.h"

#include <algorithm>
#include <optional>
#include <string_view>
#include <utility>

#include <fmt/format.h>

#include "agentclientlib/types/JobSessionData.h"
#include "common/error.h"
#include "common/logger.h"
#include "project_common/backup_client_types.h"
#include "project_common/types.h"

namespace velmora::backup_client {

namespace pb = ::agent::DTO::Backup;
namespace rest = ::agentclientlib;
using google::protobuf::Duration;
using project_common::ConvertMAGuidFrom;
using project_common::ConvertMAGuidTo;
using project_common::ConvertMATimeSpanFrom;
using project_common::ConvertMATimeSpanTo;

namespace {

// The log category of ArrayToEnumValue, which logs instead of throwing when a day array has no set
// entry.
const common::LogCategory kJobConfigConvertersLog("Converters");

// Sizes of the day and month arrays, which ArrayToBitMask and ArrayToEnumValue require exactly.
constexpr std::size_t kDaysInWeek = 7;
constexpr std::size_t kMonthsInYear = 12;
// A weekly calendar carries the months mask 3 (January and February), not all twelve: the
// backup agent's peers have always sent it so, and it is kept.
constexpr uint32_t kWeeklyMonthsMask = 3;

// The full names of the two array templates, for the throw location (static storage: the
// location keeps the pointer).
template <class T>
struct ArrayTemplateNames;
// Only unsigned int has a bit-mask name, so ArrayToBitMask compiles for that type alone.
template <>
struct ArrayTemplateNames<unsigned int> {
    static constexpr const char* kBitMask = "ArrayToBitMask<unsigned int>";
};
// Only DayOfWeek has an enum-value name, so ArrayToEnumValue compiles for that type alone.
template <>
struct ArrayTemplateNames<proto::common::DayOfWeek> {
    static constexpr const char* kEnumValue = "ArrayToEnumValue<proto::common::DayOfWeek>";
};

// Builds the text from the failed condition, the message and the short name with this file and
// line, then throws with the full template name as the function of the throw location.
[[noreturn]] void FailCheck(std::string_view check, const std::string& message, const char* shortName,
                            const char* fullName, int line) {
    common::detail::ThrowRuntimeError(fmt::format("Failed to assert {}: {} ({} at {}:{}). Internal error.", check,
                                                  message, shortName, __FILE__, line),
                                      fullName, __FILE__, line);
}

// --- masks and arrays -------------------------------------------------------------------------------------------

// A protobuf days mask holds Monday in bit 0 .. Sunday in bit 6; the REST days array is indexed
// by the day number, Sunday first. So the mask's array turns right by one place, and back.
std::vector<bool> DaysFromMask(uint32_t mask) {
    // Example: mask 1 (Monday) gives [1,0,0,0,0,0,0]; turning right moves it to index 1, with
    // Sunday at index 0, and mask 64 (Sunday) ends at index 0.
    auto days = BitMaskToArray(mask, kDaysInWeek);
    std::rotate(days.begin(), days.end() - 1, days.end());
    return days;
}

uint32_t MaskFromDays(std::vector<bool> days) {
    // Turning left undoes DaysFromMask; the guard keeps begin()+1 off an empty vector, and
    // ArrayToBitMask then refuses the wrong size.
    if (!days.empty()) std::rotate(days.begin(), days.begin() + 1, days.end());
    return ArrayToBitMask<unsigned int>(days, kDaysInWeek);
}

// Example: mask 3 with twelve months gives January and February true and the other ten false;
// months need no rotation.
std::vector<bool> MonthsFromMask(uint32_t mask) { return BitMaskToArray(mask, kMonthsInYear); }

// Throws through ArrayToBitMask unless the array holds exactly twelve entries.
uint32_t MaskFromMonths(const std::vector<bool>& months) { return ArrayToBitMask<unsigned int>(months, kMonthsInYear); }

// --- times ------------------------------------------------------------------------------------------------------

std::shared_ptr<rest::SScheduleTimeInfo> TimeToBackup(const Duration& duration) {
    // The Duration crosses through the common time span and is returned as a heap-held record,
    // which is the calendar's pointer form.
    return std::make_shared<rest::SScheduleTimeInfo>(
        ConvertMATimeSpanTo<rest::SScheduleTimeInfo>(ConvertMATimeSpanFrom<Duration>(duration)));
}

// A calendar read without its time leaves the time unset: the rest of the job still converts.
std::optional<Duration> TimeFromBackup(const rest::SCalendarInfo& calendar) {
    // An absent time gives no value, so callers leave the message's time field unset instead of
    // writing zero.
    if (!calendar.time) {
        return std::nullopt;
    }
    return ConvertMATimeSpanTo<Duration>(ConvertMATimeSpanFrom<rest::SScheduleTimeInfo>(*calendar.time));
}

// --- identifiers ------------------------------------------------------------------------------------------------

template <class T>
std::shared_ptr<T> Shared(T value) {
    // Takes the value by copy and moves it into the new object, so callers can pass temporaries
    // cheaply.
    return std::make_shared<T>(std::move(value));
}

// An empty text becomes a null pointer, so the record omits the field rather than sending an empty
// value.
std::shared_ptr<std::string> SharedUnlessEmpty(const std::string& text) {
    return text.empty() ? nullptr : Shared(text);
}

// --- calendars to the backup agent ------------------------------------------------------------------------------

// The date parts of a weekly or monthly calendar, without its time.
void FillWeeklyToBackup(const pb::DailySchedule& daily, rest::SCalendarInfo& calendar) {
    // A weekly calendar fixes weekDayNumber to Every and the months to the constant mask, whatever
    // the message holds.
    calendar.days = DaysFromMask(daily.days());
    calendar.months = MonthsFromMask(kWeeklyMonthsMask);
    calendar.weekDayNumber = rest::EWeekDayNumber::Every;
}

void FillMonthlyToBackup(const pb::MonthlySchedule& monthly, rest::SCalendarInfo& calendar) {
    calendar.days = DaysFromMask(monthly.days_in_week());
    calendar.months = MonthsFromMask(monthly.months());
    // The week-day number and the day of the month are copied number for number, without range
    // checks.
    calendar.weekDayNumber = static_cast<rest::EWeekDayNumber>(monthly.week_day_number());
    calendar.dayOfMonth = monthly.day_of_month();
}

void FillScheduleCalendarToBackup(const pb::BackupScheduleInfo& schedule, rest::SCalendarInfo& calendar) {
    // The switch is on int, so a type number outside the enum falls to default and leaves the
    // calendar with only the type that FillScheduleToBackup set.
    switch (static_cast<int>(schedule.type())) {
        case pb::ST_WEEKLY:
            calendar.time = TimeToBackup(schedule.daily_schedule().time_of_day());
            FillWeeklyToBackup(schedule.daily_schedule(), calendar);
            break;
        case pb::ST_MONTHLY:
            calendar.time = TimeToBackup(schedule.monthly_schedule().time_of_day());
            FillMonthlyToBackup(schedule.monthly_schedule(), calendar);
            break;
        case pb::ST_PERIODICALLY:
            // A periodic schedule keeps its period in the calendar's time field and selects every
            // day and month.
            calendar.time = TimeToBackup(schedule.periodically_schedule().period());
            calendar.days.assign(kDaysInWeek, true);
            calendar.months.assign(kMonthsInYear, true);
            break;
        default:
            break;
    }
}

// An active full runs on the job schedule's time: its calendar has none.
void FillActiveFullCalendarToBackup(const pb::PeriodicFullScheduleInfo& schedule, rest::SCalendarInfo& calendar) {
    // Only weekly and monthly active fulls carry date parts; any other type leaves the calendar
    // empty apart from its type.
    switch (static_cast<int>(schedule.type())) {
        case pb::ST_WEEKLY:
            FillWeeklyToBackup(schedule.daily_schedule(), calendar);
            break;
        case pb::ST_MONTHLY:
            FillMonthlyToBackup(schedule.monthly_schedule(), calendar);
            break;
        default:
            break;
    }
}

void FillActiveFullToBackup(const pb::BackupScheduleInfo& schedule, rest::SActiveFullScheduleInfo& activeFull) {
    // Without an active full schedule in the message, the record keeps its defaults.
    if (!schedule.has_active_full_schedule()) return;
    const auto& message = schedule.active_full_schedule();
    // A disabled active full still carries its calendar when the management agent sent one.
    if (!message.is_enabled() && !message.has_daily_schedule() && !message.has_monthly_schedule()) return;
    activeFull.isEnabled = message.is_enabled();
    // The type is cast number for number from the message enum to the REST enum.
    activeFull.calendar.type = static_cast<rest::EScheduleType>(message.type());
    FillActiveFullCalendarToBackup(message, activeFull.calendar);
}

// --- job parts to the backup agent ------------------------------------------------------------------------------

rest::SAapCredentials CredentialsToBackup(const std::string& userName, const std::string& password) {
    rest::SAapCredentials credentials;
    credentials.login = userName;
    // An empty password becomes a null pointer, so the backup agent receives no password field at
    // all.
    credentials.password = SharedUnlessEmpty(password);
    return credentials;
}

// A database entry counts only when present and not disabled.
template <class Message>
bool AapEnabled(bool present, const Message& message) {
    // A disabled entry is dropped entirely, not sent with its disabled processing type.
    return present && message.processing_type() != pb::EAT_DISABLE_PROCESS;
}

std::shared_ptr<rest::SAapInfo> AapToBackup(const pb::AapInfo& aap) {
    // Each of the three databases is added only when enabled, so the record may hold any subset.
    auto info = std::make_shared<rest::SAapInfo>();
    if (AapEnabled(aap.has_oracle_info(), aap.oracle_info())) {
        const auto& oracle = aap.oracle_info();
        info->oracleInfo = std::make_shared<rest::SOracleInfo>();
        info->oracleInfo->processingType = static_cast<rest::EAapProcessingType>(oracle.processing_type());
        info->oracleInfo->credentials = CredentialsToBackup(oracle.user_name(), oracle.password());
        info->oracleInfo->truncationConfig.truncationMode =
            static_cast<rest::EArchivedLogsTruncationMode>(oracle.truncation_mode());
        info->oracleInfo->truncationConfig.sizeGB = oracle.size_gb();
        info->oracleInfo->truncationConfig.lifetimeHours = oracle.lifetime_hours();
        info->oracleInfo->useOracleCredential = oracle.use_oracle_credential();
    }
    if (AapEnabled(aap.has_my_sql_info(), aap.my_sql_info())) {
        const auto& mySql = aap.my_sql_info();
        info->mySQLInfo = std::make_shared<rest::SMySQLInfo>();
        info->mySQLInfo->processingType = static_cast<rest::EAapProcessingType>(mySql.processing_type());
        info->mySQLInfo->credentials = CredentialsToBackup(mySql.user_name(), mySql.password());
        info->mySQLInfo->authType = static_cast<rest::EMySQLAuthType>(mySql.auth_type());
        info->mySQLInfo->passwordFilePath = mySql.password_file_path();
    }
    if (AapEnabled(aap.has_postgre_sql_info(), aap.postgre_sql_info())) {
        const auto& postgreSql = aap.postgre_sql_info();
        info->postgreSQLInfo = std::make_shared<rest::SPostgreSQLInfo>();
        info->postgreSQLInfo->processingType = static_cast<rest::EAapProcessingType>(postgreSql.processing_type());
        info->postgreSQLInfo->credentials = CredentialsToBackup(postgreSql.user_name(), postgreSql.password());
        info->postgreSQLInfo->authType = static_cast<rest::EPostgreSQLAuthType>(postgreSql.auth_type());
    }
    // With no enabled database the result is null, so the job carries no application-aware record.
    if (!info->oracleInfo && !info->mySQLInfo && !info->postgreSQLInfo) return nullptr;
    return info;
}

void FillVolumeLevelToBackup(const pb::AgentBackupJobConfig& config, rest::SVolumeLevelBackupJobData& data) {
    const auto& source = config.source_info();
    // The entire-machine flag comes from the backup mode alone; the listed volumes are still
    // copied.
    data.objectsForBackup.shouldBackupEntireMachine = source.backup_mode() == pb::JBM_ENTIRE_COMPUTER;
    // Clearing first means the objects are exactly the message's volumes, in order, even if the
    // record held earlier entries.
    data.objectsForBackup.objects.clear();
    for (const auto& volume : source.backup_volume_info()) {
        data.objectsForBackup.objects.push_back(
            {volume.display_path(), static_cast<rest::EVolumeBackupObjectType>(volume.object_type())});
    }
    // aapInfo stays null when the message has no aap_info, or when AapToBackup finds nothing
    // enabled.
    if (config.has_aap_info()) data.aapInfo = AapToBackup(config.aap_info());
}

std::shared_ptr<std::vector<std::string>> TextsToBackup(const google::protobuf::RepeatedPtrField<std::string>& texts) {
    // Always a non-null list, possibly empty, unlike the pointer fields that stay null when
    // absent.
    return std::make_shared<std::vector<std::string>>(texts.begin(), texts.end());
}

void FillFileLevelToBackup(const pb::BackupSourceInfo& source, rest::SFileLevelBackupJobData& data) {
    // All four lists are always set; an empty message field gives an empty list.
    data.objectsForBackup.includeDirs = TextsToBackup(source.include_dirs());
    data.objectsForBackup.excludeDirs = TextsToBackup(source.exclude_dirs());
    data.objectsForBackup.includeMasks = TextsToBackup(source.include_masks());
    data.objectsForBackup.excludeMasks = TextsToBackup(source.exclude_masks());
}

void FillStorageToBackup(const pb::BackupStorageInfo& storage, rest::SBackupJobCommonData& data) {
    // The compression level, snapshot mode and block size are cast number for number.
    data.compressionLevel = static_cast<rest::EJobCompressionLevel>(storage.compression_level());
    data.snapshotMode = static_cast<rest::ESnapshotMode>(storage.snapshot_mode());
    data.blockSize = static_cast<rest::EKbBlockSize>(storage.block_size());
    // Encryption settings exist only when enabled; the password is null when empty, while the hint
    // is always sent, even when empty.
    if (storage.encryption_enabled()) {
        data.encryption = std::make_shared<rest::SEncryptionSettings>();
        data.encryption->password = SharedUnlessEmpty(storage.password());
        data.encryption->passwordHint = Shared(storage.hint());
    }
}

void FillIndexingToBackup(const pb::BackupIndexingInfo& indexing, rest::SIndexingInfo& data) {
    data.type = static_cast<rest::EIndexingType>(indexing.indexing_type());
    // Only the folder list that matches the indexing type is copied; other types leave the folders
    // untouched.
    if (indexing.indexing_type() == pb::BIT_SPECIFIED_FOLDERS) {
        data.folders.assign(indexing.included_folders().begin(), indexing.included_folders().end());
    } else if (indexing.indexing_type() == pb::BIT_EXCEPT_SPECIFIED_FOLDERS) {
        data.folders.assign(indexing.excluded_folders().begin(), indexing.excluded_folders().end());
    }
}

void FillScriptsToBackup(const pb::AgentBackupJobConfig& config, rest::SBackupJobScriptsInfo& scripts) {
    // A missing or disabled script section leaves every script field at its default.
    if (!config.has_script_info_opt() || !config.script_info_opt().enabled()) return;
    const auto& message = config.script_info_opt();
    scripts.preJobScript = message.pre_job_script_path();
    scripts.postJobScript = message.post_job_script_path();
    scripts.preFreezeScript = message.pre_freeze_script_path();
    scripts.postThawScript = message.post_thaw_script_path();
    scripts.ignoreSnapshotScriptsFailures = Shared(message.ignore_failures());
    // Only whole seconds of the timeout cross; the nanoseconds are dropped.
    scripts.executionTimeoutSecs = Shared(static_cast<uint64_t>(message.execution_timeout().seconds()));
}

void FillGfsToBackup(const pb::AgentBackupJobConfig& config, rest::SGfsConfig& gfs) {
    // Without a GFS policy the record keeps its defaults, including isEnabled.
    if (!config.has_gfs_policy()) return;
    const auto& policy = config.gfs_policy();
    gfs.isEnabled = policy.is_enabled();
    if (policy.has_weekly_info()) {
        const auto& weekly = policy.weekly_info();
        gfs.gfsWeeklyInfo = std::make_shared<rest::SGfsWeeklyInfo>();
        gfs.gfsWeeklyInfo->isEnabled = weekly.is_enabled();
        gfs.gfsWeeklyInfo->keepBackupsForNumberOfWeeks = weekly.number_of_weeks();
        // RestEnumFromNumber throws when the number does not fit the enum's width, instead of
        // narrowing it into another day.
        gfs.gfsWeeklyInfo->dayOfWeek = RestEnumFromNumber<rest::EDayOfWeek>(weekly.day_of_week());
    }
    if (policy.has_monthly_info()) {
        const auto& monthly = policy.monthly_info();
        gfs.gfsMonthlyInfo = std::make_shared<rest::SGfsMonthlyInfo>();
        gfs.gfsMonthlyInfo->isEnabled = monthly.is_enabled();
        gfs.gfsMonthlyInfo->keepBackupsForNumberOfMonths = monthly.number_of_months();
        // The week of month is range-checked the same way as the weekly day.
        gfs.gfsMonthlyInfo->sennightOfMonth = RestEnumFromNumber<rest::ESennightOfMonth>(monthly.week_of_month());
    }
    if (policy.has_yearly_info()) {
        const auto& yearly = policy.yearly_info();
        gfs.gfsYearlyInfo = std::make_shared<rest::SGfsYearlyInfo>();
        gfs.gfsYearlyInfo->isEnabled = yearly.is_enabled();
        // Example: month 0 in the message is January and becomes 1; widening to int64 before
        // adding 1 keeps the sum from overflowing.
        gfs.gfsYearlyInfo->keepBackupsForNumberOfYears = yearly.number_of_years();
        // Months count from 0 in the messages and from 1 at the backup agent.
        gfs.gfsYearlyInfo->month = RestEnumFromNumber<rest::EMonth>(std::int64_t{yearly.month()} + 1);
    }
}

void FillRetentionToBackup(const pb::BackupJobRetentionInfo& retention, rest::SRetentionInfo& data) {
    // Days are sent only when retention is enabled; a count is sent only when positive, so 0 or
    // less leaves restorePointsCount null.
    if (retention.enable_retention()) data.retainDays = Shared(retention.retain_days());
    if (retention.restore_points_count() > 0) {
        data.restorePointsCount = Shared(static_cast<uint64_t>(retention.restore_points_count()));
    }
}

void FillScheduleToBackup(const pb::BackupScheduleInfo& schedule, rest::SBackupJobCommonData& data) {
    // The type is set before the calendar is filled, because the calendar fill reads the message's
    // type, not the record's.
    data.schedule.isEnabled = schedule.is_enabled();
    data.schedule.calendar.type = static_cast<rest::EScheduleType>(schedule.type());
    FillScheduleCalendarToBackup(schedule, data.schedule.calendar);
    // Retries belong to scheduled runs only.
    data.retries.retriesAllowed = schedule.is_enabled() && schedule.retries_info().is_enabled();
    // Attempts and timeout are copied only when retries are allowed; otherwise the record keeps
    // its defaults.
    if (data.retries.retriesAllowed) {
        data.retries.attemptsNum = schedule.retries_info().attempts_num();
        data.retries.timeoutMins = schedule.retries_info().timeout_minutes();
    }
    FillActiveFullToBackup(schedule, data.schedule.activeFullSchedule);
    // The health check is always converted, even when the schedule is disabled.
    data.healthCheck = ConvertHealthCheckInfoToBackup(schedule.health_check_info());
}

// Index: backup mode + 1.
constexpr rest::EBackupJobMode kJobModeByBackupMode[] = {
    rest::EBackupJobMode::Unknown, rest::EBackupJobMode::VolumeLevel, rest::EBackupJobMode::VolumeLevel,
    rest::EBackupJobMode::FileLevel};

// --- calendars from the backup agent ----------------------------------------------------------------------------

void FillDailyFromBackup(const rest::SCalendarInfo& calendar, pb::DailySchedule& daily) {
    // Throws unless the record holds exactly seven days.
    daily.set_days(MaskFromDays(calendar.days));
}

void FillMonthlyFromBackup(const rest::SCalendarInfo& calendar, pb::MonthlySchedule& monthly) {
    // Both masks come from arrays whose sizes must be exact: twelve months and seven days.
    monthly.set_months(MaskFromMonths(calendar.months));
    monthly.set_day_of_month(calendar.dayOfMonth);
    monthly.set_week_day_number(static_cast<pb::WeekDayNumberType>(calendar.weekDayNumber));
    monthly.set_days_in_week(MaskFromDays(calendar.days));
}

void FillScheduleCalendarFromBackup(const rest::SCalendarInfo& calendar, pb::BackupScheduleInfo& schedule) {
    // Each case creates its sub-message through mutable_*, so the schedule carries it even when
    // the time is absent.
    switch (static_cast<int>(calendar.type)) {
        case pb::ST_WEEKLY: {
            auto& daily = *schedule.mutable_daily_schedule();
            if (const auto time = TimeFromBackup(calendar)) {
                *daily.mutable_time_of_day() = *time;
            }
            FillDailyFromBackup(calendar, daily);
            break;
        }
        case pb::ST_MONTHLY: {
            auto& monthly = *schedule.mutable_monthly_schedule();
            if (const auto time = TimeFromBackup(calendar)) {
                *monthly.mutable_time_of_day() = *time;
            }
            FillMonthlyFromBackup(calendar, monthly);
            break;
        }
        case pb::ST_PERIODICALLY: {
            auto& periodically = *schedule.mutable_periodically_schedule();
            if (const auto time = TimeFromBackup(calendar)) {
                *periodically.mutable_period() = *time;
            }
            break;
        }
        default:
            break;
    }
}

void FillActiveFullFromBackup(const rest::SActiveFullScheduleInfo& activeFull, pb::PeriodicFullScheduleInfo& schedule) {
    // Always filled, since FillScheduleFromBackup always creates the active full message, even
    // from a default record.
    schedule.set_is_enabled(activeFull.isEnabled);
    schedule.set_type(static_cast<pb::ScheduleType>(activeFull.calendar.type));
    switch (static_cast<int>(activeFull.calendar.type)) {
        case pb::ST_WEEKLY:
            FillDailyFromBackup(activeFull.calendar, *schedule.mutable_daily_schedule());
            break;
        case pb::ST_MONTHLY:
            FillMonthlyFromBackup(activeFull.calendar, *schedule.mutable_monthly_schedule());
            break;
        default:
            break;
    }
}

// --- job parts from the backup agent ----------------------------------------------------------------------------

void FillStorageFromBackup(const rest::SBackupJobCommonData& data, pb::BackupStorageInfo& storage) {
    // Values are cast number for number; no password comes back, only the encryption flag and the
    // hint.
    storage.set_compression_level(static_cast<pb::JobCompressionLevel>(data.compressionLevel));
    if (data.encryption) {
        storage.set_encryption_enabled(true);
        if (data.encryption->passwordHint) storage.set_hint(*data.encryption->passwordHint);
    }
    storage.set_snapshot_mode(static_cast<pb::SnapshotMode>(data.snapshotMode));
    storage.set_block_size(static_cast<pb::EKbBlockSize>(data.blockSize));
}

void FillIndexingFromBackup(const rest::SIndexingInfo& data, pb::BackupIndexingInfo& indexing) {
    // The folder list goes to the included or excluded field depending on the type, mirroring
    // FillIndexingToBackup.
    indexing.set_indexing_type(static_cast<pb::BackupIndexingType>(data.type));
    if (data.type == rest::EIndexingType::SpecifiedFolders) {
        indexing.mutable_included_folders()->Assign(data.folders.begin(), data.folders.end());
    } else if (data.type == rest::EIndexingType::ExceptSpecifiedFolders) {
        indexing.mutable_excluded_folders()->Assign(data.folders.begin(), data.folders.end());
    }
}

void FillScriptsFromBackup(const rest::SBackupJobScriptsInfo& data, pb::BackupJobScriptInfo& scripts) {
    // The message's enabled flag is derived: true when any of the four script paths is non-empty.
    scripts.set_enabled(!data.preJobScript.empty() || !data.postJobScript.empty() || !data.preFreezeScript.empty() ||
                        !data.postThawScript.empty());
    scripts.set_pre_job_script_path(data.preJobScript);
    scripts.set_post_job_script_path(data.postJobScript);
    scripts.set_pre_freeze_script_path(data.preFreezeScript);
    scripts.set_post_thaw_script_path(data.postThawScript);
    // The ignore flag and the timeout are optional pointers; each is copied only when present.
    if (data.ignoreSnapshotScriptsFailures) scripts.set_ignore_failures(*data.ignoreSnapshotScriptsFailures);
    if (data.executionTimeoutSecs) {
        *scripts.mutable_execution_timeout() = ConvertMATimeSpanTo<Duration>(
            ConvertMATimeSpanFrom<long int>(static_cast<long int>(*data.executionTimeoutSecs)));
    }
}

void FillGfsFromBackup(const rest::SGfsConfig& data, pb::GfsPolicyInfo& gfs) {
    // Each level is filled only when the record holds it; the casts through int8_t keep the values
    // number for number.
    gfs.set_is_enabled(data.isEnabled);
    if (data.gfsWeeklyInfo) {
        auto& weekly = *gfs.mutable_weekly_info();
        weekly.set_is_enabled(data.gfsWeeklyInfo->isEnabled);
        weekly.set_number_of_weeks(data.gfsWeeklyInfo->keepBackupsForNumberOfWeeks);
        weekly.set_day_of_week(
            static_cast<proto::common::DayOfWeek>(static_cast<int8_t>(data.gfsWeeklyInfo->dayOfWeek)));
    }
    if (data.gfsMonthlyInfo) {
        auto& monthly = *gfs.mutable_monthly_info();
        monthly.set_is_enabled(data.gfsMonthlyInfo->isEnabled);
        monthly.set_number_of_months(data.gfsMonthlyInfo->keepBackupsForNumberOfMonths);
        monthly.set_week_of_month(
            static_cast<pb::SennightOfMonth>(static_cast<int8_t>(data.gfsMonthlyInfo->sennightOfMonth)));
    }
    if (data.gfsYearlyInfo) {
        auto& yearly = *gfs.mutable_yearly_info();
        yearly.set_is_enabled(data.gfsYearlyInfo->isEnabled);
        yearly.set_number_of_years(data.gfsYearlyInfo->keepBackupsForNumberOfYears);
        // Example: month 1 at the backup agent, January, becomes 0 in the message, the reverse of
        // the +1 in FillGfsToBackup.
        yearly.set_month(static_cast<proto::common::Months>(static_cast<uint8_t>(data.gfsYearlyInfo->month) - 1));
    }
}

void FillRetentionFromBackup(const rest::SRetentionInfo& data, pb::AgentBackupJobConfig& config) {
    // The retention message is created only when a limit exists, so a job without limits leaves it
    // unset.
    if (!data.retainDays && !data.restorePointsCount) return;
    auto& retention = *config.mutable_retention_info();
    if (data.retainDays) {
        retention.set_enable_retention(true);
        retention.set_retain_days(*data.retainDays);
    }
    // The count is narrowed to the message's 32-bit field.
    if (data.restorePointsCount) retention.set_restore_points_count(static_cast<int32_t>(*data.restorePointsCount));
}

void FillScheduleFromBackup(const rest::SBackupJobCommonData& data, pb::BackupScheduleInfo& schedule) {
    schedule.set_is_enabled(data.schedule.isEnabled);
    schedule.set_type(static_cast<pb::ScheduleType>(data.schedule.calendar.type));
    FillScheduleCalendarFromBackup(data.schedule.calendar, schedule);
    // The active full and health check sub-messages are always written, defaults included.
    FillActiveFullFromBackup(data.schedule.activeFullSchedule, *schedule.mutable_active_full_schedule());
    *schedule.mutable_health_check_info() = ConvertHealthCheckInfoFromBackup(data.healthCheck);
    auto& retries = *schedule.mutable_retries_info();
    retries.set_is_enabled(data.retries.retriesAllowed);
    // The timeout is copied whether or not retries are allowed.
    retries.set_timeout_minutes(data.retries.timeoutMins);
    // The management agent reads 0 attempts as none configured; the backup agent's default is 3.
    retries.set_attempts_num(data.retries.attemptsNum == 0 ? 3 : data.retries.attemptsNum);
}

}  // namespace

// --- to the backup agent ----------------------------------------------------------------------------------------

std::vector<bool> BitMaskToArray(uint32_t mask, std::size_t count) {
    std::vector<bool> array(count);
    // The i < 32 test keeps the shift within the width of the mask; entries past bit 31 are false.
    for (std::size_t i = 0; i < count; ++i) array[i] = i < 32 && (mask >> i & 1U) != 0;
    return array;
}

rest::EBackupJobMode ConvertBackupModeToBackup(int backupMode) {
    // Any number outside -1..2 gives Unknown instead of reading past the table.
    if (backupMode < -1 || backupMode > 2) return rest::EBackupJobMode::Unknown;
    return kJobModeByBackupMode[backupMode + 1];
}

rest::SHealthCheckInfo ConvertHealthCheckInfoToBackup(const pb::HealthCheckInfo& info) {
    rest::SHealthCheckInfo healthCheck;
    // The check type and the schedule type are cast number for number; the health check calendar
    // gets no time here.
    healthCheck.type = static_cast<rest::EHealthCheckType>(info.check_type());
    healthCheck.calendar.type = static_cast<rest::EScheduleType>(info.type());
    switch (static_cast<int>(info.type())) {
        case pb::ST_WEEKLY:
            // A weekly health check uses the rotated day mask, like the job's weekly schedule.
            healthCheck.calendar.days = DaysFromMask(info.daily_schedule().days());
            break;
        case pb::ST_MONTHLY: {
            const auto& monthly = info.monthly_schedule();
            // One day by its number (not a mask). A number outside the week selects no day: the
            // backup agent then refuses the calendar instead of this side writing past the array.
            healthCheck.calendar.days.assign(kDaysInWeek, false);
            // Here the day is used as an index into the array without rotation; ArrayToEnumValue
            // reverses it when reading back.
            const int day = monthly.day_of_week();
            if (day >= 0 && day < static_cast<int>(kDaysInWeek)) healthCheck.calendar.days[day] = true;
            healthCheck.calendar.months = MonthsFromMask(monthly.months());
            healthCheck.calendar.weekDayNumber = static_cast<rest::EWeekDayNumber>(monthly.week_day_number());
            break;
        }
        default:
            break;
    }
    return healthCheck;
}

std::shared_ptr<rest::SBackupJobCommonData> ConvertJobConfigToBackup(const pb::AgentBackupJobConfig& config) {
    // The mode alone decides which record type is built.
    const int backupMode = config.source_info().backup_mode();
    const rest::EBackupJobMode mode = ConvertBackupModeToBackup(backupMode);
    std::shared_ptr<rest::SBackupJobCommonData> data;
    // The derived record is filled with its own parts first and then stored under the common base
    // pointer.
    if (mode == rest::EBackupJobMode::VolumeLevel) {
        auto volumeLevel = std::make_shared<rest::SVolumeLevelBackupJobData>();
        FillVolumeLevelToBackup(config, *volumeLevel);
        data = std::move(volumeLevel);
    } else if (mode == rest::EBackupJobMode::FileLevel) {
        auto fileLevel = std::make_shared<rest::SFileLevelBackupJobData>();
        FillFileLevelToBackup(config.source_info(), *fileLevel);
        data = std::move(fileLevel);
    } else {
        // No kind of job takes the rest: the caller refuses the record by its mode before any
        // other fault of the configuration is reported.
        data = std::make_shared<rest::SBackupJobCommonData>();
        // Returned with only the mode set, so no other conversion on this path can throw first.
        data->shortInfo.mode = mode;
        return data;
    }
    data->shortInfo.name = config.job_name();
    // The repository identifier conversion can throw for an identifier that is not a GUID.
    data->shortInfo.repoId = ConvertGuidToBackup(config.repository_id());
    data->shortInfo.mode = mode;
    // The order follows the record's parts; FillScheduleToBackup runs last, since it also fills
    // retries and the health check.
    FillStorageToBackup(config.storage_info(), *data);
    FillIndexingToBackup(config.indexing_info(), data->indexing);
    FillScriptsToBackup(config, data->scripts);
    FillGfsToBackup(config, data->gfsConfig);
    FillRetentionToBackup(config.retention_info(), data->retention);
    FillScheduleToBackup(config.schedule_info(), *data);
    // Immutability is copied only when the message carries it; otherwise the record's defaults
    // stand.
    if (config.has_storage_immutability_info()) {
        data->objectStorageImmutability.isEnabled = config.storage_immutability_info().enable_immutability();
        data->objectStorageImmutability.intervalDays = config.storage_immutability_info().interval_days();
    }
    return data;
}

// --- from the backup agent --------------------------------------------------------------------------------------

template <class T>
T ArrayToBitMask(const std::vector<bool>& array, std::size_t expectedSize) {
    // The width check runs first, so a too-long array fails on width before size; 32 entries is
    // the most an unsigned int can hold.
    if (array.size() > sizeof(T) * 8) {
        FailCheck("array.size() <= sizeof(T) * 8", "Mask array is to long.", "ArrayToBitMask",
                  ArrayTemplateNames<T>::kBitMask, __LINE__);
    }
    if (array.size() != expectedSize) {
        FailCheck("array.size() == expectedSize",
                  fmt::format("Mask array size is unexpected: {} ({})", array.size(), expectedSize), "ArrayToBitMask",
                  ArrayTemplateNames<T>::kBitMask, __LINE__);
    }
    // Example: seven entries [1,0,1,0,0,0,0] give mask 5; bit i is set for each true entry i.
    T mask = 0;
    for (std::size_t i = 0; i < array.size(); ++i) {
        if (array[i]) mask |= static_cast<T>(T{1} << i);
    }
    return mask;
}

template <class T>
T ArrayToEnumValue(const std::vector<bool>& array) {
    // Only a seven-entry array is accepted; otherwise FailCheck throws.
    if (array.size() != kDaysInWeek) {
        FailCheck("array.size() == expectedSize",
                  fmt::format("Mask array size is unexpected: {} ({})", array.size(), kDaysInWeek), "ArrayToEnumValue",
                  ArrayTemplateNames<T>::kEnumValue, __LINE__);
    }
    // When several entries are set, only the first counts.
    const auto first = std::find(array.begin(), array.end(), true);
    if (first == array.end()) {
        COMMON_LOG_ERROR(kJobConfigConvertersLog, "Array doesn't contain TRUE value");
        // An array with no set day is logged and read as 0 rather than throwing.
        return static_cast<T>(0);
    }
    return static_cast<T>(first - array.begin());
}

// Explicit instantiations make these definitions available outside this file; these are the only
// types with names in ArrayTemplateNames.
template unsigned int ArrayToBitMask<unsigned int>(const std::vector<bool>& array, std::size_t expectedSize);
template proto::common::DayOfWeek ArrayToEnumValue<proto::common::DayOfWeek>(const std::vector<bool>& array);

pb::HealthCheckInfo ConvertHealthCheckInfoFromBackup(const rest::SHealthCheckInfo& info) {
    pb::HealthCheckInfo healthCheck;
    // Mirrors ConvertHealthCheckInfoToBackup: a weekly calendar uses the rotated mask, while a
    // monthly one uses the index of its first set day.
    healthCheck.set_check_type(static_cast<pb::HealthCheckType>(info.type));
    healthCheck.set_type(static_cast<pb::ScheduleType>(info.calendar.type));
    switch (static_cast<int>(info.calendar.type)) {
        case pb::ST_WEEKLY:
            FillDailyFromBackup(info.calendar, *healthCheck.mutable_daily_schedule());
            break;
        case pb::ST_MONTHLY: {
            auto& monthly = *healthCheck.mutable_monthly_schedule();
            monthly.set_months(MaskFromMonths(info.calendar.months));
            monthly.set_week_day_number(static_cast<pb::WeekDayNumberType>(info.calendar.weekDayNumber));
            // ArrayToEnumValue throws on a wrong size and gives 0 when no day is set.
            monthly.set_day_of_week(ArrayToEnumValue<proto::common::DayOfWeek>(info.calendar.days));
            break;
        }
        default:
            break;
    }
    return healthCheck;
}

// Fills only the parts shared by both job kinds; the callers add the source info afterwards.
pb::AgentBackupJobConfig ConvertJobCommonDataFromBackup(const rest::SBackupJobCommonData& data, std::string userData) {
    pb::AgentBackupJobConfig config;
    config.set_job_name(data.shortInfo.name);
    // userData is taken by value and moved into the message.
    config.set_user_data(std::move(userData));
    *config.mutable_repository_id() = ProtoUuidFromBackup(data.shortInfo.repoId);
    FillStorageFromBackup(data, *config.mutable_storage_info());
    FillIndexingFromBackup(data.indexing, *config.mutable_indexing_info());
    // The script info is always written; its enabled flag comes from the paths.
    FillScriptsFromBackup(data.scripts, *config.mutable_script_info_opt());
    FillGfsFromBackup(data.gfsConfig, *config.mutable_gfs_policy());
    // Retention is passed the whole config, since it decides whether to create retention_info at
    // all.
    FillRetentionFromBackup(data.retention, config);
    FillScheduleFromBackup(data, *config.mutable_schedule_info());
    // Immutability is always written, unlike the to-backup direction, which copies it only when
    // present.
    config.mutable_storage_immutability_info()->set_enable_immutability(data.objectStorageImmutability.isEnabled);
    config.mutable_storage_immutability_info()->set_interval_days(data.objectStorageImmutability.intervalDays);
    return config;
}

pb::AgentBackupJobConfig ConvertFileLevelJobConfigFromBackup(const rest::SFileLevelBackupJobData& data,
                                                             const std::string& userData) {
    // The common parts come first, so the source info here is the only part left to set.
    auto config = ConvertJobCommonDataFromBackup(data, userData);
    auto& source = *config.mutable_source_info();
    source.set_backup_mode(pb::JBM_FOLDER);
    const auto copy = [](const std::shared_ptr<std::vector<std::string>>& texts,
                         google::protobuf::RepeatedPtrField<std::string>& field) {
        // A null list leaves the field empty; a present list replaces its contents.
        if (texts) field.Assign(texts->begin(), texts->end());
    };
    copy(data.objectsForBackup.includeDirs, *source.mutable_include_dirs());
    copy(data.objectsForBackup.excludeDirs, *source.mutable_exclude_dirs());
    copy(data.objectsForBackup.includeMasks, *source.mutable_include_masks());
    copy(data.objectsForBackup.excludeMasks, *source.mutable_exclude_masks());
    return config;
}

pb::AgentBackupJobConfig ConvertVolumeLevelJobConfigFromBackup(const rest::SVolumeLevelBackupJobData& data,
                                                               const std::string& userData) {
    auto config = ConvertJobCommonDataFromBackup(data, userData);
    auto& source = *config.mutable_source_info();
    // The mode in the record, not the record's type, decides the message's backup mode, so a
    // FileLevel mode maps to folder mode here as well.
    switch (data.shortInfo.mode) {
        case rest::EBackupJobMode::VolumeLevel:
            source.set_backup_mode(data.objectsForBackup.shouldBackupEntireMachine ? pb::JBM_ENTIRE_COMPUTER
                                                                                   : pb::JBM_VOLUME);
            break;
        case rest::EBackupJobMode::FileLevel:
            source.set_backup_mode(pb::JBM_FOLDER);
            break;
        default:
            source.set_backup_mode(pb::JBM_UNKNOWN);
            break;
    }
    // The list is cleared before copying, so the volumes match the record's objects in order.
    source.clear_backup_volume_info();
    for (const auto& object : data.objectsForBackup.objects) {
        *source.add_backup_volume_info() = ConvertVolumeObjectFromBackup(object);
    }
    // Always set, empty when the job has no application-aware processing. No password travels back.
    auto& aap = *config.mutable_aap_info();
    if (data.aapInfo) {
        // Each database appears in the message only when the record holds it; password file paths
        // cross, but passwords never do.
        if (const auto& mySql = data.aapInfo->mySQLInfo) {
            auto& message = *aap.mutable_my_sql_info();
            message.set_processing_type(static_cast<pb::EAapType>(mySql->processingType));
            message.set_user_name(mySql->credentials.login);
            message.set_auth_type(static_cast<pb::EMySQLAuthType>(mySql->authType));
            message.set_password_file_path(mySql->passwordFilePath);
        }
        if (const auto& postgreSql = data.aapInfo->postgreSQLInfo) {
            auto& message = *aap.mutable_postgre_sql_info();
            message.set_processing_type(static_cast<pb::EAapType>(postgreSql->processingType));
            message.set_user_name(postgreSql->credentials.login);
            message.set_auth_type(static_cast<pb::EPostgreSQLAuthType>(postgreSql->authType));
        }
        if (const auto& oracle = data.aapInfo->oracleInfo) {
            auto& message = *aap.mutable_oracle_info();
            message.set_processing_type(static_cast<pb::EAapType>(oracle->processingType));
            message.set_user_name(oracle->credentials.login);
            message.set_truncation_mode(
                static_cast<pb::EArchivedLogsTruncationMode>(oracle->truncationConfig.truncationMode));
            message.set_size_gb(oracle->truncationConfig.sizeGB);
            message.set_lifetime_hours(oracle->truncationConfig.lifetimeHours);
            message.set_use_oracle_credential(oracle->useOracleCredential);
        }
    }
    return config;
}

pb::BackupSourceInfoVolume ConvertVolumeObjectFromBackup(const rest::SVolumeBackupObjectInfo& object) {
    pb::BackupSourceInfoVolume volume;
    volume.set_display_path(object.object);
    // The object type is cast number for number.
    volume.set_object_type(static_cast<pb::VolumeBackupObjectType>(object.objType));
    return volume;
}

pb::BackupJobInfo ConvertBackupJobInfoFromBackup(const rest::SBackupJobShortInfo& info,
                                                 const std::shared_ptr<const rest::SJobSessionData>& lastSession) {
    pb::BackupJobInfo job;
    *job.mutable_id() = ProtoUuidFromBackup(info.id);
    job.set_name(info.name);
    // The last backup time is set only when a session exists; it is that session's end time.
    if (lastSession) {
        *job.mutable_last_backup_time_utc_opt() = project_common::ConvertMADateTimeTo<google::protobuf::Timestamp>(
            project_common::ConvertMADateTimeFrom<long int>(lastSession->endTimeUtc));
    }
    // The job is always reported as enabled; the short info holds no such flag to copy.
    job.set_enabled(true);
    *job.mutable_repository_id() = ProtoUuidFromBackup(info.repoId);
    return job;
}

}  // namespace velmora::backup_client

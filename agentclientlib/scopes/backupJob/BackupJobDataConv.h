#pragma once

// Conversions between the backup job records and their wire objects: schedules,
// calendars, GFS, health checks and retention; the short information, the start options
// and result, validation messages, the list order and the common job data.
//
// Rules shared by every function: a wire object that a conversion cannot do without
// fails with "Pointer to <class> shouldn't be null." (required nested records with
// "Can't get value from nullptr pointer of type <mangled record name>"); null scalars
// read as false, 0 or ""; enum failures are the enum converters' (with trace lines).
// Nothing is logged and no record or body text reaches an error.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "agentclientlib/types/BackupJobInfo.h"
#include "agentclientlib/types/BackupJobScheduleInfo.h"
#include "internal/dto/DtoMapping.h"
#include "scopes/backupJob/BackupJobDtos.h"
#include "scopes/backupJob/fileLevel/BackupJobCommonDataDtos.h"

namespace agentclientlib::internal {

namespace dto {

AGENTCLIENTLIB_WIRE_ENUM(EJobStartPriorityModeDto, std::int32_t, (Normal, 0), (High, 1), (_number, 2))

// The body of a job start. A new object holds "Normal", but the conversion always sets
// the priority (null when the caller left it open).
struct CBackupJobStartOptionsDto {
    Boolean retriesEnabled;
    Enum<EJobStartPriorityModeDto> priority = EJobStartPriorityModeDto::Normal;
    Boolean forceActiveFull;
    Boolean snapshotRequired;
    AGENTCLIENTLIB_DTO(CBackupJobStartOptionsDto, retriesEnabled, priority, forceActiveFull, snapshotRequired)
};

}  // namespace dto

// A flag list of exactly `requiredSize` elements (a null list counts as 0 elements);
// otherwise std::runtime_error "Input vector size [n] != required size [N].".
std::vector<bool> FromDtoBoolVector(const dto::Vector<dto::Boolean>& list, std::size_t requiredSize,
                                    const std::function<bool(const dto::Boolean&)>& readElement);
// Every flag as it is, whatever the count; never null.
dto::Vector<dto::Boolean> ToDtoBoolVector(const std::vector<bool>& flags);

class CBackupJobDataConv {
public:
    // ---- schedules, GFS, health checks, retention: a null wire object gives an empty
    // pointer; the record-to-wire direction never leaves a scalar null.
    static std::shared_ptr<SScheduleTimeInfo> FromDto(const dto::Object<dto::CScheduleTimeDto>& dto);
    static std::shared_ptr<SCalendarInfo> FromDto(const dto::Object<dto::CCalendarInfoDto>& dto);
    static std::shared_ptr<SActiveFullScheduleInfo> FromDto(const dto::Object<dto::CActiveFullScheduleInfoDto>& dto);
    static std::shared_ptr<SScheduleInfo> FromDto(const dto::Object<dto::CScheduleInfoDto>& dto);
    static std::shared_ptr<SHealthCheckInfo> FromDto(const dto::Object<dto::CHealthCheckInfoDto>& dto);
    static std::shared_ptr<SGfsWeeklyInfo> FromDto(const dto::Object<dto::CGfsWeeklyInfoDto>& dto);
    static std::shared_ptr<SGfsMonthlyInfo> FromDto(const dto::Object<dto::CGfsMonthlyInfoDto>& dto);
    static std::shared_ptr<SGfsYearlyInfo> FromDto(const dto::Object<dto::CGfsYearlyInfoDto>& dto);
    static std::shared_ptr<SGfsConfig> FromDto(const dto::Object<dto::CGfsConfigDto>& dto);
    static std::shared_ptr<SRetentionInfo> FromDto(const dto::Object<dto::CRetentionInfoDto>& dto);

    static dto::Object<dto::CScheduleTimeDto> ToDto(const SScheduleTimeInfo& time);
    static dto::Object<dto::CCalendarInfoDto> ToDto(const SCalendarInfo& calendar);
    static dto::Object<dto::CActiveFullScheduleInfoDto> ToDto(const SActiveFullScheduleInfo& schedule);
    static dto::Object<dto::CScheduleInfoDto> ToDto(const SScheduleInfo& schedule);
    static dto::Object<dto::CHealthCheckInfoDto> ToDto(const SHealthCheckInfo& healthCheck);
    static dto::Object<dto::CGfsWeeklyInfoDto> ToDto(const SGfsWeeklyInfo& weekly);
    static dto::Object<dto::CGfsMonthlyInfoDto> ToDto(const SGfsMonthlyInfo& monthly);
    static dto::Object<dto::CGfsYearlyInfoDto> ToDto(const SGfsYearlyInfo& yearly);
    static dto::Object<dto::CGfsConfigDto> ToDto(const SGfsConfig& gfs);
    static dto::Object<dto::CRetentionInfoDto> ToDto(const SRetentionInfo& retention);

    // ---- the list order: "no", "time", "name"
    static std::string ToString(EFindAllSort sort);
    static EFindAllSort FromString(const std::string& text);

    // ---- start priority: null and an empty pointer map to each other
    static std::shared_ptr<EJobStartPriorityMode> FromDtoStartPriorityModePtr(
        const dto::Enum<dto::EJobStartPriorityModeDto>& dto);
    static dto::Enum<dto::EJobStartPriorityModeDto> ToDtoStartPriorityModePtr(
        const std::shared_ptr<EJobStartPriorityMode>& priority);

    // ---- short information
    static void FromDto(const dto::Object<dto::CBackupJobShortInfoDto>& dto, SBackupJobShortInfo& out);
    static std::shared_ptr<SBackupJobShortInfo> FromDto(const dto::Object<dto::CBackupJobShortInfoDto>& dto);
    static dto::Object<dto::CBackupJobShortInfoDto> ToDto(const std::shared_ptr<SBackupJobShortInfo>& info);

    // ---- start and validation
    static std::shared_ptr<SBackupJobStartOptions> FromDto(const dto::Object<dto::CBackupJobStartOptionsDto>& dto);
    static dto::Object<dto::CBackupJobStartOptionsDto> ToDto(const SBackupJobStartOptions& options);
    static std::shared_ptr<SBackupJobStartResult> FromDto(const dto::Object<dto::CJobStartResultDto>& dto);
    static dto::Object<dto::CJobStartResultDto> ToDto(const SBackupJobStartResult& result);
    // The error of a message carries status 500.
    static std::shared_ptr<SBackupJobValidationResult> FromDto(
        const dto::Object<dto::CBackupJobValidationResultDto>& dto);
    static dto::Object<dto::CBackupJobValidationResultDto> ToDto(
        const std::shared_ptr<SBackupJobValidationResult>& result);

    // ---- parts of the common job data
    static std::shared_ptr<SEncryptionSettings> FromDto(const dto::Object<dto::CEncryptionSettingsDto>& dto);
    static dto::Object<dto::CEncryptionSettingsDto> ToDto(const std::shared_ptr<SEncryptionSettings>& encryption);
    static SIndexingInfo FromDto(const dto::Object<dto::CIndexingInfoDto>& dto);
    static dto::Object<dto::CIndexingInfoDto> ToDto(const SIndexingInfo& indexing);
    static SBackupJobScriptsInfo FromDto(const dto::Object<dto::CBackupJobScriptsInfoDto>& dto);
    static dto::Object<dto::CBackupJobScriptsInfoDto> ToDto(const SBackupJobScriptsInfo& scripts);
    static SRetriesInfo FromDto(const dto::Object<dto::CRetriesInfoDto>& dto);
    static dto::Object<dto::CRetriesInfoDto> ToDto(const SRetriesInfo& retries);
    // A null object reads as disabled with 0 days.
    static SObjectStorageImmutability FromDto(const dto::Object<dto::CObjectStorageImmutability>& dto);
    static dto::Object<dto::CObjectStorageImmutability> ToDto(const SObjectStorageImmutability& immutability);
    static std::shared_ptr<SBackupJobValidationParameters> FromDto(
        const dto::Object<dto::CBackupJobValidationParametersDto>& dto);
    static dto::Object<dto::CBackupJobValidationParametersDto> ToDto(
        const std::shared_ptr<SBackupJobValidationParameters>& parameters);

    // ---- the common job data. Reading fills a record the caller constructed, in a fixed
    // order: the first failure ends it (and leaves the record partly filled).
    static void FromDto(const dto::Object<dto::CBackupJobCommonDataDto>& dto, SBackupJobCommonData& out);
    static dto::Object<dto::CBackupJobCommonDataDto> ToDto(const std::shared_ptr<SBackupJobCommonData>& data);
};

}  // namespace agentclientlib::internal

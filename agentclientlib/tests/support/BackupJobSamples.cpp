/*
 * Builds backup-job records with every member away from its default, the JSON text each record
 * should map to, the JSON of default records, and thin wrappers over the library's converters.
 * FillCommonData and kCommonJson describe the same common part member for member, so a change to
 * one needs the same change to the other. WithMode puts the job kind into the JSON's mode, which
 * FillCommonData leaves unset. The full-job JSON functions splice the common text under commonData
 * and pass the result through Compact, so texts that differ only in spacing come out equal.
 * ReadFileLevel, ReadVolumeLevel and Write pair Deserialize with FromDto, and ToDto with
 * Serialize.
 */
#include "support/BackupJobSamples.h"

#include <exception>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "internal/dto/DtoMapping.h"
#include "scopes/backupJob/fileLevel/FileLevelBackupJobDataConv.h"
#include "scopes/backupJob/volumeLevel/VolumeLevelBackupJobDataConv.h"

namespace agentclientlib::testing {

namespace {

// Makes a calendar on the heap; each caller copies it out with *, so the record holds its own
// value. days takes seven flags and months twelve, matching the JSON arrays.
std::shared_ptr<SCalendarInfo> Calendar(EScheduleType type, std::uint8_t hours, std::uint8_t minutes,
                                        std::vector<bool> days, std::vector<bool> months, EWeekDayNumber weekDayNumber,
                                        std::uint32_t dayOfMonth) {
    auto calendar = std::make_shared<SCalendarInfo>();
    calendar->type = type;
    calendar->time = std::make_shared<SScheduleTimeInfo>(SScheduleTimeInfo{hours, minutes});
    calendar->days = std::move(days);
    calendar->months = std::move(months);
    calendar->weekDayNumber = weekDayNumber;
    calendar->dayOfMonth = dayOfMonth;
    return calendar;
}

// Wraps a copy of value in a shared_ptr so pointer members can be set inline;
// Make<std::string>("...") names T so a literal becomes a string rather than a const char*.
template <class T>
std::shared_ptr<T> Make(T value) {
    return std::make_shared<T>(std::move(value));
}

// The exact JSON for FillCommonData, with "@MODE@" left for WithMode. Its edge values match the
// record: 18446744073709551615 is UINT64_MAX, 4294967295 is UINT32_MAX, and the creation time and
// yearly count are negative. serverId, networkShare and objectStorageBucket are null because
// FillCommonData sets none of them.
const char* const kCommonJson = R"json({
  "shortInfo": {"id": {"uuidStr": "{1b4e28ba-2fa1-41d2-883f-0016d3cca427}"}, "name": "Nightly \"docs\" / \u00fc",
                "repoId": {"uuidStr": "{6fa459ea-ee8a-4ca4-894e-db77e160355e}"}, "mode": "@MODE@",
                "displayMode": "Display", "creationTimeUtc": -1700000000123},
  "compressionLevel": "Zstd9", "blockSize": "kb8192", "snapshotMode": "Hybrid",
  "encryption": {"password": "p@ss \"word\" \\ 1", "passwordHint": "the usual"},
  "indexing": {"type": "ExceptSpecifiedFolders", "folders": ["/home", "/var/lib"]},
  "scripts": {"preJobScript": "/opt/pre.sh --stop 'db'", "postJobScript": "/opt/post.sh",
              "preFreezeScript": "sync; fsfreeze -f /", "postThawScript": "echo thawed > /tmp/x",
              "ignoreSnapshotScriptsFailures": true, "executionTimeoutSecs": 18446744073709551615},
  "retention": {"restorePointsCount": 14, "retainDays": 30},
  "schedule": {"isEnabled": true,
               "calendar": {"time": {"hours": 22, "minutes": 30}, "type": "Weekly",
                            "days": [false, true, false, true, false, true, false],
                            "months": [true, true, true, true, true, true, true, true, true, true, true, true],
                            "weekDayNumber": "First", "dayOfMonth": 15},
               "activeFullSchedule": {"isEnabled": true,
                                      "calendar": {"time": {"hours": 1, "minutes": 5}, "type": "Monthly",
                                                   "days": [true, false, false, false, false, false, false],
                                                   "months": [true, false, false, false, false, false, true, false, false, false, false, false],
                                                   "weekDayNumber": "Last", "dayOfMonth": 1}}},
  "healthCheck": {"type": "Light",
                  "calendar": {"time": {"hours": 6, "minutes": 0}, "type": "Periodically",
                               "days": [false, false, false, false, false, false, true],
                               "months": [false, false, false, false, false, false, false, false, false, false, false, true],
                               "weekDayNumber": "Second", "dayOfMonth": 4294967295}},
  "retries": {"retiesAllowed": false, "attemptsNum": 3, "timeoutMins": 15},
  "validationParameters": {"ignoreTargetCheck": true, "allowObjectStorageOwnerMismatch": true},
  "gfsConfig": {"isEnabled": true,
                "gfsWeeklyInfo": {"isEnabled": true, "keepBackupsForNumberOfWeeks": 4, "dayOfWeek": "Friday"},
                "gfsMonthlyInfo": {"isEnabled": true, "keepBackupsForNumberOfMonths": 12, "sennightOfMonth": "Last"},
                "gfsYearlyInfo": {"isEnabled": true, "keepBackupsForNumberOfYears": -7, "month": "December"}},
  "objectStorageImmutability": {"isEnabled": true, "intervalDays": 30},
  "repositoryData": {"id": {"uuidStr": "{6fa459ea-ee8a-4ca4-894e-db77e160355e}"}, "name": "Local", "originalName": "Local 0",
                     "type": "LocalStorage", "location": "/backups", "displayLocation": "/backups (local)",
                     "serverId": null, "networkShare": null, "objectStorageBucket": null,
                     "size": {"totalSpace": 1000, "freeSpace": 500}, "isForImport": false, "hasOriginalRepository": true}
})json";

// Replaces the first six-character "@MODE@" with mode, so "VolumeLevel" gives "mode":
// "VolumeLevel"; kCommonJson holds the marker once.
std::string WithMode(std::string json, const std::string& mode) {
    json.replace(json.find("@MODE@"), 6, mode);
    return json;
}

}  // namespace

void FillCommonData(SBackupJobCommonData& data) {
    data.shortInfo.id = CUuid(kJobId);
    data.shortInfo.name = "Nightly \"docs\" / \xc3\xbc";
    data.shortInfo.repoId = CUuid(kJobRepoId);
    data.shortInfo.displayMode = "Display";
    // A negative time must pass both ways unchanged.
    data.shortInfo.creationTimeUtc = -1700000000123;
    data.compressionLevel = EJobCompressionLevel::Zstd9;
    data.blockSize = EKbBlockSize::kb8192;
    data.snapshotMode = ESnapshotMode::Hybrid;
    data.encryption =
        Make(SEncryptionSettings{Make<std::string>("p@ss \"word\" \\ 1"), Make<std::string>("the usual")});
    data.indexing = SIndexingInfo{EIndexingType::ExceptSpecifiedFolders, {"/home", "/var/lib"}};
    // The aggregate order follows the JSON keys: four script texts, then the failure flag and a
    // timeout of UINT64_MAX.
    data.scripts = SBackupJobScriptsInfo{"/opt/pre.sh --stop 'db'", "/opt/post.sh", "sync; fsfreeze -f /",
                                         "echo thawed > /tmp/x",    Make(true),     Make(UINT64_MAX)};
    data.retention = SRetentionInfo{Make<std::uint64_t>(14), Make<std::uint64_t>(30)};
    data.schedule.isEnabled = true;
    // std::vector<bool>(12, true) stands for the twelve trues in the JSON's months.
    data.schedule.calendar = *Calendar(EScheduleType::Weekly, 22, 30, {false, true, false, true, false, true, false},
                                       std::vector<bool>(12, true), EWeekDayNumber::First, 15);
    data.schedule.activeFullSchedule.isEnabled = true;
    data.schedule.activeFullSchedule.calendar = *Calendar(
        EScheduleType::Monthly, 1, 5, {true, false, false, false, false, false, false},
        {true, false, false, false, false, false, true, false, false, false, false, false}, EWeekDayNumber::Last, 1);
    data.healthCheck.type = EHealthCheckType::Light;
    // UINT32_MAX as dayOfMonth matches 4294967295 in the JSON.
    data.healthCheck.calendar =
        *Calendar(EScheduleType::Periodically, 6, 0, {false, false, false, false, false, false, true},
                  {false, false, false, false, false, false, false, false, false, false, false, true},
                  EWeekDayNumber::Second, UINT32_MAX);
    // The order is the allowed flag, then attempts, then minutes, as in the JSON.
    data.retries = SRetriesInfo{false, 3, 15};
    data.validationParameters = Make(SBackupJobValidationParameters{true, true});
    data.gfsConfig.isEnabled = true;
    data.gfsConfig.gfsWeeklyInfo = Make(SGfsWeeklyInfo{true, 4, EDayOfWeek::Friday});
    data.gfsConfig.gfsMonthlyInfo = Make(SGfsMonthlyInfo{true, 12, ESennightOfMonth::Last});
    data.gfsConfig.gfsYearlyInfo = Make(SGfsYearlyInfo{true, -7, EMonth::December});
    data.objectStorageImmutability = SObjectStorageImmutability{true, 30};
    // isForImport, serverId, networkShare and objectStorageBucket keep their constructed values;
    // the JSON expects false and nulls for them.
    auto repository = std::make_shared<SBackupRepositoryData>();
    repository->id = CUuid(kJobRepoId);
    repository->name = "Local";
    repository->originalName = "Local 0";
    repository->type = EBackupRepositoryType::LocalStorage;
    repository->location = "/backups";
    repository->displayLocation = "/backups (local)";
    repository->size = Make(SBackupRepositorySize{1000, 500});
    repository->hasOriginalRepository = true;
    data.repositoryData = repository;
}

// Gives the common part alone, with mode FileLevel.
std::string FullCommonDataJson() { return Compact(WithMode(kCommonJson, "FileLevel")); }

std::shared_ptr<SFileLevelBackupJobData> FullFileLevelJob() {
    auto job = std::make_shared<SFileLevelBackupJobData>();
    FillCommonData(*job);
    // excludeDirs is an empty list, not null, so it must write as []; excludeMasks ends with an
    // empty mask.
    job->objectsForBackup.includeDirs = Make<std::vector<std::string>>({"/home/user/My Documents", "/etc"});
    job->objectsForBackup.excludeDirs = Make<std::vector<std::string>>({});
    job->objectsForBackup.includeMasks = Make<std::vector<std::string>>({"*.doc"});
    job->objectsForBackup.excludeMasks = Make<std::vector<std::string>>({"*.tmp", "~*", ""});
    return job;
}

std::string FullFileLevelJobJson() {
    // If the splice leaves malformed JSON, Compact fails with a parse error.
    return Compact(R"({"commonData": )" + WithMode(kCommonJson, "FileLevel") + R"(,
        "objectsForBackup": {"includeDirs": ["/home/user/My Documents", "/etc"], "excludeDirs": [],
                             "includeMasks": ["*.doc"], "excludeMasks": ["*.tmp", "~*", ""]}})");
}

std::shared_ptr<SVolumeLevelBackupJobData> FullVolumeLevelJob() {
    auto job = std::make_shared<SVolumeLevelBackupJobData>();
    FillCommonData(*job);
    // Holds one object of each type, in JSON order, the last with an empty path.
    job->objectsForBackup.objects = {{"/dev/sda1", EVolumeBackupObjectType::DiskVolume},
                                     {"vg0/lv_root", EVolumeBackupObjectType::LvmObject},
                                     {"/mnt/data files", EVolumeBackupObjectType::MountPoint},
                                     {"/srv/btrfs", EVolumeBackupObjectType::BtrfsObject},
                                     {"", EVolumeBackupObjectType::Unknown}};
    job->objectsForBackup.shouldBackupEntireMachine = true;
    auto aap = std::make_shared<SAapInfo>();
    // The aggregate order is processing type, then credentials as login, domain and password, then
    // truncation mode with size and hours, then the credential flag.
    aap->oracleInfo = Make(SOracleInfo{EAapProcessingType::TryProcess,
                                       {"sys", "ORCL", Make<std::string>("or\"acle")},
                                       {EArchivedLogsTruncationMode::BySize, 10, 24},
                                       true});
    // A present but empty password writes as "", unlike the nullptr password below, which writes
    // as null.
    aap->mySQLInfo = Make(SMySQLInfo{EAapProcessingType::SuccessRequired,
                                     {"root", "", Make<std::string>("")},
                                     EMySQLAuthType::PasswordFile,
                                     "/etc/mysql/.pw file"});
    aap->postgreSQLInfo = Make(
        SPostgreSQLInfo{EAapProcessingType::TryProcess, {"postgres", "local", nullptr}, EPostgreSQLAuthType::Peer});
    job->aapInfo = aap;
    return job;
}

std::string FullVolumeLevelJobJson() {
    return Compact(R"({"commonData": )" + WithMode(kCommonJson, "VolumeLevel") + R"(,
        "objectsForBackup": {"objects": [{"object": "/dev/sda1", "objType": "DiskVolume"},
                                         {"object": "vg0/lv_root", "objType": "LvmObject"},
                                         {"object": "/mnt/data files", "objType": "MountPoint"},
                                         {"object": "/srv/btrfs", "objType": "BtrfsObject"},
                                         {"object": "", "objType": "Unknown"}],
                             "shouldBackupEntireMachine": true},
        "aapInfo": {"oracleInfo": {"processingType": "TryProcess",
                                   "credentials": {"login": "sys", "domain": "ORCL", "password": "or\"acle"},
                                   "truncationConfig": {"truncationMode": "BySize", "sizeGB": 10, "lifetimeHours": 24},
                                   "useOracleCredential": true},
                    "mySQLInfo": {"processingType": "SuccessRequired",
                                  "credentials": {"login": "root", "domain": "", "password": ""},
                                  "authType": "PasswordFile", "passwordFilePath": "/etc/mysql/.pw file"},
                    "postgreSQLInfo": {"processingType": "TryProcess",
                                       "credentials": {"login": "postgres", "domain": "local", "password": null},
                                       "authType": "Peer"}}})");
}

std::string DefaultCalendarJson() {
    return Compact(R"({"time": null, "type": "_number",
        "days": [false, false, false, false, false, false, false],
        "months": [false, false, false, false, false, false, false, false, false, false, false, false],
        "weekDayNumber": "Every", "dayOfMonth": 0})");
}

std::string DefaultCommonDataJson(const std::string& mode) {
    // The same default calendar text goes into the schedule, the active full schedule and the
    // health check.
    const std::string calendar = DefaultCalendarJson();
    // mode is pasted between quotes as it stands, so a quote or backslash in it would break the
    // text.
    return Compact(R"({
      "shortInfo": {"id": {"uuidStr": "{00000000-0000-0000-0000-000000000000}"}, "name": "",
                    "repoId": {"uuidStr": "{00000000-0000-0000-0000-000000000000}"}, "mode": ")" +
                   mode + R"(",
                    "displayMode": "", "creationTimeUtc": 0},
      "compressionLevel": "Lz4", "blockSize": "kb1024", "snapshotMode": "Default", "encryption": null,
      "indexing": {"type": "Disabled", "folders": []},
      "scripts": {"preJobScript": "", "postJobScript": "", "preFreezeScript": "", "postThawScript": "",
                  "ignoreSnapshotScriptsFailures": null, "executionTimeoutSecs": null},
      "retention": {"restorePointsCount": null, "retainDays": null},
      "schedule": {"isEnabled": false, "calendar": )" +
                   calendar + R"(,
                   "activeFullSchedule": {"isEnabled": false, "calendar": )" +
                   calendar + R"(}},
      "healthCheck": {"type": "Disabled", "calendar": )" +
                   calendar + R"(},
      "retries": {"retiesAllowed": true, "attemptsNum": 0, "timeoutMins": 10},
      "validationParameters": null,
      "gfsConfig": {"isEnabled": false, "gfsWeeklyInfo": null, "gfsMonthlyInfo": null, "gfsYearlyInfo": null},
      "objectStorageImmutability": {"isEnabled": false, "intervalDays": 0},
      "repositoryData": null})");
}

namespace dto = internal::dto;

// Reads the text into a DTO with Deserialize, then turns the DTO into a record with FromDto; a
// failure in either step reaches the caller.
std::shared_ptr<SFileLevelBackupJobData> ReadFileLevel(const std::string& json) {
    return internal::CFileLevelBackupJobDataConv::FromDto(
        dto::Deserialize<dto::Object<dto::CFileLevelBackupJobDataDto>>(json));
}

std::shared_ptr<SVolumeLevelBackupJobData> ReadVolumeLevel(const std::string& json) {
    return internal::CVolumeLevelBackupJobDataConv::FromDto(
        dto::Deserialize<dto::Object<dto::CVolumeLevelBackupJobDataDto>>(json));
}

// Turns the record into a DTO with ToDto, then into text with Serialize; no Compact is applied.
std::string Write(const std::shared_ptr<SFileLevelBackupJobData>& job) {
    return dto::Serialize(internal::CFileLevelBackupJobDataConv::ToDto(job));
}

std::string Write(const std::shared_ptr<SVolumeLevelBackupJobData>& job) {
    return dto::Serialize(internal::CVolumeLevelBackupJobDataConv::ToDto(job));
}

// ordered_json keeps keys in their written order where plain json would sort them, and dump()
// without indent drops all spacing, so {"b": 1, "a": 2} gives {"b":1,"a":2}. Invalid JSON throws.
std::string Compact(const std::string& json) { return nlohmann::ordered_json::parse(json).dump(); }

// Only std::exception and its subclasses are caught; anything else passes through. A normal return
// records a non-fatal test failure and gives "".
std::string ErrorOf(const std::function<void()>& call) {
    try {
        call();
    } catch (const std::exception& e) {
        return e.what();
    }
    ADD_FAILURE() << "no exception";
    return std::string();
}

// Cuts at the first "\n--tr:"; if there is none, find gives npos and substr keeps the whole text.
// "bad\n--tr:x" gives "bad".
std::string MessageOf(const std::function<void()>& call) {
    const std::string text = ErrorOf(call);
    return text.substr(0, text.find("\n--tr:"));
}

}  // namespace agentclientlib::testing

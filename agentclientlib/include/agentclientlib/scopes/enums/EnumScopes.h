#pragma once

// Every enum scope of the REST library: the calls of each (one row a call, see
// RestEnumScope.h) and their classes, declared from the enum table's scope list. Each scope
// is defined in a unit of its own (scopes/enums/<name>/).

#include <string>

#include "agentclientlib/scopes/enums/RestEnumScope.h"
#include "agentclientlib/types/RestEnums.h"

// clang-format off
// The backup agent's text of an AAP processing type, and the type a text names.
#define AGENTCLIENTLIB_ENUM_SCOPE_CALLS_AapProcessingType(CALL)                  \
    CALL(ToStr, "/enums/aap-processing-type/{}/to-str", ENUM, STRING, TWIN)   \
    CALL(FromStr, "/enums/aap-processing-type/{}/from-str", TEXT, ENUM, TWIN)

// The backup agent's text of an archived-logs truncation mode, and the mode a text names.
#define AGENTCLIENTLIB_ENUM_SCOPE_CALLS_ArchivedLogsTruncationMode(CALL)                  \
    CALL(ToStr, "/enums/archived-logs-truncation-mode/{}/to-str", ENUM, STRING, TWIN)   \
    CALL(FromStr, "/enums/archived-logs-truncation-mode/{}/from-str", TEXT, ENUM, TWIN)

// The backup agent's text of a backup job mode, and the mode a text names.
#define AGENTCLIENTLIB_ENUM_SCOPE_CALLS_BackupJobMode(CALL)                  \
    CALL(ToStr, "/enums/backup-job-mode/{}/to-str", ENUM, STRING, TWIN)   \
    CALL(FromStr, "/enums/backup-job-mode/{}/from-str", TEXT, ENUM, TWIN)

// The backup agent's long and short texts of a day of the week, the day a text names, and
// the lists of all long and short texts (a null element as "").
#define AGENTCLIENTLIB_ENUM_SCOPE_CALLS_DayOfWeek(CALL)                                 \
    CALL(ToLongStr, "/enums/day-of-week/{}/to-long-str", ENUM, STRING, TWIN)         \
    CALL(ToShortStr, "/enums/day-of-week/{}/to-short-str", ENUM, STRING, TWIN)       \
    CALL(FromStr, "/enums/day-of-week/{}/from-str", TEXT, ENUM, TWIN)                \
    CALL(GetLongStrSet, "/enums/day-of-week/long-str-set", NONE, STRINGS, NO_TWIN)   \
    CALL(GetShortStrSet, "/enums/day-of-week/short-str-set", NONE, STRINGS, NO_TWIN)

// The backup agent's text of a database backup's encryption state, and the state a text names.
#define AGENTCLIENTLIB_ENUM_SCOPE_CALLS_DbBackupEncryptionState(CALL)                  \
    CALL(ToStr, "/enums/db-backup-encryption-state/{}/to-str", ENUM, STRING, TWIN)   \
    CALL(FromStr, "/enums/db-backup-encryption-state/{}/from-str", TEXT, ENUM, TWIN)

// The backup agent's query text and display text of a sort order, and the order a text
// names. The query text is handed on as the backup agent wrote it.
#define AGENTCLIENTLIB_ENUM_SCOPE_CALLS_DbSortType(CALL)                                          \
    CALL(ToUserFriendlyStr, "/enums/db-sort-type/{}/to-user-friendly-str", ENUM, STRING, TWIN) \
    CALL(ToStr, "/enums/db-sort-type/{}/to-str", ENUM, STRING, TWIN)                           \
    CALL(FromStr, "/enums/db-sort-type/{}/from-str", TEXT, ENUM, TWIN)

// The backup agent's text of a file type seen through file-level restore; ToStrOrDefault
// gives "Unknown" after a logged failure.
#define AGENTCLIENTLIB_ENUM_SCOPE_CALLS_FlrFileType(CALL)                                             \
    CALL(ToStr, "/enums/flr-file-type/{}/to-str", ENUM, STRING, TRACED,                            \
         "Failed to convert EFlrFileType to string.", 37,                                          \
         "std::string agentclientlib::CRestFlrFileTypeScope::ToStr(agentclientlib::EFlrFileType)")

// The backup agent's long and short texts of a GFS flag.
#define AGENTCLIENTLIB_ENUM_SCOPE_CALLS_GfsFlagType(CALL)                                                  \
    CALL(ToStrLong, "/enums/gfs-flag-type/{}/to-str-long", ENUM, STRING, TRACED,                        \
         "Failed to convert EGfsFlagType to long string.", 37,                                          \
         "std::string agentclientlib::CRestGfsFlagTypeScope::ToStrLong(agentclientlib::EGfsFlagType)")  \
    CALL(ToStrShort, "/enums/gfs-flag-type/{}/to-str-short", ENUM, STRING, TRACED,                      \
         "Failed to convert EGfsFlagType to short string.", 54,                                         \
         "std::string agentclientlib::CRestGfsFlagTypeScope::ToStrShort(agentclientlib::EGfsFlagType)")

// The backup agent's text of a health-check type, and the type a text names.
#define AGENTCLIENTLIB_ENUM_SCOPE_CALLS_HealthCheckType(CALL)                  \
    CALL(ToStr, "/enums/health-check-type/{}/to-str", ENUM, STRING, TWIN)   \
    CALL(FromStr, "/enums/health-check-type/{}/from-str", TEXT, ENUM, TWIN)

// The backup agent's text of an indexing mode, and the mode a text names.
#define AGENTCLIENTLIB_ENUM_SCOPE_CALLS_IndexingType(CALL)                  \
    CALL(ToStr, "/enums/indexing-type/{}/to-str", ENUM, STRING, TWIN)   \
    CALL(FromStr, "/enums/indexing-type/{}/from-str", TEXT, ENUM, TWIN)

// A backup job's compression level: the level a number normalises to, the backup agent's own
// number, the texts and level texts and the levels they name, and the lists of both texts
// (a null element fails the list).
#define AGENTCLIENTLIB_ENUM_SCOPE_CALLS_JobCompressionLevel(CALL)                                                  \
    CALL(GetNormalized, "/enums/job-compression-level/{}/normalized", INT32, ENUM, NO_TWIN)                     \
    CALL(ToAgentLevel, "/enums/job-compression-level/{}/to-agent-level", ENUM, INT32, NO_TWIN)                  \
    CALL(ToStr, "/enums/job-compression-level/{}/to-str", ENUM, STRING, TWIN)                                   \
    CALL(GetStringList, "/enums/job-compression-level/string-list", NONE, STRINGS_REQUIRED, NO_TWIN)            \
    CALL(GetLevelStringList, "/enums/job-compression-level/level-string-list", NONE, STRINGS_REQUIRED, NO_TWIN) \
    CALL(FromStr, "/enums/job-compression-level/{}/from-str", TEXT, ENUM, TWIN)                                 \
    CALL(FromLevelStr, "/enums/job-compression-level/{}/from-level-str", TEXT, ENUM, TWIN)                      \
    CALL(ToLevelStr, "/enums/job-compression-level/{}/to-level-str", ENUM, STRING, TWIN)                        \
    CALL(FromHaskorLevelStr, "/enums/job-compression-level/{}/from-haskor-level-str", TEXT, ENUM, TWIN)

// The backup agent's text of a job-session log line's severity, and the severity a text names.
#define AGENTCLIENTLIB_ENUM_SCOPE_CALLS_JobSessionLogSeverity(CALL)                  \
    CALL(ToStr, "/enums/job-session-log-severity/{}/to-str", ENUM, STRING, TWIN)   \
    CALL(FromStr, "/enums/job-session-log-severity/{}/from-str", TEXT, ENUM, TWIN)

// The backup agent's texts of a job-session state and its verdicts on it; each verdict has a
// Try companion that tells true, false and a failure apart.
#define AGENTCLIENTLIB_ENUM_SCOPE_CALLS_JobSessionState(CALL)                                                 \
    CALL(ToUserFriendlyStr, "/enums/job-session-state/{}/to-user-friendly-str", ENUM, STRING, TWIN)        \
    CALL(ToStr, "/enums/job-session-state/{}/to-str", ENUM, STRING, TWIN)                                  \
    CALL(IsFinished, "/enums/job-session-state/{}/is-finished", ENUM, BOOL, TRY)                           \
    CALL(IsFailed, "/enums/job-session-state/{}/is-failed", ENUM, BOOL, TRY)                               \
    CALL(IsSuccess, "/enums/job-session-state/{}/is-success", ENUM, BOOL, TRY)                             \
    CALL(IsFinishedWithWarnings, "/enums/job-session-state/{}/is-finished-with-warnings", ENUM, BOOL, TRY)

// The backup agent's display text, log folder name and text of a job-session type, and the
// type a text names.
#define AGENTCLIENTLIB_ENUM_SCOPE_CALLS_JobSessionType(CALL)                                          \
    CALL(ToUserFriendlyStr, "/enums/job-session-type/{}/to-user-friendly-str", ENUM, STRING, TWIN) \
    CALL(ToLogFolderName, "/enums/job-session-type/{}/to-log-folder-name", ENUM, STRING, TWIN)     \
    CALL(ToStr, "/enums/job-session-type/{}/to-str", ENUM, STRING, TWIN)                           \
    CALL(FromStr, "/enums/job-session-type/{}/from-str", TEXT, ENUM, TWIN)

// Backup block sizes: their texts and the sizes they name, the list of all texts (a null
// element as ""), a size in bytes and in kilobytes, and the block size of a size in
// kilobytes given as text or as a number.
#define AGENTCLIENTLIB_ENUM_SCOPE_CALLS_KbBlockSize(CALL)                                 \
    CALL(ToStr, "/enums/kb-block-size/{}/to-str", ENUM, STRING, TWIN)                  \
    CALL(FromStr, "/enums/kb-block-size/{}/from-str", TEXT, ENUM, TWIN)                \
    CALL(ToStringList, "/enums/kb-block-size/to-string-list", NONE, STRINGS, NO_TWIN)  \
    CALL(ToKbytes, "/enums/kb-block-size/{}/to-kbytes", ENUM, UINT64, TWIN)            \
    CALL(FromKBytesStr, "/enums/kb-block-size/{}/from-kbytes-str", TEXT, ENUM, TWIN)   \
    CALL(FromKBytesStr, "/enums/kb-block-size/{}/from-kbytes-str", UINT64, ENUM, TWIN) \
    CALL(ToBytes, "/enums/kb-block-size/{}/to-bytes", ENUM, UINT64, TWIN)

// The backup agent's long and short texts of a month, the month a text names, and the lists
// of all long and short texts (a null element as "").
#define AGENTCLIENTLIB_ENUM_SCOPE_CALLS_Month(CALL)                                 \
    CALL(ToLongStr, "/enums/month/{}/to-long-str", ENUM, STRING, TWIN)         \
    CALL(ToShortStr, "/enums/month/{}/to-short-str", ENUM, STRING, TWIN)       \
    CALL(FromStr, "/enums/month/{}/from-str", TEXT, ENUM, TWIN)                \
    CALL(GetLongStrSet, "/enums/month/long-str-set", NONE, STRINGS, NO_TWIN)   \
    CALL(GetShortStrSet, "/enums/month/short-str-set", NONE, STRINGS, NO_TWIN)

// The backup agent's text of a MySQL authentication type, and the type a text names.
#define AGENTCLIENTLIB_ENUM_SCOPE_CALLS_MySQLAuthType(CALL)                 \
    CALL(ToStr, "/enums/mysql-auth-type/{}/to-str", ENUM, STRING, TWIN)   \
    CALL(FromStr, "/enums/mysql-auth-type/{}/from-str", TEXT, ENUM, TWIN)

// Network share types: the supported ones (as values, in the answer's order, and as texts),
// whether one is supported or needs credentials, its texts, and the type a text names.
// The two lists live under the plural "network-share-types".
#define AGENTCLIENTLIB_ENUM_SCOPE_CALLS_NetworkShareType(CALL)                                                  \
    CALL(GetSupported, "/enums/network-share-types/supported", NONE, ENUMS, NO_TWIN)                         \
    CALL(GetSupportedStr, "/enums/network-share-types/supported-str", NONE, STRINGS, NO_TWIN)                \
    CALL(CheckSupported, "/enums/network-share-type/{}/check-supported", ENUM, NONE, NO_TWIN)                \
    CALL(IsSupported, "/enums/network-share-type/{}/is-supported", ENUM, BOOL, NO_TWIN)                      \
    CALL(IsSupportedStr, "/enums/network-share-type/{}/is-supported-str", TEXT, BOOL, NO_TWIN)               \
    CALL(IsRequiresCredentials, "/enums/network-share-type/{}/is-requires-credentials", ENUM, BOOL, NO_TWIN) \
    CALL(ToStr, "/enums/network-share-type/{}/to-str", ENUM, STRING, TWIN)                                   \
    CALL(FromStr, "/enums/network-share-type/{}/from-str", TEXT, ENUM, TWIN)                                 \
    CALL(GetFriendlyName, "/enums/network-share-type/{}/friendly-name", ENUM, STRING, NO_TWIN)

// The backup agent's text of an object storage type, and the type a text names.
#define AGENTCLIENTLIB_ENUM_SCOPE_CALLS_ObjectStorageType(CALL)                  \
    CALL(ToStr, "/enums/object-storage-type/{}/to-str", ENUM, STRING, TWIN)   \
    CALL(FromStr, "/enums/object-storage-type/{}/from-str", TEXT, ENUM, TWIN)

// The backup agent's text and display name of an OIB algorithm, and the algorithm a text names.
#define AGENTCLIENTLIB_ENUM_SCOPE_CALLS_OibAlgorithm(CALL)                                  \
    CALL(ToStr, "/enums/oib-algorithm/{}/to-str", ENUM, STRING, TWIN)                   \
    CALL(GetDisplayName, "/enums/oib-algorithm/{}/display-name", ENUM, STRING, NO_TWIN) \
    CALL(FromStr, "/enums/oib-algorithm/{}/from-str", TEXT, ENUM, TWIN)

// The backup agent's friendly name of an ownership mode.
#define AGENTCLIENTLIB_ENUM_SCOPE_CALLS_OwnershipMode(CALL)                                    \
    CALL(GetFriendlyName, "/enums/ownership-mode/{}/friendly-name", ENUM, STRING, NO_TWIN)

// The backup agent's text and friendly name of an ownership type, and the type a text names.
#define AGENTCLIENTLIB_ENUM_SCOPE_CALLS_OwnershipType(CALL)                                    \
    CALL(ToStr, "/enums/ownership-type/{}/to-str", ENUM, STRING, TWIN)                     \
    CALL(FromStr, "/enums/ownership-type/{}/from-str", TEXT, ENUM, TWIN)                   \
    CALL(GetFriendlyName, "/enums/ownership-type/{}/friendly-name", ENUM, STRING, NO_TWIN)

// The backup agent's text of a PostgreSQL authentication type, and the type a text names.
#define AGENTCLIENTLIB_ENUM_SCOPE_CALLS_PostgreSQLAuthType(CALL)                 \
    CALL(ToStr, "/enums/postgresql-auth-type/{}/to-str", ENUM, STRING, TWIN)   \
    CALL(FromStr, "/enums/postgresql-auth-type/{}/from-str", TEXT, ENUM, TWIN)

// The backup agent's text and display name of a repository type, the type a text names, and
// the list of all texts (a null element as "").
#define AGENTCLIENTLIB_ENUM_SCOPE_CALLS_RepositoryType(CALL)                                  \
    CALL(ToStr, "/enums/repository-type/{}/to-str", ENUM, STRING, TWIN)                   \
    CALL(GetDisplayName, "/enums/repository-type/{}/display-name", ENUM, STRING, NO_TWIN) \
    CALL(FromStr, "/enums/repository-type/{}/from-str", TEXT, ENUM, TWIN)                 \
    CALL(ToStringList, "/enums/repository-type/to-string-list", NONE, STRINGS, NO_TWIN)

// The backup agent's text of a schedule type, and the type a text names. The unknown type
// travels as the wire member "_number", both ways.
#define AGENTCLIENTLIB_ENUM_SCOPE_CALLS_ScheduleType(CALL)                  \
    CALL(ToStr, "/enums/schedule-type/{}/to-str", ENUM, STRING, TWIN)   \
    CALL(FromStr, "/enums/schedule-type/{}/from-str", TEXT, ENUM, TWIN)

// The backup agent's long text of a week of the month, the week a text names, and the list of
// all long texts (a null element as ""). Weeks have no short texts.
#define AGENTCLIENTLIB_ENUM_SCOPE_CALLS_SennightOfMonth(CALL)                               \
    CALL(ToLongStr, "/enums/sennight-of-month/{}/to-long-str", ENUM, STRING, TWIN)       \
    CALL(FromStr, "/enums/sennight-of-month/{}/from-str", TEXT, ENUM, TWIN)              \
    CALL(GetLongStrSet, "/enums/sennight-of-month/long-str-set", NONE, STRINGS, NO_TWIN)

// The backup agent's text of a snapshot mode, the mode a text names, and its default mode.
#define AGENTCLIENTLIB_ENUM_SCOPE_CALLS_SnapshotMode(CALL)                    \
    CALL(ToStr, "/enums/snapshot-mode/{}/to-str", ENUM, STRING, TWIN)     \
    CALL(FromStr, "/enums/snapshot-mode/{}/from-str", TEXT, ENUM, TWIN)   \
    CALL(GetDefault, "/enums/snapshot-mode/default", NONE, ENUM, NO_TWIN)

// The backup agent's text and display text of a job start's outcome, and the outcome a text
// names.
#define AGENTCLIENTLIB_ENUM_SCOPE_CALLS_StartJobResult(CALL)                                             \
    CALL(ToStr, "/enums/start-job-result/{}/to-str", ENUM, STRING, TWIN)                              \
    CALL(ToUserFriendlyStr, "/enums/start-job-result/{}/to-user-friendly-str", ENUM, STRING, NO_TWIN) \
    CALL(FromStr, "/enums/start-job-result/{}/from-str", TEXT, ENUM, TWIN)

// The backup agent's display text of a user-profile element (the method is ToStr, the
// path says "to-user-friendly-str").
#define AGENTCLIENTLIB_ENUM_SCOPE_CALLS_UserProfileElement(CALL)                              \
    CALL(ToStr, "/enums/user-profile-element/{}/to-user-friendly-str", ENUM, STRING, TWIN)

// The backup agent's text of a volume backup object type, and the type a text names.
#define AGENTCLIENTLIB_ENUM_SCOPE_CALLS_VolumeBackupObjectType(CALL)                  \
    CALL(ToStr, "/enums/volume-backup-object-type/{}/to-str", ENUM, STRING, TWIN)   \
    CALL(FromStr, "/enums/volume-backup-object-type/{}/from-str", TEXT, ENUM, TWIN)

// The backup agent's text of a week-day number, and the number a text names.
#define AGENTCLIENTLIB_ENUM_SCOPE_CALLS_WeekDayNumber(CALL)                  \
    CALL(ToStr, "/enums/week-day-number/{}/to-str", ENUM, STRING, TWIN)   \
    CALL(FromStr, "/enums/week-day-number/{}/from-str", TEXT, ENUM, TWIN)

// clang-format on

namespace agentclientlib {

#define AGENTCLIENTLIB_DECLARE_ENUM_SCOPE_(Name) AGENTCLIENTLIB_ENUM_ROW_##Name(AGENTCLIENTLIB_DECLARE_ENUM_SCOPE_ROW_)
#define AGENTCLIENTLIB_DECLARE_ENUM_SCOPE_ROW_(Name, Stem, ...)                                                \
    class CRest##Name##Scope : public CRestEnumScope {                                                         \
        AGENTCLIENTLIB_ENUM_SCOPE_MEMBERS(CRest##Name##Scope, E##Stem, AGENTCLIENTLIB_ENUM_SCOPE_CALLS_##Name) \
    };
AGENTCLIENTLIB_ENUM_PLAIN_SCOPES(AGENTCLIENTLIB_DECLARE_ENUM_SCOPE_)
#undef AGENTCLIENTLIB_DECLARE_ENUM_SCOPE_ROW_
#undef AGENTCLIENTLIB_DECLARE_ENUM_SCOPE_

class CRestFlrFileTypeScope : public CRestEnumScope {
    AGENTCLIENTLIB_ENUM_SCOPE_MEMBERS(CRestFlrFileTypeScope, EFlrFileType, AGENTCLIENTLIB_ENUM_SCOPE_CALLS_FlrFileType)

public:
    // ToStr, or "Unknown" after the failure is logged.
    std::string ToStrOrDefault(EFlrFileType value);
};

}  // namespace agentclientlib

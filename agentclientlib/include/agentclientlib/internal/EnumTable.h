#pragma once

// The one table of the REST library's enums. Each row gives everything that the
// public enum (types/RestEnums.h, types/OwnershipEnums.h), the wire enum
// (internal/dto/RestEnumsDto.h, internal/dto/OwnershipEnumsDto.h) and the converter
// C<Name>DataConv (scopes/enums/<name>/internal/) are made from; nothing about an enum
// is written anywhere else.
//
// A row: X(Name, Stem, Width, Ops, Null, Trace, "unsupported noun", "trace noun", members...)
//   Name     the converter is C<Name>DataConv.
//   Stem     the public enum is E<Stem>, the wire enum dto::E<Stem>Dto (differs from Name
//            only for the repository type).
//   Width    I32: both sides signed 32-bit; I8: both sides signed 8-bit; U32: the wire
//            side unsigned 32-bit (its numbers print unsigned when read from the wire),
//            the public side signed 32-bit.
//   Ops      PLAIN: FromDto, ToDto; PTR: also FromDtoPtr, ToDtoPtr; UNKNOWN_VALUE:
//            FromDtoWithUnknownValue and ToDtoWithUnknownValue instead, and the number
//            of `_number` is accepted as well.
//   Null     what FromDto makes of a null wire value: FAILS ("DTO shouldn't be null."),
//            FAILS_WITH("own text"), or GIVES(Member) without any error.
//   Trace    the trace line added to a failure: WITH_NUMBER "Failed to convert <noun> [n]
//            from DTO to inner type.", NO_NUMBER without " [n]", NO_NUMBER_INTERNAL
//            without " [n]" and with "internal" for "inner".
//   members  (Name, number) in declaration order, both sides; the wire member `_number`
//            is written out with its number, because it is not always last nor always
//            one past the highest member. A third element tags a member that differs
//            between the sides: WIRE_ONLY (no public member), PUBLIC_AS_Unknown (the
//            public member of that number is called Unknown).
// A converter accepts exactly the numbers of its wire members other than `_number`
// (UNKNOWN_VALUE: `_number` too), in both directions.

#include <cstdint>

#include "agentclientlib/internal/PpForEach.h"

// clang-format off
#define AGENTCLIENTLIB_ENUM_ROW_AapProcessingType(X) \
    X(AapProcessingType, AapProcessingType, I32, PLAIN, FAILS, WITH_NUMBER, \
      "AAP processing type", "AAP processing type", \
      (Disabled, 0), (TryProcess, 1), (SuccessRequired, 2), (_number, 3, WIRE_ONLY))
#define AGENTCLIENTLIB_ENUM_ROW_ArchivedLogsTruncationMode(X) \
    X(ArchivedLogsTruncationMode, ArchivedLogsTruncationMode, I32, PLAIN, FAILS, WITH_NUMBER, \
      "archived logs truncation mode", "archived logs truncation mode", \
      (Disabled, 0), (ByAge, 1), (BySize, 2), (_number, 3, WIRE_ONLY))
#define AGENTCLIENTLIB_ENUM_ROW_BackupJobMode(X) \
    X(BackupJobMode, BackupJobMode, I32, PLAIN, FAILS, NO_NUMBER, \
      "Backup job mode", "backup job mode", \
      (Unknown, -1), (VolumeLevel, 0), (FileLevel, 1), (_number, 2, WIRE_ONLY))
#define AGENTCLIENTLIB_ENUM_ROW_DayOfWeek(X) \
    X(DayOfWeek, DayOfWeek, I8, PLAIN, FAILS, WITH_NUMBER, \
      "day of week", "day of week", \
      (Sunday, 0), (Monday, 1), (Tuesday, 2), (Wednesday, 3), (Thursday, 4), (Friday, 5), \
      (Saturday, 6), (_number, 7))
#define AGENTCLIENTLIB_ENUM_ROW_DbBackupEncryptionState(X) \
    X(DbBackupEncryptionState, DbBackupEncryptionState, I32, PTR, FAILS, WITH_NUMBER, \
      "DB backup encryption state", "DB backup encryption state", \
      (Unencrypted, 0), (Encrypted, 1), (Decrypted, 2), (_number, 3, WIRE_ONLY))
#define AGENTCLIENTLIB_ENUM_ROW_DbSortType(X) \
    X(DbSortType, DbSortType, I32, PLAIN, FAILS, NO_NUMBER, \
      "DB sorting type", "DB sorting type", \
      (Off, 0), (Asc, 1), (Desc, 2), (_number, 3, WIRE_ONLY))
#define AGENTCLIENTLIB_ENUM_ROW_FlrFileType(X) \
    X(FlrFileType, FlrFileType, U32, PLAIN, GIVES(Other), NO_NUMBER, \
      "file type", "file type", \
      (File, 0), (Directory, 1), (Symlink, 2), (Other, 3), (UnixSocket, 4), \
      (UnixBlockDevice, 5), (UnixCharDevice, 6), (UnixFifo, 7), (_number, 8, WIRE_ONLY))
#define AGENTCLIENTLIB_ENUM_ROW_GfsFlagType(X) \
    X(GfsFlagType, GfsFlagType, U32, PLAIN, FAILS, NO_NUMBER, \
      "gfs flag type", "gfs flag type", \
      (Weekly, 1), (Monthly, 2), (Yearly, 3), (_number, 4, WIRE_ONLY))
#define AGENTCLIENTLIB_ENUM_ROW_HealthCheckType(X) \
    X(HealthCheckType, HealthCheckType, I32, PLAIN, FAILS, WITH_NUMBER, \
      "health-check type", "health-check type", \
      (Disabled, 0), (Light, 1), (_number, 2, WIRE_ONLY))
#define AGENTCLIENTLIB_ENUM_ROW_IndexingType(X) \
    X(IndexingType, IndexingType, I32, PLAIN, FAILS, WITH_NUMBER, \
      "indexing mode", "indexing mode", \
      (Disabled, 0), (AllFolders, 1), (SpecifiedFolders, 2), (ExceptSpecifiedFolders, 3), \
      (_number, 4, WIRE_ONLY))
#define AGENTCLIENTLIB_ENUM_ROW_JobCompressionLevel(X) \
    X(JobCompressionLevel, JobCompressionLevel, I32, PLAIN, FAILS, WITH_NUMBER, \
      "Backup job compression level", "backup job compression level", \
      (NoCompression, 0), (Rle, 1), (Lz4, 5), (Zstd3, 6), (Zstd9, 9), (_number, 10, WIRE_ONLY))
#define AGENTCLIENTLIB_ENUM_ROW_JobSessionLogSeverity(X) \
    X(JobSessionLogSeverity, JobSessionLogSeverity, I32, PLAIN, FAILS, NO_NUMBER, \
      "log detail type", "log detail type", \
      (InProgress, 0), (Info, 1), (Warn, 2), (Err, 3), (_number, 4, WIRE_ONLY))
#define AGENTCLIENTLIB_ENUM_ROW_JobSessionState(X) \
    X(JobSessionState, JobSessionState, I32, PLAIN, FAILS, NO_NUMBER, \
      "job session state type", "job session state type", \
      (Pending, 0), (InProgress, 1), (Finished, 6), (Failed, 7), (IsStopping, 8), \
      (FinishedWithWarning, 9), (_number, 10, WIRE_ONLY))
#define AGENTCLIENTLIB_ENUM_ROW_JobSessionType(X) \
    X(JobSessionType, JobSessionType, I32, PLAIN, FAILS, NO_NUMBER, \
      "job session type", "job session type", \
      (Unknown, 0), (Backup, 1), (Restore, 2), (Mount, 3), (Import, 4), (Export, 5), \
      (System, 6), (Transform, 7), (Archive, 8), (_number, 9, WIRE_ONLY))
#define AGENTCLIENTLIB_ENUM_ROW_KbBlockSize(X) \
    X(KbBlockSize, KbBlockSize, I32, PLAIN, FAILS, WITH_NUMBER, \
      "block size", "block size", \
      (kb256, 0), (kb512, 1), (kb1024, 3), (kb2048, 4), (kb4096, 5), (kb8192, 6), \
      (_number, 7, WIRE_ONLY))
#define AGENTCLIENTLIB_ENUM_ROW_Month(X) \
    X(Month, Month, I8, PLAIN, FAILS, WITH_NUMBER, \
      "month", "month", \
      (January, 1), (February, 2), (March, 3), (April, 4), (May, 5), (June, 6), (July, 7), \
      (August, 8), (September, 9), (October, 10), (November, 11), (December, 12), (_number, 13))
#define AGENTCLIENTLIB_ENUM_ROW_MySQLAuthType(X) \
    X(MySQLAuthType, MySQLAuthType, I32, PLAIN, FAILS, WITH_NUMBER, \
      "MySQL auth type", "MySQL auth type", \
      (Password, 0), (PasswordFile, 1), (_number, 2, WIRE_ONLY))
#define AGENTCLIENTLIB_ENUM_ROW_NetworkShareType(X) \
    X(NetworkShareType, NetworkShareType, I32, PTR, FAILS, WITH_NUMBER, \
      "network share type", "network share type", \
      (Unknown, -1), (Nfs, 1), (Smb, 2), (_number, 3, WIRE_ONLY))
#define AGENTCLIENTLIB_ENUM_ROW_ObjectStorageOperationMode(X) \
    X(ObjectStorageOperationMode, ObjectStorageOperationMode, I32, PLAIN, FAILS, WITH_NUMBER, \
      "object storage operation mode type", "object storage operation mode type", \
      (Unknown, 0), (Direct, 1), (Gated, 2), (_number, 3, WIRE_ONLY))
#define AGENTCLIENTLIB_ENUM_ROW_ObjectStorageType(X) \
    X(ObjectStorageType, ObjectStorageType, I32, PLAIN, FAILS, WITH_NUMBER, \
      "object storage type type", "object storage type type", \
      (Unknown, 0), (AzureBlobStorage, 1), (AmazonS3, 2), (AmazonS3Compatible, 3), (Google, 4), \
      (_number, 5, WIRE_ONLY))
#define AGENTCLIENTLIB_ENUM_ROW_OibAlgorithm(X) \
    X(OibAlgorithm, OibAlgorithm, I32, PLAIN, FAILS, WITH_NUMBER, \
      "OIB algorithm type", "OIB algorithm type", \
      (Full, 0), (Syntethic, 1), (Increment, 2), (Different, 3), (Transform, 4), \
      (TransformForeverIncremental, 5), (_number, 6, WIRE_ONLY))
#define AGENTCLIENTLIB_ENUM_ROW_PostgreSQLAuthType(X) \
    X(PostgreSQLAuthType, PostgreSQLAuthType, I32, PLAIN, FAILS, WITH_NUMBER, \
      "PostgreSQL auth type", "PostgreSQL auth type", \
      (Password, 0), (PasswordFile, 1), (Peer, 2), (_number, 3, WIRE_ONLY))
#define AGENTCLIENTLIB_ENUM_ROW_RepositoryType(X) \
    X(RepositoryType, BackupRepositoryType, I32, PTR, FAILS, WITH_NUMBER, \
      "repository type", "repository type", \
      (Unknown, -1), (LocalStorage, 1), (NetworkShare, 2), (HaskorServer, 3), (Nimbrel, 4), \
      (ExternalRepository, 5), (ObjectStorage, 6), (_number, 7, WIRE_ONLY))
#define AGENTCLIENTLIB_ENUM_ROW_ScheduleType(X) \
    X(ScheduleType, ScheduleType, I32, UNKNOWN_VALUE, FAILS, WITH_NUMBER, \
      "schedule type", "schedule type", \
      (Weekly, 0), (Monthly, 1), (Periodically, 2), (Continuously, 3), \
      (_number, 4, PUBLIC_AS_Unknown))
#define AGENTCLIENTLIB_ENUM_ROW_SennightOfMonth(X) \
    X(SennightOfMonth, SennightOfMonth, I8, PLAIN, FAILS, WITH_NUMBER, \
      "Sennight of month type", "sennight of month", \
      (First, 1), (Second, 2), (Third, 3), (Fourth, 4), (Last, 6), (_number, 7))
#define AGENTCLIENTLIB_ENUM_ROW_SnapshotMode(X) \
    X(SnapshotMode, SnapshotMode, I32, PLAIN, FAILS, WITH_NUMBER, \
      "snapshot mode", "snapshot mode", \
      (Default, -1), (SnapshotRequired, 0), (NoSnapshot, 1), (Hybrid, 2), (_number, 3, WIRE_ONLY))
#define AGENTCLIENTLIB_ENUM_ROW_StartJobResult(X) \
    X(StartJobResult, StartJobResult, I32, PLAIN, FAILS, NO_NUMBER_INTERNAL, \
      "start job result", "start job result", \
      (Unknown, -1), (JobIsAlreadyRunning, 0), (JobWasAddedToQueue, 1), (JobJustHasStarted, 2), \
      (JobStartNotAllowed, 3), (JobQueueIsFull, 4), (JobAlreadyInQueue, 5), (_number, 6, WIRE_ONLY))
#define AGENTCLIENTLIB_ENUM_ROW_UserProfileElement(X) \
    X(UserProfileElement, UserProfileElement, U32, PLAIN, FAILS, WITH_NUMBER, \
      "user profile element", "user profile element", \
      (Desktop, 0x2), (Documents, 0x4), (Downloads, 0x8), (Movies, 0x10), (Music, 0x20), \
      (Pictures, 0x40), (SharedPublic, 0x80), (Applications, 0x100), (AllOther, 0x200), \
      (_number, 0x201, WIRE_ONLY), (WholeUserProfile, 0x3FE))
#define AGENTCLIENTLIB_ENUM_ROW_VolumeBackupObjectType(X) \
    X(VolumeBackupObjectType, VolumeBackupObjectType, I32, PLAIN, FAILS, WITH_NUMBER, \
      "volume backup object type", "volume backup object type", \
      (Unknown, 0), (DiskVolume, 1), (LvmObject, 2), (MountPoint, 3), (BtrfsObject, 4), \
      (_number, 5, WIRE_ONLY))
#define AGENTCLIENTLIB_ENUM_ROW_WeekDayNumber(X) \
    X(WeekDayNumber, WeekDayNumber, I32, PLAIN, FAILS, WITH_NUMBER, \
      "week day number", "week day number", \
      (First, 1), (Second, 2), (Third, 3), (Fourth, 4), (Last, 5), (Every, 6), (_number, 7))

// The ownership enums of the client core: their null texts name the enum, and
// `_number` of the mode is the count of its members.
#define AGENTCLIENTLIB_ENUM_ROW_OwnershipType(X) \
    X(OwnershipType, OwnershipType, I32, PLAIN, FAILS_WITH("Ownership type DTO shouldn't be null."), \
      WITH_NUMBER, "ownership type", "ownership type", \
      (NoOwner, 0), (HASKOR, 1), (TOLVEX, 2), (_number, 3))
#define AGENTCLIENTLIB_ENUM_ROW_OwnershipMode(X) \
    X(OwnershipMode, OwnershipMode, I32, PLAIN, FAILS_WITH("Ownership mode DTO shouldn't be null."), \
      WITH_NUMBER, "ownership mode", "ownership mode", \
      (NotSet, 0), (HASKOR_Job, 100), (HASKOR_Policy, 101), (HASKOR_CatchAll, 102), \
      (TOLVEX_ReadOnly, 200), (_number, 5))
// clang-format on

// Every row but the ownership enums, which keep their own headers.
#define AGENTCLIENTLIB_REST_ENUM_ROWS(X)                   \
    AGENTCLIENTLIB_ENUM_ROW_AapProcessingType(X)           \
    AGENTCLIENTLIB_ENUM_ROW_ArchivedLogsTruncationMode(X)  \
    AGENTCLIENTLIB_ENUM_ROW_BackupJobMode(X)               \
    AGENTCLIENTLIB_ENUM_ROW_DayOfWeek(X)                   \
    AGENTCLIENTLIB_ENUM_ROW_DbBackupEncryptionState(X)     \
    AGENTCLIENTLIB_ENUM_ROW_DbSortType(X)                  \
    AGENTCLIENTLIB_ENUM_ROW_FlrFileType(X)                 \
    AGENTCLIENTLIB_ENUM_ROW_GfsFlagType(X)                 \
    AGENTCLIENTLIB_ENUM_ROW_HealthCheckType(X)             \
    AGENTCLIENTLIB_ENUM_ROW_IndexingType(X)                \
    AGENTCLIENTLIB_ENUM_ROW_JobCompressionLevel(X)         \
    AGENTCLIENTLIB_ENUM_ROW_JobSessionLogSeverity(X)       \
    AGENTCLIENTLIB_ENUM_ROW_JobSessionState(X)             \
    AGENTCLIENTLIB_ENUM_ROW_JobSessionType(X)              \
    AGENTCLIENTLIB_ENUM_ROW_KbBlockSize(X)                 \
    AGENTCLIENTLIB_ENUM_ROW_Month(X)                       \
    AGENTCLIENTLIB_ENUM_ROW_MySQLAuthType(X)               \
    AGENTCLIENTLIB_ENUM_ROW_NetworkShareType(X)            \
    AGENTCLIENTLIB_ENUM_ROW_ObjectStorageOperationMode(X)  \
    AGENTCLIENTLIB_ENUM_ROW_ObjectStorageType(X)           \
    AGENTCLIENTLIB_ENUM_ROW_OibAlgorithm(X)                \
    AGENTCLIENTLIB_ENUM_ROW_PostgreSQLAuthType(X)          \
    AGENTCLIENTLIB_ENUM_ROW_RepositoryType(X)              \
    AGENTCLIENTLIB_ENUM_ROW_ScheduleType(X)                \
    AGENTCLIENTLIB_ENUM_ROW_SennightOfMonth(X)             \
    AGENTCLIENTLIB_ENUM_ROW_SnapshotMode(X)                \
    AGENTCLIENTLIB_ENUM_ROW_StartJobResult(X)              \
    AGENTCLIENTLIB_ENUM_ROW_UserProfileElement(X)          \
    AGENTCLIENTLIB_ENUM_ROW_VolumeBackupObjectType(X)      \
    AGENTCLIENTLIB_ENUM_ROW_WeekDayNumber(X)

// ---- the public enum of a row ------------------------------------------------------

#define AGENTCLIENTLIB_ENUM_PUBLIC_TYPE_I32 std::int32_t
#define AGENTCLIENTLIB_ENUM_PUBLIC_TYPE_I8 std::int8_t
#define AGENTCLIENTLIB_ENUM_PUBLIC_TYPE_U32 std::int32_t
#define AGENTCLIENTLIB_ENUM_WIRE_TYPE_I32 std::int32_t
#define AGENTCLIENTLIB_ENUM_WIRE_TYPE_I8 std::int8_t
#define AGENTCLIENTLIB_ENUM_WIRE_TYPE_U32 std::uint32_t

// (name, number) declares name; (name, number, tag) what the tag says.
#define AGENTCLIENTLIB_ENUM_PUBLIC_MEMBER_(entry) AGENTCLIENTLIB_ENUM_PUBLIC_MEMBER_I_ entry
#define AGENTCLIENTLIB_ENUM_PUBLIC_MEMBER_I_(...)                                       \
    AGENTCLIENTLIB_ENUM_PICK4_(__VA_ARGS__, AGENTCLIENTLIB_ENUM_PUBLIC_TAGGED_,        \
                               AGENTCLIENTLIB_ENUM_PUBLIC_PLAIN_, )(__VA_ARGS__)
#define AGENTCLIENTLIB_ENUM_PICK4_(a, b, c, d, ...) d
#define AGENTCLIENTLIB_ENUM_PUBLIC_PLAIN_(name, number) name = number,
#define AGENTCLIENTLIB_ENUM_PUBLIC_TAGGED_(name, number, tag) \
    AGENTCLIENTLIB_ENUM_PUBLIC_TAG_##tag(name, number)
#define AGENTCLIENTLIB_ENUM_PUBLIC_TAG_WIRE_ONLY(name, number)
#define AGENTCLIENTLIB_ENUM_PUBLIC_TAG_PUBLIC_AS_Unknown(name, number) Unknown = number,

// Inside namespace agentclientlib: AGENTCLIENTLIB_ENUM_ROW_Month(AGENTCLIENTLIB_PUBLIC_ENUM)
#define AGENTCLIENTLIB_PUBLIC_ENUM(Name, Stem, Width, Ops, Null, Trace, unsupportedNoun,  \
                                   traceNoun, ...)                                       \
    enum class E##Stem : AGENTCLIENTLIB_ENUM_PUBLIC_TYPE_##Width {                       \
        AGENTCLIENTLIB_DTO_FOR_EACH_(AGENTCLIENTLIB_ENUM_PUBLIC_MEMBER_, __VA_ARGS__)    \
    };

// Inside namespace agentclientlib::internal::dto, with DtoMapping.h included.
#define AGENTCLIENTLIB_WIRE_ENUM_ROW(Name, Stem, Width, Ops, Null, Trace, unsupportedNoun, \
                                     traceNoun, ...)                                      \
    AGENTCLIENTLIB_WIRE_ENUM(E##Stem##Dto, AGENTCLIENTLIB_ENUM_WIRE_TYPE_##Width, __VA_ARGS__)

#pragma once

// The one table of the REST library's enums. Each row gives everything that the
// public enum (types/RestEnums.h, types/OwnershipEnums.h), the wire enum
// (internal/dto/RestEnumsDto.h, internal/dto/OwnershipEnumsDto.h) and the converter
// C<Name>DataConv (scopes/enums/<name>/) are made from; nothing about an enum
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

#include "agentclientlib/detail/PpForEach.h"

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
// The enums of the restore point and Nimbrel records: converted by those records' converters.
#define AGENTCLIENTLIB_ENUM_ROW_PointAlgorithm(X) \
    X(PointAlgorithm, PointAlgorithm, I32, PLAIN, FAILS, WITH_NUMBER, \
      "point algorithm type", "point algorithm type", \
      (Full, 0), (Incremental, 2), (_number, 3, WIRE_ONLY))
#define AGENTCLIENTLIB_ENUM_ROW_PointType(X) \
    X(PointType, PointType, I32, PLAIN, FAILS, WITH_NUMBER, \
      "point type", "point type", \
      (Basic, 0), (Normal, 1), (_number, 2, WIRE_ONLY))
#define AGENTCLIENTLIB_ENUM_ROW_CloudPasswordType(X) \
    X(CloudPasswordType, CloudPasswordType, I32, PLAIN, FAILS, WITH_NUMBER, \
      "cloud password type", "cloud password type", \
      (Plain, 0), (Sha256, 1), (_number, 2, WIRE_ONLY))
#define AGENTCLIENTLIB_ENUM_ROW_NimbrelEditResultType(X) \
    X(NimbrelEditResultType, NimbrelEditResultType, I32, PLAIN, FAILS, WITH_NUMBER, \
      "nimbrel operation result type", "nimbrel operation result type", \
      (Ok, 0), (CertificateError, 1), (_number, 2, WIRE_ONLY))
// clang-format on

// The index of the table: every row once, with where its public enum lives and whether the
// backup agent has an enum scope for it (SCOPE_PLUS: one with members of its own besides its
// calls, declared by hand in scopes/enums/EnumScopes.h). Every list of enums is derived from it.
//   REST       public enum in types/RestEnums.h, wire enum in internal/dto/RestEnumsDto.h,
//              converter C<Name>DataConv
//   OWNERSHIP  the same in types/OwnershipEnums.h and internal/dto/OwnershipEnumsDto.h
//   RECORD     public and wire enum beside their record (types/PointData.h, types/NimbrelData.h),
//              converted by the record's converter
#define AGENTCLIENTLIB_ENUM_INDEX(F, X)              \
    F(X, AapProcessingType, REST, SCOPE)             \
    F(X, ArchivedLogsTruncationMode, REST, SCOPE)    \
    F(X, BackupJobMode, REST, SCOPE)                 \
    F(X, CloudPasswordType, RECORD, NO_SCOPE)        \
    F(X, DayOfWeek, REST, SCOPE)                     \
    F(X, DbBackupEncryptionState, REST, SCOPE)       \
    F(X, DbSortType, REST, SCOPE)                    \
    F(X, FlrFileType, REST, SCOPE_PLUS)              \
    F(X, GfsFlagType, REST, SCOPE)                   \
    F(X, HealthCheckType, REST, SCOPE)               \
    F(X, IndexingType, REST, SCOPE)                  \
    F(X, JobCompressionLevel, REST, SCOPE)           \
    F(X, JobSessionLogSeverity, REST, SCOPE)         \
    F(X, JobSessionState, REST, SCOPE)               \
    F(X, JobSessionType, REST, SCOPE)                \
    F(X, KbBlockSize, REST, SCOPE)                   \
    F(X, Month, REST, SCOPE)                         \
    F(X, MySQLAuthType, REST, SCOPE)                 \
    F(X, NetworkShareType, REST, SCOPE)              \
    F(X, NimbrelEditResultType, RECORD, NO_SCOPE)    \
    F(X, ObjectStorageOperationMode, REST, NO_SCOPE) \
    F(X, ObjectStorageType, REST, SCOPE)             \
    F(X, OibAlgorithm, REST, SCOPE)                  \
    F(X, OwnershipMode, OWNERSHIP, SCOPE)            \
    F(X, OwnershipType, OWNERSHIP, SCOPE)            \
    F(X, PointAlgorithm, RECORD, NO_SCOPE)           \
    F(X, PointType, RECORD, NO_SCOPE)                \
    F(X, PostgreSQLAuthType, REST, SCOPE)            \
    F(X, RepositoryType, REST, SCOPE)                \
    F(X, ScheduleType, REST, SCOPE)                  \
    F(X, SennightOfMonth, REST, SCOPE)               \
    F(X, SnapshotMode, REST, SCOPE)                  \
    F(X, StartJobResult, REST, SCOPE)                \
    F(X, UserProfileElement, REST, SCOPE)            \
    F(X, VolumeBackupObjectType, REST, SCOPE)        \
    F(X, WeekDayNumber, REST, SCOPE)

#define AGENTCLIENTLIB_ENUM_PICK_(Row, X, Keep) AGENTCLIENTLIB_ENUM_KEEP_##Keep(Row, X)
#define AGENTCLIENTLIB_ENUM_KEEP_1(Row, X) Row(X)
#define AGENTCLIENTLIB_ENUM_KEEP_0(Row, X)
#define AGENTCLIENTLIB_ENUM_IS_REST_REST 1
#define AGENTCLIENTLIB_ENUM_IS_REST_OWNERSHIP 0
#define AGENTCLIENTLIB_ENUM_IS_REST_RECORD 0
#define AGENTCLIENTLIB_ENUM_HAS_CONVERTER_REST 1
#define AGENTCLIENTLIB_ENUM_HAS_CONVERTER_OWNERSHIP 1
#define AGENTCLIENTLIB_ENUM_HAS_CONVERTER_RECORD 0
#define AGENTCLIENTLIB_ENUM_KEEP_NAME_SCOPE(X, Name) X(Name)
#define AGENTCLIENTLIB_ENUM_KEEP_NAME_SCOPE_PLUS(X, Name) X(Name)
#define AGENTCLIENTLIB_ENUM_KEEP_NAME_NO_SCOPE(X, Name)
#define AGENTCLIENTLIB_ENUM_KEEP_PLAIN_SCOPE(X, Name) X(Name)
#define AGENTCLIENTLIB_ENUM_KEEP_PLAIN_SCOPE_PLUS(X, Name)
#define AGENTCLIENTLIB_ENUM_KEEP_PLAIN_NO_SCOPE(X, Name)
#define AGENTCLIENTLIB_ENUM_PICK_I_(Row, X, Keep) AGENTCLIENTLIB_ENUM_PICK_(Row, X, Keep)
#define AGENTCLIENTLIB_ENUM_ALL_(X, Name, Home, Scope) AGENTCLIENTLIB_ENUM_ROW_##Name(X)
#define AGENTCLIENTLIB_ENUM_REST_(X, Name, Home, Scope) \
    AGENTCLIENTLIB_ENUM_PICK_I_(AGENTCLIENTLIB_ENUM_ROW_##Name, X, AGENTCLIENTLIB_ENUM_IS_REST_##Home)
#define AGENTCLIENTLIB_ENUM_CONVERTER_(X, Name, Home, Scope) \
    AGENTCLIENTLIB_ENUM_PICK_I_(AGENTCLIENTLIB_ENUM_ROW_##Name, X, AGENTCLIENTLIB_ENUM_HAS_CONVERTER_##Home)
#define AGENTCLIENTLIB_ENUM_SCOPE_(X, Name, Home, Scope) AGENTCLIENTLIB_ENUM_KEEP_NAME_##Scope(X, Name)
#define AGENTCLIENTLIB_ENUM_PLAIN_SCOPE_(X, Name, Home, Scope) AGENTCLIENTLIB_ENUM_KEEP_PLAIN_##Scope(X, Name)

// Every row.
#define AGENTCLIENTLIB_ENUM_ROWS(X) AGENTCLIENTLIB_ENUM_INDEX(AGENTCLIENTLIB_ENUM_ALL_, X)
// The rows whose public enum lives in types/RestEnums.h.
#define AGENTCLIENTLIB_REST_ENUM_ROWS(X) AGENTCLIENTLIB_ENUM_INDEX(AGENTCLIENTLIB_ENUM_REST_, X)
// The rows with a converter class C<Name>DataConv of their own.
#define AGENTCLIENTLIB_ENUM_CONVERTER_ROWS(X) AGENTCLIENTLIB_ENUM_INDEX(AGENTCLIENTLIB_ENUM_CONVERTER_, X)
// X(Name) for every enum scope CRest<Name>Scope.
#define AGENTCLIENTLIB_ENUM_SCOPES(X) AGENTCLIENTLIB_ENUM_INDEX(AGENTCLIENTLIB_ENUM_SCOPE_, X)
// X(Name) for every enum scope made of its calls alone.
#define AGENTCLIENTLIB_ENUM_PLAIN_SCOPES(X) AGENTCLIENTLIB_ENUM_INDEX(AGENTCLIENTLIB_ENUM_PLAIN_SCOPE_, X)

// ---- the public enum of a row ------------------------------------------------------

#define AGENTCLIENTLIB_ENUM_PUBLIC_TYPE_I32 std::int32_t
#define AGENTCLIENTLIB_ENUM_PUBLIC_TYPE_I8 std::int8_t
#define AGENTCLIENTLIB_ENUM_PUBLIC_TYPE_U32 std::int32_t
#define AGENTCLIENTLIB_ENUM_WIRE_TYPE_I32 std::int32_t
#define AGENTCLIENTLIB_ENUM_WIRE_TYPE_I8 std::int8_t
#define AGENTCLIENTLIB_ENUM_WIRE_TYPE_U32 std::uint32_t

// (name, number) declares name; (name, number, tag) what the tag says.
#define AGENTCLIENTLIB_ENUM_PUBLIC_MEMBER_(entry) AGENTCLIENTLIB_ENUM_PUBLIC_MEMBER_I_ entry
#define AGENTCLIENTLIB_ENUM_PUBLIC_MEMBER_I_(...)                                                                    \
    AGENTCLIENTLIB_ENUM_PICK4_(__VA_ARGS__, AGENTCLIENTLIB_ENUM_PUBLIC_TAGGED_, AGENTCLIENTLIB_ENUM_PUBLIC_PLAIN_, ) \
    (__VA_ARGS__)
#define AGENTCLIENTLIB_ENUM_PICK4_(a, b, c, d, ...) d
#define AGENTCLIENTLIB_ENUM_PUBLIC_PLAIN_(name, number) name = number,
#define AGENTCLIENTLIB_ENUM_PUBLIC_TAGGED_(name, number, tag) AGENTCLIENTLIB_ENUM_PUBLIC_TAG_##tag(name, number)
#define AGENTCLIENTLIB_ENUM_PUBLIC_TAG_WIRE_ONLY(name, number)
#define AGENTCLIENTLIB_ENUM_PUBLIC_TAG_PUBLIC_AS_Unknown(name, number) Unknown = number,

// Inside namespace agentclientlib: AGENTCLIENTLIB_ENUM_ROW_Month(AGENTCLIENTLIB_PUBLIC_ENUM)
#define AGENTCLIENTLIB_PUBLIC_ENUM(Name, Stem, Width, Ops, Null, Trace, unsupportedNoun, traceNoun, ...) \
    enum class E##Stem : AGENTCLIENTLIB_ENUM_PUBLIC_TYPE_##Width{                                        \
        AGENTCLIENTLIB_DTO_FOR_EACH_(AGENTCLIENTLIB_ENUM_PUBLIC_MEMBER_, __VA_ARGS__)};

// Inside namespace agentclientlib::internal::dto, with DtoMapping.h included.
#define AGENTCLIENTLIB_WIRE_ENUM_ROW(Name, Stem, Width, Ops, Null, Trace, unsupportedNoun, traceNoun, ...) \
    AGENTCLIENTLIB_WIRE_ENUM(E##Stem##Dto, AGENTCLIENTLIB_ENUM_WIRE_TYPE_##Width, __VA_ARGS__)

// Every enum converter of the REST library against an expectation table typed here,
// independently of the library's enum table: members, refusals and their exact texts,
// null handling, number formatting, the JSON names, and the pointer twins.

#include <gtest/gtest.h>

#include <cctype>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <ostream>
#include <sstream>
#include <string>
#include <type_traits>
#include <typeinfo>
#include <utility>
#include <vector>

#include "agentclientlib/exc/RestExceptions.h"
#include "scopes/enums/EnumDataConvs.h"

namespace agentclientlib::internal {
namespace enum_conversion_test {
namespace {

namespace exc = agentclientlib::exc;

// ---- the converter of a row, reached through numbers --------------------------------

enum class EWidth { I32, I8, U32 };  // I8: both sides; U32: the wire side only

// A wire value travels as a field of a data object.
template <class W>
struct SEnumField {
    dto::Enum<W> value;
    AGENTCLIENTLIB_DTO(SEnumField, value)
};

struct SConvOps {
    std::function<std::int64_t(std::optional<std::int64_t>)> fromDto;  // wire -> public
    std::function<std::int64_t(std::int64_t)> toDto;                   // public -> wire
    // The field "value" of a JSON object -> wire; `json` is its text, or empty for none.
    std::function<std::optional<std::int64_t>(const std::string&)> read;
    std::function<std::string(std::optional<std::int64_t>)> write;  // wire -> JSON
    std::size_t publicSize, wireSize;
    bool publicSigned, wireSigned;
};

template <class P, class W>
SConvOps MakeOps(P (*from)(const dto::Enum<W>&), dto::Enum<W> (*to)(P)) {
    using PU = std::underlying_type_t<P>;
    using WU = std::underlying_type_t<W>;
    auto wire = [](std::optional<std::int64_t> n) -> dto::Enum<W> {
        if (!n) return std::nullopt;
        return static_cast<W>(static_cast<WU>(*n));
    };
    auto number = [](const dto::Enum<W>& w) -> std::optional<std::int64_t> {
        if (!w) return std::nullopt;
        return static_cast<std::int64_t>(static_cast<WU>(*w));
    };
    SConvOps ops;
    ops.fromDto = [from, wire](std::optional<std::int64_t> n) {
        return static_cast<std::int64_t>(static_cast<PU>(from(wire(n))));
    };
    ops.toDto = [to, number](std::int64_t n) {
        const dto::Enum<W> w = to(static_cast<P>(static_cast<PU>(n)));
        EXPECT_TRUE(w.has_value()) << "ToDto gave a null wire value";
        return number(w).value_or(-999999);
    };
    ops.read = [number](const std::string& json) {
        const std::string body = json.empty() ? "{}" : "{\"value\":" + json + "}";
        return number(dto::Deserialize<dto::Object<SEnumField<W>>>(body)->value);
    };
    ops.write = [wire](std::optional<std::int64_t> n) { return dto::Serialize(wire(n)); };
    ops.publicSize = sizeof(P);
    ops.wireSize = sizeof(W);
    ops.publicSigned = std::is_signed_v<PU>;
    ops.wireSigned = std::is_signed_v<WU>;
    return ops;
}

#define CONV(C) MakeOps(&C::FromDto, &C::ToDto)

// ---- the expectation table ------------------------------------------------------------

struct SMember {
    const char* name;
    std::int64_t number;
};

struct SEnumCase {
    const char* name;  // C<name>DataConv
    const char* unit;  // the converter's own source unit
    SConvOps ops;
    EWidth width;
    std::vector<SMember> members;       // the accepted members
    std::int64_t numberMember;          // the wire number of "_number"
    std::vector<std::int64_t> refused;  // below, above, gaps; refused both ways
    // "{}" stands for the number.
    const char* unsupported;
    const char* fromTrace;
    const char* toTrace;
    const char* nullText = "DTO shouldn't be null.";  // null: a null wire value reads as
    std::int64_t nullMember = 0;                      // nullMember without a failure
    bool numberAccepted = false;
    const char* fromName = "FromDto";
    const char* toName = "ToDto";
};

void PrintTo(const SEnumCase& row, std::ostream* os) { *os << row.name; }

constexpr std::int64_t kAllBits = 0xFFFFFFFF;

std::vector<SEnumCase> Cases() {
    std::vector<SEnumCase> cases;
    auto add = [&](SEnumCase row) { cases.push_back(std::move(row)); };
    add({"AapProcessingType",
         "scopes/enums/aapProcessingType/AapProcessingTypeDataConv.cpp",
         CONV(CAapProcessingTypeDataConv),
         EWidth::I32,
         {{"Disabled", 0}, {"TryProcess", 1}, {"SuccessRequired", 2}},
         3,
         {-1, 4},
         "Unsupported AAP processing type: [{}].",
         "Failed to convert AAP processing type [{}] from DTO to inner type.",
         "Failed to convert AAP processing type [{}] from inner to DTO type."});
    add({"ArchivedLogsTruncationMode",
         "scopes/enums/archivedLogsTruncationMode/ArchivedLogsTruncationModeDataConv.cpp",
         CONV(CArchivedLogsTruncationModeDataConv),
         EWidth::I32,
         {{"Disabled", 0}, {"ByAge", 1}, {"BySize", 2}},
         3,
         {-1, 4},
         "Unsupported archived logs truncation mode: [{}].",
         "Failed to convert archived logs truncation mode [{}] from DTO to inner type.",
         "Failed to convert archived logs truncation mode [{}] from inner to DTO type."});
    add({"BackupJobMode",
         "scopes/enums/backupJobMode/BackupJobModeDataConv.cpp",
         CONV(CBackupJobModeDataConv),
         EWidth::I32,
         {{"Unknown", -1}, {"VolumeLevel", 0}, {"FileLevel", 1}},
         2,
         {-2, 3},
         "Unsupported Backup job mode: [{}].",
         "Failed to convert backup job mode from DTO to inner type.",
         "Failed to convert backup job mode from inner to DTO type."});
    add({"DayOfWeek",
         "scopes/enums/dayOfWeek/DayOfWeekDataConv.cpp",
         CONV(CDayOfWeekDataConv),
         EWidth::I8,
         {{"Sunday", 0},
          {"Monday", 1},
          {"Tuesday", 2},
          {"Wednesday", 3},
          {"Thursday", 4},
          {"Friday", 5},
          {"Saturday", 6}},
         7,
         {-1, 8, 0xFF},
         "Unsupported day of week: [{}].",
         "Failed to convert day of week [{}] from DTO to inner type.",
         "Failed to convert day of week [{}] from inner to DTO type."});
    add({"DbBackupEncryptionState",
         "scopes/enums/dbBackupEncryptionState/DbBackupEncryptionStateDataConv.cpp",
         CONV(CDbBackupEncryptionStateDataConv),
         EWidth::I32,
         {{"Unencrypted", 0}, {"Encrypted", 1}, {"Decrypted", 2}},
         3,
         {-1, 4},
         "Unsupported DB backup encryption state: [{}].",
         "Failed to convert DB backup encryption state [{}] from DTO to inner type.",
         "Failed to convert DB backup encryption state [{}] from inner to DTO type."});
    add({"DbSortType",
         "scopes/enums/dbSortType/DbSortTypeDataConv.cpp",
         CONV(CDbSortTypeDataConv),
         EWidth::I32,
         {{"Off", 0}, {"Asc", 1}, {"Desc", 2}},
         3,
         {-1, 4},
         "Unsupported DB sorting type: [{}].",
         "Failed to convert DB sorting type from DTO to inner type.",
         "Failed to convert DB sorting type from inner to DTO type."});
    add({"FlrFileType",
         "scopes/enums/flrFileType/FlrFileTypeDataConv.cpp",
         CONV(CFlrFileTypeDataConv),
         EWidth::U32,
         {{"File", 0},
          {"Directory", 1},
          {"Symlink", 2},
          {"Other", 3},
          {"UnixSocket", 4},
          {"UnixBlockDevice", 5},
          {"UnixCharDevice", 6},
          {"UnixFifo", 7}},
         8,
         {kAllBits, 9},
         "Unsupported file type: [{}].",
         "Failed to convert file type from DTO to inner type.",
         "Failed to convert file type from inner to DTO type.",
         nullptr,
         3});
    add({"GfsFlagType",
         "scopes/enums/gfsFlagType/GfsFlagTypeDataConv.cpp",
         CONV(CGfsFlagTypeDataConv),
         EWidth::U32,
         {{"Weekly", 1}, {"Monthly", 2}, {"Yearly", 3}},
         4,
         {0, 5, kAllBits},
         "Unsupported gfs flag type: [{}].",
         "Failed to convert gfs flag type from DTO to inner type.",
         "Failed to convert gfs flag type from inner to DTO type."});
    add({"HealthCheckType",
         "scopes/enums/healthCheckType/HealthCheckTypeDataConv.cpp",
         CONV(CHealthCheckTypeDataConv),
         EWidth::I32,
         {{"Disabled", 0}, {"Light", 1}},
         2,
         {-1, 3},
         "Unsupported health-check type: [{}].",
         "Failed to convert health-check type [{}] from DTO to inner type.",
         "Failed to convert health-check type [{}] from inner to DTO type."});
    add({"IndexingType",
         "scopes/enums/indexingType/IndexingTypeDataConv.cpp",
         CONV(CIndexingTypeDataConv),
         EWidth::I32,
         {{"Disabled", 0}, {"AllFolders", 1}, {"SpecifiedFolders", 2}, {"ExceptSpecifiedFolders", 3}},
         4,
         {-1, 5},
         "Unsupported indexing mode: [{}].",
         "Failed to convert indexing mode [{}] from DTO to inner type.",
         "Failed to convert indexing mode [{}] from inner to DTO type."});
    add({"JobCompressionLevel",
         "scopes/enums/jobCompressionLevel/JobCompressionLevelDataConv.cpp",
         CONV(CJobCompressionLevelDataConv),
         EWidth::I32,
         {{"NoCompression", 0}, {"Rle", 1}, {"Lz4", 5}, {"Zstd3", 6}, {"Zstd9", 9}},
         10,
         {-1, 2, 3, 4, 7, 8, 11},
         "Unsupported Backup job compression level: [{}].",
         "Failed to convert backup job compression level [{}] from DTO to inner type.",
         "Failed to convert backup job compression level [{}] from inner to DTO type."});
    add({"JobSessionLogSeverity",
         "scopes/enums/jobSessionLogSeverity/JobSessionLogSeverityDataConv.cpp",
         CONV(CJobSessionLogSeverityDataConv),
         EWidth::I32,
         {{"InProgress", 0}, {"Info", 1}, {"Warn", 2}, {"Err", 3}},
         4,
         {-1, 5},
         "Unsupported log detail type: [{}].",
         "Failed to convert log detail type from DTO to inner type.",
         "Failed to convert log detail type from inner to DTO type."});
    add({"JobSessionState",
         "scopes/enums/jobSessionState/JobSessionStateDataConv.cpp",
         CONV(CJobSessionStateDataConv),
         EWidth::I32,
         {{"Pending", 0},
          {"InProgress", 1},
          {"Finished", 6},
          {"Failed", 7},
          {"IsStopping", 8},
          {"FinishedWithWarning", 9}},
         10,
         {-1, 2, 3, 4, 5, 11},
         "Unsupported job session state type: [{}].",
         "Failed to convert job session state type from DTO to inner type.",
         "Failed to convert job session state type from inner to DTO type."});
    add({"JobSessionType",
         "scopes/enums/jobSessionType/JobSessionTypeDataConv.cpp",
         CONV(CJobSessionTypeDataConv),
         EWidth::I32,
         {{"Unknown", 0},
          {"Backup", 1},
          {"Restore", 2},
          {"Mount", 3},
          {"Import", 4},
          {"Export", 5},
          {"System", 6},
          {"Transform", 7},
          {"Archive", 8}},
         9,
         {-1, 10},
         "Unsupported job session type: [{}].",
         "Failed to convert job session type from DTO to inner type.",
         "Failed to convert job session type from inner to DTO type."});
    add({"KbBlockSize",
         "scopes/enums/kbBlockSize/KbBlockSizeDataConv.cpp",
         CONV(CKbBlockSizeDataConv),
         EWidth::I32,
         {{"kb256", 0}, {"kb512", 1}, {"kb1024", 3}, {"kb2048", 4}, {"kb4096", 5}, {"kb8192", 6}},
         7,
         {-1, 2, 8},
         "Unsupported block size: [{}].",
         "Failed to convert block size [{}] from DTO to inner type.",
         "Failed to convert block size [{}] from inner to DTO type."});
    add({"Month",
         "scopes/enums/month/MonthDataConv.cpp",
         CONV(CMonthDataConv),
         EWidth::I8,
         {{"January", 1},
          {"February", 2},
          {"March", 3},
          {"April", 4},
          {"May", 5},
          {"June", 6},
          {"July", 7},
          {"August", 8},
          {"September", 9},
          {"October", 10},
          {"November", 11},
          {"December", 12}},
         13,
         {0, 14, 0xFF},
         "Unsupported month: [{}].",
         "Failed to convert month [{}] from DTO to inner type.",
         "Failed to convert month [{}] from inner to DTO type."});
    add({"MySQLAuthType",
         "scopes/enums/mySQLAuthType/MySQLAuthTypeDataConv.cpp",
         CONV(CMySQLAuthTypeDataConv),
         EWidth::I32,
         {{"Password", 0}, {"PasswordFile", 1}},
         2,
         {-1, 3},
         "Unsupported MySQL auth type: [{}].",
         "Failed to convert MySQL auth type [{}] from DTO to inner type.",
         "Failed to convert MySQL auth type [{}] from inner to DTO type."});
    add({"NetworkShareType",
         "scopes/enums/networkShareType/NetworkShareTypeDataConv.cpp",
         CONV(CNetworkShareTypeDataConv),
         EWidth::I32,
         {{"Unknown", -1}, {"Nfs", 1}, {"Smb", 2}},
         3,
         {-2, 0, 4},
         "Unsupported network share type: [{}].",
         "Failed to convert network share type [{}] from DTO to inner type.",
         "Failed to convert network share type [{}] from inner to DTO type."});
    add({"ObjectStorageOperationMode",
         "scopes/enums/objectStorageOperationMode/ObjectStorageOperationModeDataConv.cpp",
         CONV(CObjectStorageOperationModeDataConv),
         EWidth::I32,
         {{"Unknown", 0}, {"Direct", 1}, {"Gated", 2}},
         3,
         {-1, 4},
         "Unsupported object storage operation mode type: [{}].",
         "Failed to convert object storage operation mode type [{}] from DTO to inner type.",
         "Failed to convert object storage operation mode type [{}] from inner to DTO type."});
    add({"ObjectStorageType",
         "scopes/enums/objectStorageType/ObjectStorageTypeDataConv.cpp",
         CONV(CObjectStorageTypeDataConv),
         EWidth::I32,
         {{"Unknown", 0}, {"AzureBlobStorage", 1}, {"AmazonS3", 2}, {"AmazonS3Compatible", 3}, {"Google", 4}},
         5,
         {-1, 6},
         "Unsupported object storage type type: [{}].",
         "Failed to convert object storage type type [{}] from DTO to inner type.",
         "Failed to convert object storage type type [{}] from inner to DTO type."});
    add({"OibAlgorithm",
         "scopes/enums/oibAlgorithm/OibAlgorithmDataConv.cpp",
         CONV(COibAlgorithmDataConv),
         EWidth::I32,
         {{"Full", 0},
          {"Syntethic", 1},
          {"Increment", 2},
          {"Different", 3},
          {"Transform", 4},
          {"TransformForeverIncremental", 5}},
         6,
         {-1, 7},
         "Unsupported OIB algorithm type: [{}].",
         "Failed to convert OIB algorithm type [{}] from DTO to inner type.",
         "Failed to convert OIB algorithm type [{}] from inner to DTO type."});
    add({"PostgreSQLAuthType",
         "scopes/enums/postgreSQLAuthType/PostgreSQLAuthTypeDataConv.cpp",
         CONV(CPostgreSQLAuthTypeDataConv),
         EWidth::I32,
         {{"Password", 0}, {"PasswordFile", 1}, {"Peer", 2}},
         3,
         {-1, 4},
         "Unsupported PostgreSQL auth type: [{}].",
         "Failed to convert PostgreSQL auth type [{}] from DTO to inner type.",
         "Failed to convert PostgreSQL auth type [{}] from inner to DTO type."});
    add({"RepositoryType",
         "scopes/enums/repositoryType/RepositoryTypeDataConv.cpp",
         CONV(CRepositoryTypeDataConv),
         EWidth::I32,
         {{"Unknown", -1},
          {"LocalStorage", 1},
          {"NetworkShare", 2},
          {"HaskorServer", 3},
          {"Nimbrel", 4},
          {"ExternalRepository", 5},
          {"ObjectStorage", 6}},
         7,
         {-2, 0, 8},
         "Unsupported repository type: [{}].",
         "Failed to convert repository type [{}] from DTO to inner type.",
         "Failed to convert repository type [{}] from inner to DTO type."});
    add({"ScheduleType",
         "scopes/enums/scheduleType/ScheduleTypeDataConv.cpp",
         MakeOps(&CScheduleTypeDataConv::FromDtoWithUnknownValue, &CScheduleTypeDataConv::ToDtoWithUnknownValue),
         EWidth::I32,
         {{"Weekly", 0}, {"Monthly", 1}, {"Periodically", 2}, {"Continuously", 3}},
         4,
         {-1, 5},
         "Unsupported schedule type: [{}].",
         "Failed to convert schedule type [{}] from DTO to inner type.",
         "Failed to convert schedule type [{}] from inner to DTO type.",
         "DTO shouldn't be null.",
         0,
         true,
         "FromDtoWithUnknownValue",
         "ToDtoWithUnknownValue"});
    add({"SennightOfMonth",
         "scopes/enums/sennightOfMonth/SennightOfMonthDataConv.cpp",
         CONV(CSennightOfMonthDataConv),
         EWidth::I8,
         {{"First", 1}, {"Second", 2}, {"Third", 3}, {"Fourth", 4}, {"Last", 6}},
         7,
         {0, 5, 8, 0xFF},
         "Unsupported Sennight of month type: [{}].",
         "Failed to convert sennight of month [{}] from DTO to inner type.",
         "Failed to convert sennight of month [{}] from inner to DTO type."});
    add({"SnapshotMode",
         "scopes/enums/snapshotMode/SnapshotModeDataConv.cpp",
         CONV(CSnapshotModeDataConv),
         EWidth::I32,
         {{"Default", -1}, {"SnapshotRequired", 0}, {"NoSnapshot", 1}, {"Hybrid", 2}},
         3,
         {-2, 4},
         "Unsupported snapshot mode: [{}].",
         "Failed to convert snapshot mode [{}] from DTO to inner type.",
         "Failed to convert snapshot mode [{}] from inner to DTO type."});
    add({"StartJobResult",
         "scopes/enums/startJobResult/StartJobResultDataConv.cpp",
         CONV(CStartJobResultDataConv),
         EWidth::I32,
         {{"Unknown", -1},
          {"JobIsAlreadyRunning", 0},
          {"JobWasAddedToQueue", 1},
          {"JobJustHasStarted", 2},
          {"JobStartNotAllowed", 3},
          {"JobQueueIsFull", 4},
          {"JobAlreadyInQueue", 5}},
         6,
         {-2, 7},
         "Unsupported start job result: [{}].",
         "Failed to convert start job result from DTO to internal type.",
         "Failed to convert start job result from internal to DTO type."});
    add({"UserProfileElement",
         "scopes/enums/userProfileElement/UserProfileElementDataConv.cpp",
         CONV(CUserProfileElementDataConv),
         EWidth::U32,
         {{"Desktop", 0x2},
          {"Documents", 0x4},
          {"Downloads", 0x8},
          {"Movies", 0x10},
          {"Music", 0x20},
          {"Pictures", 0x40},
          {"SharedPublic", 0x80},
          {"Applications", 0x100},
          {"AllOther", 0x200},
          {"WholeUserProfile", 0x3FE}},
         0x201,
         {0, 0x1, 0x6, 0x3FF, kAllBits},
         "Unsupported user profile element: [{}].",
         "Failed to convert user profile element [{}] from DTO to inner type.",
         "Failed to convert user profile element [{}] from inner to DTO type."});
    add({"VolumeBackupObjectType",
         "scopes/enums/volumeBackupObjectType/VolumeBackupObjectTypeDataConv.cpp",
         CONV(CVolumeBackupObjectTypeDataConv),
         EWidth::I32,
         {{"Unknown", 0}, {"DiskVolume", 1}, {"LvmObject", 2}, {"MountPoint", 3}, {"BtrfsObject", 4}},
         5,
         {-1, 6},
         "Unsupported volume backup object type: [{}].",
         "Failed to convert volume backup object type [{}] from DTO to inner type.",
         "Failed to convert volume backup object type [{}] from inner to DTO type."});
    add({"WeekDayNumber",
         "scopes/enums/weekDayNumber/WeekDayNumberDataConv.cpp",
         CONV(CWeekDayNumberDataConv),
         EWidth::I32,
         {{"First", 1}, {"Second", 2}, {"Third", 3}, {"Fourth", 4}, {"Last", 5}, {"Every", 6}},
         7,
         {-1, 0, 8},
         "Unsupported week day number: [{}].",
         "Failed to convert week day number [{}] from DTO to inner type.",
         "Failed to convert week day number [{}] from inner to DTO type."});
    add({"OwnershipType",
         "scopes/enums/ownershipType/OwnershipTypeDataConv.cpp",
         CONV(COwnershipTypeDataConv),
         EWidth::I32,
         {{"NoOwner", 0}, {"HASKOR", 1}, {"TOLVEX", 2}},
         3,
         {-1, 4},
         "Unsupported ownership type: [{}].",
         "Failed to convert ownership type [{}] from DTO to inner type.",
         "Failed to convert ownership type [{}] from inner to DTO type.",
         "Ownership type DTO shouldn't be null."});
    add({"OwnershipMode",
         "scopes/enums/ownershipMode/OwnershipModeDataConv.cpp",
         CONV(COwnershipModeDataConv),
         EWidth::I32,
         {{"NotSet", 0},
          {"HASKOR_Job", 100},
          {"HASKOR_Policy", 101},
          {"HASKOR_CatchAll", 102},
          {"TOLVEX_ReadOnly", 200}},
         5,
         {-1, 1, 99, 103, 199, 201},
         "Unsupported ownership mode: [{}].",
         "Failed to convert ownership mode [{}] from DTO to inner type.",
         "Failed to convert ownership mode [{}] from inner to DTO type.",
         "Ownership mode DTO shouldn't be null."});
    return cases;
}
#undef CONV

// ---- helpers --------------------------------------------------------------------------

std::string Fill(const char* text, const std::string& number) {
    std::string out = text;
    if (const auto at = out.find("{}"); at != std::string::npos) out.replace(at, 2, number);
    return out;
}

// "%u" for the unsigned wire enums, "%d" of the byte for the 8-bit ones, else "%d".
std::string WireText(EWidth width, std::int64_t n) {
    switch (width) {
        case EWidth::U32:
            return std::to_string(static_cast<std::uint32_t>(n));
        case EWidth::I8:
            return std::to_string(static_cast<int>(static_cast<std::int8_t>(n)));
        case EWidth::I32:
            break;
    }
    return std::to_string(static_cast<std::int32_t>(n));
}

std::string PublicText(EWidth width, std::int64_t n) {
    if (width == EWidth::I8) return std::to_string(static_cast<int>(static_cast<std::int8_t>(n)));
    return std::to_string(static_cast<std::int32_t>(n));
}

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// The failure is exactly a CRestApiException of three lines: the reason, the trace
// text, and the location naming the operation and the converter's own unit.
void ExpectFailure(const std::function<void()>& call, const std::string& reason, const std::string& trace,
                   const std::string& function, const char* unit) {
    try {
        call();
        ADD_FAILURE() << "no failure; expected: " << reason;
    } catch (const exc::CRestApiException& e) {
        EXPECT_EQ(typeid(e), typeid(exc::CRestApiException));
        EXPECT_EQ(e.GetMessage(), reason);
        const std::vector<std::string> lines = Lines(e.what());
        ASSERT_EQ(lines.size(), 3u) << e.what();
        EXPECT_EQ(lines[0], reason);
        EXPECT_EQ(lines[1], "--tr:" + trace);
        EXPECT_EQ(lines[2].rfind("--tr:in ", 0), 0u) << lines[2];
        EXPECT_NE(lines[2].find(" agentclientlib::internal::" + function + "("), std::string::npos) << lines[2];
        const std::string at = std::string("/agentclientlib/") + unit + ":";
        const auto pos = lines[2].find(at);
        ASSERT_NE(pos, std::string::npos) << lines[2];
        const std::string line = lines[2].substr(pos + at.size());
        EXPECT_FALSE(line.empty());
        EXPECT_EQ(line.find_first_not_of("0123456789"), std::string::npos) << lines[2];
    }
}

class RestEnumConvTest : public ::testing::TestWithParam<SEnumCase> {
protected:
    std::string From() const { return std::string("C") + GetParam().name + "DataConv::" + GetParam().fromName; }
    std::string To() const { return std::string("C") + GetParam().name + "DataConv::" + GetParam().toName; }
};

TEST_P(RestEnumConvTest, WidthsOfBothSides) {
    const SEnumCase& c = GetParam();
    EXPECT_EQ(c.ops.publicSize, c.width == EWidth::I8 ? 1u : 4u);
    EXPECT_EQ(c.ops.wireSize, c.width == EWidth::I8 ? 1u : 4u);
    EXPECT_TRUE(c.ops.publicSigned);
    EXPECT_EQ(c.ops.wireSigned, c.width != EWidth::U32);
}

TEST_P(RestEnumConvTest, EveryMemberConvertsBothWaysAndTravelsAsItsName) {
    const SEnumCase& c = GetParam();
    std::vector<SMember> members = c.members;
    if (c.numberAccepted) members.push_back({"_number", c.numberMember});
    for (const SMember& m : members) {
        SCOPED_TRACE(m.name);
        const std::string json = std::string("\"") + m.name + "\"";
        EXPECT_EQ(c.ops.fromDto(m.number), m.number);
        EXPECT_EQ(c.ops.toDto(m.number), m.number);
        EXPECT_EQ(c.ops.read(json), m.number);
        EXPECT_EQ(c.ops.write(m.number), json);
        EXPECT_EQ(c.ops.fromDto(c.ops.read(json)), m.number);
    }
}

TEST_P(RestEnumConvTest, RefusedNumbersFailBothWaysWithTheirTexts) {
    const SEnumCase& c = GetParam();
    std::vector<std::int64_t> refused = c.refused;
    if (!c.numberAccepted) refused.push_back(c.numberMember);
    for (const std::int64_t n : refused) {
        SCOPED_TRACE(n);
        const std::string wire = WireText(c.width, n);
        ExpectFailure([&] { c.ops.fromDto(n); }, Fill(c.unsupported, wire), Fill(c.fromTrace, wire), From(), c.unit);
        const std::string pub = PublicText(c.width, n);
        ExpectFailure([&] { c.ops.toDto(n); }, Fill(c.unsupported, pub), Fill(c.toTrace, pub), To(), c.unit);
    }
}

TEST_P(RestEnumConvTest, NullWireValue) {
    const SEnumCase& c = GetParam();
    if (c.nullText) {
        ExpectFailure([&] { c.ops.fromDto(std::nullopt); }, c.nullText, Fill(c.fromTrace, "<null>"), From(), c.unit);
    } else {
        EXPECT_EQ(c.ops.fromDto(std::nullopt), c.nullMember);
    }
    EXPECT_EQ(c.ops.read("null"), std::nullopt);
    EXPECT_EQ(c.ops.read(""), std::nullopt);  // the key is absent
    EXPECT_EQ(c.ops.write(std::nullopt), "null");
}

TEST_P(RestEnumConvTest, JsonReadsExactMemberNamesOnly) {
    const SEnumCase& c = GetParam();
    EXPECT_EQ(c.ops.read("\"_number\""), c.numberMember);
    EXPECT_EQ(c.ops.write(c.numberMember), "\"_number\"");
    std::string otherCase = std::string("\"") + c.members.front().name + "\"";
    otherCase[1] = std::isupper(static_cast<unsigned char>(otherCase[1]))
                       ? static_cast<char>(std::tolower(static_cast<unsigned char>(otherCase[1])))
                       : static_cast<char>(std::toupper(static_cast<unsigned char>(otherCase[1])));
    for (const std::string& json : {otherCase, std::string("\"NoSuchMember\""), std::string("\"\""),
                                    std::to_string(c.members.front().number), std::string("true"), std::string("{}")}) {
        SCOPED_TRACE(json);
        EXPECT_THROW(c.ops.read(json), dto::ParsingError);
    }
}

INSTANTIATE_TEST_SUITE_P(AllEnums, RestEnumConvTest, ::testing::ValuesIn(Cases()),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- departures that show in the public enums ------------------------------------------

static_assert(static_cast<int>(EScheduleType::Unknown) == 4, "public Unknown is the wire _number");
static_assert(static_cast<int>(EMonth::_number) == 13 && static_cast<int>(EDayOfWeek::_number) == 7 &&
                  static_cast<int>(ESennightOfMonth::_number) == 7 && static_cast<int>(EWeekDayNumber::_number) == 7,
              "calendar records start with _number");
static_assert(static_cast<int>(ESennightOfMonth::Last) == 6 && static_cast<int>(EWeekDayNumber::Last) == 5);
static_assert(static_cast<int>(EBackupRepositoryType::ObjectStorage) == 6);

TEST(RestEnumConv, ScheduleUnknownTravelsAsNumberMember) {
    const auto wire = CScheduleTypeDataConv::ToDtoWithUnknownValue(EScheduleType::Unknown);
    EXPECT_EQ(dto::Serialize(wire), "\"_number\"");
    EXPECT_EQ(CScheduleTypeDataConv::FromDtoWithUnknownValue(
                  dto::Deserialize<dto::Enum<dto::EScheduleTypeDto>>("\"_number\"")),
              EScheduleType::Unknown);
}

TEST(RestEnumConv, JobSessionTypeNumberIsReachableForQueries) {
    EXPECT_EQ(dto::EnumNumber(*CJobSessionTypeDataConv::ToDto(EJobSessionType::Archive)), 8);
}

// ---- pointer twins ------------------------------------------------------------------------

struct SPtrCase {
    std::int64_t accepted;
    const char* acceptedName;
    std::int64_t refused;  // both ways
    const char* unsupported;
    const char* fromTrace;
    const char* toTrace;
};

template <class C, class P, class W>
void ExpectPtrTwins(const char* cls, const char* unit, const SPtrCase& c) {
    const auto wire = [](std::int64_t n) { return dto::Enum<W>(static_cast<W>(n)); };
    EXPECT_EQ(C::FromDtoPtr(std::nullopt), nullptr);
    const std::shared_ptr<P> value = C::FromDtoPtr(wire(c.accepted));
    ASSERT_NE(value, nullptr);
    EXPECT_EQ(static_cast<std::int64_t>(*value), c.accepted);
    const std::string n = std::to_string(c.refused);
    // The twin fails as FromDto itself would, naming FromDto.
    ExpectFailure([&] { C::FromDtoPtr(wire(c.refused)); }, Fill(c.unsupported, n), Fill(c.fromTrace, n),
                  std::string(cls) + "::FromDto", unit);

    const dto::Enum<W> none = C::ToDtoPtr(nullptr);
    EXPECT_FALSE(none.has_value());
    EXPECT_EQ(dto::Serialize(none), "null");
    EXPECT_EQ(dto::Serialize(C::ToDtoPtr(std::make_shared<P>(static_cast<P>(c.accepted)))),
              std::string("\"") + c.acceptedName + "\"");
    ExpectFailure([&] { C::ToDtoPtr(std::make_shared<P>(static_cast<P>(c.refused))); }, Fill(c.unsupported, n),
                  Fill(c.toTrace, n), std::string(cls) + "::ToDto", unit);
}

TEST(RestEnumConv, PointerTwins) {
    ExpectPtrTwins<CRepositoryTypeDataConv, EBackupRepositoryType, dto::EBackupRepositoryTypeDto>(
        "CRepositoryTypeDataConv", "scopes/enums/repositoryType/RepositoryTypeDataConv.cpp",
        {3, "HaskorServer", 7, "Unsupported repository type: [{}].",
         "Failed to convert repository type [{}] from DTO to inner type.",
         "Failed to convert repository type [{}] from inner to DTO type."});
    ExpectPtrTwins<CNetworkShareTypeDataConv, ENetworkShareType, dto::ENetworkShareTypeDto>(
        "CNetworkShareTypeDataConv", "scopes/enums/networkShareType/NetworkShareTypeDataConv.cpp",
        {-1, "Unknown", 0, "Unsupported network share type: [{}].",
         "Failed to convert network share type [{}] from DTO to inner type.",
         "Failed to convert network share type [{}] from inner to DTO type."});
    ExpectPtrTwins<CDbBackupEncryptionStateDataConv, EDbBackupEncryptionState, dto::EDbBackupEncryptionStateDto>(
        "CDbBackupEncryptionStateDataConv", "scopes/enums/dbBackupEncryptionState/DbBackupEncryptionStateDataConv.cpp",
        {2, "Decrypted", 3, "Unsupported DB backup encryption state: [{}].",
         "Failed to convert DB backup encryption state [{}] from DTO to inner type.",
         "Failed to convert DB backup encryption state [{}] from inner to DTO type."});
}

}  // namespace
}  // namespace enum_conversion_test
}  // namespace agentclientlib::internal

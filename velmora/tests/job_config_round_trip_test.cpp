// Job configurations through both conversions (message → REST record → message), and each
// enumeration that crosses by its number, both ways, with the numbers one side does not know.

#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "backup_client/converters/job_config_converters.h"
#include "support/job_config_samples.h"
#include "support/log_records.h"

namespace velmora::backup_client {
namespace {

namespace pb = ::agent::DTO::Backup;
namespace rest = ::agentclientlib;
using testing_support::Differences;
using testing_support::FullJobConfig;
using testing_support::FullJobConfigReadBack;
using testing_support::LogRecords;

// Back through the conversion of the record's kind, as the job scope reads a job.
pb::AgentBackupJobConfig ReadBack(const std::shared_ptr<rest::SBackupJobCommonData>& data,
                                  const std::string& userData) {
    // The record's mode field decides which derived type the shared record is cast to. The casts
    // are valid only because ConvertJobConfigToBackup built the derived type that its mode names.
    // Any other mode records a test failure and returns an empty message, so the comparison that
    // follows reports differences rather than reading through a wrong cast.
    switch (data->shortInfo.mode) {
        case rest::EBackupJobMode::FileLevel:
            return ConvertFileLevelJobConfigFromBackup(static_cast<const rest::SFileLevelBackupJobData&>(*data),
                                                       userData);
        case rest::EBackupJobMode::VolumeLevel:
            return ConvertVolumeLevelJobConfigFromBackup(static_cast<const rest::SVolumeLevelBackupJobData&>(*data),
                                                         userData);
        default:
            ADD_FAILURE() << "no job kind";
            return {};
    }
}

// Parameterised over the three backup modes the message can name. The suite checks both that the
// read-back matches and that the one-way fields really reached the record.
class FullJobRoundTripTest : public ::testing::TestWithParam<pb::JobBackupMode> {
protected:
    // Drains whatever earlier tests logged, so the empty-log expectation at the end of the test
    // sees only the records of this test's conversions.
    void SetUp() override { LogRecords::Instance().Take(); }
};

TEST_P(FullJobRoundTripTest, EveryFieldThatTravelsBackComesBackUnchanged) {
    // The same mode builds the input and the expected read-back. They are separate samples because
    // fields that travel only towards the backup agent, such as passwords, are absent after the
    // way back.
    const auto config = FullJobConfig(GetParam());
    const auto data = ConvertJobConfigToBackup(config);
    // An empty difference text means every compared field matched. The read-back gets the input's
    // user data because the reverse converters take it as a separate argument rather than from the
    // record.
    EXPECT_EQ(Differences(FullJobConfigReadBack(GetParam()), ReadBack(data, config.user_data())), "");
    // Passwords travel to the backup agent, never back.
    ASSERT_TRUE(data->encryption && data->encryption->password);
    EXPECT_EQ(*data->encryption->password, "storage secret");
    // Only volume-level records carry aapInfo. JBM_FOLDER produces a file-level record, so the
    // cast below would be invalid for it. JBM_VOLUME and JBM_ENTIRE_COMPUTER both produce
    // VolumeLevel records.
    if (GetParam() != pb::JBM_FOLDER) {
        const auto& aap = static_cast<const rest::SVolumeLevelBackupJobData&>(*data).aapInfo;
        // All three database infos must be present before their credentials are dereferenced. The
        // full sample fills each of them with its own password.
        ASSERT_TRUE(aap && aap->oracleInfo && aap->mySQLInfo && aap->postgreSQLInfo);
        EXPECT_EQ(*aap->oracleInfo->credentials.password, "oracle secret");
        EXPECT_EQ(*aap->mySQLInfo->credentials.password, "mysql secret");
        EXPECT_EQ(*aap->postgreSQLInfo->credentials.password, "pg secret");
    }
    // Nothing of the configuration reaches the log.
    EXPECT_EQ(LogRecords::Instance().Take(), std::vector<project_common::testing::Record>());
}

// Each instance is named after the mode, for example
// Kinds/FullJobRoundTripTest.EveryFieldThatTravelsBackComesBackUnchanged/JBM_VOLUME.
INSTANTIATE_TEST_SUITE_P(Kinds, FullJobRoundTripTest,
                         ::testing::Values(pb::JBM_FOLDER, pb::JBM_VOLUME, pb::JBM_ENTIRE_COMPUTER),
                         [](const ::testing::TestParamInfo<pb::JobBackupMode>& info) {
                             return pb::JobBackupMode_Name(info.param);
                         });

// Only the repository id is set, so every other part of the job takes the converter's path for
// absent input.
TEST(MinimalJobRoundTripTest, AbsentPartsComeBackAsTheirZeroValuesAndTheBackupAgentsDefaults) {
    pb::AgentBackupJobConfig config;
    config.mutable_repository_id()->set_value(testing_support::kSampleRepositoryId);
    // A message with no source info still converts, and the mode check below shows which record
    // kind absence chooses.
    const auto data = ConvertJobConfigToBackup(config);
    ASSERT_EQ(data->shortInfo.mode, rest::EBackupJobMode::VolumeLevel);  // no source: an entire computer

    // Builds what the read-back must equal. Each bare mutable_ call below only marks a sub-message
    // as present and empty, because the reverse converter emits every part even when the record
    // holds nothing for it. If any one were left out, Differences would report it.
    pb::AgentBackupJobConfig expected;
    expected.mutable_source_info()->set_backup_mode(pb::JBM_ENTIRE_COMPUTER);
    *expected.mutable_repository_id() = config.repository_id();
    expected.mutable_storage_info();
    expected.mutable_indexing_info();
    expected.mutable_script_info_opt();
    expected.mutable_gfs_policy();
    // The schedule is where the record's own defaults surface in the message rather than zero
    // values.
    auto& schedule = *expected.mutable_schedule_info();
    schedule.mutable_daily_schedule()->mutable_time_of_day();  // an absent schedule reads as a disabled weekly one
    schedule.mutable_active_full_schedule()->set_type(static_cast<pb::ScheduleType>(4));  // the calendar's "unknown"
    schedule.mutable_health_check_info()->mutable_daily_schedule();
    // Ten minutes and three attempts were never set on the input. They come back from the record
    // the converter built, so a change to those defaults changes this expectation.
    schedule.mutable_retries_info()->set_timeout_minutes(10);
    schedule.mutable_retries_info()->set_attempts_num(3);
    expected.mutable_aap_info();
    expected.mutable_storage_immutability_info();
    // Empty user data, because the input message had none.
    EXPECT_EQ(Differences(expected, ReadBack(data, "")), "");

    // The same record again when the read-back message goes the way there once more.
    const auto again = ConvertJobConfigToBackup(ReadBack(data, ""));
    EXPECT_EQ(Differences(ReadBack(data, ""), ReadBack(again, "")), "");
}

// --- enumerations by number ----------------------------------------------------------------------------------

// One enumeration: where it sits in the message and in the record, and the pairs of numbers
// (message, record) that must turn into each other.
struct EnumRow {
    // Used as the test-name suffix and by PrintTo.
    const char* name;
    // Writes a raw number into the message field through an unchecked enum cast, so numbers that
    // the proto declares no member for can be set too.
    std::function<void(pb::AgentBackupJobConfig&, int)> setMessage;
    // Reads the record field back as a plain integer, so the record's enum type never enters the
    // comparison.
    std::function<int(const rest::SVolumeLevelBackupJobData&)> getRecord;
    // Writes a raw number into the record field, which lets the way back start from numbers the
    // record's enum may not name.
    std::function<void(rest::SVolumeLevelBackupJobData&, int)> setRecord;
    std::function<int(const pb::AgentBackupJobConfig&)> getMessage;
    // Each pair is (message number, record number). Both directions are checked for every pair,
    // and the lists deliberately include numbers one side has no member for. Those must arrive as
    // the same number, not as a default member.
    std::vector<std::pair<int, int>> pairs;

    // Lets gtest print a row by its name in failure output instead of dumping the bytes of a
    // struct full of std::function objects.
    friend void PrintTo(const EnumRow& row, std::ostream* out) { *out << row.name; }
};

// A volume-level job whose calendars are of the types the rows read.
pb::AgentBackupJobConfig BaseConfig() {
    // The full volume job already holds every sub-message the rows reach: the AAP infos, the GFS
    // weekly, monthly and yearly infos and a first volume entry. Several record getters
    // dereference those optionals without checks.
    auto config = FullJobConfig(pb::JBM_VOLUME);
    config.mutable_schedule_info()->set_type(pb::ST_MONTHLY);
    return config;
}

// The static_pointer_cast holds because a JBM_VOLUME configuration converts to a VolumeLevel
// record. Every record-side row starts from this same baseline.
std::shared_ptr<rest::SVolumeLevelBackupJobData> BaseRecord() {
    return std::static_pointer_cast<rest::SVolumeLevelBackupJobData>(ConvertJobConfigToBackup(BaseConfig()));
}

// Turns scoped and unscoped enums alike into int, so message and record values compare as plain
// numbers.
template <class E>
int Number(E value) {
    return static_cast<int>(value);
}

// All rows except GfsMonth expect the number to cross unchanged. For GfsMonth every number shifts
// by one, including past the ends: message 11 becomes record 12, 12 becomes 13 and -1 becomes 0.
const EnumRow kEnumRows[] = {
    {"CompressionLevel",
     [](auto& c, int v) { c.mutable_storage_info()->set_compression_level(pb::JobCompressionLevel(v)); },
     [](const auto& d) { return Number(d.compressionLevel); },
     [](auto& d, int v) { d.compressionLevel = rest::EJobCompressionLevel(v); },
     [](const auto& c) { return Number(c.storage_info().compression_level()); },
     {{0, 0}, {1, 1}, {5, 5}, {6, 6}, {9, 9}, {3, 3}, {10, 10}}},
    {"BlockSize",
     [](auto& c, int v) { c.mutable_storage_info()->set_block_size(pb::EKbBlockSize(v)); },
     [](const auto& d) { return Number(d.blockSize); },
     [](auto& d, int v) { d.blockSize = rest::EKbBlockSize(v); },
     [](const auto& c) { return Number(c.storage_info().block_size()); },
     {{0, 0}, {1, 1}, {3, 3}, {4, 4}, {5, 5}, {6, 6}, {2, 2}, {7, 7}}},
    {"SnapshotMode",
     [](auto& c, int v) { c.mutable_storage_info()->set_snapshot_mode(pb::SnapshotMode(v)); },
     [](const auto& d) { return Number(d.snapshotMode); },
     [](auto& d, int v) { d.snapshotMode = rest::ESnapshotMode(v); },
     [](const auto& c) { return Number(c.storage_info().snapshot_mode()); },
     {{0, 0}, {1, 1}, {2, 2}, {-1, -1}, {3, 3}}},
    {"IndexingType",
     [](auto& c, int v) { c.mutable_indexing_info()->set_indexing_type(pb::BackupIndexingType(v)); },
     [](const auto& d) { return Number(d.indexing.type); },
     [](auto& d, int v) { d.indexing.type = rest::EIndexingType(v); },
     [](const auto& c) { return Number(c.indexing_info().indexing_type()); },
     {{0, 0}, {1, 1}, {2, 2}, {3, 3}, {4, 4}}},
    {"ScheduleType",
     [](auto& c, int v) { c.mutable_schedule_info()->set_type(pb::ScheduleType(v)); },
     [](const auto& d) { return Number(d.schedule.calendar.type); },
     [](auto& d, int v) { d.schedule.calendar.type = rest::EScheduleType(v); },
     [](const auto& c) { return Number(c.schedule_info().type()); },
     {{0, 0}, {1, 1}, {2, 2}, {-1, -1}, {3, 3}, {4, 4}}},
    {"WeekDayNumber",
     [](auto& c, int v) {
         // Goes through the monthly calendar, which BaseConfig selects as the schedule type.
         c.mutable_schedule_info()->mutable_monthly_schedule()->set_week_day_number(pb::WeekDayNumberType(v));
     },
     [](const auto& d) { return Number(d.schedule.calendar.weekDayNumber); },
     [](auto& d, int v) { d.schedule.calendar.weekDayNumber = rest::EWeekDayNumber(v); },
     [](const auto& c) { return Number(c.schedule_info().monthly_schedule().week_day_number()); },
     {{1, 1}, {2, 2}, {3, 3}, {4, 4}, {5, 5}, {6, 6}, {0, 0}, {7, 7}}},
    {"HealthCheckType",
     [](auto& c, int v) {
         c.mutable_schedule_info()->mutable_health_check_info()->set_check_type(pb::HealthCheckType(v));
     },
     [](const auto& d) { return Number(d.healthCheck.type); },
     [](auto& d, int v) { d.healthCheck.type = rest::EHealthCheckType(v); },
     [](const auto& c) { return Number(c.schedule_info().health_check_info().check_type()); },
     {{0, 0}, {1, 1}, {2, 2}}},
    {"GfsDayOfWeek",
     [](auto& c, int v) {
         // The day of week is a shared proto enum rather than a backup one. The pairs probe both
         // ends with -1 and 7.
         c.mutable_gfs_policy()->mutable_weekly_info()->set_day_of_week(proto::common::DayOfWeek(v));
     },
     [](const auto& d) { return Number(d.gfsConfig.gfsWeeklyInfo->dayOfWeek); },
     [](auto& d, int v) { d.gfsConfig.gfsWeeklyInfo->dayOfWeek = rest::EDayOfWeek(v); },
     [](const auto& c) { return Number(c.gfs_policy().weekly_info().day_of_week()); },
     {{0, 0}, {1, 1}, {2, 2}, {3, 3}, {4, 4}, {5, 5}, {6, 6}, {7, 7}, {-1, -1}}},
    {"GfsSennightOfMonth",
     [](auto& c, int v) { c.mutable_gfs_policy()->mutable_monthly_info()->set_week_of_month(pb::SennightOfMonth(v)); },
     [](const auto& d) { return Number(d.gfsConfig.gfsMonthlyInfo->sennightOfMonth); },
     [](auto& d, int v) { d.gfsConfig.gfsMonthlyInfo->sennightOfMonth = rest::ESennightOfMonth(v); },
     [](const auto& c) { return Number(c.gfs_policy().monthly_info().week_of_month()); },
     {{1, 1}, {2, 2}, {3, 3}, {4, 4}, {6, 6}, {0, 0}, {5, 5}, {7, 7}}},
    // The one enumeration whose number changes: months count from 0 in the messages and from 1
    // at the backup agent.
    {"GfsMonth",
     [](auto& c, int v) { c.mutable_gfs_policy()->mutable_yearly_info()->set_month(proto::common::Months(v)); },
     [](const auto& d) { return Number(d.gfsConfig.gfsYearlyInfo->month); },
     [](auto& d, int v) { d.gfsConfig.gfsYearlyInfo->month = rest::EMonth(v); },
     [](const auto& c) { return Number(c.gfs_policy().yearly_info().month()); },
     {{0, 1}, {1, 2}, {5, 6}, {10, 11}, {11, 12}, {12, 13}, {-1, 0}}},
    {"VolumeObjectType",
     [](auto& c, int v) {
         // Both backup_volume_info(0) and objects.at(0) require the baseline's first volume entry.
         // Only that entry's type changes; the rest of the list is untouched.
         c.mutable_source_info()->mutable_backup_volume_info(0)->set_object_type(pb::VolumeBackupObjectType(v));
     },
     [](const auto& d) { return Number(d.objectsForBackup.objects.at(0).objType); },
     [](auto& d, int v) { d.objectsForBackup.objects.at(0).objType = rest::EVolumeBackupObjectType(v); },
     [](const auto& c) { return Number(c.source_info().backup_volume_info(0).object_type()); },
     {{0, 0}, {1, 1}, {2, 2}, {3, 3}, {4, 4}, {5, 5}}},
    {"AapProcessingType",
     [](auto& c, int v) { c.mutable_aap_info()->mutable_oracle_info()->set_processing_type(pb::EAapType(v)); },
     [](const auto& d) { return Number(d.aapInfo->oracleInfo->processingType); },
     [](auto& d, int v) { d.aapInfo->oracleInfo->processingType = rest::EAapProcessingType(v); },
     [](const auto& c) { return Number(c.aap_info().oracle_info().processing_type()); },
     {{1, 1}, {2, 2}, {3, 3}}},
    {"ArchivedLogsTruncationMode",
     [](auto& c, int v) {
         // Truncation mode and processing type both live on the Oracle info, so these two rows
         // share the same sub-message.
         c.mutable_aap_info()->mutable_oracle_info()->set_truncation_mode(pb::EArchivedLogsTruncationMode(v));
     },
     [](const auto& d) { return Number(d.aapInfo->oracleInfo->truncationConfig.truncationMode); },
     [](auto& d, int v) {
         // Nested under truncationConfig on the record side, while on the message side it sits
         // directly on oracle_info.
         d.aapInfo->oracleInfo->truncationConfig.truncationMode = rest::EArchivedLogsTruncationMode(v);
     },
     [](const auto& c) { return Number(c.aap_info().oracle_info().truncation_mode()); },
     {{0, 0}, {1, 1}, {2, 2}, {3, 3}}},
    {"MySQLAuthType",
     [](auto& c, int v) { c.mutable_aap_info()->mutable_my_sql_info()->set_auth_type(pb::EMySQLAuthType(v)); },
     [](const auto& d) { return Number(d.aapInfo->mySQLInfo->authType); },
     [](auto& d, int v) { d.aapInfo->mySQLInfo->authType = rest::EMySQLAuthType(v); },
     [](const auto& c) { return Number(c.aap_info().my_sql_info().auth_type()); },
     {{0, 0}, {1, 1}, {2, 2}}},
    {"PostgreSQLAuthType",
     [](auto& c, int v) {
         // Like the MySQL row, only the authentication type of this database's info is varied.
         c.mutable_aap_info()->mutable_postgre_sql_info()->set_auth_type(pb::EPostgreSQLAuthType(v));
     },
     [](const auto& d) { return Number(d.aapInfo->postgreSQLInfo->authType); },
     [](auto& d, int v) { d.aapInfo->postgreSQLInfo->authType = rest::EPostgreSQLAuthType(v); },
     [](const auto& c) { return Number(c.aap_info().postgre_sql_info().auth_type()); },
     {{0, 0}, {1, 1}, {2, 2}, {3, 3}}},
};

class EnumNumberTest : public ::testing::TestWithParam<EnumRow> {};

// Each pair is checked in two independent halves. Message to record starts from a fresh
// BaseConfig; record to message starts from a fresh BaseRecord. One direction's output therefore
// never feeds the other.
TEST_P(EnumNumberTest, CrossesByItsNumberBothWaysAlsoWhereTheOtherSideHasNoMember) {
    const EnumRow& row = GetParam();
    for (const auto& [message, record] : row.pairs) {
        // One test covers a whole list of pairs, so every failure is labelled with the pair it
        // came from.
        SCOPED_TRACE(::testing::Message() << "message " << message << ", record " << record);
        auto config = BaseConfig();
        row.setMessage(config, message);
        // The cast is valid because no row changes the backup mode, so the record stays
        // volume-level.
        const auto there = std::static_pointer_cast<rest::SVolumeLevelBackupJobData>(ConvertJobConfigToBackup(config));
        EXPECT_EQ(row.getRecord(*there), record);

        auto data = BaseRecord();
        row.setRecord(*data, record);
        // The user data is empty, since only the enumeration field is compared.
        EXPECT_EQ(row.getMessage(ConvertVolumeLevelJobConfigFromBackup(*data, "")), message);
    }
}

// Each instance is suffixed with its row name, for example
// Table/EnumNumberTest.CrossesByItsNumberBothWaysAlsoWhereTheOtherSideHasNoMember/GfsMonth.
INSTANTIATE_TEST_SUITE_P(Table, EnumNumberTest, ::testing::ValuesIn(kEnumRows),
                         [](const ::testing::TestParamInfo<EnumRow>& info) { return std::string(info.param.name); });

// The job kind: a table of its own, not the number.
TEST(BackupModeTest, MessageModesChooseTheRecordKind) {
    // backupMode is a plain int so the rows can hold numbers outside the declared members, such as
    // 3, -2 and 1000. All of these must map to Unknown.
    const struct {
        int backupMode;
        rest::EBackupJobMode mode;
        bool entireMachine;
    } rows[] = {
        {pb::JBM_ENTIRE_COMPUTER, rest::EBackupJobMode::VolumeLevel, true},
        {pb::JBM_VOLUME, rest::EBackupJobMode::VolumeLevel, false},
        {pb::JBM_FOLDER, rest::EBackupJobMode::FileLevel, false},
        {pb::JBM_UNKNOWN, rest::EBackupJobMode::Unknown, false},
        {3, rest::EBackupJobMode::Unknown, false},
        {-2, rest::EBackupJobMode::Unknown, false},
        {1000, rest::EBackupJobMode::Unknown, false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.backupMode);
        // The mode function on its own and the whole-configuration conversion must choose the same
        // record kind.
        EXPECT_EQ(ConvertBackupModeToBackup(row.backupMode), row.mode);
        // The folder sample is used for every row. It also carries volume entries, so changing
        // only the mode shows that the record kind and its contents follow the mode alone.
        auto config = FullJobConfig(pb::JBM_FOLDER);
        config.mutable_source_info()->set_backup_mode(static_cast<pb::JobBackupMode>(row.backupMode));
        const auto data = ConvertJobConfigToBackup(config);
        EXPECT_EQ(data->shortInfo.mode, row.mode);
        // Unknown rows check only the mode and nothing of the record's contents.
        if (row.mode == rest::EBackupJobMode::VolumeLevel) {
            const auto& volume = static_cast<const rest::SVolumeLevelBackupJobData&>(*data);
            EXPECT_EQ(volume.objectsForBackup.shouldBackupEntireMachine, row.entireMachine);
            // ASSERT on the size guards the indexed reads below. Only the first two of the four
            // objects are checked by name and type.
            ASSERT_EQ(volume.objectsForBackup.objects.size(), 4u);
            EXPECT_EQ(volume.objectsForBackup.objects[0].object, "vg0/root");
            EXPECT_EQ(volume.objectsForBackup.objects[0].objType, rest::EVolumeBackupObjectType::LvmObject);
            EXPECT_EQ(volume.objectsForBackup.objects[1].object, "/data");
            EXPECT_EQ(volume.objectsForBackup.objects[1].objType, rest::EVolumeBackupObjectType::MountPoint);
        } else if (row.mode == rest::EBackupJobMode::FileLevel) {
            const auto& files = static_cast<const rest::SFileLevelBackupJobData&>(*data).objectsForBackup;
            // includeDirs and excludeMasks are optionals, and they are dereferenced directly on
            // the expectation that the folder sample fills both.
            EXPECT_EQ(*files.includeDirs, (std::vector<std::string>{"/home", "/srv/data dir"}));
            EXPECT_EQ(*files.excludeMasks, (std::vector<std::string>{"*.tmp", "*~"}));
        }
    }
}

// The reverse direction: the record's mode together with shouldBackupEntireMachine chooses the
// message mode.
TEST(BackupModeTest, RecordModesChooseTheMessageMode) {
    const struct {
        rest::EBackupJobMode mode;
        bool entireMachine;
        pb::JobBackupMode backupMode;
    } rows[] = {
        {rest::EBackupJobMode::VolumeLevel, true, pb::JBM_ENTIRE_COMPUTER},
        {rest::EBackupJobMode::VolumeLevel, false, pb::JBM_VOLUME},
        {rest::EBackupJobMode::FileLevel, true, pb::JBM_FOLDER},
        {rest::EBackupJobMode::Unknown, true, pb::JBM_UNKNOWN},
        {static_cast<rest::EBackupJobMode>(2), false, pb::JBM_UNKNOWN},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(static_cast<int>(row.mode));
        // Each row changes only the mode and the flag on a volume-level baseline. VolumeLevel
        // gives ENTIRE_COMPUTER with the flag and VOLUME without it. FileLevel gives FOLDER even
        // with the flag set. Unknown and the unnamed 2 give JBM_UNKNOWN.
        auto data = BaseRecord();
        data->shortInfo.mode = row.mode;
        data->objectsForBackup.shouldBackupEntireMachine = row.entireMachine;
        EXPECT_EQ(ConvertVolumeLevelJobConfigFromBackup(*data, "").source_info().backup_mode(), row.backupMode);
    }
    // A default-constructed file-level record, converted by the file-level function, which ignores
    // the mode it carries.
    rest::SFileLevelBackupJobData files;
    files.shortInfo.mode = rest::EBackupJobMode::VolumeLevel;  // a file-level record is file-level whatever it says
    EXPECT_EQ(ConvertFileLevelJobConfigFromBackup(files, "").source_info().backup_mode(), pb::JBM_FOLDER);
}

}  // namespace
}  // namespace velmora::backup_client

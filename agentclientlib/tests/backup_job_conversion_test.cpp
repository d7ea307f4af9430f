// Whole backup jobs against their JSON: full and minimal file-level and volume-level
// jobs round trip (record -> JSON -> record), the defaults that flip on reading, and the
// order in which a broken job fails.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <ostream>
#include <stdexcept>
#include <string>

#include <nlohmann/json.hpp>

#include "internal/dto/DtoMapping.h"
#include "scopes/backupJob/BackupJobDataConv.h"
#include "scopes/backupJob/fileLevel/FileLevelBackupJobDataConv.h"
#include "scopes/backupJob/volumeLevel/VolumeLevelBackupJobDataConv.h"
#include "support/BackupJobSamples.h"

namespace agentclientlib::internal {
namespace backup_job_conversion_test {
namespace {

namespace samples = agentclientlib::testing;
using samples::Compact;
using samples::ErrorOf;
using samples::MessageOf;
using samples::ReadFileLevel;
using samples::ReadVolumeLevel;
using samples::Write;

// The common job data alone, read into a default record.
SBackupJobCommonData ReadCommon(const std::string& json) {
    // FromDto fills an existing record in place instead of returning one, so reading starts from a
    // default-constructed record.
    SBackupJobCommonData data;
    CBackupJobDataConv::FromDto(dto::Deserialize<dto::Object<dto::CBackupJobCommonDataDto>>(json), data);
    return data;
}

std::string WriteCommon(const SBackupJobCommonData& data) {
    // ToDto takes a shared pointer, so the record is copied into one; a null pointer is refused,
    // as RecordsThatCannotBeSent shows.
    return dto::Serialize(CBackupJobDataConv::ToDto(std::make_shared<SBackupJobCommonData>(data)));
}

// ---- round trips ---------------------------------------------------------------

// Every member away from its default, so a member lost in either direction shows as a
// difference from the exact text.
TEST(BackupJobRoundTripTest, FullFileLevelJob) {
    // The sample record is written and compared with the sample text, then the text is read and
    // written again, so a member lost in either direction changes the text.
    const std::string json = samples::FullFileLevelJobJson();
    EXPECT_EQ(Write(samples::FullFileLevelJob()), json);
    const auto read = ReadFileLevel(json);
    ASSERT_TRUE(read);
    EXPECT_EQ(Write(read), json);
    // Spot checks that the record, not only its JSON, came back.
    EXPECT_EQ(read->shortInfo.id.ToStr(), samples::kJobId);
    EXPECT_EQ(read->shortInfo.mode, EBackupJobMode::FileLevel);
    // Quotes, a space and a backslash in the password show that escaping survives the round trip.
    EXPECT_EQ(*read->encryption->password, "p@ss \"word\" \\ 1");
    EXPECT_FALSE(read->retries.retriesAllowed);
    // UINT64_MAX shows that unsigned 64-bit values are not truncated or read as signed.
    EXPECT_EQ(*read->scripts.executionTimeoutSecs, UINT64_MAX);
    // An empty but present excludeDirs list must stay distinct from a null one, which the defaults
    // write as null.
    ASSERT_TRUE(read->objectsForBackup.excludeDirs);
    EXPECT_TRUE(read->objectsForBackup.excludeDirs->empty());
    ASSERT_TRUE(read->repositoryData) << "the job's repository is kept";
    EXPECT_EQ(read->repositoryData->displayLocation, "/backups (local)");
}

TEST(BackupJobRoundTripTest, FullVolumeLevelJob) {
    const std::string json = samples::FullVolumeLevelJobJson();
    EXPECT_EQ(Write(samples::FullVolumeLevelJob()), json);
    const auto read = ReadVolumeLevel(json);
    ASSERT_TRUE(read);
    EXPECT_EQ(Write(read), json);
    EXPECT_EQ(read->shortInfo.mode, EBackupJobMode::VolumeLevel);
    // The order of the objects is kept, and a mount-point path with a space keeps both its text
    // and its type.
    ASSERT_EQ(read->objectsForBackup.objects.size(), 5u);
    EXPECT_EQ(read->objectsForBackup.objects[2].object, "/mnt/data files");
    EXPECT_EQ(read->objectsForBackup.objects[2].objType, EVolumeBackupObjectType::MountPoint);
    ASSERT_TRUE(read->aapInfo && read->aapInfo->postgreSQLInfo);
    // A null password reads as an empty pointer, while an empty string reads as a present empty
    // string; the two must not merge.
    EXPECT_FALSE(read->aapInfo->postgreSQLInfo->credentials.password);
    ASSERT_TRUE(read->aapInfo->mySQLInfo->credentials.password);
    EXPECT_EQ(*read->aapInfo->mySQLInfo->credentials.password, "");
    EXPECT_TRUE(read->repositoryData);
}

// The default file-level job writes all four path lists as null rather than as empty arrays.
std::string DefaultFileLevelJson() {
    return Compact(
        R"({"commonData":)" + samples::DefaultCommonDataJson("FileLevel") +
        R"(,"objectsForBackup":{"includeDirs":null,"excludeDirs":null,"includeMasks":null,"excludeMasks":null}})");
}

// The default volume-level job writes an empty objects array, false for the entire machine, and
// aapInfo as null.
std::string DefaultVolumeLevelJson() {
    return Compact(R"({"commonData":)" + samples::DefaultCommonDataJson("VolumeLevel") +
                   R"(,"objectsForBackup":{"objects":[],"shouldBackupEntireMachine":false},"aapInfo":null})");
}

// A job made without GFS settings, retention or schedule still converts: the GFS parts
// that would hold `_number` are absent.
TEST(BackupJobRoundTripTest, MinimalJobsAreWrittenAndReadBack) {
    // Each default record's text, once read and written again, gives the same text, so defaults
    // survive a round trip.
    EXPECT_EQ(Write(std::make_shared<SFileLevelBackupJobData>()), DefaultFileLevelJson());
    EXPECT_EQ(Write(ReadFileLevel(DefaultFileLevelJson())), DefaultFileLevelJson());
    EXPECT_EQ(Write(std::make_shared<SVolumeLevelBackupJobData>()), DefaultVolumeLevelJson());
    EXPECT_EQ(Write(ReadVolumeLevel(DefaultVolumeLevelJson())), DefaultVolumeLevelJson());
    // A bare common record carries mode Unknown, while the kind-specific records above write
    // FileLevel and VolumeLevel.
    EXPECT_EQ(WriteCommon(SBackupJobCommonData()), samples::DefaultCommonDataJson("Unknown"));
}

TEST(BackupJobRoundTripTest, NullJobsAndEmptyPointers) {
    // Null goes in and null comes out, for both kinds and both directions, without throwing.
    EXPECT_FALSE(CFileLevelBackupJobDataConv::FromDto(nullptr));
    EXPECT_FALSE(CVolumeLevelBackupJobDataConv::FromDto(nullptr));
    EXPECT_FALSE(CFileLevelBackupJobDataConv::ToDto(nullptr));
    EXPECT_FALSE(CVolumeLevelBackupJobDataConv::ToDto(nullptr));
}

// ---- defaults that flip on reading, pinned as the backup agent's answers mean them ----

struct SFlipRow {
    // Used as the test name by the name generator below.
    const char* name;
    const char* pointer;   // JSON pointer into the full common data
    nlohmann::json value;  // nullptr: JSON null; "absent": the key removed
    std::function<void(const SBackupJobCommonData&)> check;
    const char* writtenBack;  // the part as written again, or null when not checked
    // The top-level key of the written common data that is compared with writtenBack.
    const char* part;
};

// gtest prints a row by its name alone, so the std::function and the json value are never printed.
void PrintTo(const SFlipRow& row, std::ostream* os) { *os << row.name; }

class CommonDataFlipTest : public ::testing::TestWithParam<SFlipRow> {};

// Works on ordered_json so that dump keeps the sample's key order. A value of "absent" removes the
// key through its parent pointer; any other value, null included, is assigned at the pointer,
// creating the path if needed.
std::string CommonWith(const char* pointer, const nlohmann::json& value) {
    auto json = nlohmann::ordered_json::parse(samples::FullCommonDataJson());
    const nlohmann::ordered_json::json_pointer where(pointer);
    // Comparing with the string literal is false for null, objects and arrays, so only the text
    // "absent" removes a key.
    if (value == "absent") {
        json[where.parent_pointer()].erase(where.back());
    } else {
        json[nlohmann::ordered_json::json_pointer(pointer)] = value;
    }
    return json.dump();
}

TEST_P(CommonDataFlipTest, ReadsAsWritten) {
    const auto& row = GetParam();
    // Only the common part is read, and then the row's check runs.
    const auto data = ReadCommon(CommonWith(row.pointer, row.value));
    row.check(data);
    if (row.writtenBack) {
        const auto written = nlohmann::ordered_json::parse(WriteCommon(data));
        // Only the named part is compared, so the other members of the full sample do not have to
        // be restated in every row.
        EXPECT_EQ(written[row.part].dump(), Compact(row.writtenBack));
    }
}

INSTANTIATE_TEST_SUITE_P(
    CommonData, CommonDataFlipTest,
    ::testing::Values(
        SFlipRow{"retries_null_flag_reads_false", "/retries/retiesAllowed", nullptr,
                 [](const SBackupJobCommonData& d) { EXPECT_FALSE(d.retries.retriesAllowed); },
                 R"({"retiesAllowed":false,"attemptsNum":3,"timeoutMins":15})", "retries"},
        SFlipRow{"retries_empty_object_reads_false_and_zero_minutes", "/retries", nlohmann::json::object(),
                 [](const SBackupJobCommonData& d) {
                     // An empty retries object reads as false and zero counts and is written back
                     // with zeros, whereas nulling only the flag keeps the sample's 3 attempts and
                     // 15 minutes.
                     EXPECT_FALSE(d.retries.retriesAllowed);
                     EXPECT_EQ(d.retries.attemptsNum, 0u);
                     EXPECT_EQ(d.retries.timeoutMins, 0u);
                 },
                 R"({"retiesAllowed":false,"attemptsNum":0,"timeoutMins":0})", "retries"},
        SFlipRow{"absent_snapshot_scripts_flag_reads_false", "/scripts/ignoreSnapshotScriptsFailures", "absent",
                 [](const SBackupJobCommonData& d) {
                     // An absent key reads as a present false, while an explicit null keeps the
                     // optional empty and is written back as null; for this flag, absent and null
                     // differ.
                     ASSERT_TRUE(d.scripts.ignoreSnapshotScriptsFailures);
                     EXPECT_FALSE(*d.scripts.ignoreSnapshotScriptsFailures);
                 },
                 nullptr, nullptr},
        SFlipRow{"null_snapshot_scripts_flag_stays_null", "/scripts/ignoreSnapshotScriptsFailures", nullptr,
                 [](const SBackupJobCommonData& d) { EXPECT_FALSE(d.scripts.ignoreSnapshotScriptsFailures); },
                 R"({"preJobScript":"/opt/pre.sh --stop 'db'","postJobScript":"/opt/post.sh",
                     "preFreezeScript":"sync; fsfreeze -f /","postThawScript":"echo thawed > /tmp/x",
                     "ignoreSnapshotScriptsFailures":null,"executionTimeoutSecs":18446744073709551615})",
                 "scripts"},
        SFlipRow{"null_folders_are_written_back_as_empty_list", "/indexing/folders", nullptr,
                 [](const SBackupJobCommonData& d) { EXPECT_TRUE(d.indexing.folders.empty()); },
                 R"({"type":"ExceptSpecifiedFolders","folders":[]})", "indexing"},
        SFlipRow{"null_folder_reads_empty", "/indexing/folders", nlohmann::json::array({nullptr, "/x"}),
                 [](const SBackupJobCommonData& d) {
                     // A null element inside the folder list reads as an empty string, so the list
                     // keeps its length of 2.
                     EXPECT_EQ(d.indexing.folders, (std::vector<std::string>{"", "/x"}));
                 },
                 nullptr, nullptr},
        SFlipRow{"absent_immutability_reads_disabled", "/objectStorageImmutability", "absent",
                 [](const SBackupJobCommonData& d) {
                     // A missing immutability block reads as disabled with zero days, and it is
                     // written back as an explicit object, not as null.
                     EXPECT_FALSE(d.objectStorageImmutability.isEnabled);
                     EXPECT_EQ(d.objectStorageImmutability.intervalDays, 0u);
                 },
                 R"({"isEnabled":false,"intervalDays":0})", "objectStorageImmutability"},
        SFlipRow{"immutability_without_days", "/objectStorageImmutability/intervalDays", nullptr,
                 [](const SBackupJobCommonData& d) {
                     // Nulling only the days leaves isEnabled as the sample sets it (true), with
                     // zero days.
                     EXPECT_TRUE(d.objectStorageImmutability.isEnabled);
                     EXPECT_EQ(d.objectStorageImmutability.intervalDays, 0u);
                 },
                 nullptr, nullptr},
        SFlipRow{"absent_optional_parts_stay_absent", "/encryption", "absent",
                 [](const SBackupJobCommonData& d) { EXPECT_FALSE(d.encryption); }, "null", "encryption"},
        SFlipRow{"null_validation_parameters", "/validationParameters", nullptr,
                 [](const SBackupJobCommonData& d) { EXPECT_FALSE(d.validationParameters); }, "null",
                 "validationParameters"},
        SFlipRow{"null_repository", "/repositoryData", nullptr,
                 [](const SBackupJobCommonData& d) { EXPECT_FALSE(d.repositoryData); }, "null", "repositoryData"},
        SFlipRow{"absent_mode_reads_unknown", "/shortInfo/mode", "absent",
                 [](const SBackupJobCommonData& d) { EXPECT_EQ(d.shortInfo.mode, EBackupJobMode::Unknown); }, nullptr,
                 nullptr},
        SFlipRow{"null_name_id_and_time", "/shortInfo",
                 nlohmann::json{{"id", nullptr}, {"name", nullptr}, {"creationTimeUtc", nullptr}},
                 [](const SBackupJobCommonData& d) {
                     // A short info whose members are all null reads as an empty id, an empty name
                     // and time zero, and the missing mode key gives Unknown.
                     EXPECT_TRUE(d.shortInfo.id.IsEmpty());
                     EXPECT_EQ(d.shortInfo.name, "");
                     EXPECT_EQ(d.shortInfo.creationTimeUtc, 0);
                     EXPECT_EQ(d.shortInfo.mode, EBackupJobMode::Unknown);
                 },
                 nullptr, nullptr}),
    [](const auto& info) { return std::string(info.param.name); });

// An answer without "mode" is read as "Unknown" even into a file-level record: the short
// information is taken from the answer as a whole.
TEST(CommonDataTest, AnswerModeReplacesTheKindsDefault) {
    auto json = nlohmann::ordered_json::parse(samples::FullFileLevelJobJson());
    json["commonData"]["shortInfo"].erase("mode");
    // Reading a file-level job does not force FileLevel: the mode comes from the answer, and a
    // missing mode gives Unknown.
    EXPECT_EQ(ReadFileLevel(json.dump())->shortInfo.mode, EBackupJobMode::Unknown);
    json["commonData"]["shortInfo"]["mode"] = "VolumeLevel";
    // Even a mode that contradicts the record's kind is taken as sent.
    EXPECT_EQ(ReadFileLevel(json.dump())->shortInfo.mode, EBackupJobMode::VolumeLevel);
}

// ---- broken jobs: the first failure in conversion order wins ------------------------

struct SBrokenRow {
    const char* name;
    std::vector<std::pair<const char*, nlohmann::json>> changes;  // JSON pointer -> value
    // The exact text expected from the first error thrown.
    const char* message;
};

void PrintTo(const SBrokenRow& row, std::ostream* os) { *os << row.name; }

class BrokenFileLevelJobTest : public ::testing::TestWithParam<SBrokenRow> {};

TEST_P(BrokenFileLevelJobTest, FailsWithTheFirstError) {
    auto json = nlohmann::ordered_json::parse(samples::FullFileLevelJobJson());
    // Every change is applied to a fresh parse of the full sample, so each row sees only its own
    // faults.
    for (const auto& [pointer, value] : GetParam().changes) json[nlohmann::ordered_json::json_pointer(pointer)] = value;
    // Rows with two changes show which fault conversion reaches first, since only one message
    // comes back.
    EXPECT_EQ(MessageOf([&] { ReadFileLevel(json.dump()); }), GetParam().message);
}

// Missing common data is reported before missing objects, compression level before indexing, and
// GFS before the health check even though the health check comes first on the wire. A missing
// retention, schedule, GFS or health check reports the mangled type name, while other missing
// parts report a "Pointer to ... shouldn't be null" message.
INSTANTIATE_TEST_SUITE_P(
    Jobs, BrokenFileLevelJobTest,
    ::testing::Values(
        SBrokenRow{
            "no_common_data", {{"/commonData", nullptr}}, "Pointer to CBackupJobCommonDataDto shouldn't be null."},
        SBrokenRow{"no_common_data_and_no_objects",
                   {{"/commonData", nullptr}, {"/objectsForBackup", nullptr}},
                   "Pointer to CBackupJobCommonDataDto shouldn't be null."},
        SBrokenRow{
            "no_objects", {{"/objectsForBackup", nullptr}}, "Pointer to CFileBackupObjectsInfoDto shouldn't be null."},
        SBrokenRow{"no_short_info",
                   {{"/commonData/shortInfo", nullptr}},
                   "Pointer to CBackupJobShortInfoDto shouldn't be null."},
        SBrokenRow{"null_mode", {{"/commonData/shortInfo/mode", nullptr}}, "DTO shouldn't be null."},
        SBrokenRow{"null_compression_before_no_indexing",
                   {{"/commonData/compressionLevel", nullptr}, {"/commonData/indexing", nullptr}},
                   "DTO shouldn't be null."},
        SBrokenRow{"block_size_number_member", {{"/commonData/blockSize", "_number"}}, "Unsupported block size: [7]."},
        SBrokenRow{
            "no_indexing", {{"/commonData/indexing", nullptr}}, "Pointer to CIndexingInfoDto shouldn't be null."},
        SBrokenRow{
            "no_scripts", {{"/commonData/scripts", nullptr}}, "Pointer to CBackupJobScriptsInfoDto shouldn't be null."},
        SBrokenRow{"no_retention",
                   {{"/commonData/retention", nullptr}},
                   "Can't get value from nullptr pointer of type N14agentclientlib14SRetentionInfoE"},
        SBrokenRow{"no_schedule",
                   {{"/commonData/schedule", nullptr}},
                   "Can't get value from nullptr pointer of type N14agentclientlib13SScheduleInfoE"},
        // On the wire the health check comes first, but the GFS settings are converted first.
        SBrokenRow{"no_gfs_and_no_health_check",
                   {{"/commonData/healthCheck", nullptr}, {"/commonData/gfsConfig", nullptr}},
                   "Can't get value from nullptr pointer of type N14agentclientlib10SGfsConfigE"},
        SBrokenRow{"no_health_check",
                   {{"/commonData/healthCheck", nullptr}},
                   "Can't get value from nullptr pointer of type N14agentclientlib16SHealthCheckInfoE"},
        SBrokenRow{"no_retries", {{"/commonData/retries", nullptr}}, "Pointer to CRetriesInfoDto shouldn't be null."},
        SBrokenRow{"repository_without_name",
                   {{"/commonData/repositoryData/name", nullptr}},
                   "Can't get value from null-pointer to DTO String."},
        SBrokenRow{"gfs_weekly_number_member",
                   {{"/commonData/gfsConfig/gfsWeeklyInfo/dayOfWeek", "_number"}},
                   "Unsupported day of week: [7]."}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- records that cannot be sent --------------------------------------------------

TEST(CommonDataTest, RecordsThatCannotBeSent) {
    // Both ToDto overloads refuse a null pointer and name the record type in the message.
    EXPECT_EQ(ErrorOf([] { CBackupJobDataConv::ToDto(std::shared_ptr<SBackupJobCommonData>()); }),
              "Pointer to SBackupJobCommonData shouldn't be null.");
    EXPECT_EQ(ErrorOf([] { CBackupJobDataConv::ToDto(std::shared_ptr<SBackupJobShortInfo>()); }),
              "Pointer to SBackupJobShortInfo shouldn't be null.");

    auto job = samples::FullFileLevelJob();
    // A default-constructed yearly GFS part cannot be written; the message shows the month value
    // it holds.
    job->gfsConfig.gfsYearlyInfo = std::make_shared<SGfsYearlyInfo>();
    EXPECT_EQ(MessageOf([&] { Write(job); }), "Unsupported month: [13].");

    job = samples::FullFileLevelJob();
    // A value-initialized repository type (0) is not a writable type.
    job->repositoryData->type = EBackupRepositoryType{};
    EXPECT_EQ(MessageOf([&] { Write(job); }), "Unsupported repository type: [0].");

    job = samples::FullFileLevelJob();
    // 2 is not a writable job mode.
    job->shortInfo.mode = static_cast<EBackupJobMode>(2);
    EXPECT_EQ(MessageOf([&] { Write(job); }), "Unsupported Backup job mode: [2].");
}

// A text with a NUL character would reach the backup agent cut short (another path,
// another password): it is refused, and the error does not carry the text.
TEST(CommonDataTest, TextsWithNulAreRefused) {
    // Nine bytes with an embedded NUL; the text before the NUL is "pass", which the error must not
    // contain.
    const std::string secret = std::string("pass\0word", 9);
    // Each change puts the text into a different member: the name, the password, a script, an
    // appended indexing folder, an appended include dir, and the repository location.
    const std::vector<std::function<void(SFileLevelBackupJobData&)>> changes = {
        [&](SFileLevelBackupJobData& j) { j.shortInfo.name = secret; },
        [&](SFileLevelBackupJobData& j) { j.encryption->password = std::make_shared<std::string>(secret); },
        [&](SFileLevelBackupJobData& j) { j.scripts.preJobScript = secret; },
        [&](SFileLevelBackupJobData& j) { j.indexing.folders.push_back(secret); },
        [&](SFileLevelBackupJobData& j) { j.objectsForBackup.includeDirs->push_back(secret); },
        [&](SFileLevelBackupJobData& j) { j.repositoryData->location = secret; },
    };
    for (std::size_t i = 0; i < changes.size(); ++i) {
        // A fresh sample on each pass, so only one member holds the NUL text.
        auto job = samples::FullFileLevelJob();
        changes[i](*job);
        try {
            Write(job);
            // Non-fatal, so the remaining changes are still checked after one is wrongly accepted.
            ADD_FAILURE() << "change " << i << " was sent";
        } catch (const std::invalid_argument& e) {
            // The message must not include the text, not even its part before the NUL; exceptions
            // of any other type escape this catch and fail the test.
            EXPECT_EQ(std::string(e.what()).find("pass"), std::string::npos) << e.what();
        }
    }
}

}  // namespace
}  // namespace backup_job_conversion_test
}  // namespace agentclientlib::internal

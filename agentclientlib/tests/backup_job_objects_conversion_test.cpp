// What the job kinds back up, against their JSON: volume objects and their kinds,
// resolved objects, application-aware processing with its credentials, and the
// file-level lists (absent versus empty).

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "internal/dto/DtoMapping.h"
#include "scopes/backupJob/fileLevel/FileLevelBackupJobDataConv.h"
#include "scopes/backupJob/volumeLevel/VolumeLevelBackupJobDataConv.h"
#include "support/BackupJobSamples.h"

namespace agentclientlib::internal {
namespace backup_job_objects_conversion_test {
namespace {

namespace samples = agentclientlib::testing;
using Conv = CVolumeLevelBackupJobDataConv;
using samples::ErrorOf;
using samples::MessageOf;
using samples::ReadVolumeLevel;
using samples::Write;

using Json = nlohmann::ordered_json;

// The full volume-level job with one part replaced (nullptr: JSON null; "absent": removed).
std::string VolumeJobWith(const char* pointer, const nlohmann::json& value) {
    // Each call parses a fresh copy of the full sample, so no edit leaks into another case.
    // ordered_json keeps the sample's member order, so the dumped text keeps it too.
    auto json = Json::parse(samples::FullVolumeLevelJobJson());
    // The pointer is split into parent and last token only for removal. Assigning through
    // json[where] creates any missing members on the way.
    const Json::json_pointer where(pointer);
    // The string "absent" is a sentinel compared against value, so no case can set a member to
    // that literal text. nullptr becomes JSON null and is assigned, not removed.
    if (value == "absent") {
        // Removal erases by key from the parent, so "absent" works on object members. It cannot
        // target an element of an array.
        json[where.parent_pointer()].erase(where.back());
    } else {
        json[where] = value;
    }
    return json.dump();
}

// The part of the job written back from what was read.
std::string WrittenBack(const std::string& json, const char* pointer) {
    // The job is read, written, re-parsed and cut at the pointer, and the part is dumped as
    // compact text. For example, an empty list comes back as "[]" and a missing aapInfo as "null".
    return Json::parse(Write(ReadVolumeLevel(json)))[Json::json_pointer(pointer)].dump();
}

// ---- volume objects and their kinds ------------------------------------------------

TEST(VolumeObjectsConversionTest, ObjectKindsFailWithTheirOwnTexts) {
    // The error text is the message, then "--tr:" trace lines, then "--tr:in " location lines.
    // Cutting at the first location line compares only the message and its conversion trace.
    const std::string numberMember =
        ErrorOf([] { ReadVolumeLevel(VolumeJobWith("/objectsForBackup/objects/1/objType", "_number")); });
    EXPECT_EQ(numberMember.substr(0, numberMember.find("\n--tr:in ")),
              "Unsupported volume type: [5].\n--tr:Failed to convert volume type [5] from DTO to inner type.");
    // The location part is checked only for the presence of the function name and the source path,
    // since its other content is not pinned.
    EXPECT_NE(numberMember.find("FromDtoVolumeBackupObjectType"), std::string::npos) << numberMember;
    EXPECT_NE(numberMember.find("backupJob/volumeLevel/VolumeLevelBackupJobDataConv"), std::string::npos);

    // A null kind gives the null-DTO message, and the trace shows "<null>" where a number would
    // stand.
    const std::string null =
        ErrorOf([] { ReadVolumeLevel(VolumeJobWith("/objectsForBackup/objects/0/objType", nullptr)); });
    EXPECT_EQ(null.substr(0, null.find("\n--tr:in ")),
              "DTO shouldn't be null.\n--tr:Failed to convert volume type [<null>] from DTO to inner type.");

    // 7 and -1 are values ToDtoVolumeBackupObjectType refuses. Writing object 3 with each fails,
    // echoes the number and names the "inner to DTO" direction.
    for (const int value : {7, -1}) {
        auto job = samples::FullVolumeLevelJob();
        // The cast puts a value with no named member into the record; only the writer meets such a
        // value.
        job->objectsForBackup.objects[3].objType = static_cast<EVolumeBackupObjectType>(value);
        const std::string text = ErrorOf([&] { Write(job); });
        const std::string n = std::to_string(value);
        EXPECT_EQ(text.substr(0, text.find("\n--tr:in ")), "Unsupported volume type: [" + n +
                                                               "].\n--tr:Failed to convert volume type [" + n +
                                                               "] from inner to DTO type.");
        EXPECT_NE(text.find("ToDtoVolumeBackupObjectType"), std::string::npos) << text;
    }
}

TEST(VolumeObjectsConversionTest, ObjectListAbsentEmptyAndBroken) {
    // A null list, a removed list and an empty list all read as empty and all write back as "[]",
    // so an absent list is never reproduced.
    for (const auto& objects : {nlohmann::json(nullptr), nlohmann::json("absent"), nlohmann::json::array()}) {
        const auto job = ReadVolumeLevel(VolumeJobWith("/objectsForBackup/objects", objects));
        EXPECT_TRUE(job->objectsForBackup.objects.empty()) << objects;
        EXPECT_EQ(WrittenBack(VolumeJobWith("/objectsForBackup/objects", objects), "/objectsForBackup/objects"), "[]");
    }
    // A null element inside the list fails instead of being skipped, and an element whose object
    // is null fails with the string message.
    EXPECT_EQ(ErrorOf([] { ReadVolumeLevel(VolumeJobWith("/objectsForBackup/objects/2", nullptr)); }),
              "Pointer to CVolumeBackupObjectInfoDto shouldn't be null.");
    EXPECT_EQ(ErrorOf([] { ReadVolumeLevel(VolumeJobWith("/objectsForBackup/objects/2/object", nullptr)); }),
              "Can't get value from null-pointer to DTO String.");
    // Unlike the list inside it, the whole set being null is a failure.
    EXPECT_EQ(ErrorOf([] { ReadVolumeLevel(VolumeJobWith("/objectsForBackup", nullptr)); }),
              "Pointer to CVolumeBackupObjectsSetInfoDto shouldn't be null.");
    // shouldBackupEntireMachine reads false when null and when removed.
    EXPECT_FALSE(ReadVolumeLevel(VolumeJobWith("/objectsForBackup/shouldBackupEntireMachine", nullptr))
                     ->objectsForBackup.shouldBackupEntireMachine);
    EXPECT_FALSE(ReadVolumeLevel(VolumeJobWith("/objectsForBackup/shouldBackupEntireMachine", "absent"))
                     ->objectsForBackup.shouldBackupEntireMachine);
}

TEST(VolumeObjectsConversionTest, ResolvedObjects) {
    // This reads a bare resolved-object body directly, not through a job.
    const auto read = [](const std::string& json) {
        return Conv::FromDtoResolvedObjectInfo(dto::Deserialize<dto::Object<dto::CResolvedObjectInfoDto>>(json));
    };
    const std::string json =
        R"j({"sourceInput":"/mnt/data","displayName":"data (ext4)","resolveDetails":"","objectType":"MountPoint"})j";
    const auto resolved = read(json);
    EXPECT_EQ(resolved.sourceInput, "/mnt/data");
    EXPECT_EQ(resolved.displayName, "data (ext4)");
    EXPECT_EQ(resolved.resolveDetails, "");
    EXPECT_EQ(resolved.objectType, EVolumeBackupObjectType::MountPoint);
    EXPECT_EQ(dto::Serialize(Conv::ToDtoResolvedObjectInfo(resolved)), json);
    EXPECT_EQ(ErrorOf([] { Conv::FromDtoResolvedObjectInfo(nullptr); }),
              "Pointer to CResolvedObjectInfoDto shouldn't be null.");
    // Leaving resolveDetails out fails, so the member is required even though an empty value is
    // accepted.
    EXPECT_EQ(ErrorOf([&] { read(R"({"sourceInput":"x","displayName":"y","objectType":"DiskVolume"})"); }),
              "Can't get value from null-pointer to DTO String.");
    // The kind travels under "objectType" here; "objType" is no key of this object.
    EXPECT_EQ(MessageOf([&] {
                  read(R"({"sourceInput":"x","displayName":"y","resolveDetails":"z","objType":"DiskVolume"})");
              }),
              "DTO shouldn't be null.");
}

// ---- application-aware processing ----------------------------------------------------

TEST(AapConversionTest, OnlyTheConfiguredDatabasesAreSet) {
    // A null aapInfo reads as an empty pointer and writes back as "null".
    EXPECT_FALSE(ReadVolumeLevel(VolumeJobWith("/aapInfo", nullptr))->aapInfo);
    EXPECT_EQ(WrittenBack(VolumeJobWith("/aapInfo", nullptr), "/aapInfo"), "null");
    // aapInfo is rebuilt with only the MySQL part copied from the sample. The Oracle and
    // PostgreSQL parts are left out, so they read empty.
    const auto job = ReadVolumeLevel(VolumeJobWith(
        "/aapInfo", Json{{"mySQLInfo", Json::parse(samples::FullVolumeLevelJobJson())["aapInfo"]["mySQLInfo"]}}));
    ASSERT_TRUE(job->aapInfo);
    EXPECT_FALSE(job->aapInfo->oracleInfo);
    EXPECT_TRUE(job->aapInfo->mySQLInfo);
    EXPECT_FALSE(job->aapInfo->postgreSQLInfo);
}

// Each row is one case: the pointer and value are put into the full sample, then either the
// message is expected or, when the message is null, check runs on the read aapInfo.
struct SAapRow {
    const char* name;
    const char* pointer;
    nlohmann::json value;
    const char* message;  // null: reads, and `check` holds
    std::function<void(const SAapInfo&)> check;
};

// This gives gtest the row name in its output instead of a byte dump of the row.
void PrintTo(const SAapRow& row, std::ostream* os) { *os << row.name; }

class AapRuleTest : public ::testing::TestWithParam<SAapRow> {};

TEST_P(AapRuleTest, ReadsOrFails) {
    const auto& row = GetParam();
    const std::string json = VolumeJobWith(row.pointer, row.value);
    // Rows that read must still produce an aapInfo before check can dereference it.
    if (row.message) {
        EXPECT_EQ(MessageOf([&] { ReadVolumeLevel(json); }), row.message);
    } else {
        const auto job = ReadVolumeLevel(json);
        ASSERT_TRUE(job->aapInfo);
        row.check(*job->aapInfo);
    }
}

// The failing rows show the required parts: truncationConfig, the null credential flag,
// processingType, MySQL credentials, passwordFilePath, login and a removed domain. An absent
// credential flag reads false, null sizes read 0, and a removed password stays empty. The last
// argument names each generated test after its row.
INSTANTIATE_TEST_SUITE_P(
    Aap, AapRuleTest,
    ::testing::Values(
        SAapRow{"oracle_without_truncation", "/aapInfo/oracleInfo/truncationConfig", nullptr,
                "Pointer to COracleArchivedLogsTruncationConfigDto shouldn't be null.", nullptr},
        SAapRow{"oracle_null_credential_flag", "/aapInfo/oracleInfo/useOracleCredential", nullptr,
                "Can't get value from null-pointer to DTO Boolean.", nullptr},
        SAapRow{"oracle_absent_credential_flag", "/aapInfo/oracleInfo/useOracleCredential", "absent", nullptr,
                [](const SAapInfo& aap) { EXPECT_FALSE(aap.oracleInfo->useOracleCredential); }},
        SAapRow{"oracle_null_sizes", "/aapInfo/oracleInfo/truncationConfig",
                Json{{"truncationMode", "ByAge"}, {"sizeGB", nullptr}, {"lifetimeHours", nullptr}}, nullptr,
                [](const SAapInfo& aap) {
                    EXPECT_EQ(aap.oracleInfo->truncationConfig.truncationMode, EArchivedLogsTruncationMode::ByAge);
                    EXPECT_EQ(aap.oracleInfo->truncationConfig.sizeGB, 0u);
                    EXPECT_EQ(aap.oracleInfo->truncationConfig.lifetimeHours, 0u);
                }},
        SAapRow{"oracle_null_processing", "/aapInfo/oracleInfo/processingType", nullptr, "DTO shouldn't be null.",
                nullptr},
        SAapRow{"mysql_without_credentials", "/aapInfo/mySQLInfo/credentials", nullptr,
                "Pointer to CAapCredentialsDto shouldn't be null.", nullptr},
        SAapRow{"mysql_without_password_file", "/aapInfo/mySQLInfo/passwordFilePath", nullptr,
                "Can't get value from null-pointer to DTO String.", nullptr},
        SAapRow{"mysql_auth_number_member", "/aapInfo/mySQLInfo/authType", "_number",
                "Unsupported MySQL auth type: [2].", nullptr},
        SAapRow{"credentials_without_login", "/aapInfo/postgreSQLInfo/credentials/login", nullptr,
                "Can't get value from null-pointer to DTO String.", nullptr},
        SAapRow{"credentials_without_domain", "/aapInfo/oracleInfo/credentials/domain", "absent",
                "Can't get value from null-pointer to DTO String.", nullptr},
        SAapRow{"credentials_without_password", "/aapInfo/oracleInfo/credentials/password", "absent", nullptr,
                [](const SAapInfo& aap) { EXPECT_FALSE(aap.oracleInfo->credentials.password); }}),
    [](const auto& info) { return std::string(info.param.name); });

// "Peer" is accepted only as a PostgreSQL auth type. Put in the MySQL member, the whole body fails
// with ParsingError instead of a conversion message.
TEST(AapConversionTest, PeerIsOnlyAPostgreSqlAuthentication) {
    EXPECT_EQ(
        ReadVolumeLevel(VolumeJobWith("/aapInfo/postgreSQLInfo/authType", "Peer"))->aapInfo->postgreSQLInfo->authType,
        EPostgreSQLAuthType::Peer);
    EXPECT_THROW(ReadVolumeLevel(VolumeJobWith("/aapInfo/mySQLInfo/authType", "Peer")), dto::ParsingError);
}

// A removed password reads empty and is written back as an explicit null, while login and domain
// keep the sample's values.
TEST(AapConversionTest, AbsentPasswordIsWrittenBackAsNull) {
    const std::string json = VolumeJobWith("/aapInfo/oracleInfo/credentials/password", "absent");
    EXPECT_EQ(WrittenBack(json, "/aapInfo/oracleInfo/credentials"),
              R"({"login":"sys","domain":"ORCL","password":null})");
}

// ---- file-level lists and user profiles -------------------------------------------

TEST(FileObjectsConversionTest, AbsentAndEmptyListsStayApart) {
    // For each file-level list, null reads as an empty optional, [] reads as a present empty
    // vector, and a null element inside a list reads as "".
    const auto info =
        CFileLevelBackupJobDataConv::FromDtoObjectsInfo(dto::Deserialize<dto::Object<dto::CFileBackupObjectsInfoDto>>(
            R"({"includeDirs":null,"excludeDirs":[],"includeMasks":[null,"*.txt"]})"));
    EXPECT_FALSE(info.includeDirs);
    ASSERT_TRUE(info.excludeDirs);
    EXPECT_TRUE(info.excludeDirs->empty());
    ASSERT_TRUE(info.includeMasks);
    EXPECT_EQ(*info.includeMasks, (std::vector<std::string>{"", "*.txt"}));
    EXPECT_FALSE(info.excludeMasks);
    // Writing back keeps null and [] apart, but the null element returns as "", so this round trip
    // is not exact.
    EXPECT_EQ(dto::Serialize(CFileLevelBackupJobDataConv::ToDtoObjectsInfo(info)),
              R"({"includeDirs":null,"excludeDirs":[],"includeMasks":["","*.txt"],"excludeMasks":null})");
    // A default record writes all four lists as null.
    EXPECT_EQ(dto::Serialize(CFileLevelBackupJobDataConv::ToDtoObjectsInfo(SFileBackupObjectsInfo())),
              R"({"includeDirs":null,"excludeDirs":null,"includeMasks":null,"excludeMasks":null})");
    EXPECT_EQ(ErrorOf([] { CFileLevelBackupJobDataConv::FromDtoObjectsInfo(nullptr); }),
              "Pointer to CFileBackupObjectsInfoDto shouldn't be null.");
}

TEST(FileObjectsConversionTest, UserProfilesFlagReadsFalseWhenNull) {
    // A null elementsMask reads 0 and a null flag reads false.
    const auto read = CFileLevelBackupJobDataConv::FromDtoUserProfilesObjectInfo(
        dto::Deserialize<dto::Object<dto::CFileBackupUserProfilesObjectInfoDto>>(
            R"({"elementsMask":null,"isNetworkAccountsExcluded":null})"));
    ASSERT_TRUE(read);
    EXPECT_EQ(read->elementsMask, 0u);
    EXPECT_FALSE(read->isNetworkAccountsExcluded);
    // A default record writes the flag as true, and an absent flag also reads true, so null and
    // absent give different results.
    EXPECT_EQ(dto::Serialize(CFileLevelBackupJobDataConv::ToDtoUserProfilesObjectInfo(
                  std::make_shared<SFileBackupUserProfilesObjectInfo>())),
              R"({"elementsMask":0,"isNetworkAccountsExcluded":true})");
    const auto absent = CFileLevelBackupJobDataConv::FromDtoUserProfilesObjectInfo(
        dto::Deserialize<dto::Object<dto::CFileBackupUserProfilesObjectInfoDto>>(R"({"elementsMask":1022})"));
    EXPECT_EQ(absent->elementsMask, 1022u);
    EXPECT_TRUE(absent->isNetworkAccountsExcluded);
    // A null input gives a null result in both directions and does not throw, unlike
    // FromDtoObjectsInfo.
    EXPECT_FALSE(CFileLevelBackupJobDataConv::FromDtoUserProfilesObjectInfo(nullptr));
    EXPECT_FALSE(CFileLevelBackupJobDataConv::ToDtoUserProfilesObjectInfo(nullptr));
}

}  // namespace
}  // namespace backup_job_objects_conversion_test
}  // namespace agentclientlib::internal

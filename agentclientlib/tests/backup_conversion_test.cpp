// Backup records against their JSON: what each key (absent, null, set) reads as, the
// exact failures, the written form with its key order, and 64-bit times at their limits.

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <ostream>
#include <stdexcept>
#include <string>

#include "internal/DataConvHelpers.h"
#include "scopes/backup/BackupDataConv.h"
#include "support/ConversionCheck.h"

namespace agentclientlib::internal {
namespace backup_conversion_test {
namespace {

using testing::ExpectFailure;

// The nil UUID in its braced text form: an absent or null id reads as it, and a default record
// writes it.
constexpr const char* kNil = "{00000000-0000-0000-0000-000000000000}";
// The three 64-bit numbers a record needs. Every row meant to succeed includes them, because
// omitting or nulling any one of them makes reading fail with kNullValue.
constexpr const char* kTimes = R"("creationTimeUtc":1,"metaVersion":2,"metaUpdateTimeUtc":3)";

// Every key is set away from its default and appears in the exact order the writer emits, so
// FullRecordBothWays can compare text byte for byte. The times sit at the int64 limits and
// targetType at the int32 minimum, and the escaped quotes in jobName check escaping in both
// directions.
const std::string kFullJson =
    R"({"id":{"uuidStr":"{11111111-2222-4333-8444-555555555555}"},"metaFilename":"meta.vbm",)"
    R"("inRepoDirPath":"Job 1/","inRepoMetaFilepath":"Job 1/meta.vbm",)"
    R"("repoId":{"uuidStr":"{22222222-2222-4333-8444-555555555555}"},)"
    R"("jobId":{"uuidStr":"{33333333-2222-4333-8444-555555555555}"},"jobName":"Job \"1\"","policyTag":"gold",)"
    R"("policyName":"Gold","encryptionState":"Decrypted","creationTimeUtc":-9223372036854775808,)"
    R"("backupGroupId":{"uuidStr":"{44444444-2222-4333-8444-555555555555}"},"metaVersion":9223372036854775807,)"
    R"("metaUpdateTimeUtc":4102444800,"targetType":-2147483648})";

// Parsing happens before conversion. Malformed or out-of-range numbers therefore throw
// dto::ParsingError here, before FromDto can report a missing field.
std::shared_ptr<SBackupData> Read(const std::string& json) {
    return CBackupDataConv::FromDto(dto::Deserialize<dto::Object<dto::CBackupDto>>(json));
}

// The inverse path: the record becomes a DTO, which is then serialized to compact JSON text.
std::string Write(const std::shared_ptr<SBackupData>& data) { return dto::Serialize(CBackupDataConv::ToDto(data)); }

using SReadRow = testing::SReadRow<SBackupData>;

// A row carries either a check to run on the record it reads, or the expected message and trace
// when reading must fail; CheckRead chooses between the two.
class BackupReadTest : public ::testing::TestWithParam<SReadRow> {};

TEST_P(BackupReadTest, Reads) { testing::CheckRead(GetParam(), &Read); }

// Raised when a required number (creationTimeUtc, metaVersion, metaUpdateTimeUtc) is absent or
// null.
constexpr const char* kNullValue = "Can't get value from nullptr pointer";
// A null state is shown in the trace as <null>, not as a number.
constexpr const char* kStateNullTrace =
    "--tr:Failed to convert DB backup encryption state [<null>] from DTO to inner type.";

// The failure rows fix the conversion order. With a null state and no times, the state error wins,
// and a bad jobId wins over a null state, so ids are converted before the state and the state
// before the times. A bad UUID text is reported by its length only, and a null uuidStr as [].
INSTANTIATE_TEST_SUITE_P(
    Keys, BackupReadTest,
    ::testing::Values(
        SReadRow{"OnlyTimesGiveDefaults", std::string("{") + kTimes + "}",
                 [](const SBackupData& d) {
                     // With only the times given, ids read as nil, texts as empty, state as
                     // Unencrypted, and targetType as an empty optional rather than zero.
                     EXPECT_EQ(d.id.ToStr(), kNil);
                     EXPECT_EQ(d.repoId.ToStr(), kNil);
                     EXPECT_EQ(d.jobId.ToStr(), kNil);
                     EXPECT_EQ(d.backupGroupId.ToStr(), kNil);
                     EXPECT_EQ(d.metaFilename, "");
                     EXPECT_EQ(d.inRepoDirPath, "");
                     EXPECT_EQ(d.inRepoMetaFilepath, "");
                     EXPECT_EQ(d.jobName, "");
                     EXPECT_EQ(d.policyTag, "");
                     EXPECT_EQ(d.policyName, "");
                     EXPECT_EQ(d.encryptionState, EDbBackupEncryptionState::Unencrypted);
                     EXPECT_EQ(d.creationTimeUtc, 1);
                     EXPECT_EQ(d.metaVersion, 2);
                     EXPECT_EQ(d.metaUpdateTimeUtc, 3);
                     EXPECT_FALSE(d.targetType);
                 }},
        SReadRow{"NullTextsAndIdsAreEmpty",
                 std::string(R"({"id":null,"repoId":null,"jobName":null,"policyTag":null,"metaFilename":null,)") +
                     kTimes + "}",
                 [](const SBackupData& d) {
                     // Null reads exactly like absent for ids and texts: it gives defaults, not a
                     // failure.
                     EXPECT_EQ(d.id.ToStr(), kNil);
                     EXPECT_EQ(d.repoId.ToStr(), kNil);
                     EXPECT_EQ(d.jobName, "");
                     EXPECT_EQ(d.policyTag, "");
                     EXPECT_EQ(d.metaFilename, "");
                 }},
        SReadRow{"EncryptedState", std::string(R"({"encryptionState":"Encrypted",)") + kTimes + "}",
                 [](const SBackupData& d) { EXPECT_EQ(d.encryptionState, EDbBackupEncryptionState::Encrypted); }},
        SReadRow{"DecryptedState", std::string(R"({"encryptionState":"Decrypted",)") + kTimes + "}",
                 [](const SBackupData& d) { EXPECT_EQ(static_cast<int>(d.encryptionState), 2); }},
        SReadRow{"TargetTypeZeroIsSet", std::string(R"({"targetType":0,)") + kTimes + "}",
                 [](const SBackupData& d) {
                     // A zero targetType must still be present, since the optional separates a
                     // sent 0 from an absent value; ASSERT stops the test before the dereference
                     // if it is empty.
                     ASSERT_TRUE(d.targetType);
                     EXPECT_EQ(*d.targetType, 0);
                 }},
        SReadRow{"TargetTypeNullIsEmpty", std::string(R"({"targetType":null,)") + kTimes + "}",
                 [](const SBackupData& d) { EXPECT_FALSE(d.targetType); }},
        SReadRow{"TargetTypeMaximum", std::string(R"({"targetType":2147483647,)") + kTimes + "}",
                 [](const SBackupData& d) {
                     // The int32 maximum fits; one past it fails at parsing, as
                     // NumbersOutOfRangeFailTheWholeAnswer shows.
                     ASSERT_TRUE(d.targetType);
                     EXPECT_EQ(*d.targetType, std::numeric_limits<std::int32_t>::max());
                 }},
        SReadRow{"NullStateFails", std::string(R"({"encryptionState":null,)") + kTimes + "}", nullptr,
                 "DTO shouldn't be null.", kStateNullTrace},
        SReadRow{"NumberMemberStateFails", std::string(R"({"encryptionState":"_number",)") + kTimes + "}", nullptr,
                 "Unsupported DB backup encryption state: [3].",
                 "--tr:Failed to convert DB backup encryption state [3] from DTO to inner type."},
        SReadRow{"AbsentCreationTimeFails", R"({"metaVersion":2,"metaUpdateTimeUtc":3})", nullptr, kNullValue},
        SReadRow{"NullCreationTimeFails", R"({"creationTimeUtc":null,"metaVersion":2,"metaUpdateTimeUtc":3})", nullptr,
                 kNullValue},
        SReadRow{"AbsentMetaVersionFails", R"({"creationTimeUtc":1,"metaUpdateTimeUtc":3})", nullptr, kNullValue},
        SReadRow{"NullMetaUpdateTimeFails", R"({"creationTimeUtc":1,"metaVersion":2,"metaUpdateTimeUtc":null})",
                 nullptr, kNullValue},
        SReadRow{"StateBeforeTimes", R"({"encryptionState":null})", nullptr, "DTO shouldn't be null.", kStateNullTrace},
        SReadRow{"IdBeforeState", R"({"encryptionState":null,"jobId":{"uuidStr":"job"}})", nullptr,
                 "Failed to convert [a text of 3 bytes] to UUID.", "--tr:Failed to convert string to UUID."},
        SReadRow{"NullIdTextFails", std::string(R"({"backupGroupId":{"uuidStr":null},)") + kTimes + "}", nullptr,
                 "Failed to convert [] to UUID.", "--tr:Failed to convert string to UUID."}),
    [](const auto& info) { return std::string(info.param.name); });

// Reads every field, then writes the record back; the text comparison also pins key order and
// number formatting.
TEST(BackupConversion, FullRecordBothWays) {
    const auto data = Read(kFullJson);
    ASSERT_TRUE(data);
    EXPECT_EQ(data->id.ToStr(), "{11111111-2222-4333-8444-555555555555}");
    EXPECT_EQ(data->metaFilename, "meta.vbm");
    EXPECT_EQ(data->inRepoDirPath, "Job 1/");
    EXPECT_EQ(data->inRepoMetaFilepath, "Job 1/meta.vbm");
    EXPECT_EQ(data->repoId.ToStr(), "{22222222-2222-4333-8444-555555555555}");
    EXPECT_EQ(data->jobId.ToStr(), "{33333333-2222-4333-8444-555555555555}");
    EXPECT_EQ(data->jobName, "Job \"1\"");
    EXPECT_EQ(data->policyTag, "gold");
    EXPECT_EQ(data->policyName, "Gold");
    EXPECT_EQ(data->encryptionState, EDbBackupEncryptionState::Decrypted);
    // The literal -9223372036854775808 must land exactly on the int64 minimum, without overflow or
    // a detour through a floating type.
    EXPECT_EQ(data->creationTimeUtc, std::numeric_limits<std::int64_t>::min());
    EXPECT_EQ(data->backupGroupId.ToStr(), "{44444444-2222-4333-8444-555555555555}");
    EXPECT_EQ(data->metaVersion, std::numeric_limits<std::int64_t>::max());
    EXPECT_EQ(data->metaUpdateTimeUtc, 4102444800);  // beyond 2038
    ASSERT_TRUE(data->targetType);
    EXPECT_EQ(*data->targetType, std::numeric_limits<std::int32_t>::min());
    // Output must equal the input character for character: the same key order, the same escaping
    // of jobName, and integers written in full.
    EXPECT_EQ(Write(data), kFullJson);
}

// A default record writes every key: braced nil ids, empty texts, Unencrypted, zeros, and
// targetType as an explicit null rather than leaving it out.
TEST(BackupConversion, NewRecordWritesBracedNilIdsAndNullTargetType) {
    EXPECT_EQ(Write(std::make_shared<SBackupData>()),
              R"({"id":{"uuidStr":"{00000000-0000-0000-0000-000000000000}"},"metaFilename":"","inRepoDirPath":"",)"
              R"("inRepoMetaFilepath":"","repoId":{"uuidStr":"{00000000-0000-0000-0000-000000000000}"},)"
              R"("jobId":{"uuidStr":"{00000000-0000-0000-0000-000000000000}"},"jobName":"","policyTag":"",)"
              R"("policyName":"","encryptionState":"Unencrypted","creationTimeUtc":0,)"
              R"("backupGroupId":{"uuidStr":"{00000000-0000-0000-0000-000000000000}"},"metaVersion":0,)"
              R"("metaUpdateTimeUtc":0,"targetType":null})");
    // A null pointer passes through in both directions as null, without throwing.
    EXPECT_EQ(CBackupDataConv::ToDto(nullptr), nullptr);
    EXPECT_EQ(CBackupDataConv::FromDto(nullptr), nullptr);
}

TEST(BackupConversion, NumbersOutOfRangeFailTheWholeAnswer) {
    for (const std::string& field :
         {std::string(R"("creationTimeUtc":9223372036854775808)"), std::string(R"("metaVersion":-9223372036854775809)"),
          std::string(R"("targetType":2147483648)"), std::string(R"("targetType":1.0)"),
          std::string(R"("metaUpdateTimeUtc":"3")")}) {
        // Each field lies outside its type: one past the int64 maximum, one below the int64
        // minimum, one past the int32 maximum, a float for an integer, and a string for a number.
        // Each throws ParsingError, even though the times this object lacks would otherwise fail
        // later.
        EXPECT_THROW(Read("{" + field + "}"), dto::ParsingError) << field;
    }
}

TEST(BackupConversion, WritingRefusesWhatTheAgentCannotTake) {
    auto data = Read(kFullJson);
    // 3 is not a named state, so writing fails; the trace names the inner-to-DTO direction, unlike
    // the read-side trace.
    data->encryptionState = static_cast<EDbBackupEncryptionState>(3);
    ExpectFailure([&] { Write(data); }, "Unsupported DB backup encryption state: [3].",
                  "--tr:Failed to convert DB backup encryption state [3] from inner to DTO type.");
    // Read again so that only the next change differs from the full record.
    data = Read(kFullJson);
    // The length-taking constructor keeps the embedded NUL; writing rejects such text with
    // std::invalid_argument.
    data->policyTag = std::string("go\0ld", 5);
    EXPECT_THROW(Write(data), std::invalid_argument);
}

TEST(BackupConversion, ListKeepsNullElementsAndFailsAsAWholeOnABadOne) {
    const std::string good = std::string("{") + kTimes + "}";
    // The second element is JSON null and becomes a null DTO pointer.
    const auto list = dto::Deserialize<dto::Vector<dto::Object<dto::CBackupDto>>>("[" + good + ",null]");
    // FromDtoList converts element by element; a null element stays a null record in its place, so
    // indices match the input.
    const auto records = FromDtoList(list, &CBackupDataConv::FromDto);
    ASSERT_EQ(records.size(), 2u);
    EXPECT_TRUE(records[0]);
    EXPECT_FALSE(records[1]);

    // The second object lacks metaVersion.
    const auto bad = dto::Deserialize<dto::Vector<dto::Object<dto::CBackupDto>>>(
        "[" + good + R"(,{"creationTimeUtc":1,"metaUpdateTimeUtc":3}])");
    // One bad element fails the whole list with the plain null-value message, and no trace is
    // checked; no partial list is returned.
    ExpectFailure([&] { FromDtoList(bad, &CBackupDataConv::FromDto); }, kNullValue, nullptr);
}

}  // namespace
}  // namespace backup_conversion_test
}  // namespace agentclientlib::internal

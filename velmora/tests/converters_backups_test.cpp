// Backups, OIBs, restore OIBs and the owner from the REST library's records to the management
// agent's messages: field tables, the enum tables with the values they refuse, sizes, times and
// identifiers at their limits.

#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <ostream>
#include <stdexcept>
#include <string>

#include <fmt/format.h>
#include <gtest/gtest.h>

#include "backup_client/converters/backup_converters.h"
#include "support/converter_testing.h"
#include "support/rest_answers.h"

namespace velmora::backup_client {
namespace {

namespace pb = agent::DTO::Backup;
using agentclientlib::CUuid;
using agentclientlib::EOwnershipMode;
using agentclientlib::EOwnershipType;
using agentclientlib::EPointAlgorithm;
using testing_support::ErrorOf;
using testing_support::FromText;
using testing_support::IdText;

// Builds a CUuid from the braced text that testing_support::BracedId gives for n. A test can then
// set record ids by small numbers and match them against IdText(n) in the expected message text.
CUuid Id(int n) { return CUuid::FromStr(testing_support::BracedId(n)); }

// These are the earliest and latest seconds the time conversion keeps. The LargestSeconds and
// SmallestSeconds cases below expect out-of-range input to land on these two values.
constexpr std::int64_t kYearOne = -62135596800;      // 0001-01-01T00:00:00Z
constexpr std::int64_t kYear9999End = 253402300799;  // 9999-12-31T23:59:59Z

// Only the six fields set below are given. The expected text has no oibs entries, so the
// comparison also checks that converting a backup record adds none.
TEST(BackupConversionTest, RecordBecomesMessageWithoutOibs) {
    agentclientlib::SBackupData backup;
    backup.id = Id(1);
    backup.repoId = Id(2);
    backup.jobId = Id(3);
    backup.jobName = "daily";
    backup.encryptionState = agentclientlib::EDbBackupEncryptionState::Decrypted;
    backup.creationTimeUtc = 1700000000;
    // Both sides are compared as ShortDebugString text. Any field whose printed value differs, or
    // that is printed on one side only, fails the test.
    const auto expected = FromText<pb::BackupInfo>(fmt::format(
        R"(id {{ value: "{}" }} job_id {{ value: "{}" }} job_name: "daily" creation_time {{ seconds: 1700000000 }}
         respository_id {{ value: "{}" }} encryption_state: BES_DECRYPTED)",
        IdText(1), IdText(3), IdText(2)));
    EXPECT_EQ(ConvertBackupInfoFromBackup(backup).ShortDebugString(), expected.ShortDebugString());
}

// A default SBackupData still gives a message with the id and creation_time sub-messages present.
// They hold the nil GUID text and a zero Timestamp rather than being left absent.
TEST(BackupConversionTest, NilIdentifiersAndTheEpochAreStillSet) {
    const auto info = ConvertBackupInfoFromBackup(agentclientlib::SBackupData());
    ASSERT_TRUE(info.has_id());
    EXPECT_EQ(info.id().value(), "00000000-0000-0000-0000-000000000000");
    ASSERT_TRUE(info.has_creation_time());
    EXPECT_EQ(info.creation_time().seconds(), 0);
    EXPECT_EQ(info.creation_time().nanos(), 0);
    EXPECT_TRUE(info.oibs().empty());
}

// The number is cast into the enum unchecked. The conversion is expected to pass it through as the
// message's enum number without throwing.
TEST(BackupConversionTest, AnEncryptionStateOutsideTheEnumPassesByNumber) {
    agentclientlib::SBackupData backup;
    backup.encryptionState = static_cast<agentclientlib::EDbBackupEncryptionState>(7);
    EXPECT_EQ(static_cast<int>(ConvertBackupInfoFromBackup(backup).encryption_state()), 7);
}

// One row of the time table: the seconds put into creationTimeUtc and the seconds expected in the
// message. The name becomes the test's parameter suffix.
struct TimeCase {
    const char* name;
    std::int64_t seconds;
    std::int64_t expected;

    // PrintTo lets gtest show a failing case by its name instead of dumping the struct's bytes.
    friend void PrintTo(const TimeCase& c, std::ostream* out) { *out << c.name; }
};

class BackupTimeTest : public ::testing::TestWithParam<TimeCase> {};

// In every row the nanos are expected to stay 0, whether the seconds were clamped or passed
// through.
TEST_P(BackupTimeTest, CreationTimeIsHeldWithinYearsOneTo9999) {
    agentclientlib::SBackupData backup;
    backup.creationTimeUtc = GetParam().seconds;
    const auto info = ConvertBackupInfoFromBackup(backup);
    EXPECT_EQ(info.creation_time().seconds(), GetParam().expected);
    EXPECT_EQ(info.creation_time().nanos(), 0);
}

// Four rows pass through unchanged, including -1 before the epoch and 4102444800, which is past
// the signed 32-bit range. The two int64 extremes are clamped to kYear9999End and kYearOne. The
// last lambda names each instance by its case name.
INSTANTIATE_TEST_SUITE_P(
    Limits, BackupTimeTest,
    ::testing::Values(TimeCase{"BeforeEpoch", -1, -1}, TimeCase{"Past2038", 4102444800, 4102444800},
                      TimeCase{"LastSecondOf9999", kYear9999End, kYear9999End},
                      TimeCase{"FirstSecondOfYearOne", kYearOne, kYearOne},
                      TimeCase{"LargestSeconds", std::numeric_limits<std::int64_t>::max(), kYear9999End},
                      TimeCase{"SmallestSeconds", std::numeric_limits<std::int64_t>::min(), kYearOne}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(OibConversionTest, StorageSizeKeepsItsBitsAndTheIndexFlagIsTheCallers) {
    agentclientlib::SOibData oib;
    oib.id = Id(4);
    oib.pointId = Id(5);
    oib.creationTimeUtc = 1600000000;
    oib.isCorrupted = true;
    oib.approxSize = 1;
    // UINT64_MAX has all 64 bits set, so reinterpreted as int64 it reads -1 in the expected size.
    oib.storageSize = std::numeric_limits<std::uint64_t>::max();
    // pointId and approxSize are set but are absent from the expected text, so BackupOib carries
    // neither of them.
    const auto expected = FromText<pb::BackupOib>(fmt::format(
        R"(id {{ value: "{}" }} has_index: true creation_time_utc {{ seconds: 1600000000 }} size: -1
         is_corrupted: true)",
        IdText(4)));
    EXPECT_EQ(ConvertBackupOibFromBackup(oib, true).ShortDebugString(), expected.ShortDebugString());

    // 1 << 63 is the top bit alone, which as int64 is the smallest value, -9223372036854775808.
    oib.storageSize = std::uint64_t{1} << 63;
    EXPECT_EQ(ConvertBackupOibFromBackup(oib, false).size(), std::numeric_limits<std::int64_t>::min());
    // has_index follows only the second argument, not any field of the record.
    EXPECT_FALSE(ConvertBackupOibFromBackup(oib, false).has_index());
}

// Unlike BackupOib, RestoreOib carries point_id, and it carries approx_size as unsigned, so
// 18446744073709551615 passes whole. It takes its type from the point record's algorithm.
TEST(RestoreOibConversionTest, RecordBecomesMessageWithThePointsType) {
    auto oib = std::make_shared<agentclientlib::SOibData>();
    oib->id = Id(4);
    oib->pointId = Id(5);
    oib->creationTimeUtc = 1600000000;
    oib->approxSize = std::numeric_limits<std::uint64_t>::max();
    oib->storageSize = 42;
    auto point = std::make_shared<agentclientlib::SPointData>();
    point->algorithm = EPointAlgorithm::Incremental;
    const auto expected = FromText<pb::RestoreOib>(fmt::format(
        R"(id {{ value: "{}" }} point_id {{ value: "{}" }} creation_time_utc {{ seconds: 1600000000 }}
         approx_size: 18446744073709551615 storage_size: 42 type: RPT_INCREMENTAL)",
        IdText(4), IdText(5)));
    EXPECT_EQ(ConvertRestoreOibFromBackup(oib, point).ShortDebugString(), expected.ShortDebugString());
    // Without a point record the type stays at its default.
    EXPECT_EQ(ConvertRestoreOibFromBackup(oib, nullptr).type(), pb::RPT_FULL);
}

// A null oib throws at once. rfind with position 0 returns 0 only when the text starts with the
// assertion prefix, so the rest of the message is left free.
TEST(RestoreOibConversionTest, AnEmptyOibIsRefusedWithoutBeingRead) {
    EXPECT_EQ(
        ErrorOf([] { ConvertRestoreOibFromBackup(nullptr, nullptr); }).rfind("Failed to assert oib != nullptr: ", 0),
        0u);
}

// ---- enum tables --------------------------------------------------------------------------

struct EnumCase {
    const char* name;
    // The converter is wrapped to run on a fixed input number and return its result as int, so the
    // point, owner-type and owner-mode tables can share one test body.
    std::function<int()> convert;  // the message's number
    // This is read only when error is null.
    int expected;
    const char* error;  // when not null, the conversion throws this text

    friend void PrintTo(const EnumCase& c, std::ostream* out) { *out << c.name; }
};

class FromBackupEnumTest : public ::testing::TestWithParam<EnumCase> {};

// Each case either compares the mapped number or compares the exact text ErrorOf reports for the
// call.
TEST_P(FromBackupEnumTest, MapsOrRefusesWithTheEnumeratorName) {
    const auto& c = GetParam();
    if (c.error == nullptr) {
        EXPECT_EQ(c.convert(), c.expected);
    } else {
        EXPECT_EQ(ErrorOf([&] { c.convert(); }), c.error);
    }
}

// From defers the cast: the returned lambda casts number into E only when the test body runs. This
// lets out-of-range numbers such as -1 or 150 sit in a case table.
template <class E, class Convert>
std::function<int()> From(int number, Convert convert) {
    return [number, convert] { return static_cast<int>(convert(static_cast<E>(number))); };
}

// These lambdas give From a callable that takes the already-typed enum value for each of the three
// converters.
const auto kPointType = [](EPointAlgorithm a) { return ConvertRestorePointType(a); };
const auto kOwnerType = [](EOwnershipType t) { return ConvertOwnerTypeFromBackup(t); };
const auto kOwnerMode = [](EOwnershipMode m) { return ConvertOwnerModeFromBackup(m); };

// Point types 0 and 2 map, while 1, 3 and -1 are refused. The refused number's enumerator name is
// appended to the text: "_number" for 3, and nothing for 1 and -1, which leaves the trailing
// blank.
INSTANTIATE_TEST_SUITE_P(
    PointType, FromBackupEnumTest,
    ::testing::Values(EnumCase{"Full", From<EPointAlgorithm>(0, kPointType), pb::RPT_FULL, nullptr},
                      EnumCase{"Incremental", From<EPointAlgorithm>(2, kPointType), pb::RPT_INCREMENTAL, nullptr},
                      EnumCase{"Gap", From<EPointAlgorithm>(1, kPointType), 0,
                               "The specified restore point type is invalid. "},
                      EnumCase{"NumberMember", From<EPointAlgorithm>(3, kPointType), 0,
                               "The specified restore point type is invalid. _number"},
                      EnumCase{"Negative", From<EPointAlgorithm>(-1, kPointType), 0,
                               "The specified restore point type is invalid. "}),
    [](const auto& info) { return std::string(info.param.name); });

// Owner types 0 to 2 map. 3 is the _number member and is named in the error. 4 has no name, so the
// text ends right after the colon and blank.
INSTANTIATE_TEST_SUITE_P(
    OwnerType, FromBackupEnumTest,
    ::testing::Values(EnumCase{"NoOwner", From<EOwnershipType>(0, kOwnerType), pb::ZOT_NO_OWNER, nullptr},
                      EnumCase{"Haskor", From<EOwnershipType>(1, kOwnerType), pb::ZOT_MANAGED_BY_HASKOR, nullptr},
                      EnumCase{"Tolvex", From<EOwnershipType>(2, kOwnerType), pb::ZOT_MANAGED_BY_TOLVEX, nullptr},
                      EnumCase{"NumberMember", From<EOwnershipType>(3, kOwnerType), 0,
                               "Unknown backup owner type: _number"},
                      EnumCase{"Beyond", From<EOwnershipType>(4, kOwnerType), 0, "Unknown backup owner type: "}),
    [](const auto& info) { return std::string(info.param.name); });

// Owner modes are spread out: 0, 100 to 102, and 200. 5 is the _number member and gets its name in
// the text. 150 falls in a gap and gets none.
INSTANTIATE_TEST_SUITE_P(
    OwnerMode, FromBackupEnumTest,
    ::testing::Values(
        EnumCase{"NotSet", From<EOwnershipMode>(0, kOwnerMode), pb::ZOM_NOT_SET, nullptr},
        EnumCase{"HaskorJob", From<EOwnershipMode>(100, kOwnerMode), pb::ZOM_HASKOR_JOB, nullptr},
        EnumCase{"HaskorPolicy", From<EOwnershipMode>(101, kOwnerMode), pb::ZOM_HASKOR_POLICY, nullptr},
        EnumCase{"HaskorCatchAll", From<EOwnershipMode>(102, kOwnerMode), pb::ZOM_HASKOR_CATCH_ALL, nullptr},
        EnumCase{"TolvexReadOnly", From<EOwnershipMode>(200, kOwnerMode), pb::ZOM_TOLVEX_READ_ONLY, nullptr},
        EnumCase{"NumberMember", From<EOwnershipMode>(5, kOwnerMode), 0, "Unknown backup owner mode: _number"},
        EnumCase{"Between", From<EOwnershipMode>(150, kOwnerMode), 0, "Unknown backup owner mode: "}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- owner --------------------------------------------------------------------------------

TEST(OwnerConversionTest, RecordBecomesMessage) {
    // friendlyType and isUnderMdm are set here but absent from the expected text, so
    // BackupOwnerInfo carries neither.
    agentclientlib::SControlOwnerInfo owner;
    owner.id = Id(9);
    owner.name = "Management Agent";
    owner.type = EOwnershipType::TOLVEX;
    owner.friendlyType = "console";
    owner.mode = EOwnershipMode::TOLVEX_ReadOnly;
    owner.isUnderMdm = true;
    const auto expected = FromText<pb::BackupOwnerInfo>(fmt::format(
        R"(id {{ value: "{}" }} name: "Management Agent" type: ZOT_MANAGED_BY_TOLVEX mode: ZOM_TOLVEX_READ_ONLY)",
        IdText(9)));
    EXPECT_EQ(ConvertOwnerInfoFromBackup(owner).ShortDebugString(), expected.ShortDebugString());
}

// With both type and mode refused, only the type's error comes out, so the type is converted
// before the mode. Once the type is valid, the mode's refusal appears, with no name for 150.
TEST(OwnerConversionTest, TheTypeIsCheckedBeforeTheMode) {
    agentclientlib::SControlOwnerInfo owner;
    owner.type = static_cast<EOwnershipType>(3);
    owner.mode = static_cast<EOwnershipMode>(150);
    EXPECT_EQ(ErrorOf([&] { ConvertOwnerInfoFromBackup(owner); }), "Unknown backup owner type: _number");
    owner.type = EOwnershipType::NoOwner;
    EXPECT_EQ(ErrorOf([&] { ConvertOwnerInfoFromBackup(owner); }), "Unknown backup owner mode: ");
}

}  // namespace
}  // namespace velmora::backup_client

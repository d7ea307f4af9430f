// Enumerator names for the converters' error texts: protobuf enums through their descriptors,
// the REST library's enums through its enum table, and the numbers that have no name.

#include <cstdint>
#include <functional>
#include <limits>
#include <ostream>
#include <string>

#include <gtest/gtest.h>
#include <boost/exception/get_error_info.hpp>
#include <boost/throw_exception.hpp>

#include "backup/common/BackupEnums.pb.h"
#include "backup_client/converters/common_converters.h"
#include "support/converter_testing.h"

namespace velmora::backup_client {
namespace {

namespace pb = agent::DTO::Backup;
using agentclientlib::EBackupRepositoryType;
using testing_support::ErrorOf;

// NameOf returns a deferred EnumeratorName lookup on the number cast into E. The int64 parameter
// lets one helper carry the int32 extremes and negative numbers for both protobuf and REST enums.
template <typename E>
std::function<std::string()> NameOf(std::int64_t number) {
    return [number] { return EnumeratorName(static_cast<E>(number)); };
}

// A row holds the lookup to run and the exact text expected, where an empty string means the
// number has no name.
struct NameCase {
    const char* name;
    std::function<std::string()> lookup;
    const char* expected;

    friend void PrintTo(const NameCase& c, std::ostream* out) { *out << c.name; }
};

class EnumeratorNameTest : public ::testing::TestWithParam<NameCase> {};

TEST_P(EnumeratorNameTest, GivesTheDeclaredNameOrNothing) { EXPECT_EQ(GetParam().lookup(), GetParam().expected); }

// Declared BackupTargetType values 0, -1 and 5 are named. 6, the int32 extremes and password type
// 2 are not declared and give an empty string.
INSTANTIATE_TEST_SUITE_P(
    Protobuf, EnumeratorNameTest,
    ::testing::Values(
        NameCase{"TargetTypeZero", NameOf<pb::BackupTargetType>(0), "BTT_NONE"},
        NameCase{"TargetTypeNegative", NameOf<pb::BackupTargetType>(-1), "BTT_UNKNOWN"},
        NameCase{"TargetTypeLast", NameOf<pb::BackupTargetType>(5), "BTT_EXTERNAL_REPOSITORY"},
        NameCase{"TargetTypeWithoutEnumerator", NameOf<pb::BackupTargetType>(6), ""},
        NameCase{"PasswordTypeWithoutEnumerator", NameOf<pb::CloudServiceProviderPasswordType>(2), ""},
        NameCase{"OwnerModeSmall", NameOf<pb::BackupOwnerMode>(100), "ZOM_HASKOR_JOB"},
        // 200 is declared, but lies outside the range that is ever named.
        NameCase{"OwnerModeAboveRange", NameOf<pb::BackupOwnerMode>(200), ""},
        NameCase{"LowestInt32", NameOf<pb::BackupTargetType>(std::numeric_limits<std::int32_t>::min()), ""},
        NameCase{"HighestInt32", NameOf<pb::BackupTargetType>(std::numeric_limits<std::int32_t>::max()), ""}),
    [](const auto& info) { return std::string(info.param.name); });

// The REST library's enums are named through its own table, including the _number member at the
// end of several enums. Gaps such as 0 and 1, numbers past the end, and -1 for the day-of-week
// enum all give an empty string.
INSTANTIATE_TEST_SUITE_P(
    Rest, EnumeratorNameTest,
    ::testing::Values(NameCase{"RepositoryTypeUnknown", NameOf<EBackupRepositoryType>(-1), "Unknown"},
                      NameCase{"RepositoryTypeExternal", NameOf<EBackupRepositoryType>(5), "ExternalRepository"},
                      // `_number` is the backup agent's enumerator; the public enum does not declare it.
                      NameCase{"RepositoryTypeNumberMember", NameOf<EBackupRepositoryType>(7), "_number"},
                      NameCase{"RepositoryTypeGap", NameOf<EBackupRepositoryType>(0), ""},
                      NameCase{"RepositoryTypePastEnd", NameOf<EBackupRepositoryType>(8), ""},
                      NameCase{"PointAlgorithmNumberMember", NameOf<agentclientlib::EPointAlgorithm>(3), "_number"},
                      NameCase{"PointAlgorithmGap", NameOf<agentclientlib::EPointAlgorithm>(1), ""},
                      NameCase{"OwnerTypeNumberMember", NameOf<agentclientlib::EOwnershipType>(3), "_number"},
                      NameCase{"OwnerModeNumberMember", NameOf<agentclientlib::EOwnershipMode>(5), "_number"},
                      NameCase{"OwnerModeWithoutEnumerator", NameOf<agentclientlib::EOwnershipMode>(150), ""},
                      NameCase{"OwnerModeAboveRange", NameOf<agentclientlib::EOwnershipMode>(200), ""},
                      NameCase{"SeverityNumberMember", NameOf<agentclientlib::EJobSessionLogSeverity>(4), "_number"},
                      // The public enum calls the backup agent's `_number` of the schedule type Unknown.
                      NameCase{"ScheduleTypeUnknown", NameOf<agentclientlib::EScheduleType>(4), "Unknown"},
                      NameCase{"DayOfWeekOneByte", NameOf<agentclientlib::EDayOfWeek>(6), "Saturday"},
                      NameCase{"DayOfWeekNegativeByte", NameOf<agentclientlib::EDayOfWeek>(-1), ""},
                      NameCase{"CloudPasswordType", NameOf<agentclientlib::ECloudPasswordType>(1), "Sha256"},
                      NameCase{"LowestInt32", NameOf<EBackupRepositoryType>(std::numeric_limits<std::int32_t>::min()),
                               ""}),
    [](const auto& info) { return std::string(info.param.name); });

// A table that leaves values of both sides out, so that each direction meets a refusal.
constexpr EnumPair<pb::BackupTargetType, EBackupRepositoryType> kTargets[] = {
    {pb::BTT_LOCAL_STORAGE, EBackupRepositoryType::LocalStorage},
    {pb::BTT_EXTERNAL_REPOSITORY, EBackupRepositoryType::ObjectStorage},
};

// MapEnum looks up whichever side of the pair it is given and returns the other side. One table
// therefore serves the conversion in both directions.
TEST(MapEnumTest, OneTableServesBothDirections) {
    EXPECT_EQ(MapEnum(kTargets, pb::BTT_EXTERNAL_REPOSITORY, "refused {}"), EBackupRepositoryType::ObjectStorage);
    EXPECT_EQ(MapEnum(kTargets, EBackupRepositoryType::ObjectStorage, "refused {}"), pb::BTT_EXTERNAL_REPOSITORY);
    EXPECT_EQ(MapEnum(kTargets, EBackupRepositoryType::LocalStorage, "refused {}"), pb::BTT_LOCAL_STORAGE);
}

// The refused value's enumerator name fills the {} in the format text. Values with no pair in
// kTargets are refused even though their enum declares them.
TEST(MapEnumTest, ARefusedValueIsNamedInTheTextWhenItHasAName) {
    EXPECT_EQ(ErrorOf([] { MapEnum(kTargets, pb::BTT_NONE, "Unknown type. {}"); }), "Unknown type. BTT_NONE");
    EXPECT_EQ(ErrorOf([] { MapEnum(kTargets, EBackupRepositoryType::ExternalRepository, "Unknown type. {}"); }),
              "Unknown type. ExternalRepository");
    // 7 is the REST enum's _number member, so a refused number member is still named.
    EXPECT_EQ(ErrorOf([] { MapEnum(kTargets, static_cast<EBackupRepositoryType>(7), "Unknown type. {}"); }),
              "Unknown type. _number");
    // No name: the text keeps its blank before the placeholder.
    EXPECT_EQ(ErrorOf([] { MapEnum(kTargets, static_cast<pb::BackupTargetType>(9), "Unknown type. {}"); }),
              "Unknown type. ");
}

// Both directions: the error names the line, file and function of the call, not the header's.
TEST(MapEnumTest, ARefusalIsRaisedAtTheCallersPlace) {
    // Each lambda records the line of its own MapEnum call. The catch block then compares it with
    // the boost::throw_line attached to the exception.
    const std::function<void(int&)> calls[] = {
        [](int& line) {
            // __LINE__ + 1 points at the MapEnum call on the next line. Moving that call off the
            // next line would break the comparison.
            line = __LINE__ + 1;
            MapEnum(kTargets, pb::BTT_NONE, "refused {}");
        },
        [](int& line) {
            line = __LINE__ + 1;
            MapEnum(kTargets, EBackupRepositoryType::ExternalRepository, "refused {}");
        },
    };
    for (const auto& call : calls) {
        int line = 0;
        try {
            call(line);
            // This is reached only if MapEnum returns, which a refused value must not do.
            ADD_FAILURE() << "nothing thrown";
        } catch (const std::runtime_error& error) {
            // These lookups return null when the exception carries no boost throw-location info.
            // The ASSERT_NE checks below stop the case before any null is dereferenced.
            const auto* thrownLine = boost::get_error_info<boost::throw_line>(error);
            const auto* thrownFile = boost::get_error_info<boost::throw_file>(error);
            const auto* thrownFunction = boost::get_error_info<boost::throw_function>(error);
            ASSERT_NE(thrownLine, nullptr);
            ASSERT_NE(thrownFile, nullptr);
            ASSERT_NE(thrownFunction, nullptr);
            EXPECT_EQ(*thrownLine, line);
            // find is used instead of equality, so any directory prefix on the recorded file path
            // passes.
            EXPECT_NE(std::string(*thrownFile).find("converters_common_test.cpp"), std::string::npos) << *thrownFile;
            // A function name other than MapEnum shows the location was taken at the caller, not
            // inside the template.
            EXPECT_NE(std::string(*thrownFunction), "MapEnum");
        }
    }
}

}  // namespace
}  // namespace velmora::backup_client

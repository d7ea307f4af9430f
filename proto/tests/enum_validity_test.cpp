// The validity tests of the enums accept exactly the declared numbers; several
// enums have gaps or a -1 value, which a range check would get wrong.

#include "backup/agent/JobStartOptions.pb.h"
#include "backup/common/BackupEnums.pb.h"
#include "backup/common/Events.pb.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

namespace {

namespace bk = agent::DTO::Backup;

// One probe of one enum's generated validity function, with the expected answer.
struct ValidityCase {
    const char* enumName;
    // A plain function pointer lets a single test body check every enum's generated IsValid.
    bool (*isValid)(int);
    int number;
    bool valid;
};

// Keeps the generated test names readable in CTest's list.
void PrintTo(const ValidityCase& c, std::ostream* os) {
    *os << c.enumName << ' ' << c.number << (c.valid ? " valid" : " not valid");
}

// gtest names allow only letters, digits and underscores, so a negative number is spelled "minus"
// plus its magnitude. JobState with -1 becomes "JobState_minus1", and each enum-number pair must
// be unique within an instantiation.
std::string CaseName(const testing::TestParamInfo<ValidityCase>& info) {
    const int n = info.param.number;
    return std::string(info.param.enumName) + "_" + (n < 0 ? "minus" : "") + std::to_string(n < 0 ? -n : n);
}

class EnumValidity : public testing::TestWithParam<ValidityCase> {};

TEST_P(EnumValidity, AcceptsExactlyTheDeclaredNumbers) {
    // The generated function's answer must equal the row's flag, whether that is true or false.
    EXPECT_EQ(GetParam().isValid(GetParam().number), GetParam().valid);
}

// Rows probe both sides of each gap and each end. EpRmmProviderMode accepts 1 and 100 but not 2,
// 99 or 101. JobType accepts 12000 and 12003 but not 12001 or 12004. JobState accepts -1 and 3 but
// not 1 or 2.
INSTANTIATE_TEST_SUITE_P(
    BackupEnums, EnumValidity,
    testing::Values(ValidityCase{"SnapshotMode", bk::SnapshotMode_IsValid, -1, false},
                    ValidityCase{"SnapshotMode", bk::SnapshotMode_IsValid, 2, true},
                    ValidityCase{"SnapshotMode", bk::SnapshotMode_IsValid, 3, false},
                    ValidityCase{"BackupTargetType", bk::BackupTargetType_IsValid, -2, false},
                    ValidityCase{"BackupTargetType", bk::BackupTargetType_IsValid, -1, true},
                    ValidityCase{"BackupTargetType", bk::BackupTargetType_IsValid, 5, true},
                    ValidityCase{"BackupTargetType", bk::BackupTargetType_IsValid, 6, false},
                    ValidityCase{"EpRmmProviderMode", bk::EpRmmProviderMode_IsValid, 1, true},
                    ValidityCase{"EpRmmProviderMode", bk::EpRmmProviderMode_IsValid, 2, false},
                    ValidityCase{"EpRmmProviderMode", bk::EpRmmProviderMode_IsValid, 99, false},
                    ValidityCase{"EpRmmProviderMode", bk::EpRmmProviderMode_IsValid, 100, true},
                    ValidityCase{"EpRmmProviderMode", bk::EpRmmProviderMode_IsValid, 101, false},
                    ValidityCase{"ServiceStatus", bk::ServiceStatus_IsValid, 4, true},
                    ValidityCase{"ServiceStatus", bk::ServiceStatus_IsValid, 5, false},
                    ValidityCase{"ServiceStatus", bk::ServiceStatus_IsValid, 10, true},
                    ValidityCase{"ServiceStatus", bk::ServiceStatus_IsValid, 11, false},
                    ValidityCase{"JobType", bk::JobType_IsValid, 3, false},
                    ValidityCase{"JobType", bk::JobType_IsValid, 8, true},
                    ValidityCase{"JobType", bk::JobType_IsValid, 4000, true},
                    ValidityCase{"JobType", bk::JobType_IsValid, 12000, true},
                    ValidityCase{"JobType", bk::JobType_IsValid, 12001, false},
                    ValidityCase{"JobType", bk::JobType_IsValid, 12003, true},
                    ValidityCase{"JobType", bk::JobType_IsValid, 12004, false},
                    ValidityCase{"JobState", bk::JobState_IsValid, -2, false},
                    ValidityCase{"JobState", bk::JobState_IsValid, -1, true},
                    ValidityCase{"JobState", bk::JobState_IsValid, 1, false},
                    ValidityCase{"JobState", bk::JobState_IsValid, 2, false},
                    ValidityCase{"JobState", bk::JobState_IsValid, 3, true},
                    ValidityCase{"JobState", bk::JobState_IsValid, 12, true},
                    ValidityCase{"JobState", bk::JobState_IsValid, 13, false},
                    ValidityCase{"JobResult", bk::JobResult_IsValid, -1, true},
                    ValidityCase{"JobResult", bk::JobResult_IsValid, 2, true},
                    ValidityCase{"JobResult", bk::JobResult_IsValid, 3, false},
                    ValidityCase{"JobSessionAlgorithm", bk::JobSessionAlgorithm_IsValid, -1, true},
                    ValidityCase{"JobSessionAlgorithm", bk::JobSessionAlgorithm_IsValid, 1, false},
                    ValidityCase{"JobSessionAlgorithm", bk::JobSessionAlgorithm_IsValid, 2, true},
                    ValidityCase{"JobSessionAlgorithm", bk::JobSessionAlgorithm_IsValid, 9, false},
                    ValidityCase{"JobSessionAlgorithm", bk::JobSessionAlgorithm_IsValid, 12, true},
                    ValidityCase{"JobSessionAlgorithm", bk::JobSessionAlgorithm_IsValid, 13, false},
                    ValidityCase{"JobSessionTaskStatus", bk::JobSessionTaskStatus_IsValid, 3, true},
                    ValidityCase{"JobSessionTaskStatus", bk::JobSessionTaskStatus_IsValid, 4, false},
                    ValidityCase{"JobSessionTaskStatus", bk::JobSessionTaskStatus_IsValid, 6, true},
                    ValidityCase{"JobSessionTaskStatus", bk::JobSessionTaskStatus_IsValid, 7, false},
                    ValidityCase{"JobBackupMode", bk::JobBackupMode_IsValid, -1, true},
                    ValidityCase{"JobBackupMode", bk::JobBackupMode_IsValid, 3, false},
                    ValidityCase{"JobCompressionLevel", bk::JobCompressionLevel_IsValid, 2, false},
                    ValidityCase{"JobCompressionLevel", bk::JobCompressionLevel_IsValid, 5, true},
                    ValidityCase{"JobCompressionLevel", bk::JobCompressionLevel_IsValid, 9, true},
                    ValidityCase{"JobCompressionLevel", bk::JobCompressionLevel_IsValid, 10, false},
                    ValidityCase{"EKbBlockSize", bk::EKbBlockSize_IsValid, 1, true},
                    ValidityCase{"EKbBlockSize", bk::EKbBlockSize_IsValid, 2, false},
                    ValidityCase{"EKbBlockSize", bk::EKbBlockSize_IsValid, 6, true},
                    ValidityCase{"EKbBlockSize", bk::EKbBlockSize_IsValid, 7, false},
                    ValidityCase{"ScheduleType", bk::ScheduleType_IsValid, -2, false},
                    ValidityCase{"ScheduleType", bk::ScheduleType_IsValid, -1, true},
                    ValidityCase{"ScheduleType", bk::ScheduleType_IsValid, 3, false},
                    ValidityCase{"WeekDayNumberType", bk::WeekDayNumberType_IsValid, 6, true},
                    ValidityCase{"WeekDayNumberType", bk::WeekDayNumberType_IsValid, 7, false},
                    ValidityCase{"BackupOwnerMode", bk::BackupOwnerMode_IsValid, 1, false},
                    ValidityCase{"BackupOwnerMode", bk::BackupOwnerMode_IsValid, 100, true},
                    ValidityCase{"BackupOwnerMode", bk::BackupOwnerMode_IsValid, 102, true},
                    ValidityCase{"BackupOwnerMode", bk::BackupOwnerMode_IsValid, 103, false},
                    ValidityCase{"BackupOwnerMode", bk::BackupOwnerMode_IsValid, 200, true},
                    ValidityCase{"BackupOwnerMode", bk::BackupOwnerMode_IsValid, 201, false},
                    ValidityCase{"SennightOfMonth", bk::SennightOfMonth_IsValid, 4, true},
                    ValidityCase{"SennightOfMonth", bk::SennightOfMonth_IsValid, 5, false},
                    ValidityCase{"SennightOfMonth", bk::SennightOfMonth_IsValid, 6, true},
                    ValidityCase{"SennightOfMonth", bk::SennightOfMonth_IsValid, 7, false},
                    ValidityCase{"JobSessionType", bk::JobSessionType_IsValid, 8, true},
                    ValidityCase{"JobSessionType", bk::JobSessionType_IsValid, 9, false}),
    CaseName);

// Enums from the job-start and event headers get a separate prefix. EventType, for example,
// accepts 8, 11 and 13 but not 9, 10 or 14.
INSTANTIATE_TEST_SUITE_P(
    OtherBackupEnums, EnumValidity,
    testing::Values(ValidityCase{"JobStartPriorityMode", bk::JobStartPriorityMode_IsValid, -1, false},
                    ValidityCase{"JobStartPriorityMode", bk::JobStartPriorityMode_IsValid, 1, true},
                    ValidityCase{"JobStartPriorityMode", bk::JobStartPriorityMode_IsValid, 2, false},
                    ValidityCase{"EventType", bk::EventType_IsValid, 8, true},
                    ValidityCase{"EventType", bk::EventType_IsValid, 9, false},
                    ValidityCase{"EventType", bk::EventType_IsValid, 10, false},
                    ValidityCase{"EventType", bk::EventType_IsValid, 11, true},
                    ValidityCase{"EventType", bk::EventType_IsValid, 13, true},
                    ValidityCase{"EventType", bk::EventType_IsValid, 14, false},
                    ValidityCase{"EventSourceType", bk::EventSourceType_IsValid, 3, true},
                    ValidityCase{"EventSourceType", bk::EventSourceType_IsValid, 4, false}),
    CaseName);

// The lowest and highest constants follow the numbers, not the declaration order.
TEST(EnumBounds, FollowTheNumbersNotTheDeclarationOrder) {
    // The table makes -1 the lowest valid BackupTargetType number, so BTT_UNKNOWN must carry it
    // even if it is not declared first.
    EXPECT_EQ(bk::BackupTargetType_MIN, bk::BTT_UNKNOWN);
    // Likewise, JS_STOPPED must be JobState's -1.
    EXPECT_EQ(bk::JobState_MIN, bk::JS_STOPPED);
    // JobState's highest accepted number is 12, so this constant carries 12.
    EXPECT_EQ(bk::JobState_MAX, bk::JS_WAITING_FOR_DECRYPTION);
    // JobType's highest accepted number is 12003.
    EXPECT_EQ(bk::JobType_MAX, bk::JT_AGENT_BACKUP_JOB_DEFINITION);
    // BackupOwnerMode's highest accepted number is 200.
    EXPECT_EQ(bk::BackupOwnerMode_MAX, bk::ZOM_TOLVEX_READ_ONLY);
    // EventType's highest accepted number is 13.
    EXPECT_EQ(bk::EventType_MAX, bk::ET_SOCKET_SHUTDOWN);
}

// Event types reach the log by their descriptor's value names.
TEST(EventTypeNames, ComeFromTheDescriptor) {
    // Name returns the declared identifier exactly.
    EXPECT_EQ(bk::EventType_Name(bk::ET_BACKUP_JOB_STARTED), "ET_BACKUP_JOB_STARTED");
    EXPECT_EQ(bk::EventType_Name(bk::ET_SOCKET_SHUTDOWN), "ET_SOCKET_SHUTDOWN");
    const auto* descriptor = bk::EventType_descriptor();
    // Twelve declared values. value(i) indexes declaration order, not the numbers, which is why
    // index and number differ below.
    ASSERT_EQ(descriptor->value_count(), 12);
    // declared between "started" (7) and "retried" (8)
    EXPECT_EQ(descriptor->value(8)->name(), "ET_BACKUP_JOB_QUEUED");
    EXPECT_EQ(descriptor->value(8)->number(), 12);
    // an undeclared number has no name: a log line would show an empty text
    EXPECT_EQ(descriptor->FindValueByNumber(9), nullptr);
    EXPECT_EQ(bk::EventType_Name(static_cast<bk::EventType>(9)), "");

    // Starting from a known value shows that a successful Parse overwrites it.
    bk::EventType parsed = bk::ET_UNKNOWN;
    // Parse matches the exact declared identifier.
    EXPECT_TRUE(bk::EventType_Parse("ET_BACKUP_DELETED", &parsed));
    EXPECT_EQ(parsed, bk::ET_BACKUP_DELETED);
    // Matching is case-sensitive: the lower-case spelling fails.
    EXPECT_FALSE(bk::EventType_Parse("et_backup_deleted", &parsed));
}

}  // namespace

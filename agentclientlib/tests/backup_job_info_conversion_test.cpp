// The small job records against their JSON: short information, start options and
// results, validation messages, the list order's texts and the start priority.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "agentclientlib/exc/RestExceptions.h"
#include "internal/dto/DtoMapping.h"
#include "scopes/backupJob/BackupJobDataConv.h"
#include "support/BackupJobSamples.h"

namespace agentclientlib::internal {
namespace backup_job_info_conversion_test {
namespace {

namespace samples = agentclientlib::testing;
using Conv = CBackupJobDataConv;
using samples::ErrorOf;
using samples::MessageOf;

template <class D>
auto Read(const std::string& json) {
    // Deserializes the JSON into the wire object for D and hands it to the FromDto overload for
    // that type, so the return type follows that overload; for the short information it is a
    // pointer that the tests check before using.
    return Conv::FromDto(dto::Deserialize<dto::Object<D>>(json));
}

// The text's first two lines: the message and the first trace line.
std::string FirstTwoLines(const std::string& text) {
    // If there is no newline, substr(0, npos) returns the whole text. Otherwise the cut is at the
    // second newline, or at npos when there is none. For example, "a\nb\nc" has newlines at 1 and
    // 3, so the result is "a\nb".
    const auto first = text.find('\n');
    return text.substr(0, first == std::string::npos ? first : text.find('\n', first + 1));
}

TEST(ShortInfoConversionTest, ReadsAndWritesEveryMember) {
    const std::string json = std::string(R"({"id":{"uuidStr":")") + samples::kJobId + R"("},"name":"Daily",)" +
                             R"("repoId":{"uuidStr":")" + samples::kJobRepoId +
                             R"("},"mode":"VolumeLevel","displayMode":"Entire computer","creationTimeUtc":1700000000})";
    const auto info = Read<dto::CBackupJobShortInfoDto>(json);
    ASSERT_TRUE(info);
    EXPECT_EQ(info->id.ToStr(), samples::kJobId);
    EXPECT_EQ(info->name, "Daily");
    EXPECT_EQ(info->repoId.ToStr(), samples::kJobRepoId);
    EXPECT_EQ(info->mode, EBackupJobMode::VolumeLevel);
    EXPECT_EQ(info->displayMode, "Entire computer");
    EXPECT_EQ(info->creationTimeUtc, 1700000000);
    // Writing the record back must reproduce the input byte for byte, so both the key order and
    // every member survive the round trip.
    EXPECT_EQ(dto::Serialize(Conv::ToDto(info)), json);
}

TEST(ShortInfoConversionTest, AbsentAndNullMembers) {
    // An empty object is accepted, and each member takes its default: an empty id, an empty name,
    // mode Unknown and time 0.
    const auto bare = Read<dto::CBackupJobShortInfoDto>("{}");
    EXPECT_TRUE(bare->id.IsEmpty());
    EXPECT_EQ(bare->name, "");
    EXPECT_EQ(bare->mode, EBackupJobMode::Unknown);
    EXPECT_EQ(bare->creationTimeUtc, 0);
    // Unlike an absent key, an explicit null mode throws. The second line of the error is the
    // conversion's own trace line.
    EXPECT_EQ(FirstTwoLines(ErrorOf([] { Read<dto::CBackupJobShortInfoDto>(R"({"mode":null})"); })),
              "DTO shouldn't be null.\n--tr:Failed to convert backup job mode from DTO to inner type.");
    // The message gives only the size of the refused text ("no id" is 5 bytes), never the text
    // itself.
    EXPECT_EQ(MessageOf([] { Read<dto::CBackupJobShortInfoDto>(R"({"id":{"uuidStr":"no id"}})"); }),
              "Failed to convert [a text of 5 bytes] to UUID.");
    // A null wire object read through the returning overload gives an empty pointer rather than an
    // error.
    EXPECT_FALSE(Conv::FromDto(dto::Object<dto::CBackupJobShortInfoDto>()));
    SBackupJobShortInfo out;
    // The overload that fills an existing record throws on the same null input.
    EXPECT_EQ(ErrorOf([&] { Conv::FromDto(dto::Object<dto::CBackupJobShortInfoDto>(), out); }),
              "Pointer to CBackupJobShortInfoDto shouldn't be null.");
}

TEST(StartConversionTest, OptionsSendNullForWhatIsLeftOpen) {
    // Every option left unset is written as an explicit null, never left out.
    EXPECT_EQ(dto::Serialize(Conv::ToDto(SBackupJobStartOptions())),
              R"({"retriesEnabled":null,"priority":null,"forceActiveFull":null,"snapshotRequired":null})");
    SBackupJobStartOptions options;
    options.retriesEnabled = std::make_shared<bool>(false);
    options.priority = std::make_shared<EJobStartPriorityMode>(EJobStartPriorityMode::High);
    options.forceActiveFull = std::make_shared<bool>(true);
    options.snapshotRequired = std::make_shared<bool>(false);
    const std::string json =
        R"({"retriesEnabled":false,"priority":"High","forceActiveFull":true,"snapshotRequired":false})";
    EXPECT_EQ(dto::Serialize(Conv::ToDto(options)), json);
    const auto read = Read<dto::CBackupJobStartOptionsDto>(json);
    // Reading the options and writing them again yields the same JSON.
    EXPECT_EQ(dto::Serialize(Conv::ToDto(*read)), json);
    // A new wire object holds "Normal"; an absent key therefore reads as Normal.
    ASSERT_TRUE(Read<dto::CBackupJobStartOptionsDto>("{}")->priority);
    EXPECT_EQ(*Read<dto::CBackupJobStartOptionsDto>("{}")->priority, EJobStartPriorityMode::Normal);
    // An explicit null priority, unlike an absent key, reads as an empty pointer.
    EXPECT_FALSE(Read<dto::CBackupJobStartOptionsDto>(R"({"priority":null})")->priority);
}

TEST(StartConversionTest, PriorityOutsideItsMembersIsRefused) {
    const std::string out = ErrorOf([] {
        // The value 2 is cast into the enum without being one of its named members, and the
        // inner-to-DTO direction refuses it.
        Conv::ToDtoStartPriorityModePtr(std::make_shared<EJobStartPriorityMode>(static_cast<EJobStartPriorityMode>(2)));
    });
    EXPECT_EQ(FirstTwoLines(out),
              "Unsupported Backup job start priority: [2].\n"
              "--tr:Failed to convert backup job start priority [2] from inner to DTO type.");
    // The full error text also carries the throwing function's name and its source path.
    EXPECT_NE(out.find("ToDtoStartPriorityModePtr"), std::string::npos) << out;
    EXPECT_NE(out.find("backupJob/BackupJobDataConv"), std::string::npos) << out;
    // Reading the same priority value from the wire gives the same first line but a "from DTO to
    // inner type" trace line.
    EXPECT_EQ(FirstTwoLines(ErrorOf([] { Read<dto::CBackupJobStartOptionsDto>(R"({"priority":"_number"})"); })),
              "Unsupported Backup job start priority: [2].\n"
              "--tr:Failed to convert backup job start priority [2] from DTO to inner type.");
}

TEST(StartConversionTest, Results) {
    const auto started = Read<dto::CJobStartResultDto>(std::string(R"({"sessionId":{"uuidStr":")") +
                                                       samples::kSessionId + R"("},"result":"JobJustHasStarted"})");
    ASSERT_TRUE(started->sessionId);
    EXPECT_EQ(started->sessionId->ToStr(), samples::kSessionId);
    EXPECT_EQ(started->result, EStartJobResult::JobJustHasStarted);
    // With no keys at all, the session id stays empty and the result is Unknown.
    const auto bare = Read<dto::CJobStartResultDto>("{}");
    EXPECT_FALSE(bare->sessionId);
    EXPECT_EQ(bare->result, EStartJobResult::Unknown);
    // Unknown is written by name, and the missing session id is written as null.
    EXPECT_EQ(dto::Serialize(Conv::ToDto(*bare)), R"({"sessionId":null,"result":"Unknown"})");
    // Here too the conversion from the wire value refuses it, and the first line reports it as
    // [6].
    EXPECT_EQ(FirstTwoLines(ErrorOf([] { Read<dto::CJobStartResultDto>(R"({"result":"_number"})"); })),
              "Unsupported start job result: [6].\n--tr:Failed to convert start job result from DTO to internal type.");
    // Unlike the short information at the null case above, a null start-result object throws
    // instead of giving an empty pointer.
    EXPECT_EQ(ErrorOf([] { Conv::FromDto(dto::Object<dto::CJobStartResultDto>()); }),
              "Pointer to CJobStartResultDto shouldn't be null.");
}

TEST(ValidationConversionTest, MessagesAndErrors) {
    // Each message member that is absent stays an empty pointer.
    const auto warning = Read<dto::CBackupJobValidationResultDto>(R"({"warn":"w"})");
    EXPECT_FALSE(warning->info);
    EXPECT_FALSE(warning->error);
    ASSERT_TRUE(warning->warn);
    EXPECT_EQ(*warning->warn, "w");

    const auto failed = Read<dto::CBackupJobValidationResultDto>(
        R"({"info":"i","error":{"type":"RepositoryUnavailable","message":"","stackTrace":"at x"}})");
    ASSERT_TRUE(failed->error);
    // The empty server message is replaced by "Server error" with code 500; the type is kept as
    // sent.
    EXPECT_EQ(failed->error->GetMessage(), "Server error");
    EXPECT_EQ(failed->error->code().value(), 500);
    EXPECT_EQ(failed->error->GetType(), "RepositoryUnavailable");
    EXPECT_EQ(
        dto::Serialize(Conv::ToDto(failed)),
        R"({"info":"i","warn":null,"error":{"type":"RepositoryUnavailable","message":"Server error","stackTrace":"at x"}})");
    // A null input gives an empty result in both directions, with no error.
    EXPECT_FALSE(Conv::FromDto(dto::Object<dto::CBackupJobValidationResultDto>()));
    EXPECT_FALSE(Conv::ToDto(std::shared_ptr<SBackupJobValidationResult>()));
}

TEST(SortConversionTest, TextsBothWays) {
    EXPECT_EQ(Conv::ToString(EFindAllSort::No), "no");
    EXPECT_EQ(Conv::ToString(EFindAllSort::Time), "time");
    EXPECT_EQ(Conv::ToString(EFindAllSort::Name), "name");
    EXPECT_EQ(Conv::FromString("no"), EFindAllSort::No);
    EXPECT_EQ(Conv::FromString("time"), EFindAllSort::Time);
    EXPECT_EQ(Conv::FromString("name"), EFindAllSort::Name);

    // The value 7 is outside the enum's members, and ToString refuses it.
    const std::string seven = ErrorOf([] { Conv::ToString(static_cast<EFindAllSort>(7)); });
    EXPECT_EQ(FirstTwoLines(seven),
              "Unsupported sorting type: [7].\n--tr:Failed to convert sorting type [7] from inner type to string.");
    // One trace line starts with "in ", followed by where the error was raised.
    EXPECT_NE(seven.find("\n--tr:in "), std::string::npos);
    EXPECT_NE(seven.find("ToString"), std::string::npos);
    // The comparison is case-sensitive, so "Time" is refused although "time" is accepted.
    EXPECT_EQ(
        FirstTwoLines(ErrorOf([] { Conv::FromString("Time"); })),
        "Unsupported sorting type: [Time].\n--tr:Failed to convert sorting type [Time] from string to inner type.");
    // An empty text is refused too, with the library's REST exception type.
    EXPECT_THROW(Conv::FromString(""), exc::CRestApiException);
}

}  // namespace
}  // namespace backup_job_info_conversion_test
}  // namespace agentclientlib::internal

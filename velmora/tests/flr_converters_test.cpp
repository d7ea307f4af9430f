// File-level restore and index search: the backup agent's records to the management agent's
// messages and back.

#include <cstdint>
#include <limits>
#include <memory>
#include <stdexcept>
#include <string>

#include <gtest/gtest.h>

#include "backup_client/converters/flr_converters.h"

namespace velmora::backup_client {
namespace {

namespace flr = agent::DTO::FLR;
using agentclientlib::EFlrFileType;

// Tests the converters between the backup agent's file-level restore and search records and the
// management agent's protobuf messages. File types map one to one or throw with a fixed text. File
// info and directory entries carry each field, and Unix-second times are clamped to the protobuf
// Timestamp range. Index-search requests go the other way, and proto3 presence decides which
// bounds are set. Small helpers build UUID and Timestamp messages and check failure texts, and
// each test builds its input, calls one free converter and compares fields. The two constants are
// the largest and smallest seconds a google.protobuf.Timestamp may hold, so the clamping is
// checked against them.
constexpr std::int64_t kLatestTimestampSeconds = 253'402'300'799;    // 9999-12-31T23:59:59Z
constexpr std::int64_t kEarliestTimestampSeconds = -62'135'596'800;  // 0001-01-01T00:00:00Z

// Wraps the CUuid constructor so that test rows can give identifiers as text.
agentclientlib::CUuid Uuid(const std::string& text) { return agentclientlib::CUuid(text); }

// Stores the text as given, without parsing, so braced, upper-case or malformed values reach the
// converter unchanged.
proto::common::UUID Message(const std::string& text) {
    proto::common::UUID uuid;
    uuid.set_value(text);
    return uuid;
}

// Nanos defaults to 0. A non-zero value lets a test check that the fraction of a second is dropped
// on the way to the backup record.
google::protobuf::Timestamp Timestamp(std::int64_t seconds, std::int32_t nanos = 0) {
    google::protobuf::Timestamp timestamp;
    timestamp.set_seconds(seconds);
    timestamp.set_nanos(nanos);
    return timestamp;
}

// Every converted time must land on a whole second, since the backup records hold integer seconds.
void ExpectTime(const google::protobuf::Timestamp& actual, std::int64_t seconds) {
    EXPECT_EQ(actual.seconds(), seconds);
    EXPECT_EQ(actual.nanos(), 0);
}

// A failure of `convert` with exactly this text.
template <class Convert>
void ExpectFailure(Convert&& convert, const std::string& text) {
    // Only std::runtime_error is caught, so any other exception escapes and fails the test. A call
    // that returns normally is reported with the text it was expected to fail with.
    try {
        convert();
        ADD_FAILURE() << "no failure, expected \"" << text << "\"";
    } catch (const std::runtime_error& e) {
        EXPECT_EQ(std::string(e.what()), text);
    }
}

// Pairs every backup file type with its message constant. The integer streamed on a mismatch names
// the row that failed.
TEST(FlrFileTypeTest, EachOfTheEightTypesKeepsItsNumber) {
    const struct {
        EFlrFileType rest;
        flr::FlrFileType message;
    } rows[] = {
        {EFlrFileType::File, flr::FT_FILE},
        {EFlrFileType::Directory, flr::FT_DIRECTORY},
        {EFlrFileType::Symlink, flr::FT_SYMLINK},
        {EFlrFileType::Other, flr::FT_OTHER},
        {EFlrFileType::UnixSocket, flr::FT_UNIX_SOCKET},
        {EFlrFileType::UnixBlockDevice, flr::FT_UNIX_BLOCK_DEVICE},
        {EFlrFileType::UnixCharDevice, flr::FT_UNIX_CHAR_DEVICE},
        {EFlrFileType::UnixFifo, flr::FT_UNIX_FIFO},
    };
    for (const auto& row : rows) {
        EXPECT_EQ(MapFileType(row.rest), row.message) << static_cast<int>(row.rest);
    }
}

// Whatever carries a number outside 0..7 fails as a whole, the number written unsigned.
TEST(FlrFileTypeTest, ANumberOutsideTheEightFailsEveryConversionThatCarriesIt) {
    // Each number is cast into the enum without a range check, so values with no enumerator reach
    // the converters. The text prints the value's unsigned 32-bit form, so -1 becomes 2^32 − 1 =
    // 4294967295 and INT32_MIN (-2147483648) becomes 2^31 = 2147483648.
    const struct {
        std::int32_t number;
        const char* text;
    } rows[] = {
        {8, "Unknown file format 8"},
        {255, "Unknown file format 255"},
        {-1, "Unknown file format 4294967295"},
        {std::numeric_limits<std::int32_t>::min(), "Unknown file format 2147483648"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.number);
        const auto type = static_cast<EFlrFileType>(row.number);
        // The same text must come from the bare mapper and from each record converter that holds a
        // file type, so a record conversion fails with the mapper's message and not one of its
        // own.
        ExpectFailure([&] { MapFileType(type); }, row.text);
        agentclientlib::SFlrFileInfo info;
        info.fileType = type;
        ExpectFailure([&] { ConvertFlrFileInfoFromBackup(info); }, row.text);
        agentclientlib::SFlrDirInfo entry;
        entry.fileType = type;
        ExpectFailure([&] { ConvertFlrShortFileInfoFromBackup(entry); }, row.text);
        agentclientlib::SFileSearchResult hit;
        hit.fileType = type;
        ExpectFailure([&] { ConvertFileSearchResultFromBackup(hit); }, row.text);
    }
}

// Fills every field with an edge value: the largest uint64 size, times after, before and at the
// epoch, an all-ones permission word, and an extended attribute whose value holds a 0x00 and a
// 0xFF byte.
agentclientlib::SFlrFileInfo FullFileInfo() {
    agentclientlib::SFlrFileInfo info;
    info.fileType = EFlrFileType::Symlink;
    // The escaped bytes check that the path is copied byte for byte.
    info.originalPath = "/home/\xC3\xA9l\xC3\xA8ve/link";
    info.size = std::numeric_limits<std::uint64_t>::max();
    info.creationTimeUtc = 1'700'000'000;
    info.modificationTimeUtc = -1;
    info.accessTimeUtc = 0;
    info.linkTargetPath = std::make_shared<std::string>("../target");
    info.owner = "alice";
    info.group = "staff";
    info.permissions = 0xFFFFFFFFu;
    info.xattrs = {{"user.tag", {0x00, 0xFF}}};
    return info;
}

// Each field is compared with the values from FullFileInfo. The -1 modification time shows that a
// time before the epoch passes unchanged, because it lies inside the Timestamp range.
TEST(FlrFileInfoTest, EveryFieldButTheExtendedAttributesReachesTheMessage) {
    const auto message = ConvertFlrFileInfoFromBackup(FullFileInfo());
    EXPECT_EQ(message.file_type(), flr::FT_SYMLINK);
    EXPECT_EQ(message.original_path(), "/home/\xC3\xA9l\xC3\xA8ve/link");
    EXPECT_EQ(message.size(), std::numeric_limits<std::uint64_t>::max());
    ExpectTime(message.creation_time_utc(), 1'700'000'000);
    ExpectTime(message.modification_time_utc(), -1);
    ExpectTime(message.access_time_utc(), 0);
    ASSERT_TRUE(message.has_opt_link_target_path());
    EXPECT_EQ(message.opt_link_target_path(), "../target");
    EXPECT_EQ(message.owner(), "alice");
    EXPECT_EQ(message.group(), "staff");
    EXPECT_EQ(message.permissions(), 0xFFFFFFFFu);
    // The message has no field of its own for them: they leave no unknown bytes either.
    EXPECT_TRUE(message.GetReflection()->GetUnknownFields(message).empty());
}

// Presence follows the shared_ptr, not the string. A null pointer leaves the optional field unset,
// while a pointer to an empty string sets it to an empty value.
TEST(FlrFileInfoTest, TheLinkTargetIsSetOnlyWhenTheBackupAgentGaveOne) {
    auto info = FullFileInfo();
    info.linkTargetPath.reset();
    EXPECT_FALSE(ConvertFlrFileInfoFromBackup(info).has_opt_link_target_path());
    info.linkTargetPath = std::make_shared<std::string>();
    const auto message = ConvertFlrFileInfoFromBackup(info);
    ASSERT_TRUE(message.has_opt_link_target_path());
    EXPECT_EQ(message.opt_link_target_path(), "");
}

// Unix seconds pass through the date-time value; the message's time range bounds them.
TEST(FlrFileInfoTest, TimesAtTheirLimits) {
    // Values inside the range pass unchanged. Values one past either end land on that end, and so
    // do the int64 extremes. For example, 253402300800 becomes 253402300799, and INT64_MIN becomes
    // -62135596800.
    const struct {
        std::int64_t unixSeconds;
        std::int64_t messageSeconds;
    } rows[] = {
        {0, 0},
        {-1, -1},
        {kLatestTimestampSeconds, kLatestTimestampSeconds},
        {kEarliestTimestampSeconds, kEarliestTimestampSeconds},
        {kLatestTimestampSeconds + 1, kLatestTimestampSeconds},
        {kEarliestTimestampSeconds - 1, kEarliestTimestampSeconds},
        {std::numeric_limits<std::int64_t>::max(), kLatestTimestampSeconds},
        {std::numeric_limits<std::int64_t>::min(), kEarliestTimestampSeconds},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.unixSeconds);
        // The directory-entry converter is used here, with the same input in all three time
        // fields, so each field is checked through the same clamping.
        agentclientlib::SFlrDirInfo entry;
        entry.creationTimeUtc = row.unixSeconds;
        entry.modificationTimeUtc = row.unixSeconds;
        entry.accessTimeUtc = row.unixSeconds;
        const auto message = ConvertFlrShortFileInfoFromBackup(entry);
        ExpectTime(message.creation_time_utc(), row.messageSeconds);
        ExpectTime(message.modification_time_utc(), row.messageSeconds);
        ExpectTime(message.access_time_utc(), row.messageSeconds);
    }
}

// A FIFO entry checks a Unix-only type. The optional link target must stay unset, since the
// directory-entry record gives none.
TEST(FlrShortFileInfoTest, AnEntryCarriesItsFieldsAndNeverALinkTarget) {
    agentclientlib::SFlrDirInfo entry;
    entry.fileType = EFlrFileType::UnixFifo;
    entry.originalPath = "/var/run/pipe";
    entry.size = 0;
    entry.creationTimeUtc = 1;
    entry.modificationTimeUtc = 2;
    entry.accessTimeUtc = 3;
    entry.owner = "root";
    const auto message = ConvertFlrShortFileInfoFromBackup(entry);
    EXPECT_EQ(message.file_type(), flr::FT_UNIX_FIFO);
    EXPECT_EQ(message.original_path(), "/var/run/pipe");
    EXPECT_EQ(message.size(), 0u);
    ExpectTime(message.creation_time_utc(), 1);
    ExpectTime(message.modification_time_utc(), 2);
    ExpectTime(message.access_time_utc(), 3);
    EXPECT_FALSE(message.has_opt_link_target_path());
    EXPECT_EQ(message.owner(), "root");
}

TEST(FlrRestoreTaskConversionTest, StatsAndErrorsCarryEveryField) {
    // A negative percent, the largest uint64 size and a usn with only its top bit set check that
    // each numeric field is copied without clamping or sign change.
    agentclientlib::SFlrRestoreTaskStats stats;
    stats.isRunning = true;
    stats.percents = -5;
    stats.overallSize = std::numeric_limits<std::uint64_t>::max();
    stats.processedSize = 7;
    stats.usn = 0x8000000000000000ull;
    const auto statsMessage = ConvertFlrRestoreTaskStatsFromBackup(stats);
    EXPECT_TRUE(statsMessage.is_running());
    EXPECT_EQ(statsMessage.percents(), -5);
    EXPECT_EQ(statsMessage.overall_size(), std::numeric_limits<std::uint64_t>::max());
    EXPECT_EQ(statsMessage.processed_size(), 7u);
    EXPECT_EQ(statsMessage.usn(), 0x8000000000000000ull);

    // The error record is brace-initialised in field order: path inside the point, path on the
    // target host, then failure reason.
    const auto errorMessage = ConvertFlrRestoreTaskErrorFromBackup({"/in/point", "/on/host", "Permission denied"});
    EXPECT_EQ(errorMessage.path_inside_point(), "/in/point");
    EXPECT_EQ(errorMessage.path_on_target_host(), "/on/host");
    EXPECT_EQ(errorMessage.failure_reason(), "Permission denied");
}

// A braced upper-case GUID comes out lower-case without braces. A modification time past the
// Timestamp maximum is clamped like the file-info times, so 253402300809 becomes 253402300799,
// while the backup time passes unchanged.
TEST(FileSearchResultTest, AHitCarriesItsObjectTimesTypeAndNames) {
    agentclientlib::SFileSearchResult hit;
    hit.oibId = Uuid("{C6DA2169-975A-4865-9E10-F4B453FB981B}");
    hit.backupTimeUtc = 1'600'000'000;
    hit.modificationTimeUtc = kLatestTimestampSeconds + 10;
    hit.fileType = EFlrFileType::Directory;
    hit.originalPath = "/srv/data";
    hit.owner = "bob";
    hit.size = 4096;
    const auto message = ConvertFileSearchResultFromBackup(hit);
    EXPECT_EQ(message.oib_id().value(), "c6da2169-975a-4865-9e10-f4b453fb981b");
    ExpectTime(message.backup_time_utc(), 1'600'000'000);
    ExpectTime(message.modification_time_utc(), kLatestTimestampSeconds);
    EXPECT_EQ(message.file_type(), flr::FT_DIRECTORY);
    EXPECT_EQ(message.original_path(), "/srv/data");
    EXPECT_EQ(message.owner(), "bob");
    EXPECT_EQ(message.size(), 4096u);
}

// An empty request leaves every optional bound unset, both strings empty, recursion off and no
// object ids.
TEST(IndexSearchRequestTest, WithoutCriteriaTheDefaultsAreSent) {
    const auto record = ConvertIndexSearchRequestToBackup(flr::IndexSearchRequest());
    const auto& search = record.searchRequest;
    EXPECT_FALSE(search.fileSizeMin);
    EXPECT_FALSE(search.fileSizeMax);
    EXPECT_FALSE(search.modificationTimeMin);
    EXPECT_FALSE(search.modificationTimeMax);
    EXPECT_FALSE(search.owner);
    EXPECT_EQ(search.searchPattern, "");
    EXPECT_EQ(search.searchRootPath, "");
    EXPECT_FALSE(search.recursive);
    EXPECT_TRUE(record.oibIds.empty());
}

// proto3 presence decides, not the value: a present 0 or empty owner is a criterion.
TEST(IndexSearchRequestTest, EveryPresentCriterionIsABoundEvenAtZero) {
    // Each bound is set to zero, an empty string or a type extreme, values that proto3 would treat
    // as absent without field presence. Each must still arrive as a present bound with that exact
    // value.
    flr::IndexSearchRequest request;
    auto& criteria = *request.mutable_search_request();
    criteria.set_opt_file_size_min(0);
    criteria.set_opt_file_size_max(std::numeric_limits<std::uint64_t>::max());
    *criteria.mutable_opt_modification_time_min() = Timestamp(0);
    *criteria.mutable_opt_modification_time_max() = Timestamp(1'700'000'000, 999'999'999);
    criteria.set_opt_owner("");
    criteria.set_search_pattern("*.conf");
    criteria.set_search_root_path("/etc");
    criteria.set_recursive(true);
    const auto search = ConvertIndexSearchRequestToBackup(request).searchRequest;
    ASSERT_TRUE(search.fileSizeMin);
    EXPECT_EQ(*search.fileSizeMin, 0u);
    ASSERT_TRUE(search.fileSizeMax);
    EXPECT_EQ(*search.fileSizeMax, std::numeric_limits<std::uint64_t>::max());
    ASSERT_TRUE(search.modificationTimeMin);
    EXPECT_EQ(*search.modificationTimeMin, 0);
    ASSERT_TRUE(search.modificationTimeMax);
    EXPECT_EQ(*search.modificationTimeMax, 1'700'000'000);  // the fraction of a second is dropped
    ASSERT_TRUE(search.owner);
    EXPECT_EQ(*search.owner, "");
    EXPECT_EQ(search.searchPattern, "*.conf");
    EXPECT_EQ(search.searchRootPath, "/etc");
    EXPECT_TRUE(search.recursive);

    // One bound alone leaves the others absent.
    flr::IndexSearchRequest onlyMax;
    // Setting only the largest size must leave the smallest size, the time bounds and the owner
    // unset.
    onlyMax.mutable_search_request()->set_opt_file_size_max(10);
    const auto partial = ConvertIndexSearchRequestToBackup(onlyMax).searchRequest;
    EXPECT_FALSE(partial.fileSizeMin);
    ASSERT_TRUE(partial.fileSizeMax);
    EXPECT_EQ(*partial.fileSizeMax, 10u);
    EXPECT_FALSE(partial.modificationTimeMin);
    EXPECT_FALSE(partial.owner);
}

// Ids keep their request order whatever their written form. Braced upper-case text comes back
// lower-case without braces.
TEST(IndexSearchRequestTest, ObjectIdentifiersKeepTheirOrderAndLoseTheirBraces) {
    flr::IndexSearchRequest request;
    *request.add_oib_ids() = Message("{C6DA2169-975A-4865-9E10-F4B453FB981B}");
    *request.add_oib_ids() = Message("00000000-0000-0000-0000-000000000000");
    *request.add_oib_ids() = Message("0f8fad5b-d9cb-469f-a165-70867728950e");
    const auto record = ConvertIndexSearchRequestToBackup(request);
    ASSERT_EQ(record.oibIds.size(), 3u);
    EXPECT_EQ(record.oibIds[0].ToStrNoBraces(), "c6da2169-975a-4865-9e10-f4b453fb981b");
    EXPECT_TRUE(record.oibIds[1].IsEmpty());
    EXPECT_EQ(record.oibIds[2].ToStrNoBraces(), "0f8fad5b-d9cb-469f-a165-70867728950e");

    *request.add_oib_ids() = Message("not-a-guid");
    // One unparsable id fails the whole conversion instead of being skipped. The message quotes
    // the input between the escaped byte sequences shown.
    ExpectFailure([&] { ConvertIndexSearchRequestToBackup(request); },
                  "Failed to detect GUID in \xE2\x80\x9Cnot-a-guid\xE2\x80\x9D.");
}

}  // namespace
}  // namespace velmora::backup_client

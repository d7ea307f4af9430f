// Repository records against their JSON: what each key (absent, null, set) reads as,
// the exact failures, the written form with its key order, and the enum names both ways.

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <ostream>
#include <stdexcept>
#include <string>
#include <vector>

#include "agentclientlib/exc/RestExceptions.h"
#include "internal/DataConvHelpers.h"
#include "scopes/backupRepository/BackupRepositoryDataConv.h"
#include "support/ConversionCheck.h"

namespace agentclientlib::internal {
namespace backup_repository_conversion_test {
namespace {

namespace exc = agentclientlib::exc;
using Conv = CBackupRepositoryDataConv;
using testing::ExpectFailure;

// UUIDs in braced form, as ToStr renders them and as the written JSON carries them inside
// "uuidStr".
constexpr const char* kId = "{11111111-2222-4333-8444-555555555555}";
constexpr const char* kServerId = "{aaaaaaaa-bbbb-4ccc-8ddd-eeeeeeeeeeee}";
constexpr const char* kCredsId = "{01234567-89ab-4cde-8f01-23456789abcd}";
constexpr const char* kNil = "{00000000-0000-0000-0000-000000000000}";

// A repository with every member set, and its exact written form.
std::shared_ptr<SBackupRepositoryData> FullRecord() {
    // Sets every member, so no key in the written form is left at its default. The texts hold
    // quotes and backslashes to test escaping.
    auto data = std::make_shared<SBackupRepositoryData>();
    data->id = CUuid(kId);
    data->name = "Repo \"1\"";
    data->originalName = "Orig";
    data->type = EBackupRepositoryType::NetworkShare;
    data->location = "//srv/share";
    data->displayLocation = "\\\\srv\\share";
    data->serverId = std::make_shared<CUuid>(kServerId);
    data->networkShare = std::make_shared<SNetworkShareData>();
    data->networkShare->type = ENetworkShareType::Smb;
    data->networkShare->directory = "/share";
    data->networkShare->username = "backup";
    data->networkShare->password = std::make_shared<std::string>("s3cr\"t");
    data->networkShare->domain = "CORP";
    data->objectStorageBucket = std::make_shared<SObjectStorageBucketData>();
    data->objectStorageBucket->credsId = CUuid(kCredsId);
    data->objectStorageBucket->providerType = EObjectStorageType::AmazonS3Compatible;
    data->objectStorageBucket->s3CompatInfo = std::make_shared<SS3CompatStorageBucketConnectionInfo>();
    data->objectStorageBucket->s3CompatInfo->apiEndpoint = "https://s3.local:9000";
    data->objectStorageBucket->s3CompatInfo->fingerprint = "AB:CD";
    data->objectStorageBucket->regionId = "eu-1";
    data->objectStorageBucket->bucketName = "bucket";
    data->objectStorageBucket->folderName = "folder";
    data->size = std::make_shared<SBackupRepositorySize>();
    // The int64 extremes must survive writing and reading without passing through a double.
    data->size->totalSpace = std::numeric_limits<std::int64_t>::max();
    data->size->freeSpace = std::numeric_limits<std::int64_t>::min();
    data->isForImport = true;
    data->hasOriginalRepository = false;
    return data;
}

// Compared byte for byte, so key order, escaping and spacing are all fixed. options is null
// because FullRecord leaves that pointer empty.
const std::string kFullJson =
    R"({"id":{"uuidStr":"{11111111-2222-4333-8444-555555555555}"},"name":"Repo \"1\"","originalName":"Orig",)"
    R"("type":"NetworkShare","location":"//srv/share","displayLocation":"\\\\srv\\share",)"
    R"("serverId":{"uuidStr":"{aaaaaaaa-bbbb-4ccc-8ddd-eeeeeeeeeeee}"},)"
    R"("networkShare":{"type":"Smb","directory":"/share","username":"backup","password":"s3cr\"t","domain":"CORP",)"
    R"("options":null},)"
    R"("objectStorageBucket":{"credsId":{"uuidStr":"{01234567-89ab-4cde-8f01-23456789abcd}"},)"
    R"("providerType":"AmazonS3Compatible","s3CompatInfo":{"apiEndpoint":"https://s3.local:9000","fingerprint":"AB:CD"},)"
    R"("regionId":"eu-1","bucketName":"bucket","folderName":"folder"},)"
    R"("size":{"totalSpace":9223372036854775807,"freeSpace":-9223372036854775808},)"
    R"("isForImport":true,"hasOriginalRepository":false})";

// Parsing into the DTO raises ParsingError for malformed or wrongly typed JSON. The conversion
// that follows raises the value-level failures checked in the rows.
std::shared_ptr<SBackupRepositoryData> Read(const std::string& json) {
    return Conv::FromDto(dto::Deserialize<dto::Object<dto::CBackupRepositoryDto>>(json));
}

// The inverse of Read: converts to the DTO, then serialises it with the DTO's key order.
std::string Write(const std::shared_ptr<SBackupRepositoryData>& data) { return dto::Serialize(Conv::ToDto(data)); }

// ---- reading: one key at a time ------------------------------------------------------

using SReadRow = testing::SReadRow<SBackupRepositoryData>;

class RepositoryReadTest : public ::testing::TestWithParam<SReadRow> {};

// CheckRead runs the row's JSON through Read. It either checks the record with the row's lambda or
// expects the row's failure message and trace.
TEST_P(RepositoryReadTest, Reads) { testing::CheckRead(GetParam(), &Read); }

// Messages shared by many rows: a null string key, a null non-string value, a null repository type
// with its trace, and a bad UUID text.
constexpr const char* kNullText = "Can't get value from null-pointer to DTO String.";
constexpr const char* kNullValue = "Can't get value from nullptr pointer";
constexpr const char* kTypeNullTrace = "--tr:Failed to convert repository type [<null>] from DTO to inner type.";
constexpr const char* kUuidTrace = "--tr:Failed to convert string to UUID.";

// An absent key reads as its default, while most keys set to null fail. When several keys are bad,
// conversion order decides, not JSON order: originalName fails before type, and type before
// location. "_number" is refused with its numeric value.
INSTANTIATE_TEST_SUITE_P(
    Keys, RepositoryReadTest,
    ::testing::Values(
        SReadRow{"EmptyObjectGivesDefaults", "{}",
                 [](const SBackupRepositoryData& d) {
                     EXPECT_EQ(d.id.ToStr(), kNil);
                     EXPECT_EQ(d.name, "");
                     EXPECT_EQ(d.originalName, "");
                     EXPECT_EQ(d.type, EBackupRepositoryType::Unknown);
                     EXPECT_EQ(d.location, "");
                     EXPECT_EQ(d.displayLocation, "");
                     EXPECT_FALSE(d.serverId);
                     EXPECT_FALSE(d.networkShare);
                     EXPECT_FALSE(d.objectStorageBucket);
                     EXPECT_FALSE(d.size);
                     // Both flags default to false when absent, yet a null for either fails with
                     // kNullValue.
                     EXPECT_FALSE(d.isForImport);
                     EXPECT_FALSE(d.hasOriginalRepository);
                 }},
        SReadRow{"UnknownKeysIgnored", R"({"extra":{"a":[1,null]},"name":"n","type":"LocalStorage"})",
                 [](const SBackupRepositoryData& d) {
                     EXPECT_EQ(d.name, "n");
                     EXPECT_EQ(d.type, EBackupRepositoryType::LocalStorage);
                 }},
        SReadRow{"NullIdGivesNil", R"({"id":null,"serverId":null})",
                 [](const SBackupRepositoryData& d) {
                     // A null id reads like an absent one, and a null serverId leaves the pointer
                     // empty. A null uuidStr inside the id object, by contrast, fails.
                     EXPECT_EQ(d.id.ToStr(), kNil);
                     EXPECT_FALSE(d.serverId);
                 }},
        SReadRow{"BareIdTextAccepted", R"({"id":{"uuidStr":"11111111-2222-4333-8444-555555555555"}})",
                 [](const SBackupRepositoryData& d) { EXPECT_EQ(d.id.ToStr(), kId); }},
        SReadRow{"NullIdTextFails", R"({"id":{"uuidStr":null}})", nullptr, "Failed to convert [] to UUID.", kUuidTrace},
        SReadRow{"EmptyIdTextFails", R"({"id":{}})", nullptr, "Failed to convert [] to UUID.", kUuidTrace},
        SReadRow{"BadServerIdFails", R"({"serverId":{"uuidStr":"srv"}})", nullptr,
                 "Failed to convert [a text of 3 bytes] to UUID.", kUuidTrace},
        SReadRow{"NullNameFails", R"({"name":null})", nullptr, kNullText},
        SReadRow{"NullOriginalNameFails", R"({"originalName":null})", nullptr, kNullText},
        SReadRow{"NullLocationFails", R"({"location":null})", nullptr, kNullText},
        SReadRow{"NullDisplayLocationFails", R"({"displayLocation":null})", nullptr, kNullText},
        SReadRow{"NullTypeFails", R"({"type":null})", nullptr, "DTO shouldn't be null.", kTypeNullTrace},
        SReadRow{"NumberMemberTypeFails", R"({"type":"_number"})", nullptr, "Unsupported repository type: [7].",
                 "--tr:Failed to convert repository type [7] from DTO to inner type."},
        SReadRow{"FirstBadKeyDecides", R"({"type":null,"location":null,"originalName":null})", nullptr, kNullText},
        SReadRow{"TypeBeforeLocation", R"({"location":null,"type":null})", nullptr, "DTO shouldn't be null.",
                 kTypeNullTrace},
        SReadRow{"NullIsForImportFails", R"({"isForImport":null})", nullptr, kNullValue},
        SReadRow{"NullHasOriginalRepositoryFails", R"({"hasOriginalRepository":null})", nullptr, kNullValue},
        SReadRow{"SizeDefaultsToMinusOne", R"({"size":{}})",
                 [](const SBackupRepositoryData& d) {
                     // An empty size object gives -1 for both spaces, not 0.
                     ASSERT_TRUE(d.size);
                     EXPECT_EQ(d.size->totalSpace, -1);
                     EXPECT_EQ(d.size->freeSpace, -1);
                 }},
        SReadRow{"NullTotalSpaceFails", R"({"size":{"totalSpace":null}})", nullptr, kNullValue},
        SReadRow{"NullFreeSpaceFails", R"({"size":{"freeSpace":null}})", nullptr, kNullValue},
        SReadRow{"ShareDefaults", R"({"networkShare":{"type":"Nfs"}})",
                 [](const SBackupRepositoryData& d) {
                     ASSERT_TRUE(d.networkShare);
                     EXPECT_EQ(d.networkShare->type, ENetworkShareType::Nfs);
                     EXPECT_EQ(d.networkShare->directory, "");
                     EXPECT_EQ(d.networkShare->username, "");
                     EXPECT_EQ(d.networkShare->domain, "");
                     // Absent: the default "", so a pointer to an empty text.
                     ASSERT_TRUE(d.networkShare->password);
                     EXPECT_EQ(*d.networkShare->password, "");
                     ASSERT_TRUE(d.networkShare->options);
                     EXPECT_EQ(*d.networkShare->options, "");
                 }},
        SReadRow{"ShareNullPasswordAndOptionsAreEmptyPointers",
                 R"({"networkShare":{"type":"Smb","password":null,"options":null}})",
                 [](const SBackupRepositoryData& d) {
                     // An explicit null gives an empty pointer, which differs from the pointer to
                     // "" that an absent key gives.
                     ASSERT_TRUE(d.networkShare);
                     EXPECT_FALSE(d.networkShare->password);
                     EXPECT_FALSE(d.networkShare->options);
                 }},
        SReadRow{"ShareUnknownTypeReads", R"({"networkShare":{}})",
                 [](const SBackupRepositoryData& d) {
                     // A share without a type reads as Unknown. An object storage bucket without
                     // providerType, by contrast, fails to convert.
                     ASSERT_TRUE(d.networkShare);
                     EXPECT_EQ(d.networkShare->type, ENetworkShareType::Unknown);
                 }},
        SReadRow{"ShareNullTypeFails", R"({"networkShare":{"type":null}})", nullptr, "DTO shouldn't be null.",
                 "--tr:Failed to convert network share type [<null>] from DTO to inner type."},
        SReadRow{"ShareNumberMemberFails", R"({"networkShare":{"type":"_number"}})", nullptr,
                 "Unsupported network share type: [3].",
                 "--tr:Failed to convert network share type [3] from DTO to inner type."},
        SReadRow{"ShareNullDirectoryFails", R"({"networkShare":{"directory":null}})", nullptr, kNullText},
        SReadRow{"ShareNullUsernameFails", R"({"networkShare":{"username":null}})", nullptr, kNullText},
        SReadRow{"ShareNullDomainFails", R"({"networkShare":{"domain":null}})", nullptr, kNullText},
        SReadRow{"BucketWithoutProviderFails", R"({"objectStorageBucket":{}})", nullptr, "DTO shouldn't be null.",
                 "--tr:Failed to convert object storage type type [<null>] from DTO to inner type."},
        SReadRow{"BucketNumberMemberFails", R"({"objectStorageBucket":{"providerType":"_number"}})", nullptr,
                 "Unsupported object storage type type: [5].",
                 "--tr:Failed to convert object storage type type [5] from DTO to inner type."},
        SReadRow{"BucketDefaults", R"({"objectStorageBucket":{"providerType":"Unknown"}})",
                 [](const SBackupRepositoryData& d) {
                     ASSERT_TRUE(d.objectStorageBucket);
                     EXPECT_EQ(d.objectStorageBucket->credsId.ToStr(), kNil);
                     EXPECT_EQ(d.objectStorageBucket->providerType, EObjectStorageType::Unknown);
                     // An absent s3CompatInfo leaves the pointer empty, while the bucket's texts
                     // default to "".
                     EXPECT_FALSE(d.objectStorageBucket->s3CompatInfo);
                     EXPECT_EQ(d.objectStorageBucket->regionId, "");
                     EXPECT_EQ(d.objectStorageBucket->bucketName, "");
                     EXPECT_EQ(d.objectStorageBucket->folderName, "");
                 }},
        SReadRow{"BucketNullRegionFails", R"({"objectStorageBucket":{"providerType":"Google","regionId":null}})",
                 nullptr, kNullText},
        SReadRow{"BucketNullBucketNameFails", R"({"objectStorageBucket":{"providerType":"Google","bucketName":null}})",
                 nullptr, kNullText},
        SReadRow{"BucketNullFolderNameFails", R"({"objectStorageBucket":{"providerType":"Google","folderName":null}})",
                 nullptr, kNullText},
        SReadRow{"S3InfoNullsReadEmpty",
                 R"({"objectStorageBucket":{"providerType":"AmazonS3Compatible",)"
                 R"("s3CompatInfo":{"apiEndpoint":null,"fingerprint":null}}})",
                 [](const SBackupRepositoryData& d) {
                     // The S3 connection texts read null as empty text, unlike the other string
                     // keys, where null fails.
                     ASSERT_TRUE(d.objectStorageBucket);
                     ASSERT_TRUE(d.objectStorageBucket->s3CompatInfo);
                     EXPECT_EQ(d.objectStorageBucket->s3CompatInfo->apiEndpoint, "");
                     EXPECT_EQ(d.objectStorageBucket->s3CompatInfo->fingerprint, "");
                 }}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- the whole record both ways --------------------------------------------------------

TEST(RepositoryConversion, FullRecordWritesExactJsonAndReadsBack) {
    // Writing first pins the exact bytes; then reading those bytes back must restore every member.
    EXPECT_EQ(Write(FullRecord()), kFullJson);

    const auto data = Read(kFullJson);
    ASSERT_TRUE(data);
    EXPECT_EQ(data->id.ToStr(), kId);
    EXPECT_EQ(data->name, "Repo \"1\"");
    EXPECT_EQ(data->originalName, "Orig");
    EXPECT_EQ(data->type, EBackupRepositoryType::NetworkShare);
    EXPECT_EQ(data->location, "//srv/share");
    EXPECT_EQ(data->displayLocation, "\\\\srv\\share");
    ASSERT_TRUE(data->serverId);
    EXPECT_EQ(data->serverId->ToStr(), kServerId);
    ASSERT_TRUE(data->networkShare);
    EXPECT_EQ(data->networkShare->type, ENetworkShareType::Smb);
    EXPECT_EQ(data->networkShare->directory, "/share");
    EXPECT_EQ(data->networkShare->username, "backup");
    ASSERT_TRUE(data->networkShare->password);
    EXPECT_EQ(*data->networkShare->password, "s3cr\"t");
    EXPECT_EQ(data->networkShare->domain, "CORP");
    // The null options written from FullRecord read back as an empty pointer, not as an empty
    // text.
    EXPECT_FALSE(data->networkShare->options);
    ASSERT_TRUE(data->objectStorageBucket);
    EXPECT_EQ(data->objectStorageBucket->credsId.ToStr(), kCredsId);
    EXPECT_EQ(data->objectStorageBucket->providerType, EObjectStorageType::AmazonS3Compatible);
    ASSERT_TRUE(data->objectStorageBucket->s3CompatInfo);
    EXPECT_EQ(data->objectStorageBucket->s3CompatInfo->apiEndpoint, "https://s3.local:9000");
    EXPECT_EQ(data->objectStorageBucket->s3CompatInfo->fingerprint, "AB:CD");
    EXPECT_EQ(data->objectStorageBucket->regionId, "eu-1");
    EXPECT_EQ(data->objectStorageBucket->bucketName, "bucket");
    EXPECT_EQ(data->objectStorageBucket->folderName, "folder");
    ASSERT_TRUE(data->size);
    EXPECT_EQ(data->size->totalSpace, std::numeric_limits<std::int64_t>::max());
    EXPECT_EQ(data->size->freeSpace, std::numeric_limits<std::int64_t>::min());
    EXPECT_TRUE(data->isForImport);
    EXPECT_FALSE(data->hasOriginalRepository);

    // Writing what was read reproduces kFullJson, so the round trip loses nothing.
    EXPECT_EQ(Write(data), kFullJson);
}

TEST(RepositoryConversion, MinimalRecordWritesNullsForAbsentParts) {
    // Only type is set: an unset type is refused when writing, as
    // WritingRefusesWhatTheAgentCannotTake shows.
    auto data = std::make_shared<SBackupRepositoryData>();
    data->type = EBackupRepositoryType::LocalStorage;
    EXPECT_EQ(Write(data),
              R"({"id":{"uuidStr":"{00000000-0000-0000-0000-000000000000}"},"name":"","originalName":"",)"
              R"("type":"LocalStorage","location":"","displayLocation":"","serverId":null,"networkShare":null,)"
              R"("objectStorageBucket":null,"size":null,"isForImport":false,"hasOriginalRepository":false})");
}

TEST(RepositoryConversion, SharePasswordEmptyPointerAndEmptyTextDiffer) {
    auto share = std::make_shared<SNetworkShareData>();
    share->type = ENetworkShareType::Nfs;
    // An empty password or options pointer writes null. After the pointers are filled, the same
    // keys carry text, even an empty one.
    EXPECT_EQ(dto::Serialize(Conv::ToDtoNetworkShare(share)),
              R"({"type":"Nfs","directory":"","username":"","password":null,"domain":"","options":null})");
    share->password = std::make_shared<std::string>();
    share->options = std::make_shared<std::string>("vers=4");
    EXPECT_EQ(dto::Serialize(Conv::ToDtoNetworkShare(share)),
              R"({"type":"Nfs","directory":"","username":"","password":"","domain":"","options":"vers=4"})");
}

TEST(RepositoryConversion, S3InfoWritesEmptyTextsNeverNull) {
    const SS3CompatStorageBucketConnectionInfo empty;
    // The by-value form always writes both texts, as "" when empty. A null pointer gives a null
    // DTO instead.
    EXPECT_EQ(dto::Serialize(Conv::ToDtoS3CompatInfo(empty)), R"({"apiEndpoint":"","fingerprint":""})");
    EXPECT_EQ(Conv::ToDtoS3CompatInfoPtr(nullptr), nullptr);
    auto info = std::make_shared<SS3CompatStorageBucketConnectionInfo>();
    info->apiEndpoint = "e";
    EXPECT_EQ(dto::Serialize(Conv::ToDtoS3CompatInfoPtr(info)), R"({"apiEndpoint":"e","fingerprint":""})");
}

TEST(RepositoryConversion, NullAndEmptyMapToEachOther) {
    // Every converter, in both directions, maps a null input to a null result instead of throwing.
    EXPECT_EQ(Conv::FromDto(nullptr), nullptr);
    EXPECT_EQ(Conv::FromDtoSize(nullptr), nullptr);
    EXPECT_EQ(Conv::FromDtoNetworkShare(nullptr), nullptr);
    EXPECT_EQ(Conv::FromDtoObjectStorageBucket(nullptr), nullptr);
    EXPECT_EQ(Conv::FromDtoS3CompatInfo(nullptr), nullptr);
    EXPECT_EQ(Conv::ToDto(nullptr), nullptr);
    EXPECT_EQ(Conv::ToDtoSize(nullptr), nullptr);
    EXPECT_EQ(Conv::ToDtoNetworkShare(nullptr), nullptr);
    EXPECT_EQ(Conv::ToDtoObjectStorageBucket(nullptr), nullptr);
}

TEST(RepositoryConversion, SizeAtTheLimitsBothWays) {
    const std::vector<std::pair<std::int64_t, std::int64_t>> sizes = {
        {std::numeric_limits<std::int64_t>::max(), std::numeric_limits<std::int64_t>::min()},
        {-1, -1},
        {0, 0},
        {std::int64_t{1} << 53, (std::int64_t{1} << 53) + 1}};  // beyond a double's exact range
    for (const auto& [total, free] : sizes) {
        auto size = std::make_shared<SBackupRepositorySize>();
        size->totalSpace = total;
        size->freeSpace = free;
        const std::string json = dto::Serialize(Conv::ToDtoSize(size));
        // Written as integer literals matching std::to_string. 2^53+1 would come back as 2^53 if
        // it went through a double.
        EXPECT_EQ(json, R"({"totalSpace":)" + std::to_string(total) + R"(,"freeSpace":)" + std::to_string(free) + "}");
        const auto back = Conv::FromDtoSize(dto::Deserialize<dto::Object<dto::CBackupRepositorySizeDto>>(json));
        ASSERT_TRUE(back);
        EXPECT_EQ(back->totalSpace, total);
        EXPECT_EQ(back->freeSpace, free);
    }
    // One past the range, a fraction or a text is no 64-bit size: the whole answer fails.
    for (const char* json : {R"({"totalSpace":9223372036854775808})", R"({"freeSpace":-9223372036854775809})",
                             R"({"totalSpace":1.5})", R"({"totalSpace":"1"})", R"({"freeSpace":true})"}) {
        // Each of these fails at parsing, so no partial size object is produced.
        EXPECT_THROW(dto::Deserialize<dto::Object<dto::CBackupRepositorySizeDto>>(json), dto::ParsingError) << json;
    }
}

// ---- enums both ways ---------------------------------------------------------------------

TEST(RepositoryConversion, RepositoryTypesBothWays) {
    const std::vector<std::pair<EBackupRepositoryType, const char*>> types = {
        {EBackupRepositoryType::Unknown, "Unknown"},
        {EBackupRepositoryType::LocalStorage, "LocalStorage"},
        {EBackupRepositoryType::NetworkShare, "NetworkShare"},
        {EBackupRepositoryType::HaskorServer, "HaskorServer"},
        {EBackupRepositoryType::Nimbrel, "Nimbrel"},
        {EBackupRepositoryType::ExternalRepository, "ExternalRepository"},
        {EBackupRepositoryType::ObjectStorage, "ObjectStorage"}};
    for (const auto& [type, name] : types) {
        auto data = std::make_shared<SBackupRepositoryData>();
        data->type = type;
        const std::string json = Write(data);
        // Writing must put the exact case-sensitive name under "type", and reading that JSON must
        // give back the same enum value.
        EXPECT_NE(json.find(std::string(R"("type":")") + name + "\""), std::string::npos) << json;
        EXPECT_EQ(Read(json)->type, type) << name;
    }
    // Type names are case-sensitive: another spelling fails the whole answer.
    EXPECT_THROW(Read(R"({"type":"localStorage"})"), dto::ParsingError);
    // A number in place of the name is refused as well; only names are accepted.
    EXPECT_THROW(Read(R"({"type":1})"), dto::ParsingError);
}

TEST(RepositoryConversion, ShareTypesBothWays) {
    const std::vector<std::pair<ENetworkShareType, const char*>> types = {
        {ENetworkShareType::Unknown, "Unknown"}, {ENetworkShareType::Nfs, "Nfs"}, {ENetworkShareType::Smb, "Smb"}};
    for (const auto& [type, name] : types) {
        auto share = std::make_shared<SNetworkShareData>();
        share->type = type;
        const std::string json = dto::Serialize(Conv::ToDtoNetworkShare(share));
        // rfind with position 0 tests for a prefix, which also checks that type is the first key
        // written.
        EXPECT_EQ(json.rfind(std::string(R"({"type":")") + name + "\",", 0), 0u) << json;
        EXPECT_EQ(Conv::FromDtoNetworkShare(dto::Deserialize<dto::Object<dto::CNetworkShareDto>>(json))->type, type);
    }
    // The uppercase spelling "SMB" is refused; only "Smb" reads.
    EXPECT_THROW(Read(R"({"networkShare":{"type":"SMB"}})"), dto::ParsingError);
}

TEST(RepositoryConversion, WritingRefusesWhatTheAgentCannotTake) {
    // A record never filled in has type 0, which is no repository type.
    ExpectFailure([] { Write(std::make_shared<SBackupRepositoryData>()); }, "Unsupported repository type: [0].",
                  "--tr:Failed to convert repository type [0] from inner to DTO type.");
    auto data = FullRecord();
    // 7 is past the repository types listed in RepositoryTypesBothWays, so writing refuses it.
    data->type = static_cast<EBackupRepositoryType>(7);
    ExpectFailure([&] { Write(data); }, "Unsupported repository type: [7].",
                  "--tr:Failed to convert repository type [7] from inner to DTO type.");
    data = FullRecord();
    // 0 is none of the share types written in ShareTypesBothWays, so writing the share fails.
    data->networkShare->type = static_cast<ENetworkShareType>(0);
    ExpectFailure([&] { Write(data); }, "Unsupported network share type: [0].",
                  "--tr:Failed to convert network share type [0] from inner to DTO type.");
    data = FullRecord();
    // 5 is the value the reading row reports for "_number", so writing refuses it too.
    data->objectStorageBucket->providerType = static_cast<EObjectStorageType>(5);
    ExpectFailure([&] { Write(data); }, "Unsupported object storage type type: [5].",
                  "--tr:Failed to convert object storage type type [5] from inner to DTO type.");
}

// A NUL anywhere in a written text, whether a name, location, password or fingerprint, makes
// writing throw std::invalid_argument. The catch checks that the message does not quote the
// password's "pw".
TEST(RepositoryConversion, TextWithNulIsRefusedAndNeverQuoted) {
    using Edit = std::function<void(SBackupRepositoryData&)>;
    const std::vector<Edit> edits = {
        [](SBackupRepositoryData& d) { d.name = std::string("a\0b", 3); },
        [](SBackupRepositoryData& d) { d.location = std::string("/x\0/y", 5); },
        [](SBackupRepositoryData& d) { d.networkShare->password = std::make_shared<std::string>("pw\0tail", 7); },
        [](SBackupRepositoryData& d) { d.objectStorageBucket->s3CompatInfo->fingerprint = std::string("\0", 1); },
    };
    for (const Edit& edit : edits) {
        auto data = FullRecord();
        edit(*data);
        try {
            Write(data);
            ADD_FAILURE() << "accepted";
        } catch (const std::invalid_argument& e) {
            EXPECT_EQ(std::string(e.what()).find("pw"), std::string::npos) << e.what();
        }
    }
}

// A received list keeps its null element as an empty pointer at its place.
TEST(RepositoryConversion, ListKeepsNullElementAsEmptyPointer) {
    // Elements are parsed in place, and a null element stays at its position in the list.
    const auto list = dto::Deserialize<dto::Vector<dto::Object<dto::CBackupRepositoryDto>>>(
        R"([{"name":"a","type":"LocalStorage"},null,{"name":"c","type":"ObjectStorage"}])");
    // FromDtoList applies the converter to each element and keeps a null as an empty pointer at
    // the same index.
    const auto records = FromDtoList(list, &Conv::FromDto);
    ASSERT_EQ(records.size(), 3u);
    ASSERT_TRUE(records[0]);
    EXPECT_EQ(records[0]->name, "a");
    EXPECT_FALSE(records[1]);
    ASSERT_TRUE(records[2]);
    EXPECT_EQ(records[2]->type, EBackupRepositoryType::ObjectStorage);
    // An empty list converts to an empty result.
    EXPECT_TRUE(FromDtoList(dto::Vector<dto::Object<dto::CBackupRepositoryDto>>{}, &Conv::FromDto).empty());
}

// Converted records share nothing with the wire object they came from.
TEST(RepositoryConversion, RecordsOwnTheirMembers) {
    auto wire = dto::Deserialize<dto::Object<dto::CBackupRepositoryDto>>(kFullJson);
    const auto data = Conv::FromDto(wire);
    // Changing the wire object after conversion must not reach the record, so the record's
    // password and endpoint keep the values read.
    wire->networkShare->password = "changed";
    wire->objectStorageBucket->s3CompatInfo->apiEndpoint = "changed";
    EXPECT_EQ(*data->networkShare->password, "s3cr\"t");
    EXPECT_EQ(data->objectStorageBucket->s3CompatInfo->apiEndpoint, "https://s3.local:9000");
}

}  // namespace
}  // namespace backup_repository_conversion_test
}  // namespace agentclientlib::internal

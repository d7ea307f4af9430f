// Object-storage records and their JSON forms: every kind read from an answer and
// written back, the null rules and error texts of each conversion, and the key order of
// the region maps.
#include <functional>
#include <memory>
#include <ostream>
#include <string>

#include <gtest/gtest.h>

#include "agentclientlib/exc/RestExceptions.h"
#include "scopes/objectStorage/ObjectStorageDataConv.h"
#include "support/DtoConvTest.h"
#include "support/Outcome.h"

namespace object_storage_conversion_test {
using namespace agentclientlib;
using agentclientlib::internal::CObjectStorageDataConv;
using agentclientlib::testing::ObjectFromJson;
using agentclientlib::testing::Outcome;
using agentclientlib::testing::ToJson;
namespace dto = agentclientlib::internal::dto;

namespace {

// The all-zero id in the braced form the writer emits. The rows show that an id missing or null in
// the answer is written back as this text.
const std::string kNil = R"({"uuidStr":"{00000000-0000-0000-0000-000000000000}"})";
// Lowercase and braced, which is how the writer prints an id: the row that reads this id uppercase
// and unbraced expects exactly this text back.
const std::string kId = R"({"uuidStr":"{6f1c2a9e-0b3d-4e5f-8a7b-1c2d3e4f5a6b}"})";

template <class P, class Write>
std::string PtrOrEmpty(const std::shared_ptr<P>& record, Write&& write) {
    // write runs only on a non-empty pointer. The "empty" literal and write's std::string result
    // meet in the conditional as std::string.
    return record ? write(*record) : "empty";
}

// Read through the shared-pointer conversion, written back ("empty" for an empty pointer).
template <class Dto>
std::string Shared(const std::string& json) {
    // A JSON null becomes an empty pointer here, so the "null" rows read "empty" rather than
    // failing.
    return PtrOrEmpty(CObjectStorageDataConv::FromDto(ObjectFromJson<Dto>(json)),
                      [](const auto& r) { return ToJson(CObjectStorageDataConv::ToDto(r)); });
}

// Read through the in-place conversion into a default record, written back.
template <class Dto, class Record>
std::string InPlace(const std::string& json) {
    // Given a null DTO, this path throws, and the text depends on the kind: kShortNull for the
    // short identity, kNullDto for S3 credentials.
    Record record;
    CObjectStorageDataConv::FromDto(ObjectFromJson<Dto>(json), record);
    return ToJson(CObjectStorageDataConv::ToDto(record));
}

// Naming a template instance yields a plain function pointer, the type the row's convert field
// holds. InPlace also names the record type, since it cannot be deduced from a string argument.
const auto ShortShared = Shared<dto::CObjectStorageCredsShortDto>;
const auto ShortInPlace = InPlace<dto::CObjectStorageCredsShortDto, SObjectStorageCredsShort>;
const auto S3Shared = Shared<dto::CAmazonS3StorageCredsDto>;
const auto S3InPlace = InPlace<dto::CAmazonS3StorageCredsDto, SAmazonS3StorageCreds>;
const auto Azure = Shared<dto::CAzureStorageCredsDto>;
const auto S3Compat = Shared<dto::CS3CompatConnectionConfigDto>;

std::string Region(const std::string& json) {
    // Regions are not written back; the record's two fields are printed, which shows a null
    // displayName read as an empty string.
    return PtrOrEmpty(CObjectStorageDataConv::FromDto(ObjectFromJson<dto::CObjectStorageRegionInfoDto>(json)),
                      [](const auto& r) { return "id=" + r.id + " displayName=" + r.displayName; });
}
std::string TestResult(const std::string& json) {
    // This conversion returns a value, not a pointer, so a null DTO throws instead of reading
    // "empty". The type is printed as its integer value; certInfo is optional and goes through
    // PtrOrEmpty.
    const auto result = CObjectStorageDataConv::FromDto(ObjectFromJson<dto::CObjectStorageTestResultDto>(json));
    return "type=" + std::to_string(static_cast<int>(result.type)) +
           " certInfo=" + PtrOrEmpty(result.certInfo, [](const auto& c) {
               return c.error + "|" + c.issuerName + "|" + c.subjectName + "|" + c.version + "|" + c.fingerprint;
           });
}

// convert is a plain function pointer so each helper above fits it. name serves both as the test's
// name and as its printed form.
struct SRoundTripRow {
    const char* name;
    std::string (*convert)(const std::string&);
    std::string json;
    std::string expected;
};

// gtest calls this to print the parameter in failure messages; printing only the name keeps the
// long JSON texts out of them.
void PrintTo(const SRoundTripRow& row, std::ostream* os) { *os << row.name; }

class ObjectStorageReadTest : public ::testing::TestWithParam<SRoundTripRow> {};

TEST_P(ObjectStorageReadTest, ReadsAndWritesBack) {
    const auto& row = GetParam();
    // Success and every failure kind are compared the same way, as one text from Outcome.
    EXPECT_EQ(Outcome([&] { return row.convert(row.json); }), row.expected);
}

// kShortAzure and kShortS3 share kId and differ only in the kind name, so a row that swaps them
// shows the kind is taken from the answer.
const std::string kShortAzure = R"({"id":)" + kId + R"(,"type":"AzureBlobStorage"})";
const std::string kShortS3 = R"({"id":)" + kId + R"(,"type":"AmazonS3"})";
const std::string kShortNoId = R"({"id":)" + kNil + R"(,"type":"Google"})";
const std::string kS3 = R"({"shortData":)" + kShortS3 + R"(,"accessKeyId":"AKIA","secretAccessKey":"s3cr3t"})";
const std::string kBucketInfo = R"({"apiEndpoint":"https://minio.local:9000","fingerprint":"AB:CD"})";
// kShortNull is the text when a short identity is null, at the top or nested in creds; kNullDto is
// the text when the DTO itself is null.
const char* const kShortNull = "error: Pointer to CObjectStorageShortInfoDto shouldn't be null.";
const char* const kNullDto = "error: DTO shouldn't be null.";

// Full records come back unchanged; null plain strings read as "" while optional secrets stay
// null. The unknown-name row expects the JSON reader's own message, so it follows that reader's
// wording. The last lambda names each case after its row, and gtest requires such names to be
// unique and made only of letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Kinds, ObjectStorageReadTest,
    ::testing::Values(
        // Short identity.
        SRoundTripRow{"short_all_fields", ShortShared, kShortAzure, kShortAzure},
        SRoundTripRow{"short_id_without_braces_written_braced", ShortShared,
                      R"({"id":{"uuidStr":"6F1C2A9E-0B3D-4E5F-8A7B-1C2D3E4F5A6B"},"type":"AzureBlobStorage"})",
                      kShortAzure},
        SRoundTripRow{"short_missing_id_is_nil", ShortShared, R"({"type":"Google"})", kShortNoId},
        SRoundTripRow{"short_null_id_is_nil", ShortShared, R"({"id":null,"type":"Google"})", kShortNoId},
        SRoundTripRow{"short_empty_id_object_fails", ShortShared, R"({"id":{},"type":"Google"})",
                      "rest error: Failed to convert [] to UUID."},
        SRoundTripRow{"short_null_type_fails", ShortShared, R"({"id":null,"type":null})",
                      "rest error: DTO shouldn't be null."},
        SRoundTripRow{
            "short_unknown_type_name_fails_reading", ShortShared, R"({"type":"Dropbox"})",
            "error: [oatpp::parser::json::mapping::Deserializer::deserializeEnum()]: Error. Can't deserialize Enum."},
        SRoundTripRow{"short_number_type_refused", ShortShared, R"({"type":"_number"})",
                      "rest error: Unsupported object storage type type: [5]."},
        SRoundTripRow{"short_null_shared_is_empty", ShortShared, "null", "empty"},
        SRoundTripRow{"short_null_in_place_fails", ShortInPlace, "null", kShortNull},
        // Amazon S3 credentials.
        SRoundTripRow{"s3_all_fields", S3Shared, kS3, kS3},
        SRoundTripRow{"s3_null_secret_stays_null", S3Shared,
                      R"({"shortData":)" + kShortS3 + R"(,"accessKeyId":null,"secretAccessKey":null})",
                      R"({"shortData":)" + kShortS3 + R"(,"accessKeyId":"","secretAccessKey":null})"},
        SRoundTripRow{"s3_empty_secret_stays_empty", S3Shared,
                      R"({"shortData":)" + kShortS3 + R"(,"secretAccessKey":""})",
                      R"({"shortData":)" + kShortS3 + R"(,"accessKeyId":"","secretAccessKey":""})"},
        SRoundTripRow{"s3_missing_short_data_fails", S3Shared, R"({"accessKeyId":"AKIA"})", kShortNull},
        SRoundTripRow{"s3_null_shared_is_empty", S3Shared, "null", "empty"},
        SRoundTripRow{"s3_null_in_place_fails", S3InPlace, "null", kNullDto},
        // Azure credentials.
        SRoundTripRow{"azure_all_fields", Azure,
                      R"({"shortData":)" + kShortAzure + R"(,"accountName":"acct","sharedKey":"k3y"})",
                      R"({"shortData":)" + kShortAzure + R"(,"accountName":"acct","sharedKey":"k3y"})"},
        SRoundTripRow{"azure_kind_comes_from_the_answer", Azure,
                      R"({"shortData":)" + kShortS3 + R"(,"accountName":"acct"})",
                      R"({"shortData":)" + kShortS3 + R"(,"accountName":"acct","sharedKey":null})"},
        SRoundTripRow{"azure_missing_short_data_fails", Azure, R"({"accountName":"acct"})", kShortNull},
        SRoundTripRow{"azure_null_is_empty", Azure, "null", "empty"},
        // S3-compatible configuration.
        SRoundTripRow{"compat_all_fields", S3Compat,
                      R"({"creds":)" + kS3 + R"(,"bucketInfo":)" + kBucketInfo + R"(,"regionId":"eu-1"})",
                      R"({"creds":)" + kS3 + R"(,"bucketInfo":)" + kBucketInfo + R"(,"regionId":"eu-1"})"},
        SRoundTripRow{"compat_null_texts_read_empty", S3Compat,
                      R"({"creds":)" + kS3 + R"(,"bucketInfo":{"apiEndpoint":null},"regionId":null})",
                      R"({"creds":)" + kS3 + R"(,"bucketInfo":{"apiEndpoint":"","fingerprint":""},"regionId":""})"},
        SRoundTripRow{"compat_missing_creds_fails", S3Compat, R"({"bucketInfo":)" + kBucketInfo + "}", kNullDto},
        SRoundTripRow{"compat_creds_without_short_data_fails", S3Compat,
                      R"({"creds":{},"bucketInfo":)" + kBucketInfo + "}", kShortNull},
        SRoundTripRow{"compat_missing_bucket_info_fails", S3Compat, R"({"creds":)" + kS3 + "}",
                      "error: Can't get value from nullptr pointer of type "
                      "N14agentclientlib36SS3CompatStorageBucketConnectionInfoE"},
        SRoundTripRow{"compat_null_is_empty", S3Compat, "null", "empty"},
        // Regions.
        SRoundTripRow{"region_all_fields", Region, R"({"id":"eu-west-1","displayName":"Europe, Ireland"})",
                      "id=eu-west-1 displayName=Europe, Ireland"},
        SRoundTripRow{"region_null_display_name_is_empty", Region, R"({"id":"x","displayName":null})",
                      "id=x displayName="},
        SRoundTripRow{"region_null_is_empty", Region, "null", "empty"},
        // Connection test results.
        SRoundTripRow{"test_ok_without_certificate", TestResult, R"({"type":"Ok","certInfo":null})",
                      "type=0 certInfo=empty"},
        SRoundTripRow{"test_certificate_error", TestResult,
                      R"({"type":"CertificateError","certInfo":{"error":"untrusted","issuerName":"CA",)"
                      R"("subjectName":"minio","version":"3","fingerprint":"AB"}})",
                      "type=1 certInfo=untrusted|CA|minio|3|AB"},
        SRoundTripRow{"test_null_type_fails", TestResult, R"({"certInfo":null})", "rest error: DTO shouldn't be null."},
        SRoundTripRow{"test_number_type_refused", TestResult, R"({"type":"_number"})",
                      "rest error: Unsupported nimbrel operation result type: [2]."},
        SRoundTripRow{"test_null_fails", TestResult, "null", kNullDto}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- writing records ----------------------------------------------------------------

TEST(ObjectStorageWriteTest, DefaultRecordsCarryTheirKind) {
    // Common prefix of a default record's shortData; only the kind name after it differs:
    // "Unknown" for S3, "AzureBlobStorage" for Azure, "AmazonS3Compatible" for the compat record's
    // creds.
    const std::string nilShort = R"({"shortData":{"id":)" + kNil + R"(,"type":)";
    EXPECT_EQ(ToJson(CObjectStorageDataConv::ToDto(SAmazonS3StorageCreds{})),
              nilShort + R"("Unknown"},"accessKeyId":"","secretAccessKey":null})");
    EXPECT_EQ(ToJson(CObjectStorageDataConv::ToDto(SAzureStorageCreds{})),
              nilShort + R"("AzureBlobStorage"},"accountName":"","sharedKey":null})");
    EXPECT_EQ(ToJson(CObjectStorageDataConv::ToDto(SS3CompatConnectionConfig{})),
              R"({"creds":)" + nilShort +
                  R"("AmazonS3Compatible"},"accessKeyId":"","secretAccessKey":null},)"
                  R"("bucketInfo":{"apiEndpoint":"","fingerprint":""},"regionId":""})");
}

// An unset sharedKey is written as null, an empty one as "", and a quote inside it is escaped as
// \" in the JSON.
TEST(ObjectStorageWriteTest, AzureCredentialsWithAndWithoutKey) {
    SAzureStorageCreds creds;
    // Set uppercase and braced, but written lowercase, as kShortAzure inside head shows.
    creds.shortData.id = CUuid("{6F1C2A9E-0B3D-4E5F-8A7B-1C2D3E4F5A6B}");
    creds.accountName = "acct";
    const std::string head = R"({"shortData":)" + kShortAzure + R"(,"accountName":"acct","sharedKey":)";
    EXPECT_EQ(ToJson(CObjectStorageDataConv::ToDto(creds)), head + "null}");
    creds.sharedKey = std::make_shared<std::string>("");
    EXPECT_EQ(ToJson(CObjectStorageDataConv::ToDto(creds)), head + R"(""})");
    creds.sharedKey = std::make_shared<std::string>("k\"3y");
    const std::string written = ToJson(CObjectStorageDataConv::ToDto(creds));
    EXPECT_EQ(written, head + R"("k\"3y"})");
    // Read back, the record writes the same text again.
    EXPECT_EQ(Azure(written), written);
}

// Each record holds one value the writer refuses, and the conversion throws instead of returning a
// DTO.
TEST(ObjectStorageWriteTest, RefusedValuesFailBeforeAnythingIsWritten) {
    SAmazonS3StorageCreds s3;
    // Kind 7 is refused at write time, and the message echoes the number.
    s3.shortData.type = static_cast<EObjectStorageType>(7);
    EXPECT_EQ(Outcome([&] { return ToJson(CObjectStorageDataConv::ToDto(s3)); }),
              "rest error: Unsupported object storage type type: [7].");
    SS3CompatConnectionConfig compat;
    // The length argument keeps the embedded NUL; without it the string would end at "se".
    compat.creds.secretAccessKey = std::make_shared<std::string>(std::string("se\0cret", 7));
    // std::invalid_argument derives from std::logic_error, not std::runtime_error, so this throw
    // is checked directly rather than through Outcome.
    EXPECT_THROW(CObjectStorageDataConv::ToDto(compat), std::invalid_argument);
    SAzureStorageCreds azure;
    azure.accountName = "\xff";
    // rfind from position 0 can match only at the start, so this is a starts-with check; only the
    // "error: " label is pinned, not the message.
    EXPECT_EQ(Outcome([&] { return ToJson(CObjectStorageDataConv::ToDto(azure)); }).rfind("error: ", 0), 0u);
}

// ---- members in the answer's order ------------------------------------------------

// Region groups nested below a list, in a data object that also holds itself.
struct CRegionTreeDto {
    // Each group is an object whose member names are the keys. children nests trees of the same
    // type, so the order can be checked below the top level.
    dto::Vector<dto::OrderedFields<dto::Object<dto::CObjectStorageRegionInfoDto>>> groups;
    dto::Vector<dto::Object<CRegionTreeDto>> children;
    AGENTCLIENTLIB_DTO(CRegionTreeDto, groups, children)
};

// Each key is followed by a comma, and a null value adds "(null)" after its key. For example,
// {"b":null,"a":null} gives "b(null),a(null),".
std::string Keys(const dto::OrderedFields<dto::Object<dto::CObjectStorageRegionInfoDto>>& members) {
    std::string keys;
    for (const auto& [key, region] : *members) keys += key + (region ? "" : "(null)") + ",";
    return keys;
}

TEST(OrderedFieldsTest, MembersKeepTheAnswersOrderAtAnyDepth) {
    // "zeta" first shows the members are not sorted. "Alpha" and "alpha" stay two members, where
    // CCaseInsensitiveLess would make them one key. "mid":{} is a present, non-null object.
    const auto top = dto::Deserialize<dto::OrderedFields<dto::Object<dto::CObjectStorageRegionInfoDto>>>(
        R"({"zeta":null,"Alpha":{"id":"a"},"alpha":{"id":"b"},"mid":{}})");
    EXPECT_EQ(Keys(top), "zeta(null),Alpha,alpha,mid,");
    // "children" precedes "groups" in the text, and each group lists its keys out of alphabetical
    // order. So sorting or reversing would fail at the top level and in the nested child.
    const auto tree = dto::Deserialize<dto::Object<CRegionTreeDto>>(
        R"({"children":[{"groups":[{"b":null,"a":null}]}],"groups":[{"y":{},"x":{}}]})");
    // ASSERT ends the test here, so the dereferences below never touch an empty pointer or an
    // empty list.
    ASSERT_TRUE(tree && tree->groups && tree->children);
    EXPECT_EQ(Keys((*tree->groups)[0]), "y,x,");
    EXPECT_EQ(Keys((*(*tree->children)[0]->groups)[0]), "b(null),a(null),");
    // Written back in the same order.
    EXPECT_EQ(ToJson(top),
              R"({"zeta":null,"Alpha":{"id":"a","displayName":null},"alpha":{"id":"b","displayName":null},)"
              R"("mid":{"id":null,"displayName":null}})");
}

// ---- key order of the region maps ---------------------------------------------------

struct SLessRow {
    std::string left;
    std::string right;
    bool less;
};

// Keys that differ only in case compare false both ways, so any std::map ordered by this
// comparator treats them as one key. For the "[" rows: folded to lowercase, "Z" is 0x7A, above "["
// at 0x5B; folded to uppercase it would be 0x5A and sort first.
TEST(CaseInsensitiveLessTest, ComparesLettersWithoutCase) {
    const SLessRow rows[] = {
        {"a", "E", true},
        {"E", "a", false},
        {"eu-West", "EU-west", false},
        {"EU-west", "eu-West", false},
        {"us", "US-east", true},
        {"", "a", true},
        {"a", "", false},
        // Letters are folded before they are compared: "Z" counts as "z", after "[".
        {"[", "Z", true},
        {"Z", "[", false},
        // The whole key counts, also after a NUL.
        {std::string("a\0b", 3), std::string("a\0c", 3), true},
        {std::string("a\0c", 3), std::string("a\0b", 3), false},
    };
    const CCaseInsensitiveLess less;
    // A shorter key that is a prefix of the other sorts first, as "us" before "US-east". The NUL
    // rows need std::string lengths, since a C-string compare would stop at the NUL and find them
    // equal.
    for (const auto& row : rows)
        EXPECT_EQ(less(row.left, row.right), row.less) << "[" << row.left << "] < [" << row.right << "]";
}

}  // namespace
}  // namespace object_storage_conversion_test

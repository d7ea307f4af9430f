// Object-storage records and their JSON forms: every kind read from an answer and
// written back, the null rules and error texts of each conversion, and the key order of
// the region maps.
#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <typeinfo>

#include <gtest/gtest.h>

#include "agentclientlib/exc/RestExceptions.h"
#include "agentclientlib/scopes/objectStorage/internal/ObjectStorageDataConv.h"
#include "support/DtoConvTest.h"

using namespace agentclientlib;
using agentclientlib::internal::CObjectStorageDataConv;
using agentclientlib::testing::ObjectFromJson;
using agentclientlib::testing::ToJson;
namespace dto = agentclientlib::internal::dto;

namespace {

const std::string kNil = R"({"uuidStr":"{00000000-0000-0000-0000-000000000000}"})";
const std::string kId = R"({"uuidStr":"{6f1c2a9e-0b3d-4e5f-8a7b-1c2d3e4f5a6b}"})";

// What a conversion made of its input, as one comparable text: the written-back JSON,
// "empty" for an empty pointer, or the failure with its kind.
std::string Outcome(const std::function<std::string()>& convert) {
    // Each failure kind gets its own label, so a row can expect one plain string. Anything not
    // caught below, such as std::invalid_argument (a std::logic_error), leaves Outcome and fails
    // the test, so those cases use EXPECT_THROW instead.
    try {
        return convert();
    } catch (const exc::CRestApiException& e) {
        return "rest error: " + e.GetMessage();
    } catch (const dto::ParsingError&) {
        return "parsing error";
    } catch (const std::runtime_error& e) {
        // typeid on a reference to a polymorphic type gives the thrown object's dynamic type. So
        // only an exact std::runtime_error gets the "error: " label that kShortNull and kNullDto
        // expect, and any subclass is marked "other error". If either handler above catches a
        // subclass of std::runtime_error, it must stay above this one to keep its label.
        if (typeid(e) != typeid(std::runtime_error)) return std::string("other error: ") + e.what();
        return std::string("error: ") + e.what();
    }
}

template <class P, class Write>
std::string PtrOrEmpty(const std::shared_ptr<P>& record, Write&& write) {
    // write runs only on a non-empty pointer. Its std::string result and the "empty" literal meet
    // in the conditional as std::string.
    return record ? write(*record) : "empty";
}

// The shared-pointer overload turns a JSON null into an empty pointer, so the "null" row reads
// "empty" here, while ShortInPlace below throws on the same input.
std::string ShortShared(const std::string& json) {
    return PtrOrEmpty(CObjectStorageDataConv::FromDto(ObjectFromJson<dto::CObjectStorageCredsShortDto>(json)),
                      [](const auto& r) { return ToJson(CObjectStorageDataConv::ToDto(r)); });
}
std::string ShortInPlace(const std::string& json) {
    // A default record is filled in place. Given a null DTO, this overload throws the kShortNull
    // text instead of leaving the record as it was.
    SObjectStorageCredsShort record;
    CObjectStorageDataConv::FromDto(ObjectFromJson<dto::CObjectStorageCredsShortDto>(json), record);
    return ToJson(CObjectStorageDataConv::ToDto(record));
}
std::string S3Shared(const std::string& json) {
    return PtrOrEmpty(CObjectStorageDataConv::FromDto(ObjectFromJson<dto::CAmazonS3StorageCredsDto>(json)),
                      [](const auto& r) { return ToJson(CObjectStorageDataConv::ToDto(r)); });
}
std::string S3InPlace(const std::string& json) {
    // Same shape as ShortInPlace, but here a null DTO fails with the generic kNullDto text.
    SAmazonS3StorageCreds record;
    CObjectStorageDataConv::FromDto(ObjectFromJson<dto::CAmazonS3StorageCredsDto>(json), record);
    return ToJson(CObjectStorageDataConv::ToDto(record));
}
std::string Azure(const std::string& json) {
    return PtrOrEmpty(CObjectStorageDataConv::FromDto(ObjectFromJson<dto::CAzureStorageCredsDto>(json)),
                      [](const auto& r) { return ToJson(CObjectStorageDataConv::ToDto(r)); });
}
std::string S3Compat(const std::string& json) {
    return PtrOrEmpty(CObjectStorageDataConv::FromDto(ObjectFromJson<dto::CS3CompatConnectionConfigDto>(json)),
                      [](const auto& r) { return ToJson(CObjectStorageDataConv::ToDto(r)); });
}
std::string Region(const std::string& json) {
    // Regions are not written back; the record's two fields are printed instead. That is how the
    // rows show a null displayName read as an empty string.
    return PtrOrEmpty(CObjectStorageDataConv::FromDto(ObjectFromJson<dto::CObjectStorageRegionInfoDto>(json)),
                      [](const auto& r) { return "id=" + r.id + " displayName=" + r.displayName; });
}
std::string TestResult(const std::string& json) {
    // This conversion returns a value, not a pointer, so a null DTO cannot read as "empty" and
    // throws. The type is printed as its integer value, and certInfo goes through PtrOrEmpty
    // because it may be absent.
    const auto result = CObjectStorageDataConv::FromDto(ObjectFromJson<dto::CObjectStorageTestResultDto>(json));
    return "type=" + std::to_string(static_cast<int>(result.type)) + " certInfo=" +
           PtrOrEmpty(result.certInfo, [](const auto& c) {
               return c.error + "|" + c.issuerName + "|" + c.subjectName + "|" + c.version + "|" + c.fingerprint;
           });
}

// One table row. convert is a plain function pointer so every helper above fits it, and name
// serves both as the test's name and as its printed form.
struct SReadRow {
    const char* name;
    std::string (*convert)(const std::string&);
    std::string json;
    std::string expected;
};

// gtest calls this to print the parameter in failure messages; printing only the name keeps the
// long JSON texts out of them.
void PrintTo(const SReadRow& row, std::ostream* os) { *os << row.name; }

class ObjectStorageReadTest : public ::testing::TestWithParam<SReadRow> {};

TEST_P(ObjectStorageReadTest, ReadsAndWritesBack) {
    const auto& row = GetParam();
    // Success and every failure kind are compared the same way, as one text from Outcome.
    EXPECT_EQ(Outcome([&] { return row.convert(row.json); }), row.expected);
}

// kShortAzure and kShortS3 share kId and differ only in the kind name, so a row that swaps them
// shows where a record's kind is taken from.
const std::string kShortAzure = R"({"id":)" + kId + R"(,"type":"AzureBlobStorage"})";
const std::string kShortS3 = R"({"id":)" + kId + R"(,"type":"AmazonS3"})";
// What a missing or null id is written back as, with the Google kind kept.
const std::string kShortNoId = R"({"id":)" + kNil + R"(,"type":"Google"})";
const std::string kS3 = R"({"shortData":)" + kShortS3 + R"(,"accessKeyId":"AKIA","secretAccessKey":"s3cr3t"})";
const std::string kBucketInfo = R"({"apiEndpoint":"https://minio.local:9000","fingerprint":"AB:CD"})";
// Both are plain std::runtime_error texts: this one when a short identity is null, kNullDto when
// the DTO itself is null.
const char* const kShortNull = "error: Pointer to CObjectStorageShortInfoDto shouldn't be null.";
const char* const kNullDto = "error: DTO shouldn't be null.";

// Full records come back as the same text; null plain strings read as "" while optional secrets
// stay null. The shared overloads turn JSON null into "empty", while in-place and value
// conversions throw. The last lambda names each case after its row, and gtest requires such names
// to be unique and made only of letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Kinds, ObjectStorageReadTest,
    ::testing::Values(
        // Short identity.
        SReadRow{"short_all_fields", ShortShared, kShortAzure, kShortAzure},
        SReadRow{"short_id_without_braces_written_braced", ShortShared,
                 R"({"id":{"uuidStr":"6F1C2A9E-0B3D-4E5F-8A7B-1C2D3E4F5A6B"},"type":"AzureBlobStorage"})", kShortAzure},
        SReadRow{"short_missing_id_is_nil", ShortShared, R"({"type":"Google"})", kShortNoId},
        SReadRow{"short_null_id_is_nil", ShortShared, R"({"id":null,"type":"Google"})", kShortNoId},
        SReadRow{"short_empty_id_object_fails", ShortShared, R"({"id":{},"type":"Google"})",
                 "rest error: Failed to convert [] to UUID."},
        SReadRow{"short_null_type_fails", ShortShared, R"({"id":null,"type":null})", "rest error: DTO shouldn't be null."},
        SReadRow{"short_unknown_type_name_fails_reading", ShortShared, R"({"type":"Dropbox"})", "parsing error"},
        SReadRow{"short_number_type_refused", ShortShared, R"({"type":"_number"})",
                 "rest error: Unsupported object storage type type: [5]."},
        SReadRow{"short_null_shared_is_empty", ShortShared, "null", "empty"},
        SReadRow{"short_null_in_place_fails", ShortInPlace, "null", kShortNull},
        // Amazon S3 credentials.
        SReadRow{"s3_all_fields", S3Shared, kS3, kS3},
        SReadRow{"s3_null_secret_stays_null", S3Shared,
                 R"({"shortData":)" + kShortS3 + R"(,"accessKeyId":null,"secretAccessKey":null})",
                 R"({"shortData":)" + kShortS3 + R"(,"accessKeyId":"","secretAccessKey":null})"},
        SReadRow{"s3_empty_secret_stays_empty", S3Shared,
                 R"({"shortData":)" + kShortS3 + R"(,"secretAccessKey":""})",
                 R"({"shortData":)" + kShortS3 + R"(,"accessKeyId":"","secretAccessKey":""})"},
        SReadRow{"s3_missing_short_data_fails", S3Shared, R"({"accessKeyId":"AKIA"})", kShortNull},
        SReadRow{"s3_null_shared_is_empty", S3Shared, "null", "empty"},
        SReadRow{"s3_null_in_place_fails", S3InPlace, "null", kNullDto},
        // Azure credentials.
        SReadRow{"azure_all_fields", Azure,
                 R"({"shortData":)" + kShortAzure + R"(,"accountName":"acct","sharedKey":"k3y"})",
                 R"({"shortData":)" + kShortAzure + R"(,"accountName":"acct","sharedKey":"k3y"})"},
        SReadRow{"azure_kind_comes_from_the_answer", Azure,
                 R"({"shortData":)" + kShortS3 + R"(,"accountName":"acct"})",
                 R"({"shortData":)" + kShortS3 + R"(,"accountName":"acct","sharedKey":null})"},
        SReadRow{"azure_missing_short_data_fails", Azure, R"({"accountName":"acct"})", kShortNull},
        SReadRow{"azure_null_is_empty", Azure, "null", "empty"},
        // S3-compatible configuration.
        SReadRow{"compat_all_fields", S3Compat,
                 R"({"creds":)" + kS3 + R"(,"bucketInfo":)" + kBucketInfo + R"(,"regionId":"eu-1"})",
                 R"({"creds":)" + kS3 + R"(,"bucketInfo":)" + kBucketInfo + R"(,"regionId":"eu-1"})"},
        SReadRow{"compat_null_texts_read_empty", S3Compat,
                 R"({"creds":)" + kS3 + R"(,"bucketInfo":{"apiEndpoint":null},"regionId":null})",
                 R"({"creds":)" + kS3 + R"(,"bucketInfo":{"apiEndpoint":"","fingerprint":""},"regionId":""})"},
        SReadRow{"compat_missing_creds_fails", S3Compat, R"({"bucketInfo":)" + kBucketInfo + "}", kNullDto},
        SReadRow{"compat_creds_without_short_data_fails", S3Compat,
                 R"({"creds":{},"bucketInfo":)" + kBucketInfo + "}", kShortNull},
        SReadRow{"compat_missing_bucket_info_fails", S3Compat, R"({"creds":)" + kS3 + "}",
                 "error: Can't get value from nullptr pointer of type "
                 "N14agentclientlib36SS3CompatStorageBucketConnectionInfoE"},
        SReadRow{"compat_null_is_empty", S3Compat, "null", "empty"},
        // Regions.
        SReadRow{"region_all_fields", Region, R"({"id":"eu-west-1","displayName":"Europe, Ireland"})",
                 "id=eu-west-1 displayName=Europe, Ireland"},
        SReadRow{"region_null_display_name_is_empty", Region, R"({"id":"x","displayName":null})", "id=x displayName="},
        SReadRow{"region_null_is_empty", Region, "null", "empty"},
        // Connection test results.
        SReadRow{"test_ok_without_certificate", TestResult, R"({"type":"Ok","certInfo":null})", "type=0 certInfo=empty"},
        SReadRow{"test_certificate_error", TestResult,
                 R"({"type":"CertificateError","certInfo":{"error":"untrusted","issuerName":"CA",)"
                 R"("subjectName":"minio","version":"3","fingerprint":"AB"}})",
                 "type=1 certInfo=untrusted|CA|minio|3|AB"},
        SReadRow{"test_null_type_fails", TestResult, R"({"certInfo":null})", "rest error: DTO shouldn't be null."},
        SReadRow{"test_number_type_refused", TestResult, R"({"type":"_number"})",
                 "rest error: Unsupported nimbrel operation result type: [2]."},
        SReadRow{"test_null_fails", TestResult, "null", kNullDto}),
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
              R"({"creds":)" + nilShort + R"("AmazonS3Compatible"},"accessKeyId":"","secretAccessKey":null},)"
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
    // The length argument keeps the embedded NUL; without it the string would end at "se" and hold
    // nothing to refuse.
    compat.creds.secretAccessKey = std::make_shared<std::string>(std::string("se\0cret", 7));
    // std::invalid_argument derives from std::logic_error, which Outcome does not catch, so the
    // throw is checked directly.
    EXPECT_THROW(CObjectStorageDataConv::ToDto(compat), std::invalid_argument);
    SAzureStorageCreds azure;
    azure.accountName = "\xff";
    // rfind starting at position 0 can only match at the start, so this is a starts-with check.
    // Only the plain std::runtime_error label is pinned, not the message.
    EXPECT_EQ(Outcome([&] { return ToJson(CObjectStorageDataConv::ToDto(azure)); }).rfind("error: ", 0), 0u);
}

// ---- key order of the region maps ---------------------------------------------------

struct SLessRow {
    std::string left;
    std::string right;
    bool less;
};

// Keys that differ only in case compare false both ways, so any std::map ordered by this
// comparator treats them as one key. For the "[" rows: folded to lowercase, "Z" is 0x7A, above "["
// at 0x5B. Folded to uppercase it would be 0x5A and sort first.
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
    // rows need std::string lengths, since a C-string compare would stop at the NUL and call them
    // equal.
    for (const auto& row : rows)
        EXPECT_EQ(less(row.left, row.right), row.less) << "[" << row.left << "] < [" << row.right << "]";
}

}  // namespace

// Nimbrel records, passwords, certificates and edit/delete answers against their JSON forms.
#include <functional>
#include <ostream>
#include <string>

#include <gtest/gtest.h>

#include "scopes/nimbrel/NimbrelDataConv.h"
#include "support/DtoConvTest.h"

namespace agentclientlib::internal {
namespace nimbrel_conversion_test {
namespace {

using agentclientlib::testing::ExpectPlainError;
using agentclientlib::testing::ExpectTracedError;
using agentclientlib::testing::ObjectFromJson;
using agentclientlib::testing::ToJson;
using Conv = CNimbrelDataConv;

// kNullDto ends with a full stop. The job-session answers' null text does not, so the exact text
// differs between converters.
constexpr const char* kNullDto = "DTO shouldn't be null.";
// kNilId is the braced all-zero id, the form the converter writes for an empty CUuid.
constexpr const char* kNilId = R"({"uuidStr":"{00000000-0000-0000-0000-000000000000}"})";

// ---- the two enums ----------------------------------------------------------------

struct SEnumRow {
    // name labels the parameterized tests through PrintTo and the instantiation's name generator.
    const char* name;
    // noun is the phrase the converter puts into its "Unsupported ..." and "Failed to convert ..."
    // texts for this enum.
    const char* noun;                                   // of the texts
    std::function<int(const char* wireName)> fromName;  // nullptr: a null wire value
    std::function<std::string(int number)> toName;      // the wire name of a public number
    // These are the wire names of public numbers 0 and 1, indexed by that number.
    const char* members[2];
};

// Printing a row shows only its name in gtest's failure output.
void PrintTo(const SEnumRow& row, std::ostream* os) { *os << row.name; }

// The enum value is produced by deserializing the quoted name, so test inputs pass through the
// same reading as a real answer. A name that is no member would fail here with a parse error,
// before the converter is reached.
template <class W>
dto::Enum<W> WireOf(const char* name) {
    // A null name stands for a null wire value and gives an empty optional, which the converter
    // must refuse.
    if (!name) return std::nullopt;
    return dto::Deserialize<dto::Enum<W>>(std::string("\"") + name + "\"");
}

// FromDto's result is cast to int so that both enums fit the one row type. toName casts an int to
// the public enum first, which lets out-of-range numbers reach ToDto.
const SEnumRow kEditType{
    "EditResultType",
    "nimbrel operation result type",
    [](const char* n) { return static_cast<int>(Conv::FromDto(WireOf<dto::ENimbrelEditResultTypeDto>(n))); },
    [](int v) { return ToJson(Conv::ToDto(static_cast<ENimbrelEditResultType>(v))); },
    {"Ok", "CertificateError"}};
const SEnumRow kPasswordType{
    "PasswordType",
    "cloud password type",
    [](const char* n) { return static_cast<int>(Conv::FromDto(WireOf<dto::ECloudPasswordTypeDto>(n))); },
    [](int v) { return ToJson(Conv::ToDto(static_cast<ECloudPasswordType>(v))); },
    {"Plain", "Sha256"}};

// The suite is parameterized over the two enum rows, so every check below runs for each enum.
class NimbrelEnumTest : public ::testing::TestWithParam<SEnumRow> {};

TEST_P(NimbrelEnumTest, MembersBothWays) {
    const SEnumRow& row = GetParam();
    // Numbers 0 and 1 must map to members[0] and members[1] and back; toName yields the quoted
    // JSON name.
    for (int number : {0, 1}) {
        EXPECT_EQ(row.fromName(row.members[number]), number);
        EXPECT_EQ(row.toName(number), std::string("\"") + row.members[number] + "\"");
    }
}

// Each refusal carries an inner message plus a trace naming the conversion direction and
// CNimbrelDataConv::FromDto or ToDto. A null wire value shows as [<null>]. "_number" reads as wire
// value 2, which has no public member.
TEST_P(NimbrelEnumTest, NullAndNumberMemberAreRefusedWithTrace) {
    const SEnumRow& row = GetParam();
    const std::string noun = row.noun;
    ExpectTracedError([&] { row.fromName(nullptr); }, kNullDto,
                      "Failed to convert " + noun + " [<null>] from DTO to inner type.", "CNimbrelDataConv::FromDto");
    ExpectTracedError([&] { row.fromName("_number"); }, "Unsupported " + noun + ": [2].",
                      "Failed to convert " + noun + " [2] from DTO to inner type.", "CNimbrelDataConv::FromDto");
    // Public numbers outside 0..1, here 2 and −1, are refused when converting to the DTO. The bad
    // number is echoed in both texts.
    for (int number : {2, -1}) {
        const std::string n = std::to_string(number);
        ExpectTracedError([&] { row.toName(number); }, "Unsupported " + noun + ": [" + n + "].",
                          "Failed to convert " + noun + " [" + n + "] from inner to DTO type.",
                          "CNimbrelDataConv::ToDto");
    }
}

INSTANTIATE_TEST_SUITE_P(Enums, NimbrelEnumTest, ::testing::Values(kEditType, kPasswordType),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- passwords and certificates ---------------------------------------------------

TEST(NimbrelConvTest, PasswordsPlainAndHashed) {
    // Both password types round-trip, and the escaped quote inside the password comes back as the
    // same JSON text.
    for (auto [type, name] :
         {std::pair{ECloudPasswordType::Plain, "Plain"}, std::pair{ECloudPasswordType::Sha256, "Sha256"}}) {
        const std::string json = std::string(R"({"type":")") + name + R"(","password":"p\"w")" + "}";
        const auto data = Conv::FromDto(ObjectFromJson<dto::CCloudPasswordDto>(json));
        ASSERT_TRUE(data);
        EXPECT_EQ(data->type, type);
        EXPECT_EQ(data->password, "p\"w");
        EXPECT_EQ(ToJson(Conv::ToDto(data)), json);
    }
    // A null password text reads as "" and is written back as "", so null is not preserved through
    // a round trip.
    const auto noText = Conv::FromDto(ObjectFromJson<dto::CCloudPasswordDto>(R"({"type":"Plain","password":null})"));
    EXPECT_EQ(noText->password, "");
    EXPECT_EQ(ToJson(Conv::ToDto(noText)), R"({"type":"Plain","password":""})");
    // A null DTO object converts to nullptr and a null data pointer to a null DTO; neither throws.
    EXPECT_EQ(Conv::FromDto(dto::Object<dto::CCloudPasswordDto>()), nullptr);
    EXPECT_EQ(Conv::ToDto(std::shared_ptr<SCloudPasswordData>()), nullptr);
    // A password without its type is refused with CRestApiException, not read with a default type.
    EXPECT_THROW(Conv::FromDto(ObjectFromJson<dto::CCloudPasswordDto>(R"({"password":"p"})")), exc::CRestApiException);
}

// Every certificate text that is missing reads as "" and is written as "", never as null.
TEST(NimbrelConvTest, CertificateTextsNeverTurnNull) {
    const auto empty = Conv::FromDto(ObjectFromJson<dto::CCloudCertificateInfoDto>("{}"));
    ASSERT_TRUE(empty);
    EXPECT_EQ(ToJson(Conv::ToDto(empty)),
              R"({"error":"","issuerName":"","subjectName":"","version":"","fingerprint":""})");
    const char* full =
        R"({"error":"expired","issuerName":"CA","subjectName":"portal","version":"3","fingerprint":"AB:CD"})";
    const auto cert = Conv::FromDto(ObjectFromJson<dto::CCloudCertificateInfoDto>(full));
    EXPECT_EQ(cert->error, "expired");
    EXPECT_EQ(cert->issuerName, "CA");
    EXPECT_EQ(cert->subjectName, "portal");
    EXPECT_EQ(cert->version, "3");
    EXPECT_EQ(cert->fingerprint, "AB:CD");
    EXPECT_EQ(ToJson(Conv::ToDto(cert)), full);
    EXPECT_EQ(Conv::FromDto(dto::Object<dto::CCloudCertificateInfoDto>()), nullptr);
    EXPECT_EQ(Conv::ToDto(std::shared_ptr<SCloudCertificateInfoData>()), nullptr);
}

// ---- targets ----------------------------------------------------------------------

TEST(NimbrelConvTest, TargetEveryFieldBothWays) {
    // The gateway list ends with a null. It must stay at index 1 instead of being dropped, and the
    // round trip must reproduce this text, key order included.
    const char* json =
        R"({"id":{"uuidStr":"{0a1b2c3d-4e5f-4a6b-8c7d-9e0f1a2b3c4d}"},"name":"Provider","login":"tenant",)"
        R"("passwordData":{"type":"Sha256","password":"9f86d0"},"fingerprint":"AA:BB",)"
        R"("mainEndpoint":{"address":"portal.example.org","port":6180},)"
        R"("gatesEndpoints":[{"address":"gw1","port":6180},null]})";
    const auto data = Conv::FromDto(ObjectFromJson<dto::CNimbrelDto>(json));
    ASSERT_TRUE(data);
    EXPECT_EQ(data->id.ToStrNoBraces(), "0a1b2c3d-4e5f-4a6b-8c7d-9e0f1a2b3c4d");
    EXPECT_EQ(data->name, "Provider");
    EXPECT_EQ(data->login, "tenant");
    ASSERT_TRUE(data->passwordData);
    EXPECT_EQ(data->passwordData->type, ECloudPasswordType::Sha256);
    EXPECT_EQ(data->passwordData->password, "9f86d0");
    EXPECT_EQ(data->fingerprint, "AA:BB");
    EXPECT_EQ(data->mainEndpoint.address, "portal.example.org");
    EXPECT_EQ(data->mainEndpoint.port, 6180);
    ASSERT_EQ(data->gatesEndpoints.size(), 2u);
    EXPECT_EQ(data->gatesEndpoints[0]->address, "gw1");
    EXPECT_EQ(data->gatesEndpoints[1], nullptr);
    // Equal text here means ToDto writes every key, in the same order as the answer.
    EXPECT_EQ(ToJson(Conv::ToDto(data)), json);
}

TEST(NimbrelConvTest, TargetDefaultsAndRequiredMainEndpoint) {
    // mainEndpoint with a port is the least a target needs. The id defaults to empty, the password
    // to null and the gateways to an empty list.
    const auto data = Conv::FromDto(ObjectFromJson<dto::CNimbrelDto>(R"({"mainEndpoint":{"port":1}})"));
    ASSERT_TRUE(data);
    EXPECT_TRUE(data->id.IsEmpty());
    EXPECT_EQ(data->passwordData, nullptr);
    EXPECT_TRUE(data->gatesEndpoints.empty());
    // Every key is written, a missing password as null and no gateways as an empty list.
    EXPECT_EQ(ToJson(Conv::ToDto(data)), std::string(R"({"id":)") + kNilId +
                                             R"(,"name":"","login":"","passwordData":null,"fingerprint":"",)"
                                             R"("mainEndpoint":{"address":"","port":1},"gatesEndpoints":[]})");

    // A missing or null mainEndpoint is refused with the plain null-DTO text and no trace.
    ExpectPlainError([] { Conv::FromDto(ObjectFromJson<dto::CNimbrelDto>("{}")); }, kNullDto);
    ExpectPlainError([] { Conv::FromDto(ObjectFromJson<dto::CNimbrelDto>(R"({"mainEndpoint":null})")); }, kNullDto);
    // An endpoint without a port fails with a different, plain text; its address alone is not
    // enough.
    ExpectPlainError([] { Conv::FromDto(ObjectFromJson<dto::CNimbrelDto>(R"({"mainEndpoint":{"address":"a"}})")); },
                     "Can't get value from nullptr pointer");
    // A password without its type fails the whole target.
    EXPECT_THROW(Conv::FromDto(ObjectFromJson<dto::CNimbrelDto>(
                     R"({"passwordData":{"password":"p"},"mainEndpoint":{"port":1}})")),
                 exc::CRestApiException);
    // A null target object converts to nullptr in both directions.
    EXPECT_EQ(Conv::FromDto(dto::Object<dto::CNimbrelDto>()), nullptr);
    EXPECT_EQ(Conv::ToDto(std::shared_ptr<SNimbrelData>()), nullptr);
}

// ---- answers ----------------------------------------------------------------------

TEST(NimbrelConvTest, EditResults) {
    // An Ok result carries the provider, and a null certError stays null.
    const auto ok = Conv::FromDto(ObjectFromJson<dto::CNimbrelEditResultDto>(
        R"({"type":"Ok","cloudProvider":{"name":"P","mainEndpoint":{"port":1}},"certError":null})"));
    EXPECT_EQ(ok.type, ENimbrelEditResultType::Ok);
    ASSERT_TRUE(ok.cloudProvider);
    EXPECT_EQ(ok.cloudProvider->name, "P");
    EXPECT_EQ(ok.certError, nullptr);

    // No consistency check between the outcome and what the answer carries.
    const auto bare = Conv::FromDto(ObjectFromJson<dto::CNimbrelEditResultDto>(R"({"type":"Ok"})"));
    // A bare Ok is accepted even though it carries no provider, so callers must check the pointer.
    EXPECT_EQ(bare.cloudProvider, nullptr);

    // A certificate error carries no provider, and its cert info is read with the same defaults as
    // a standalone certificate.
    const auto refused = Conv::FromDto(ObjectFromJson<dto::CNimbrelEditResultDto>(
        R"({"type":"CertificateError","certError":{"error":"untrusted","fingerprint":"F"}})"));
    EXPECT_EQ(refused.type, ENimbrelEditResultType::CertificateError);
    EXPECT_EQ(refused.cloudProvider, nullptr);
    ASSERT_TRUE(refused.certError);
    EXPECT_EQ(refused.certError->error, "untrusted");

    // An edit result is returned by value, so a null object cannot become nullptr and throws the
    // plain null-DTO text instead.
    ExpectPlainError([] { Conv::FromDto(dto::Object<dto::CNimbrelEditResultDto>()); }, kNullDto);
    // As with the enum itself, the number member is refused with a trace. A missing type is read
    // as null and traced as [<null>].
    ExpectTracedError([] { Conv::FromDto(ObjectFromJson<dto::CNimbrelEditResultDto>(R"({"type":"_number"})")); },
                      "Unsupported nimbrel operation result type: [2].",
                      "Failed to convert nimbrel operation result type [2] from DTO to inner type.",
                      "CNimbrelDataConv::FromDto");
    ExpectTracedError([] { Conv::FromDto(ObjectFromJson<dto::CNimbrelEditResultDto>(R"({"cloudProvider":null})")); },
                      kNullDto, "Failed to convert nimbrel operation result type [<null>] from DTO to inner type.",
                      "CNimbrelDataConv::FromDto");
}

// A delete answer becomes a plain vector of errors. An entry whose members are all null reads as
// an empty id and an empty message.
TEST(NimbrelConvTest, DeleteResults) {
    const auto errors = Conv::FromDto(ObjectFromJson<dto::CNimbrelDeleteResultDto>(
        R"({"repoDeleteErrors":[{"repoId":{"uuidStr":"{11111111-2222-4333-8444-555555555555}"},"errMessage":"busy"},)"
        R"({"repoId":null,"errMessage":null}]})"));
    ASSERT_EQ(errors.size(), 2u);
    EXPECT_EQ(errors[0].repoId.ToStr(), "{11111111-2222-4333-8444-555555555555}");
    EXPECT_EQ(errors[0].errMessage, "busy");
    EXPECT_TRUE(errors[1].repoId.IsEmpty());
    EXPECT_EQ(errors[1].errMessage, "");

    // A missing key, a null list and an empty list all give an empty vector, so "no errors" has
    // three spellings.
    for (const char* none : {"{}", R"({"repoDeleteErrors":null})", R"({"repoDeleteErrors":[]})"})
        EXPECT_TRUE(Conv::FromDto(ObjectFromJson<dto::CNimbrelDeleteResultDto>(none)).empty()) << none;

    // A null answer object throws, since there is no pointer to return. A null element inside the
    // list fails the whole answer.
    ExpectPlainError([] { Conv::FromDto(dto::Object<dto::CNimbrelDeleteResultDto>()); }, kNullDto);
    ExpectPlainError(
        [] { Conv::FromDto(ObjectFromJson<dto::CNimbrelDeleteResultDto>(R"({"repoDeleteErrors":[{},null]})")); },
        kNullDto);
}

}  // namespace
}  // namespace nimbrel_conversion_test
}  // namespace agentclientlib::internal

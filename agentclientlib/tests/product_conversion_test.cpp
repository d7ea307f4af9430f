// Product information, capability flags and the log-collection request against their JSON forms.
#include <initializer_list>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "scopes/product/ProductDataConv.h"
#include "support/DtoConvTest.h"

namespace agentclientlib::internal {
namespace product_conversion_test {
namespace {

using agentclientlib::testing::ExpectPlainError;
using agentclientlib::testing::ObjectFromJson;
using agentclientlib::testing::ToJson;
using Conv = CProductDataConv;

// The carried flags in key order, each with the record's field.
const std::vector<std::pair<const char*, bool SProductCapabilities::*>> kFlags = {
    {"isMeskSupported", &SProductCapabilities::isMeskSupported},
    {"isMeskSealedModeSupported", &SProductCapabilities::isMeskSealedModeSupported},
    {"isDalm2Supported", &SProductCapabilities::isDalm2Supported},
    {"isAdvancedTaskSessLoggingSupp", &SProductCapabilities::isAdvancedTaskSessLoggingSupp},
    {"isServerTooBusySupported", &SProductCapabilities::isServerTooBusySupported},
    {"convertJobOptionsToHaskorFormat", &SProductCapabilities::convertJobOptionsToHaskorFormat},
    {"haskorSideTransformAware", &SProductCapabilities::haskorSideTransformAware},
    {"jobSessionLogUpdate", &SProductCapabilities::jobSessionLogUpdate},
    {"isStgV12Supported", &SProductCapabilities::isStgV12Supported},
    {"isNfsSupported", &SProductCapabilities::isNfsSupported},
    {"isBlockDeviceSnapshotSupported", &SProductCapabilities::isBlockDeviceSnapshotSupported},
    {"isAgentTlsSupported", &SProductCapabilities::isAgentTlsSupported},
    {"isStgV13Supported", &SProductCapabilities::isStgV13Supported},
};

// Each flag alone true: it lands in its own field only, whatever the storage flag says,
// and goes back under its own key with the storage flag null.
TEST(ProductConvTest, EachCapabilityFlagLandsInItsOwnField) {
    // For each flag i and each form of isObjectStorageSupported (true, false, null, absent), the
    // JSON sets flag i true and all the others false: 13 × 4 = 52 cases.
    for (std::size_t i = 0; i < kFlags.size(); ++i) {
        for (const char* storage : std::initializer_list<const char*>{"true", "false", "null", nullptr}) {
            nlohmann::ordered_json json = nlohmann::ordered_json::object();
            // Keys go in kFlags order, which has to match the order ToDto writes them in, because
            // the round trip below compares whole JSON texts.
            for (std::size_t j = 0; j < kFlags.size(); ++j) json[kFlags[j].first] = (i == j);
            if (storage) json["isObjectStorageSupported"] = nlohmann::ordered_json::parse(storage);
            const auto caps = Conv::FromDto(ObjectFromJson<dto::CProductCapabilitiesDto>(json.dump()));
            // caps.*kFlags[j].second reads the record member through the member pointer stored in
            // kFlags.
            for (std::size_t j = 0; j < kFlags.size(); ++j)
                EXPECT_EQ(caps.*kFlags[j].second, i == j) << kFlags[i].first << " / " << kFlags[j].first;

            // ToDto writes isObjectStorageSupported as null whatever was read; assigning it here
            // keeps its place if present or adds it last, after the flags, where the written text
            // has it.
            json["isObjectStorageSupported"] = nullptr;
            EXPECT_EQ(ToJson(Conv::ToDto(caps)), json.dump()) << kFlags[i].first;
        }
    }
}

// An explicit null reads as false, like an absent key, and an unknown key such as "other" is
// ignored.
TEST(ProductConvTest, MissingOrNullFlagsReadFalse) {
    const auto caps = Conv::FromDto(
        ObjectFromJson<dto::CProductCapabilitiesDto>(R"({"isNfsSupported":null,"isStgV13Supported":true,"other":1})"));
    for (const auto& [key, field] : kFlags) EXPECT_EQ(caps.*field, std::string(key) == "isStgV13Supported") << key;
    // A null capabilities DTO is an error with this text rather than a default record.
    ExpectPlainError([] { Conv::FromDto(dto::Object<dto::CProductCapabilitiesDto>()); }, "DTO shouldn't be null.");
}

// agentId arrives without braces but reads back braced, so ToStr gives the braced form for both
// ids.
TEST(ProductConvTest, ProductInformation) {
    const auto info = Conv::FromDto(ObjectFromJson<dto::CProductInfoDto>(
        R"({"productId":{"uuidStr":"{11111111-2222-4333-8444-555555555555}"},)"
        R"("agentId":{"uuidStr":"66666666-7777-4888-9999-aaaaaaaaaaaa"},"versionStr":"6.1.0.1",)"
        R"("editionStr":"Server","fullName":"Backup Agent for Linux","capabilities":{"isNfsSupported":true}})"));
    ASSERT_TRUE(info);
    EXPECT_EQ(info->productId.ToStr(), "{11111111-2222-4333-8444-555555555555}");
    EXPECT_EQ(info->agentId.ToStr(), "{66666666-7777-4888-9999-aaaaaaaaaaaa}");
    EXPECT_EQ(info->versionStr, "6.1.0.1");
    EXPECT_EQ(info->editionStr, "Server");
    EXPECT_EQ(info->fullName, "Backup Agent for Linux");
    EXPECT_TRUE(info->capabilities.isNfsSupported);
    EXPECT_FALSE(info->capabilities.isMeskSupported);

    const std::string back = ToJson(Conv::ToDto(info));
    // rfind(..., 0) == 0 is a prefix test: the text must start with the product fields in this
    // order, ids braced, up to the opening of capabilities.
    EXPECT_EQ(back.rfind(R"({"productId":{"uuidStr":"{11111111-2222-4333-8444-555555555555}"},)"
                         R"("agentId":{"uuidStr":"{66666666-7777-4888-9999-aaaaaaaaaaaa}"},"versionStr":"6.1.0.1",)"
                         R"("editionStr":"Server","fullName":"Backup Agent for Linux","capabilities":{)",
                         0),
              0u)
        << back;
    // Inside capabilities only two keys are checked: the flag that was set, and
    // isObjectStorageSupported, written as null and last.
    EXPECT_NE(back.find(R"("isNfsSupported":true,)"), std::string::npos) << back;
    EXPECT_NE(back.find(R"("isObjectStorageSupported":null}})"), std::string::npos) << back;
}

TEST(ProductConvTest, ProductDefaultsAndRequiredCapabilities) {
    // A null productId and a missing agentId read as empty ids, and null or missing texts as empty
    // strings; capabilities must still be present.
    const auto info = Conv::FromDto(
        ObjectFromJson<dto::CProductInfoDto>(R"({"productId":null,"versionStr":null,"capabilities":{}})"));
    ASSERT_TRUE(info);
    EXPECT_TRUE(info->productId.IsEmpty());
    EXPECT_TRUE(info->agentId.IsEmpty());
    EXPECT_EQ(info->versionStr, "");
    EXPECT_EQ(info->editionStr, "");
    EXPECT_EQ(info->fullName, "");

    // Missing or null capabilities make the whole product info fail with the null-DTO text.
    for (const char* json : {R"({"fullName":"x"})", R"({"capabilities":null})"})
        ExpectPlainError([&] { Conv::FromDto(ObjectFromJson<dto::CProductInfoDto>(json)); }, "DTO shouldn't be null.");
    // A malformed agentId fails with CRestApiException rather than reading as an empty id.
    EXPECT_THROW(
        Conv::FromDto(ObjectFromJson<dto::CProductInfoDto>(R"({"agentId":{"uuidStr":"x"},"capabilities":{}})")),
        exc::CRestApiException);
    // A null product DTO gives a null pointer, unlike a null capabilities DTO, which throws; the
    // reverse conversion also maps a null pointer to a null DTO.
    EXPECT_EQ(Conv::FromDto(dto::Object<dto::CProductInfoDto>()), nullptr);
    EXPECT_EQ(Conv::ToDto(std::shared_ptr<SProductInfoData>()), nullptr);
}

TEST(ProductConvTest, LogCollectionRequest) {
    EXPECT_EQ(ToJson(Conv::ToDto(SGrabLogsParams{})), R"({"path":"","isKelvOnly":false})");
    // A 5000-character path with a space goes out verbatim, since none of its characters needs
    // escaping.
    const std::string longPath = "/var/tmp/" + std::string(5000, 'x') + "/logs dir";
    EXPECT_EQ(ToJson(Conv::ToDto(SGrabLogsParams{longPath, true})),
              R"({"path":")" + longPath + R"(","isKelvOnly":true})");
}

}  // namespace
}  // namespace product_conversion_test
}  // namespace agentclientlib::internal

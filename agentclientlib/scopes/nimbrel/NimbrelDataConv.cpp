/*
 * Converts Nimbrel cloud targets, their passwords and certificate info, and the two enums between
 * wire and library form, and reads the answers to edits and deletes from the wire. Record
 * conversions map null to null; the edit answer, the delete answer and each delete error throw
 * through FailNullDto instead, since they return plain values. Enum conversions use rule tables
 * built from the same row macros as the wire enums in NimbrelDtos.h, and each enum uses one table
 * in both directions.
 */
#include "scopes/nimbrel/NimbrelDataConv.h"

#include <stdexcept>
#include <type_traits>

#include "internal/CommonDataConv.h"
#include "internal/DataConvHelpers.h"
#include "internal/EnumDataConv.h"
#include "scopes/backupServer/NetworkConnectionInfoDataConv.h"

namespace agentclientlib::internal {

namespace {

// FAILS rows only: a null is refused.
constexpr SEnumConvRule kEditResultTypeRule =
    AGENTCLIENTLIB_ENUM_ROW_NimbrelEditResultType(AGENTCLIENTLIB_ENUM_CONV_RULE);
constexpr SEnumConvRule kPasswordTypeRule = AGENTCLIENTLIB_ENUM_ROW_CloudPasswordType(AGENTCLIENTLIB_ENUM_CONV_RULE);

// Being noreturn lets each caller dereference the pointer right after its check.
[[noreturn]] void FailNullDto() { throw std::runtime_error("DTO shouldn't be null."); }

}  // namespace

ENimbrelEditResultType CNimbrelDataConv::FromDto(const dto::Enum<dto::ENimbrelEditResultTypeDto>& dto) {
    return AGENTCLIENTLIB_ENUM_FROM_DTO(ENimbrelEditResultType, kEditResultTypeRule, dto);
}

dto::Enum<dto::ENimbrelEditResultTypeDto> CNimbrelDataConv::ToDto(const ENimbrelEditResultType& type) {
    return AGENTCLIENTLIB_ENUM_TO_DTO(dto::ENimbrelEditResultTypeDto, kEditResultTypeRule, type);
}

// The password type uses the same rule table in both directions, as the edit result type does
// above.
ECloudPasswordType CNimbrelDataConv::FromDto(const dto::Enum<dto::ECloudPasswordTypeDto>& dto) {
    return AGENTCLIENTLIB_ENUM_FROM_DTO(ECloudPasswordType, kPasswordTypeRule, dto);
}

dto::Enum<dto::ECloudPasswordTypeDto> CNimbrelDataConv::ToDto(const ECloudPasswordType& type) {
    return AGENTCLIENTLIB_ENUM_TO_DTO(dto::ECloudPasswordTypeDto, kPasswordTypeRule, type);
}

// A null password record gives an empty pointer; otherwise the type goes through the enum rule,
// which can throw for a value it refuses, and the password is copied as text.
std::shared_ptr<SCloudPasswordData> CNimbrelDataConv::FromDto(const dto::Object<dto::CCloudPasswordDto>& dto) {
    if (!dto) return nullptr;
    auto data = std::make_shared<SCloudPasswordData>();
    data->type = FromDto(dto->type);
    data->password = CCommonDataConv::FromDtoString(dto->password);
    return data;
}

dto::Object<dto::CCloudPasswordDto> CNimbrelDataConv::ToDto(const std::shared_ptr<SCloudPasswordData>& data) {
    if (!data) return nullptr;
    auto dto = std::make_shared<dto::CCloudPasswordDto>();
    dto->type = ToDto(data->type);
    dto->password = CCommonDataConv::ToDtoString(data->password);
    return dto;
}

std::shared_ptr<SCloudCertificateInfoData> CNimbrelDataConv::FromDto(
    const dto::Object<dto::CCloudCertificateInfoDto>& dto) {
    if (!dto) return nullptr;
    auto data = std::make_shared<SCloudCertificateInfoData>();
    data->error = CCommonDataConv::FromDtoString(dto->error);
    data->issuerName = CCommonDataConv::FromDtoString(dto->issuerName);
    data->subjectName = CCommonDataConv::FromDtoString(dto->subjectName);
    data->version = CCommonDataConv::FromDtoString(dto->version);
    data->fingerprint = CCommonDataConv::FromDtoString(dto->fingerprint);
    return data;
}

dto::Object<dto::CCloudCertificateInfoDto> CNimbrelDataConv::ToDto(
    const std::shared_ptr<SCloudCertificateInfoData>& data) {
    if (!data) return nullptr;
    auto dto = std::make_shared<dto::CCloudCertificateInfoDto>();
    dto->error = CCommonDataConv::ToDtoString(data->error);
    dto->issuerName = CCommonDataConv::ToDtoString(data->issuerName);
    dto->subjectName = CCommonDataConv::ToDtoString(data->subjectName);
    dto->version = CCommonDataConv::ToDtoString(data->version);
    dto->fingerprint = CCommonDataConv::ToDtoString(data->fingerprint);
    return dto;
}

// Nested records go to their own converters: a null passwordData stays null, while the main
// endpoint and the gateway list follow CNetworkConnectionInfoDataConv's rules for nulls.
std::shared_ptr<SNimbrelData> CNimbrelDataConv::FromDto(const dto::Object<dto::CNimbrelDto>& dto) {
    if (!dto) return nullptr;
    auto data = std::make_shared<SNimbrelData>();
    data->id = CCommonDataConv::FromDto(dto->id);
    data->name = CCommonDataConv::FromDtoString(dto->name);
    data->login = CCommonDataConv::FromDtoString(dto->login);
    data->passwordData = FromDto(dto->passwordData);
    data->fingerprint = CCommonDataConv::FromDtoString(dto->fingerprint);
    data->mainEndpoint = CNetworkConnectionInfoDataConv::FromDto(dto->mainEndpoint);
    data->gatesEndpoints = CNetworkConnectionInfoDataConv::FromDtoList(dto->gatesEndpoints);
    return data;
}

// Mirrors FromDto field by field, writing the same seven fields.
dto::Object<dto::CNimbrelDto> CNimbrelDataConv::ToDto(const std::shared_ptr<SNimbrelData>& data) {
    if (!data) return nullptr;
    auto dto = std::make_shared<dto::CNimbrelDto>();
    dto->id = CCommonDataConv::ToDto(data->id);
    dto->name = CCommonDataConv::ToDtoString(data->name);
    dto->login = CCommonDataConv::ToDtoString(data->login);
    dto->passwordData = ToDto(data->passwordData);
    dto->fingerprint = CCommonDataConv::ToDtoString(data->fingerprint);
    dto->mainEndpoint = CNetworkConnectionInfoDataConv::ToDto(data->mainEndpoint);
    dto->gatesEndpoints = CNetworkConnectionInfoDataConv::ToDtoList(data->gatesEndpoints);
    return dto;
}

// A null answer throws, as there is no empty value to return; the provider and the certificate
// error inside convert through the pointer overloads and may come back empty.
SNimbrelEditResultData CNimbrelDataConv::FromDto(const dto::Object<dto::CNimbrelEditResultDto>& dto) {
    if (!dto) FailNullDto();
    SNimbrelEditResultData result;
    result.type = FromDto(dto->type);
    result.cloudProvider = FromDto(dto->cloudProvider);
    result.certError = FromDto(dto->certError);
    return result;
}

std::vector<SNimbrelRepoDeleteErrorData> CNimbrelDataConv::FromDto(
    const dto::Object<dto::CNimbrelDeleteResultDto>& dto) {
    if (!dto) FailNullDto();
    // Each element goes through the delete-error overload, so one null element fails the whole
    // list.
    return FromDtoList(dto->repoDeleteErrors,
                       [](const dto::Object<dto::CNimbrelRepoDeleteErrorDto>& element) { return FromDto(element); });
}

// repoId converts through the common identifier conversion and errMessage as plain text; the scope
// passes that text through the gate afterwards.
SNimbrelRepoDeleteErrorData CNimbrelDataConv::FromDto(const dto::Object<dto::CNimbrelRepoDeleteErrorDto>& dto) {
    if (!dto) FailNullDto();
    SNimbrelRepoDeleteErrorData data;
    data.repoId = CCommonDataConv::FromDto(dto->repoId);
    data.errMessage = CCommonDataConv::FromDtoString(dto->errMessage);
    return data;
}

}  // namespace agentclientlib::internal

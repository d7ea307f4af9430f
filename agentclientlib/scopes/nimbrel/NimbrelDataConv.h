#pragma once

#include <memory>
#include <vector>

#include "agentclientlib/types/NimbrelData.h"
#include "scopes/nimbrel/NimbrelDtos.h"

namespace agentclientlib::internal {

// Nimbrel targets, their passwords, certificates and the answers to edits and deletes.
// Records held by pointer: null object <-> empty pointer. The edit and delete answers,
// a delete error and the enums refuse a null with "DTO shouldn't be null."; the enum
// conversions (and so a target with a bad password type) fail with exc::CRestApiException
// carrying the reason and the trace lines, every other failure is a plain
// std::runtime_error.
class CNimbrelDataConv {
public:
    static ENimbrelEditResultType FromDto(const dto::Enum<dto::ENimbrelEditResultTypeDto>& dto);
    static dto::Enum<dto::ENimbrelEditResultTypeDto> ToDto(const ENimbrelEditResultType& type);
    static ECloudPasswordType FromDto(const dto::Enum<dto::ECloudPasswordTypeDto>& dto);
    static dto::Enum<dto::ECloudPasswordTypeDto> ToDto(const ECloudPasswordType& type);

    static std::shared_ptr<SCloudPasswordData> FromDto(const dto::Object<dto::CCloudPasswordDto>& dto);
    static dto::Object<dto::CCloudPasswordDto> ToDto(const std::shared_ptr<SCloudPasswordData>& data);
    static std::shared_ptr<SCloudCertificateInfoData> FromDto(const dto::Object<dto::CCloudCertificateInfoDto>& dto);
    static dto::Object<dto::CCloudCertificateInfoDto> ToDto(const std::shared_ptr<SCloudCertificateInfoData>& data);
    // The main endpoint is required ("DTO shouldn't be null."); gateways keep empty elements.
    static std::shared_ptr<SNimbrelData> FromDto(const dto::Object<dto::CNimbrelDto>& dto);
    static dto::Object<dto::CNimbrelDto> ToDto(const std::shared_ptr<SNimbrelData>& data);

    static SNimbrelEditResultData FromDto(const dto::Object<dto::CNimbrelEditResultDto>& dto);
    // A null list gives an empty vector; a null element fails.
    static std::vector<SNimbrelRepoDeleteErrorData> FromDto(const dto::Object<dto::CNimbrelDeleteResultDto>& dto);
    static SNimbrelRepoDeleteErrorData FromDto(const dto::Object<dto::CNimbrelRepoDeleteErrorDto>& dto);
};

}  // namespace agentclientlib::internal

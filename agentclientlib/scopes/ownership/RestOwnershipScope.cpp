#include "agentclientlib/scopes/ownership/RestOwnershipScope.h"

#include <stdexcept>

#include "agentclientlib/internal/CommonDataConv.h"
#include "agentclientlib/scopes/enums/ownershipMode/internal/OwnershipModeDataConv.h"
#include "agentclientlib/scopes/ownership/internal/OwnershipDataConv.h"
#include "http/RestApiClient.h"

namespace agentclientlib {

using internal::CCommonDataConv;
using internal::CRestApiClient;
namespace dto = internal::dto;

CRestOwnershipScope::CRestOwnershipScope(std::shared_ptr<internal::CRestClientData> clientData)
    : CRestScope(std::move(clientData)), m_api(std::make_shared<CRestApiClient>(GetClientData())) {}

CRestOwnershipScope::~CRestOwnershipScope() = default;

void CRestOwnershipScope::Request(const std::string& name, EOwnershipMode mode, bool force) {
    auto data = std::make_shared<SRequestOwnershipData>();
    data->name = name;
    data->mode = mode;
    data->force = force;
    const auto body = dto::Serialize(internal::COwnershipDataConv::ToDto(data));
    m_api->CallOk("PUT", "/ownership/request", CRestApiClient::EAuth::Bearer, body);
}

void CRestOwnershipScope::SetMode(EOwnershipMode mode) {
    // The body is the mode alone, a bare JSON string.
    const auto body = dto::Serialize(internal::COwnershipModeDataConv::ToDto(mode));
    m_api->CallOk("PUT", "/ownership/set-mode", CRestApiClient::EAuth::Bearer, body);
}

void CRestOwnershipScope::Reset(bool force) {
    m_api->CallOk("POST", "/ownership/reset?force=" + CCommonDataConv::BoolToStr(force),
                  CRestApiClient::EAuth::Bearer);
}

std::shared_ptr<SControlOwnerInfo> CRestOwnershipScope::Get() {
    const auto response = m_api->CallOk("GET", "/ownership", CRestApiClient::EAuth::Bearer);
    auto info = internal::COwnershipDataConv::FromDto(
        CRestApiClient::Read<dto::Object<dto::CControlOwnerInfoDto>>(response));
    if (!info) throw std::runtime_error("Ownership info is empty.");
    return info;
}

bool CRestOwnershipScope::GetHasOwner() {
    const auto response = m_api->CallOk("GET", "/ownership/has-owner", CRestApiClient::EAuth::Bearer);
    return CCommonDataConv::FromDto(CRestApiClient::Read<dto::Object<dto::CBooleanDto>>(response));
}

}  // namespace agentclientlib

/*
 * Asks the backup agent about control ownership and changes it over REST: requesting ownership,
 * setting the mode, resetting, and reading the owner info or whether any owner exists. Writes use
 * CallOk and return nothing. Reads convert their answers through COwnershipDataConv or
 * CCommonDataConv.
 */
#include "agentclientlib/scopes/ownership/RestOwnershipScope.h"

#include <stdexcept>

#include "http/RestApiClient.h"
#include "internal/CommonDataConv.h"
#include "scopes/enums/EnumDataConvs.h"
#include "scopes/ownership/OwnershipDataConv.h"

namespace agentclientlib {

using internal::CCommonDataConv;
using internal::CRestApiClient;
namespace dto = internal::dto;

CRestOwnershipScope::CRestOwnershipScope(std::shared_ptr<internal::CRestClientData> clientData)
    : CRestScope(std::move(clientData)) {}

CRestOwnershipScope::~CRestOwnershipScope() = default;

void CRestOwnershipScope::Request(const std::string& name, EOwnershipMode mode, bool force) {
    auto data = std::make_shared<SRequestOwnershipData>();
    data->name = name;
    data->mode = mode;
    data->force = force;
    // The arguments are packed into a record first, so the shared ToDto keeps the wire shape; the
    // record passed here is never null.
    Api().CallOk("PUT", "/ownership/request", internal::SRequestBody::Json(internal::COwnershipDataConv::ToDto(data)));
}

void CRestOwnershipScope::SetMode(EOwnershipMode mode) {
    // The body is the mode alone, a bare JSON string.
    Api().CallOk("PUT", "/ownership/set-mode",
                 internal::SRequestBody::Json(internal::COwnershipModeDataConv::ToDto(mode)));
}

void CRestOwnershipScope::Reset(bool force) {
    // Force travels as query text, not in a body.
    Api().CallOk("POST", internal::CRestTarget("/ownership/reset").Query("force", CCommonDataConv::BoolToStr(force)));
}

std::shared_ptr<SControlOwnerInfo> CRestOwnershipScope::Get() {
    auto info = internal::COwnershipDataConv::FromDto(
        Api().CallRead<dto::Object<dto::CControlOwnerInfoDto>>("GET", "/ownership"));
    // COwnershipDataConv::FromDto yields null only for a null answer, and that case is turned into
    // an error here.
    if (!info) throw std::runtime_error("Ownership info is empty.");
    return info;
}

bool CRestOwnershipScope::GetHasOwner() {
    return CCommonDataConv::FromDto(Api().CallRead<dto::Object<dto::CBooleanDto>>("GET", "/ownership/has-owner"));
}

}  // namespace agentclientlib

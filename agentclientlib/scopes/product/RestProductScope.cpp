#include "agentclientlib/scopes/product/RestProductScope.h"

#include "agentclientlib/internal/CommonDataConv.h"
#include "agentclientlib/scopes/product/internal/ProductDataConv.h"
#include "http/RestApiClient.h"
#include "scopes/internal/ReadFlag.h"

namespace agentclientlib {

using internal::CCommonDataConv;
using internal::CProductDataConv;
using internal::CRestTarget;
using internal::ReadFlag;
using internal::SRequestBody;
namespace dto = internal::dto;

CRestProductScope::CRestProductScope(const std::shared_ptr<internal::CRestClientData>& clientData)
    : CRestScope(clientData), m_api(std::make_shared<internal::CRestApiClient>(clientData)) {}

CRestProductScope::~CRestProductScope() = default;

void CRestProductScope::GrabLogs(const SGrabLogsParams& params) {
    m_api->CallOk("POST", "/product/grab-logs", SRequestBody::Json(CProductDataConv::ToDto(params)));
}

void CRestProductScope::SetSchedulerEnabled(bool enabled) {
    m_api->CallOk("POST", CRestTarget("/product/scheduler-enabled/{}").Text(CCommonDataConv::BoolToStr(enabled)));
}

bool CRestProductScope::GetSchedulerEnabled() {
    return ReadFlag(*m_api, "/product/scheduler-enabled");
}

std::shared_ptr<SProductInfoData> CRestProductScope::GetProductInfo() {
    return CProductDataConv::FromDto(m_api->CallRead<dto::Object<dto::CProductInfoDto>>("GET", "/product/info"));
}

std::string CRestProductScope::GetProductReleaseName() {
    return CCommonDataConv::FromDtoString(m_api->CallRead<dto::String>("GET", "/product/info/release-name"));
}

bool CRestProductScope::GetIsOsxFDAGranted() {
    return ReadFlag(*m_api, "/product/osx-fda-granted");
}

bool CRestProductScope::GetIsAllowedToManageScheduler() {
    return ReadFlag(*m_api, "/product/scheduler-enabled/is-allowed-to-manage");
}

}  // namespace agentclientlib

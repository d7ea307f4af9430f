/*
 * Product endpoints of the REST API. Each method makes a single call through Api() and converts
 * its request or answer with the product or common converters. Yes/no values are read with
 * ReadFlag, and the scheduler flag is written as text in the path.
 */
#include "agentclientlib/scopes/product/RestProductScope.h"

#include "http/RestApiClient.h"
#include "internal/CommonDataConv.h"
#include "scopes/ReadFlag.h"
#include "scopes/product/ProductDataConv.h"

namespace agentclientlib {

using internal::CCommonDataConv;
using internal::CProductDataConv;
using internal::CRestTarget;
using internal::ReadFlag;
using internal::SRequestBody;
namespace dto = internal::dto;

CRestProductScope::CRestProductScope(const std::shared_ptr<internal::CRestClientData>& clientData)
    : CRestScope(clientData) {}

CRestProductScope::~CRestProductScope() = default;

void CRestProductScope::GrabLogs(const SGrabLogsParams& params) {
    // The parameters are sent as a JSON body; nothing from the answer is read.
    Api().CallOk("POST", "/product/grab-logs", SRequestBody::Json(CProductDataConv::ToDto(params)));
}

void CRestProductScope::SetSchedulerEnabled(bool enabled) {
    // The flag travels in the path as the text from BoolToStr, not in a body. GetSchedulerEnabled
    // reads the same path without that suffix.
    Api().CallOk("POST", CRestTarget("/product/scheduler-enabled/{}").Text(CCommonDataConv::BoolToStr(enabled)));
}

bool CRestProductScope::GetSchedulerEnabled() { return ReadFlag(Api(), "/product/scheduler-enabled"); }

std::shared_ptr<SProductInfoData> CRestProductScope::GetProductInfo() {
    // A null answer gives a null pointer. An answer without capabilities throws in the conversion.
    return CProductDataConv::FromDto(Api().CallRead<dto::Object<dto::CProductInfoDto>>("GET", "/product/info"));
}

std::string CRestProductScope::GetProductReleaseName() {
    // The answer is read as a JSON string and converted to plain text.
    return CCommonDataConv::FromDtoString(Api().CallRead<dto::String>("GET", "/product/info/release-name"));
}

bool CRestProductScope::GetIsOsxFDAGranted() { return ReadFlag(Api(), "/product/osx-fda-granted"); }

bool CRestProductScope::GetIsAllowedToManageScheduler() {
    return ReadFlag(Api(), "/product/scheduler-enabled/is-allowed-to-manage");
}

}  // namespace agentclientlib

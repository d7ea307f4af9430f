#include "agentclientlib/scopes/config/RestConfigScope.h"

#include "internal/CommonDataConv.h"
#include "scopes/config/ConfigDataConv.h"
#include "http/RestApiClient.h"

namespace agentclientlib {

using internal::CConfigDataConv;
using internal::CRestTarget;
using internal::SRequestBody;
namespace dto = internal::dto;

CRestConfigScope::CRestConfigScope(std::shared_ptr<internal::CRestClientData> clientData)
    : CRestScope(std::move(clientData)) {}

CRestConfigScope::~CRestConfigScope() = default;

SConfigUnitsToFill CRestConfigScope::GetUnitsToFill(const std::string& path) {
    return CConfigDataConv::FromDto(Api().CallRead<dto::Object<dto::CConfigUnitsToFillDto>>(
        "GET", CRestTarget("/config/units-to-fill").QueryIfNotEmpty("path", path)));
}

void CRestConfigScope::Import(const std::string& path, const SConfigUnitsToFill& units) {
    Api().CallOk("POST", CRestTarget("/config/import").QueryIfNotEmpty("path", path),
                  SRequestBody::Json(CConfigDataConv::ToDto(units)));
}

void CRestConfigScope::ForceImport(const std::string& path) {
    Api().CallOk("POST", CRestTarget("/config/force-import").QueryIfNotEmpty("path", path));
}

void CRestConfigScope::Export(const std::string& path, bool overwrite) {
    Api().CallOk("POST", CRestTarget("/config/export")
                              .QueryIfNotEmpty("path", path)
                              .Query("overwrite", internal::CCommonDataConv::BoolToStr(overwrite)));
}

}  // namespace agentclientlib

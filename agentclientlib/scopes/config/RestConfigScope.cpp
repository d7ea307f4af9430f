/*
 * Config scope over the REST client: it gets the units to fill, imports filled units, forces an
 * import and exports, each with an optional path query. GetUnitsToFill is the only call that reads
 * a body. It converts the answer first and then passes certain texts through a gate built from the
 * same response.
 */
#include "agentclientlib/scopes/config/RestConfigScope.h"

#include "http/RestApiClient.h"
#include "internal/AnswerTexts.h"
#include "internal/CommonDataConv.h"
#include "scopes/config/ConfigDataConv.h"

namespace agentclientlib {

using internal::CConfigDataConv;
using internal::CRestApiClient;
using internal::CRestTarget;
using internal::SRequestBody;
namespace dto = internal::dto;

CRestConfigScope::CRestConfigScope(std::shared_ptr<internal::CRestClientData> clientData)
    : CRestScope(std::move(clientData)) {}

CRestConfigScope::~CRestConfigScope() = default;

namespace {

// A unit's certificate error is shown to a user; its other texts are data sent back on import.
void PassCertificateError(const internal::CAnswerGate& gate, const std::shared_ptr<SConfigUnitCertificate>& cert) {
    if (cert && cert->info) internal::PassTexts(gate, cert->info->error);
}

}  // namespace

SConfigUnitsToFill CRestConfigScope::GetUnitsToFill(const std::string& path) {
    // An empty path adds no path query parameter at all.
    const auto answer = Api().CallOk("GET", CRestTarget("/config/units-to-fill").QueryIfNotEmpty("path", path));
    auto units = CConfigDataConv::FromDto(CRestApiClient::Read<dto::Object<dto::CConfigUnitsToFillDto>>(answer));
    // The gate comes from the same answer and is applied only after conversion has succeeded. It
    // covers the nimbrel unit errors and the certificate info errors of nimbrel and object-storage
    // repository units.
    const auto gate = Api().GateOf(answer);
    for (auto& unit : units.nimbrelUnits) {
        internal::PassTexts(gate, unit.error);
        PassCertificateError(gate, unit.cert);
    }
    for (auto& unit : units.objectStorageRepoUnits) PassCertificateError(gate, unit.cert);
    return units;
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

/*
 * Implements the public Nimbrel scope as REST calls under "/nimbrel". Create and update share one
 * helper that differs only in POST or PUT, lookups by id, name or likeness go through the shared
 * find helpers, and delete, connection test and resync return what the agent reports. Texts the
 * agent puts in certificate info or delete errors pass through that answer's gate before the
 * caller sees them.
 */
#include "agentclientlib/scopes/nimbrel/RestNimbrelScope.h"

#include "internal/AnswerTexts.h"
#include "internal/DataConvHelpers.h"
#include "scopes/backupServer/ServerLookups.h"
#include "scopes/nimbrel/NimbrelDataConv.h"

namespace agentclientlib {

using internal::CCommonDataConv;
using internal::CNimbrelDataConv;
using internal::CRestApiClient;
using internal::CRestTarget;
using internal::SRequestBody;
namespace dto = internal::dto;

namespace {

using NimbrelDto = dto::Object<dto::CNimbrelDto>;

// The converter turns a null target into a null object, so no check is needed here.
SRequestBody Body(const CRestNimbrelScope::Ptr& nimbrel) {
    return SRequestBody::Json(CNimbrelDataConv::ToDto(nimbrel));
}

// A refused certificate's texts become the caller's error text and log record.
SNimbrelEditResultData Edit(const CRestApiClient& api, std::string_view method, const CRestNimbrelScope::Ptr& nimbrel) {
    const auto answer = api.CallOk(method, "/nimbrel", Body(nimbrel));
    auto result = CNimbrelDataConv::FromDto(CRestApiClient::Read<dto::Object<dto::CNimbrelEditResultDto>>(answer));
    internal::PassTexts(api.GateOf(answer), result.certError);
    return result;
}

// Resolves the overload set for FromDtoList and FindOne.
CRestNimbrelScope::Ptr FromNimbrelDto(const NimbrelDto& dto) { return CNimbrelDataConv::FromDto(dto); }

}  // namespace

CRestNimbrelScope::CRestNimbrelScope(const std::shared_ptr<internal::CRestClientData>& clientData)
    : CRestScope(clientData) {}

CRestNimbrelScope::~CRestNimbrelScope() = default;

SNimbrelEditResultData CRestNimbrelScope::Create(const Ptr& nimbrel) { return Edit(Api(), "POST", nimbrel); }

SNimbrelEditResultData CRestNimbrelScope::Update(const Ptr& nimbrel) { return Edit(Api(), "PUT", nimbrel); }

std::vector<SNimbrelRepoDeleteErrorData> CRestNimbrelScope::Delete(const CUuid& id) {
    const auto answer = Api().CallOk("DELETE", CRestTarget("/nimbrel/{}").IdNoBraces(id));
    auto left = CNimbrelDataConv::FromDto(CRestApiClient::Read<dto::Object<dto::CNimbrelDeleteResultDto>>(answer));
    const auto gate = Api().GateOf(answer);
    // Each repository's message passes through the gate of the same DELETE answer.
    for (auto& repository : left) internal::PassTexts(gate, repository.errMessage);
    return left;
}

CRestNimbrelScope::Ptr CRestNimbrelScope::Find(const CUuid& id) {
    return internal::FindOne<NimbrelDto>(Api(), "GET", CRestTarget("/nimbrel/{}").IdNoBraces(id), &FromNimbrelDto);
}

CRestNimbrelScope::Ptr CRestNimbrelScope::Get(const CUuid& id) {
    // Find gives the lookup result; FoundOrThrow turns an empty one into an error naming the id.
    return internal::FoundOrThrow(Find(id), "Failed to get nimbrel provider by id #[", id, "]");
}

std::shared_ptr<CUuid> CRestNimbrelScope::FindIdByName(const std::string& name) {
    // The name goes into the path through Text, unlike the identifiers.
    return internal::FindIdAt(Api(), CRestTarget("/nimbrel/{}/id").Text(name));
}

CUuid CRestNimbrelScope::GetIdByName(const std::string& name) {
    return *internal::FoundOrThrow(FindIdByName(name),
                                   [&] { return "Failed to get nimbrel provider id by name [" + name + "]"; });
}

CRestNimbrelScope::Ptr CRestNimbrelScope::FindSimilar(const Ptr& nimbrel) {
    // A GET with a body: the agent matches the target it is given.
    return internal::FindOne<NimbrelDto>(Api(), "GET", "/nimbrel", &FromNimbrelDto, Body(nimbrel));
}

std::vector<CRestNimbrelScope::Ptr> CRestNimbrelScope::FindAll() {
    // A null list element becomes an empty pointer, as the target converter maps null to null.
    return internal::FromDtoList(Api().CallRead<dto::Vector<NimbrelDto>>("GET", "/nimbrels"), &FromNimbrelDto);
}

std::shared_ptr<SCloudCertificateInfoData> CRestNimbrelScope::TestConnection(const Ptr& nimbrel) {
    // A 404 gives an empty pointer instead of an error; otherwise the certificate info is read and
    // its texts passed through the gate.
    const auto answer = Api().CallOkOrNotFound("POST", "/nimbrel/test-connection", Body(nimbrel));
    if (!answer) return nullptr;
    auto info = CNimbrelDataConv::FromDto(CRestApiClient::Read<dto::Object<dto::CCloudCertificateInfoDto>>(*answer));
    internal::PassTexts(Api().GateOf(*answer), info);
    return info;
}

std::vector<std::shared_ptr<SBackupRepositoryData>> CRestNimbrelScope::Resync(const CUuid& id, bool force) {
    // force travels as a query parameter in BoolToStr's text form.
    return internal::Resync(
        Api(), CRestTarget("/nimbrel/{}/resync").IdNoBraces(id).Query("force", CCommonDataConv::BoolToStr(force)));
}

}  // namespace agentclientlib

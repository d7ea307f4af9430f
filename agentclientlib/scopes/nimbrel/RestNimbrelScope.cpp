#include "agentclientlib/scopes/nimbrel/RestNimbrelScope.h"

#include "internal/DataConvHelpers.h"
#include "scopes/nimbrel/NimbrelDataConv.h"
#include "scopes/backupServer/ServerLookups.h"

namespace agentclientlib {

using internal::CCommonDataConv;
using internal::CNimbrelDataConv;
using internal::CRestTarget;
using internal::SRequestBody;
namespace dto = internal::dto;

namespace {

using NimbrelDto = dto::Object<dto::CNimbrelDto>;

SRequestBody Body(const CRestNimbrelScope::Ptr& nimbrel) {
    return SRequestBody::Json(CNimbrelDataConv::ToDto(nimbrel));
}

SNimbrelEditResultData Edit(const internal::CRestApiClient& api, std::string_view method,
                            const CRestNimbrelScope::Ptr& nimbrel) {
    return CNimbrelDataConv::FromDto(api.CallRead<dto::Object<dto::CNimbrelEditResultDto>>(method, "/nimbrel", Body(nimbrel)));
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
    return CNimbrelDataConv::FromDto(Api().CallRead<dto::Object<dto::CNimbrelDeleteResultDto>>(
        "DELETE", CRestTarget("/nimbrel/{}").IdNoBraces(id)));
}

CRestNimbrelScope::Ptr CRestNimbrelScope::Find(const CUuid& id) {
    return internal::FindOne<NimbrelDto>(Api(), "GET", CRestTarget("/nimbrel/{}").IdNoBraces(id), &FromNimbrelDto);
}

CRestNimbrelScope::Ptr CRestNimbrelScope::Get(const CUuid& id) {
    return internal::FoundOrThrow(Find(id), "Failed to get nimbrel provider by id #[", id, "]");
}

std::shared_ptr<CUuid> CRestNimbrelScope::FindIdByName(const std::string& name) {
    return internal::FindIdAt(Api(), CRestTarget("/nimbrel/{}/id").Text(name));
}

CUuid CRestNimbrelScope::GetIdByName(const std::string& name) {
    return *internal::FoundOrThrow(FindIdByName(name), [&] { return "Failed to get nimbrel provider id by name [" + name + "]"; });
}

CRestNimbrelScope::Ptr CRestNimbrelScope::FindSimilar(const Ptr& nimbrel) {
    // A GET with a body: the agent matches the target it is given.
    return internal::FindOne<NimbrelDto>(Api(), "GET", "/nimbrel", &FromNimbrelDto, Body(nimbrel));
}

std::vector<CRestNimbrelScope::Ptr> CRestNimbrelScope::FindAll() {
    return internal::FromDtoList(Api().CallRead<dto::Vector<NimbrelDto>>("GET", "/nimbrels"), &FromNimbrelDto);
}

std::shared_ptr<SCloudCertificateInfoData> CRestNimbrelScope::TestConnection(const Ptr& nimbrel) {
    return internal::FindOne<dto::Object<dto::CCloudCertificateInfoDto>>(
        Api(), "POST", "/nimbrel/test-connection",
        [](const dto::Object<dto::CCloudCertificateInfoDto>& dto) { return CNimbrelDataConv::FromDto(dto); },
        Body(nimbrel));
}

std::vector<std::shared_ptr<SBackupRepositoryData>> CRestNimbrelScope::Resync(const CUuid& id, bool force) {
    return internal::Resync(
        Api(), CRestTarget("/nimbrel/{}/resync").IdNoBraces(id).Query("force", CCommonDataConv::BoolToStr(force)));
}

}  // namespace agentclientlib

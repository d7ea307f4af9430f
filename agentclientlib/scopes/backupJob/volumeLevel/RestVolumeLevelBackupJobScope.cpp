#include "agentclientlib/scopes/backupJob/volumeLevel/RestVolumeLevelBackupJobScope.h"

#include "agentclientlib/scopes/backupJob/volumeLevel/internal/VolumeLevelBackupJobDataConv.h"
#include "scopes/backupJob/internal/JobConvHelpers.h"
#include "scopes/backupJob/internal/JobScopeCalls.h"

namespace agentclientlib {

using internal::CVolumeLevelBackupJobDataConv;
namespace dto = internal::dto;

namespace {

struct SVolumeLevelKind {
    using Record = SVolumeLevelBackupJobData;
    using Dto = dto::CVolumeLevelBackupJobDataDto;
    using Conv = CVolumeLevelBackupJobDataConv;
    static constexpr char kPath[] = "/backup-job/volume-level";
    static constexpr char kValidatePath[] = "/backup-job/volume-level/validate";
    static constexpr char kByIdPath[] = "/backup-job/volume-level/{}";
    static constexpr char kListPath[] = "/backup-jobs/volume-level";
    static constexpr char kGetFailure[] = "Failed get volume-level backup job info by id #[";
};

using Calls = internal::SJobKindCalls<SVolumeLevelKind>;

}  // namespace

CRestVolumeLevelBackupJobScope::CRestVolumeLevelBackupJobScope(std::shared_ptr<internal::CRestClientData> clientData)
    : CRestScope(std::move(clientData)), m_api(std::make_shared<internal::CRestApiClient>(GetClientData())) {}

CRestVolumeLevelBackupJobScope::~CRestVolumeLevelBackupJobScope() = default;

std::shared_ptr<SVolumeLevelBackupJobData> CRestVolumeLevelBackupJobScope::Create(const SVolumeLevelBackupJobData& data) {
    return Calls::Save(*m_api, "POST", data);
}

std::shared_ptr<SVolumeLevelBackupJobData> CRestVolumeLevelBackupJobScope::Update(const SVolumeLevelBackupJobData& data) {
    return Calls::Save(*m_api, "PUT", data);
}

std::shared_ptr<SVolumeLevelBackupJobData> CRestVolumeLevelBackupJobScope::Find(const CUuid& id) {
    return Calls::Find(*m_api, id);
}

std::shared_ptr<SVolumeLevelBackupJobData> CRestVolumeLevelBackupJobScope::Get(const CUuid& id) {
    return Calls::Get(*m_api, id);
}

std::vector<std::shared_ptr<SBackupJobValidationResult>> CRestVolumeLevelBackupJobScope::Validate(
    const SVolumeLevelBackupJobData& data, std::uint32_t mode) {
    return Calls::Validate(*m_api, data, mode);
}

std::vector<SResolvedObjectInfo> CRestVolumeLevelBackupJobScope::ResolveUserInput(
    const std::vector<SVolumeBackupObjectInfo>& objects) {
    // The body is a bare array: an empty input still asks, with [].
    auto body = internal::SRequestBody::Json(internal::ConvertEachToDto<dto::Object<dto::CVolumeBackupObjectInfoDto>>(
        objects, &CVolumeLevelBackupJobDataConv::ToDtoVolumeBackupObjectInfo));
    return internal::ConvertList(
        m_api->CallRead<dto::Vector<dto::Object<dto::CResolvedObjectInfoDto>>>(
            "POST", "/backup-job/volume-level/resolve-user-input", std::move(body)),
        &CVolumeLevelBackupJobDataConv::FromDtoResolvedObjectInfo);
}

std::vector<std::shared_ptr<SVolumeLevelBackupJobData>> CRestVolumeLevelBackupJobScope::FindAll() {
    return Calls::FindAll(*m_api);
}

}  // namespace agentclientlib

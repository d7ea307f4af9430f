/*
 * Binds volume-level backup jobs to the shared job-kind REST scope and adds the one call only this
 * kind has. The SJobKind specialization gives CRestJobKindScope its wire type, converter, endpoint
 * paths and error prefix, and the explicit instantiation below compiles that scope's members for
 * this kind here. ResolveUserInput sends the objects as a JSON array and converts each answer
 * element back.
 */
#include "agentclientlib/scopes/backupJob/volumeLevel/RestVolumeLevelBackupJobScope.h"

#include "scopes/backupJob/JobConvHelpers.h"
#include "scopes/backupJob/JobScopeCalls.h"
#include "scopes/backupJob/volumeLevel/VolumeLevelBackupJobDataConv.h"

namespace agentclientlib {

namespace internal {

template <>
struct SJobKind<SVolumeLevelBackupJobData> {
    using Dto = dto::CVolumeLevelBackupJobDataDto;
    using Conv = CVolumeLevelBackupJobDataConv;
    static constexpr char kPath[] = "/backup-job/volume-level";
    static constexpr char kValidatePath[] = "/backup-job/volume-level/validate";
    static constexpr char kByIdPath[] = "/backup-job/volume-level/{}";
    static constexpr char kListPath[] = "/backup-jobs/volume-level";
    // Only a prefix: it stops after "#[", so the id and the closing bracket are added where the
    // message is built.
    static constexpr char kGetFailure[] = "Failed get volume-level backup job info by id #[";
};

template class CRestJobKindScope<SVolumeLevelBackupJobData>;

}  // namespace internal

using internal::CVolumeLevelBackupJobDataConv;
namespace dto = internal::dto;

std::vector<SResolvedObjectInfo> CRestVolumeLevelBackupJobScope::ResolveUserInput(
    const std::vector<SVolumeBackupObjectInfo>& objects) {
    // The body is a bare array: an empty input still asks, with [].
    auto body = internal::SRequestBody::Json(internal::ToDtoList<dto::Object<dto::CVolumeBackupObjectInfoDto>>(
        objects, &CVolumeLevelBackupJobDataConv::ToDtoVolumeBackupObjectInfo));
    return internal::FromDtoList(Api().CallRead<dto::Vector<dto::Object<dto::CResolvedObjectInfoDto>>>(
                                     "POST", "/backup-job/volume-level/resolve-user-input", std::move(body)),
                                 &CVolumeLevelBackupJobDataConv::FromDtoResolvedObjectInfo);
}

}  // namespace agentclientlib

#include "agentclientlib/scopes/backupJob/fileLevel/RestFileLevelBackupJobScope.h"

#include "agentclientlib/scopes/backupJob/fileLevel/internal/FileLevelBackupJobDataConv.h"
#include "scopes/backupJob/internal/JobScopeCalls.h"

namespace agentclientlib {

namespace {

struct SFileLevelKind {
    using Record = SFileLevelBackupJobData;
    using Dto = internal::dto::CFileLevelBackupJobDataDto;
    using Conv = internal::CFileLevelBackupJobDataConv;
    static constexpr char kPath[] = "/backup-job/file-level";
    static constexpr char kValidatePath[] = "/backup-job/file-level/validate";
    static constexpr char kByIdPath[] = "/backup-job/file-level/{}";
    static constexpr char kListPath[] = "/backup-jobs/file-level";
    static constexpr char kGetFailure[] = "Failed get file level backup job info by id #[";
};

using Calls = internal::SJobKindCalls<SFileLevelKind>;

}  // namespace

CRestFileLevelBackupJobScope::CRestFileLevelBackupJobScope(std::shared_ptr<internal::CRestClientData> clientData)
    : CRestScope(std::move(clientData)), m_api(std::make_shared<internal::CRestApiClient>(GetClientData())) {}

CRestFileLevelBackupJobScope::~CRestFileLevelBackupJobScope() = default;

std::shared_ptr<SFileLevelBackupJobData> CRestFileLevelBackupJobScope::Create(const SFileLevelBackupJobData& data) {
    return Calls::Save(*m_api, "POST", data);
}

std::shared_ptr<SFileLevelBackupJobData> CRestFileLevelBackupJobScope::Update(const SFileLevelBackupJobData& data) {
    return Calls::Save(*m_api, "PUT", data);
}

std::shared_ptr<SFileLevelBackupJobData> CRestFileLevelBackupJobScope::Find(const CUuid& id) {
    return Calls::Find(*m_api, id);
}

std::shared_ptr<SFileLevelBackupJobData> CRestFileLevelBackupJobScope::Get(const CUuid& id) {
    return Calls::Get(*m_api, id);
}

std::vector<std::shared_ptr<SBackupJobValidationResult>> CRestFileLevelBackupJobScope::Validate(
    const SFileLevelBackupJobData& data, std::uint32_t mode) {
    return Calls::Validate(*m_api, data, mode);
}

std::vector<std::shared_ptr<SFileLevelBackupJobData>> CRestFileLevelBackupJobScope::FindAll() {
    return Calls::FindAll(*m_api);
}

}  // namespace agentclientlib

/*
 * REST calls for backups on the agent, which can be narrowed to one repository by a leading
 * "repo-id" query. The local helpers take a nullable repository pointer, so each public method and
 * its FromRepo twin share one code path and only pick the target and pointer. Find methods return
 * null when the server answers not found; Get methods wrap them and throw a text that names the
 * identifier and place. Answers become SBackupData through CBackupDataConv.
 */
#include "agentclientlib/scopes/backup/RestBackupScope.h"

#include <stdexcept>
#include <utility>

#include "http/RestApiClient.h"
#include "internal/CommonDataConv.h"
#include "internal/DataConvHelpers.h"
#include "scopes/StoragePlace.h"
#include "scopes/backup/BackupDataConv.h"

namespace agentclientlib {

using internal::CBackupDataConv;
using internal::CCommonDataConv;
using internal::CRestApiClient;
using internal::CRestTarget;
using internal::SRequestBody;
namespace dto = internal::dto;

namespace {

using BackupDto = dto::Object<dto::CBackupDto>;
using Backups = std::vector<std::shared_ptr<SBackupData>>;

// Every backup endpoint takes its arguments in the query; "repo-id" comes first when
// the operation names the repository (repoId not null).
CRestTarget InRepo(CRestTarget target, const CUuid* repoId) {
    // Adding repo-id first keeps it ahead of "id", "job-id" and the other keys added later.
    if (repoId) target.Query("repo-id", repoId->ToStrNoBraces());
    return target;
}

// Gives "repo-id" (when there is one) and then "id", both identifiers without braces.
CRestTarget BackupTarget(CRestTarget target, const CUuid* repoId, const CUuid& id) {
    return InRepo(std::move(target), repoId).Query("id", id.ToStrNoBraces());
}

// The text is sent as a JSON string value, not as raw text.
SRequestBody JsonText(const std::string& text) { return SRequestBody::Json(CCommonDataConv::ToDtoString(text)); }

Backups ReadBackups(const CRestApiClient& api, const CRestTarget& target) {
    return internal::FromDtoList(api.CallRead<dto::Vector<BackupDto>>("GET", target), &CBackupDataConv::FromDto);
}

// CallReadOrNotFound gives an empty answer on not found, which becomes null here instead of an
// exception.
std::shared_ptr<SBackupData> FindBackup(const CRestApiClient& api, const CUuid* repoId, const CUuid& id) {
    const auto answer = api.CallReadOrNotFound<BackupDto>("GET", BackupTarget("/backup", repoId, id));
    return answer ? CBackupDataConv::FromDto(*answer) : nullptr;
}

// For example, tag "daily" with a repository gives the query repo-id then policy-tag, and an empty
// tag lists every backup in that repository.
Backups FindBackupsByPolicyTag(const CRestApiClient& api, const CUuid* repoId, const std::string& policyTag) {
    CRestTarget target = InRepo("/backups", repoId);
    // An empty value is left out of the query, as for every backup-agent query.
    if (!policyTag.empty()) target.Query("policy-tag", policyTag);
    return ReadBackups(api, target);
}

std::shared_ptr<std::string> FindHint(const CRestApiClient& api, const CUuid* repoId, const CUuid& id) {
    const auto answer = api.CallReadOrNotFound<dto::String>("GET", BackupTarget("/backup/decrypt/hint", repoId, id));
    return answer ? CCommonDataConv::FromDtoStringPtr(*answer) : nullptr;
}

// The password goes in the JSON body, not the query, and is also passed to WithSecret.
bool DecryptBackup(const CRestApiClient& api, const CUuid* repoId, const CUuid& id, const std::string& password) {
    const auto response = api.Call("POST", BackupTarget("/backup/decrypt", repoId, id), CRestApiClient::EAuth::Bearer,
                                   JsonText(password).WithSecret(password));
    // 412: the password does not open the backup.
    if (response.status == 412) return false;
    // Any status other than 412 is checked by RequireOk.
    api.RequireOk(response);
    return true;
}

// purge and keep-gfs are always sent, as BoolToStr text, after repo-id and id.
void DeleteBackup(const CRestApiClient& api, const CUuid* repoId, const CUuid& id, bool purge, bool keepGfs) {
    api.CallOk("DELETE", BackupTarget("/backup", repoId, id)
                             .Query("purge", CCommonDataConv::BoolToStr(purge))
                             .Query("keep-gfs", CCommonDataConv::BoolToStr(keepGfs)));
}

// The server answers with the identifier of the export.
CUuid ExportBackup(const CRestApiClient& api, const CRestTarget& target, const std::string& text) {
    return CCommonDataConv::FromDto(api.CallRead<dto::Object<dto::CUuidDto>>("POST", target, JsonText(text)));
}

// A POST whose answer is a boolean object.
bool NeedsRescan(const CRestApiClient& api, const CUuid* repoId, const CUuid& id) {
    return CCommonDataConv::FromDto(
        api.CallRead<dto::Object<dto::CBooleanDto>>("POST", BackupTarget("/backup/is-need-rescan", repoId, id)));
}

}  // namespace

CRestBackupScope::CRestBackupScope(std::shared_ptr<internal::CRestClientData> clientData)
    : CRestScope(std::move(clientData)) {}

CRestBackupScope::~CRestBackupScope() = default;

std::shared_ptr<SBackupData> CRestBackupScope::Find(const CUuid& id) { return FindBackup(Api(), nullptr, id); }

// When the backup is missing, this throws std::runtime_error with "Failed to get backup by id #["
// and the braced id followed by "].".
std::shared_ptr<SBackupData> CRestBackupScope::Get(const CUuid& id) {
    return internal::FoundAt(Find(id), "Failed to get backup by id #[", id, internal::CStoragePlace::Agent());
}

std::shared_ptr<SBackupData> CRestBackupScope::FindFromRepo(const CUuid& repoId, const CUuid& id) {
    return FindBackup(Api(), &repoId, id);
}

// Missing here adds the repository to the text: the braced id, then "] from repository id #[", the
// braced repository id and "].".
std::shared_ptr<SBackupData> CRestBackupScope::GetFromRepo(const CUuid& repoId, const CUuid& id) {
    return internal::FoundAt(FindFromRepo(repoId, id), "Failed to get backup by id #[", id,
                             internal::CStoragePlace::Repo(repoId));
}

// The plain, filtered and direct-duplicates lists differ only in their path and take no query.
Backups CRestBackupScope::FindAll() { return ReadBackups(Api(), "/backups"); }

Backups CRestBackupScope::FindAllFiltered() { return ReadBackups(Api(), "/backups/filtered"); }

Backups CRestBackupScope::FindAllWithDirectDuplicates() { return ReadBackups(Api(), "/backups/withDirectDuplicates"); }

Backups CRestBackupScope::FindAllByJobId(const CUuid& jobId) {
    return ReadBackups(Api(), CRestTarget("/backups").Query("job-id", jobId.ToStrNoBraces()));
}

// The query is repo-id first, then job-id.
Backups CRestBackupScope::FindAllFromRepoByJobId(const CUuid& repoId, const CUuid& jobId) {
    return ReadBackups(Api(), InRepo("/backups", &repoId).Query("job-id", jobId.ToStrNoBraces()));
}

Backups CRestBackupScope::FindAllByRepoId(const CUuid& repoId) {
    return ReadBackups(Api(), InRepo("/backups", &repoId));
}

Backups CRestBackupScope::FindAllByPolicyTag(const std::string& policyTag) {
    return FindBackupsByPolicyTag(Api(), nullptr, policyTag);
}

Backups CRestBackupScope::FindAllFromRepoByPolicyTag(const CUuid& repoId, const std::string& policyTag) {
    return FindBackupsByPolicyTag(Api(), &repoId, policyTag);
}

// These take only their own identifier key and do not go through InRepo.
Backups CRestBackupScope::FindAllFromBackupServer(const CUuid& backupServerId) {
    return ReadBackups(Api(), CRestTarget("/backups").Query("backup-server-id", backupServerId.ToStrNoBraces()));
}

Backups CRestBackupScope::FindAllFromNimbrel(const CUuid& nimbrelId) {
    return ReadBackups(Api(), CRestTarget("/backups").Query("nimbrel-id", nimbrelId.ToStrNoBraces()));
}

std::shared_ptr<std::string> CRestBackupScope::FindDecryptHint(const CUuid& id) { return FindHint(Api(), nullptr, id); }

std::shared_ptr<std::string> CRestBackupScope::FindDecryptHintFromRepo(const CUuid& repoId, const CUuid& id) {
    return FindHint(Api(), &repoId, id);
}

// True when decrypted, false when the password is refused (status 412).
bool CRestBackupScope::Decrypt(const CUuid& id, const std::string& password) {
    return DecryptBackup(Api(), nullptr, id, password);
}

bool CRestBackupScope::DecryptFromRepo(const CUuid& repoId, const CUuid& id, const std::string& password) {
    return DecryptBackup(Api(), &repoId, id, password);
}

void CRestBackupScope::Delete(const CUuid& id, bool purge, bool keepGfs) {
    DeleteBackup(Api(), nullptr, id, purge, keepGfs);
}

void CRestBackupScope::DeleteFromRepo(const CUuid& repoId, const CUuid& id, bool purge, bool keepGfs) {
    DeleteBackup(Api(), &repoId, id, purge, keepGfs);
}

// The text goes as a JSON string, and the backup the server answers is converted.
std::shared_ptr<SBackupData> CRestBackupScope::Import(const std::string& text) {
    return CBackupDataConv::FromDto(Api().CallRead<BackupDto>("POST", "/backup/import", JsonText(text)));
}

CUuid CRestBackupScope::Export(const CUuid& id, const std::string& text) {
    // This endpoint takes the identifier with its braces.
    return ExportBackup(Api(), CRestTarget("/backup/export").QueryId("id", id.ToStr()), text);
}

// The repository form goes through BackupTarget, so here the id is sent without braces.
CUuid CRestBackupScope::ExportFromRepo(const CUuid& repoId, const CUuid& id, const std::string& text) {
    return ExportBackup(Api(), BackupTarget("/backup/export", &repoId, id), text);
}

// On not found this logs at Info and returns null; other failures are left to the client.
std::shared_ptr<SBackupData> CRestBackupScope::Rescan(const CUuid& id) {
    const auto response = Api().CallOkOrNotFound("POST", BackupTarget("/backup/rescan", nullptr, id));
    if (!response) {
        GetLogger().LogInfo("Backup " + id.ToStr() + " was not found after rescan.");
        return nullptr;
    }
    return CBackupDataConv::FromDto(CRestApiClient::Read<BackupDto>(*response));
}

// Uses CallRead, so not found is not turned into null here as it is in Rescan.
std::shared_ptr<SBackupData> CRestBackupScope::RescanFromRepo(const CUuid& repoId, const CUuid& id) {
    return CBackupDataConv::FromDto(Api().CallRead<BackupDto>("POST", BackupTarget("/backup/rescan", &repoId, id)));
}

bool CRestBackupScope::IsNeedRescan(const CUuid& id) { return NeedsRescan(Api(), nullptr, id); }

bool CRestBackupScope::IsNeedRescanFromRepo(const CUuid& repoId, const CUuid& id) {
    return NeedsRescan(Api(), &repoId, id);
}

}  // namespace agentclientlib

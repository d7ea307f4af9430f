/*
 * Reads OIBs, their auxiliary data, sensitive information and names from the backup agent over
 * REST. The lookup runs at the agent itself or at a repository, backup server or Nimbrel place
 * given by id. Every public method builds its request through OibTarget, which lets the
 * CStoragePlace add its own query parameter before the lookup key, and then converts the DTO
 * answer with COibDataConv. Each Find method returns null when nothing is found, and its Get twin
 * passes that result to FoundAt with a message prefix, the looked-up id and the place. Sensitive
 * information is also null on 403, after a warning is logged.
 */
#include "agentclientlib/scopes/oib/RestOibScope.h"

#include "http/RestApiClient.h"
#include "internal/CommonDataConv.h"
#include "internal/DataConvHelpers.h"
#include "scopes/StoragePlace.h"
#include "scopes/oib/OibDataConv.h"

namespace agentclientlib {

using internal::CCommonDataConv;
using internal::COibDataConv;
using internal::CRestApiClient;
using internal::CRestTarget;
using internal::FoundAt;
namespace dto = internal::dto;

namespace {

using Place = internal::CStoragePlace;

// GET <path>?[<place>-id=...&]<key>=<id>
template <std::size_t N, std::size_t K>
CRestTarget OibTarget(const char (&path)[N], const Place& place, const char (&key)[K], const CUuid& id) {
    // The place goes onto the target first and the key last. For example,
    // GetLastByPointIdFromRepo(r, p) asks /oib with the repository's parameter followed by
    // last-by-point-id=p written without braces.
    return place.AddTo(CRestTarget(path)).Query(key, id.ToStrNoBraces());
}

template <std::size_t K>
std::shared_ptr<SOibData> FindOib(const CRestApiClient& api, const Place& place, const char (&key)[K],
                                  const CUuid& id) {
    // An empty outer value gives null without any conversion, and a present answer goes through
    // FromDto.
    auto oib = api.CallReadOrNotFound<dto::Object<dto::COibDto>>("GET", OibTarget("/oib", place, key, id));
    return oib ? COibDataConv::FromDto(*oib) : nullptr;
}

std::shared_ptr<SOibAuxData> FindAuxAt(const CRestApiClient& api, const Place& place, const CUuid& id) {
    // Aux data is always looked up with the id key; there is no aux lookup by point id.
    auto aux = api.CallReadOrNotFound<dto::Object<dto::COibAuxDto>>("GET", OibTarget("/oib/aux", place, "id", id));
    return aux ? COibDataConv::FromDtoAux(*aux) : nullptr;
}

std::shared_ptr<SOibSensitiveInfoData> FindSensitiveAt(const CRestApiClient& api, const Place& place, const CUuid& id) {
    // Unlike the other lookups, this one takes the raw response with Bearer auth, so it can
    // inspect the status itself before anything reads the body.
    const auto response = api.Call("GET", OibTarget("/oib/sensitive", place, "id", id), CRestApiClient::EAuth::Bearer);
    // The 404 and 403 statuses must be checked before RequireOk, which is handed every remaining
    // status.
    if (response.status == 404) return nullptr;
    // The backup agent keeps the sensitive information of an encrypted OIB to itself.
    if (response.status == 403) {
        // The warning is the only trace of the 403. The caller gets the same null as for a missing
        // OIB, so the Get variants report it through FoundAt with kOibSensitive.
        api.GetClientData()->GetLogger().LogWarning("OIB with id #[" + id.ToStr() + place.Text() + "] is encrypted.");
        return nullptr;
    }
    api.RequireOk(response);
    // The body is read only after RequireOk, and a null text, number or flag in it then fails in
    // FromDtoSensitiveInfo.
    return COibDataConv::FromDtoSensitiveInfo(CRestApiClient::Read<dto::Object<dto::COibSensitiveInfoDto>>(response));
}

std::string ReadName(const CRestApiClient& api, const Place& place, const CUuid& id) {
    // This uses CallRead rather than CallReadOrNotFound, so a missing OIB is not turned into a
    // null or empty name here. The string goes through the required-string converter.
    return CCommonDataConv::FromDtoStringRequired(
        api.CallRead<dto::String>("GET", OibTarget("/oib/name", place, "id", id)));
}

// Each prefix ends in an open '#[' to be followed by the id, as in the 403 warning, which closes
// it after the place text.
constexpr const char* kOibById = "Failed to get OIB by id #[";
constexpr const char* kOibPrevious = "Failed to get previous OIB for id #[";
constexpr const char* kOibNext = "Failed to get next OIB for id #[";
constexpr const char* kOibLast = "Failed to get last OIB by point id #[";
constexpr const char* kOibAux = "Failed to get OIB auxiliary data by id #[";
constexpr const char* kOibSensitive = "Failed to get OIB sensitive info by id #[";

}  // namespace

CRestOibScope::CRestOibScope(std::shared_ptr<internal::CRestClientData> clientData)
    : CRestScope(std::move(clientData)) {}

CRestOibScope::~CRestOibScope() = default;

// The Agent place looks the OIB up at the backup agent itself rather than at a repository, backup
// server or Nimbrel.
std::shared_ptr<SOibData> CRestOibScope::Find(const CUuid& id) { return FindOib(Api(), Place::Agent(), "id", id); }
std::shared_ptr<SOibData> CRestOibScope::Get(const CUuid& id) {
    return FoundAt(Find(id), kOibById, id, Place::Agent());
}
std::shared_ptr<SOibData> CRestOibScope::FindFromRepo(const CUuid& repoId, const CUuid& id) {
    return FindOib(Api(), Place::Repo(repoId), "id", id);
}
std::shared_ptr<SOibData> CRestOibScope::GetFromRepo(const CUuid& repoId, const CUuid& id) {
    return FoundAt(FindFromRepo(repoId, id), kOibById, id, Place::Repo(repoId));
}
// The previous and next OIB have no paths of their own in the backup agent's interface:
// these send exactly what Find sends.
std::shared_ptr<SOibData> CRestOibScope::FindPrevious(const CUuid& id) {
    return FindOib(Api(), Place::Agent(), "id", id);
}
std::shared_ptr<SOibData> CRestOibScope::GetPrevious(const CUuid& id) {
    return FoundAt(FindPrevious(id), kOibPrevious, id, Place::Agent());
}
std::shared_ptr<SOibData> CRestOibScope::FindPreviousFromRepo(const CUuid& repoId, const CUuid& id) {
    return FindOib(Api(), Place::Repo(repoId), "id", id);
}
std::shared_ptr<SOibData> CRestOibScope::GetPreviousFromRepo(const CUuid& repoId, const CUuid& id) {
    return FoundAt(FindPreviousFromRepo(repoId, id), kOibPrevious, id, Place::Repo(repoId));
}
std::shared_ptr<SOibData> CRestOibScope::FindNext(const CUuid& id) { return FindOib(Api(), Place::Agent(), "id", id); }
std::shared_ptr<SOibData> CRestOibScope::GetNext(const CUuid& id) {
    return FoundAt(FindNext(id), kOibNext, id, Place::Agent());
}
std::shared_ptr<SOibData> CRestOibScope::FindNextFromRepo(const CUuid& repoId, const CUuid& id) {
    return FindOib(Api(), Place::Repo(repoId), "id", id);
}
std::shared_ptr<SOibData> CRestOibScope::GetNextFromRepo(const CUuid& repoId, const CUuid& id) {
    return FoundAt(FindNextFromRepo(repoId, id), kOibNext, id, Place::Repo(repoId));
}
std::shared_ptr<SOibData> CRestOibScope::FindLastByPointIdFromRepo(const CUuid& repoId, const CUuid& pointId) {
    // This uses the same /oib path as Find, but the last-by-point-id key makes the point id the
    // lookup value. The variant exists for the repository, backup server and Nimbrel places, not
    // for the agent.
    return FindOib(Api(), Place::Repo(repoId), "last-by-point-id", pointId);
}
std::shared_ptr<SOibData> CRestOibScope::GetLastByPointIdFromRepo(const CUuid& repoId, const CUuid& pointId) {
    return FoundAt(FindLastByPointIdFromRepo(repoId, pointId), kOibLast, pointId, Place::Repo(repoId));
}
std::shared_ptr<SOibData> CRestOibScope::FindLastByPointIdFromBackupServer(const CUuid& backupServerId,
                                                                           const CUuid& pointId) {
    return FindOib(Api(), Place::BackupServer(backupServerId), "last-by-point-id", pointId);
}
std::shared_ptr<SOibData> CRestOibScope::GetLastByPointIdFromBackupServer(const CUuid& backupServerId,
                                                                          const CUuid& pointId) {
    return FoundAt(FindLastByPointIdFromBackupServer(backupServerId, pointId), kOibLast, pointId,
                   Place::BackupServer(backupServerId));
}
std::shared_ptr<SOibData> CRestOibScope::FindLastByPointIdFromNimbrel(const CUuid& nimbrelId, const CUuid& pointId) {
    return FindOib(Api(), Place::Nimbrel(nimbrelId), "last-by-point-id", pointId);
}
std::shared_ptr<SOibData> CRestOibScope::GetLastByPointIdFromNimbrel(const CUuid& nimbrelId, const CUuid& pointId) {
    return FoundAt(FindLastByPointIdFromNimbrel(nimbrelId, pointId), kOibLast, pointId, Place::Nimbrel(nimbrelId));
}

// The aux and sensitive families cover all four places, with Find/Get pairs built like the OIB
// lookups.
std::shared_ptr<SOibAuxData> CRestOibScope::FindAux(const CUuid& id) { return FindAuxAt(Api(), Place::Agent(), id); }
std::shared_ptr<SOibAuxData> CRestOibScope::GetAux(const CUuid& id) {
    return FoundAt(FindAux(id), kOibAux, id, Place::Agent());
}
std::shared_ptr<SOibAuxData> CRestOibScope::FindAuxFromRepo(const CUuid& repoId, const CUuid& id) {
    return FindAuxAt(Api(), Place::Repo(repoId), id);
}
std::shared_ptr<SOibAuxData> CRestOibScope::GetAuxFromRepo(const CUuid& repoId, const CUuid& id) {
    return FoundAt(FindAuxFromRepo(repoId, id), kOibAux, id, Place::Repo(repoId));
}
std::shared_ptr<SOibAuxData> CRestOibScope::FindAuxFromBackupServer(const CUuid& backupServerId, const CUuid& id) {
    return FindAuxAt(Api(), Place::BackupServer(backupServerId), id);
}
std::shared_ptr<SOibAuxData> CRestOibScope::GetAuxFromBackupServer(const CUuid& backupServerId, const CUuid& id) {
    return FoundAt(FindAuxFromBackupServer(backupServerId, id), kOibAux, id, Place::BackupServer(backupServerId));
}
std::shared_ptr<SOibAuxData> CRestOibScope::FindAuxFromNimbrel(const CUuid& nimbrelId, const CUuid& id) {
    return FindAuxAt(Api(), Place::Nimbrel(nimbrelId), id);
}
std::shared_ptr<SOibAuxData> CRestOibScope::GetAuxFromNimbrel(const CUuid& nimbrelId, const CUuid& id) {
    return FoundAt(FindAuxFromNimbrel(nimbrelId, id), kOibAux, id, Place::Nimbrel(nimbrelId));
}

std::shared_ptr<SOibSensitiveInfoData> CRestOibScope::FindSensitive(const CUuid& id) {
    return FindSensitiveAt(Api(), Place::Agent(), id);
}
std::shared_ptr<SOibSensitiveInfoData> CRestOibScope::GetSensitive(const CUuid& id) {
    return FoundAt(FindSensitive(id), kOibSensitive, id, Place::Agent());
}
std::shared_ptr<SOibSensitiveInfoData> CRestOibScope::FindSensitiveFromRepo(const CUuid& repoId, const CUuid& id) {
    return FindSensitiveAt(Api(), Place::Repo(repoId), id);
}
std::shared_ptr<SOibSensitiveInfoData> CRestOibScope::GetSensitiveFromRepo(const CUuid& repoId, const CUuid& id) {
    return FoundAt(FindSensitiveFromRepo(repoId, id), kOibSensitive, id, Place::Repo(repoId));
}
std::shared_ptr<SOibSensitiveInfoData> CRestOibScope::FindSensitiveFromBackupServer(const CUuid& backupServerId,
                                                                                    const CUuid& id) {
    return FindSensitiveAt(Api(), Place::BackupServer(backupServerId), id);
}
std::shared_ptr<SOibSensitiveInfoData> CRestOibScope::GetSensitiveFromBackupServer(const CUuid& backupServerId,
                                                                                   const CUuid& id) {
    return FoundAt(FindSensitiveFromBackupServer(backupServerId, id), kOibSensitive, id,
                   Place::BackupServer(backupServerId));
}
std::shared_ptr<SOibSensitiveInfoData> CRestOibScope::FindSensitiveFromNimbrel(const CUuid& nimbrelId,
                                                                               const CUuid& id) {
    return FindSensitiveAt(Api(), Place::Nimbrel(nimbrelId), id);
}
std::shared_ptr<SOibSensitiveInfoData> CRestOibScope::GetSensitiveFromNimbrel(const CUuid& nimbrelId, const CUuid& id) {
    return FoundAt(FindSensitiveFromNimbrel(nimbrelId, id), kOibSensitive, id, Place::Nimbrel(nimbrelId));
}

std::vector<std::shared_ptr<SOibData>> CRestOibScope::FindAllFromRepoByPointId(const CUuid& repoId,
                                                                               const CUuid& pointId) {
    // The listing uses /oibs with the point-id key and plain CallRead, so a not-found answer is
    // not mapped to an empty list here. FromDtoList applies FromDto to each element. Only the
    // repository place has this listing.
    return internal::FromDtoList(Api().CallRead<dto::Vector<dto::Object<dto::COibDto>>>(
                                     "GET", OibTarget("/oibs", Place::Repo(repoId), "point-id", pointId)),
                                 COibDataConv::FromDto);
}

// Names are read only at the agent and at a repository, and both use the id key.
std::string CRestOibScope::GetName(const CUuid& id) { return ReadName(Api(), Place::Agent(), id); }
std::string CRestOibScope::GetNameFromRepo(const CUuid& repoId, const CUuid& id) {
    return ReadName(Api(), Place::Repo(repoId), id);
}

}  // namespace agentclientlib

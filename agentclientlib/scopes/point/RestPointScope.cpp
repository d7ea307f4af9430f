/*
 * Reads restore points from the backup agent over REST and exports a point. A read can fetch one
 * point by id, the previous or next point, the last point of a backup, or every point of a backup,
 * at the agent or at a repository, backup server or Nimbrel place. Single lookups go through
 * FindPoint and lists through FindPoints, and both convert with CPointDataConv. Each Find returns
 * null when the point is not found, and its Get twin passes that result to FoundAt with a message
 * prefix, the id and the place.
 */
#include "agentclientlib/scopes/point/RestPointScope.h"

#include "http/RestApiClient.h"
#include "internal/CommonDataConv.h"
#include "internal/DataConvHelpers.h"
#include "scopes/StoragePlace.h"
#include "scopes/point/PointDataConv.h"

namespace agentclientlib {

using internal::CCommonDataConv;
using internal::CPointDataConv;
using internal::CRestApiClient;
using internal::CRestTarget;
using internal::CStoragePlace;
using internal::FoundAt;
namespace dto = internal::dto;

namespace {

using Place = CStoragePlace;

// GET <path>?[<place>-id=...&]<key>=<id>: one point, or null on 404.
template <std::size_t N, std::size_t K>
std::shared_ptr<SPointData> FindPoint(const CRestApiClient& api, const char (&path)[N], const Place& place,
                                      const char (&key)[K], const CUuid& id) {
    // The path is a parameter here, so the previous and next points use their own paths,
    // /point/prev and /point/next. The place adds its parameter before the key.
    auto point = api.CallReadOrNotFound<dto::Object<dto::CPointDto>>(
        "GET", place.AddTo(CRestTarget(path)).Query(key, id.ToStrNoBraces()));
    return point ? CPointDataConv::FromDto(*point) : nullptr;
}

std::vector<std::shared_ptr<SPointData>> FindPoints(const CRestApiClient& api, const Place& place,
                                                    const CUuid& backupId, bool sort) {
    // This uses CallRead rather than the not-found variant, so a not-found answer is not turned
    // into an empty list. The sort flag travels as text after backup-id, as in
    // /points?backup-id=<id>&sort=<BoolToStr(sort)> at the agent.
    const auto points = api.CallRead<dto::Vector<dto::Object<dto::CPointDto>>>(
        "GET", place.AddTo(CRestTarget("/points"))
                   .Query("backup-id", backupId.ToStrNoBraces())
                   .Query("sort", CCommonDataConv::BoolToStr(sort)));
    return internal::FromDtoList(points, CPointDataConv::FromDto);
}

// Each prefix ends in an open '#[' for FoundAt. kPointLast names the backup because the last
// lookup is by backup id.
constexpr const char* kPointById = "Failed to get point by id #[";
constexpr const char* kPointPrevious = "Failed to get previous point for point #[";
constexpr const char* kPointNext = "Failed to get next point for point #[";
constexpr const char* kPointLast = "Failed to get last point for backup #[";

}  // namespace

CRestPointScope::CRestPointScope(std::shared_ptr<internal::CRestClientData> clientData)
    : CRestScope(std::move(clientData)) {}

CRestPointScope::~CRestPointScope() = default;

std::shared_ptr<SPointData> CRestPointScope::Find(const CUuid& id) {
    return FindPoint(Api(), "/point", Place::Agent(), "id", id);
}
std::shared_ptr<SPointData> CRestPointScope::Get(const CUuid& id) {
    return FoundAt(Find(id), kPointById, id, Place::Agent());
}
std::shared_ptr<SPointData> CRestPointScope::FindFromRepo(const CUuid& repoId, const CUuid& id) {
    return FindPoint(Api(), "/point", Place::Repo(repoId), "id", id);
}
std::shared_ptr<SPointData> CRestPointScope::GetFromRepo(const CUuid& repoId, const CUuid& id) {
    return FoundAt(FindFromRepo(repoId, id), kPointById, id, Place::Repo(repoId));
}
std::shared_ptr<SPointData> CRestPointScope::FindPrevious(const CUuid& id) {
    return FindPoint(Api(), "/point/prev", Place::Agent(), "id", id);
}
std::shared_ptr<SPointData> CRestPointScope::GetPrevious(const CUuid& id) {
    return FoundAt(FindPrevious(id), kPointPrevious, id, Place::Agent());
}
std::shared_ptr<SPointData> CRestPointScope::FindPreviousFromRepo(const CUuid& repoId, const CUuid& id) {
    return FindPoint(Api(), "/point/prev", Place::Repo(repoId), "id", id);
}
std::shared_ptr<SPointData> CRestPointScope::GetPreviousFromRepo(const CUuid& repoId, const CUuid& id) {
    return FoundAt(FindPreviousFromRepo(repoId, id), kPointPrevious, id, Place::Repo(repoId));
}
std::shared_ptr<SPointData> CRestPointScope::FindNext(const CUuid& id) {
    return FindPoint(Api(), "/point/next", Place::Agent(), "id", id);
}
std::shared_ptr<SPointData> CRestPointScope::GetNext(const CUuid& id) {
    return FoundAt(FindNext(id), kPointNext, id, Place::Agent());
}
std::shared_ptr<SPointData> CRestPointScope::FindNextFromRepo(const CUuid& repoId, const CUuid& id) {
    return FindPoint(Api(), "/point/next", Place::Repo(repoId), "id", id);
}
std::shared_ptr<SPointData> CRestPointScope::GetNextFromRepo(const CUuid& repoId, const CUuid& id) {
    return FoundAt(FindNextFromRepo(repoId, id), kPointNext, id, Place::Repo(repoId));
}
std::shared_ptr<SPointData> CRestPointScope::FindLastByBackupIdFromRepo(const CUuid& repoId, const CUuid& backupId) {
    // This uses the same /point path as Find, but the last-by-backup-id key makes the backup id
    // the lookup value. Only the repository place offers it.
    return FindPoint(Api(), "/point", Place::Repo(repoId), "last-by-backup-id", backupId);
}
std::shared_ptr<SPointData> CRestPointScope::GetLastByBackupIdFromRepo(const CUuid& repoId, const CUuid& backupId) {
    return FoundAt(FindLastByBackupIdFromRepo(repoId, backupId), kPointLast, backupId, Place::Repo(repoId));
}

// The four listings differ only by place, and the sort flag is passed through unchanged.
std::vector<std::shared_ptr<SPointData>> CRestPointScope::FindAllByBackupId(const CUuid& backupId, bool sort) {
    return FindPoints(Api(), Place::Agent(), backupId, sort);
}
std::vector<std::shared_ptr<SPointData>> CRestPointScope::FindAllFromRepoByBackupId(const CUuid& repoId,
                                                                                    const CUuid& backupId, bool sort) {
    return FindPoints(Api(), Place::Repo(repoId), backupId, sort);
}
std::vector<std::shared_ptr<SPointData>> CRestPointScope::FindAllFromBackupServerByBackupId(const CUuid& backupServerId,
                                                                                            const CUuid& backupId,
                                                                                            bool sort) {
    return FindPoints(Api(), Place::BackupServer(backupServerId), backupId, sort);
}
std::vector<std::shared_ptr<SPointData>> CRestPointScope::FindAllFromNimbrelByBackupId(const CUuid& nimbrelId,
                                                                                       const CUuid& backupId,
                                                                                       bool sort) {
    return FindPoints(Api(), Place::Nimbrel(nimbrelId), backupId, sort);
}

// The body string is wrapped as a JSON string DTO, and the answer is read as a uuid object through
// CallRead, with no not-found branch.
CUuid CRestPointScope::Export(const CUuid& id, const std::string& body) {
    // The one place where the point travels in braces.
    return CCommonDataConv::FromDto(
        Api().CallRead<dto::Object<dto::CUuidDto>>("POST", CRestTarget("/point/export").QueryId("id", id.ToStr()),
                                                   internal::SRequestBody::Json(CCommonDataConv::ToDtoString(body))));
}

}  // namespace agentclientlib

/*
 * Implements the backup repository REST scope: each method builds a target under /repository or
 * /repositories, makes one call through Api() and converts the answer with
 * CBackupRepositoryDataConv. Create and Update share SendRepository and differ only in the HTTP
 * method, and the three list queries share ReadRepositories and differ only in the filter query.
 * The Find methods use CallReadOrNotFound and give an empty pointer when there is no answer, and
 * each Get method calls its Find and throws std::runtime_error when the result is empty. The
 * yes/no queries go through ReadFlag.
 */
#include "agentclientlib/scopes/backupRepository/RestBackupRepositoryScope.h"

#include <stdexcept>
#include <utility>

#include "http/RestApiClient.h"
#include "internal/CommonDataConv.h"
#include "internal/DataConvHelpers.h"
#include "scopes/ReadFlag.h"
#include "scopes/backupRepository/BackupRepositoryDataConv.h"
#include "scopes/enums/EnumDataConvs.h"

namespace agentclientlib {

using internal::CBackupRepositoryDataConv;
using internal::CCommonDataConv;
using internal::CRestApiClient;
using internal::CRestTarget;
using internal::ReadFlag;
using internal::SRequestBody;
namespace dto = internal::dto;

namespace {

using RepositoryDto = dto::Object<dto::CBackupRepositoryDto>;

// The record is copied into a shared pointer because ToDto takes one; the result is the repository
// as the answer returns it.
std::shared_ptr<SBackupRepositoryData> SendRepository(const CRestApiClient& api, const char* method,
                                                      const SBackupRepositoryData& data) {
    // Converted first: a record the agent cannot take fails before anything is sent.
    auto body = SRequestBody::Json(CBackupRepositoryDataConv::ToDto(std::make_shared<SBackupRepositoryData>(data)));
    // Create and Update use this same path; only the method passed in differs.
    return CBackupRepositoryDataConv::FromDto(api.CallRead<RepositoryDto>(method, "/repository", std::move(body)));
}

std::vector<std::shared_ptr<SBackupRepositoryData>> ReadRepositories(const CRestApiClient& api,
                                                                     const CRestTarget& target) {
    // Each element goes through FromDto, which turns a null element into an empty pointer in the
    // list.
    return internal::FromDtoList(api.CallRead<dto::Vector<RepositoryDto>>("GET", target),
                                 &CBackupRepositoryDataConv::FromDto);
}

}  // namespace

CRestBackupRepositoryScope::CRestBackupRepositoryScope(std::shared_ptr<internal::CRestClientData> clientData)
    : CRestScope(std::move(clientData)) {}

CRestBackupRepositoryScope::~CRestBackupRepositoryScope() = default;

std::shared_ptr<SBackupRepositoryData> CRestBackupRepositoryScope::Create(const SBackupRepositoryData& data) {
    return SendRepository(Api(), "POST", data);
}

std::shared_ptr<SBackupRepositoryData> CRestBackupRepositoryScope::Update(const SBackupRepositoryData& data) {
    return SendRepository(Api(), "PUT", data);
}

void CRestBackupRepositoryScope::DeleteWithBackupsFromDb(const CUuid& id) {
    // The id fills {} in its no-braces form; CallOk checks the call's success and nothing is read
    // back.
    Api().CallOk("DELETE", CRestTarget("/repository/{}").IdNoBraces(id));
}

void CRestBackupRepositoryScope::Rescan(const CUuid& id) {
    Api().CallOk("POST", CRestTarget("/repository/{}/rescan").IdNoBraces(id));
}

std::shared_ptr<SBackupRepositoryData> CRestBackupRepositoryScope::Find(const CUuid& id) {
    const auto answer = Api().CallReadOrNotFound<RepositoryDto>("GET", CRestTarget("/repository/{}").IdNoBraces(id));
    // A missing repository gives an empty pointer, but a returned one that fails to convert still
    // throws from FromDto.
    return answer ? CBackupRepositoryDataConv::FromDto(*answer) : nullptr;
}

std::shared_ptr<SBackupRepositoryData> CRestBackupRepositoryScope::Get(const CUuid& id) {
    auto found = Find(id);
    // Turns Find's empty result into an exception that names the id inside #[...].
    if (!found) throw std::runtime_error("Failed to get repository by id #[" + id.ToStr() + "]");
    return found;
}

std::shared_ptr<SBackupRepositoryData> CRestBackupRepositoryScope::GetRepositoryForBackupRestore(
    const CUuid& backupId) {
    // CallRead, not the not-found form, is used here; a null answer object still gives an empty
    // pointer through FromDto.
    return CBackupRepositoryDataConv::FromDto(Api().CallRead<RepositoryDto>(
        "GET", CRestTarget("/repository-for-restore").Query("backup-id", backupId.ToStrNoBraces())));
}

std::vector<std::shared_ptr<SBackupRepositoryData>> CRestBackupRepositoryScope::FindAll() {
    // Plain target with no query; the two variants below add a filter query to the same path.
    return ReadRepositories(Api(), "/repositories");
}

std::vector<std::shared_ptr<SBackupRepositoryData>> CRestBackupRepositoryScope::FindAllVisible() {
    return ReadRepositories(Api(), CRestTarget("/repositories").Query("filter", "visible"));
}

std::vector<std::shared_ptr<SBackupRepositoryData>> CRestBackupRepositoryScope::FindAllAvailableAndVisible() {
    return ReadRepositories(Api(), CRestTarget("/repositories").Query("filter", "availableAndVisible"));
}

std::shared_ptr<CUuid> CRestBackupRepositoryScope::FindIdByName(const std::string& name) {
    const auto answer =
        Api().CallReadOrNotFound<dto::Object<dto::CUuidDto>>("GET", CRestTarget("/repository/{}/id").Text(name));
    // The answer is a single identifier object, converted to a CUuid and held by pointer.
    return answer ? std::make_shared<CUuid>(CCommonDataConv::FromDto(*answer)) : nullptr;
}

CUuid CRestBackupRepositoryScope::GetIdByName(const std::string& name) {
    const auto found = FindIdByName(name);
    // Turns FindIdByName's empty result into an exception naming the repository in [...].
    if (!found) throw std::runtime_error("Failed to get repository id by name [" + name + "]");
    return *found;
}

std::shared_ptr<SBackupRepositorySize> CRestBackupRepositoryScope::FindSizeInfo(const CUuid& id) {
    const auto answer = Api().CallReadOrNotFound<dto::Object<dto::CBackupRepositorySizeDto>>(
        "GET", CRestTarget("/repository/{}/size-info").IdNoBraces(id));
    // Reads only the size part, with the same empty-pointer result as Find when there is no
    // answer.
    return answer ? CBackupRepositoryDataConv::FromDtoSize(*answer) : nullptr;
}

bool CRestBackupRepositoryScope::CanDelete(const CUuid& id) {
    // ReadFlag reads a yes/no answer from the target; the next two methods differ only in their
    // paths.
    return ReadFlag(Api(), CRestTarget("/repository/{}/can-delete").IdNoBraces(id));
}

bool CRestBackupRepositoryScope::IsAvailable(const CUuid& id) {
    return ReadFlag(Api(), CRestTarget("/repository/{}/is-available").IdNoBraces(id));
}

bool CRestBackupRepositoryScope::IsObjectStorageImmutabilityEnabled(const CUuid& id) {
    return ReadFlag(Api(), CRestTarget("/repository/{}/is-object-storage-immutability-enabled").IdNoBraces(id));
}

std::vector<EHealthCheckType> CRestBackupRepositoryScope::GetSupportedHealthCheckTypes(const CUuid& id) {
    // A null element fails in the enum converter: there is no type to put at its place.
    return internal::FromDtoList(Api().CallRead<dto::Vector<dto::Enum<dto::EHealthCheckTypeDto>>>(
                                     "GET", CRestTarget("/repository/{}/supported-health-check-types").IdNoBraces(id)),
                                 &internal::CHealthCheckTypeDataConv::FromDto);
}

}  // namespace agentclientlib

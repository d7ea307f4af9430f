/*
 * Implements the backup-server scope over the REST client. Each call builds a target, sends it
 * through Api() and converts the answer with CBackupServerDataConv. The Find calls return an empty
 * pointer on 404 through FindOne, and the matching Get call passes that result to FoundOrThrow.
 * Create and Update share SendServer and differ only in the HTTP method. TestConnect reports a
 * non-200 status inside its result instead of throwing.
 */
#include "agentclientlib/scopes/backupServer/RestBackupServerScope.h"

#include "internal/DataConvHelpers.h"
#include "internal/RestServerError.h"
#include "scopes/backupServer/BackupServerDataConv.h"
#include "scopes/backupServer/ServerLookups.h"

namespace agentclientlib {

using internal::CBackupServerDataConv;
using internal::CCommonDataConv;
using internal::CRestTarget;
using internal::SRequestBody;
namespace dto = internal::dto;

namespace {

using ServerDto = dto::Object<dto::CBackupServerDto>;

// A 200 answer is read as a server object and converted. A 404 gives an empty pointer without
// reading the body.
CRestBackupServerScope::Ptr FindServer(const internal::CRestApiClient& api, const CRestTarget& target) {
    return internal::FindOne<ServerDto>(api, "GET", target, &CBackupServerDataConv::FromDto);
}

// The server is sent as JSON and the answer is read back and converted as the stored server. An
// empty pointer goes through ToDto as a null object.
CRestBackupServerScope::Ptr SendServer(const internal::CRestApiClient& api, std::string_view method,
                                       const CRestBackupServerScope::Ptr& server) {
    return CBackupServerDataConv::FromDto(
        api.CallRead<ServerDto>(method, "/backup-server", SRequestBody::Json(CBackupServerDataConv::ToDto(server))));
}

}  // namespace

CRestBackupServerScope::CRestBackupServerScope(const std::shared_ptr<internal::CRestClientData>& clientData)
    : CRestScope(clientData) {}

CRestBackupServerScope::~CRestBackupServerScope() = default;

CRestBackupServerScope::Ptr CRestBackupServerScope::Create(const Ptr& server) {
    return SendServer(Api(), "POST", server);
}

CRestBackupServerScope::Ptr CRestBackupServerScope::Update(const Ptr& server) {
    return SendServer(Api(), "PUT", server);
}

void CRestBackupServerScope::Delete(const CUuid& id) {
    Api().CallOk("DELETE", CRestTarget("/backup-server/{}").IdNoBraces(id));
}

bool CRestBackupServerScope::TryDelete(const CUuid& id) {
    // Any std::exception from Delete, a server error included, is logged and turned into false.
    // Exceptions not derived from std::exception still propagate.
    try {
        Delete(id);
        return true;
    } catch (const std::exception& e) {
        GetLogger().LogException(e);
        return false;
    }
}

CRestBackupServerScope::Ptr CRestBackupServerScope::Find(const CUuid& id) {
    return FindServer(Api(), CRestTarget("/backup-server/{}").IdNoBraces(id));
}

CRestBackupServerScope::Ptr CRestBackupServerScope::Get(const CUuid& id) {
    return internal::FoundOrThrow(Find(id), "Failed to get backup server by id #[", id, "]");
}

CRestBackupServerScope::Ptr CRestBackupServerScope::FindForBackupJobs() {
    return FindServer(Api(), "/backup-server/for-backup-jobs");
}

CRestBackupServerScope::Ptr CRestBackupServerScope::GetForBackupJobs() {
    return internal::FoundOrThrow(FindForBackupJobs(), [] { return "Failed to get backup server for backup jobs."; });
}

CRestBackupServerScope::Ptr CRestBackupServerScope::FindOfOwner() {
    return FindServer(Api(), "/backup-server/of-owner");
}

CRestBackupServerScope::Ptr CRestBackupServerScope::GetOfOwner() {
    return internal::FoundOrThrow(FindOfOwner(), [] { return "Failed to get owner's backup server."; });
}

CRestBackupServerScope::Ptr CRestBackupServerScope::FindByFQDN(const std::string& fqdn) {
    // Encoded like any other text in a path: a valid host name is unchanged by it, and
    // anything else cannot reach another endpoint or add a query.
    return FindServer(Api(), CRestTarget("/backup-server/with-fqdn/{}").Text(fqdn));
}

CRestBackupServerScope::Ptr CRestBackupServerScope::GetByFQDN(const std::string& fqdn) {
    return internal::FoundOrThrow(FindByFQDN(fqdn), [&] { return "Failed to get server with FQDN [" + fqdn + "]."; });
}

std::vector<CRestBackupServerScope::Ptr> CRestBackupServerScope::FindAll() {
    // Each element goes through CBackupServerDataConv::FromDto, so a null element stays in the
    // vector as an empty pointer instead of failing the list.
    return internal::FromDtoList(Api().CallRead<dto::Vector<ServerDto>>("GET", "/backup-servers"),
                                 &CBackupServerDataConv::FromDto);
}

std::shared_ptr<CUuid> CRestBackupServerScope::FindIdByName(const std::string& name) {
    return internal::FindIdAt(Api(), CRestTarget("/backup-server/{}/id").Text(name));
}

CUuid CRestBackupServerScope::GetIdByName(const std::string& name) {
    return *internal::FoundOrThrow(FindIdByName(name),
                                   [&] { return "Failed to get backup server id by name [" + name + "]"; });
}

std::vector<std::shared_ptr<SBackupRepositoryData>> CRestBackupServerScope::Resync(const CUuid& id) {
    return internal::Resync(Api(), CRestTarget("/backup-server/{}/resync").IdNoBraces(id));
}

std::string CRestBackupServerScope::GetFQDN(const CUuid& id) {
    // FromDtoStringRequired rejects a null answer, so an absent FQDN is an error rather than an
    // empty string.
    return CCommonDataConv::FromDtoStringRequired(
        Api().CallRead<dto::String>("GET", CRestTarget("/backup-servers/{}/fqdn").IdNoBraces(id)));
}

STestConnectResult CRestBackupServerScope::TestConnect(const Ptr& server) {
    STestConnectResult result;
    // TRACE carries the server as JSON under bearer authentication, and only status 200 counts as
    // success.
    const auto response = Api().Call("TRACE", "/backup-server", internal::CRestApiClient::EAuth::Bearer,
                                     SRequestBody::Json(CBackupServerDataConv::ToDto(server)));
    // Any other status, other 2xx codes included, becomes a CRestServerError kept in the result,
    // and the body is not read as a reply.
    if (response.status != 200) {
        result.error = std::make_shared<exc::CRestServerError>(Api().ErrorOf(response));
        return result;
    }
    result.reply = CCommonDataConv::FromDtoString(internal::CRestApiClient::Read<dto::String>(response));
    result.success = true;
    return result;
}

}  // namespace agentclientlib

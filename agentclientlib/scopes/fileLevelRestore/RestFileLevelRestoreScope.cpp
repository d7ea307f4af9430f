/*
 * Entry scope for file-level restore over the agent's REST API: it mounts a backup, looks up
 * mounters by identifier and reads the agent's inactivity timeout. Each mounter it returns is a
 * CRestFlrMounterScope built from the identifier the agent answers, sharing this scope's client
 * data so that the child talks to the same agent.
 */
#include "agentclientlib/scopes/fileLevelRestore/RestFileLevelRestoreScope.h"

#include "http/RestApiClient.h"
#include "internal/DataConvHelpers.h"
#include "scopes/fileLevelRestore/FileRestoreDataConv.h"
#include "scopes/fileLevelRestore/IdAnswer.h"

namespace agentclientlib {

using internal::CRestApiClient;
using internal::CRestTarget;
namespace dto = internal::dto;

CRestFileLevelRestoreScope::CRestFileLevelRestoreScope(std::shared_ptr<internal::CRestClientData> clientData)
    : CRestScope(std::move(clientData)) {}

CRestFileLevelRestoreScope::~CRestFileLevelRestoreScope() = default;

std::shared_ptr<CRestFlrMounterScope> CRestFileLevelRestoreScope::MountOib(const SFlrMountOibRequest& request) {
    const auto body = internal::SRequestBody::Json(internal::CFileRestoreDataConv::ToDto(request));
    // The agent answers the new mounter's identifier as a JSON string, which IdFromAnswer accepts
    // with or without braces.
    const auto id = Api().CallRead<dto::String>("POST", "/file-restore/mount", body);
    return std::make_shared<CRestFlrMounterScope>(internal::IdFromAnswer(id), GetClientData());
}

std::shared_ptr<CRestFlrMounterScope> CRestFileLevelRestoreScope::FindMounter(const CUuid& mounterId) {
    // When the call yields no string, ScopeFromAnswer returns null instead of building a scope.
    // GetMounter relies on that null.
    return internal::ScopeFromAnswer<CRestFlrMounterScope>(
        Api().CallReadOrNotFound<dto::String>("GET", CRestTarget("/file-restore/mounter/{}").IdNoBraces(mounterId)),
        GetClientData());
}

std::shared_ptr<CRestFlrMounterScope> CRestFileLevelRestoreScope::GetMounter(const CUuid& mounterId) {
    return internal::FoundOrThrow(FindMounter(mounterId),
                                  [&] { return "Failed get file level restore mounter #[" + mounterId.ToStr() + "]"; });
}

std::uint64_t CRestFileLevelRestoreScope::GetCloseByInactivityTimeoutSecs() {
    return *Api().CallRead<dto::UInt64>("GET", "/file-restore/mounter/conf/inactivity-timeout-secs");
}

}  // namespace agentclientlib

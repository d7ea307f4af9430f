#pragma once

#include <cstdint>
#include <memory>

#include "agentclientlib/scopes/RestScope.h"
#include "agentclientlib/scopes/fileLevelRestore/RestFlrMounterScope.h"
#include "agentclientlib/types/FileRestoreData.h"

namespace agentclientlib {

// Mounting OIBs on the backup agent and finding mounts again. Each mount made or found is
// a new mounter scope carrying the identifier that the backup agent's answer names.
class CRestFileLevelRestoreScope : public CRestScope {
public:
    explicit CRestFileLevelRestoreScope(std::shared_ptr<internal::CRestClientData> clientData);
    ~CRestFileLevelRestoreScope() override;

    // Never null; 404 is an error.
    std::shared_ptr<CRestFlrMounterScope> MountOib(const SFlrMountOibRequest& request);
    // Null when the backup agent answers 404.
    std::shared_ptr<CRestFlrMounterScope> FindMounter(const CUuid& mounterId);
    // Never null: std::runtime_error when the backup agent knows no such mount.
    std::shared_ptr<CRestFlrMounterScope> GetMounter(const CUuid& mounterId);
    std::uint64_t GetCloseByInactivityTimeoutSecs();

private:
};

}  // namespace agentclientlib

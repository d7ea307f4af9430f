#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "agentclientlib/scopes/nimbrel/RestNimbrelScope.h"
#include "communication/contracts/i_nimbrel_scope.h"

namespace velmora::backup_client {

// The cloud service-provider (Nimbrel) targets the backup agent keeps backups on, on its
// Nimbrel REST scope. A target's endpoints are its gates followed by its main endpoint.
class NimbrelScope final : public communication::contracts::INimbrelScope {
public:
    explicit NimbrelScope(const std::shared_ptr<agentclientlib::CRestNimbrelScope>& nimbrels);
    ~NimbrelScope() override;

    std::vector<agent::DTO::Backup::CloudServiceProviderInfo> FindAll() override;
    std::optional<agent::DTO::Backup::CloudServiceProviderInfo> FindById(common::Guid providerId) override;
    // The first target whose login equals `userName` with letter case ignored and which shares an
    // endpoint (the same address, byte for byte, and port) with `gateways`.
    std::optional<agent::DTO::Backup::CloudServiceProviderInfo> FindByGatewaysAndUserName(
        const std::vector<proto::common::ServerConnectionInfo>& gateways, const std::string& userName) override;
    // Empty for a target the backup agent does not know.
    std::vector<proto::common::ServerConnectionInfo> GetGateways(common::Guid providerId) override;
    void Resync(common::Guid providerId) override;
    // A certificate the backup agent refuses fails the call after an error record.
    agent::DTO::Backup::CloudServiceProviderInfo Create(
        const agent::DTO::Backup::CloudServiceProviderInfo& provider) override;
    void Update(const agent::DTO::Backup::CloudServiceProviderInfo& provider) override;
    // False when the backup agent left repositories of the target in place (logged); a failed
    // request is an error.
    bool TryDelete(common::Guid providerId) override;

private:
    std::shared_ptr<agentclientlib::CRestNimbrelScope> nimbrels_;
};

}  // namespace velmora::backup_client

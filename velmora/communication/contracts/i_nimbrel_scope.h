#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "CommonTypes.pb.h"
#include "backup/agent/AgentBackupRepositoryInfo.pb.h"
#include "common/types/guid.h"
#include "communication/contracts/contract_methods.h"

// name, result, (arguments)
#define VELMORA_INIMBRELSCOPE_METHODS(METHOD)                                                                         \
    METHOD(FindAll, std::vector<::agent::DTO::Backup::CloudServiceProviderInfo>, ())                                  \
    METHOD(FindById, std::optional<::agent::DTO::Backup::CloudServiceProviderInfo>, (::common::Guid /*providerId*/))  \
    METHOD(FindByGatewaysAndUserName, std::optional<::agent::DTO::Backup::CloudServiceProviderInfo>,                  \
           (const std::vector<::proto::common::ServerConnectionInfo>& /*gateways*/, const std::string& /*userName*/)) \
    METHOD(GetGateways, std::vector<::proto::common::ServerConnectionInfo>, (::common::Guid /*providerId*/))          \
    METHOD(Resync, void, (::common::Guid /*providerId*/))                                                             \
    METHOD(Create, ::agent::DTO::Backup::CloudServiceProviderInfo,                                                    \
           (const ::agent::DTO::Backup::CloudServiceProviderInfo& /*provider*/))                                      \
    METHOD(Update, void, (const ::agent::DTO::Backup::CloudServiceProviderInfo& /*provider*/))                        \
    METHOD(TryDelete, bool, (::common::Guid /*providerId*/))

namespace velmora::communication::contracts {

// Cloud service-provider targets: list, find, gateways, resync, create, change, delete.
VELMORA_CONTRACT_INTERFACE(INimbrelScope, VELMORA_INIMBRELSCOPE_METHODS)

}  // namespace velmora::communication::contracts

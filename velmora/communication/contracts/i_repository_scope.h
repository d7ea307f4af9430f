#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "backup/agent/AgentBackupCommon.pb.h"
#include "backup/agent/AgentBackupRepositoryInfo.pb.h"
#include "common/types/guid.h"
#include "communication/contracts/contract_methods.h"

// name, result, (arguments)
#define VELMORA_IREPOSITORYSCOPE_METHODS(METHOD)                                                                      \
  METHOD(FindAll, std::vector<::agent::DTO::Backup::BackupRepositoryInfo>, ())                                        \
  METHOD(Find, std::optional<::agent::DTO::Backup::BackupRepositoryInfo>, (::common::Guid /*repositoryId*/))          \
  METHOD(FindSizeInfo, std::optional<::agent::DTO::Backup::BackupRepositorySizeInfo>,                                 \
         (::common::Guid /*repositoryId*/))                                                                           \
  METHOD(FindFolderRepositoryByLocation, std::optional<::agent::DTO::Backup::BackupRepositoryInfo>,                   \
         (const ::agent::DTO::Backup::BackupRepositoryInfo& /*location*/))                                            \
  METHOD(HealthCheckIsSupported, bool, (::common::Guid /*repositoryId*/))                                             \
  METHOD(Create, ::agent::DTO::Backup::BackupRepositoryInfo,                                                          \
         (const ::agent::DTO::Backup::BackupRepositoryInfo& /*repository*/))                                          \
  METHOD(Update, ::agent::DTO::Backup::BackupRepositoryInfo,                                                          \
         (const ::agent::DTO::Backup::BackupRepositoryInfo& /*repository*/))                                          \
  METHOD(Delete, void, (::common::Guid /*repositoryId*/))

namespace velmora::communication::contracts {

// Backup repositories: list, find, size, health-check support, create, change, delete.
class IRepositoryScope : public kcx::LocalObject {
 public:
  // The key of the contract in the repository.
  static std::string ContractName();
  static void FillMethodTable(kcx::MethodTable<IRepositoryScope>& table);

  ~IRepositoryScope() override;

  VELMORA_IREPOSITORYSCOPE_METHODS(VELMORA_CONTRACT_PURE_METHOD)

 protected:
  // Served objects carry the empty instance GUID: the contract is stateless.
  explicit IRepositoryScope(const kcx::types::Guid& instanceId = kcx::types::Guid());
};

}  // namespace velmora::communication::contracts

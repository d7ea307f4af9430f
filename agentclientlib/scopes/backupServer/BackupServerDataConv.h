#pragma once

#include <memory>

#include "agentclientlib/types/BackupServerData.h"
#include "scopes/backupServer/BackupServerDtos.h"

namespace agentclientlib::internal {

// Null object <-> empty pointer. A null password stays an empty pointer (and back to
// null); an empty password text is a password. Endpoints follow the list rule of
// CNetworkConnectionInfoDataConv.
class CBackupServerDataConv {
public:
    static std::shared_ptr<SBackupServerData> FromDto(const dto::Object<dto::CBackupServerDto>& dto);
    static dto::Object<dto::CBackupServerDto> ToDto(const std::shared_ptr<SBackupServerData>& data);
};

}  // namespace agentclientlib::internal

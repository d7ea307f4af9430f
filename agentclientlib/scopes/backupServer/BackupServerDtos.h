/*
 * Wire shape of one backup server as the agent exchanges it. Each member is also named in the
 * AGENTCLIENTLIB_DTO list, and a new member belongs there too.
 */
#pragma once

#include "internal/dto/CommonDtos.h"
#include "scopes/backupServer/NetworkConnectionInfoDto.h"

namespace agentclientlib::internal::dto {

struct CBackupServerDto {
    Object<CUuidDto> id;
    String name;
    Vector<Object<CNetworkConnectionInfoDto>> endpoints;
    String login;
    String domain;
    String fullUsername;
    String password;  // plain text: the agent takes it so
    Boolean isOnlyForRestore;
    AGENTCLIENTLIB_DTO(CBackupServerDto, id, name, endpoints, login, domain, fullUsername, password, isOnlyForRestore)
};

}  // namespace agentclientlib::internal::dto

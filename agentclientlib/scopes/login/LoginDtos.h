/*
 * Wire records for logging in: the request that opens or continues a session and its answer naming
 * the secret file, then the login request carrying that secret and its token answer. The macro
 * lists the fields each record exchanges.
 */
#pragma once

#include <cstdint>
#include <string>

#include "internal/dto/CommonDtos.h"
#include "internal/dto/OwnershipEnumsDto.h"

namespace agentclientlib::internal::dto {

struct COpenAuthSessionDto {
    UInt32 userId = 0u;
    String userName = std::string();
    Object<CUuidDto> clientId;
    // Left null to open a new session; set to continue an existing one.
    Object<CUuidDto> authSessionId;
    Enum<EOwnershipTypeDto> ownershipType = EOwnershipTypeDto::NoOwner;
    AGENTCLIENTLIB_DTO(COpenAuthSessionDto, userId, userName, clientId, authSessionId, ownershipType)
};

struct COpenAuthSessionResponseDto {
    Object<CUuidDto> authSessionId;
    String secretKeyPath = std::string();
    UInt64 timeoutMinutes = std::uint64_t{0};
    AGENTCLIENTLIB_DTO(COpenAuthSessionResponseDto, authSessionId, secretKeyPath, timeoutMinutes)
};

struct CLoginDto {
    UInt32 userId = 0u;
    String userName = std::string();
    String secret = std::string();
    AGENTCLIENTLIB_DTO(CLoginDto, userId, userName, secret)
};

struct CLoginResponseDto {
    String token = std::string();
    AGENTCLIENTLIB_DTO(CLoginResponseDto, token)
};

}  // namespace agentclientlib::internal::dto

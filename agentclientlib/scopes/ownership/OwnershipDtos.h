/*
 * Wire shapes of the ownership answer and request. Every field except the owner id has an
 * initializer, so a newly made DTO holds empty texts, false flags, NoOwner and NotSet.
 */
#pragma once

#include <string>

#include "internal/dto/CommonDtos.h"
#include "internal/dto/OwnershipEnumsDto.h"

namespace agentclientlib::internal::dto {

// The answer of GET "/ownership".
struct CControlOwnerInfoDto {
    // The only field with no initializer.
    Object<CUuidDto> id;
    String name = std::string();
    Enum<EOwnershipTypeDto> type = EOwnershipTypeDto::NoOwner;
    String friendlyType = std::string();
    Enum<EOwnershipModeDto> mode = EOwnershipModeDto::NotSet;
    String friendlyMode = std::string();
    Boolean isUnderMdm = false;
    AGENTCLIENTLIB_DTO(CControlOwnerInfoDto, id, name, type, friendlyType, mode, friendlyMode, isUnderMdm)
};

// The body of PUT "/ownership/request".
struct CRequestOwnershipDto {
    String name = std::string();
    Enum<EOwnershipModeDto> mode = EOwnershipModeDto::NotSet;
    Boolean force = false;
    AGENTCLIENTLIB_DTO(CRequestOwnershipDto, name, mode, force)
};

}  // namespace agentclientlib::internal::dto

#pragma once

#include "internal/dto/DtoMapping.h"

namespace agentclientlib::internal::dto {

// An identifier in a JSON body: {"uuidStr":"{...}"}.
struct CUuidDto {
    String uuidStr;
    AGENTCLIENTLIB_DTO(CUuidDto, uuidStr)
};

// A body holding a single flag: {"value":true}.
struct CBooleanDto {
    Boolean value;
    AGENTCLIENTLIB_DTO(CBooleanDto, value)
};

// The backup agent's error body.
struct CRestServerErrorDto {
    String type = std::string();
    String message = std::string();
    String stackTrace = std::string();
    AGENTCLIENTLIB_DTO(CRestServerErrorDto, type, message, stackTrace)
};

}  // namespace agentclientlib::internal::dto

#pragma once

#include <memory>
#include <string>

#include "agentclientlib/exc/RestExceptions.h"
#include "agentclientlib/internal/dto/CommonDtos.h"
#include "agentclientlib/log/Logger.h"

namespace agentclientlib::internal {

// Turns an answer whose status is not 200 into the server error that the caller
// throws. The body is read as the backup agent's error object; a body that is not one
// becomes the message itself. An empty message is replaced by the status class text.
// Logs the error (one line; two when the body was unreadable). `logger` is never null.
exc::CRestServerError MakeRestServerError(int status, const std::string& body, const CLogger* logger);

// null object -> null pointer
std::shared_ptr<exc::CRestServerError> MakeRestServerErrorPtr(
    const dto::Object<dto::CRestServerErrorDto>& dto, int status);

// Never null.
dto::Object<dto::CRestServerErrorDto> RestServerErrorToDto(const exc::CRestServerError& error);

}  // namespace agentclientlib::internal

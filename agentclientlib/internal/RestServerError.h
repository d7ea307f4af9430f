#pragma once

#include <memory>
#include <string>
#include <vector>

#include "agentclientlib/exc/RestExceptions.h"
#include "agentclientlib/log/Logger.h"
#include "internal/dto/CommonDtos.h"

namespace agentclientlib::internal {

class CAnswerGate;

// Turns an answer that the call does not accept into the server error that the caller
// throws. The whole body is first blotted by the call's gate (every form of its secrets and
// the values of the body's own secret fields); then it is read as the backup agent's error
// object, and a body that is not one becomes the message itself. The message and the stack
// trace are each cut to kMaxAnswerText; the error type stays as the agent wrote it. An empty
// message is replaced by the status class text. Logs the error (one line; two when the body
// was unreadable). `logger` is never null.
exc::CRestServerError MakeRestServerErrorThrough(const CAnswerGate& gate, int status, const std::string& body,
                                                 const CLogger* logger);
// The same through the gate of these secrets.
exc::CRestServerError MakeRestServerError(int status, const std::string& body, const std::vector<std::string>& secrets,
                                          const CLogger* logger);

// null object -> null pointer
std::shared_ptr<exc::CRestServerError> MakeRestServerErrorPtr(const dto::Object<dto::CRestServerErrorDto>& dto,
                                                              int status);

// Never null.
dto::Object<dto::CRestServerErrorDto> RestServerErrorToDto(const exc::CRestServerError& error);

}  // namespace agentclientlib::internal

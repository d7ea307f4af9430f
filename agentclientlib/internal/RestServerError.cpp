#include "internal/RestServerError.h"

#include "internal/CommonDataConv.h"
#include "internal/AnswerGate.h"

namespace agentclientlib::internal {

exc::CRestServerError MakeRestServerError(int status, const std::string& answer,
                                          const std::vector<std::string>& secrets, const CLogger* logger) {
    const std::string body = BlotAnswer(answer, secrets);
    std::shared_ptr<exc::CRestServerError> error;
    try {
        error = MakeRestServerErrorPtr(dto::Deserialize<dto::Object<dto::CRestServerErrorDto>>(body),
                                       status);
    } catch (const std::exception& e) {
        logger->LogErrorWithException("Failed to process error response from server.", e);
        auto raw = std::make_shared<dto::CRestServerErrorDto>();
        raw->message = body;
        error = MakeRestServerErrorPtr(raw, status);
    }
    logger->LogException(*error);
    return *error;
}

std::shared_ptr<exc::CRestServerError> MakeRestServerErrorPtr(
    const dto::Object<dto::CRestServerErrorDto>& dto, int status) {
    if (!dto) return nullptr;
    std::string message = CCommonDataConv::FromDtoString(dto->message);
    if (message.empty()) message = exc::HttpStatusClassText(status);
    return std::make_shared<exc::CRestServerError>(CCommonDataConv::FromDtoString(dto->type),
                                                   std::move(message), status,
                                                   CCommonDataConv::FromDtoString(dto->stackTrace));
}

dto::Object<dto::CRestServerErrorDto> RestServerErrorToDto(const exc::CRestServerError& error) {
    auto dto = std::make_shared<dto::CRestServerErrorDto>();
    dto->type = std::string(error.GetType().c_str());
    dto->message = std::string(error.GetMessage().c_str());
    dto->stackTrace = std::string(error.GetStackTrace().c_str());
    return dto;
}

}  // namespace agentclientlib::internal

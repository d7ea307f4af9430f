#include "internal/RestServerError.h"

#include "internal/AnswerGate.h"
#include "internal/CommonDataConv.h"

namespace agentclientlib::internal {

namespace {

// The texts an error carries from an answer, each cut to what an error text may hold. The
// type is left alone: it names the agent's error class, and callers tell errors apart by it.
void CutTexts(dto::CRestServerErrorDto& error) {
    if (error.message) error.message = CutAnswerText(std::move(*error.message));
    if (error.stackTrace) error.stackTrace = CutAnswerText(std::move(*error.stackTrace));
}

}  // namespace

exc::CRestServerError MakeRestServerErrorThrough(const CAnswerGate& gate, int status, const std::string& answer,
                                                 const CLogger* logger) {
    // The whole body first: what the error is made of is read from the blotted text only.
    const std::string body = gate.Blot(answer);
    std::shared_ptr<exc::CRestServerError> error;
    try {
        auto dto = dto::Deserialize<dto::Object<dto::CRestServerErrorDto>>(body);
        if (dto) CutTexts(*dto);
        error = MakeRestServerErrorPtr(dto, status);
    } catch (const std::exception& e) {
        logger->LogErrorWithException("Failed to process error response from server.", e);
        auto raw = std::make_shared<dto::CRestServerErrorDto>();
        raw->message = CutAnswerText(body);
        error = MakeRestServerErrorPtr(raw, status);
    }
    logger->LogException(*error);
    return *error;
}

exc::CRestServerError MakeRestServerError(int status, const std::string& answer,
                                          const std::vector<std::string>& secrets, const CLogger* logger) {
    return MakeRestServerErrorThrough(CAnswerGate(secrets), status, answer, logger);
}

std::shared_ptr<exc::CRestServerError> MakeRestServerErrorPtr(const dto::Object<dto::CRestServerErrorDto>& dto,
                                                              int status) {
    if (!dto) return nullptr;
    std::string message = CCommonDataConv::FromDtoString(dto->message);
    if (message.empty()) message = exc::HttpStatusClassText(status);
    return std::make_shared<exc::CRestServerError>(CCommonDataConv::FromDtoString(dto->type), std::move(message),
                                                   status, CCommonDataConv::FromDtoString(dto->stackTrace));
}

dto::Object<dto::CRestServerErrorDto> RestServerErrorToDto(const exc::CRestServerError& error) {
    auto dto = std::make_shared<dto::CRestServerErrorDto>();
    dto->type = std::string(error.GetType().c_str());
    dto->message = std::string(error.GetMessage().c_str());
    dto->stackTrace = std::string(error.GetStackTrace().c_str());
    return dto;
}

}  // namespace agentclientlib::internal

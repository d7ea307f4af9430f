#include "internal/RestServerError.h"

#include <array>

#include "internal/AnswerGate.h"
#include "internal/CommonDataConv.h"

namespace agentclientlib::internal {

namespace {

// The texts an error carries from an answer, each cut to what an error text may hold (counting
// the bytes a long answer's reading left out). The type is left alone unless a long answer's
// reading cut it: it names the agent's error class, and callers tell errors apart by it.
void CutTexts(dto::CRestServerErrorDto& error, const std::array<std::size_t, 3>& leftOut) {
    if (error.type && leftOut[0] != 0) error.type = CutAnswerText(std::move(*error.type), leftOut[0]);
    if (error.message) error.message = CutAnswerText(std::move(*error.message), leftOut[1]);
    if (error.stackTrace) error.stackTrace = CutAnswerText(std::move(*error.stackTrace), leftOut[2]);
}

}  // namespace

exc::CRestServerError MakeRestServerErrorThrough(const CAnswerGate& gate, int status, const std::string& answer,
                                                 const CLogger* logger) {
    // What the error is made of is read from the blotted text only.
    const SErrorReading reading = gate.ReadError(answer);
    std::shared_ptr<exc::CRestServerError> error;
    try {
        if (!reading.text) throw dto::ParsingError("Malformed JSON body: a long answer that is no JSON object.", 1, 0);
        auto dto = dto::Deserialize<dto::Object<dto::CRestServerErrorDto>>(*reading.text);
        if (dto) CutTexts(*dto, reading.leftOut);
        error = MakeRestServerErrorPtr(dto, status);
    } catch (const std::exception& e) {
        logger->LogErrorWithException("Failed to process error response from server.", e);
        auto raw = std::make_shared<dto::CRestServerErrorDto>();
        raw->message = reading.whole ? CutAnswerText(*reading.text) : gate.Pass(answer);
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

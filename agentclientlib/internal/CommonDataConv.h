#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "agentclientlib/types/Uuid.h"
#include "internal/dto/CommonDtos.h"

extern "C" {
// Percent codec over raw bytes. Both always append a NUL and return the count of bytes
// written before it. The encoder's buffer holds 3 * length + 1 bytes, the decoder's
// length + 1.
std::size_t uri_percent_encode(const unsigned char* input, std::size_t length, char* output);
std::size_t uri_percent_decode(const unsigned char* input, std::size_t length, char* output);
}

namespace agentclientlib::internal {

// Converters between wire values and plain values shared by every area. Each
// operation has one fixed rule for null (see the comments).
class CCommonDataConv {
public:
    // null object or null value -> false
    static bool FromDto(const dto::Object<dto::CBooleanDto>& dto);
    // null object -> null; null value -> pointer to false
    static std::shared_ptr<bool> FromDtoPtr(const dto::Object<dto::CBooleanDto>& dto);
    static dto::Object<dto::CBooleanDto> ToDto(bool value);
    static dto::Object<dto::CBooleanDto> ToDtoPtr(const std::shared_ptr<bool>& value);

    // null object -> nil identifier; null uuidStr is parsed as "" (and fails); parsed as an
    // answer's identifier (UuidFromAnswer: the error does not quote the text)
    static CUuid FromDto(const dto::Object<dto::CUuidDto>& dto);
    static std::shared_ptr<CUuid> FromDtoPtr(const dto::Object<dto::CUuidDto>& dto);
    // uuidStr is always the braced lower-case form
    static dto::Object<dto::CUuidDto> ToDto(const CUuid& id);
    // Re-parses the identifier text; a null text fails as FromDtoStringRequired.
    static dto::Object<dto::CUuidDto> ToDto(const dto::String& idText);
    static dto::Object<dto::CUuidDto> ToDtoPtr(const std::shared_ptr<CUuid>& id);
    // A literal would otherwise pick ToDto(bool).
    static dto::Object<dto::CUuidDto> ToDto(const char*) = delete;

    static bool GetBool(const dto::Boolean& value);                      // null -> false
    static bool FromDtoBoolean(const dto::Boolean& value);               // null -> std::runtime_error
    static std::string FromDtoString(const dto::String& value);          // null -> "", all bytes
    static std::string FromDtoStringRequired(const dto::String& value);  // null -> runtime_error
    // null -> null; else the text up to its first NUL
    static std::shared_ptr<std::string> FromDtoStringPtr(const dto::String& value);
    static dto::Boolean ToDtoBoolean(bool value);
    // never null; a text with a NUL byte is refused (std::invalid_argument)
    static dto::String ToDtoString(const std::string& value);
    static dto::String ToDtoStringPtr(const std::shared_ptr<std::string>& value);

    static std::string BoolToStr(bool value);         // "true" / "false"
    static bool StrToBool(const std::string& value);  // exactly "true"
    static dto::String ToDtoBoolString(bool value);
    static bool FromDtoBoolString(const dto::String& value);  // null -> std::runtime_error
    static bool GetBoolFromString(const dto::String& value);  // null -> false

    // One URL path segment or query value: every byte outside A-Z a-z 0-9 - . _ ~
    // becomes %XX (upper-case hex).
    static std::string EncodeUri(const std::string& text);
    // %XX of either case is decoded; a lone or malformed % stays. A decoded NUL byte
    // fails with std::runtime_error.
    static std::string DecodeUri(const std::string& text);
};

// Always a new, non-null list.
dto::Vector<dto::String> ToDtoStringVector(const std::vector<std::string>& values,
                                           const std::function<dto::String(const std::string&)>& convert);

}  // namespace agentclientlib::internal

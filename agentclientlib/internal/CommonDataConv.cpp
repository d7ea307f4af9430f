/*
 * Converts between wire values (optional scalars, boolean and identifier objects, lists) and plain
 * values. Each function keeps one fixed rule for null: it reads as false or empty, stays null, or
 * throws std::runtime_error. Identifiers read from answers go through UuidFromAnswer, so a parse
 * failure does not quote the text. Texts bound for the agent are refused if they hold a NUL, and
 * the percent codec wraps C functions whose output is read up to a NUL.
 */
#include "internal/CommonDataConv.h"

#include <cstring>
#include <stdexcept>

#include "internal/AnswerId.h"
#include "internal/DataConvHelpers.h"

namespace agentclientlib::internal {

namespace {
// std::string(const char*) stops at the first NUL, so "ab\0c" gives "ab"; FromDtoStringPtr uses
// this, while FromDtoString keeps all bytes.
std::string UpToNul(const std::string& text) { return std::string(text.c_str()); }
}  // namespace

// A null object and an object whose value is null both give false, through GetBool.
bool CCommonDataConv::FromDto(const dto::Object<dto::CBooleanDto>& dto) { return dto && GetBool(dto->value); }

std::shared_ptr<bool> CCommonDataConv::FromDtoPtr(const dto::Object<dto::CBooleanDto>& dto) {
    if (!dto) return nullptr;
    return std::make_shared<bool>(GetBool(dto->value));
}

dto::Object<dto::CBooleanDto> CCommonDataConv::ToDto(bool value) {
    auto dto = std::make_shared<dto::CBooleanDto>();
    dto->value = value;
    return dto;
}

dto::Object<dto::CBooleanDto> CCommonDataConv::ToDtoPtr(const std::shared_ptr<bool>& value) {
    return value ? ToDto(*value) : nullptr;
}

CUuid CCommonDataConv::FromDto(const dto::Object<dto::CUuidDto>& dto) {
    // A null object gives a default CUuid, but a present object with a null uuidStr is parsed as
    // "" and fails.
    if (!dto) return CUuid();
    return UuidFromAnswer(FromDtoString(dto->uuidStr));
}

std::shared_ptr<CUuid> CCommonDataConv::FromDtoPtr(const dto::Object<dto::CUuidDto>& dto) {
    if (!dto) return nullptr;
    // A non-null object takes FromDto's path, including its parse failure.
    return std::make_shared<CUuid>(FromDto(dto));
}

dto::Object<dto::CUuidDto> CCommonDataConv::ToDto(const CUuid& id) {
    auto dto = std::make_shared<dto::CUuidDto>();
    dto->uuidStr = id.ToStr();
    return dto;
}

dto::Object<dto::CUuidDto> CCommonDataConv::ToDto(const dto::String& idText) {
    // The text must be present and is parsed by CUuid's own constructor, so its failures are that
    // constructor's rather than UuidFromAnswer's.
    return ToDto(CUuid(FromDtoStringRequired(idText)));
}

dto::Object<dto::CUuidDto> CCommonDataConv::ToDtoPtr(const std::shared_ptr<CUuid>& id) {
    return id ? ToDto(*id) : nullptr;
}

bool CCommonDataConv::GetBool(const dto::Boolean& value) { return value.value_or(false); }

bool CCommonDataConv::FromDtoBoolean(const dto::Boolean& value) {
    if (!value) throw std::runtime_error("Can't get value from null-pointer to DTO Boolean.");
    return *value;
}

std::string CCommonDataConv::FromDtoString(const dto::String& value) { return value ? *value : std::string(); }

std::string CCommonDataConv::FromDtoStringRequired(const dto::String& value) {
    if (!value) throw std::runtime_error("Can't get value from null-pointer to DTO String.");
    return *value;
}

std::shared_ptr<std::string> CCommonDataConv::FromDtoStringPtr(const dto::String& value) {
    if (!value) return nullptr;
    // Unlike FromDtoString, the text is cut at its first NUL.
    return std::make_shared<std::string>(UpToNul(*value));
}

dto::Boolean CCommonDataConv::ToDtoBoolean(bool value) { return value; }

dto::String CCommonDataConv::ToDtoString(const std::string& value) {
    // Cutting the text at the NUL would send another name or path than the caller's.
    if (value.find('\0') != std::string::npos)
        throw std::invalid_argument("A text sent to the backup agent must not contain a NUL character.");
    return value;
}

dto::String CCommonDataConv::ToDtoStringPtr(const std::shared_ptr<std::string>& value) {
    if (!value) return std::nullopt;
    return ToDtoString(*value);
}

std::string CCommonDataConv::BoolToStr(bool value) { return value ? "true" : "false"; }

// Only exactly "true" is true: "True", "1" and "" all give false.
bool CCommonDataConv::StrToBool(const std::string& value) { return value == "true"; }

dto::String CCommonDataConv::ToDtoBoolString(bool value) { return BoolToStr(value); }

bool CCommonDataConv::FromDtoBoolString(const dto::String& value) {
    if (!value) throw std::runtime_error("Can't get value from nullptr pointer to bool DTO String.");
    return StrToBool(*value);
}

// Null gives false here, where FromDtoBoolString throws.
bool CCommonDataConv::GetBoolFromString(const dto::String& value) { return value && StrToBool(*value); }

std::string CCommonDataConv::EncodeUri(const std::string& text) {
    // Each byte expands to at most three characters, plus the NUL the encoder appends: "a b" needs
    // 3*3+1 = 10 bytes and becomes "a%20b".
    std::string buffer(3 * text.size() + 1, '\0');
    uri_percent_encode(reinterpret_cast<const unsigned char*>(text.data()), text.size(), buffer.data());
    // Reading up to the encoder's NUL drops the unused tail of the buffer.
    return std::string(buffer.c_str());
}

std::string CCommonDataConv::DecodeUri(const std::string& text) {
    // Decoding never lengthens the text, so length + 1 bytes hold the output and its NUL.
    std::string buffer(text.size() + 1, '\0');
    const std::size_t written =
        uri_percent_decode(reinterpret_cast<const unsigned char*>(text.data()), text.size(), buffer.data());
    // c_str stops at the first NUL: "a%00b" decodes to 3 bytes but reads back as "a", so the sizes
    // differ and the next check throws.
    std::string result(buffer.c_str());
    // A NUL inside the decoded text would cut it short silently.
    if (result.size() != written) throw std::runtime_error("Failed to decode URI for string [" + text + "].");
    return result;
}

dto::Vector<dto::String> ToDtoStringVector(const std::vector<std::string>& values,
                                           const std::function<dto::String(const std::string&)>& convert) {
    // Each value passes through convert in order; an empty input gives an empty, non-null list.
    return ToDtoList(values, convert);
}

}  // namespace agentclientlib::internal

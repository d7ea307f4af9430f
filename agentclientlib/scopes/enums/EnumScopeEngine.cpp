/*
 * Holds the shared base of the enum scopes and the response readers that the row macros of
 * EnumScopeEngine.h pick by answer kind. Each reader parses the HTTP answer through
 * CRestApiClient::Read into a wire DTO, then either passes it through CCommonDataConv or unwraps
 * the number with value().
 */
#include "scopes/enums/EnumScopeEngine.h"

#include "internal/CommonDataConv.h"
#include "internal/dto/CommonDtos.h"

namespace agentclientlib {

CRestEnumScope::CRestEnumScope(const std::shared_ptr<internal::CRestClientData>& clientData) : CRestScope(clientData) {}

CRestEnumScope::~CRestEnumScope() = default;

}  // namespace agentclientlib

namespace agentclientlib::internal::enumscope {

namespace {

// Shared by ReadStrings and ReadStringsRequired. They differ only in the per-element converter, so
// that converter's handling of a null element decides the outcome. The order of the answer is
// kept.
std::vector<std::string> ReadStringList(const http::SHttpResponse& response,
                                        std::string (*convert)(const dto::String&)) {
    const auto wire = CRestApiClient::Read<dto::Vector<dto::String>>(response).value();
    std::vector<std::string> texts;
    texts.reserve(wire.size());
    for (const auto& element : wire) texts.push_back(convert(element));
    return texts;
}

}  // namespace

std::string ReadString(const http::SHttpResponse& response) {
    return CCommonDataConv::FromDtoString(CRestApiClient::Read<dto::String>(response));
}

bool ReadBool(const http::SHttpResponse& response) {
    return CCommonDataConv::FromDto(CRestApiClient::Read<dto::Object<dto::CBooleanDto>>(response));
}

std::vector<std::string> ReadStrings(const http::SHttpResponse& response) {
    return ReadStringList(response, &CCommonDataConv::FromDtoString);
}

std::vector<std::string> ReadStringsRequired(const http::SHttpResponse& response) {
    return ReadStringList(response, &CCommonDataConv::FromDtoStringRequired);
}

std::uint64_t ReadUInt64(const http::SHttpResponse& response) {
    return CRestApiClient::Read<dto::UInt64>(response).value();
}

std::int32_t ReadInt32(const http::SHttpResponse& response) {
    return CRestApiClient::Read<dto::Int32>(response).value();
}

// For rows of answer kind NONE: the response body is never read.
void ReadNone(const http::SHttpResponse&) {}

}  // namespace agentclientlib::internal::enumscope

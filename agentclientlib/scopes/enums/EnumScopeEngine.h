#pragma once

// The one implementation of the enum scopes' calls (row format: RestEnumScope.h).
// Included only by the scopes' own units, which define their class with
// AGENTCLIENTLIB_DEFINE_ENUM_SCOPE, so that the location of a traced failure names
// that unit.

#include <cstdint>
#include <exception>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "agentclientlib/detail/PpForEach.h"
#include "agentclientlib/exc/RestExceptions.h"
#include "agentclientlib/log/Logger.h"
#include "agentclientlib/scopes/enums/RestEnumScope.h"
#include "http/RestApiClient.h"
#include "internal/dto/DtoMapping.h"

namespace agentclientlib::internal::enumscope {

// The public and wire enum of a converter (a class with static ToDto and FromDto).
template <class P, class W>
W WireEnumOf(dto::Enum<W> (*)(P));
template <class Conv>
using TWireOf = decltype(WireEnumOf(&Conv::ToDto));

// The wire member's name of a public value; a value without one fails in ToDto.
template <class Conv, class P>
std::string WireName(P value) {
    return dto::EnumName(Conv::ToDto(value).value());
}

std::string ReadString(const http::SHttpResponse& response);
bool ReadBool(const http::SHttpResponse& response);
std::vector<std::string> ReadStrings(const http::SHttpResponse& response);
std::vector<std::string> ReadStringsRequired(const http::SHttpResponse& response);
std::uint64_t ReadUInt64(const http::SHttpResponse& response);
std::int32_t ReadInt32(const http::SHttpResponse& response);
void ReadNone(const http::SHttpResponse& response);

template <class Conv>
auto ReadEnum(const http::SHttpResponse& response) {
    return Conv::FromDto(CRestApiClient::Read<dto::Enum<TWireOf<Conv>>>(response));
}

// Every element through FromDto, in the answer's order: a null element or `_number`
// fails the whole call.
template <class Conv>
auto ReadEnums(const http::SHttpResponse& response) {
    const auto wire = CRestApiClient::Read<dto::Vector<dto::Enum<TWireOf<Conv>>>>(response).value();
    std::vector<decltype(Conv::FromDto(wire.front()))> values;
    values.reserve(wire.size());
    for (const auto& element : wire) values.push_back(Conv::FromDto(element));
    return values;
}

// The non-throwing twin: the result into `out`, or a logged failure with `out` untouched.
template <class R, class F>
bool Twin(const CLogger& logger, R& out, F&& call) {
    try {
        out = call();
        return true;
    } catch (const std::exception& e) {
        logger.LogException(e);
        return false;
    }
}

// The Try companion: the result in a new shared value, or empty after a logged failure.
template <class F>
auto TryShared(const CLogger& logger, F&& call) -> std::shared_ptr<decltype(call())> {
    try {
        return std::make_shared<decltype(call())>(call());
    } catch (const std::exception& e) {
        logger.LogException(e);
        return nullptr;
    }
}

}  // namespace agentclientlib::internal::enumscope

// ---- the request of a row -------------------------------------------------------------

// Every value enters the path through CRestTarget::Text, percent-encoded: an enum's wire
// name and a number come through unchanged, a text stays one path segment.
#define AGENTCLIENTLIB_ENUM_SCOPE_TARGET_ENUM(Conv, path) \
    ::agentclientlib::internal::CRestTarget(path).Text(::agentclientlib::internal::enumscope::WireName<Conv>(value))
#define AGENTCLIENTLIB_ENUM_SCOPE_TARGET_TEXT(Conv, path) ::agentclientlib::internal::CRestTarget(path).Text(text)
#define AGENTCLIENTLIB_ENUM_SCOPE_TARGET_INT32(Conv, path) \
    ::agentclientlib::internal::CRestTarget(path).Text(std::to_string(number))
#define AGENTCLIENTLIB_ENUM_SCOPE_TARGET_UINT64(Conv, path) \
    ::agentclientlib::internal::CRestTarget(path).Text(std::to_string(number))
#define AGENTCLIENTLIB_ENUM_SCOPE_TARGET_NONE(Conv, path) ::agentclientlib::internal::CRestTarget(path)

#define AGENTCLIENTLIB_ENUM_SCOPE_READ_STRING(Conv) ::agentclientlib::internal::enumscope::ReadString
#define AGENTCLIENTLIB_ENUM_SCOPE_READ_ENUM(Conv) ::agentclientlib::internal::enumscope::ReadEnum<Conv>
#define AGENTCLIENTLIB_ENUM_SCOPE_READ_BOOL(Conv) ::agentclientlib::internal::enumscope::ReadBool
#define AGENTCLIENTLIB_ENUM_SCOPE_READ_STRINGS(Conv) ::agentclientlib::internal::enumscope::ReadStrings
#define AGENTCLIENTLIB_ENUM_SCOPE_READ_STRINGS_REQUIRED(Conv) ::agentclientlib::internal::enumscope::ReadStringsRequired
#define AGENTCLIENTLIB_ENUM_SCOPE_READ_ENUMS(Conv) ::agentclientlib::internal::enumscope::ReadEnums<Conv>
#define AGENTCLIENTLIB_ENUM_SCOPE_READ_UINT64(Conv) ::agentclientlib::internal::enumscope::ReadUInt64
#define AGENTCLIENTLIB_ENUM_SCOPE_READ_INT32(Conv) ::agentclientlib::internal::enumscope::ReadInt32
#define AGENTCLIENTLIB_ENUM_SCOPE_READ_NONE(Conv) ::agentclientlib::internal::enumscope::ReadNone

// ---- the methods of a row --------------------------------------------------------------
// Every macro below takes the scope class and its converter first: a unit that is compiled
// together with other scopes' units (unity builds) has no unit-wide name of its own for them.

// The throwing method of a row.
#define AGENTCLIENTLIB_ENUM_SCOPE_METHOD_(Scope, Conv, Method, path, Value, Answer, ...)                          \
    auto Scope::Method(AGENTCLIENTLIB_ENUM_SCOPE_PARAM_##Value)->AGENTCLIENTLIB_ENUM_SCOPE_RESULT_##Answer {      \
        __VA_OPT__(                                                                                               \
            try {)                                                                     \
            return AGENTCLIENTLIB_ENUM_SCOPE_READ_##Answer(Conv)(                             \
                Api().CallOk("GET", AGENTCLIENTLIB_ENUM_SCOPE_TARGET_##Value(Conv, path)));                       \
        __VA_OPT__(                                                                                               \
            } catch (const std::exception& e) { ::agentclientlib::exc::RethrowWithTrace(true, e, __VA_ARGS__); }) \
    }

#define AGENTCLIENTLIB_ENUM_SCOPE_DEFINE_TWIN(Scope, Conv, Method, path, Value, Answer, ...)           \
    AGENTCLIENTLIB_ENUM_SCOPE_METHOD_(Scope, Conv, Method, path, Value, Answer)                        \
    bool Scope::Method(AGENTCLIENTLIB_ENUM_SCOPE_PARAM_##Value AGENTCLIENTLIB_ENUM_SCOPE_COMMA_##Value \
                           AGENTCLIENTLIB_ENUM_SCOPE_RESULT_##Answer& out) {                           \
        return ::agentclientlib::internal::enumscope::Twin(                                            \
            GetLogger(), out, [&] { return Method(AGENTCLIENTLIB_ENUM_SCOPE_ARG_##Value); });          \
    }
#define AGENTCLIENTLIB_ENUM_SCOPE_DEFINE_NO_TWIN(Scope, Conv, Method, path, Value, Answer, ...) \
    AGENTCLIENTLIB_ENUM_SCOPE_METHOD_(Scope, Conv, Method, path, Value, Answer)
#define AGENTCLIENTLIB_ENUM_SCOPE_DEFINE_TRY(Scope, Conv, Method, path, Value, Answer, ...) \
    AGENTCLIENTLIB_ENUM_SCOPE_METHOD_(Scope, Conv, Method, path, Value, Answer)             \
    std::shared_ptr<AGENTCLIENTLIB_ENUM_SCOPE_RESULT_##Answer> Scope::Try##Method(          \
        AGENTCLIENTLIB_ENUM_SCOPE_PARAM_##Value) {                                          \
        return ::agentclientlib::internal::enumscope::TryShared(                            \
            GetLogger(), [&] { return Method(AGENTCLIENTLIB_ENUM_SCOPE_ARG_##Value); });    \
    }
// The location is the one these traces have always named (readers of the logs match it),
// not this file's layout: only the unit comes from the build.
#define AGENTCLIENTLIB_ENUM_SCOPE_DEFINE_TRACED(Scope, Conv, Method, path, Value, Answer, message, line, function) \
    AGENTCLIENTLIB_ENUM_SCOPE_METHOD_(Scope, Conv, Method, path, Value, Answer, message, __FILE__, line, function)

#define AGENTCLIENTLIB_ENUM_SCOPE_DEFINE(Scope, Conv, Method, path, Value, Answer, Form, ...) \
    AGENTCLIENTLIB_ENUM_SCOPE_DEFINE_##Form(Scope, Conv, Method, path, Value, Answer __VA_OPT__(, ) __VA_ARGS__)

// A row as one argument of the iteration below, and its definition with the scope's
// (Scope, Conv) in front.
#define AGENTCLIENTLIB_ENUM_SCOPE_ROW_(...) (__VA_ARGS__),
#define AGENTCLIENTLIB_ENUM_SCOPE_UNPAREN_(...) __VA_ARGS__
#define AGENTCLIENTLIB_ENUM_SCOPE_APPLY_(macro, ...) macro(__VA_ARGS__)
#define AGENTCLIENTLIB_ENUM_SCOPE_DEFINE_ROW_(scope, row)                                                        \
    AGENTCLIENTLIB_ENUM_SCOPE_APPLY_(AGENTCLIENTLIB_ENUM_SCOPE_DEFINE, AGENTCLIENTLIB_ENUM_SCOPE_UNPAREN_ scope, \
                                     AGENTCLIENTLIB_ENUM_SCOPE_UNPAREN_ row)

// In namespace agentclientlib, in the scope's own unit: the constructor, the destructor
// and every method of the rows. Conv converts the scope's enum (static ToDto, FromDto).
#define AGENTCLIENTLIB_DEFINE_ENUM_SCOPE(Scope, Conv, CALLS)                                                   \
    Scope::Scope(const std::shared_ptr<internal::CRestClientData>& clientData) : CRestEnumScope(clientData) {} \
    Scope::~Scope() = default;                                                                                 \
    AGENTCLIENTLIB_DTO_FOR_EACH_WITH_(AGENTCLIENTLIB_ENUM_SCOPE_DEFINE_ROW_, (Scope, Conv),                    \
                                      CALLS(AGENTCLIENTLIB_ENUM_SCOPE_ROW_))

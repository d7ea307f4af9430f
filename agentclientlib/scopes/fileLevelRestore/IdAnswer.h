#pragma once

#include <optional>

#include "agentclientlib/types/Uuid.h"
#include "internal/AnswerId.h"
#include "internal/CommonDataConv.h"

namespace agentclientlib::internal {

// An identifier that the backup agent answers as a JSON string, with or without braces.
inline CUuid IdFromAnswer(const dto::String& text) {
    return UuidFromAnswer(CCommonDataConv::FromDtoStringRequired(text));
}

// A child scope made from the identifier of a Find answer; null when there was none.
template <class Scope, class... Args>
std::shared_ptr<Scope> ScopeFromAnswer(const std::optional<dto::String>& answer, const Args&... args) {
    if (!answer) return nullptr;
    return std::make_shared<Scope>(IdFromAnswer(*answer), args...);
}

}  // namespace agentclientlib::internal

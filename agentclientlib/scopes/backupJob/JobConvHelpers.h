#pragma once

// Small rules that the backup job conversions apply field by field.

#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "internal/DataConvHelpers.h"
#include "internal/dto/DtoMapping.h"

namespace agentclientlib::internal {

// An optional wire value as an optional record member and back.
template <class T>
std::shared_ptr<T> PtrFromOpt(const std::optional<T>& value) {
    return value ? std::make_shared<T>(*value) : nullptr;
}

template <class T>
std::optional<T> OptFromPtr(const std::shared_ptr<T>& value) {
    return value ? std::optional<T>(*value) : std::nullopt;
}

// A wire number whose null reads as 0.
template <class T>
T ValueOrZero(const std::optional<T>& value) {
    return value.value_or(T{});
}

[[noreturn]] inline void ThrowNullPointer(const std::string& name) {
    throw std::runtime_error("Pointer to " + name + " shouldn't be null.");
}

// The wire object a conversion cannot do without; "Pointer to <class> shouldn't be null."
template <class D>
const D& RequireDto(const dto::Object<D>& object) {
    if (!object) ThrowNullPointer(D::GetDtoInfo().typeName);
    return *object;
}

}  // namespace agentclientlib::internal

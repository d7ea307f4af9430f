#pragma once

// Small pieces shared by the data-object converters of every area.

#include <optional>
#include <stdexcept>
#include <utility>
#include <vector>

namespace agentclientlib::internal {

// The value of a wire scalar (Boolean, Int64, ...) that the record cannot do without.
template <class T>
T GetRequiredValue(const std::optional<T>& value) {
    if (!value) throw std::runtime_error("Can't get value from nullptr pointer");
    return *value;
}

// A received list converted element by element, in order; a null list reads as empty.
// `convert` decides what a null element becomes.
template <class W, class Convert>
auto ConvertList(const std::optional<std::vector<W>>& list, Convert&& convert) {
    std::vector<decltype(convert(std::declval<const W&>()))> result;
    if (!list) return result;
    result.reserve(list->size());
    for (const W& element : *list) result.push_back(convert(element));
    return result;
}

}  // namespace agentclientlib::internal

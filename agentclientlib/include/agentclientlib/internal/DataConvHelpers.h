#pragma once

// Small pieces shared by the data-object converters of every area.

#include <optional>
#include <stdexcept>
#include <type_traits>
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
template <class W, class F>
auto FromDtoList(const std::optional<std::vector<W>>& list, F&& convert) {
    std::vector<std::decay_t<std::invoke_result_t<F&, const W&>>> result;
    if (!list) return result;
    result.reserve(list->size());
    for (const W& element : *list) result.push_back(convert(element));
    return result;
}

// As FromDtoList, for lists of records whose null element fails the whole answer: a default
// record in its place would be handed on as real data (a file with an empty path, ...).
template <class W, class F>
auto FromDtoRecordList(const std::optional<std::vector<W>>& list, F&& convert) {
    return FromDtoList(list, [&convert](const W& element) {
        if (!element) throw std::runtime_error("DTO shouldn't be null.");
        return convert(element);
    });
}

// Always a new, non-null list. The element kind is what `convert` returns, unless given.
template <class W = void, class T, class F>
auto ToDtoList(const std::vector<T>& values, F&& convert) {
    using Element = std::conditional_t<std::is_void_v<W>, std::decay_t<std::invoke_result_t<F&, const T&>>, W>;
    std::optional<std::vector<Element>> list(std::in_place);
    list->reserve(values.size());
    for (const T& value : values) list->push_back(convert(value));
    return list;
}

}  // namespace agentclientlib::internal

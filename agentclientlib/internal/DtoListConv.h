#pragma once

// Element-wise conversion of lists between data objects and records.

#include <type_traits>
#include <vector>

#include "agentclientlib/internal/dto/DtoMapping.h"

namespace agentclientlib::internal {

// Each element in order, a null element included (the converter decides what it gives);
// a null list gives an empty one.
template <class W, class F>
auto FromDtoList(const dto::Vector<W>& list, F&& convert) {
    std::vector<std::decay_t<std::invoke_result_t<F&, const W&>>> result;
    if (!list) return result;
    result.reserve(list->size());
    for (const W& element : *list) result.push_back(convert(element));
    return result;
}

// Always a new, non-null list.
template <class T, class F>
auto ToDtoList(const std::vector<T>& values, F&& convert) {
    using W = std::decay_t<std::invoke_result_t<F&, const T&>>;
    dto::Vector<W> list(std::in_place);
    list->reserve(values.size());
    for (const T& value : values) list->push_back(convert(value));
    return list;
}

}  // namespace agentclientlib::internal

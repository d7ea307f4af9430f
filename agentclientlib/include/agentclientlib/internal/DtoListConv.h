#pragma once

// Lists between their wire form and the records, element by element in order: a null
// list reads as an empty vector, and each element goes through the caller's conversion,
// which decides what a null element becomes.

#include <utility>
#include <vector>

#include "agentclientlib/internal/dto/DtoMapping.h"

namespace agentclientlib::internal {

template <class W, class Convert>
auto FromDtoList(const dto::Vector<W>& list, Convert&& convert) {
    std::vector<decltype(convert(std::declval<const W&>()))> out;
    if (!list) return out;
    out.reserve(list->size());
    for (const W& element : *list) out.push_back(convert(element));
    return out;
}

// Always a new, non-null list (an empty vector gives an empty list).
template <class W, class T, class Convert>
dto::Vector<W> ToDtoList(const std::vector<T>& values, Convert&& convert) {
    dto::Vector<W> list(std::in_place);
    list->reserve(values.size());
    for (const T& value : values) list->push_back(convert(value));
    return list;
}

}  // namespace agentclientlib::internal

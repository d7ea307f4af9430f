#pragma once

// Lists between their wire form and the records, element by element in order; the
// caller's conversion decides what a null element becomes.

#include <utility>
#include <vector>

#include "agentclientlib/internal/DataConvHelpers.h"
#include "agentclientlib/internal/dto/DtoMapping.h"

namespace agentclientlib::internal {

// A null list reads as an empty vector (ConvertList).
template <class W, class Convert>
auto FromDtoList(const dto::Vector<W>& list, Convert&& convert) {
    return ConvertList(list, std::forward<Convert>(convert));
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

#pragma once

// Small pieces shared by the scopes and data-object converters of every area: values that
// must be there, lookups that must have found something, and lists.

#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeinfo>
#include <utility>
#include <vector>

#include "agentclientlib/types/Uuid.h"

namespace agentclientlib::internal {

// The value of a wire scalar (Boolean, Int64, ...) that the record cannot do without.
template <class T>
T GetRequiredValue(const std::optional<T>& value) {
    if (!value) throw std::runtime_error("Can't get value from nullptr pointer");
    return *value;
}

// A copy of the record a conversion could not do without. An empty pointer fails with the
// record type's mangled name ("N14agentclientlib13SCalendarInfoE"): the backup agent's
// answer lacked a required object.
template <class T>
T GetValueOrThrow(const std::shared_ptr<T>& value) {
    if (!value)
        throw std::runtime_error(std::string("Can't get value from nullptr pointer of type ") + typeid(T).name());
    return *value;
}

// A Get twin: what its Find gave, unless that is empty; then std::runtime_error with the
// text that `message()` builds (only on that path).
template <class P, class M, std::enable_if_t<std::is_invocable_v<M&>, int> = 0>
P FoundOrThrow(P found, M&& message) {
    if (!found) throw std::runtime_error(std::string(message()));
    return found;
}

// The same with the text `head` + the identifier in braces + `tail`:
// FoundOrThrow(Find(id), "Failed to get backup by id #[", id, "].").
template <class P>
P FoundOrThrow(P found, std::string_view head, const CUuid& id, std::string_view tail) {
    return FoundOrThrow(std::move(found), [&] { return std::string(head) + id.ToStr() + std::string(tail); });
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

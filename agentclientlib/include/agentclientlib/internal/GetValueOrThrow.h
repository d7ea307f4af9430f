#pragma once

#include <memory>
#include <stdexcept>
#include <string>
#include <typeinfo>

namespace agentclientlib::internal {

// A copy of the record a conversion could not do without. An empty pointer fails with the
// record type's mangled name ("N14agentclientlib13SCalendarInfoE"): the backup agent's
// answer lacked a required object.
template <class T>
T GetValueOrThrow(const std::shared_ptr<T>& value) {
    if (!value)
        throw std::runtime_error(std::string("Can't get value from nullptr pointer of type ") +
                                 typeid(T).name());
    return *value;
}

}  // namespace agentclientlib::internal

#pragma once

#include <stdexcept>
#include <string>
#include <utility>

namespace agentclientlib::internal {

// A Get twin: what its Find gave, unless that is empty; then std::runtime_error with the
// text that `message()` builds (only on that path).
template <class P, class M>
P FoundOrThrow(P found, M&& message) {
    if (!found) throw std::runtime_error(std::string(std::forward<M>(message)()));
    return found;
}

}  // namespace agentclientlib::internal

#pragma once

#include <cstddef>

namespace kcx::detail {

// sockaddr_un holds 108 bytes including the terminating zero.
inline constexpr std::size_t kMaxSocketPathLength = 107;

}  // namespace kcx::detail

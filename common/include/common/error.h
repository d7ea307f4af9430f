#pragma once

// Errors of the common library: std::runtime_error thrown through Boost's
// exception machinery with the throwing function, source file and line, so
// that the log's exception writer can show where a failure came from.

#include <string>
#include <string_view>

#include <fmt/format.h>

namespace common::detail {

[[noreturn]] void ThrowRuntimeError(std::string message, const char* function, const char* file, int line);

// Throws "Failed to assert {}: {} ({} at {}:{}). Internal error.".
[[noreturn]] void ThrowAssertionError(std::string_view condition, std::string_view message, const char* function,
                                      const char* file, int line);

}  // namespace common::detail

// COMMON_THROW("Failed to open file {}. {}.", path, reason);
// The first argument is a fmt format string checked at compile time.
#define COMMON_THROW(...) ::common::detail::ThrowRuntimeError(::fmt::format(__VA_ARGS__), __func__, __FILE__, __LINE__)

// COMMON_ASSERT(x >= 0, "Bad value: {}", x); throws the library's internal assertion error when the
// condition does not hold.
#define COMMON_ASSERT(condition, ...)                                                                         \
    do {                                                                                                      \
        if (!(condition)) {                                                                                   \
            ::common::detail::ThrowAssertionError(#condition, ::fmt::format(__VA_ARGS__), __func__, __FILE__, \
                                                  __LINE__);                                                  \
        }                                                                                                     \
    } while (false)

// The same with an explicit function name (a string literal) for the throw location, for functions
// whose compiler name would not say enough (templates).
#define COMMON_THROW_IN(functionName, ...) \
    ::common::detail::ThrowRuntimeError(::fmt::format(__VA_ARGS__), functionName, __FILE__, __LINE__)

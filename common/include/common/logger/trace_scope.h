#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "common/logger/log_category.h"

namespace common {

// Wall-clock stopwatch started at construction.
class Stopwatch {
public:
    Stopwatch() noexcept;
    double ElapsedSeconds() const noexcept;

private:
    int64_t startNs_;
};

// Tells whether the current thread is unwinding an exception thrown after construction.
class UncaughtExceptionCounter {
public:
    UncaughtExceptionCounter() noexcept;
    bool IsNewException() const noexcept;

private:
    int32_t count_;
};

// Brackets a function call with an "Enter" record and a record of how it was left and how
// long it took. Open it with COMMON_TRACE_SCOPE at the top of the function.
class TraceScope {
public:
    TraceScope(const LogCategory& category, const SourceLocation& location, std::string_view context = {}) noexcept;
    TraceScope(const TraceScope&) = delete;
    TraceScope& operator=(const TraceScope&) = delete;
    ~TraceScope();

private:
    Stopwatch stopwatch_;
    const LogCategory& category_;
    SourceLocation location_;
    UncaughtExceptionCounter exceptionCounter_;
};

}  // namespace common

#define COMMON_TRACE_SCOPE_CONCAT_(a, b) a##b
#define COMMON_TRACE_SCOPE_NAME_(line) COMMON_TRACE_SCOPE_CONCAT_(commonTraceScope_, line)

// COMMON_TRACE_SCOPE(kLog);  writes "Enter" now and the leave or error record at scope exit.
#define COMMON_TRACE_SCOPE(category) \
    const ::common::TraceScope COMMON_TRACE_SCOPE_NAME_(__LINE__)((category), COMMON_SOURCE_LOCATION())

// COMMON_TRACE_SCOPE_CTX(kLog, "Mounter id: {}", id);  writes "Enter. Mounter id: ..." on entry.
#define COMMON_TRACE_SCOPE_CTX(category, ...)                                                           \
    const ::common::TraceScope COMMON_TRACE_SCOPE_NAME_(__LINE__)((category), COMMON_SOURCE_LOCATION(), \
                                                                  ::fmt::format(__VA_ARGS__))

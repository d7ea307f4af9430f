/*
 * Brackets a scope with log records: the constructor writes an info "Enter" record, with the
 * context appended when one is given, and the destructor writes "Leave" or, while an exception
 * unwinds through the scope, an error record, both carrying the elapsed time.
 * UncaughtExceptionCounter tells the two endings apart by comparing std::uncaught_exceptions() at
 * construction and at destruction. Stopwatch measures nanoseconds on the system clock.
 */
#include "common/logger/trace_scope.h"

#include <chrono>
#include <exception>

namespace common {
namespace {

int64_t SystemClockNs() noexcept {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::system_clock::now().time_since_epoch())
        .count();
}

// Durations below this many seconds are written as "< 0.1 sec". Longer ones are rounded to one
// decimal, so 1.26 prints as "1.3 sec".
constexpr double kShortestShownDuration = 0.1;

}  // namespace

Stopwatch::Stopwatch() noexcept : startNs_(SystemClockNs()) {}

// Nanoseconds divided by 1e9, so 250,000,000 ns gives 0.25.
double Stopwatch::ElapsedSeconds() const noexcept { return static_cast<double>(SystemClockNs() - startNs_) / 1e9; }

UncaughtExceptionCounter::UncaughtExceptionCounter() noexcept : count_(std::uncaught_exceptions()) {}

// True only when more exceptions are in flight now than at construction, which in a destructor
// means it runs during unwinding.
bool UncaughtExceptionCounter::IsNewException() const noexcept { return std::uncaught_exceptions() > count_; }

TraceScope::TraceScope(const LogCategory& category, const SourceLocation& location, std::string_view context) noexcept
    : category_(category),
      location_(location) {
    try {
        LogContext logContext(category_, location_);
        if (context.empty()) {
            logContext.Write(log_level::kInfo, "Enter");
        } else {
            logContext.Write(log_level::kInfo, fmt::format("Enter. {}", context));
        }
    } catch (...) {
        // The entry record is lost; the call itself goes on.
    }
    // Taken after the entry record, so only exceptions of the bracketed call count.
    exceptionCounter_ = UncaughtExceptionCounter();
}

TraceScope::~TraceScope() {
    try {
        const bool failed = exceptionCounter_.IsNewException();
        const double duration = stopwatch_.ElapsedSeconds();
        LogContext logContext(category_, location_);
        if (failed) {
            logContext.Write(log_level::kError, duration >= kShortestShownDuration
                                                    ? fmt::format("Error happened, duration: {:.1f} sec", duration)
                                                    : std::string("Error happened, duration < 0.1 sec"));
        } else {
            logContext.Write(log_level::kInfo, duration >= kShortestShownDuration
                                                   ? fmt::format("Leave, duration: {:.1f} sec", duration)
                                                   : std::string("Leave, duration < 0.1 sec"));
        }
    } catch (...) {
        // Runs during unwinding: never throw from here.
    }
}

}  // namespace common

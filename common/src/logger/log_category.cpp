/*
 * Connects named log categories to the registered log system and to spdlog. A LogCategory names
 * its logger "stream.category" and creates it on demand from the stream's sink. A LogContext fixes
 * its logger when it is made, then writes records prefixed with the category and the calling
 * function. Each write takes the registered system's lock and returns quietly when there is no
 * system, the lock is closed or the logger has no sinks. Exception records have the build
 * directories cut out of them before they are written.
 */
#include "common/logger/log_category.h"

#include <sys/syscall.h>
#include <unistd.h>

#include <exception>
#include <stdexcept>

#include <spdlog/sinks/rotating_file_sink.h>
#include <spdlog/spdlog.h>
#include <boost/assert/source_location.hpp>
#include <boost/exception/diagnostic_information.hpp>
#include <boost/throw_exception.hpp>

#include "common/error.h"
#include "common/string.h"
#include "logger/registration.h"

namespace common {
namespace {

constexpr std::string_view kUnknownLocation = "Throw location unknown (consider using BOOST_THROW_EXCEPTION)";
constexpr std::string_view kFrameworkPath = "/kcx/";

}  // namespace

LogCategory::LogCategory(std::string_view name, std::string_view streamName, bool dropLogger)
    : name_(name),
      streamName_(streamName),
      dropLogger_(dropLogger) {
    // Stream "main" with category "net" gives the logger name "main.net".
    loggerName_.reserve(streamName_.size() + 1 + name_.size());
    loggerName_.append(streamName_).append(".").append(name_);
}

LogCategory::~LogCategory() {
    if (!dropLogger_) {
        return;
    }
    try {
        const auto logSystem = detail::LockRegisteredLogSystem();
        if (!logSystem) {
            return;
        }
        const auto guard = logSystem->Acquire();
        if (guard) {
            spdlog::drop(loggerName_);
        }
    } catch (...) {
        // Runs at process exit: nothing to report to.
    }
}

// Takes the registry lock itself and leaves an existing logger untouched, so only the first call
// for a name creates one.
void LogCategory::EnsureLogger() const {
    const auto logSystem = detail::LockRegisteredLogSystem();
    if (!logSystem) {
        return;
    }
    const auto guard = logSystem->Acquire();
    if (!guard) {
        return;
    }
    if (spdlog::get(loggerName_)) {
        return;
    }
    auto sink = logSystem->FindStreamSink(streamName_);
    if (!sink) {
        return;  // the category writes through spdlog's default logger
    }
    // Takes the global pattern, level and flush level.
    spdlog::initialize_logger(std::make_shared<spdlog::logger>(loggerName_, std::move(sink)));
}

LogContext::LogContext(const LogCategory& category, const SourceLocation& location)
    : categoryName_(category.Name()),
      location_(location) {
    try {
        category.EnsureLogger();
        // With no logger under the name, because there is no log system or no sink for the stream,
        // the default logger is used.
        logger_ = spdlog::get(category.LoggerName());
        if (!logger_) {
            logger_ = spdlog::default_logger();
        }
    } catch (...) {
        // Without a logger the record is dropped; a log call never fails its caller.
        logger_.reset();
    }
}

LogContext::~LogContext() = default;

void LogContext::Write(int level, std::string_view message) noexcept {
    try {
        // Held until the lock is released: dropping the last reference while holding the
        // lock would run Shutdown on this thread and wait for ourselves.
        const auto logSystem = detail::LockRegisteredLogSystem();
        if (!logSystem) {
            return;
        }
        const auto guard = logSystem->Acquire();
        // logger_ was fixed at construction; a null logger, or one whose sinks are gone, drops the
        // record.
        if (!guard || !logger_ || logger_->sinks().empty()) {
            return;
        }
        // The level is cast straight to spdlog's enumeration, so callers pass spdlog's numbering.
        const auto spdlogLevel = static_cast<spdlog::level::level_enum>(level);
        const std::string text = fmt::format("{}.{}: {}", categoryName_, location_.function, message);
        if (logger_->should_log(spdlogLevel) || logger_->should_backtrace()) {
            logger_->log(spdlog::source_loc{}, spdlogLevel, spdlog::string_view_t(text));
        }
    } catch (...) {
        // The record is lost; logging never fails its caller.
    }
}

void LogContext::WriteCurrentException(int level, std::string_view prefix) {
    const auto logSystem = detail::LockRegisteredLogSystem();
    if (!logSystem) {
        return;
    }
    const auto guard = logSystem->Acquire();
    if (!guard || !logger_ || logger_->sinks().empty()) {
        return;
    }

    // Outside the try below: its own failure must reach the caller, not be written as the record.
    const boost::exception_ptr current = utilities::helpers::GetCurrentException();
    std::string text;
    try {
        // Verbose diagnostic information includes the throw location, which is the text the build
        // directories are cut from.
        boost::rethrow_exception(current);
    } catch (const boost::exception& caught) {
        text = boost::diagnostic_information(caught, true);
    }

    // Read from the field, not through BuildDirectories(): that call takes the same non-reentrant
    // lock, which this thread already holds, and would spin.
    const std::vector<std::string> directories = logSystem->buildDirectories_;
    std::string cut = text;
    for (const auto& directory : directories) {
        if (!directory.empty()) {
            // Each registered directory is removed wherever it appears. For example, with
            // "/build/" registered, "/build/src/x.cpp" becomes "src/x.cpp".
            cut = string::Replace(std::move(cut), directory, "");
        }
    }

    std::string body;
    // If nothing was cut, the location lies outside the known build directories. Texts with the
    // unknown-location marker or the framework path are spared the warning.
    if (cut == text && !string::Contains(text, kUnknownLocation) && !string::Contains(text, kFrameworkPath)) {
        const std::string joined = string::Join(", ", directories);
        body = prefix.empty()
                   ? fmt::format("{}\n(Warning: build directory was not cut. Build dirs: {})", cut, joined)
                   : fmt::format("{}: {}\n(Warning: build directory was not cut. Build dirs: {})", prefix, cut, joined);
    } else {
        body = prefix.empty() ? cut : fmt::format("{}: {}", prefix, cut);
    }

    const auto spdlogLevel = static_cast<spdlog::level::level_enum>(level);
    const std::string record = fmt::format("{}.{}: {}", categoryName_, location_.function, body);
    if (logger_->should_log(spdlogLevel) || logger_->should_backtrace()) {
        logger_->log(spdlog::source_loc{}, spdlogLevel, spdlog::string_view_t(record));
    }
}

// Compares against the level cached by SetGlobalLevel, read atomically without the log system
// lock.
bool ShouldLog(int level) noexcept { return level >= detail::GetGlobalLevel(); }

// Returns the kernel thread id from the gettid system call, not std::thread::id.
int64_t GetCurrentThreadId() noexcept { return static_cast<int64_t>(::syscall(SYS_gettid)); }

}  // namespace common

namespace common::utilities::helpers {

boost::exception_ptr GetCurrentException() {
    // Only meaningful inside a catch handler; with no exception in flight it throws instead.
    if (!std::current_exception()) {
        COMMON_THROW("Cannot get operation failure details. Please contact the technical support team for assistance.");
    }
    try {
        throw;
    } catch (const boost::exception&) {
        return boost::current_exception();
    } catch (const std::exception& caught) {
        try {
            COMMON_THROW("{}", caught.what());
        } catch (...) {
            return boost::current_exception();
        }
    }
}

}  // namespace common::utilities::helpers

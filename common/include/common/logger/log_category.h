#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include <fmt/format.h>
#include <boost/exception_ptr.hpp>

#include "common/logger/log_system.h"

namespace spdlog {
class logger;
}  // namespace spdlog

namespace common {

// Where a log call stands.
struct SourceLocation {
    int32_t line = 0;
    std::string_view file;
    std::string_view function;  // bare function name
};

#define COMMON_SOURCE_LOCATION() \
    ::common::SourceLocation { __LINE__, std::string_view(__FILE__), std::string_view(__func__) }

// One static object per unit: the name shown in its records and the stream it writes to.
// Safe to construct during static initialisation: it touches neither spdlog nor the log system.
class LogCategory {
public:
    LogCategory(std::string_view name, std::string_view streamName = kDefaultStreamName, bool dropLogger = false);
    LogCategory(const LogCategory&) = delete;
    LogCategory& operator=(const LogCategory&) = delete;
    ~LogCategory();

    // Creates the category's spdlog logger on its stream's sink when the log system is
    // initialised, the stream exists and the logger does not.
    void EnsureLogger() const;

    const std::string& Name() const noexcept { return name_; }
    const std::string& StreamName() const noexcept { return streamName_; }
    const std::string& LoggerName() const noexcept { return loggerName_; }

private:
    std::string name_;
    std::string streamName_;
    std::string loggerName_;  // stream name, ".", category name
    bool dropLogger_;
};

// One log record in the making. Records are dropped, never refused, before the log system is
// initialised and after it is shut down.
class LogContext {
public:
    LogContext(const LogCategory& category, const SourceLocation& location);
    LogContext(const LogContext&) = delete;
    LogContext& operator=(const LogContext&) = delete;
    ~LogContext();

    // Writes "{category}.{function}: {message}" at the level. Never throws.
    void Write(int level, std::string_view message) noexcept;
    // Writes the exception being handled (call only inside a catch block), its Boost diagnostic
    // text with the library's build directory cut, after "{prefix}: " when the prefix is not
    // empty. Throws only what GetCurrentException throws.
    void WriteCurrentException(int level, std::string_view prefix);

private:
    std::shared_ptr<spdlog::logger> logger_;
    std::string categoryName_;
    SourceLocation location_;
};

// Whether a record of the level passes spdlog's global level.
bool ShouldLog(int level) noexcept;

// Kernel id of the calling thread, the id the log line shows.
int64_t GetCurrentThreadId() noexcept;

}  // namespace common

namespace common::utilities::helpers {

// Inside a catch block: the exception being handled as a Boost exception pointer that carries
// at least a throw location. A standard exception becomes a std::runtime_error with its text,
// thrown here; other exception types leave unchanged; outside a handler it throws.
boost::exception_ptr GetCurrentException();

}  // namespace common::utilities::helpers

// Log call sites. The category is a common::LogCategory; the rest is a fmt format string
// (checked at compile time) and its arguments. The message is formatted only when the
// level passes.
#define COMMON_LOG(category, level, ...) COMMON_LOG_AS(category, __func__, level, __VA_ARGS__)

// As COMMON_LOG, with the operation's name given: for records written on behalf of another
// function (the program's own records name "main", though its work runs in a helper).
#define COMMON_LOG_AS(category, function, level, ...)                                                        \
    do {                                                                                                     \
        const int commonLogLevel_ = (level);                                                                 \
        if (::common::ShouldLog(commonLogLevel_)) {                                                          \
            ::common::LogContext commonLogContext_(                                                          \
                (category),                                                                                  \
                ::common::SourceLocation{__LINE__, std::string_view(__FILE__), std::string_view(function)}); \
            commonLogContext_.Write(commonLogLevel_, ::fmt::format(__VA_ARGS__));                            \
        }                                                                                                    \
    } while (false)

#define COMMON_LOG_TRACE(category, ...) COMMON_LOG(category, ::common::log_level::kTrace, __VA_ARGS__)
#define COMMON_LOG_DEBUG(category, ...) COMMON_LOG(category, ::common::log_level::kDebug, __VA_ARGS__)
#define COMMON_LOG_INFO(category, ...) COMMON_LOG(category, ::common::log_level::kInfo, __VA_ARGS__)
#define COMMON_LOG_WARNING(category, ...) COMMON_LOG(category, ::common::log_level::kWarning, __VA_ARGS__)
#define COMMON_LOG_ERROR(category, ...) COMMON_LOG(category, ::common::log_level::kError, __VA_ARGS__)
#define COMMON_LOG_CRITICAL(category, ...) COMMON_LOG(category, ::common::log_level::kCritical, __VA_ARGS__)

// Inside a catch block: writes the exception being handled at the level, after the prefix.
#define COMMON_LOG_CURRENT_EXCEPTION(category, level, prefix)                         \
    do {                                                                              \
        ::common::LogContext commonLogContext_((category), COMMON_SOURCE_LOCATION()); \
        commonLogContext_.WriteCurrentException((level), (prefix));                   \
    } while (false)

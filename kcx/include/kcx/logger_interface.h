#pragma once

#include <cstdint>
#include <string_view>

namespace kcx {

// The levels of the framework's records; a logger writes those at or above its level.
namespace log_level {
inline constexpr std::int32_t kTrace = 1;
inline constexpr std::int32_t kDebug = 2;
inline constexpr std::int32_t kInfo = 3;
inline constexpr std::int32_t kWarning = 4;
inline constexpr std::int32_t kError = 5;
}  // namespace log_level

// The framework's logging sink, set on the servant by the application.
class LoggerInterface {
public:
    virtual ~LoggerInterface() = default;
    virtual void Write(std::int32_t level, const char* file, std::int32_t line, const char* function,
                       std::string_view name, std::string_view message) = 0;
    // The lowest level that the logger writes.
    virtual std::int32_t GetLevel() const = 0;
};

}  // namespace kcx

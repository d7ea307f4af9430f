#pragma once

#include <cstdint>
#include <string_view>

namespace kcx {

// The framework's logging sink, set on the servant by the application.
// Levels run from 1 (detail) to 5 (failure).
class LoggerInterface {
public:
    virtual ~LoggerInterface() = default;
    virtual void Write(std::int32_t level, const char* file, std::int32_t line, const char* function,
                       std::string_view name, std::string_view message) = 0;
    // The lowest level that the logger writes.
    virtual std::int32_t GetLevel() const = 0;
};

}  // namespace kcx

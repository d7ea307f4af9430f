#pragma once

#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "common/logger/lock_free_sync.h"

namespace spdlog::sinks {
template <typename Mutex>
class rotating_file_sink;
}  // namespace spdlog::sinks

namespace common {

// Log levels, spdlog's values.
namespace log_level {
inline constexpr int kTrace = 0;
inline constexpr int kDebug = 1;
inline constexpr int kInfo = 2;
inline constexpr int kWarning = 3;
inline constexpr int kError = 4;
inline constexpr int kCritical = 5;
inline constexpr int kOff = 6;
}  // namespace log_level

// The line every record is written in (local time).
inline constexpr std::string_view kLogLinePattern = "%Y-%m-%d %X.%e [%-8l] %P [%t] %v";
inline constexpr std::string_view kDefaultStreamName = "Default";

struct LogStreamConfig {
    std::string filePath;         // current file; rotated files are name.1.ext, name.2.ext, ...
    uint32_t maxFileSizeMb = 10;  // 1..2048, MB of 1,048,576 bytes
    uint32_t fileCount = 10;      // the current file plus fileCount - 1 rotated ones
    std::string streamName{kDefaultStreamName};
    std::string header;     // first record of the stream when not empty
    bool reserved = false;  // accepted for callers that fill every setting; not read
};

// Process-wide owner of the log files. Obtain it through Instance(); it becomes the
// process's log system (the one log categories write to) through Init().
class LogSystem : public std::enable_shared_from_this<LogSystem>, private concurrent::LockFreeSync {
public:
    using Sink = spdlog::sinks::rotating_file_sink<std::mutex>;

    ~LogSystem() override;

    // The registered log system, or a new unregistered one.
    static std::shared_ptr<LogSystem> Instance();
    // The registered (initialised, not shut down) log system, or null.
    static std::shared_ptr<LogSystem> Registered();

    void Init(int level);
    void Init(int level, const std::string& filePath);
    void InitStream(const LogStreamConfig& config);
    void InitStream(const std::string& filePath, std::string_view streamName);
    void SetLevel(int level);
    void Shutdown();
    void Flush();
    void SetPattern(const std::string& pattern, int timeType);  // timeType: 0 local, 1 UTC
    void TermStream(std::string_view streamName);
    static int GetLevel();

    bool IsInitialized() const noexcept { return initialized_.load(); }
    std::vector<std::string> BuildDirectories() const;

private:
    friend class LogCategory;
    friend class LogContext;

    LogSystem() = default;

    void AddBuildDirectory(const std::string& directory);
    // The sink of a stream, or null; call with the lock held.
    std::shared_ptr<Sink> FindStreamSink(const std::string& streamName) const;

    std::map<std::string, std::shared_ptr<Sink>, std::less<>> streams_;
    std::atomic<bool> initialized_{false};
    std::vector<std::string> buildDirectories_;
};

// Shuts the log system down when main returns, on every path.
class LogSystemGuard {
public:
    explicit LogSystemGuard(std::shared_ptr<LogSystem> logSystem) noexcept : logSystem_(std::move(logSystem)) {}
    LogSystemGuard(const LogSystemGuard&) = delete;
    LogSystemGuard& operator=(const LogSystemGuard&) = delete;
    ~LogSystemGuard();

private:
    std::shared_ptr<LogSystem> logSystem_;
};

}  // namespace common

#include "common/logger/log_system.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <mutex>

#include <spdlog/pattern_formatter.h>
#include <spdlog/sinks/rotating_file_sink.h>
#include <spdlog/sinks/stdout_color_sinks.h>
#include <spdlog/spdlog.h>

#include "common/error.h"
#include "common/io/file.h"
#include "common/io/path.h"
#include "common/string.h"
#include "logger/registration.h"

namespace common {
namespace detail {
namespace {

struct Registration {
    std::mutex mutex;
    std::weak_ptr<LogSystem> logSystem;
};

// Never destroyed: categories of other units may log or drop loggers during static destruction.
Registration& GetRegistration() {
    static Registration* const registration = new Registration();
    return *registration;
}

}  // namespace

std::shared_ptr<LogSystem> LockRegisteredLogSystem() {
    Registration& registration = GetRegistration();
    std::lock_guard lock(registration.mutex);
    return registration.logSystem.lock();
}

void RegisterLogSystem(const std::shared_ptr<LogSystem>& logSystem) {
    Registration& registration = GetRegistration();
    std::lock_guard lock(registration.mutex);
    registration.logSystem = logSystem;
}

void UnregisterLogSystem() {
    Registration& registration = GetRegistration();
    std::lock_guard lock(registration.mutex);
    registration.logSystem.reset();
}

namespace {
// spdlog's initial global level is info.
std::atomic<int> gGlobalLevel{static_cast<int>(spdlog::level::info)};
}  // namespace

int GetGlobalLevel() noexcept { return gGlobalLevel.load(std::memory_order_relaxed); }

void SetGlobalLevel(int level) {
    spdlog::set_level(static_cast<spdlog::level::level_enum>(level));
    gGlobalLevel.store(level, std::memory_order_relaxed);
}

}  // namespace detail

namespace {

// This unit's path inside the source tree; cut from __FILE__ it leaves the build machine's
// source root, which the exception writer removes from throw locations.
constexpr std::string_view kUnitPath = "common/src/logger/log_system.cpp";
constexpr uint64_t kBytesPerMb = 1'048'576;
constexpr uint32_t kMaxFileSizeMb = 2048;

// Creates and removes an empty file. A file already at that name is removed first and the new
// one is created exclusively without following links: a link planted in the log directory must
// not make the service truncate the file it points to.
void ProbeWritable(const std::string& testFile) {
    io::file::Delete(testFile);
    const int fd = ::open(testFile.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) {
        const int error = errno;
        COMMON_THROW("Failed to open file {}. {}.", testFile, std::strerror(error));
    }
    const bool closed = ::close(fd) == 0;
    const int error = errno;
    io::file::Delete(testFile);
    if (!closed) {
        COMMON_THROW("Failed to write file {}. {}.", testFile, std::strerror(error));
    }
}

}  // namespace

std::shared_ptr<LogSystem> LogSystem::Instance() {
    if (auto registered = detail::LockRegisteredLogSystem()) {
        return registered;
    }
    return std::shared_ptr<LogSystem>(new LogSystem());
}

std::shared_ptr<LogSystem> LogSystem::Registered() { return detail::LockRegisteredLogSystem(); }

LogSystem::~LogSystem() {
    try {
        Shutdown();
    } catch (...) {
        // A destructor must not throw; there is nowhere left to report to.
    }
}

void LogSystem::Init(int level) {
    const Guard guard = Acquire();
    if (!guard) {
        return;
    }
    if (initialized_.load()) {
        COMMON_THROW("Failed to initialize the log system. The log system is already initialized.");
    }
    // A log system shut down earlier in this process took spdlog's default logger with it;
    // categories whose stream is missing write through it.
    if (!spdlog::default_logger()) {
        spdlog::set_default_logger(
            std::make_shared<spdlog::logger>("", std::make_shared<spdlog::sinks::stdout_color_sink_mt>()));
    }
    detail::SetGlobalLevel(level);
    spdlog::set_pattern(std::string(kLogLinePattern), spdlog::pattern_time_type::local);
    spdlog::flush_every(std::chrono::seconds(1));
    spdlog::flush_on(spdlog::level::err);

    const std::string sourcePath = __FILE__;
    const std::string buildDirectory = string::Replace(sourcePath, kUnitPath, "");
    COMMON_ASSERT(buildDirectory.size() < sourcePath.size(), "The unit path {} was not found in the source path {}",
                  kUnitPath, sourcePath);
    AddBuildDirectory(buildDirectory);

    detail::RegisterLogSystem(shared_from_this());
    initialized_.store(true);
}

void LogSystem::Init(int level, const std::string& filePath) {
    Init(level);
    InitStream(filePath, kDefaultStreamName);
}

void LogSystem::InitStream(const std::string& filePath, std::string_view streamName) {
    LogStreamConfig config;
    config.filePath = filePath;
    config.streamName = std::string(streamName);
    InitStream(config);
}

void LogSystem::InitStream(const LogStreamConfig& config) {
    // The directory must be writable before anything changes; it is not created.
    try {
        const std::string directory = io::path::GetDirectoryName(config.filePath);
        const std::string testFile = io::path::Combine({directory, "__test_txt_file__.txt"});
        ProbeWritable(testFile);
    } catch (const std::exception&) {
        COMMON_THROW("Failed to create a new log file {}.", config.filePath);
    }

    const Guard guard = Acquire();
    if (!guard) {
        return;
    }
    if (config.maxFileSizeMb == 0 || config.maxFileSizeMb > kMaxFileSizeMb) {
        COMMON_THROW("Failed to configure the log file size. The file size must be between 1 MB and 2048 MB.");
    }
    // fileCount 0 wraps to a huge number of rotated files, which the sink refuses.
    const uint32_t rotatedFiles = config.fileCount - 1u;
    auto sink = std::make_shared<Sink>(config.filePath, static_cast<std::size_t>(config.maxFileSizeMb * kBytesPerMb),
                                       static_cast<std::size_t>(rotatedFiles), false);
    sink->set_formatter(std::make_unique<spdlog::pattern_formatter>(std::string(kLogLinePattern),
                                                                    spdlog::pattern_time_type::local, "\n"));
    if (!config.header.empty()) {
        const spdlog::details::log_msg header(spdlog::source_loc{}, "Header", spdlog::level::info, config.header);
        sink->log(header);
    }
    streams_.insert_or_assign(config.streamName, std::move(sink));
}

void LogSystem::SetLevel(int level) {
    const Guard guard = Acquire();
    if (!guard) {
        return;
    }
    detail::SetGlobalLevel(level);
}

void LogSystem::Shutdown() {
    Guard guard = AcquireAndClose();
    if (!guard) {
        return;
    }
    if (initialized_.exchange(false)) {
        for (const auto& [name, sink] : streams_) {
            try {
                sink->flush();
            } catch (const std::exception&) {
                // A failing disk must not keep the process from shutting down.
            }
        }
        spdlog::shutdown();
        streams_.clear();
        detail::UnregisterLogSystem();
    }
}

void LogSystem::Flush() {
    const Guard guard = Acquire();
    if (!guard) {
        return;
    }
    for (const auto& [name, sink] : streams_) {
        sink->flush();
    }
}

void LogSystem::SetPattern(const std::string& pattern, int timeType) {
    const Guard guard = Acquire();
    if (!guard) {
        return;
    }
    for (const auto& [name, sink] : streams_) {
        sink->set_formatter(std::make_unique<spdlog::pattern_formatter>(
            pattern, timeType == 0 ? spdlog::pattern_time_type::local : spdlog::pattern_time_type::utc, "\n"));
    }
}

void LogSystem::TermStream(std::string_view streamName) {
    const Guard guard = Acquire();
    if (!guard) {
        return;
    }
    const auto found = streams_.find(streamName);
    if (found == streams_.end()) {
        throw std::out_of_range("map::at");
    }
    found->second->flush();
    streams_.erase(found);

    const std::string prefix = std::string(streamName) + ".";
    std::vector<std::string> loggerNames;
    spdlog::apply_all([&](const std::shared_ptr<spdlog::logger>& logger) {
        if (logger->name().find(prefix) != std::string::npos) {
            loggerNames.push_back(logger->name());
        }
    });
    for (const auto& name : loggerNames) {
        spdlog::drop(name);
    }
}

int LogSystem::GetLevel() { return detail::GetGlobalLevel(); }

std::vector<std::string> LogSystem::BuildDirectories() const {
    const Guard guard = const_cast<LogSystem*>(this)->Acquire();
    if (!guard) {
        return {};
    }
    return buildDirectories_;
}

void LogSystem::AddBuildDirectory(const std::string& directory) {
    for (const auto& existing : buildDirectories_) {
        if (existing == directory) {
            return;
        }
    }
    buildDirectories_.push_back(directory);
}

std::shared_ptr<LogSystem::Sink> LogSystem::FindStreamSink(const std::string& streamName) const {
    const auto found = streams_.find(streamName);
    return found == streams_.end() ? nullptr : found->second;
}

LogSystemGuard::~LogSystemGuard() {
    if (logSystem_) {
        try {
            logSystem_->Shutdown();
        } catch (...) {
            // Nothing can be reported once logging is gone.
        }
        logSystem_.reset();
    }
}

}  // namespace common

#pragma once

#include <memory>

namespace common {

class LogSystem;

namespace detail {

// The process-wide reference to the initialised log system. Init sets it, Shutdown clears it;
// log calls reach the log system only through it.
std::shared_ptr<LogSystem> LockRegisteredLogSystem();
void RegisterLogSystem(const std::shared_ptr<LogSystem>& logSystem);
void UnregisterLogSystem();

// spdlog's global level. spdlog answers it only through its default logger, which its shutdown
// drops, so the level is also kept here for callers that ask after a shutdown.
int GetGlobalLevel() noexcept;
void SetGlobalLevel(int level);

}  // namespace detail
}  // namespace common

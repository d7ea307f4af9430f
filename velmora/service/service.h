#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <string>

#include "backup/common/Events.pb.h"
#include "backup_client/events.h"

namespace velmora::backup_client {
class BackupClient;
}
namespace velmora::communication {
class AgentClient;
}

namespace velmora {

// The service: the backup-agent side and the connection to the management agent. Keeps the
// REST session alive from the calling thread of Run, relays the backup agent's events to
// the management agent, and stops when the backup agent's event stream ends (exit code 0)
// or the management agent's connection cannot be made or is lost (exit code 1).
class Service {
public:
    // Builds the backup-agent side, then the management-agent client (without connecting).
    Service();
    ~Service();

    Service(const Service&) = delete;
    Service& operator=(const Service&) = delete;

    // Registers the seven contracts for the current scope objects.
    void RegisterContracts();
    // Connects to the management agent and runs the keep-alive loop until the service stops;
    // returns the process's exit code. Never throws a std::exception.
    int Run();

private:
    struct StopState;
    struct ForwardedEvent {
        std::chrono::steady_clock::time_point time;
        std::string bytes;
    };

    backup_client::EventHandler MakeHandler(std::uint64_t generation);
    // Runs on the event-listener thread of the backup-agent side of that generation.
    void HandleBackupAgentEvent(std::uint64_t generation, const agent::DTO::Backup::Event& event);
    void Forward(std::uint64_t generation, const agent::DTO::Backup::Event& event);
    void RequestRebuild();
    // Replaces the backup-agent side; runs on the thread of Run.
    void Rebuild();
    void RegisterContractsFor(const backup_client::BackupClient& client);
    // Silences the event handlers, then stops the management-agent client and releases both sides.
    void Teardown() noexcept;

    const std::shared_ptr<StopState> stop_;

    // Guards the members below: the event-listener threads read them while the thread of
    // Run replaces the backup-agent side.
    mutable std::mutex mutex_;
    std::uint64_t currentGeneration_ = 0;  // events of other generations are dropped
    std::uint64_t lastGeneration_ = 0;
    std::chrono::steady_clock::time_point replacedAt_{};
    std::deque<ForwardedEvent> recentlyForwarded_;
    std::deque<ForwardedEvent> forwardedByReplaced_;
    // Declared last: released first, while everything their threads touch is still alive.
    std::shared_ptr<backup_client::BackupClient> backupClient_;
    std::shared_ptr<communication::AgentClient> agentClient_;
};

}  // namespace velmora

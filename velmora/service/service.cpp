/*
 * Runs the service's two sides: a backup-agent client whose listener thread delivers events, and a
 * management-agent client that serves the contracts and receives the forwarded events. The thread
 * of Run sends a keep-alive each period, then sleeps on the shared stop state, which wakes it
 * early to stop or to rebuild the backup-agent side. Each backup-agent client carries a generation
 * number, and events from any generation but the current one are dropped. For a short window after
 * a rebuild, events that the replaced client already forwarded are skipped. The clients,
 * generations and event lists sit under mutex_, while the stop and rebuild flags sit under the
 * stop state's own mutex.
 */
#include "service/service.h"

#include <algorithm>
#include <exception>
#include <stdexcept>
#include <utility>

#include "backup_client/backup_client.h"
#include "common/logger.h"
#include "communication/agent_client.h"
#include "communication/contracts/contract_scopes.h"
#include "communication/events/event_handler.h"
#include "kcx/contract_repository.h"
#include "kcx/rpc_client.h"

namespace velmora {

namespace {

const common::LogCategory kServiceLog("Service");

// A rebuild in the middle of a period does not move the deadline, so the next keep-alive still
// comes when the period ends.
constexpr std::chrono::seconds kKeepAlivePeriod{60};
// Around a rebuild both backup-agent sides may receive one event; within this span an event
// that the replaced side already forwarded is not forwarded again by the new one.
constexpr std::chrono::seconds kDuplicateWindow{5};
// Forward drops the oldest entries while the list holds this many, then pushes one, so it never
// holds more than 256. In a burst of over 256 events within the window, the earliest ones fall out
// of duplicate detection.
constexpr std::size_t kMaxRememberedEvents = 256;

using agent::DTO::Backup::Event;

}  // namespace

// What ends Run, shared with the framework's disconnect handler, which may outlive nothing
// of the service but this.
struct Service::StopState {
    // Guards the fields below; Run's wait on wake uses it too.
    std::mutex mutex;
    std::condition_variable wake;
    bool stop = false;
    int exitCode = 0;
    // RequestRebuild sets rebuildRequested and Run clears it when it starts; rebuilding stays true
    // while the rebuild runs, so requests made meanwhile are refused.
    bool rebuildRequested = false;
    bool rebuilding = false;

    // The first reason to stop wins.
    void RequestStop(int code) {
        {
            const std::lock_guard lock(mutex);
            // Example: a disconnect (code 1) that comes after a socket shutdown (code 0) leaves
            // exit code 0.
            if (!stop) {
                stop = true;
                exitCode = code;
            }
        }
        // Notifying after the lock is released lets the woken thread of Run take the mutex at
        // once.
        wake.notify_all();
    }

    bool StopRequested() {
        const std::lock_guard lock(mutex);
        return stop;
    }
};

Service::Service() : stop_(std::make_shared<StopState>()) {
    try {
        {
            const std::lock_guard lock(mutex_);
            // Generation 1 is current before backupClient_ or agentClient_ is set, so its early
            // events pass the check; Forward then throws on the missing agent client, and
            // HandleBackupAgentEvent logs that error.
            currentGeneration_ = lastGeneration_ = 1;
        }
        // Built without mutex_ held, since its handler takes mutex_ for each event.
        auto backupClient = std::make_shared<backup_client::BackupClient>(MakeHandler(1));
        {
            const std::lock_guard lock(mutex_);
            backupClient_ = backupClient;
        }
        auto agentClient = std::make_shared<communication::AgentClient>();
        // The handler captures only the shared stop state, never this, so a call arriving after
        // the Service is gone touches nothing freed.
        agentClient->SetDisconnectHandler([stop = stop_](const std::string& reason) {
            // The supervisor restarts the service; a deaf service would never be restarted.
            COMMON_LOG_ERROR(kServiceLog, "The connection to the management agent was lost: {}", reason);
            stop->RequestStop(1);
        });
        {
            const std::lock_guard lock(mutex_);
            agentClient_ = std::move(agentClient);
        }
        // The event stream may have ended while the backup-agent side was being built.
        if (stop_->StopRequested()) {
            backupClient->ShutdownEventReceived();
        }
    } catch (...) {
        // Releases whatever was built, with the generation zeroed first, then rethrows to the
        // caller.
        Teardown();
        throw;
    }
    COMMON_LOG_INFO(kServiceLog, "Connected to backup");
}

Service::~Service() { Teardown(); }

void Service::Teardown() noexcept {
    std::shared_ptr<communication::AgentClient> agentClient;
    std::shared_ptr<backup_client::BackupClient> backupClient;
    {
        const std::lock_guard lock(mutex_);
        // Zeroed before either client is released: no generation is 0, so every handler call still
        // arriving returns at its generation check.
        currentGeneration_ = 0;
        agentClient = std::move(agentClient_);
        backupClient = std::move(backupClient_);
    }
    try {
        // The agent client is stopped before the backup client is released, so a forward that is
        // still blocked fails instead of keeping the listener's join waiting.
        if (agentClient) {
            // A forwarding call in flight holds its own reference; stopping fails that call now
            // instead of waiting for the management agent's answer.
            agentClient->Stop();
            agentClient.reset();
        }
    } catch (const std::exception& e) {
        COMMON_LOG_ERROR(kServiceLog, "Failed to stop the management agent client: {}", e.what());
    }
    // Logs out and joins the event listener, whose handler calls are silenced above.
    backupClient.reset();
}

backup_client::EventHandler Service::MakeHandler(std::uint64_t generation) {
    // Captures this raw: Teardown must release the backup client, and with it the listener, before
    // the members here are destroyed.
    return [this, generation](const Event& event) { HandleBackupAgentEvent(generation, event); };
}

void Service::RegisterContracts() {
    COMMON_TRACE_SCOPE(kServiceLog);
    std::shared_ptr<backup_client::BackupClient> client;
    {
        const std::lock_guard lock(mutex_);
        client = backupClient_;
    }
    // Works on a copy taken under the lock, so a concurrent swap of backupClient_ cannot free the
    // client during registration.
    RegisterContractsFor(*client);
}

void Service::RegisterContractsFor(const backup_client::BackupClient& client) {
    // Registering again makes the repository serve the given client's scopes; Rebuild relies on
    // this.
    communication::contracts::RegisterContractScopes(*agentClient_->GetRpcClient()->GetContractRepository(),
                                                     client.GetContractScopes());
}

int Service::Run() {
    try {
        // A Start that throws, for example because the management agent cannot be reached, ends in
        // the catch below with exit code 1.
        agentClient_->Start();
        for (;;) {
            std::shared_ptr<backup_client::BackupClient> client;
            {
                const std::lock_guard lock(mutex_);
                client = backupClient_;
            }
            // Sent with neither lock held, on a copy that a rebuild cannot free midway.
            client->SendKeepAlive();
            client.reset();

            const auto deadline = std::chrono::steady_clock::now() + kKeepAlivePeriod;
            std::unique_lock lock(stop_->mutex);
            for (;;) {
                // The predicate also catches a stop or rebuild flagged before the wait began, so
                // neither is missed.
                stop_->wake.wait_until(lock, deadline, [this] { return stop_->stop || stop_->rebuildRequested; });
                if (stop_->stop) {
                    return stop_->exitCode;
                }
                if (!stop_->rebuildRequested) {
                    break;  // the period is over
                }
                stop_->rebuildRequested = false;
                // The flag and the unlocked Rebuild let a stop still be requested while it runs,
                // and refuse new rebuild requests; afterwards the wait resumes with the same
                // deadline.
                stop_->rebuilding = true;
                lock.unlock();
                Rebuild();
                lock.lock();
                stop_->rebuilding = false;
            }
        }
    } catch (const std::exception& e) {
        // An exception thrown after a stop was requested returns that stop's code rather than 1.
        if (stop_->StopRequested()) {
            COMMON_LOG_INFO(kServiceLog, "Run canceled. {}", e.what());
            const std::lock_guard lock(stop_->mutex);
            return stop_->exitCode;
        }
        COMMON_LOG_ERROR(kServiceLog, "Run failed: {}", e.what());
        return 1;
    }
}

void Service::HandleBackupAgentEvent(std::uint64_t generation, const Event& event) {
    try {
        COMMON_LOG_INFO(kServiceLog, "On backup agent event: {}", agent::DTO::Backup::EventType_Name(event.type()));
        {
            const std::lock_guard lock(mutex_);
            // A replaced client's listener still passes its old generation, so its events end
            // here.
            if (generation != currentGeneration_) {
                // A replaced (or not yet installed) backup-agent side: the current one relays.
                COMMON_LOG_INFO(kServiceLog, "Event of an inactive backup agent client ignored");
                return;
            }
        }
        switch (event.type()) {
            case agent::DTO::Backup::ET_UNKNOWN:
                COMMON_LOG_INFO(kServiceLog, "Unknown event received - recreating backup agent client");
                // Only flags the rebuild: Rebuild runs on Run's thread, since it shuts down the
                // listener thread this handler runs on.
                RequestRebuild();
                break;
            case agent::DTO::Backup::ET_SOCKET_SHUTDOWN: {
                COMMON_LOG_INFO(kServiceLog, "Socket shutdown event received - stopping");
                // The stop comes first; if backupClient_ is still unset, the constructor tells the
                // client after setting it.
                stop_->RequestStop(0);
                std::shared_ptr<backup_client::BackupClient> client;
                {
                    const std::lock_guard lock(mutex_);
                    client = backupClient_;
                }
                if (client) {
                    client->ShutdownEventReceived();
                }
                break;
            }
            default:
                COMMON_LOG_INFO(kServiceLog, "Send event to quorlin");
                Forward(generation, event);
                break;
        }
    } catch (const std::exception& e) {
        // Only logged, so the listener keeps delivering later events.
        COMMON_LOG_ERROR(kServiceLog, "Failed to handle backup event: {}", e.what());
    }
}

void Service::Forward(std::uint64_t generation, const Event& event) {
    std::shared_ptr<communication::AgentClient> agentClient;
    {
        const std::lock_guard lock(mutex_);
        // Checked again, because a rebuild may have switched generations since
        // HandleBackupAgentEvent's check.
        if (generation != currentGeneration_) {
            return;
        }
        // Events are compared by their serialized bytes, so two events with equal fields count as
        // one.
        const std::string bytes = event.SerializeAsString();
        const auto now = std::chrono::steady_clock::now();
        if (!forwardedByReplaced_.empty()) {
            // Example: after a rebuild at time t, an event at t+3s that equals a replaced-side
            // entry is skipped and that entry removed, so a second equal event still goes out;
            // from t+5s on the list is cleared.
            if (now - replacedAt_ >= kDuplicateWindow) {
                forwardedByReplaced_.clear();
            } else {
                const auto same = std::find_if(forwardedByReplaced_.begin(), forwardedByReplaced_.end(),
                                               [&bytes](const ForwardedEvent& e) { return e.bytes == bytes; });
                if (same != forwardedByReplaced_.end()) {
                    forwardedByReplaced_.erase(same);
                    COMMON_LOG_INFO(kServiceLog, "Event already sent by the replaced backup agent client");
                    return;
                }
            }
        }
        // Drops entries older than the window, and the oldest while the list is full.
        while (!recentlyForwarded_.empty() && (now - recentlyForwarded_.front().time >= kDuplicateWindow ||
                                               recentlyForwarded_.size() >= kMaxRememberedEvents)) {
            recentlyForwarded_.pop_front();
        }
        // Recorded under the lock; the remote call below runs without it, so a slow answer holds
        // up neither other events nor a rebuild.
        recentlyForwarded_.push_back({now, bytes});
        agentClient = agentClient_;
    }
    if (!agentClient) {
        throw std::runtime_error("Cannot retrieve the endpoint. The client is not connected.");
    }
    // A new proxy per event, as its class requires; OnEvent blocks until the management agent
    // answers or the call fails.
    communication::contracts::IEventHandler proxy(agentClient->GetEndpoint());
    proxy.OnEvent(event);
}

void Service::RequestRebuild() {
    {
        const std::lock_guard lock(stop_->mutex);
        if (stop_->stop) {
            return;
        }
        // At most one rebuild is pending or running; an unknown event during either is only
        // logged.
        if (stop_->rebuildRequested || stop_->rebuilding) {
            COMMON_LOG_INFO(kServiceLog, "The backup agent client is already being recreated");
            return;
        }
        stop_->rebuildRequested = true;
    }
    stop_->wake.notify_all();
}

void Service::Rebuild() {
    std::uint64_t generation = 0;
    std::shared_ptr<backup_client::BackupClient> current;
    {
        const std::lock_guard lock(mutex_);
        // The generation is taken before the client exists; its events are dropped until the swap
        // below makes it current.
        generation = ++lastGeneration_;
        current = backupClient_;
    }
    std::shared_ptr<backup_client::BackupClient> fresh;
    try {
        fresh = std::make_shared<backup_client::BackupClient>(MakeHandler(generation));
        RegisterContractsFor(*fresh);
    } catch (const std::exception& e) {
        COMMON_LOG_ERROR(kServiceLog, "Failed to handle backup event: {}", e.what());
        try {
            // A registration that failed half-way must not leave contracts on the discarded side.
            if (fresh && current) {
                RegisterContractsFor(*current);
            }
        } catch (const std::exception& restoreError) {
            COMMON_LOG_ERROR(kServiceLog, "Failed to register the contracts again: {}", restoreError.what());
        }
        // The old client stays current; the fresh one, if built, is released on return.
        return;
    }
    std::shared_ptr<backup_client::BackupClient> replaced;
    {
        const std::lock_guard lock(mutex_);
        replaced = std::exchange(backupClient_, fresh);
        currentGeneration_ = generation;
        replacedAt_ = std::chrono::steady_clock::now();
        // The old client's recent events become the list the fresh client's events are checked
        // against, for kDuplicateWindow from replacedAt_.
        forwardedByReplaced_ = std::move(recentlyForwarded_);
        // Clearing after the move puts the moved-from deque in a known empty state.
        recentlyForwarded_.clear();
    }
    // current and replaced point to the same client; dropping both here destroys it on this thread
    // if no other owner is left.
    current.reset();
    // Logs the old session out and stops its event listener, here rather than on that listener's thread.
    replaced.reset();
    COMMON_LOG_INFO(kServiceLog, "Backup agent client was recreated");
}

}  // namespace velmora

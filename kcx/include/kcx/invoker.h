#pragma once

#include <any>
#include <chrono>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>

#include <boost/asio/steady_timer.hpp>

#include <kcx/resizable_buffer.h>
#include <kcx/types/guid.h>

namespace kcx {

class ChannelDispatcher;
class ContractRepository;
class LoggerInterface;
class VirtualStreamDispatcher;

// The calling side of one endpoint's remote calls, and the endpoint's table of stateful
// contract instances with the watchdog that expires them.
class Invoker : public std::enable_shared_from_this<Invoker> {
public:
    static constexpr std::chrono::milliseconds kWatchdogPeriod{2000};

    Invoker(std::shared_ptr<ChannelDispatcher> channelDispatcher,
            std::shared_ptr<VirtualStreamDispatcher> streamDispatcher, std::shared_ptr<ContractRepository> repository,
            std::uint64_t instanceLifetimeMs);
    // Waits for the I/O thread to cancel the watchdog (see RunOnIoContextAndWait).
    virtual ~Invoker();

    Invoker(const Invoker&) = delete;
    Invoker& operator=(const Invoker&) = delete;

    // Sends one invocation and, unless one-way, waits up to `timeout` (0 = no limit) for its
    // result. Returns the result's payload; a failed call throws kcx::RuntimeError.
    // Blocks the calling thread: never on the servant's I/O thread.
    ResizableBuffer InvokeImpl(std::string_view contract, std::string_view method, const types::Guid& instance,
                               bool oneWay, bool internal, const std::chrono::milliseconds& timeout,
                               ResizableBuffer arguments);

    // "The stateful object already exists." when the id is taken.
    void SaveInstance(const types::Guid& id, std::any instance);
    // A copy of the instance (empty when absent); each hit pushes its expiry a lifetime ahead.
    std::any GetInstance(const types::Guid& id);
    void RemoveInstance(const types::Guid& id);

    // Expires due instances and re-arms the watchdog; the invoker must be owned by a shared_ptr.
    void WatchdogProc();

    const std::shared_ptr<LoggerInterface>& GetLogger() const;
    std::string GetName() const;
    const std::shared_ptr<ChannelDispatcher>& GetChannelDispatcher() const { return channelDispatcher_; }
    const std::shared_ptr<VirtualStreamDispatcher>& GetStreamDispatcher() const { return streamDispatcher_; }
    const std::shared_ptr<ContractRepository>& GetRepository() const { return repository_; }

private:
    using Clock = std::chrono::steady_clock;

    Clock::time_point ExpiryFromNow() const;

    std::shared_ptr<ChannelDispatcher> channelDispatcher_;
    std::shared_ptr<VirtualStreamDispatcher> streamDispatcher_;
    std::shared_ptr<ContractRepository> repository_;
    std::recursive_mutex mutex_;
    std::map<types::Guid, std::any> instances_;
    std::multimap<Clock::time_point, types::Guid> expiries_;
    std::chrono::milliseconds lifetime_;
    boost::asio::steady_timer watchdog_;
    bool waitPending_ = false;
};

}  // namespace kcx

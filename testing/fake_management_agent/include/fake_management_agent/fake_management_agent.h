#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <future>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "kcx/endpoint.h"
#include "kcx/endpoint_handshake.h"
#include "kcx/exceptions.h"
#include "kcx/remote_invoke.h"
#include "kcx/remote_object.h"
#include "support/endpoint_peer.h"

namespace velmora::testing {

// The management agent as the service sees it: listens on `socketPath`, accepts one connection
// (host side of the channel and endpoint handshakes), serves the events contract and calls the
// service's contracts over the same connection.
class FakeManagementAgent {
public:
    static constexpr const char* kDefaultEventsContract = "kcx://zandrel.com/OrluVelmora/IEventsScope";

    struct Options {
        // Tags sent in the endpoint handshake.
        kcx::UserTagMap tags;
        // When set, the endpoint handshake is refused with this code and message.
        std::optional<std::pair<std::int32_t, std::string>> rejectHandshake;
    };

    explicit FakeManagementAgent(std::string socketPath);
    FakeManagementAgent(std::string socketPath, Options options);
    ~FakeManagementAgent();

    FakeManagementAgent(const FakeManagementAgent&) = delete;
    FakeManagementAgent& operator=(const FakeManagementAgent&) = delete;

    const std::string& GetSocketPath() const;

    // Accepts the next connection in the background.
    void StartAccepting();
    // True once a connection has passed both handshakes; false when none did within `timeout`
    // (a refused or failed handshake is kept in GetAcceptError).
    bool WaitForConnection(std::chrono::milliseconds timeout = std::chrono::seconds(20));
    std::string GetAcceptError() const;
    std::shared_ptr<kcx::Endpoint> GetEndpoint() const;
    // The tags the service sent in the endpoint handshake.
    kcx::UserTagMap GetServiceTags() const;

    // OnEvent calls: each event as its serialized protobuf bytes, in arrival order.
    std::vector<std::string> GetEvents() const;
    bool WaitForEvents(std::size_t count, std::chrono::milliseconds timeout = std::chrono::seconds(20)) const;
    // Makes the following OnEvent calls fail with this code and message (code 0: succeed again).
    void SetEventFailure(std::int32_t code, std::string message);
    // Makes OnEvent calls wait this long before they answer.
    void SetEventDelay(std::chrono::milliseconds delay);

    // Calls a contract of the service; arguments and result are typed values
    // (kcx::WriteValue / kcx::ReadValue). Failures arrive as kcx::RuntimeError.
    template <class R, class... Args>
    R Call(const std::string& contract, const std::string& method, const Args&... args) {
        Proxy proxy(GetConnectedEndpoint(), contract, callTimeout_);
        return kcx::detail::InvokeRetValue<R>(proxy, method, false, false, args...);
    }
    template <class... Args>
    void CallVoid(const std::string& contract, const std::string& method, const Args&... args) {
        Proxy proxy(GetConnectedEndpoint(), contract, callTimeout_);
        kcx::detail::InvokeRetVoid(proxy, method, false, false, args...);
    }
    // A call with argument bytes as they stand; returns the result payload (0x22 ... 0x2A, or
    // empty for a method without result).
    std::vector<std::uint8_t> CallRaw(const std::string& contract, const std::string& method,
                                      const std::vector<std::uint8_t>& arguments);
    void SetCallTimeout(std::chrono::milliseconds timeout) { callTimeout_ = timeout; }

    // What the connection and the served events contract share.
    struct State;

    // Ends the connection with an orderly Disconnect.
    void Disconnect();
    // Ends the connection without a Disconnect packet.
    void Drop();
    // True once the service has disconnected (its Disconnect, or the connection ended).
    bool WaitForServiceDisconnect(std::chrono::milliseconds timeout = std::chrono::seconds(20)) const;

private:
    class Proxy : public kcx::RemoteObject {
    public:
        Proxy(const std::shared_ptr<kcx::Endpoint>& endpoint, std::string contract, std::chrono::milliseconds timeout)
            : kcx::RemoteObject(endpoint),
              contract_(std::move(contract)),
              timeout_(timeout) {}
        std::string_view GetContractName() const override { return contract_; }
        std::chrono::milliseconds GetTimeout() const override { return timeout_; }

    private:
        std::string contract_;
        std::chrono::milliseconds timeout_;
    };

    std::shared_ptr<kcx::Endpoint> GetConnectedEndpoint() const;
    void RegisterEventsContract();

    Options options_;
    std::shared_ptr<State> state_;
    std::unique_ptr<kcx::endpoint_testing::EndpointPeer> peer_;
    std::future<void> accepting_;
    std::chrono::milliseconds callTimeout_{std::chrono::seconds(20)};
};

}  // namespace velmora::testing

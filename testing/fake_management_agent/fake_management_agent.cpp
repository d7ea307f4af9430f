/*
 * Acts as a test double for the management agent. A peer listens on a socket path and accepts one
 * connection on a background task, and the agent records the events the service forwards through
 * the events contract it serves. One shared State, guarded by one mutex and condition variable,
 * holds the accepted endpoint, the service's tags, any accept error, the received events and the
 * failure and delay settings. Changes go through State::Update, so the Wait methods wake up. Tests
 * call StartAccepting, then WaitForConnection, before Call, CallVoid or CallRaw, which throw
 * without a connected endpoint.
 */
#include "fake_management_agent/fake_management_agent.h"

#include <stdexcept>
#include <thread>

#include "kcx/advanced_serialization.h"
#include "kcx/channel_interface.h"
#include "kcx/contract_repository.h"
#include "kcx/invoker.h"
#include "kcx/stream_interface.h"

namespace velmora::testing {

// Shared between the agent, the accepting task, the disconnect callback and the served scope. The
// agent owns it, and the other three hold only weak pointers or the agent's own pointer.
struct FakeManagementAgent::State {
    mutable std::mutex mutex;
    mutable std::condition_variable changed;
    std::shared_ptr<kcx::Endpoint> endpoint;
    kcx::UserTagMap serviceTags;
    std::string acceptError;
    bool serviceDisconnected = false;
    std::vector<std::string> events;
    // Zero lets OnEvent succeed. Any other value makes it throw a RuntimeError with this code and
    // failureMessage.
    std::int32_t failureCode = 0;
    std::string failureMessage;
    std::chrono::milliseconds delay{0};

    // Applies the change under the mutex and notifies after releasing it. Each waiter re-checks
    // its own predicate, so notify_all serves waits on the connection, the events and the
    // disconnect alike.
    template <class Change>
    void Update(Change change) {
        {
            std::lock_guard lock(mutex);
            change();
        }
        changed.notify_all();
    }
};

namespace {

// The management agent's events contract: one method, OnEvent, taking one message.
class IEventsScope : public kcx::LocalObject {
public:
    using kcx::LocalObject::LocalObject;
    static std::string ContractName() { return FakeManagementAgent::kDefaultEventsContract; }
    static void FillMethodTable(kcx::MethodTable<IEventsScope>& table) {
        table.emplace("OnEvent", [](IEventsScope* self, kcx::AdvancedReader& reader, kcx::AdvancedWriter&) {
            // A message argument: Array (extended) of UnsignedInt8, the length and the bytes.
            reader.CheckCtrlFieldAndGetIsNull(false, kcx::TypeCode::Array, true);
            reader.CheckCtrlFieldAndGetIsNull(false, kcx::TypeCode::UnsignedInt8, false);
            // The declared length is compared with the bytes the reader knows remain before the
            // buffer is sized. When the reader cannot tell what remains, no check is made.
            const std::uint64_t length = reader.Read7BitEncodedUInt64();
            const auto remaining = reader.KnownRemaining();
            if (remaining && length > *remaining) {
                throw std::runtime_error("The event message is longer than the argument bytes.");
            }
            // A std::string carries the serialized bytes, which may contain zeros, so it is sized
            // from the length rather than built from text.
            std::string bytes(static_cast<std::size_t>(length), '\0');
            reader.ReadBytes(bytes.data(), bytes.size());
            self->OnEvent(std::move(bytes));
        });
    }
    virtual void OnEvent(std::string serialized) = 0;
};

// Built with the empty Guid, and one instance answers every instance id because the contract is
// stateless.
class EventsScope : public IEventsScope {
public:
    explicit EventsScope(std::weak_ptr<FakeManagementAgent::State> state)
        : IEventsScope(kcx::types::Guid::Empty()),
          state_(std::move(state)) {}

    void OnEvent(std::string serialized) override;

private:
    std::weak_ptr<FakeManagementAgent::State> state_;
};

}  // namespace

// Throws once the agent and its State are gone, because the scope holds only a weak pointer.
void EventsScope::OnEvent(std::string serialized) {
    auto state = state_.lock();
    if (!state) {
        throw std::runtime_error("The agent is gone.");
    }
    std::chrono::milliseconds delay;
    std::int32_t code = 0;
    std::string message;
    {
        // Copies the settings under the lock so the sleep below runs unlocked and does not block
        // getters or waiters.
        std::lock_guard lock(state->mutex);
        delay = state->delay;
        code = state->failureCode;
        message = state->failureMessage;
    }
    std::this_thread::sleep_for(delay);
    // The event is recorded before the configured failure is thrown, so a failing call still
    // counts. The test expects two events after one success and one failure.
    state->Update([&] { state->events.push_back(std::move(serialized)); });
    if (code != 0) {
        KCX_THROW(kcx::RuntimeError(code, message));
    }
}

FakeManagementAgent::FakeManagementAgent(std::string socketPath)
    : FakeManagementAgent(std::move(socketPath), Options{}) {}

FakeManagementAgent::FakeManagementAgent(std::string socketPath, Options options)
    : options_(std::move(options)),
      state_(std::make_shared<State>()),
      peer_(std::make_unique<kcx::endpoint_testing::EndpointPeer>(std::move(socketPath))) {
    RegisterEventsContract();
}

// Stops the peer, then waits for the accepting task, which captures this and uses peer_, before
// peer_ is destroyed. The endpoint is dropped under the lock because the disconnect callback may
// still touch State.
FakeManagementAgent::~FakeManagementAgent() {
    peer_->Stop();
    if (accepting_.valid()) {
        accepting_.wait();
    }
    {
        std::lock_guard lock(state_->mutex);
        state_->endpoint.reset();
    }
    peer_.reset();
}

const std::string& FakeManagementAgent::GetSocketPath() const { return peer_->GetPath(); }

void FakeManagementAgent::RegisterEventsContract() {
    // The factory captures this one scope, so every created instance shares it.
    auto scope = std::make_shared<EventsScope>(state_);
    peer_->Repository()->Register<EventsScope, IEventsScope>(
        kcx::Contract::Type::Stateless,
        [scope](const kcx::types::Guid&) -> std::shared_ptr<IEventsScope> { return scope; });
}

void FakeManagementAgent::StartAccepting() {
    kcx::endpoint_testing::EndpointPeer::Options options;
    options.tags = options_.tags;
    if (options_.rejectHandshake) {
        const auto& [code, message] = *options_.rejectHandshake;
        // The code and message are copied into the callback so it does not refer into options_.
        options.callback = [code = code, message = message](kcx::StreamInterface&, kcx::EndpointHandshakeContext&) {
            KCX_THROW(kcx::HandshakeError(code, message));
        };
    }
    std::weak_ptr<State> weak = state_;
    // Holds a weak pointer so a disconnect reported after the agent is destroyed does nothing.
    options.onDisconnect = [weak](boost::future<void>) {
        if (auto state = weak.lock()) {
            state->Update([&] { state->serviceDisconnected = true; });
        }
    };
    // A second call replaces accepting_. The destructor of the old std::async future waits for the
    // earlier task to finish.
    accepting_ = std::async(std::launch::async, [this, options] {
        try {
            auto endpoint = peer_->Accept(options, std::chrono::seconds(60));
            state_->Update([&] {
                state_->endpoint = endpoint;
                state_->serviceTags = peer_->ReceivedTags();
            });
        } catch (const std::exception& e) {
            state_->Update([&] { state_->acceptError = e.what(); });
        }
    });
}

// Returns early on either a connection or an accept error, but reports true only when an endpoint
// exists.
bool FakeManagementAgent::WaitForConnection(std::chrono::milliseconds timeout) {
    std::unique_lock lock(state_->mutex);
    state_->changed.wait_for(lock, timeout, [this] { return state_->endpoint || !state_->acceptError.empty(); });
    return static_cast<bool>(state_->endpoint);
}

std::string FakeManagementAgent::GetAcceptError() const {
    std::lock_guard lock(state_->mutex);
    return state_->acceptError;
}

std::shared_ptr<kcx::Endpoint> FakeManagementAgent::GetEndpoint() const {
    std::lock_guard lock(state_->mutex);
    return state_->endpoint;
}

std::shared_ptr<kcx::Endpoint> FakeManagementAgent::GetConnectedEndpoint() const {
    auto endpoint = GetEndpoint();
    if (!endpoint) {
        throw std::runtime_error("The service is not connected to the fake management agent.");
    }
    return endpoint;
}

kcx::UserTagMap FakeManagementAgent::GetServiceTags() const {
    std::lock_guard lock(state_->mutex);
    return state_->serviceTags;
}

std::vector<std::string> FakeManagementAgent::GetEvents() const {
    std::lock_guard lock(state_->mutex);
    return state_->events;
}

// Returns true as soon as at least `count` events are recorded. A count of zero succeeds at once.
bool FakeManagementAgent::WaitForEvents(std::size_t count, std::chrono::milliseconds timeout) const {
    std::unique_lock lock(state_->mutex);
    return state_->changed.wait_for(lock, timeout, [&] { return state_->events.size() >= count; });
}

void FakeManagementAgent::SetEventFailure(std::int32_t code, std::string message) {
    state_->Update([&] {
        state_->failureCode = code;
        state_->failureMessage = std::move(message);
    });
}

void FakeManagementAgent::SetEventDelay(std::chrono::milliseconds delay) {
    state_->Update([&] { state_->delay = delay; });
}

// Copies the argument bytes into a buffer made with kArgumentHeadRoom. Empty arguments skip the
// write. The Proxy supplies the instance id, and the result payload is copied out byte for byte.
std::vector<std::uint8_t> FakeManagementAgent::CallRaw(const std::string& contract, const std::string& method,
                                                       const std::vector<std::uint8_t>& arguments) {
    auto endpoint = GetConnectedEndpoint();
    kcx::ResizableBuffer buffer(arguments.size(), kcx::detail::kArgumentHeadRoom);
    if (!arguments.empty()) {
        buffer.Write(arguments.data(), arguments.size());
    }
    Proxy proxy(endpoint, contract, callTimeout_);
    kcx::ResizableBuffer payload = endpoint->GetInvoker()->InvokeImpl(contract, method, proxy.GetInstanceId(), false,
                                                                      false, callTimeout_, std::move(buffer));
    return std::vector<std::uint8_t>(payload.GetData(), payload.GetData() + payload.GetSize());
}

// Does nothing when no endpoint was accepted.
void FakeManagementAgent::Disconnect() {
    if (auto endpoint = GetEndpoint()) {
        endpoint->Stop();
    }
}

// Closes the underlying stream directly. It does nothing when there is no endpoint or the channel
// has no stream.
void FakeManagementAgent::Drop() {
    if (auto endpoint = GetEndpoint()) {
        if (kcx::StreamInterface* stream = endpoint->GetChannel()->GetStream()) {
            stream->Close();
        }
    }
}

bool FakeManagementAgent::WaitForServiceDisconnect(std::chrono::milliseconds timeout) const {
    std::unique_lock lock(state_->mutex);
    return state_->changed.wait_for(lock, timeout, [this] { return state_->serviceDisconnected; });
}

}  // namespace velmora::testing

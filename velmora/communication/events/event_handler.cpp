/*
 * Implements the client proxy of the management agent's events contract. The constructor binds the
 * proxy to an endpoint, and the contract name is a fixed URI. OnEvent writes one event into an
 * argument buffer by the contract marshalling rules, then sends it as the remote call "OnEvent".
 */
#include "communication/events/event_handler.h"

#include <string>

#include "communication/contracts/marshalling.h"
#include "kcx/advanced_serialization.h"
#include "kcx/remote_invoke.h"
#include "kcx/resizable_buffer.h"

namespace velmora::communication::contracts {

namespace {

const std::string kContractName = "kcx://zandrel.com/OrluVelmora/IEventsScope";

}  // namespace

IEventHandler::IEventHandler(const std::shared_ptr<kcx::Endpoint>& endpoint) : kcx::RemoteObject(endpoint) {}

IEventHandler::~IEventHandler() = default;

std::string_view IEventHandler::GetContractName() const { return kContractName; }

std::chrono::milliseconds IEventHandler::GetTimeout() const { return kcx::RemoteObject::GetTimeout(); }

void IEventHandler::OnEvent(const agent::DTO::Backup::Event& event) {
    const std::shared_ptr<kcx::Invoker> invoker = kcx::detail::LockInvoker(*this);
    kcx::ResizableBuffer arguments(0, kcx::detail::kArgumentHeadRoom);
    {
        // The writer lives in its own block, so it is gone and done with the buffer before the
        // buffer is moved into the call.
        kcx::AdvancedWriter writer(arguments, invoker);
        // Never null: the management agent reads every event as a present message.
        Marshal<agent::DTO::Backup::Event>::Write(writer, event);
    }
    kcx::detail::CallRemote(*this, *invoker, "OnEvent", false, false, std::move(arguments));
}

}  // namespace velmora::communication::contracts

/*
 * Describes the local side's part in the channel handshake. A host role reports only its node
 * type. A client role also carries the receiver name, gate name, gate time-out and connection type
 * that it asks for. ChannelRoleInterface is the polymorphic base that callers query and format
 * through ToString. ConnectorChannelRole either takes all four values or uses its defaults.
 */
#pragma once

#include <kcx/channel_info.h>

#include <cstdint>
#include <string>
#include <string_view>

namespace kcx {

enum class ConnectionType : std::int32_t {
    Normal = 0,
    Multiplexed = 1,
};

std::string_view ToString(ConnectionType type);

// The local side's part in the channel handshake.
class ChannelRoleInterface {
public:
    // The virtual destructor lets a role be destroyed through a pointer to this interface.
    virtual ~ChannelRoleInterface() = default;
    virtual NodeType GetNodeType() const = 0;
};

// The listening side.
class HostChannelRole : public ChannelRoleInterface {
public:
    NodeType GetNodeType() const override { return NodeType::Host; }
};

// A connecting side: where it wants to be connected.
class AbstractClientChannelRole : public ChannelRoleInterface {
public:
    static const std::string& DefaultReceiverName();
    static const std::string& DefaultGateName();

    // The strings are taken by value and moved into the members. Nothing is checked here, so an
    // empty name or a zero or negative time-out is stored as given.
    AbstractClientChannelRole(std::string receiverName, std::string gateName, std::int32_t gateTimeout,
                              ConnectionType connectionType)
        : receiverName_(std::move(receiverName)),
          gateName_(std::move(gateName)),
          gateTimeout_(gateTimeout),
          connectionType_(connectionType) {}

    const std::string& GetReceiverName() const noexcept { return receiverName_; }
    const std::string& GetGateName() const noexcept { return gateName_; }
    std::int32_t GetGateTimeout() const noexcept { return gateTimeout_; }
    ConnectionType GetConnectionType() const noexcept { return connectionType_; }

private:
    std::string receiverName_;
    std::string gateName_;
    std::int32_t gateTimeout_;
    ConnectionType connectionType_;
};

class ConnectorChannelRole : public AbstractClientChannelRole {
public:
    // Receiver and gate "Default", gate time-out 30, Normal.
    ConnectorChannelRole()
        : AbstractClientChannelRole(DefaultReceiverName(), DefaultGateName(), 30, ConnectionType::Normal) {}
    using AbstractClientChannelRole::AbstractClientChannelRole;

    // The only override in this hierarchy that yields NodeType::Connector.
    NodeType GetNodeType() const override { return NodeType::Connector; }
};

// Connector and Transmitter: "node_type={}({}), receiver_name='{}', gate_name='{}', gate_timeout={}";
// otherwise "node_type={}({})".
std::string ToString(const ChannelRoleInterface& role);

}  // namespace kcx

#pragma once

#include <kcx/types/guid.h>

#include <cstdint>
#include <string>
#include <string_view>

namespace kcx {

enum class NodeType : std::uint8_t {
    Host = 1,
    Connector = 2,
    Router = 3,
    Receiver = 4,
    Transmitter = 5,
};

std::string_view ToString(NodeType type);

// The result of the channel handshake, kept by the channel.
struct ChannelInfo {
    // The remote side's node type as the local side sees it.
    NodeType nodeType = NodeType{0};
    // The remote side's channel protocol version.
    std::int32_t protocolVersion = 0;
    types::Guid channelId;
};

// "node_type={}({}), protocol_version={}, channel_id={}"
std::string ToString(const ChannelInfo& info);

}  // namespace kcx

#pragma once

#include <kcx/channel_info.h>
#include <kcx/channel_role.h>
#include <kcx/exceptions.h>

#include <cstdint>
#include <string>
#include <string_view>

namespace kcx {

class StreamInterface;

class ChannelHandshakeInterface {
public:
    virtual ~ChannelHandshakeInterface() = default;
    // Runs the side that the role's node type calls for on the bare stream,
    // with its blocking operations (never on the servant's I/O thread).
    virtual ChannelInfo Perform(StreamInterface& stream, const ChannelRoleInterface* role) = 0;
};

class BasicChannelHandshake : public ChannelHandshakeInterface {
public:
    static constexpr std::int32_t ProtocolVersion = 6;

    struct Request {
        std::int32_t protocolVersion = 0;
    };
    struct Response {
        std::int32_t protocolVersion = 0;
        types::Guid channelId;
    };

    ChannelInfo Perform(StreamInterface& stream, const ChannelRoleInterface* role) override;

    ChannelInfo HostPerform(StreamInterface& stream, const HostChannelRole& role);
    ChannelInfo ClientPerform(StreamInterface& stream, const AbstractClientChannelRole& role);

    Request ParseRequest(std::string_view text) const;
    // Raises HandshakeError for a refusal and for any malformed answer.
    Response ParseResponse(std::string_view text) const;

    static std::string MakeRequestXml(const AbstractClientChannelRole& role);
    static std::string MakeOkResponseXml(const types::Guid& channelId);
    static std::string MakeErrorResponseXml(const HandshakeError& error);
};

}  // namespace kcx

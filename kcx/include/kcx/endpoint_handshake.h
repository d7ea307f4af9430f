#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>

namespace kcx {

class ChannelInterface;
class CryptoTransform;
class StreamInterface;
struct ChannelInfo;

using UserTagMap = std::map<std::string, std::string>;

// What a handshake callback sees; every pointer belongs to the caller.
struct EndpointHandshakeContext {
    const ChannelInfo* channelInfo = nullptr;
    const UserTagMap* localUserTags = nullptr;
    UserTagMap* remoteUserTags = nullptr;
};

// What PerformClient and PerformServer receive; the transform is handed to the endpoint
// after the handshake, which itself never touches it.
struct EndpointHandshakeContextPrivate {
    const ChannelInfo* channelInfo = nullptr;
    const UserTagMap* localUserTags = nullptr;
    UserTagMap* remoteUserTags = nullptr;
    CryptoTransform* cryptoTransform = nullptr;
};

// Runs after the tag exchange on the handshake's stream; rejects by throwing kcx::HandshakeError.
using EndpointHandshakeCallback = std::function<void(StreamInterface&, EndpointHandshakeContext&)>;

// The second handshake on a new channel: both sides exchange user tags on virtual stream 0
// and tell each other whether they accept.
class EndpointHandshakeInterface {
public:
    enum Status : std::int32_t {
        Success = 1,
        Failure = -1,
    };

    virtual ~EndpointHandshakeInterface() = default;
    virtual void PerformClient(std::shared_ptr<ChannelInterface> channel, EndpointHandshakeContextPrivate& context,
                               const EndpointHandshakeCallback& callback) = 0;
    virtual void PerformServer(std::shared_ptr<ChannelInterface> channel, EndpointHandshakeContextPrivate& context,
                               const EndpointHandshakeCallback& callback) = 0;
};

// Holds no state; one instance may run any number of handshakes, also at once. Runs on the
// caller's thread and blocks; never on the servant's I/O thread. No other dispatcher may
// read the channel meanwhile. The peer's packets after its end-of-handshake packet stay on
// the channel for the endpoint.
class BasicEndpointHandshake : public EndpointHandshakeInterface {
public:
    ~BasicEndpointHandshake() override = default;

    void PerformClient(std::shared_ptr<ChannelInterface> channel, EndpointHandshakeContextPrivate& context,
                       const EndpointHandshakeCallback& callback) override;
    void PerformServer(std::shared_ptr<ChannelInterface> channel, EndpointHandshakeContextPrivate& context,
                       const EndpointHandshakeCallback& callback) override;

    // The procedure both roles share; `body` is the role's work on the handshake stream.
    void Perform(const std::shared_ptr<ChannelInterface>& channel, const std::function<void(StreamInterface&)>& body);

    // Sends `tags` and returns the peer's; both sides write first and read second.
    static UserTagMap ExchangeUserTags(StreamInterface& stream, const UserTagMap& tags);
};

}  // namespace kcx

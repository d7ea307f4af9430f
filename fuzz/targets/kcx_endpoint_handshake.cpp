// The endpoint handshake as the peer speaks it, after the channel handshake: channel packets
// carrying the peer's user tags on virtual stream 0 and its end-of-handshake verdict. The
// first byte chooses the channel's protocol version (partial reads or not). A packet cut off
// by the end of the input is read as announcing one byte past it (PeerSendsPackets).

#include <cstdint>
#include <exception>

#include "kcx/basic_channel.h"
#include "kcx/channel_info.h"
#include "kcx/crypto_transform.h"
#include "kcx/endpoint_handshake.h"
#include "support/kcx_peer.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) {
        return 0;
    }
    auto stream = velmora::fuzz::PeerSendsPackets(data + 1, size - 1);
    kcx::ChannelInfo info;
    info.nodeType = kcx::NodeType::Host;
    info.protocolVersion = data[0] % 2 == 0 ? 6 : 4;
    auto channel = std::make_shared<kcx::BasicChannel>(stream, info);

    const kcx::UserTagMap local{{"role", "service"}};
    kcx::UserTagMap remote;
    kcx::CryptoTransform transform(kcx::CryptoTransform::Algorithm::None, {}, {});
    kcx::EndpointHandshakeContextPrivate context{&channel->GetChannelInfo(), &local, &remote, &transform};
    try {
        kcx::BasicEndpointHandshake().PerformClient(channel, context, {});
    } catch (const std::exception&) {
    }
    channel->Stop();
    stream->Close();
    velmora::fuzz::DrainIoThread();
    return 0;
}

// The channel handshake as the peer speaks it: the first byte chooses our side; the rest is
// what the peer sends (the connector's request to a host, or the host's answer to a
// connector), framed and parsed by the real handshake.

#include <cstdint>
#include <exception>

#include "kcx/basic_channel_handshake.h"
#include "kcx/channel_role.h"
#include "support/kcx_peer.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) {
        return 0;
    }
    auto stream = velmora::fuzz::PeerSends(data + 1, size - 1);
    kcx::BasicChannelHandshake handshake;
    try {
        if (data[0] % 2 == 0) {
            handshake.ClientPerform(*stream, kcx::ConnectorChannelRole());
        } else {
            handshake.HostPerform(*stream, kcx::HostChannelRole());
        }
    } catch (const std::exception&) {
    }
    stream->Close();
    return 0;
}

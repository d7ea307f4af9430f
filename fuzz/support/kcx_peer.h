#pragma once

// What the kcx handshake targets share: one servant for the whole run (its I/O thread
// delivers the stream completions), an in-memory stream that delivers the fuzz input as the
// peer's bytes, then the end of the connection, and the wait for what an input leaves on the
// I/O thread.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "kcx/channel_packet.h"
#include "support/scripted_stream.h"
#include "support/test_servant.h"

namespace velmora::fuzz {

inline kcx::testing::TestServant& SharedServant() {
    // Never destroyed: libFuzzer leaves through exit(), while inputs may still be in flight.
    static auto* servant = new kcx::testing::TestServant();
    return *servant;
}

inline std::shared_ptr<kcx::testing::ScriptedStream> PeerSends(const std::uint8_t* data, std::size_t size) {
    auto stream = std::make_shared<kcx::testing::ScriptedStream>(&SharedServant());
    stream->Feed(std::string_view(reinterpret_cast<const char*>(data), size));
    stream->EndInput();
    return stream;
}

// PeerSends for bytes that the receiver reads as channel packets, with one change: a packet
// cut off by the end of the input announces one content byte more than is left. The receiver
// sets aside and clears all the content a header announces before it reads any (up to
// 256 MiB for 32 bytes of input), only to meet the end of the input; with the lengths that
// mutations make, that was most of the target's time. Announcing one byte more than is there
// reads and fails the same way. Lengths the receiver refuses outright stay as they are.
inline std::shared_ptr<kcx::testing::ScriptedStream> PeerSendsPackets(const std::uint8_t* data, std::size_t size) {
    std::string bytes(reinterpret_cast<const char*>(data), size);
    std::size_t at = 0;
    while (bytes.size() - at >= kcx::ChannelPacket::kHeaderSize) {
        auto* length = reinterpret_cast<std::uint8_t*>(&bytes[at]);
        const std::uint32_t announced =
            length[0] | length[1] << 8 | length[2] << 16 | static_cast<std::uint32_t>(length[3]) << 24;
        // Refused before anything is set aside; a negative length, read unsigned, is above it too.
        if (announced > kcx::ChannelPacket::kMaxReceiveContentLength) {
            break;
        }
        const std::size_t left = bytes.size() - at - kcx::ChannelPacket::kHeaderSize;
        if (announced > left) {
            const auto capped = static_cast<std::uint32_t>(left + 1);
            for (int i = 0; i < 4; ++i) {
                length[i] = static_cast<std::uint8_t>(capped >> (8 * i));
            }
            break;
        }
        at += kcx::ChannelPacket::kHeaderSize + announced;
    }
    return PeerSends(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
}

// Returns once the I/O thread has run every completion that the input left ready there (a
// cancelled time-out, the abort of a read nobody waits for any more, and what those start in
// turn). Otherwise the tail of one input runs during the next, and the coverage of the tail
// is credited to the wrong input; and libFuzzer, seeing more allocations than frees in the
// input, runs it again and then under a full leak check.
inline void DrainIoThread() {
    auto& servant = SharedServant();
    servant.RunOnIoThread([&servant] {
        // Asio allows a poll inside a handler; the servant's work guard keeps the context from
        // stopping once nothing is left.
        while (servant.GetIoContext().poll() != 0) {
        }
    });
}

}  // namespace velmora::fuzz

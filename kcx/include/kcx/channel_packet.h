#pragma once

#include <kcx/completion.h>
#include <kcx/resizable_buffer.h>

#include <cstdint>
#include <memory>
#include <string_view>

namespace kcx {

class StreamInterface;

// The unit that travels on a channel: a 32-byte little-endian header
// (content length, type, sub-code, reserved word, 18 reserved bytes) and the
// payload. Movable; the payload is moved, never shared.
class ChannelPacket {
public:
    enum class Type : std::int16_t {
        Message = 1,
        Stream = 2,
        Disconnect = 3,
        Transport = 4,
        ConnectC = 5,
        Invoke = 6,
        Handshake = 7,
        Shutdown = 8,
    };

    static constexpr std::size_t kHeaderSize = 32;
    static constexpr std::size_t kMaxContentLength = 0x7FFFFFFF;
    // A received packet may announce at most this much payload; the receiver
    // refuses larger ones before allocating.
    static constexpr std::size_t kMaxReceiveContentLength = 256u * 1024u * 1024u;

    ChannelPacket() = default;
    ChannelPacket(Type type, ResizableBuffer payload, std::uint32_t subCode = 0, std::uint32_t reserved = 0)
        : type(type),
          subCode(subCode),
          reserved(reserved),
          payload(std::move(payload)) {}
    ChannelPacket(ChannelPacket&&) noexcept = default;
    ChannelPacket& operator=(ChannelPacket&&) noexcept = default;
    ChannelPacket(const ChannelPacket&) = delete;
    ChannelPacket& operator=(const ChannelPacket&) = delete;

    // Invoke: the invoke protocol version; Handshake: 1 ends the handshake.
    Type type = Type{0};
    std::uint32_t subCode = 0;
    std::uint32_t reserved = 0;
    // The content is the buffer from its start offset to its end.
    ResizableBuffer payload;

    // Writes the header with `contentLength` (std::invalid_argument above
    // kMaxContentLength, before anything is written).
    void WriteHeader(IoDeviceInterface& device, std::size_t contentLength) const;
    // Reads a header into this packet and returns the content length.
    std::size_t ReadHeader(IoDeviceInterface& device);

    // Header and payload in one buffer positioned at 0; leaves the payload empty.
    ResizableBuffer Marshal();
    // `buffer` must hold exactly one packet.
    static ChannelPacket Unmarshal(ResizableBuffer buffer);
    // Reads one packet from `stream`; completes `handler` exactly once.
    static void UnmarshalAsync(const std::shared_ptr<StreamInterface>& stream,
                               CompletionHandler<ChannelPacket> handler);
};

std::string_view ToString(ChannelPacket::Type type);

}  // namespace kcx

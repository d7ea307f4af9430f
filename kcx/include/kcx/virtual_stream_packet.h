#pragma once

#include <cstdint>
#include <string>

#include <kcx/resizable_buffer.h>

namespace kcx {

class IoDeviceInterface;

// One packet of a virtual stream: the whole payload of one channel packet. On the wire a 10-byte
// header (stream id, opcode, sequence; little-endian) precedes the payload; the writer puts the
// negated id in the header, so that each side receives its own id for the stream.
class VirtualStreamPacket {
public:
    enum class Opcode : int16_t {
        ReadRequest = 0,
        ReadResponse = 1,
        Reject = 2,
        Dispose = 3,
    };

    static constexpr size_t kHeaderSize = 10;
    // Room that senders reserve in front of a payload for the stream and channel headers.
    static constexpr size_t kPayloadHeadroom = 128;

    VirtualStreamPacket() = default;
    VirtualStreamPacket(int32_t id, Opcode opcode, uint32_t sequence, ResizableBuffer payload);
    // Takes over a received channel payload: reads the header and keeps the rest as the payload.
    explicit VirtualStreamPacket(ResizableBuffer buffer);

    VirtualStreamPacket(VirtualStreamPacket&&) noexcept = default;
    VirtualStreamPacket& operator=(VirtualStreamPacket&&) noexcept = default;
    VirtualStreamPacket(const VirtualStreamPacket&) = delete;
    VirtualStreamPacket& operator=(const VirtualStreamPacket&) = delete;

    void ReadHeader(IoDeviceInterface& device);
    // A new buffer with the header as it goes on the wire (the id negated), position 0.
    ResizableBuffer WriteHeader() const;
    // The header followed by the payload in one buffer, positioned at the first header byte; the
    // header goes into the payload's head room. Leaves the packet with an empty payload.
    ResizableBuffer Marshal();

    // The id as the peer knows it: two's-complement negation, defined for every value.
    static int32_t NegateId(int32_t id) noexcept { return static_cast<int32_t>(0u - static_cast<uint32_t>(id)); }

    // The stream id as the receiving side knows it.
    int32_t id = 0;
    Opcode opcode = Opcode::ReadRequest;
    // The sender's sequence number; in a Reject, the rejected opcode.
    uint32_t sequence = 0;
    // The bytes after the header: from the buffer's start offset to its end.
    ResizableBuffer payload;
};

std::string ToString(VirtualStreamPacket::Opcode opcode);
std::string ToString(const VirtualStreamPacket& packet);

}  // namespace kcx

/*
 * Encodes and decodes virtual stream packets: a little-endian header of id (4 bytes), opcode (2
 * bytes) and sequence (4 bytes), followed by the payload. Decoding reads the header from the start
 * of a buffer and then narrows the buffer so only the body remains. Marshal writes the header into
 * the space just before the payload, so the body is not copied. It then hands the whole buffer
 * over, leaving the packet's payload empty.
 */
#include <kcx/virtual_stream_packet.h>

#include <kcx/detail/io_device_interface.h>

namespace kcx {
namespace {

// Writes the low bytes bytes of value, least significant first. For example, PutLe(out, 0x0102, 2)
// writes 02 01. GetLe reverses it.
void PutLe(uint8_t* out, uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) {
        out[i] = static_cast<uint8_t>(value >> (8 * i));
    }
}

uint32_t GetLe(const uint8_t* in, int bytes) {
    uint32_t value = 0;
    for (int i = 0; i < bytes; ++i) {
        value |= static_cast<uint32_t>(in[i]) << (8 * i);
    }
    return value;
}

}  // namespace

VirtualStreamPacket::VirtualStreamPacket(int32_t id, Opcode opcode, uint32_t sequence, ResizableBuffer payload)
    : id(id),
      opcode(opcode),
      sequence(sequence),
      payload(std::move(payload)) {}

// Parsing always starts from position 0, whatever position the buffer arrived with.
VirtualStreamPacket::VirtualStreamPacket(ResizableBuffer buffer) {
    buffer.SetPosition(0);
    ReadHeader(buffer);
    // The start moves past the 10 header bytes just read, so payload offset 0 is the first body
    // byte.
    buffer.ShiftStartOffset(static_cast<int>(buffer.GetPosition()));
    buffer.SetPosition(0);
    payload = std::move(buffer);
}

void VirtualStreamPacket::ReadHeader(IoDeviceInterface& device) {
    uint8_t raw[4];
    device.ReadExactly(raw, 4);
    id = static_cast<int32_t>(GetLe(raw, 4));
    device.ReadExactly(raw, 2);
    // The two bytes are taken as a signed 16-bit value before they become an Opcode.
    opcode = static_cast<Opcode>(static_cast<int16_t>(GetLe(raw, 2)));
    device.ReadExactly(raw, 4);
    sequence = GetLe(raw, 4);
}

ResizableBuffer VirtualStreamPacket::WriteHeader() const {
    uint8_t raw[kHeaderSize];
    // The id goes on the wire through NegateId, not as stored.
    PutLe(raw, static_cast<uint32_t>(NegateId(id)), 4);
    PutLe(raw + 4, static_cast<uint16_t>(opcode), 2);
    PutLe(raw + 6, sequence, 4);
    ResizableBuffer header(kPayloadHeadroom, 0);
    // The position is rewound so WriteTo below copies the header from its first byte.
    header.Write(raw, sizeof raw);
    header.SetPosition(0);
    return header;
}

ResizableBuffer VirtualStreamPacket::Marshal() {
    ResizableBuffer header = WriteHeader();
    // The start is moved back by kHeaderSize into the space ahead of the body, and the header is
    // copied there in place.
    payload.ShiftStartOffset(-static_cast<int>(kHeaderSize));
    payload.SetPosition(0);
    header.WriteTo(payload, kHeaderSize);
    payload.SetPosition(0);
    ResizableBuffer out = std::move(payload);
    // The packet keeps an empty payload, so a second Marshal call produces a header with no body.
    payload = ResizableBuffer();
    return out;
}

std::string ToString(VirtualStreamPacket::Opcode opcode) {
    switch (opcode) {
        case VirtualStreamPacket::Opcode::ReadRequest:
            return "ReadRequest";
        case VirtualStreamPacket::Opcode::ReadResponse:
            return "ReadResponse";
        case VirtualStreamPacket::Opcode::Reject:
            return "Reject";
        case VirtualStreamPacket::Opcode::Dispose:
            return "Dispose";
    }
    // Any opcode value outside the four named ones ends up here.
    return "Unknown";
}

std::string ToString(const VirtualStreamPacket& packet) {
    return "{id: " + std::to_string(packet.id) + ", op: " + std::to_string(static_cast<int16_t>(packet.opcode)) +
           ", seq: " + std::to_string(static_cast<int32_t>(packet.sequence)) + "}";
}

}  // namespace kcx

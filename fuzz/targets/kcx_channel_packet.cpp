// A channel packet as it arrives: the 32-byte header and the content it announces.

#include <cstdint>
#include <exception>

#include "kcx/channel_packet.h"
#include "kcx/resizable_buffer.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    kcx::ResizableBuffer buffer(size, 0);
    buffer.Write(data, size);
    buffer.SetPosition(0);
    try {
        kcx::ChannelPacket packet = kcx::ChannelPacket::Unmarshal(std::move(buffer));
        (void)kcx::ToString(packet.type);
    } catch (const std::exception&) {
    }
    return 0;
}

// A virtual stream packet as a channel packet's content: the 10-byte header and the rest.

#include <cstdint>
#include <exception>

#include "kcx/resizable_buffer.h"
#include "kcx/virtual_stream_packet.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    kcx::ResizableBuffer buffer(size, 0);
    buffer.Write(data, size);
    buffer.SetPosition(0);
    try {
        kcx::VirtualStreamPacket packet(std::move(buffer));
        (void)kcx::ToString(packet);
    } catch (const std::exception&) {
    }
    return 0;
}

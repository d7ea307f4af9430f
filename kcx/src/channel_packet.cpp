/*
 * Frames channel packets as a fixed header followed by a payload, both into a buffer and from a
 * stream. WriteHeader and ReadHeader set the header layout: a 32-bit content length, a 16-bit
 * type, then subCode and reserved words (read as 32-bit), then 18 zero bytes, which makes 32 bytes
 * when read. Marshal writes the header into room opened just in front of the payload. Unmarshal
 * reverses this by reading the header and moving the buffer's start past it. UnmarshalAsync reads
 * the header, then exactly the announced payload, and passes the whole buffer to Unmarshal; its
 * steps share one heap operation that each pending callback keeps alive.
 */
#include <kcx/channel_packet.h>

#include <kcx/basic_serialization.h>
#include <kcx/exceptions.h>
#include <kcx/servant_interface.h>
#include <kcx/stream_interface.h>

#include <stdexcept>

namespace kcx {

namespace {

// These are the bytes after the typed fields: two 8-byte zeros and one 2-byte zero as written (8 +
// 8 + 2 = 18). Reading skips them without checking them.
constexpr std::size_t kReservedTail = 18;

// Reads the content length word and refuses what a header may not announce.
std::size_t ReadContentLength(BasicReader& reader) {
    // The word is read as signed, so a value whose top bit is set comes out negative and is
    // refused here instead of becoming a huge size_t.
    const auto length = reader.ReadInteger<std::int32_t>();
    if (length < 0) {
        KCX_THROW(std::runtime_error("The content length in the channel packet header cannot be negative."));
    }
    return static_cast<std::size_t>(length);
}

}  // namespace

std::string_view ToString(ChannelPacket::Type type) {
    switch (type) {
        case ChannelPacket::Type::Message:
            return "Message";
        case ChannelPacket::Type::Stream:
            return "Stream";
        case ChannelPacket::Type::Disconnect:
            return "Disconnect";
        case ChannelPacket::Type::Transport:
            return "Transport";
        case ChannelPacket::Type::ConnectC:
            return "ConnectC";
        case ChannelPacket::Type::Invoke:
            return "Invoke";
        case ChannelPacket::Type::Handshake:
            return "Handshake";
        case ChannelPacket::Type::Shutdown:
            return "Shutdown";
    }
    return "Unknown";
}

void ChannelPacket::WriteHeader(IoDeviceInterface& device, std::size_t contentLength) const {
    // The check runs before anything is written, so a refused length leaves the device untouched.
    if (contentLength > kMaxContentLength) {
        KCX_THROW(std::invalid_argument("The content length is too big."));
    }
    BasicWriter writer(device);
    // The length goes out unsigned, and ReadContentLength reads the same four bytes back as
    // signed.
    writer.WriteInteger(static_cast<std::uint32_t>(contentLength));
    writer.WriteInteger(static_cast<std::int16_t>(type));
    writer.WriteInteger(subCode);
    writer.WriteInteger(reserved);
    writer.WriteInteger(std::uint64_t{0});
    writer.WriteInteger(std::uint64_t{0});
    writer.WriteInteger(std::uint16_t{0});
}

std::size_t ChannelPacket::ReadHeader(IoDeviceInterface& device) {
    BasicReader reader(device);
    const auto length = ReadContentLength(reader);
    // Any 16-bit value is accepted as a type, and ToString names values outside the enum
    // "Unknown".
    type = static_cast<Type>(reader.ReadInteger<std::int16_t>());
    subCode = reader.ReadInteger<std::uint32_t>();
    reserved = reader.ReadInteger<std::uint32_t>();
    // The trailing bytes are consumed so the reader ends exactly after the header; their content
    // is discarded.
    std::uint8_t tail[kReservedTail];
    reader.ReadBytes(tail, sizeof(tail));
    return length;
}

ResizableBuffer ChannelPacket::Marshal() {
    const auto contentLength = payload.GetSize();
    if (contentLength > kMaxContentLength) {
        KCX_THROW(std::invalid_argument("The content length is too big."));
    }
    // This widens the buffer backwards by kHeaderSize, so the header is written in front of the
    // payload inside the same buffer.
    payload.ShiftStartOffset(-static_cast<int>(kHeaderSize));
    payload.SetPosition(0);
    WriteHeader(payload, contentLength);
    payload.SetPosition(0);
    // The buffer is handed out and the packet is left with an empty payload.
    ResizableBuffer out = std::move(payload);
    payload = ResizableBuffer();
    return out;
}

ChannelPacket ChannelPacket::Unmarshal(ResizableBuffer buffer) {
    ChannelPacket packet;
    buffer.SetPosition(0);
    const auto contentLength = packet.ReadHeader(buffer);
    // Dropping the consumed header bytes from the front makes the size the payload alone. For
    // example, a 40-byte buffer with a 32-byte header leaves 8, which must equal the announced
    // length.
    buffer.ShiftStartOffset(static_cast<int>(buffer.GetPosition()));
    if (contentLength != buffer.GetSize()) {
        KCX_THROW(std::length_error("The content length is invalid."));
    }
    buffer.SetPosition(0);
    packet.payload = std::move(buffer);
    return packet;
}

namespace {

// The state of one UnmarshalAsync: the stream (kept alive until the last
// completion), the buffer that receives header and payload, and the handler.
struct UnmarshalOperation {
    std::shared_ptr<StreamInterface> stream;
    ResizableBuffer buffer{ChannelPacket::kHeaderSize, 0};
    CompletionHandler<ChannelPacket> handler;

    void Fail(const boost::exception_ptr& error) { detail::CompleteWithError<ChannelPacket>(handler, error); }

    // Finish runs at the end of both paths. Unmarshal checks the header and the size again, so a
    // failure there reaches the handler as an error future.
    void Finish() {
        boost::future<ChannelPacket> result;
        try {
            result = detail::MakeReadyFuture<ChannelPacket>(ChannelPacket::Unmarshal(std::move(buffer)));
        } catch (...) {
            result = detail::MakeErrorFuture<ChannelPacket>(detail::CurrentErrorPtr());
        }
        // A throwing handler is its own affair: it is not called a second time.
        handler(std::move(result));
    }
};

// Only the error is examined here; whether the payload is complete is left to Unmarshal's length
// check.
void OnPayload(const std::shared_ptr<UnmarshalOperation>& operation, boost::future<std::size_t> result) {
    if (result.has_exception()) {
        operation->Fail(result.get_exception_ptr());
        return;
    }
    operation->Finish();
}

void OnHeader(const std::shared_ptr<UnmarshalOperation>& operation, boost::future<std::size_t> result) {
    if (result.has_exception()) {
        operation->Fail(result.get_exception_ptr());
        return;
    }
    std::size_t contentLength = 0;
    try {
        operation->buffer.SetPosition(0);
        BasicReader reader(operation->buffer);
        contentLength = ReadContentLength(reader);
        // This limits how far a peer can make the buffer grow before any payload is read.
        if (contentLength > ChannelPacket::kMaxReceiveContentLength) {
            KCX_THROW(std::length_error("The content length in the channel packet header is too big."));
        }
        // Positioning after the header puts the payload after it, where Unmarshal expects it.
        operation->buffer.SetPosition(ChannelPacket::kHeaderSize);
    } catch (...) {
        operation->Fail(detail::CurrentErrorPtr());
        return;
    }
    // With zero length the header alone is parsed, and Unmarshal's size check then expects an
    // empty remainder.
    if (contentLength == 0) {
        // A packet without payload is complete with its header.
        operation->Finish();
        return;
    }
    try {
        operation->buffer.ReadFromAsyncExactly(
            *operation->stream, contentLength,
            [operation](boost::future<std::size_t> payload) { OnPayload(operation, std::move(payload)); });
    } catch (...) {
        // If starting the payload read throws, the handler is failed here.
        operation->Fail(detail::CurrentErrorPtr());
    }
}

}  // namespace

void ChannelPacket::UnmarshalAsync(const std::shared_ptr<StreamInterface>& stream,
                                   CompletionHandler<ChannelPacket> handler) {
    auto operation = std::make_shared<UnmarshalOperation>();
    operation->stream = stream;
    operation->handler = std::move(handler);
    // The header read comes first, because the payload length is unknown until OnHeader parses it.
    // A throw from starting this read escapes to the caller, unlike a throw in OnHeader.
    operation->buffer.ReadFromAsyncExactly(*stream, kHeaderSize, [operation](boost::future<std::size_t> header) {
        OnHeader(operation, std::move(header));
    });
}

}  // namespace kcx

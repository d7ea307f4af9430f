/*
 * Encodes and decodes the packets of a remote method call: the invocation header carrying the
 * answer stream id and the flags, the invoke packet, and the result that comes back. Each Marshal
 * builds its leading fields in a separate buffer and moves them in front of the caller's payload
 * buffer, so argument and result bytes stay where they are. Each Unmarshal parses the leading
 * fields, then shifts the buffer's start so that the payload begins at position 0. Integers on the
 * wire are little-endian.
 */
#include <kcx/invocation.h>

#include <algorithm>
#include <array>
#include <stdexcept>

#include <boost/throw_exception.hpp>

#include <kcx/advanced_serialization.h>
#include <kcx/nonblocking_virtual_stream.h>
#include <kcx/serialization/std_map.h>
#include "wire_integers.h"

namespace kcx {
namespace {

// The header takes 16 bytes: bytes 4 to 7 hold the stream id, bytes 8 to 11 hold the flags, and
// the rest stay zero.
constexpr std::size_t kHeaderSize = 16;
constexpr std::size_t kResultWordSize = 8;
// The content of a result is fetched in steps, so that a length announced by the peer
// never allocates more than what actually arrives.
constexpr std::size_t kResultReadStep = 64 * 1024;

const std::shared_ptr<Invoker> kNoInvoker;

// Moves target's start back by head's size and writes head into the room that opens, so target's
// own bytes follow it.
void PutInFront(ResizableBuffer& target, const ResizableBuffer& head) {
    target.ShiftStartOffset(-static_cast<int>(head.GetSize()));
    target.SetPosition(0);
    target.Write(head.GetData(), head.GetSize());
}

void CheckStructureEnd(AdvancedReader& reader) {
    reader.CheckCtrlFieldAndGetIsNull(false, TypeCode::StructureEnd, false);
}

}  // namespace

// Joins the names of the four known bits with '|', so flags 5 gives "Impersonate|AdditionalInfo".
// A value holding only other bits, such as 16, gives an empty string.
std::string ToString(InvocationFlags flags) {
    const auto bits = static_cast<std::uint32_t>(flags);
    if (bits == 0) {
        return "None";
    }
    static constexpr std::array<std::pair<std::uint32_t, const char*>, 4> kNames{{
        {1, "Impersonate|"},
        {2, "Identificate|"},
        {4, "AdditionalInfo|"},
        {8, "Internal|"},
    }};
    std::string text;
    for (const auto& [bit, name] : kNames) {
        if ((bits & bit) != 0) {
            text += name;
        }
    }
    if (!text.empty()) {
        text.pop_back();
    }
    return text;
}

ResizableBuffer InvocationHeader::Marshal(InvocationHeader header) {
    ResizableBuffer buffer = std::move(header.payload);
    buffer.ShiftStartOffset(-static_cast<int>(kHeaderSize));
    buffer.SetPosition(0);
    std::array<unsigned char, kHeaderSize> bytes{};
    detail::PutLe32(bytes.data() + 4, detail::NegateStreamId(header.stream_id));
    detail::PutLe32(bytes.data() + 8, static_cast<std::uint32_t>(header.flags));
    buffer.Write(bytes.data(), bytes.size());
    buffer.SetPosition(0);
    return buffer;
}

InvocationHeader InvocationHeader::Unmarshal(ResizableBuffer payload) {
    payload.SetPosition(0);
    std::array<unsigned char, kHeaderSize> bytes{};
    payload.ReadExactly(bytes.data(), bytes.size());
    InvocationHeader header;
    header.stream_id = static_cast<std::int32_t>(detail::GetLe32(bytes.data() + 4));
    header.flags = static_cast<InvocationFlags>(detail::GetLe32(bytes.data() + 8));
    // Drops the 16 header bytes from the front, so the returned payload starts at its own first
    // byte.
    payload.ShiftStartOffset(static_cast<int>(kHeaderSize));
    payload.SetPosition(0);
    header.payload = std::move(payload);
    return header;
}

ResizableBuffer MethodInvokePacketV4::Marshal(MethodInvokePacketV4 packet) {
    // This is tested before the arguments are moved out below. It decides both the null marker of
    // the argument structure and how many closing markers follow.
    const bool hasArguments = packet.arguments.GetSize() > 0;

    ResizableBuffer head(512, 0);
    AdvancedWriter writer(head, kNoInvoker);
    writer.WriteCtrlField(false, TypeCode::Structure, false);
    writer.WriteCtrlField(false, TypeCode::String, false);
    writer.WriteString(packet.contract.data(), packet.contract.size());
    writer.WriteCtrlField(false, TypeCode::String, false);
    writer.WriteString(packet.method.data(), packet.method.size());
    if (packet.instance) {
        const std::string text = types::ToString(*packet.instance);
        writer.WriteCtrlField(false, TypeCode::String, false);
        writer.WriteString(text.data(), text.size());
    } else {
        writer.WriteCtrlField(true, TypeCode::String, false);
    }
    writer.WriteCtrlField(false, TypeCode::Boolean, false);
    const unsigned char oneWay = packet.one_way ? 1 : 0;
    // The Boolean's value is one raw byte written straight after its control field, and Unmarshal
    // reads it back the same way.
    head.Write(&oneWay, 1);
    serialization::WriteStringMap(writer, packet.tags ? &*packet.tags : nullptr);
    // An empty argument structure is marked null, so only the outer structure gets a closing
    // marker.
    writer.WriteCtrlField(!hasArguments, TypeCode::Structure, false);

    // The arguments buffer becomes the packet, so only head is copied, in front of the encoded
    // arguments.
    ResizableBuffer buffer = std::move(packet.arguments);
    PutInFront(buffer, head);
    buffer.SetPosition(buffer.GetSize());
    AdvancedWriter tail(buffer, kNoInvoker);
    if (hasArguments) {
        tail.WriteCtrlField(false, TypeCode::StructureEnd, false);
    }
    tail.WriteCtrlField(false, TypeCode::StructureEnd, false);
    return buffer;
}

// Takes buffer by reference and moves it into the packet's arguments. It must hold the whole
// packet, since the closing markers are read from its end.
MethodInvokePacketV4 MethodInvokePacketV4::Unmarshal(ResizableBuffer& buffer) {
    MethodInvokePacketV4 packet;
    buffer.SetPosition(0);
    AdvancedReader reader(buffer, kNoInvoker);
    reader.CheckCtrlFieldAndGetIsNull(false, TypeCode::Structure, false);
    reader.CheckCtrlFieldAndGetIsNull(false, TypeCode::String, false);
    reader >> packet.contract;
    reader.CheckCtrlFieldAndGetIsNull(false, TypeCode::String, false);
    reader >> packet.method;
    if (!reader.CheckCtrlFieldAndGetIsNull(true, TypeCode::String, false)) {
        std::string text;
        reader >> text;
        packet.instance = types::Guid::Parse(text);
    }
    reader.CheckCtrlFieldAndGetIsNull(false, TypeCode::Boolean, false);
    unsigned char oneWay = 0;
    buffer.ReadExactly(&oneWay, 1);
    packet.one_way = oneWay != 0;
    InvocationTags tags;
    if (serialization::ReadStringMap(reader, tags, true)) {
        packet.tags = std::move(tags);
    }
    const bool noArguments = reader.CheckCtrlFieldAndGetIsNull(true, TypeCode::Structure, false);

    // Makes the first argument byte position 0, so the sizes below count only the arguments and
    // the closing markers.
    buffer.ShiftStartOffset(static_cast<int>(buffer.GetPosition()));
    // The code counts each closing marker as one byte: two when an argument structure is open, one
    // when it was null.
    const std::size_t closing = noArguments ? 1 : 2;
    // Too short a packet fails here with "The selected position is invalid.".
    buffer.SetPosition(buffer.GetSize() - closing);
    for (std::size_t i = 0; i < closing; ++i) {
        CheckStructureEnd(reader);
    }
    buffer.Truncate(buffer.GetSize() - closing);
    buffer.SetPosition(0);
    packet.arguments = std::move(buffer);
    return packet;
}

std::string ToString(const MethodInvokePacketV4& packet) {
    return packet.contract + "::" + packet.method + " one_way=" + (packet.one_way ? "true" : "false");
}

// Lays out the result as an 8-byte length word, then one byte saying whether an error follows,
// then the error's 4-byte code and its message if the code is nonzero, then the payload. The word
// is first written as zeros and filled in once head's size is known.
ResizableBuffer MethodInvokeResult::Marshal(MethodInvokeResult result) {
    ResizableBuffer head(128, 128);
    const std::array<unsigned char, kResultWordSize> zero{};
    head.Write(zero.data(), zero.size());
    const std::int32_t code = result.error.GetCode();
    const unsigned char hasError = code != 0 ? 1 : 0;
    head.Write(&hasError, 1);
    if (code != 0) {
        std::array<unsigned char, 4> codeBytes{};
        detail::PutLe32(codeBytes.data(), static_cast<std::uint32_t>(code));
        head.Write(codeBytes.data(), codeBytes.size());
        const std::string message = result.error.GetMessage();
        BasicWriter writer(head);
        writer.WriteString(message.data(), message.size());
    }
    // The length counts everything after the word and goes in bits 16 and up, with type 1 in the
    // low 16 bits. With no error and a 10-byte payload, the length is 1 + 10 = 11 and the word is
    // 11 << 16 | 1 = 720897.
    const std::uint64_t contentLength = head.GetSize() - kResultWordSize + result.payload.GetSize();
    std::array<unsigned char, kResultWordSize> word{};
    detail::PutLe64(word.data(), (contentLength << 16) | 1);
    head.SetPosition(0);
    head.Write(word.data(), word.size());

    ResizableBuffer buffer = std::move(result.payload);
    PutInFront(buffer, head);
    buffer.SetPosition(0);
    return buffer;
}

// Reads the length word, then exactly that many content bytes from the device, and splits them
// into the error part and the payload.
MethodInvokeResult MethodInvokeResult::Unmarshal(IoDeviceInterface& device) {
    MethodInvokeResult result;
    std::array<unsigned char, kResultWordSize> word{};
    device.ReadExactly(word.data(), word.size());
    const std::uint64_t value = detail::GetLe64(word.data());
    const unsigned type = static_cast<unsigned>(value & 0xFFFF);
    std::uint64_t contentLength = 0;
    // Type 1 keeps the length in bits 16 and up, type 2 in bits 32 and up; any other type is
    // refused.
    if (type == 1) {
        contentLength = value >> 16;
    } else if (type == 2) {
        contentLength = value >> 32;
    } else {
        BOOST_THROW_EXCEPTION(std::runtime_error("Invalid method invoke result type (" + std::to_string(type) + ")."));
    }
    // A content holds at least the error-flag byte, so a zero length is refused.
    if (contentLength == 0) {
        BOOST_THROW_EXCEPTION(std::runtime_error("The content length is invalid."));
    }

    ResizableBuffer& content = result.payload;
    // An answer that came as one response is taken over whole rather than copied out of it.
    if (auto* stream = dynamic_cast<NonBlockingVirtualStream*>(&device)) {
        if (auto whole = stream->TakeQueuedBuffer(static_cast<std::size_t>(contentLength))) {
            content = std::move(*whole);
            contentLength = 0;
        }
    }
    while (contentLength > 0) {
        // A length of 150000 is read as 65536, 65536 and 18928 bytes. A read of 0 means the device
        // ended before the content did.
        const auto step = static_cast<std::size_t>(std::min<std::uint64_t>(contentLength, kResultReadStep));
        const std::size_t read = content.ReadFrom(device, step);
        if (read == 0) {
            BOOST_THROW_EXCEPTION(IoDeviceEndError());
        }
        contentLength -= read;
    }
    content.SetPosition(0);

    BasicReader reader(content);
    unsigned char hasError = 0;
    content.ReadExactly(&hasError, 1);
    // The message is read only for a nonzero code; with the flag set and a zero code, the payload
    // starts right after the four code bytes.
    if (hasError != 0) {
        std::array<unsigned char, 4> codeBytes{};
        content.ReadExactly(codeBytes.data(), codeBytes.size());
        const auto code = static_cast<std::int32_t>(detail::GetLe32(codeBytes.data()));
        if (code != 0) {
            std::string message;
            reader >> message;
            result.error = RuntimeError(code, std::move(message));
        }
    }
    content.ShiftStartOffset(static_cast<int>(content.GetPosition()));
    content.SetPosition(0);
    return result;
}

}  // namespace kcx

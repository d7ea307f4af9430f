#pragma once

#include <cstdint>
#include <map>
#include <string>

#include <boost/optional.hpp>

#include <kcx/exceptions.h>
#include <kcx/resizable_buffer.h>
#include <kcx/types/guid.h>

namespace kcx {

class IoDeviceInterface;

enum class InvocationFlags : std::uint32_t {
    None = 0,
    Impersonate = 1,
    Identificate = 2,
    AdditionalInfo = 4,
    Internal = 8,
};

constexpr InvocationFlags operator|(InvocationFlags a, InvocationFlags b) {
    return static_cast<InvocationFlags>(static_cast<std::uint32_t>(a) | static_cast<std::uint32_t>(b));
}

constexpr InvocationFlags operator&(InvocationFlags a, InvocationFlags b) {
    return static_cast<InvocationFlags>(static_cast<std::uint32_t>(a) & static_cast<std::uint32_t>(b));
}

// "None", or the names of the known bits joined by "|".
std::string ToString(InvocationFlags flags);

// The 16 bytes in front of every invocation.
struct InvocationHeader {
    std::int32_t stream_id = 0;  // the caller's id of its answer stream; negated on the wire
    InvocationFlags flags = InvocationFlags::None;
    ResizableBuffer payload;  // what follows the header

    // Puts the header in front of the payload; the result is positioned at 0.
    static ResizableBuffer Marshal(InvocationHeader header);
    // Reads the header at position 0 and leaves the rest, positioned at 0, as the payload.
    static InvocationHeader Unmarshal(ResizableBuffer payload);
};

using InvocationTags = std::map<std::string, std::string>;

// One call: which contract, method and instance, and the serialized arguments.
struct MethodInvokePacketV4 {
    std::string contract;
    std::string method;
    boost::optional<types::Guid> instance;
    bool one_way = false;
    boost::optional<InvocationTags> tags;
    ResizableBuffer arguments{0, 128};

    // The whole packet, positioned at its end. The head is put in front of the
    // arguments, so argument bytes only move when their head room is too small.
    static ResizableBuffer Marshal(MethodInvokePacketV4 packet);
    // The buffer's storage becomes the packet's arguments.
    static MethodInvokePacketV4 Unmarshal(ResizableBuffer& buffer);
};

std::string ToString(const MethodInvokePacketV4& packet);

// The answer to a call: an error code and message, or the serialized return value.
struct MethodInvokeResult {
    RuntimeError error{0, std::string()};
    ResizableBuffer payload{128, 128};

    // The whole result, positioned at 0.
    static ResizableBuffer Marshal(MethodInvokeResult result);
    static MethodInvokeResult Unmarshal(IoDeviceInterface& device);
};

}  // namespace kcx

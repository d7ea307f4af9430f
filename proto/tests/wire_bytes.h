#pragma once

// Small helpers of the message tests: hex byte lists and messages by type name.

#include <google/protobuf/descriptor.h>
#include <google/protobuf/message.h>

#include <cctype>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>

namespace velmora::proto_test {

namespace detail {

inline int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

}  // namespace detail

// "0A 02 08 01" -> the four bytes; throws std::invalid_argument on anything else.
inline std::string FromHex(std::string_view hex) {
    std::string bytes;
    std::size_t i = 0;
    while (i < hex.size()) {
        if (std::isspace(static_cast<unsigned char>(hex[i]))) {
            ++i;
            continue;
        }
        if (i + 1 >= hex.size() || detail::HexDigit(hex[i]) < 0 || detail::HexDigit(hex[i + 1]) < 0 ||
            (i + 2 < hex.size() && !std::isspace(static_cast<unsigned char>(hex[i + 2])))) {
            throw std::invalid_argument("not a list of hex byte pairs: " + std::string(hex));
        }
        bytes.push_back(static_cast<char>(detail::HexDigit(hex[i]) * 16 + detail::HexDigit(hex[i + 1])));
        i += 2;
    }
    return bytes;
}

// The bytes as upper-case hex pairs separated by blanks, for readable failures.
inline std::string ToHex(std::string_view bytes) {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    std::string hex;
    for (unsigned char b : bytes) {
        if (!hex.empty()) hex.push_back(' ');
        hex.push_back(kDigits[b >> 4]);
        hex.push_back(kDigits[b & 0x0F]);
    }
    return hex;
}

// A new, empty instance of the generated class of a message type named in full
// ("agent.DTO.Backup.Event"); throws std::invalid_argument for an unknown name.
inline std::unique_ptr<google::protobuf::Message> NewMessage(const std::string& fullName) {
    const auto* descriptor = google::protobuf::DescriptorPool::generated_pool()->FindMessageTypeByName(fullName);
    if (descriptor == nullptr) throw std::invalid_argument("unknown message type: " + fullName);
    const auto* prototype = google::protobuf::MessageFactory::generated_factory()->GetPrototype(descriptor);
    return std::unique_ptr<google::protobuf::Message>(prototype->New());
}

}  // namespace velmora::proto_test

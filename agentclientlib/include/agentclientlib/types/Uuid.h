#pragma once

#include <array>
#include <string>

namespace agentclientlib {

// The REST library's identifier: 16 bytes in RFC 4122 order. Text forms: braced
// "{8-4-4-4-12}" (JSON identifier objects, log and error texts) and bare (URL paths
// and query values); both lower case. Parsing accepts either, in any case.
class CUuid {
public:
    CUuid() noexcept;
    CUuid(const CUuid& other) noexcept;
    CUuid& operator=(const CUuid& other) noexcept;
    // Throws exc::CRestApiException when the text is no identifier.
    explicit CUuid(const std::string& text);

    static CUuid FromStr(const std::string& text);
    // The 16 bytes in the order of the text form (libuuid's order).
    using Bytes = std::array<unsigned char, 16>;
    static CUuid FromBytes(const Bytes& bytes) noexcept;
    Bytes ToBytes() const noexcept;
    static CUuid Generate() noexcept;

    std::string ToStr() const;
    std::string ToStrNoBraces() const;

    bool operator==(const CUuid& other) const noexcept;
    bool operator!=(const CUuid& other) const noexcept;
    bool operator<(const CUuid& other) const noexcept;
    bool operator>(const CUuid& other) const noexcept;

    bool IsEmpty() const noexcept;
    void Clear() noexcept;

private:
    unsigned char m_value[16];  // a libuuid uuid_t
};

}  // namespace agentclientlib

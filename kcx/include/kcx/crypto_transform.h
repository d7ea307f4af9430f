#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// OpenSSL's cipher description; kept opaque so that users of the transform do not see OpenSSL.
struct evp_cipher_st;

namespace kcx {

class IoDeviceInterface;
class ResizableBuffer;

// Symmetric block cipher in CBC mode applied in place to a packet payload. A value type: it never
// changes after construction and holds no OpenSSL state between calls, so one transform may be
// used from several threads at once.
class CryptoTransform {
public:
    enum class Algorithm : int32_t {
        None = 0,
        Aes = 1,
        Des = 3,
        Rc2 = 4,
        TripleDes = 6,
    };

    CryptoTransform(Algorithm algorithm, std::vector<unsigned char> key, std::vector<unsigned char> iv);

    void Encrypt(ResizableBuffer& buffer) const;
    void Decrypt(ResizableBuffer& buffer) const;

    void Marshal(IoDeviceInterface& device) const;
    static CryptoTransform Unmarshal(IoDeviceInterface& device);

    // Cryptographically strong random bytes, for callers that make keys and vectors.
    static void RandomBytes(void* data, size_t count);

    Algorithm GetAlgorithm() const noexcept { return algorithm_; }
    const std::vector<unsigned char>& GetKey() const noexcept { return key_; }
    const std::vector<unsigned char>& GetIv() const noexcept { return iv_; }

private:
    Algorithm algorithm_;
    std::vector<unsigned char> key_;
    std::vector<unsigned char> iv_;
    const evp_cipher_st* cipher_ = nullptr;
};

std::string_view ToString(CryptoTransform::Algorithm algorithm);
std::string ToString(const CryptoTransform& transform);

}  // namespace kcx

/*
 * Encrypts and decrypts whole buffers with OpenSSL CBC ciphers chosen by algorithm and key length.
 * It also serializes that choice, with its key and IV, as a length-prefixed little-endian record.
 * The constructor looks the cipher up in a table built once and checks the IV length against it;
 * DES and RC2 also need OpenSSL's legacy provider, loaded once on first use. Encrypt and Decrypt
 * share one Transform routine and differ only in the EVP calls and messages they pass. The None
 * algorithm skips cipher selection and leaves buffers unchanged, and Unmarshal rebuilds a
 * transform through the same constructor checks.
 */
#include <kcx/crypto_transform.h>

#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/provider.h>
#include <openssl/rand.h>

#include <boost/system/system_error.hpp>
#include <boost/throw_exception.hpp>

#include <algorithm>
#include <climits>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <stdexcept>

#include <kcx/detail/io_device_interface.h>
#include <kcx/exceptions.h>
#include <kcx/resizable_buffer.h>

namespace kcx {
namespace {

using Selector = std::function<const EVP_CIPHER*(size_t keyLength)>;

// It throws out_of_range so that the constructor's catch turns it, like an unknown algorithm from
// map::at, into one runtime_error.
[[noreturn]] void ThrowInvalidKeySize() { BOOST_THROW_EXCEPTION(std::out_of_range("The key size is invalid.")); }

// DES and RC2 live only in OpenSSL 3's legacy provider. Loading any provider by hand stops
// OpenSSL from loading the default one on its own, so the default provider is loaded with it.
class LegacyProviders {
public:
    LegacyProviders()
        : default_(OSSL_PROVIDER_load(nullptr, "default")),
          legacy_(OSSL_PROVIDER_load(nullptr, "legacy")) {
        // A failed load leaves entries on the thread's OpenSSL error queue. Clearing them keeps a
        // later ERR_get_error, such as the one in RandomBytes, from reporting this failure.
        if (!Available()) {
            ERR_clear_error();
        }
    }
    ~LegacyProviders() {
        // Providers are unloaded in the reverse order of loading, and either pointer may be null
        // after a failed load.
        for (OSSL_PROVIDER* provider : {legacy_, default_}) {
            if (provider != nullptr) {
                OSSL_PROVIDER_unload(provider);
            }
        }
    }
    LegacyProviders(const LegacyProviders&) = delete;
    LegacyProviders& operator=(const LegacyProviders&) = delete;

    bool Available() const { return default_ != nullptr && legacy_ != nullptr; }

private:
    OSSL_PROVIDER* default_;
    OSSL_PROVIDER* legacy_;
};

bool LegacyCiphersAvailable() {
    // Loaded on the first request and kept until the process ends.
    static const LegacyProviders providers;
    return providers.Available();
}

// This also throws out_of_range, so a missing legacy provider comes out of the constructor as the
// same invalid-algorithm error.
const EVP_CIPHER* RequireLegacy(const EVP_CIPHER* cipher) {
    if (!LegacyCiphersAvailable()) {
        BOOST_THROW_EXCEPTION(std::out_of_range("The legacy cipher provider is not available."));
    }
    return cipher;
}

const std::map<CryptoTransform::Algorithm, Selector>& SelectionTable() {
    // Built once, on the first construction of any transform; only read afterwards.
    static const std::map<CryptoTransform::Algorithm, Selector> table = {
        {CryptoTransform::Algorithm::Aes,
         [](size_t keyLength) -> const EVP_CIPHER* {
             // The key length picks the AES size: 16, 24 and 32 bytes give AES-128, AES-192 and
             // AES-256, all in CBC mode.
             switch (keyLength) {
                 case 16:
                     return EVP_aes_128_cbc();
                 case 24:
                     return EVP_aes_192_cbc();
                 case 32:
                     return EVP_aes_256_cbc();
                 default:
                     ThrowInvalidKeySize();
             }
         }},
        {CryptoTransform::Algorithm::Des,
         [](size_t keyLength) -> const EVP_CIPHER* {
             if (keyLength != 8) {
                 ThrowInvalidKeySize();
             }
             return RequireLegacy(EVP_des_cbc());
         }},
        {CryptoTransform::Algorithm::Rc2,
         [](size_t keyLength) -> const EVP_CIPHER* {
             if (keyLength != 16) {
                 ThrowInvalidKeySize();
             }
             return RequireLegacy(EVP_rc2_cbc());
         }},
        {CryptoTransform::Algorithm::TripleDes,
         [](size_t keyLength) -> const EVP_CIPHER* {
             // Sixteen key bytes select two-key triple DES and 24 bytes select three-key triple
             // DES, both in CBC mode.
             switch (keyLength) {
                 case 16:
                     return EVP_des_ede_cbc();
                 case 24:
                     return EVP_des_ede3_cbc();
                 default:
                     ThrowInvalidKeySize();
             }
         }},
    };
    return table;
}

struct CipherContextDeleter {
    void operator()(EVP_CIPHER_CTX* context) const { EVP_CIPHER_CTX_free(context); }
};
using CipherContext = std::unique_ptr<EVP_CIPHER_CTX, CipherContextDeleter>;

// This lets one Transform drive either direction: it holds the EVP init, update and final
// functions to call and the message for each failure.
struct CipherCalls {
    decltype(&EVP_EncryptInit_ex) init;
    decltype(&EVP_EncryptUpdate) update;
    decltype(&EVP_EncryptFinal_ex) final;
    const char* noContext;
    const char* initFailed;
    const char* updateFailed;
    const char* finalFailed;
};

const CipherCalls kEncryptCalls = {&EVP_EncryptInit_ex,
                                   &EVP_EncryptUpdate,
                                   &EVP_EncryptFinal_ex,
                                   "Failed to create a cipher context",
                                   "Failed to initialize the encryptor",
                                   "Failed to encrypt data",
                                   "Failed to finalize the encrypted data"};
const CipherCalls kDecryptCalls = {&EVP_DecryptInit_ex,
                                   &EVP_DecryptUpdate,
                                   &EVP_DecryptFinal_ex,
                                   "Failed to create the cipher context",
                                   "Failed to initialize the decryptor",
                                   "Failed to decrypt data",
                                   "Failed to finalize the decrypted data"};

// Runs one whole-buffer cipher pass; the buffer is changed only once every OpenSSL call succeeded.
void Transform(const EVP_CIPHER* cipher, const std::vector<unsigned char>& key, const std::vector<unsigned char>& iv,
               ResizableBuffer& buffer, const CipherCalls& calls) {
    // The unique_ptr frees the context on every exit, including each throw below.
    CipherContext context(EVP_CIPHER_CTX_new());
    if (!context) {
        BOOST_THROW_EXCEPTION(std::runtime_error(calls.noContext));
    }
    // No engine is passed. The key and IV lengths were already checked against this cipher in the
    // constructor.
    if (calls.init(context.get(), cipher, nullptr, key.data(), iv.data()) != 1) {
        BOOST_THROW_EXCEPTION(std::runtime_error(calls.initFailed));
    }
    const size_t inputLength = buffer.GetSize();
    // EVP update takes an int length and the output needs up to one block more, so inputs within
    // EVP_MAX_BLOCK_LENGTH of INT_MAX are refused before the cast.
    if (inputLength > static_cast<size_t>(INT_MAX) - EVP_MAX_BLOCK_LENGTH) {
        BOOST_THROW_EXCEPTION(std::runtime_error(calls.updateFailed));
    }
    // The output has room for the input plus one block, the most CBC padding adds. For example, 20
    // bytes under AES give 16 from update and 16 from final, which is 32 of the 36 allocated.
    // Decryption output is never longer than its input.
    std::vector<unsigned char> output(inputLength + static_cast<size_t>(EVP_CIPHER_get_block_size(cipher)), 0);
    int updateLength = 0;
    const auto* input = reinterpret_cast<const unsigned char*>(buffer.GetData());
    if (calls.update(context.get(), output.data(), &updateLength, input, static_cast<int>(inputLength)) != 1) {
        BOOST_THROW_EXCEPTION(std::runtime_error(calls.updateFailed));
    }
    int finalLength = 0;
    // Final writes after the update output. With OpenSSL's default padding it emits the padded
    // last block when encrypting, and fails on bad padding when decrypting.
    if (calls.final(context.get(), output.data() + updateLength, &finalLength) != 1) {
        BOOST_THROW_EXCEPTION(std::runtime_error(calls.finalFailed));
    }
    output.resize(static_cast<size_t>(updateLength) + static_cast<size_t>(finalLength));

    // This point is reached only after every call succeeded. The buffer's contents are replaced
    // and its position rewound so the result can be read from the start.
    buffer.Truncate(0);
    if (!output.empty()) {
        buffer.Write(output.data(), output.size());
    }
    buffer.SetPosition(0);
}

// Bytes are appended low byte first regardless of host order, so 0x01020304 appends 04 03 02 01.
void AppendInt32(std::vector<unsigned char>& out, int32_t value) {
    const auto v = static_cast<uint32_t>(value);
    for (int shift = 0; shift < 32; shift += 8) {
        out.push_back(static_cast<unsigned char>((v >> shift) & 0xFF));
    }
}

// This is the inverse of AppendInt32: the bytes 04 03 02 01 decode to 0x01020304.
int32_t DecodeInt32(const unsigned char* raw) {
    return static_cast<int32_t>(static_cast<uint32_t>(raw[0]) | static_cast<uint32_t>(raw[1]) << 8 |
                                static_cast<uint32_t>(raw[2]) << 16 | static_cast<uint32_t>(raw[3]) << 24);
}

// Reads the fields of a marshalled record; running out of bytes is the device-end error.
class RecordReader {
public:
    explicit RecordReader(const std::vector<unsigned char>& bytes) : bytes_(bytes) {}

    int32_t ReadInt32() {
        const auto raw = ReadVector(4);
        return DecodeInt32(raw.data());
    }

    std::vector<unsigned char> ReadVector(size_t count) {
        // The count is compared with the bytes left, and that subtraction cannot wrap because
        // offset_ never exceeds the size.
        if (count > bytes_.size() - offset_) {
            BOOST_THROW_EXCEPTION(IoDeviceEndError());
        }
        const auto first = bytes_.begin() + static_cast<std::ptrdiff_t>(offset_);
        offset_ += count;
        return {first, first + static_cast<std::ptrdiff_t>(count)};
    }

private:
    // This is a reference, so the vector must outlive the reader.
    const std::vector<unsigned char>& bytes_;
    size_t offset_ = 0;
};

}  // namespace

CryptoTransform::CryptoTransform(Algorithm algorithm, std::vector<unsigned char> key, std::vector<unsigned char> iv)
    : algorithm_(algorithm),
      key_(std::move(key)),
      iv_(std::move(iv)) {
    const auto& table = SelectionTable();
    if (algorithm_ == Algorithm::None) {
        return;
    }
    try {
        // An algorithm absent from the table (at throws) and a rejected key length both land in
        // the catch below.
        cipher_ = table.at(algorithm_)(key_.size());
    } catch (const std::out_of_range&) {
        BOOST_THROW_EXCEPTION(
            std::runtime_error("The unknown crypto algorithm or invalid key size has been detected."));
    }
    // The IV must be as long as the cipher's IV: 16 bytes for AES, 8 for DES, triple DES and RC2.
    if (iv_.size() != static_cast<size_t>(EVP_CIPHER_get_iv_length(cipher_))) {
        BOOST_THROW_EXCEPTION(std::runtime_error("The initialization vector size is invalid."));
    }
}

void CryptoTransform::Encrypt(ResizableBuffer& buffer) const {
    if (algorithm_ == Algorithm::None) {
        return;
    }
    Transform(cipher_, key_, iv_, buffer, kEncryptCalls);
}

void CryptoTransform::Decrypt(ResizableBuffer& buffer) const {
    if (algorithm_ == Algorithm::None) {
        return;
    }
    Transform(cipher_, key_, iv_, buffer, kDecryptCalls);
}

void CryptoTransform::Marshal(IoDeviceInterface& device) const {
    // The length counts the whole record including itself: four 4-byte words plus key and IV, or
    // two words for None. For example, AES-256 with a 16-byte IV gives 16 + 32 + 16 = 64.
    const uint64_t length = algorithm_ == Algorithm::None ? 8 : 16 + uint64_t{key_.size()} + uint64_t{iv_.size()};
    // The length goes out as a signed 32-bit word, so anything larger is refused before anything
    // is written.
    if (length > static_cast<uint64_t>(INT32_MAX)) {
        BOOST_THROW_EXCEPTION(std::runtime_error("The payload is too big."));
    }
    std::vector<unsigned char> record;
    record.reserve(static_cast<size_t>(length));
    AppendInt32(record, static_cast<int32_t>(length));
    AppendInt32(record, static_cast<int32_t>(algorithm_));
    if (algorithm_ != Algorithm::None) {
        AppendInt32(record, static_cast<int32_t>(key_.size()));
        record.insert(record.end(), key_.begin(), key_.end());
        AppendInt32(record, static_cast<int32_t>(iv_.size()));
        record.insert(record.end(), iv_.begin(), iv_.end());
    }
    // The record is assembled in memory and handed to the device in one Write call.
    device.Write(record.data(), record.size());
}

CryptoTransform CryptoTransform::Unmarshal(IoDeviceInterface& device) {
    unsigned char rawLength[4];
    device.ReadExactly(rawLength, sizeof rawLength);
    const int32_t length = DecodeInt32(rawLength);
    // The length counts its own four bytes, so a value below 4 cannot describe a record.
    if (length < 4) {
        BOOST_THROW_EXCEPTION(std::runtime_error("The data size is invalid."));
    }

    // The rest of the record is taken off the device as far as the device has it; the length is
    // the peer's word, so the storage grows with the bytes that really arrive.
    std::vector<unsigned char> record;
    // For example, a 64-byte AES-256 record leaves 60 bytes to read after the length word.
    size_t remaining = static_cast<size_t>(length) - 4;
    constexpr size_t kChunk = 64 * 1024;
    while (remaining > 0) {
        const size_t want = std::min(remaining, kChunk);
        const size_t offset = record.size();
        record.resize(offset + want);
        const size_t got = device.Read(record.data() + offset, want);
        record.resize(offset + got);
        // A zero-byte read stops the loop early. Any field beyond the bytes that arrived then
        // fails when RecordReader reaches it.
        if (got == 0) {
            break;
        }
        remaining -= got;
    }

    RecordReader reader(record);
    const auto algorithm = static_cast<Algorithm>(reader.ReadInt32());
    // For None, any bytes after the algorithm word are ignored.
    if (algorithm == Algorithm::None) {
        return CryptoTransform(Algorithm::None, {}, {});
    }
    const int32_t keyLength = reader.ReadInt32();
    // Sizes are only checked to be positive here. Whether they suit the algorithm is left to the
    // constructor, so the same errors as a local construction apply.
    if (keyLength <= 0) {
        BOOST_THROW_EXCEPTION(std::runtime_error("The key size is invalid."));
    }
    auto key = reader.ReadVector(static_cast<size_t>(keyLength));
    const int32_t ivLength = reader.ReadInt32();
    if (ivLength <= 0) {
        BOOST_THROW_EXCEPTION(std::runtime_error("The initialization vector size is invalid."));
    }
    auto iv = reader.ReadVector(static_cast<size_t>(ivLength));
    return CryptoTransform(algorithm, std::move(key), std::move(iv));
}

void CryptoTransform::RandomBytes(void* data, size_t count) {
    // RAND_bytes takes an int count: fill larger areas in pieces rather than narrowing.
    auto* out = static_cast<unsigned char*>(data);
    while (count > 0) {
        const size_t piece = std::min(count, static_cast<size_t>(INT_MAX));
        if (RAND_bytes(out, static_cast<int>(piece)) != 1) {
            const auto code = static_cast<int>(ERR_get_error());
            BOOST_THROW_EXCEPTION(boost::system::system_error(code, boost::system::system_category()));
        }
        out += piece;
        count -= piece;
    }
}

std::string_view ToString(CryptoTransform::Algorithm algorithm) {
    switch (algorithm) {
        case CryptoTransform::Algorithm::None:
            return "None";
        case CryptoTransform::Algorithm::Aes:
            return "Aes";
        case CryptoTransform::Algorithm::Des:
            return "Des";
        case CryptoTransform::Algorithm::Rc2:
            return "Rc2";
        case CryptoTransform::Algorithm::TripleDes:
            return "TripleDes";
    }
    return "Unknown";
}

// Only the sizes are printed, so the key and IV bytes never appear in this text.
std::string ToString(const CryptoTransform& transform) {
    return "algo=" + std::string(ToString(transform.GetAlgorithm())) +
           ", key_size=" + std::to_string(transform.GetKey().size()) +
           ", iv_size=" + std::to_string(transform.GetIv().size());
}

}  // namespace kcx

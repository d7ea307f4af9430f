/*
 * Groups helpers for waiting, retrying, crypto, encoding and lookups. TimedLoop polls a predicate
 * against a microsecond budget, and RetryingCall runs a RetryableOperation a set number of times,
 * keeping the last exception for ThrowIfFailed. The crypto part holds OpenSSL objects in
 * unique_ptr owners, makes 2048-bit RSA keys in PKCS #1 PEM, encrypts with PKCS #1 v1.5 padding
 * and carries ciphertext as single-line Base64. Its failures are logged with the OpenSSL cause and
 * reach callers as one "Encryption error." exception. The rest covers digests, console answers,
 * running "file", and regex lookups that feed Version and Guid parsing.
 */
#include "common/utilities/helpers.h"

#include <openssl/bio.h>
#include <openssl/buffer.h>
#include <openssl/core_names.h>
#include <openssl/decoder.h>
#include <openssl/encoder.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/rsa.h>  // RSA_PKCS1_PADDING and the EVP_PKEY_CTX RSA controls
#include <time.h>

#include <array>
#include <boost/regex.hpp>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <limits>
#include <memory>
#include <regex>
#include <stdexcept>

#include "common/error.h"
#include "common/io/file.h"
#include "common/logger.h"
#include "common/process.h"
#include "common/string.h"
#include "common/utilities/system.h"

namespace common::utilities::helpers {
namespace {

// The log category for every message from this file.
const LogCategory kHelpersCategory("CommonHelpersUtilities");

// Sleeps the whole period, resuming after signal interruptions.
void SleepFor(std::chrono::milliseconds period) {
    // A zero or negative period returns at once, without a system call.
    if (period.count() <= 0) {
        return;
    }
    // Splits the milliseconds into the seconds and nanoseconds nanosleep expects; 1500 ms becomes
    // 1 s and 500000000 ns.
    timespec request{static_cast<time_t>(period.count() / 1000), static_cast<long>((period.count() % 1000) * 1000000)};
    timespec remaining{};
    // On EINTR nanosleep writes the unslept time into remaining, so the loop sleeps only what is
    // left instead of restarting the whole period.
    while (::nanosleep(&request, &remaining) == -1 && errno == EINTR) {
        request = remaining;
    }
}

// ---------------------------------------------------------------------------------------------
// OpenSSL ownership

template <auto Free>
struct OpenSslDeleter {
    // Free is the OpenSSL release function given as a template argument, so each alias below calls
    // the matching free for its type.
    template <typename T>
    void operator()(T* object) const noexcept {
        Free(object);
    }
};

using BioPtr = std::unique_ptr<BIO, OpenSslDeleter<BIO_free_all>>;
using PkeyPtr = std::unique_ptr<EVP_PKEY, OpenSslDeleter<EVP_PKEY_free>>;
using PkeyCtxPtr = std::unique_ptr<EVP_PKEY_CTX, OpenSslDeleter<EVP_PKEY_CTX_free>>;
using BignumPtr = std::unique_ptr<BIGNUM, OpenSslDeleter<BN_free>>;
using EncoderCtxPtr = std::unique_ptr<OSSL_ENCODER_CTX, OpenSslDeleter<OSSL_ENCODER_CTX_free>>;
using DecoderCtxPtr = std::unique_ptr<OSSL_DECODER_CTX, OpenSslDeleter<OSSL_DECODER_CTX_free>>;

constexpr int kRsaKeyBits = 2048;
constexpr unsigned long kRsaPublicExponent = 3;
// The fixed overhead of PKCS #1 v1.5 encryption padding, in bytes.
constexpr std::size_t kPkcs1PaddingSize = 11;

// The cause of a failure goes to the log only; callers see one text. The error queue is
// emptied afterwards so that a later failure on this thread reports its own cause.
#define VELMORA_FAIL_ENCRYPTION(message)                            \
    do {                                                            \
        const std::string openSslError_ = GetOpenSslError();        \
        ERR_clear_error();                                          \
        COMMON_LOG_ERROR(kHelpersCategory, message, openSslError_); \
        COMMON_THROW("Encryption error.");                          \
    } while (false)

// PKCS #1 PEM ("RSA PUBLIC KEY" / "RSA PRIVATE KEY"), unencrypted.
bool WritePkcs1Pem(EVP_PKEY* key, int selection, BIO* bio) {
    // "type-specific" selects the RSA-only structure, which gives the "RSA PUBLIC KEY" and "RSA
    // PRIVATE KEY" labels.
    const EncoderCtxPtr encoder(OSSL_ENCODER_CTX_new_for_pkey(key, selection, "PEM", "type-specific", nullptr));
    // A context can be created with no matching encoder, so the count is checked before encoding.
    return encoder && OSSL_ENCODER_CTX_get_num_encoders(encoder.get()) > 0 &&
           OSSL_ENCODER_to_bio(encoder.get(), bio) == 1;
}

// Everything pending in a memory BIO; empty when nothing could be read.
std::string ReadPending(BIO* bio) {
    // On a memory BIO the pending count is the number of bytes written and not yet read.
    const int pending = static_cast<int>(BIO_pending(bio));
    if (pending <= 0) {
        return {};
    }
    std::string text(static_cast<std::size_t>(pending), '\0');
    const int read = BIO_read(bio, text.data(), pending);
    if (read <= 0) {
        return {};
    }
    // Shrinks the string to what was actually read, in case fewer bytes came back than were
    // pending.
    text.resize(static_cast<std::size_t>(read));
    return text;
}

// Keys come as texts from the caller: an encrypted one fails instead of prompting the terminal
// for a passphrase, as OpenSSL's default would.
int NoPassphrase(char* /*buffer*/, int /*size*/, int /*writing*/, void* /*data*/) { return -1; }

// Only the PKCS #1 form ("RSA PUBLIC KEY"): a key in any other PEM form is refused.
PkeyPtr ReadPkcs1PublicKey(BIO* bio) {
    unsigned char* der = nullptr;
    long size = 0;
    char* label = nullptr;
    // The label restricts reading to "RSA PUBLIC KEY" blocks. der and label are allocated by
    // OpenSSL and released below.
    if (PEM_bytes_read_bio(&der, &size, &label, PEM_STRING_RSA_PUBLIC, bio, NoPassphrase, nullptr) != 1) {
        return {};
    }
    // d2i functions advance the pointer they are given, so a copy is passed and der keeps the
    // start for OPENSSL_free.
    const unsigned char* cursor = der;
    PkeyPtr key(d2i_PublicKey(EVP_PKEY_RSA, nullptr, &cursor, size));
    OPENSSL_free(der);
    OPENSSL_free(label);
    return key;
}

// Any PEM form of an RSA private key, unencrypted.
PkeyPtr ReadRsaPrivateKey(BIO* bio) {
    EVP_PKEY* key = nullptr;
    const DecoderCtxPtr decoder(
        OSSL_DECODER_CTX_new_for_pkey(&key, "PEM", nullptr, "RSA", OSSL_KEYMGMT_SELECT_PRIVATE_KEY, nullptr, nullptr));
    if (!decoder || OSSL_DECODER_CTX_get_num_decoders(decoder.get()) == 0 ||
        OSSL_DECODER_CTX_set_pem_password_cb(decoder.get(), NoPassphrase, nullptr) != 1 ||
        OSSL_DECODER_from_bio(decoder.get(), bio) != 1) {
        // key may or may not have been set when a step fails. EVP_PKEY_free accepts null, so both
        // cases are released.
        EVP_PKEY_free(key);
        return {};
    }
    PkeyPtr owned(key);
    // The algorithm is checked again, so a non-RSA key never reaches the RSA padding calls.
    if (!owned || !EVP_PKEY_is_a(owned.get(), "RSA")) {
        return {};
    }
    return owned;
}

BioPtr NewReadOnlyBio(std::string_view text) {
    // BIO_new_mem_buf takes an int length, so a larger text yields a null BIO, which callers
    // report as a BIO error.
    if (text.size() > static_cast<std::size_t>(INT_MAX)) {
        return {};
    }
    // An empty view may have no data pointer, which OpenSSL refuses.
    static const char kEmpty[] = "";
    // The memory BIO reads the caller's buffer in place, so the text must outlive the BIO.
    return BioPtr(BIO_new_mem_buf(text.empty() ? kEmpty : text.data(), static_cast<int>(text.size())));
}

std::size_t Pkcs1PlaintextLimit(EVP_PKEY* key) {
    const int size = EVP_PKEY_get_size(key);
    // Key size in bytes minus 11: a 256-byte key allows 245 bytes of plaintext, and a key no
    // larger than the padding allows none.
    return size > static_cast<int>(kPkcs1PaddingSize) ? static_cast<std::size_t>(size) - kPkcs1PaddingSize : 0;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Waiting, looping and retrying

bool TimedLoop(const std::function<bool()>& predicate, LoopMode mode, std::chrono::milliseconds timeout,
               const std::function<void()>& waitStep) {
    // Keeps milliseconds x 1000 inside int64_t.
    constexpr int64_t kMaxMilliseconds = std::numeric_limits<int64_t>::max() / 1000;
    const int64_t milliseconds = timeout.count();
    int64_t budgetUs = 0;
    // A timeout beyond the limit is clamped instead of overflowing, and the clamp is traced.
    if (milliseconds > kMaxMilliseconds) {
        COMMON_LOG_TRACE(kHelpersCategory, "microseconds overloading, ms: {}", milliseconds);
        budgetUs = kMaxMilliseconds * 1000;
    } else if (milliseconds < -kMaxMilliseconds) {
        COMMON_LOG_TRACE(kHelpersCategory, "microseconds overloading, ms: {}", milliseconds);
        budgetUs = -kMaxMilliseconds * 1000;
    } else {
        budgetUs = milliseconds * 1000;
    }

    // The loop returns onTrue when the predicate fires and the opposite when time runs out, so
    // UntilTrue gives true on success and false on timeout.
    const bool onTrue = mode == LoopMode::UntilTrue;
    for (;;) {
        // The clock starts before the predicate, so time spent in the predicate counts against the
        // budget as well as the wait step.
        const auto start = std::chrono::steady_clock::now();
        // The predicate runs at least once, even with a zero or negative timeout.
        if (predicate()) {
            return onTrue;
        }
        waitStep();
        const int64_t elapsedUs =
            std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now() - start).count() /
            1000;
        // Compared before subtracting: a budget near the negative limit must not overflow.
        if (elapsedUs >= budgetUs) {
            return !onTrue;
        }
        // Each round's duration is taken from the budget. With a 10 ms timeout and 1 ms sleeps,
        // about ten rounds run before the timeout return.
        budgetUs -= elapsedUs;
    }
}

bool TimedLoop(const std::function<bool()>& predicate, LoopMode mode, std::chrono::milliseconds timeout,
               std::chrono::milliseconds period) {
    // SleepFor ignores periods of zero or less, so such a period makes the loop poll without
    // pausing.
    return TimedLoop(predicate, mode, timeout, std::function<void()>([period] { SleepFor(period); }));
}

bool TimedLoop(const std::function<bool()>& predicate, LoopMode mode, std::chrono::milliseconds timeout) {
    return TimedLoop(predicate, mode, timeout, std::chrono::milliseconds(1));
}

std::function<void()> SpinWaitFunc() {
    // The SpinWait lives inside the returned callable, so repeated calls on one function object
    // advance one spin state. Copies of the function carry their own copy of that state.
    return [state = concurrent::SpinWait{}]() mutable { state.SpinOnce(); };
}

void RetryableOperation::ThrowIfFailed() const {
    // Does nothing when no captured exception is stored.
    if (lastException) {
        boost::rethrow_exception(lastException);
    }
}

std::string GetExceptionMessage(const boost::exception_ptr& exception) {
    if (!exception) {
        return {};
    }
    try {
        // Only std::exception types are turned into text; an exception of any other type
        // propagates to the caller.
        boost::rethrow_exception(exception);
    } catch (const std::exception& caught) {
        return caught.what();
    }
}

bool RetryingCall(RetryableOperation& operation, int attempts, std::chrono::milliseconds delay) {
    // With attempts of zero or less the body never runs, and the call falls through to the failure
    // log.
    for (int attempt = 1; attempt <= attempts; ++attempt) {
        COMMON_LOG_INFO(kHelpersCategory, "Perform ({}/{}) {}...", attempt, attempts, operation.name);
        bool succeeded = false;
        try {
            // call takes precedence over action. A call returning false is a failed attempt with
            // no exception, and an operation with neither set always fails.
            if (operation.call) {
                succeeded = operation.call();
            } else if (operation.action) {
                operation.action();
                succeeded = true;
            }
        } catch (const std::exception& caught) {
            COMMON_LOG_CURRENT_EXCEPTION(kHelpersCategory, log_level::kError, operation.name);
            // Each failure replaces the stored message and exception. Exceptions not derived from
            // std::exception are not caught and leave the loop.
            operation.lastError = caught.what();
            operation.lastException = GetCurrentException();
        }
        if (succeeded) {
            COMMON_LOG_INFO(kHelpersCategory, "Completed: {}", operation.name);
            return true;
        }
        // No sleep follows the final attempt.
        if (attempt == attempts) {
            break;
        }
        // The delay is logged in whole seconds, so delays under one second log as 0.
        COMMON_LOG_INFO(kHelpersCategory, "Retry ({}/{}), sleep for {} sec...", attempt, attempts - 1,
                        delay.count() / 1000);
        SleepFor(delay);
    }
    // Also reached without any attempt: no attempt is no success.
    COMMON_LOG_ERROR(kHelpersCategory, "Failed: {}. Attempts are over", operation.name);
    return false;
}

// ---------------------------------------------------------------------------------------------
// Crypto and encoding

std::string GetOpenSslError() {
    // Takes the oldest entry off this thread's OpenSSL error queue and formats it within the fixed
    // buffer.
    std::array<char, 1024> buffer{};
    ERR_error_string_n(ERR_get_error(), buffer.data(), buffer.size());
    return std::string(buffer.data());
}

std::pair<std::string, std::string> GenerateRsaKeys() {
    // Clears errors left by earlier calls so that a failure here logs its own cause.
    ERR_clear_error();
    PkeyPtr key;
    try {
        const PkeyCtxPtr context(EVP_PKEY_CTX_new_from_name(nullptr, "RSA", nullptr));
        const BignumPtr exponent(BN_new());
        EVP_PKEY* generated = nullptr;
        // Each step runs only if the one before it succeeded, and the first failure leaves key
        // null.
        if (context && exponent && BN_set_word(exponent.get(), kRsaPublicExponent) == 1 &&
            EVP_PKEY_keygen_init(context.get()) > 0 &&
            EVP_PKEY_CTX_set_rsa_keygen_bits(context.get(), kRsaKeyBits) > 0 &&
            EVP_PKEY_CTX_set1_rsa_keygen_pubexp(context.get(), exponent.get()) > 0 &&
            EVP_PKEY_generate(context.get(), &generated) > 0) {
            key.reset(generated);
        }
    } catch (const std::exception&) {
        // Any exception during generation takes the same failure path as an OpenSSL error.
        key.reset();
    }
    if (!key) {
        VELMORA_FAIL_ENCRYPTION("Generate RSA keys error: {}");
    }

    const BioPtr publicBio(BIO_new(BIO_s_mem()));
    if (!publicBio) {
        VELMORA_FAIL_ENCRYPTION("Create BIO error: {}");
    }
    if (!WritePkcs1Pem(key.get(), OSSL_KEYMGMT_SELECT_PUBLIC_KEY, publicBio.get())) {
        VELMORA_FAIL_ENCRYPTION("Write RSA public key to BIO error: {}");
    }
    std::string publicKey = ReadPending(publicBio.get());
    if (publicKey.empty()) {
        VELMORA_FAIL_ENCRYPTION("Read RSA public key from BIO error: {}");
    }

    const BioPtr privateBio(BIO_new(BIO_s_mem()));
    if (!privateBio) {
        VELMORA_FAIL_ENCRYPTION("Create BIO error: {}");
    }
    // The keypair selection writes the private form, labelled "RSA PRIVATE KEY".
    if (!WritePkcs1Pem(key.get(), OSSL_KEYMGMT_SELECT_KEYPAIR, privateBio.get())) {
        VELMORA_FAIL_ENCRYPTION("Write RSA private key to BIO error: {}");
    }
    std::string privateKey = ReadPending(privateBio.get());
    if (privateKey.empty()) {
        VELMORA_FAIL_ENCRYPTION("Read RSA private key from BIO error: {}");
    }
    // The pair holds the private key first and the public key second.
    return {std::move(privateKey), std::move(publicKey)};
}

std::string RsaEncrypt(std::string_view data, std::string_view publicKey) {
    ERR_clear_error();
    const BioPtr bio = NewReadOnlyBio(publicKey);
    if (!bio) {
        VELMORA_FAIL_ENCRYPTION("Create BIO error: {}");
    }
    // Only PKCS #1 public keys, the form GenerateRsaKeys writes, are accepted.
    const PkeyPtr key = ReadPkcs1PublicKey(bio.get());
    if (!key) {
        VELMORA_FAIL_ENCRYPTION("Load public RSA key error: {}");
    }
    // 245 bytes for the 2048-bit keys this library makes.
    if (data.size() > Pkcs1PlaintextLimit(key.get())) {
        // Oversized input throws its own message instead of "Encryption error." and logs nothing.
        COMMON_THROW("Failed to encrypt the data. Input parameter is too long.");
    }

    const PkeyCtxPtr context(EVP_PKEY_CTX_new_from_pkey(nullptr, key.get(), nullptr));
    const auto* plain = reinterpret_cast<const unsigned char*>(data.data());
    std::size_t size = 0;
    // The first EVP_PKEY_encrypt call, with a null output, only reports the ciphertext size.
    if (!context || EVP_PKEY_encrypt_init(context.get()) <= 0 ||
        EVP_PKEY_CTX_set_rsa_padding(context.get(), RSA_PKCS1_PADDING) <= 0 ||
        EVP_PKEY_encrypt(context.get(), nullptr, &size, plain, data.size()) <= 0) {
        VELMORA_FAIL_ENCRYPTION("Encrypt error: {}");
    }
    std::vector<unsigned char> encrypted(size);
    if (EVP_PKEY_encrypt(context.get(), encrypted.data(), &size, plain, data.size()) <= 0) {
        VELMORA_FAIL_ENCRYPTION("Encrypt error: {}");
    }
    // The ciphertext is returned as single-line Base64, the form RsaDecrypt decodes.
    return BytesToBase64String(encrypted.data(), size);
}

std::string RsaDecrypt(std::string_view cipher, std::string_view privateKey) {
    ERR_clear_error();
    const BioPtr bio = NewReadOnlyBio(privateKey);
    if (!bio) {
        VELMORA_FAIL_ENCRYPTION("Create BIO error: {}");
    }
    // Accepts any unencrypted PEM RSA private key, including the PKCS #1 form GenerateRsaKeys
    // writes.
    const PkeyPtr key = ReadRsaPrivateKey(bio.get());
    if (!key) {
        VELMORA_FAIL_ENCRYPTION("Load private RSA key error: {}");
    }
    // Malformed Base64 throws here, before any decryption.
    const std::vector<unsigned char> encrypted = Base64StringToBytes(cipher);

    // The output is sized from the key (OpenSSL reports the bound), so keys larger than
    // 2048 bits cannot overrun it.
    const PkeyCtxPtr context(EVP_PKEY_CTX_new_from_pkey(nullptr, key.get(), nullptr));
    std::size_t size = 0;
    if (!context || EVP_PKEY_decrypt_init(context.get()) <= 0 ||
        EVP_PKEY_CTX_set_rsa_padding(context.get(), RSA_PKCS1_PADDING) <= 0 ||
        EVP_PKEY_decrypt(context.get(), nullptr, &size, encrypted.data(), encrypted.size()) <= 0) {
        VELMORA_FAIL_ENCRYPTION("Decrypt error: {}");
    }
    std::string plain(size, '\0');
    if (EVP_PKEY_decrypt(context.get(), reinterpret_cast<unsigned char*>(plain.data()), &size, encrypted.data(),
                         encrypted.size()) <= 0) {
        VELMORA_FAIL_ENCRYPTION("Decrypt error: {}");
    }
    // The padding has been removed, so the plaintext is shorter than the bound reported by the
    // first call.
    plain.resize(size);
    return plain;
}

std::string BytesToBase64String(const unsigned char* data, uint64_t size) {
    ERR_clear_error();
    const BioPtr base64(BIO_new(BIO_f_base64()));
    if (!base64) {
        VELMORA_FAIL_ENCRYPTION("Create base64 BIO error: {}");
    }
    // This is a raw pointer because, once pushed, the memory BIO is owned and freed by the base64
    // BIO's chain.
    BIO* memory = BIO_new(BIO_s_mem());
    if (!memory) {
        VELMORA_FAIL_ENCRYPTION("Append memory BIO to base64 BIO error: {}");
    }
    BIO_push(base64.get(), memory);  // the chain is freed as a whole
    // Output goes on one line with no line breaks, which Base64StringToBytes requires.
    BIO_set_flags(base64.get(), BIO_FLAGS_BASE64_NO_NL);

    // BIO_write counts in int: larger buffers go in pieces rather than being cut.
    constexpr uint64_t kChunk = 1U << 30;
    for (uint64_t written = 0; written < size;) {
        // Each write is at most 1 GiB, which fits in int.
        const int chunk = static_cast<int>(std::min(size - written, kChunk));
        if (BIO_write(base64.get(), data + written, chunk) != chunk) {
            VELMORA_FAIL_ENCRYPTION("Writing data BIO error: {}");
        }
        written += static_cast<uint64_t>(chunk);
    }
    // The flush writes the final partial group and its '=' padding.
    if (BIO_flush(base64.get()) <= 0) {
        VELMORA_FAIL_ENCRYPTION("BIO flush error: {}");
    }
    BUF_MEM* buffer = nullptr;
    // The query on the base64 BIO passes down the chain to the memory BIO, which holds the encoded
    // text.
    BIO_get_mem_ptr(base64.get(), &buffer);
    // Empty input gives an empty string.
    if (buffer == nullptr || buffer->length == 0) {
        return {};
    }
    return std::string(buffer->data, buffer->length);
}

std::vector<unsigned char> Base64StringToBytes(std::string_view text) {
    ERR_clear_error();
    // One line of Base64 decodes to exactly this many bytes; anything else is refused.
    int64_t expected = 0;
    if (text.size() >= 2) {
        const int64_t padding = text.ends_with("==") ? 2 : (text.ends_with('=') ? 1 : 0);
        // Every four characters decode to three bytes, less the padding: "QUJD" expects 3 bytes
        // and "QUI=" expects 2. For lengths that are not a multiple of four the division rounds
        // down.
        expected = static_cast<int64_t>(3 * static_cast<uint64_t>(text.size()) / 4) - padding;
    }
    if (expected < 0) {
        // Padding alone ("=="): nothing to decode, and no size to check against.
        VELMORA_FAIL_ENCRYPTION("Writing data BIO error: {}");
    }
    // An empty or one-character text decodes to nothing without reaching OpenSSL.
    if (expected == 0) {
        return {};
    }

    const BioPtr base64(BIO_new(BIO_f_base64()));
    if (!base64) {
        VELMORA_FAIL_ENCRYPTION("Create base64 BIO error: {}");
    }
    BioPtr memory = NewReadOnlyBio(text);
    if (!memory) {
        VELMORA_FAIL_ENCRYPTION("Append memory BIO to base64 BIO error: {}");
    }
    // Ownership of the memory BIO passes to the base64 chain, which frees it with the chain.
    BIO_push(base64.get(), memory.release());
    BIO_set_flags(base64.get(), BIO_FLAGS_BASE64_NO_NL);

    std::vector<unsigned char> bytes(static_cast<std::size_t>(expected));
    std::size_t total = 0;
    // BIO_read may return fewer bytes than asked for, so reading repeats until the expected count
    // is reached or the data ends.
    while (total < bytes.size()) {
        const int wanted = static_cast<int>(std::min<std::size_t>(bytes.size() - total, INT_MAX));
        const int read = BIO_read(base64.get(), bytes.data() + total, wanted);
        if (read <= 0) {
            break;
        }
        total += static_cast<std::size_t>(read);
    }
    // A short read means invalid characters or a length that does not match the padding. It throws
    // like the other failures.
    if (total != bytes.size()) {
        VELMORA_FAIL_ENCRYPTION("Writing data BIO error: {}");
    }
    return bytes;
}

std::string BytesToHexString(const unsigned char* data, uint64_t size) {
    // The digits are uppercase, unlike Guid::ToString.
    static constexpr char kDigits[] = "0123456789ABCDEF";
    std::string text;
    text.reserve(static_cast<std::size_t>(size) * 2);
    for (uint64_t i = 0; i < size; ++i) {
        text.push_back(kDigits[data[i] >> 4]);
        text.push_back(kDigits[data[i] & 0x0F]);
    }
    return text;
}

namespace {

std::string Digest(const EVP_MD* algorithm, const unsigned char* data, uint64_t size) {
    // EVP_MAX_MD_SIZE holds any digest, and length receives the actual size: 16 bytes for MD5 and
    // 32 for SHA-256, which give 32 and 64 hex characters.
    std::array<unsigned char, EVP_MAX_MD_SIZE> digest{};
    unsigned int length = 0;
    if (algorithm == nullptr ||
        EVP_Digest(data, static_cast<std::size_t>(size), digest.data(), &length, algorithm, nullptr) != 1) {
        VELMORA_FAIL_ENCRYPTION("Compute digest error: {}");
    }
    return BytesToHexString(digest.data(), length);
}

}  // namespace

std::string GetMd5Hash(const unsigned char* data, uint64_t size) { return Digest(EVP_md5(), data, size); }

std::string GetFileMd5Hash(std::string_view path) {
    // The whole file is read into memory before hashing.
    const std::string content = io::file::ReadAllText(path);
    return GetMd5Hash(reinterpret_cast<const unsigned char*>(content.data()), content.size());
}

std::string GetSha256Hash(const unsigned char* data, uint64_t size) { return Digest(EVP_sha256(), data, size); }

std::string GetFileSha256Hash(std::string_view path) {
    const std::string content = io::file::ReadAllText(path);
    return GetSha256Hash(reinterpret_cast<const unsigned char*>(content.data()), content.size());
}

#undef VELMORA_FAIL_ENCRYPTION

// ---------------------------------------------------------------------------------------------
// Miscellaneous

void FixDefaultLocale() {
    // Only the environment changes. It affects later lookups that read LC_ALL, such as child
    // processes started afterwards, not a locale already set in this process.
    if (::setenv("LC_ALL", "C", 1) != 0) {
        COMMON_LOG_ERROR(kHelpersCategory, "Set LC_ALL failed: {}", std::strerror(errno));
    }
}

bool InputYesOrNot(std::string_view prompt) {
    // The prompt is printed only after an unrecognized answer, so the caller shows it first.
    // Answers are upper-cased, so "y" and "No" are accepted, but surrounding spaces are not
    // trimmed.
    for (;;) {
        std::string line;
        if (!std::getline(std::cin, line)) {
            // End of input ends the question with an exception rather than looping forever.
            COMMON_THROW("The operation was cancelled.");
        }
        const std::string answer = string::ToUpper(std::move(line));
        if (answer == "Y" || answer == "YES") {
            return true;
        }
        if (answer == "N" || answer == "NO") {
            return false;
        }
        COMMON_LOG_INFO(kHelpersCategory, "User input: {}", answer);
        if (!prompt.empty()) {
            std::cout << prompt << std::endl;
        }
    }
}

std::string GetExecutableType(std::string_view path) {
    using namespace std::chrono_literals;
    // Without the "file" command the type is reported as empty.
    if (!system::IsCommandAvailable("file")) {
        return {};
    }
    try {
        const Process file("file", log_level::kInfo);
        // "--" keeps a path that begins with "-" from being read as an option.
        const auto instance = file.Start({"--", std::string(path)});
        // A run that does not finish within five seconds is terminated, and its output is only
        // logged.
        const bool ended = instance->WaitFor(5000ms);
        if (!ended) {
            instance->Terminate();
        }
        std::string text = instance->ReadToEnd(5000ms).first;
        // Trimming and dropping newlines make the output one line.
        text = string::Replace(string::Trim(std::move(text)), "\n", "");
        if (ended && !text.empty()) {
            // "file" writes "<path>: <description>".
            const std::string description = text.substr(path.size() + 2);
            return description.substr(0, description.find(','));
        }
        COMMON_LOG_ERROR(kHelpersCategory, "Cannot read 'file' result: {}", text);
    } catch (const std::exception&) {
        COMMON_LOG_CURRENT_EXCEPTION(kHelpersCategory, log_level::kError, "");
    }
    return {};
}

std::string WildcardToRegex(std::string_view pattern) {
    // The backslash comes first so that the backslashes added for the other characters are not
    // escaped again.
    static const std::array<std::string, 12> kSpecial = {"\\", ".", "^", "$", "[", "]", "+", "{", "}", "|", ")", "("};
    std::string regex(pattern);
    for (const auto& special : kSpecial) {
        regex = string::Replace(std::move(regex), special, "\\" + special);
    }
    // The wildcards are converted after escaping so the inserted "." stays unescaped: "a.b*?"
    // becomes "a\.b.*.".
    regex = string::Replace(std::move(regex), "*", ".*");
    return string::Replace(std::move(regex), "?", ".");
}

namespace {

std::optional<std::string> FindNamedGroup(const std::string& pattern, const std::string& text, std::string_view group,
                                          bool wholeText) {
    // The pattern is compiled on every call, and boost::regex throws on invalid syntax.
    const boost::regex expression(pattern);
    boost::smatch match;
    // With wholeText the pattern must match the entire text; otherwise the first match anywhere is
    // used.
    const bool found =
        wholeText ? boost::regex_match(text, match, expression) : boost::regex_search(text, match, expression);
    if (!found) {
        return std::nullopt;
    }
    const auto& submatch = match[std::string(group)];
    // A group that did not take part in the match gives an empty string. nullopt means there was
    // no match at all.
    return submatch.matched ? submatch.str() : std::string();
}

}  // namespace

std::optional<std::string> RegexMatchGroup(const std::string& pattern, const std::string& text,
                                           std::string_view group) {
    return FindNamedGroup(pattern, text, group, true);
}

std::optional<std::string> RegexSearchGroup(const std::string& pattern, const std::string& text,
                                            std::string_view group) {
    return FindNamedGroup(pattern, text, group, false);
}

std::optional<types::Version> FindVersion(const std::string& text) {
    // Takes the first run of two to four dot-separated numbers; "tool 1.2.3 (build 7)" yields
    // 1.2.3.0. A part too large for 32 bits makes TryParse fail, and the result is then empty.
    const auto found = RegexSearchGroup(R"((?<version>(\d+\.){1,3}\d+))", text, "version");
    return found ? types::Version::TryParse(*found) : std::nullopt;
}

std::optional<types::Guid> FindGuid(const std::string& text) {
    // Only the dashed form is searched for, so a braced identifier in the text is found by its
    // dashed core.
    const auto found = RegexSearchGroup(
        "(?<guid>[a-fA-F0-9]{8}-[a-fA-F0-9]{4}-[a-fA-F0-9]{4}-[a-fA-F0-9]{4}-[a-fA-F0-9]{12})", text, "guid");
    return found ? types::Guid::TryParse(*found) : std::nullopt;
}

std::vector<std::string> GetRegexGroups(std::string_view pattern, const std::string& text) {
    // This uses std::regex with ECMAScript syntax, unlike the named-group helpers above, which use
    // boost.
    const std::regex expression(pattern.begin(), pattern.end(), std::regex::ECMAScript);
    std::smatch match;
    std::vector<std::string> groups;
    // No match yields an empty vector. On a match, element 0 is the whole match and group n is at
    // index n.
    if (!std::regex_search(text, match, expression)) {
        return groups;
    }
    groups.reserve(match.size());
    for (const auto& submatch : match) {
        groups.push_back(submatch.matched ? submatch.str() : std::string());
    }
    return groups;
}

std::optional<std::string> FindRegexGroup(std::string_view pattern, const std::string& text, uint64_t index) {
    auto groups = GetRegexGroups(pattern, text);
    // An unmatched or empty group is reported the same way as an index out of range.
    if (index >= groups.size() || groups[index].empty()) {
        return std::nullopt;
    }
    return std::move(groups[index]);
}

std::vector<int> MakeRange(int first, int end) {
    std::vector<int> range;
    // The range is half-open: MakeRange(2, 5) gives 2, 3, 4, and an end not above first gives an
    // empty vector.
    if (end <= first) {
        return range;
    }
    // The difference is taken in int64_t, so a range spanning most of int does not overflow.
    range.reserve(static_cast<std::size_t>(static_cast<int64_t>(end) - first));
    for (int value = first; value < end; ++value) {
        range.push_back(value);
    }
    return range;
}

void __ThrowCopyWrapperMessage(std::string_view file, int line, std::string_view typeName) {
    // Always throws; the location is logged only when a file name is given.
    if (!file.empty()) {
        COMMON_LOG_ERROR(kHelpersCategory, "Copy value of type: {}, wrapped at {}:{}", typeName, file, line);
    }
    COMMON_THROW("Failed to copy the type value: {}. Please contact the technical support team for assistance.",
                 typeName);
}

}  // namespace common::utilities::helpers

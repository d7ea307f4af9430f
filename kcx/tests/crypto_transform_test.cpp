/*
 * Tests CryptoTransform end to end: the pass-through None algorithm, encrypt/decrypt round trips
 * for each cipher and key size, AES known answers, refusal of bad parameters at construction,
 * failed decryption, the marshalled record and its refusals, random bytes and algorithm names.
 * Sequence and MakeBuffer build deterministic byte runs and buffers that every test hands to a
 * transform, with different start values so keys, IVs and content differ from one another. The
 * round-trip cases also check that encryption keeps the buffer's position and start offset, so
 * head room reserved in front of the content survives both directions.
 */
#include <kcx/crypto_transform.h>

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include <kcx/exceptions.h>
#include <kcx/resizable_buffer.h>
#include "support/bytes.h"
#include "support/endpoint_bytes.h"

namespace kcx {
namespace {

using endpoint_testing::Bytes;
using endpoint_testing::ContentBytes;
using endpoint_testing::HexBytes;
using testing::ThrownText;
using Algorithm = CryptoTransform::Algorithm;

// Builds `count` bytes stepping by 7 from `start`, for example Sequence(3, 2) is 2, 9, 16; the
// cast keeps only the low eight bits, so with start 0 the byte at i = 37 is 259 mod 256 = 3.
Bytes Sequence(size_t count, unsigned char start = 0) {
    Bytes out(count);
    for (size_t i = 0; i < count; ++i) {
        out[i] = static_cast<unsigned char>(start + i * 7);
    }
    return out;
}

// The buffer is sized to the content and reserves `headRoom` bytes before its start offset; an
// empty vector's data() may be null, so the write is skipped for empty content.
ResizableBuffer MakeBuffer(const Bytes& content, size_t headRoom = 0) {
    ResizableBuffer buffer(content.size(), headRoom);
    if (!content.empty()) {
        buffer.Write(content.data(), content.size());
    }
    return buffer;
}

// Key and IV sizes of 3 and 5 are accepted here although every real cipher case refuses such
// sizes, so None checks neither; sizes 0, 1 and 100 cover empty, short and multi-block content.
TEST(CryptoTransformNone, LeavesContentAndPositionUntouched) {
    CryptoTransform transform(Algorithm::None, Sequence(3), Sequence(5));
    for (size_t size : {0, 1, 100}) {
        ResizableBuffer buffer = MakeBuffer(Sequence(size));
        const size_t position = buffer.GetPosition();
        transform.Encrypt(buffer);
        EXPECT_EQ(ContentBytes(buffer), Sequence(size));
        EXPECT_EQ(buffer.GetPosition(), position);
        transform.Decrypt(buffer);
        EXPECT_EQ(ContentBytes(buffer), Sequence(size));
        EXPECT_EQ(buffer.GetPosition(), position);
    }
}

// Even with a 16-byte key and IV supplied, the None record is only eight bytes long, so neither
// the key nor the IV is written for it.
TEST(CryptoTransformNone, MarshalsToEightBytes) {
    CryptoTransform transform(Algorithm::None, Sequence(16), Sequence(16));
    ResizableBuffer out;
    transform.Marshal(out);
    EXPECT_EQ(ContentBytes(out), HexBytes("0800000000000000"));
}

// One cipher configuration: `name` labels the generated test, and `blockSize` drives both the
// chosen content sizes and the expected padded size.
struct CipherCase {
    const char* name;
    Algorithm algorithm;
    size_t keySize;
    size_t ivSize;
    size_t blockSize;
};

class CryptoTransformRoundTrip : public ::testing::TestWithParam<CipherCase> {};

TEST_P(CryptoTransformRoundTrip, PadsToWholeBlocksAndRestoresContent) {
    const CipherCase& c = GetParam();
    CryptoTransform transform(c.algorithm, Sequence(c.keySize, 1), Sequence(c.ivSize, 2));
    // Sizes cover empty, one short of a block, exactly one block, one over, and a large unaligned
    // count; for AES, 15 gives (0 + 1) * 16 = 16, 16 gives (1 + 1) * 16 = 32, and 1000 gives (62 +
    // 1) * 16 = 1008; for an 8-byte block, 1000 gives (125 + 1) * 8 = 1008.
    for (size_t size : {size_t{0}, c.blockSize - 1, c.blockSize, c.blockSize + 1, size_t{1000}}) {
        SCOPED_TRACE(size);
        // 128 bytes of head room let the test confirm that the start offset stays at 128 after
        // both encryption and decryption.
        ResizableBuffer buffer = MakeBuffer(Sequence(size, 3), 128);
        transform.Encrypt(buffer);
        // PKCS #7: up to the next whole block, a full block more when already aligned.
        EXPECT_EQ(buffer.GetSize(), (size / c.blockSize + 1) * c.blockSize);
        EXPECT_EQ(buffer.GetPosition(), 0u);
        EXPECT_EQ(buffer.GetStartOffset(), 128u);
        // For size 0 the ciphertext is one whole block of padding, which differs from the empty
        // plaintext.
        EXPECT_NE(ContentBytes(buffer), Sequence(size, 3));
        transform.Decrypt(buffer);
        EXPECT_EQ(ContentBytes(buffer), Sequence(size, 3));
        EXPECT_EQ(buffer.GetPosition(), 0u);
        EXPECT_EQ(buffer.GetStartOffset(), 128u);
    }
}

// Triple DES is exercised with both 16- and 24-byte keys; the lambda turns each case's name into
// the generated test's suffix.
INSTANTIATE_TEST_SUITE_P(Ciphers, CryptoTransformRoundTrip,
                         ::testing::Values(CipherCase{"Aes128", Algorithm::Aes, 16, 16, 16},
                                           CipherCase{"Aes192", Algorithm::Aes, 24, 16, 16},
                                           CipherCase{"Aes256", Algorithm::Aes, 32, 16, 16},
                                           CipherCase{"TripleDesTwoKeys", Algorithm::TripleDes, 16, 8, 8},
                                           CipherCase{"TripleDesThreeKeys", Algorithm::TripleDes, 24, 8, 8},
                                           CipherCase{"DesLegacy", Algorithm::Des, 8, 8, 8},
                                           CipherCase{"Rc2Legacy", Algorithm::Rc2, 16, 8, 8}),
                         [](const auto& info) { return std::string(info.param.name); });

// Known answers (first block of the CBC example vectors for AES) pin the cipher that each key
// length selects.
struct KnownAnswer {
    const char* name;
    const char* key;
    const char* firstCipherBlock;
};

class CryptoTransformAesKnownAnswer : public ::testing::TestWithParam<KnownAnswer> {};

// The IV and the plaintext block are the same for every case, so only the key length can change
// the first output block, which pins the cipher that each key length selects.
TEST_P(CryptoTransformAesKnownAnswer, EncryptsTheReferenceBlock) {
    const KnownAnswer& c = GetParam();
    CryptoTransform transform(Algorithm::Aes, HexBytes(c.key), HexBytes("000102030405060708090a0b0c0d0e0f"));
    ResizableBuffer buffer = MakeBuffer(HexBytes("6bc1bee22e409f96e93d7e117393172a"));
    transform.Encrypt(buffer);
    // A plaintext of exactly one block gains a whole padding block, giving 16 + 16 = 32 bytes.
    ASSERT_EQ(buffer.GetSize(), 32u);
    // Only the first 16 bytes are compared; the second block encrypts the padding.
    EXPECT_EQ(Bytes(buffer.GetData(), buffer.GetData() + 16), HexBytes(c.firstCipherBlock));
}

INSTANTIATE_TEST_SUITE_P(
    Keys, CryptoTransformAesKnownAnswer,
    ::testing::Values(KnownAnswer{"Aes128", "2b7e151628aed2a6abf7158809cf4f3c", "7649abac8119b246cee98e9b12e9197d"},
                      KnownAnswer{"Aes192", "8e73b0f7da0e6452c810f32b809079e562f8ead2522c6b7b",
                                  "4f021db243bc633d7178183a9fa071e8"},
                      KnownAnswer{"Aes256", "603deb1015ca71be2b73aef0857d77811f352c073b6108d72d9810a30914dff4",
                                  "f58c4c04d6e5f1ba779eabfb5f7bfbd6"}),
    [](const auto& info) { return std::string(info.param.name); });

// `algorithm` is a raw integer so values outside the enumeration can be cast in; the case names
// give the numbering used: 1 Aes, 3 Des, 4 Rc2, 6 TripleDes, with 2, 5 and 7 unassigned.
struct ConstructionCase {
    const char* name;
    int32_t algorithm;
    size_t keySize;
    size_t ivSize;
    const char* error;
};

class CryptoTransformConstruction : public ::testing::TestWithParam<ConstructionCase> {};

TEST_P(CryptoTransformConstruction, RefusesBadParameters) {
    const ConstructionCase& c = GetParam();
    // ThrownText runs the lambda and returns the text of what it throws; the transform is a
    // temporary, because only construction is under test.
    EXPECT_EQ(ThrownText([&] {
                  CryptoTransform(static_cast<Algorithm>(c.algorithm), Sequence(c.keySize), Sequence(c.ivSize));
              }),
              c.error);
}

constexpr const char* kBadAlgorithmOrKey = "The unknown crypto algorithm or invalid key size has been detected.";
constexpr const char* kBadIv = "The initialization vector size is invalid.";

// An unassigned algorithm is reported with the same message as a bad key size, even when its key
// and IV would suit a real cipher; AesNoIv shows that an empty IV is refused for AES.
INSTANTIATE_TEST_SUITE_P(Cases, CryptoTransformConstruction,
                         ::testing::Values(ConstructionCase{"AesKey20", 1, 20, 16, kBadAlgorithmOrKey},
                                           ConstructionCase{"UnassignedAlgorithm2", 2, 16, 16, kBadAlgorithmOrKey},
                                           ConstructionCase{"UnassignedAlgorithm5", 5, 16, 8, kBadAlgorithmOrKey},
                                           ConstructionCase{"UnknownAlgorithm7", 7, 16, 16, kBadAlgorithmOrKey},
                                           ConstructionCase{"TripleDesKey8", 6, 8, 8, kBadAlgorithmOrKey},
                                           ConstructionCase{"Rc2Key8", 4, 8, 8, kBadAlgorithmOrKey},
                                           ConstructionCase{"DesKey16", 3, 16, 8, kBadAlgorithmOrKey},
                                           ConstructionCase{"DesIv16", 3, 8, 16, kBadIv},
                                           ConstructionCase{"AesIv8", 1, 16, 8, kBadIv},
                                           ConstructionCase{"AesNoIv", 1, 32, 0, kBadIv}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(CryptoTransform, FailedDecryptLeavesBufferUnchanged) {
    CryptoTransform transform(Algorithm::Aes, Sequence(16), Sequence(16));
    // Fifteen bytes are not a whole AES block, so finalization fails, and the test then checks
    // that the content is left as it was.
    ResizableBuffer buffer = MakeBuffer(Sequence(15));
    EXPECT_EQ(ThrownText([&] { transform.Decrypt(buffer); }), "Failed to finalize the decrypted data");
    EXPECT_EQ(ContentBytes(buffer), Sequence(15));

    // A wrong key normally breaks the padding.
    ResizableBuffer encrypted = MakeBuffer(Sequence(40));
    transform.Encrypt(encrypted);
    const Bytes ciphertext = ContentBytes(encrypted);
    CryptoTransform other(Algorithm::Aes, Sequence(16, 9), Sequence(16));
    EXPECT_EQ(ThrownText([&] { other.Decrypt(encrypted); }), "Failed to finalize the decrypted data");
    // Even after that failure, the ciphertext must still be intact.
    EXPECT_EQ(ContentBytes(encrypted), ciphertext);
}

TEST(CryptoTransform, MarshalRoundTrip) {
    CryptoTransform transform(Algorithm::TripleDes, Sequence(24, 5), Sequence(8, 6));
    ResizableBuffer record;
    transform.Marshal(record);
    // A 48-byte record is 16 bytes of fixed fields plus the 24-byte key and the 8-byte IV.
    ASSERT_EQ(record.GetSize(), 16u + 24 + 8);
    EXPECT_EQ(Bytes(record.GetData(), record.GetData() + 12), HexBytes("30000000"
                                                                       "06000000"
                                                                       "18000000"));

    // Extra bytes after the record check that Unmarshal stops at the record's end rather than
    // consuming everything that follows.
    record.Write("trailing", 8);  // bytes of the next record stay on the device
    // Reading has to start again at the record's first byte.
    record.SetPosition(0);
    CryptoTransform copy = CryptoTransform::Unmarshal(record);
    EXPECT_EQ(copy.GetAlgorithm(), Algorithm::TripleDes);
    EXPECT_EQ(copy.GetKey(), Sequence(24, 5));
    EXPECT_EQ(copy.GetIv(), Sequence(8, 6));
    // The position stops at 48, just after the IV, and the eight trailing bytes stay unread.
    EXPECT_EQ(record.GetPosition(), 48u);
    // The text form reports only the algorithm and the sizes, never the key or IV bytes.
    EXPECT_EQ(ToString(copy), "algo=TripleDes, key_size=24, iv_size=8");
}

struct UnmarshalCase {
    const char* name;
    const char* recordHex;
    const char* error;
};

class CryptoTransformUnmarshal : public ::testing::TestWithParam<UnmarshalCase> {};

// Each record is rewound before it is read, so Unmarshal sees it from its first byte.
TEST_P(CryptoTransformUnmarshal, RefusesBadRecords) {
    ResizableBuffer record = MakeBuffer(HexBytes(GetParam().recordHex));
    record.SetPosition(0);
    EXPECT_EQ(ThrownText([&] { CryptoTransform::Unmarshal(record); }), GetParam().error);
}

// The cases cover a length shorter than the fixed fields, a length that is negative when read as
// signed, zero key and IV lengths, records cut off before their declared end, and a huge declared
// length backed by only a few bytes, which is reported as a device end.
INSTANTIATE_TEST_SUITE_P(Cases, CryptoTransformUnmarshal,
                         ::testing::Values(UnmarshalCase{"LengthThree", "03000000", "The data size is invalid."},
                                           UnmarshalCase{"NegativeLength", "ffffffff", "The data size is invalid."},
                                           UnmarshalCase{"KeyLengthZero",
                                                         "10000000"
                                                         "01000000"
                                                         "00000000"
                                                         "00000000",
                                                         "The key size is invalid."},
                                           UnmarshalCase{"IvLengthZero",
                                                         "18000000"
                                                         "03000000"
                                                         "08000000"
                                                         "0102030405060708"
                                                         "00000000",
                                                         "The initialization vector size is invalid."},
                                           UnmarshalCase{"CutShort",
                                                         "20000000"
                                                         "01000000"
                                                         "10000000"
                                                         "0102",
                                                         "Unexpected I/O device end"},
                                           UnmarshalCase{"LengthOnly", "0400", "Unexpected I/O device end"},
                                           UnmarshalCase{"HugeLengthFewBytes",
                                                         "ffffff7f"
                                                         "01000000",
                                                         "Unexpected I/O device end"}),
                         [](const auto& info) { return std::string(info.param.name); });

// For None, whatever follows the algorithm field inside the declared length is skipped unparsed,
// yet the position still ends after all 12 bytes of the record.
TEST(CryptoTransform, UnmarshalNoneIgnoresTheRestOfTheRecord) {
    ResizableBuffer record =
        MakeBuffer(HexBytes("0c000000"
                            "00000000"
                            "deadbeef"));
    record.SetPosition(0);
    EXPECT_EQ(CryptoTransform::Unmarshal(record).GetAlgorithm(), Algorithm::None);
    EXPECT_EQ(record.GetPosition(), 12u);
}

// Two 64-byte draws are expected to differ from zeros and from each other; for working random
// output, either coincidence is vanishingly unlikely.
TEST(CryptoTransform, RandomBytesFillsTheArea) {
    Bytes a(64, 0);
    Bytes b(64, 0);
    CryptoTransform::RandomBytes(a.data(), a.size());
    CryptoTransform::RandomBytes(b.data(), b.size());
    EXPECT_NE(a, Bytes(64, 0));
    EXPECT_NE(a, b);
}

TEST(CryptoTransform, AlgorithmNames) {
    EXPECT_EQ(ToString(Algorithm::Aes), "Aes");
    EXPECT_EQ(ToString(Algorithm::Rc2), "Rc2");
    // A value with no enumerator name is rendered as "Unknown".
    EXPECT_EQ(ToString(static_cast<Algorithm>(2)), "Unknown");
}

}  // namespace
}  // namespace kcx

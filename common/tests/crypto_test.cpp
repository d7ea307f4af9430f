// RSA keys and encryption, Base64 and digests.

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <openssl/bio.h>
#include <openssl/core_names.h>
#include <openssl/decoder.h>
#include <openssl/encoder.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/rsa.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "common/io/file.h"
#include "common/utilities/helpers.h"
#include "helpers_log_capture.h"
#include "temp_directory.h"

namespace {

using common::testing::LogCapture;
using common::testing::TempDirectory;
namespace helpers = common::utilities::helpers;
namespace log_level = common::log_level;

using common::testing::kHelperRecords;

const unsigned char* Bytes(std::string_view text) { return reinterpret_cast<const unsigned char*>(text.data()); }

std::string RandomBytes(std::size_t size, unsigned seed) {
    std::mt19937 generator(seed);
    std::uniform_int_distribution<int> byte(0, 255);
    std::string bytes(size, '\0');
    for (auto& value : bytes) {
        value = static_cast<char>(byte(generator));
    }
    return bytes;
}

// Runs the call, which must fail with "Encryption error.", and returns the error records it wrote.
template <typename Call>
std::vector<std::string> EncryptionErrorRecords(Call&& call) {
    LogCapture::Instance().Clear();
    try {
        call();
        ADD_FAILURE() << "no error";
    } catch (const std::runtime_error& error) {
        EXPECT_STREQ(error.what(), "Encryption error.");
    }
    std::vector<std::string> texts;
    for (const auto& record : LogCapture::Instance().RecordsStartingWith(kHelperRecords)) {
        EXPECT_EQ(record.level, log_level::kError) << record.text;
        texts.push_back(record.text);
    }
    return texts;
}

// --------------------------------------------------------------------------------------------
// Digests

struct DigestCase {
    std::string name;
    std::string input;
    std::string md5;
    std::string sha256;
};

class DigestTest : public ::testing::TestWithParam<DigestCase> {};

TEST_P(DigestTest, KnownVectorsInUpperCaseHex) {
    const DigestCase& row = GetParam();
    EXPECT_EQ(helpers::GetMd5Hash(Bytes(row.input), row.input.size()), row.md5);
    EXPECT_EQ(helpers::GetSha256Hash(Bytes(row.input), row.input.size()), row.sha256);

    TempDirectory directory;
    const std::string path = directory.File("content");
    common::io::file::WriteAllText(path, row.input);
    EXPECT_EQ(helpers::GetFileMd5Hash(path), row.md5);
    EXPECT_EQ(helpers::GetFileSha256Hash(path), row.sha256);
}

INSTANTIATE_TEST_SUITE_P(
    Rows, DigestTest,
    ::testing::Values(DigestCase{"Empty", "", "D41D8CD98F00B204E9800998ECF8427E",
                                 "E3B0C44298FC1C149AFBF4C8996FB92427AE41E4649B934CA495991B7852B855"},
                      DigestCase{"Abc", "abc", "900150983CD24FB0D6963F7D28E17F72",
                                 "BA7816BF8F01CFEA414140DE5DAE2223B00361A396177A9CB410FF61F20015AD"},
                      DigestCase{"MessageDigest", "message digest", "F96B697D7CB7938D525A2F31AAF161D0",
                                 "F7846F55CF23E14EEBEAB5B4E1550CAD5B509E3348FBC4EFA3A1413D393CB650"},
                      DigestCase{"TwoBlocks", "abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
                                 "8215EF0796A20BCAAAE116D3876C664A",
                                 "248D6A61D20638B8E5C026930C3E6039A33CE45964FF2167F6ECEDD419DB06C1"}),
    [](const auto& info) { return info.param.name; });

TEST(Digest, FileThatCannotBeReadFailsAsTheFileHelpersReport) {
    TempDirectory directory;
    EXPECT_THROW(helpers::GetFileMd5Hash(directory.File("missing")), std::runtime_error);
    EXPECT_THROW(helpers::GetFileSha256Hash(directory.File("missing")), std::runtime_error);
}

TEST(Digest, HexStringHasTwoUpperCaseDigitsPerByte) {
    const unsigned char bytes[] = {0x00, 0x0f, 0xa5, 0xff, 0x10};
    EXPECT_EQ(helpers::BytesToHexString(bytes, sizeof(bytes)), "000FA5FF10");
    EXPECT_EQ(helpers::BytesToHexString(bytes, 0), "");
}

// --------------------------------------------------------------------------------------------
// Base64

struct Base64Case {
    std::string name;
    std::string bytes;
    std::string text;
};

class Base64Test : public ::testing::TestWithParam<Base64Case> {};

TEST_P(Base64Test, EncodesOneUnbrokenLineAndDecodesBack) {
    const Base64Case& row = GetParam();
    EXPECT_EQ(helpers::BytesToBase64String(Bytes(row.bytes), row.bytes.size()), row.text);
    const auto decoded = helpers::Base64StringToBytes(row.text);
    EXPECT_EQ(std::string(decoded.begin(), decoded.end()), row.bytes);
}

INSTANTIATE_TEST_SUITE_P(Rows, Base64Test,
                         ::testing::Values(Base64Case{"Empty", "", ""}, Base64Case{"OneByte", "f", "Zg=="},
                                           Base64Case{"TwoBytes", "fo", "Zm8="},
                                           Base64Case{"ThreeBytes", "foo", "Zm9v"},
                                           Base64Case{"FourBytes", "foob", "Zm9vYg=="},
                                           Base64Case{"Binary", std::string("\0\xff\x80", 3), "AP+A"}),
                         [](const auto& info) { return info.param.name; });

TEST(Base64, LongBuffersStayOnOneLineAndRoundTrip) {
    for (const std::size_t size : {std::size_t{100}, std::size_t{3 * 1024 * 1024 + 1}}) {
        const std::string bytes = RandomBytes(size, static_cast<unsigned>(size));
        const std::string text = helpers::BytesToBase64String(Bytes(bytes), bytes.size());
        EXPECT_EQ(text.size(), (size + 2) / 3 * 4) << size;
        EXPECT_EQ(text.find('\n'), std::string::npos) << size;
        const auto decoded = helpers::Base64StringToBytes(text);
        EXPECT_TRUE(std::string(decoded.begin(), decoded.end()) == bytes) << size;
    }
    EXPECT_EQ(helpers::BytesToBase64String(Bytes(std::string(100, 'x')), 100).size(), 136U);
}

TEST(Base64, TextsTooShortToHoldABytesDecodeToNothing) {
    EXPECT_TRUE(helpers::Base64StringToBytes("").empty());
    EXPECT_TRUE(helpers::Base64StringToBytes("Q").empty());
}

TEST(Base64, TextsThatDoNotDecodeToTheirSizeAreRefused) {
    for (const std::string text : {"!!!!", "==", "Zg=\n"}) {
        const auto records = EncryptionErrorRecords([&] { helpers::Base64StringToBytes(text); });
        ASSERT_EQ(records.size(), 1U) << text;
        EXPECT_THAT(records[0],
                    ::testing::StartsWith("CommonHelpersUtilities.Base64StringToBytes: Writing data BIO error: "));
    }
}

// --------------------------------------------------------------------------------------------
// RSA

class RsaTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { keys_ = new std::pair<std::string, std::string>(helpers::GenerateRsaKeys()); }
    static void TearDownTestSuite() {
        delete keys_;
        keys_ = nullptr;
    }
    static const std::string& PrivateKey() { return keys_->first; }
    static const std::string& PublicKey() { return keys_->second; }

    // The public key of a PKCS #1 PEM text rewritten in the SubjectPublicKeyInfo form.
    static std::string ToSubjectPublicKeyInfo(const std::string& pkcs1) {
        EVP_PKEY* key = nullptr;
        OSSL_DECODER_CTX* decoder = OSSL_DECODER_CTX_new_for_pkey(&key, "PEM", "type-specific", "RSA",
                                                                  OSSL_KEYMGMT_SELECT_PUBLIC_KEY, nullptr, nullptr);
        BIO* in = BIO_new_mem_buf(pkcs1.data(), static_cast<int>(pkcs1.size()));
        EXPECT_EQ(OSSL_DECODER_from_bio(decoder, in), 1);
        BIO* out = BIO_new(BIO_s_mem());
        EXPECT_EQ(PEM_write_bio_PUBKEY(out, key), 1);
        char* data = nullptr;
        const long size = BIO_get_mem_data(out, &data);
        std::string text(data, static_cast<std::size_t>(size));
        BIO_free(out);
        BIO_free(in);
        OSSL_DECODER_CTX_free(decoder);
        EVP_PKEY_free(key);
        return text;
    }

    // A key pair of another size, in the PKCS #1 PEM forms (private, public).
    static std::pair<std::string, std::string> OtherKeys(unsigned bits) {
        EVP_PKEY* key = EVP_RSA_gen(bits);
        std::pair<std::string, std::string> texts;
        for (const auto& [selection, text] : {std::pair{OSSL_KEYMGMT_SELECT_KEYPAIR, &texts.first},
                                              std::pair{OSSL_KEYMGMT_SELECT_PUBLIC_KEY, &texts.second}}) {
            OSSL_ENCODER_CTX* encoder = OSSL_ENCODER_CTX_new_for_pkey(key, selection, "PEM", "type-specific", nullptr);
            BIO* out = BIO_new(BIO_s_mem());
            EXPECT_EQ(OSSL_ENCODER_to_bio(encoder, out), 1);
            char* data = nullptr;
            const long size = BIO_get_mem_data(out, &data);
            text->assign(data, static_cast<std::size_t>(size));
            BIO_free(out);
            OSSL_ENCODER_CTX_free(encoder);
        }
        EVP_PKEY_free(key);
        return texts;
    }

    // The private key in the encrypted PKCS #8 form.
    static std::string ToEncryptedPkcs8(const std::string& pkcs1) {
        EVP_PKEY* key = nullptr;
        OSSL_DECODER_CTX* decoder =
            OSSL_DECODER_CTX_new_for_pkey(&key, "PEM", nullptr, "RSA", OSSL_KEYMGMT_SELECT_KEYPAIR, nullptr, nullptr);
        BIO* in = BIO_new_mem_buf(pkcs1.data(), static_cast<int>(pkcs1.size()));
        EXPECT_EQ(OSSL_DECODER_from_bio(decoder, in), 1);
        BIO* out = BIO_new(BIO_s_mem());
        char passphrase[] = "passphrase";
        EXPECT_EQ(PEM_write_bio_PKCS8PrivateKey(out, key, EVP_aes_128_cbc(), passphrase, sizeof(passphrase) - 1,
                                                nullptr, nullptr),
                  1);
        char* data = nullptr;
        const long size = BIO_get_mem_data(out, &data);
        std::string text(data, static_cast<std::size_t>(size));
        BIO_free(out);
        BIO_free(in);
        OSSL_DECODER_CTX_free(decoder);
        EVP_PKEY_free(key);
        return text;
    }

    static std::pair<std::string, std::string>* keys_;
};

std::pair<std::string, std::string>* RsaTest::keys_ = nullptr;

TEST_F(RsaTest, KeysArePkcs1PemTexts) {
    EXPECT_THAT(PrivateKey(), ::testing::StartsWith("-----BEGIN RSA PRIVATE KEY-----\n"));
    EXPECT_THAT(PrivateKey(), ::testing::EndsWith("-----END RSA PRIVATE KEY-----\n"));
    EXPECT_THAT(PublicKey(), ::testing::StartsWith("-----BEGIN RSA PUBLIC KEY-----\n"));
    EXPECT_THAT(PublicKey(), ::testing::EndsWith("-----END RSA PUBLIC KEY-----\n"));

    // 2048 bits, public exponent 3.
    EVP_PKEY* key = nullptr;
    OSSL_DECODER_CTX* decoder =
        OSSL_DECODER_CTX_new_for_pkey(&key, "PEM", nullptr, "RSA", OSSL_KEYMGMT_SELECT_KEYPAIR, nullptr, nullptr);
    BIO* in = BIO_new_mem_buf(PrivateKey().data(), static_cast<int>(PrivateKey().size()));
    ASSERT_EQ(OSSL_DECODER_from_bio(decoder, in), 1);
    EXPECT_EQ(EVP_PKEY_get_bits(key), 2048);
    BIGNUM* exponent = nullptr;
    ASSERT_EQ(EVP_PKEY_get_bn_param(key, OSSL_PKEY_PARAM_RSA_E, &exponent), 1);
    EXPECT_EQ(BN_get_word(exponent), 3U);
    BN_free(exponent);
    BIO_free(in);
    OSSL_DECODER_CTX_free(decoder);
    EVP_PKEY_free(key);

    const auto second = helpers::GenerateRsaKeys();
    EXPECT_NE(second.first, PrivateKey());
}

TEST_F(RsaTest, EncryptDecryptRoundTripUpToTheLargestPlaintext) {
    for (const std::size_t size : {std::size_t{0}, std::size_t{1}, std::size_t{245}}) {
        const std::string plain = RandomBytes(size, 7);
        const std::string cipher = helpers::RsaEncrypt(plain, PublicKey());
        EXPECT_EQ(cipher.size(), 344U) << size;
        EXPECT_EQ(helpers::RsaDecrypt(cipher, PrivateKey()), plain) << size;
    }
}

TEST_F(RsaTest, TooLongPlaintextIsRefusedWithoutARecord) {
    LogCapture::Instance().Clear();
    try {
        helpers::RsaEncrypt(std::string(246, 'x'), PublicKey());
        ADD_FAILURE() << "no error";
    } catch (const std::runtime_error& error) {
        EXPECT_STREQ(error.what(), "Failed to encrypt the data. Input parameter is too long.");
    }
    EXPECT_TRUE(LogCapture::Instance().RecordsStartingWith(kHelperRecords).empty());
}

TEST_F(RsaTest, KeysInOtherFormsAreRefusedWithTheirRecord) {
    struct Case {
        std::string name;
        std::function<void()> call;
        std::string record;
    };
    const std::string subjectPublicKeyInfo = ToSubjectPublicKeyInfo(PublicKey());
    ASSERT_THAT(subjectPublicKeyInfo, ::testing::StartsWith("-----BEGIN PUBLIC KEY-----"));
    const std::string encryptedPrivateKey = ToEncryptedPkcs8(PrivateKey());
    ASSERT_THAT(encryptedPrivateKey, ::testing::StartsWith("-----BEGIN ENCRYPTED PRIVATE KEY-----"));
    const std::string cipher = helpers::RsaEncrypt("secret", PublicKey());
    const std::vector<Case> cases = {
        {"SubjectPublicKeyInfo", [&] { helpers::RsaEncrypt("x", subjectPublicKeyInfo); },
         "RsaEncrypt: Load public RSA key error: "},
        {"PrivateKeyAsPublic", [&] { helpers::RsaEncrypt("x", PrivateKey()); },
         "RsaEncrypt: Load public RSA key error: "},
        {"GarbagePublic", [&] { helpers::RsaEncrypt("x", "not a key"); }, "RsaEncrypt: Load public RSA key error: "},
        {"PublicKeyAsPrivate", [&] { helpers::RsaDecrypt(cipher, PublicKey()); },
         "RsaDecrypt: Load private RSA key error: "},
        {"GarbagePrivate", [&] { helpers::RsaDecrypt(cipher, ""); }, "RsaDecrypt: Load private RSA key error: "},
        {"EncryptedPrivate", [&] { helpers::RsaDecrypt(cipher, encryptedPrivateKey); },
         "RsaDecrypt: Load private RSA key error: "},
        {"CipherOfWrongLength", [&] { helpers::RsaDecrypt("AAAA", PrivateKey()); }, "RsaDecrypt: Decrypt error: "},
    };
    for (const auto& row : cases) {
        const auto records = EncryptionErrorRecords(row.call);
        ASSERT_EQ(records.size(), 1U) << row.name;
        EXPECT_THAT(records[0], ::testing::StartsWith(std::string(kHelperRecords) + row.record)) << row.name;
        EXPECT_GT(records[0].size(), std::string(kHelperRecords).size() + row.record.size())
            << row.name << ": no cause";
    }
}

TEST_F(RsaTest, AnotherKeyNeverYieldsThePlaintext) {
    const auto other = helpers::GenerateRsaKeys();
    const std::string cipher = helpers::RsaEncrypt("secret", PublicKey());
    try {
        EXPECT_NE(helpers::RsaDecrypt(cipher, other.first), "secret");
    } catch (const std::runtime_error& error) {
        EXPECT_STREQ(error.what(), "Encryption error.");
    }
}

TEST_F(RsaTest, LargerKeysDecryptTheirLargerPlaintext) {
    const auto [privateKey, publicKey] = OtherKeys(3072);
    const std::string plain = RandomBytes(384 - 11, 11);
    const std::string cipher = helpers::RsaEncrypt(plain, publicKey);
    EXPECT_EQ(helpers::RsaDecrypt(cipher, privateKey), plain);
    EXPECT_THROW(helpers::RsaEncrypt(plain + "x", publicKey), std::runtime_error);
}

}  // namespace

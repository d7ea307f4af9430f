// Percent-decoding of a text from the backup agent, and the codec's own promise: whatever
// bytes are encoded decode to themselves.

#include <cstdint>
#include <cstdlib>
#include <exception>
#include <string>

#include "internal/CommonDataConv.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using agentclientlib::internal::CCommonDataConv;
    const std::string text(reinterpret_cast<const char*>(data), size);
    // Errors from DecodeUri are swallowed; only a crash or a sanitizer report counts for this
    // call.
    try {
        (void)CCommonDataConv::DecodeUri(text);
    } catch (const std::exception&) {
    }
    // One byte more than the input: decoding never lengthens a text, and the spare byte must still
    // be NUL afterwards, so a write past the decoded length shows up.
    std::string decoded(size + 1, '\0');
    const std::size_t written =
        uri_percent_decode(reinterpret_cast<const unsigned char*>(text.data()), text.size(), decoded.data());
    if (written > size || decoded[written] != '\0') {
        std::abort();
    }
    // The worst case is every byte written as a three-character escape, so 2 input bytes need up
    // to 6 characters plus the spare NUL.
    std::string encoded(3 * size + 1, '\0');
    const std::size_t length =
        uri_percent_encode(reinterpret_cast<const unsigned char*>(text.data()), text.size(), encoded.data());
    std::string back(length + 1, '\0');
    const std::size_t backLength =
        uri_percent_decode(reinterpret_cast<const unsigned char*>(encoded.data()), length, back.data());
    // Decoding the encoded text must give back the original bytes exactly, including NULs.
    if (std::string(back.data(), backLength) != text) {
        std::abort();
    }
    return 0;
}

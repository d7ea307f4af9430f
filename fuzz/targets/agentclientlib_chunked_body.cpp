// The body of an answer sent in chunks, as its bytes arrive from the socket: however the bytes are
// split among reads, the same body is taken apart, or it is refused with the same error, and the
// same bytes are left after it; the body never passes its limit. The first byte of an input is
// the size of its reads (1 to 256 bytes), the rest the bytes after the answer's header.

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include <boost/system/error_code.hpp>

#include "http/ChunkedBody.h"

namespace {

// Small, so that inputs reach them.
constexpr std::uint64_t kBodyLimit = 4096;
constexpr std::size_t kFramingLimit = 256;

struct SOutcome {
    std::string body;
    boost::system::error_code ec;
    bool done = false;
    std::string left;  // not taken: what follows the body, or what it stopped at

    bool operator==(const SOutcome&) const = default;
};

// The bytes taken apart as the connection does: each read appended to what is left of the last.
SOutcome Decode(std::string_view bytes, std::size_t readSize) {
    agentclientlib::internal::http::CChunkedBody chunked(kBodyLimit, kFramingLimit);
    SOutcome outcome;
    std::size_t fed = 0;
    while (!outcome.ec && !chunked.Done() && fed < bytes.size()) {
        const std::size_t read = std::min(readSize, bytes.size() - fed);
        outcome.left.append(bytes.substr(fed, read));
        fed += read;
        outcome.left.erase(0, chunked.Decode(outcome.left, outcome.body, outcome.ec));
    }
    outcome.done = chunked.Done();
    outcome.left.append(bytes.substr(fed));
    return outcome;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const std::string_view bytes(reinterpret_cast<const char*>(data) + 1, size - 1);
    const SOutcome whole = Decode(bytes, bytes.size() + 1);
    const SOutcome inReads = Decode(bytes, std::size_t{data[0]} + 1);
    if (!(whole == inReads) || whole.body.size() > kBodyLimit || (whole.done && whole.ec)) {
        std::abort();
    }
    return 0;
}

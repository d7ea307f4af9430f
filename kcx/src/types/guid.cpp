/*
 * Creates, parses and formats Guid values. NewGuid takes 16 bytes from a per-thread page of
 * getrandom output and stamps the version and variant bits. Parse accepts 32 hex digits, either
 * with dashes at all four group borders or with none, optionally inside braces. ToString writes
 * lowercase digits with dashes. ToByteArray and FromByteArray convert to and from the wire order,
 * which reverses the first three groups, and a std::hash specialization mixes all 16 bytes.
 */
#include <kcx/types/guid.h>

#include <kcx/exceptions.h>

#include <pthread.h>
#include <sys/random.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <ostream>
#include <stdexcept>
#include <system_error>

namespace kcx::types {

namespace {

// Returns 0 to 15 for a hex digit in either case and -1 for any other character, which Parse
// rejects.
int HexValue(char c) {
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    return -1;
}

// Bytes of the system's random source, fetched a page at a time: a proxy, and so an identifier,
// is made for every call, and one system call per identifier cost more than the rest of it.
// A forked child starts with a fresh page, so that it never repeats its parent's bytes.
std::atomic<unsigned> forkGeneration{0};
[[maybe_unused]] const int kForkHandler = pthread_atfork(nullptr, nullptr, [] { forkGeneration.fetch_add(1); });

class RandomPage {
public:
    void Take(unsigned char* out, std::size_t count) {
        const unsigned generation = forkGeneration.load(std::memory_order_relaxed);
        // A page is refilled when a fork happened since the last fill or when fewer than count
        // bytes remain; with 4096 bytes and 16 per identifier, that is one refill per 256
        // identifiers.
        if (generation != generation_ || sizeof(bytes_) - used_ < count) {
            Refill();
            generation_ = generation;
        }
        std::memcpy(out, bytes_ + used_, count);
        // What was handed out does not stay behind.
        std::memset(bytes_ + used_, 0, count);
        used_ += count;
    }

private:
    void Refill() {
        std::size_t got = 0;
        // getrandom may return fewer bytes than asked, so the loop continues until the page is
        // full; EINTR retries and any other error throws.
        while (got < sizeof(bytes_)) {
            const ssize_t n = ::getrandom(bytes_ + got, sizeof(bytes_) - got, 0);
            if (n < 0) {
                if (errno == EINTR) {
                    continue;
                }
                KCX_THROW(std::system_error(errno, std::generic_category(), "getrandom"));
            }
            got += static_cast<std::size_t>(n);
        }
        used_ = 0;
    }

    unsigned char bytes_[4096];
    // Starting as fully used forces the first Take to refill.
    std::size_t used_ = sizeof(bytes_);
    unsigned generation_ = 0;
};

[[noreturn]] void ThrowInvalid() { KCX_THROW(std::runtime_error("invalid uuid string")); }

// The wire form swaps the first three groups; the swap is its own inverse.
Guid::Bytes SwapGroups(const Guid::Bytes& bytes) {
    // For bytes 00 01 02 03 04 05 06 07 the result begins 03 02 01 00 05 04 07 06; bytes 8 to 15
    // are unchanged.
    Guid::Bytes out = bytes;
    std::reverse(out.begin(), out.begin() + 4);
    std::reverse(out.begin() + 4, out.begin() + 6);
    std::reverse(out.begin() + 6, out.begin() + 8);
    return out;
}

}  // namespace

const Guid& Guid::Empty() {
    static const Guid empty;
    return empty;
}

Guid Guid::NewGuid() {
    // Each thread has its own page, so Take needs no lock.
    thread_local RandomPage page;
    Bytes bytes{};
    page.Take(bytes.data(), bytes.size());
    // Version 4 (random), RFC 4122 variant.
    bytes[6] = static_cast<std::uint8_t>((bytes[6] & 0x0F) | 0x40);
    // Byte 6 keeps its low nibble under a high nibble of 4, and byte 8 gets 10 in its top two
    // bits, leaving 122 random bits.
    bytes[8] = static_cast<std::uint8_t>((bytes[8] & 0x3F) | 0x80);
    return Guid(bytes);
}

Guid Guid::Parse(std::string_view text) {
    if (!text.empty() && text.front() == '{') {
        // Braces must come as a pair; "{}" leaves empty text, which then fails the digit check.
        if (text.size() < 2 || text.back() != '}') {
            ThrowInvalid();
        }
        text = text.substr(1, text.size() - 2);
    }
    Bytes bytes{};
    std::size_t pos = 0;
    bool dashes = false;
    for (std::size_t digit = 0; digit < 32; digit += 2) {
        // The first border, before digit 8, decides the form: with a dash there, dashes are
        // required before digits 12, 16 and 20 too; without one, none may appear.
        if (digit == 8 || digit == 12 || digit == 16 || digit == 20) {
            if (digit == 8) {
                dashes = pos < text.size() && text[pos] == '-';
            }
            if (dashes) {
                if (pos >= text.size() || text[pos] != '-') {
                    ThrowInvalid();
                }
                ++pos;
            }
        }
        if (pos + 2 > text.size()) {
            ThrowInvalid();
        }
        const int high = HexValue(text[pos]);
        const int low = HexValue(text[pos + 1]);
        if (high < 0 || low < 0) {
            ThrowInvalid();
        }
        bytes[digit / 2] = static_cast<std::uint8_t>(high << 4 | low);
        pos += 2;
    }
    // Characters left after the 32 digits make the text invalid.
    if (pos != text.size()) {
        ThrowInvalid();
    }
    return Guid(bytes);
}

Guid::Bytes Guid::ToByteArray() const { return SwapGroups(bytes_); }

Guid Guid::FromByteArray(const Bytes& wire) { return Guid(SwapGroups(wire)); }

std::string ToString(const Guid& guid) {
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string text;
    text.reserve(36);
    const auto& bytes = guid.GetBytes();
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        // Dashes before bytes 4, 6, 8 and 10 give groups of 8-4-4-4-12 digits, 36 characters in
        // all.
        if (i == 4 || i == 6 || i == 8 || i == 10) {
            text.push_back('-');
        }
        text.push_back(kDigits[bytes[i] >> 4]);
        text.push_back(kDigits[bytes[i] & 0x0F]);
    }
    return text;
}

std::ostream& operator<<(std::ostream& out, const Guid& guid) { return out << ToString(guid); }

}  // namespace kcx::types

std::size_t std::hash<kcx::types::Guid>::operator()(const kcx::types::Guid& guid) const noexcept {
    std::size_t seed = 0;
    for (const auto byte : guid.GetBytes()) {
        // Each byte is folded in as seed times 131 plus the byte; unsigned overflow wraps, as the
        // language defines.
        seed = seed * 131 + byte;
    }
    return seed;
}

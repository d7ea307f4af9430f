// A file block as the backup agent sends it: a JSON array of integers 0-255. What the strict
// scanner accepts, a JSON parser must read as the same bytes; and the fast scanner must answer
// every text exactly as the element-by-element one does (the same bytes, or the same failure
// with the same text), with and without its wide instructions, and into a room it asks for.

#include <cstdint>
#include <cstdlib>
#include <exception>
#include <memory>
#include <string>
#include <string_view>
#include <typeinfo>
#include <vector>

#include <nlohmann/json.hpp>

#include "scopes/fileLevelRestore/JsonByteArray.h"

namespace {

using Reader = std::vector<std::uint8_t> (*)(std::string_view);

// The bytes, or the failure's type and text.
struct SOutcome {
    std::vector<std::uint8_t> bytes;
    std::string failure;
    bool failed = false;
};

SOutcome Read(Reader read, std::string_view text) {
    SOutcome outcome;
    try {
        outcome.bytes = read(text);
    } catch (const std::exception& e) {
        outcome.failed = true;
        outcome.failure = std::string(typeid(e).name()) + ": " + e.what();
    }
    return outcome;
}

// Decoded into a room of exactly the size it asks for, once: a write past the room is the
// sanitizer's to catch.
std::vector<std::uint8_t> ReadIntoRoom(std::string_view text) {
    std::unique_ptr<std::uint8_t[]> room;
    int asked = 0;
    const std::size_t count = agentclientlib::internal::ReadJsonByteArrayInto(text, [&](std::size_t most) {
        if (asked++ != 0) std::abort();
        room.reset(new std::uint8_t[most]);
        return room.get();
    });
    return std::vector<std::uint8_t>(room.get(), room.get() + count);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const SOutcome fast = Read(agentclientlib::internal::ReadJsonByteArray, text);
    const SOutcome narrow = Read(agentclientlib::internal::ReadJsonByteArrayNarrow, text);
    const SOutcome elementwise = Read(agentclientlib::internal::ReadJsonByteArrayElementwise, text);
    const SOutcome intoRoom = Read(ReadIntoRoom, text);
    for (const SOutcome* other : {&fast, &narrow, &intoRoom}) {
        if (other->failed != elementwise.failed || other->failure != elementwise.failure ||
            other->bytes != elementwise.bytes) {
            std::abort();
        }
    }
    if (fast.failed) {
        return 0;
    }
    const auto parsed = nlohmann::json::parse(text, nullptr, false);
    if (parsed.is_discarded() || !parsed.is_array() || parsed.size() != fast.bytes.size()) {
        std::abort();
    }
    for (std::size_t i = 0; i < fast.bytes.size(); ++i) {
        if (!parsed[i].is_number_unsigned() || parsed[i].get<std::uint64_t>() != fast.bytes[i]) {
            std::abort();
        }
    }
    return 0;
}

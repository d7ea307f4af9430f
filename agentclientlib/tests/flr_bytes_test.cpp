// The file-block reader: a JSON array of integers 0-255 scanned straight into bytes,
// strict in what it accepts, and fast enough for blocks of megabytes.
#include <chrono>
#include <cstdint>
#include <random>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "internal/dto/DtoMapping.h"
#include "scopes/fileLevelRestore/JsonByteArray.h"

namespace flr_bytes_test {
using agentclientlib::internal::ReadJsonByteArray;
using agentclientlib::internal::ReadJsonByteArrayElementwise;
using agentclientlib::internal::ReadJsonByteArrayNarrow;
namespace dto = agentclientlib::internal::dto;

namespace {

using Bytes = std::vector<std::uint8_t>;

TEST(FlrBytes, ReadsWellFormedArrays) {
    const std::pair<std::string, Bytes> rows[] = {
        {"[]", {}},
        {" \t\r\n[ \n] \n", {}},
        {"[0]", {0}},
        {"[255]", {255}},
        {"[0,1,9,10,99,100,199,200,249,250,255]", {0, 1, 9, 10, 99, 100, 199, 200, 249, 250, 255}},
        {"[ 1 ,\t2\n,\r3 ]", {1, 2, 3}},
        {"[0,0,0]", {0, 0, 0}},
    };
    for (const auto& [json, bytes] : rows) EXPECT_EQ(ReadJsonByteArray(json), bytes) << json;
}

TEST(FlrBytes, RefusesAnythingElse) {
    const char* const rows[] = {
        "",        " ",       "[",
        "]",       "[1",      "[1,]",
        "[,1]",    "[1 2]",   "[1,,2]",
        "[256]",   "[1000]",  "[-1]",
        "[-0]",    "[+1]",    "[01]",
        "[00]",    "[1.0]",   "[1e1]",
        "[1E1]",   "[0x1]",   "[\"1\"]",
        "[true]",  "[[]]",    "[{}]",
        "{}",      "1",       "\"[1]\"",
        "[1]x",    "[1] [2]", "[nul]",
        "[nulll]", "[Null]",  "[1]\xef\xbb\xbf",
        "nullx",   "[\x01]",  "[99999999999999999999]",
    };
    for (const char* json : rows) EXPECT_THROW(ReadJsonByteArray(json), dto::ParsingError) << json;
}

TEST(FlrBytes, TopLevelNullIsAParsingError) {
    try {
        ReadJsonByteArray(" null ");
        ADD_FAILURE() << "accepted";
    } catch (const dto::ParsingError& e) {
        EXPECT_EQ(e.GetCode(), 3);
    }
}

TEST(FlrBytes, MalformedTextNamesThePosition) {
    try {
        ReadJsonByteArray("[1,2,x]");
        ADD_FAILURE() << "accepted";
    } catch (const dto::ParsingError& e) {
        EXPECT_EQ(e.GetCode(), 1);
        EXPECT_EQ(e.GetPosition(), 5u);
    }
}

TEST(FlrBytes, NullElementFailsAfterTheWholeBodyIsRead) {
    for (const char* json : {"[null]", "[1,null,2]", "[ null , null ]"}) {
        try {
            ReadJsonByteArray(json);
            ADD_FAILURE() << "accepted: " << json;
        } catch (const dto::ParsingError& e) {
            ADD_FAILURE() << json << ": " << e.what();
        } catch (const std::runtime_error& e) {
            EXPECT_EQ(std::string(e.what()), "Can't get value from nullptr pointer") << json;
        }
    }
    // Malformed wins over null: the body is no array of bytes at all.
    EXPECT_THROW(ReadJsonByteArray("[null,256]"), dto::ParsingError);
    EXPECT_THROW(ReadJsonByteArray("[null"), dto::ParsingError);
}

// `count` bytes of every value and their text.
Bytes Readable(std::size_t count) {
    Bytes bytes(count);
    for (std::size_t i = 0; i < count; ++i) bytes[i] = static_cast<std::uint8_t>(i * 37);
    return bytes;
}

std::string ReadableText(std::size_t count) {
    std::string json = "[";
    for (const std::uint8_t byte : Readable(count)) {
        if (json.size() > 1) json += ',';
        json += std::to_string(byte);
    }
    return json + "]";
}

TEST(FlrBytes, EveryByteValueRoundTrips) {
    Bytes every;
    std::string json = "[";
    for (int round = 0; round < 3; ++round) {
        for (int value = 0; value < 256; ++value) {
            if (json.size() > 1) json += ',';
            json += std::to_string(value);
            every.push_back(static_cast<std::uint8_t>(value));
        }
    }
    json += ']';
    EXPECT_EQ(ReadJsonByteArray(json), every);
}

// What a reader makes of a text: the bytes, or the kind of failure with its text and position.
std::string Outcome(Bytes (*read)(std::string_view), const std::string& json) {
    try {
        const Bytes bytes = read(json);
        return "bytes " + std::string(bytes.begin(), bytes.end());
    } catch (const dto::ParsingError& e) {
        return "parsing error " + std::to_string(e.GetCode()) + " at " + std::to_string(e.GetPosition()) + ": " +
               e.what();
    } catch (const std::runtime_error& e) {
        return std::string("runtime error: ") + e.what();
    }
}

// Decoding into the caller's room (a file block straight into the answer), the room checked:
// asked for once, before any byte, and nothing written past it, whatever the text.
Bytes ReadIntoGuardedRoom(std::string_view json) {
    constexpr std::size_t kGuard = 64;
    int asked = 0;
    Bytes room;
    const auto checkRoom = [&] {
        EXPECT_LE(asked, 1) << json;
        if (asked == 0) return;
        EXPECT_EQ(Bytes(room.end() - kGuard, room.end()), Bytes(kGuard, 0xEE)) << "written past the room: " << json;
    };
    std::size_t count = 0;
    try {
        count = agentclientlib::internal::ReadJsonByteArrayInto(json, [&](std::size_t most) {
            ++asked;
            room.assign(most + kGuard, 0xEE);
            return room.data();
        });
    } catch (...) {
        checkRoom();
        throw;
    }
    checkRoom();
    EXPECT_LE(count + kGuard, room.size()) << json;
    return Bytes(room.begin(), room.begin() + static_cast<std::ptrdiff_t>(count));
}

// Cut short, packed with the most elements, malformed or well formed: the same bytes or
// failure as the vector form.
TEST(FlrBytes, ReadsIntoTheRoomItAsksForOnceAndNeverPastIt) {
    const std::string rows[] = {
        "[]",
        " [ 7 ] ",
        "[0,255,10]",
        ReadableText(200),
        "[1,2,3",
        "[1,2,3,",
        "[1,2,3,]",
        "[null,null",
        "[1,null,2]",
        "[0,0,0,0,0,0",
        "[1,2,x]",
        "[256]",
        "{}",
        "[",
        "null",
        std::string(1000, '['),
        "[9,9,9,9,9,9,9,9,9,9,9,9,9,9,9,9,9,9,9,9,9,9,9,9,9,9,9,9,9,9,9,9,9,9,9,9,9,9,9,9,9,9",
    };
    for (const std::string& json : rows) {
        EXPECT_EQ(Outcome(ReadIntoGuardedRoom, json), Outcome(ReadJsonByteArray, json)) << json.substr(0, 40);
    }
}

// The fast readers (with and without the wide instructions, and into a room) must all answer
// as the element-by-element reader does.
void ExpectFastReadersAnswerAlike(const std::string& json) {
    const std::string expected = Outcome(ReadJsonByteArrayElementwise, json);
    ASSERT_EQ(Outcome(ReadJsonByteArray, json), expected) << json;
    ASSERT_EQ(Outcome(ReadJsonByteArrayNarrow, json), expected) << json;
    ASSERT_EQ(Outcome(ReadIntoGuardedRoom, json), expected) << json;
}

// The fast reader takes compact runs 64 characters at a time: whatever stands where, at a
// block's edge or inside one, it must answer exactly as the element-by-element reader does.
// Every character of a compact array of a few blocks is replaced by, preceded by, or
// dropped for each of the characters that matter, and every prefix is read.
TEST(FlrBytes, FastReaderAnswersAsTheElementwiseReaderWherever) {
    std::mt19937 random(7);
    std::string base = "[";
    for (int i = 0; i < 90; ++i) {
        if (i) base += ',';
        // Every length of number, a leading zero candidate and the limits among them.
        const int kinds[] = {0, 9, 10, 99, 100, 199, 255, static_cast<int>(random() % 256)};
        base += std::to_string(kinds[random() % 8]);
    }
    base += ']';
    ASSERT_GT(base.size(), 3u * 64);
    const char edits[] = {' ', '\n', '0', '5', '9', ',', ']', '[', 'n', '.', 'e', '-', 'x', '\0', '\x80'};
    for (std::size_t at = 0; at < base.size(); ++at) {
        for (const char c : edits) {
            std::string replaced = base;
            replaced[at] = c;
            std::string inserted = base;
            inserted.insert(at, 1, c);
            for (const std::string& json : {replaced, inserted}) {
                ExpectFastReadersAnswerAlike(json);
                if (HasFatalFailure()) return;
            }
        }
        std::string dropped = base;
        dropped.erase(at, 1);
        ExpectFastReadersAnswerAlike(dropped);
        ExpectFastReadersAnswerAlike(base.substr(0, at));
        if (HasFatalFailure()) return;
    }
    // A null among compact runs still fails only after the whole body was read.
    const std::size_t element = base.find(',', 150) + 1;
    const std::string withNull = base.substr(0, element) + "null," + base.substr(element);
    EXPECT_EQ(Outcome(ReadJsonByteArray, withNull), "runtime error: Can't get value from nullptr pointer");
}

// Under a sanitizer every memory access is checked: no bound there.
#if defined(__SANITIZE_THREAD__) || defined(__SANITIZE_ADDRESS__)
constexpr bool kSanitized = true;
#else
constexpr bool kSanitized = false;
#endif

TEST(FlrBytes, EightMebibytesConvertQuickly) {
    Bytes block(8 * 1024 * 1024);
    std::mt19937 random(3);
    for (auto& byte : block) byte = static_cast<std::uint8_t>(random());
    std::string json = "[";
    json.reserve(block.size() * 4 + 2);
    for (std::size_t i = 0; i < block.size(); ++i) {
        if (i) json += ',';
        json += std::to_string(block[i]);
    }
    json += ']';

    const auto start = std::chrono::steady_clock::now();
    const Bytes read = ReadJsonByteArray(json);
    const auto elapsed = std::chrono::steady_clock::now() - start;

    ASSERT_EQ(read.size(), block.size());
    EXPECT_TRUE(read == block);
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(elapsed).count();
    RecordProperty("milliseconds", static_cast<int>(ms));
    // A generous bound: well under a second on one core is expected.
    if (!kSanitized) {
        EXPECT_LT(ms, 3000) << "8 MiB block took " << ms << " ms";
    }
}

}  // namespace
}  // namespace flr_bytes_test

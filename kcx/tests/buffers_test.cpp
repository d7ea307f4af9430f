/*
 * Checks the byte buffers and the I/O device helpers. It covers a fixed-size buffer over caller
 * storage, a read-only view, and a growable buffer with head room before its data. The growable
 * buffer's start offset can be shifted to add or drop bytes in front. ShortDevice stands in for a
 * device that hands back data in limited chunks and records every write, so the tests can see how
 * ReadFrom, ReadFromExactly, WriteTo and ReadExactly cope with partial transfers. Each test builds
 * its own buffer and device, so no state passes between tests.
 */
#include <kcx/exceptions.h>
#include <kcx/fixed_buffer.h>
#include <kcx/readonly_buffer.h>
#include <kcx/resizable_buffer.h>

#include "support/bytes.h"

#include <gtest/gtest.h>
#include <boost/iostreams/stream.hpp>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <functional>
#include <limits>
#include <stdexcept>
#include <string>

namespace kcx {
namespace {

using testing::Content;
using testing::ErrorText;

// A device that yields at most `chunk` bytes per Read, and only `total` bytes in all.
class ShortDevice : public IoDeviceInterface {
public:
    ShortDevice(std::string data, std::size_t chunk) : data_(std::move(data)), chunk_(chunk) {}
    // Returns the smallest of the request, the chunk size and what is left, so a request past the
    // end gives 0 rather than failing; every call is counted in reads.
    std::size_t Read(void* out, std::size_t count) override {
        ++reads;
        const auto n = std::min({count, chunk_, data_.size() - position_});
        std::memcpy(out, data_.data() + position_, n);
        position_ += n;
        return n;
    }
    // Accepts every byte in one call and appends it to written, so a test can check both the bytes
    // and how many Write calls were made.
    std::size_t Write(const void* in, std::size_t count) override {
        ++writes;
        written.append(static_cast<const char*>(in), count);
        return count;
    }
    int reads = 0;
    int writes = 0;
    std::string written;

private:
    std::string data_;
    std::size_t chunk_;
    std::size_t position_ = 0;
};

TEST(FixedBufferTest, WritesUpToItsSizeOnly) {
    char storage[8] = {};
    FixedBuffer buffer(storage, sizeof(storage));
    EXPECT_EQ(buffer.Write("12345678", 8), 8u);
    // A ninth byte does not fit into the 8 bytes of storage, and the failed write leaves the
    // position at 8.
    EXPECT_EQ(ErrorText<std::out_of_range>([&] { buffer.Write("9", 1); }), "There is not enough space in the buffer");
    EXPECT_EQ(buffer.GetPosition(), 8u);
    char out = 0;
    // At the end a read returns 0 bytes instead of throwing, yet a null pointer is refused even
    // for a count of 0.
    EXPECT_EQ(buffer.Read(&out, 1), 0u);
    EXPECT_EQ(ErrorText<std::invalid_argument>([&] { buffer.Read(nullptr, 0); }), "Invalid buffer pointer");
    // Position 9 lies past the 8-byte size and is refused.
    EXPECT_EQ(ErrorText<std::out_of_range>([&] { buffer.SetPosition(9); }), "The selected position is invalid.");
    buffer.SetPosition(2);
    char two[2];
    EXPECT_EQ(buffer.Read(two, 2), 2u);
    EXPECT_EQ(std::string(two, 2), "34");
    // Reading 2 bytes from position 2 leaves the position at 4, so 8 - 4 = 4 bytes remain.
    EXPECT_EQ(buffer.GetRemaining(), 4u);
}

TEST(ReadonlyBufferTest, RefusesEveryWrite) {
    const char data[] = "abc";
    ReadonlyBuffer buffer(data, 3);
    // Even a zero-length write is refused.
    EXPECT_EQ(ErrorText<std::logic_error>([&] { buffer.Write("", 0); }), "The stream is read-only.");
    EXPECT_EQ(ErrorText<std::out_of_range>([&] { buffer.SetPosition(4); }), "The requested position is invalid.");
    char out[5];
    // Reads past the 3 bytes are clamped: asking for 5 returns 3.
    EXPECT_EQ(buffer.Read(out, 5), 3u);
}

TEST(ResizableBufferTest, HeadRoomTakesHeadersWithoutMovingThePayload) {
    // No initial capacity and 128 bytes of head room: the buffer is empty and its data starts 128
    // bytes into the storage.
    ResizableBuffer buffer(0, 128);
    EXPECT_EQ(buffer.GetSize(), 0u);
    EXPECT_EQ(buffer.GetStartOffset(), 128u);
    buffer.Write("0123456789", 10);
    const auto* payload = buffer.GetData();
    // Moving the start 32 bytes back claims head room in front of the payload. Size and position
    // both grow by 32 (10 + 32 = 42), so the position still points past the payload, and the new
    // bytes read as zeros.
    buffer.ShiftStartOffset(-32);
    EXPECT_EQ(buffer.GetSize(), 42u);
    EXPECT_EQ(buffer.GetPosition(), 42u);
    EXPECT_EQ(Content(buffer), std::string(32, '\0') + "0123456789");
    buffer.SetPosition(0);
    buffer.Write(std::string(32, 'H').data(), 32);
    // The payload pointer taken before the shift is still 32 bytes after the new start, so the
    // header was added without moving the payload.
    EXPECT_EQ(buffer.GetData() + 32, payload);
    EXPECT_EQ(Content(buffer), std::string(32, 'H') + "0123456789");
    // The receiving side drops the header again.
    buffer.SetPosition(32);
    // Shifting the start forward by 32 removes the header, and the position falls by the same
    // amount, from 32 to 0.
    buffer.ShiftStartOffset(32);
    EXPECT_EQ(buffer.GetPosition(), 0u);
    EXPECT_EQ(Content(buffer), "0123456789");
}

TEST(ResizableBufferTest, GrowsAtTheFrontWhenTheHeadRoomIsShort) {
    ResizableBuffer buffer(0, 128);
    buffer.Write("0123456789", 10);
    // This asks for 200 bytes, more than the 128 of head room, so the buffer grows at the front.
    // It ends with no head room left (start offset 0) and the payload after 200 new bytes: 10 +
    // 200 = 210.
    buffer.ShiftStartOffset(-200);
    EXPECT_EQ(buffer.GetSize(), 210u);
    EXPECT_EQ(buffer.GetStartOffset(), 0u);
    EXPECT_EQ(buffer.GetPosition(), 210u);
    EXPECT_EQ(Content(buffer).substr(200), "0123456789");
}

TEST(ResizableBufferTest, FailedChangesLeaveTheBufferAsItWas) {
    // Shift, Truncate and SetPosition each refuse a value past the 10-byte size and must leave
    // both content and position untouched.
    ResizableBuffer buffer(16, 4);
    buffer.Write("0123456789", 10);
    buffer.SetPosition(8);
    EXPECT_EQ(ErrorText<std::out_of_range>([&] { buffer.ShiftStartOffset(11); }), "The shift is too big.");
    EXPECT_EQ(ErrorText<std::out_of_range>([&] { buffer.Truncate(11); }), "The size is invalid");
    EXPECT_EQ(ErrorText<std::out_of_range>([&] { buffer.SetPosition(11); }), "The selected position is invalid.");
    EXPECT_EQ(Content(buffer), "0123456789");
    EXPECT_EQ(buffer.GetPosition(), 8u);
    // Truncating below the position pulls the position back to the new size: 8 becomes 5.
    buffer.Truncate(5);
    EXPECT_EQ(buffer.GetSize(), 5u);
    EXPECT_EQ(buffer.GetPosition(), 5u);
}

TEST(ResizableBufferTest, WriteOverwritesAndGrows) {
    ResizableBuffer buffer;
    buffer.Write("abcdef", 6);
    buffer.SetPosition(4);
    // Writing at position 4 overwrites "ef" and appends the rest, giving 7 bytes.
    buffer.Write("XYZ", 3);
    EXPECT_EQ(Content(buffer), "abcdXYZ");
    // A zero-length write returns 0; a null pointer with a non-zero count is refused.
    EXPECT_EQ(buffer.Write("", 0), 0u);
    EXPECT_EQ(ErrorText<std::invalid_argument>([&] { buffer.Write(nullptr, 1); }), "Invalid buffer pointer");
}

TEST(ResizableBufferTest, ExtendMakesRoomAtTheEndForWritingInPlace) {
    ResizableBuffer buffer(0, 16);
    buffer.Write("abc", 3);
    buffer.SetPosition(1);
    // Extend appends room at the end, not at the position. The pointer is the old end (data + 3),
    // size and position both become 3 + 5 = 8, and the head room stays at 16.
    std::uint8_t* room = buffer.Extend(5);
    EXPECT_EQ(room, buffer.GetData() + 3);
    EXPECT_EQ(buffer.GetPosition(), 8u);
    EXPECT_EQ(buffer.GetSize(), 8u);
    std::memcpy(room, "12345", 5);
    EXPECT_EQ(Content(buffer), "abc12345");
    EXPECT_EQ(buffer.GetStartOffset(), 16u);
    // Room of megabytes (storage mapped on its own) moves the content, never loses it, and
    // takes every byte written in it.
    room = buffer.Extend(5 << 20);
    EXPECT_EQ(room, buffer.GetData() + 8);
    std::memset(room, 'x', 5 << 20);
    EXPECT_EQ(Content(buffer), "abc12345" + std::string(5 << 20, 'x'));
    buffer.Truncate(9);
    EXPECT_EQ(Content(buffer), "abc12345x");
    buffer.Extend(5 << 20);
    // A request of the largest size_t cannot be met. It throws out_of_range, and the size stays at
    // 9 bytes plus 5 MiB.
    EXPECT_EQ(ErrorText<std::out_of_range>([&] { buffer.Extend(std::numeric_limits<std::size_t>::max()); }),
              "There is not enough space in the buffer");
    EXPECT_EQ(buffer.GetSize(), 9u + (5u << 20));
}

TEST(ResizableBufferTest, ReadFromKeepsWhatArrivedAndExactFormFails) {
    ShortDevice device(std::string(30, 'x'), 100);
    ResizableBuffer buffer;
    buffer.Write("ab", 2);
    // The device ends after 30 of the 100 requested bytes. ReadFrom returns the 30 and appends
    // them after the 2 written bytes, giving size and position 32.
    EXPECT_EQ(buffer.ReadFrom(device, 100), 30u);
    EXPECT_EQ(buffer.GetSize(), 32u);
    EXPECT_EQ(buffer.GetPosition(), 32u);

    ShortDevice shortDevice(std::string(30, 'x'), 100);
    ResizableBuffer exact;
    // ReadFromExactly throws when the device ends early, but the 30 bytes that did arrive stay in
    // the buffer.
    EXPECT_EQ(ErrorText<IoDeviceEndError>([&] { exact.ReadFromExactly(shortDevice, 100); }),
              "Unexpected I/O device end");
    EXPECT_EQ(exact.GetSize(), 30u);
}

TEST(ResizableBufferTest, WriteToRefusesMoreThanRemainsAndTouchesNothing) {
    ResizableBuffer buffer;
    buffer.Write("abcdef", 6);
    buffer.SetPosition(2);
    ShortDevice device("", 1);
    // From position 2 only 4 bytes remain, so a request for 5 throws before the device is written
    // at all.
    EXPECT_EQ(ErrorText<IoDeviceEndError>([&] { buffer.WriteTo(device, 5); }), "Unexpected I/O device end");
    EXPECT_EQ(device.writes, 0);
    // Exactly the remaining bytes go out in a single device write, and the position moves to the
    // end.
    buffer.WriteTo(device, 4);
    EXPECT_EQ(device.written, "cdef");
    EXPECT_EQ(device.writes, 1);
    EXPECT_EQ(buffer.GetPosition(), 6u);
}

TEST(IoDeviceTest, ReadExactlyCompletesPartialReadsAndFailsAtTheEnd) {
    ShortDevice device("abcd", 1);
    char out[4] = {};
    // With 1 byte per read, ReadExactly loops until all 4 bytes are in.
    EXPECT_EQ(device.ReadExactly(out, 4), 4u);
    EXPECT_EQ(std::string(out, 4), "abcd");

    ShortDevice shortDevice("abc", 2);
    char partial[4] = {};
    // The device holds only 3 bytes, so ReadExactly throws, but what it read stays in the output;
    // a count of 0 returns 0.
    EXPECT_THROW(shortDevice.ReadExactly(partial, 4), IoDeviceEndError);
    EXPECT_EQ(std::string(partial, 3), "abc");
    EXPECT_EQ(shortDevice.ReadExactly(partial, 0), 0u);
}

TEST(IoDeviceTest, LimitedSourceNeverReadsPastItsLimit) {
    ReadonlyBuffer buffer("0123456789", 10);
    // The source is limited to 4 bytes while the stream asks for a 4096-byte buffer. Reading to
    // the end must stop at the limit and leave the buffer's position at 4.
    boost::iostreams::stream<IoDeviceStdSource> in(IoDeviceStdSource(&buffer, 4), 4096, 4);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(text, "0123");
    EXPECT_EQ(buffer.GetPosition(), 4u);
}

}  // namespace
}  // namespace kcx

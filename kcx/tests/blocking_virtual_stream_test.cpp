/*
 * Drives BlockingVirtualStream against a raw peer that sends and receives stream packets by hand.
 * It checks the credit flow in which writes leave only against the peer's read requests, and reads
 * ask once and accept only what fits. It also covers rejects, dispose, close and timeouts. The
 * fixture starts the dispatcher and opens one stream. PeerSends and PeerReceives build and split
 * the stream packets, so each test spells out the exact exchange. A last test joins two framework
 * ends and lets two streams talk to each other in both directions at once.
 */
#include <kcx/blocking_virtual_stream.h>

#include <gtest/gtest.h>

#include <future>

#include <kcx/exceptions.h>
#include <kcx/virtual_stream_dispatcher.h>
#include "support/channel_fixture.h"

namespace kcx {
namespace {

using testing::ByteVector;
using testing::ErrorText;
using testing::FrameworkPair;
using testing::HandlerProbe;
using testing::kStreamId;
using testing::Le32;
using testing::RawPair;
using testing::ReadResponse;
using testing::StreamPacketBytes;
using testing::ThrownText;

// The count's bits are passed as unsigned so negative counts such as -1 can be put on the wire.
ByteVector Request(int32_t count) { return Le32(static_cast<uint32_t>(count)); }

// Opcode values as they travel in a stream packet; the Reject packets below also carry one of them
// in their sequence slot.
enum Op : int16_t { kReadRequest = 0, kReadResponse = 1, kReject = 2, kDispose = 3 };

// Member order matters: pair is built before streams and stream, which are made from it.
class BlockingStreamTest : public ::testing::Test {
protected:
    // The dispatcher must run before Open so the stream's packets are delivered.
    void SetUp() override {
        pair.end->dispatcher->Start();
        stream->Open();
    }
    void PeerSends(int16_t opcode, const ByteVector& payload = {}, uint32_t sequence = 0) {
        // Sends on channel packet type 2 with the stream id as given, as the peer addresses the
        // stream.
        pair.peer->SendPacket(2, StreamPacketBytes(kStreamId, opcode, sequence, payload));
    }
    // What the stream sent, as (opcode, payload); the sequence is checked by the golden tests.
    std::pair<int16_t, ByteVector> PeerReceives() {
        auto packet = pair.peer->ReceivePacket();
        // A missing or too-short packet becomes opcode -1, so the comparison fails instead of the
        // test crashing.
        if (!packet || packet->payload.size() < 10) {
            return {-1, {}};
        }
        const auto& p = packet->payload;
        // Packets from the stream carry the negated stream id in their first 4 bytes.
        EXPECT_EQ(ByteVector(p.begin(), p.begin() + 4), Le32(static_cast<uint32_t>(-kStreamId)));
        // Bytes 4 and 5 are the opcode, low byte first; bytes 6 to 9 are skipped and the payload
        // starts at byte 10.
        return {static_cast<int16_t>(p[4] | p[5] << 8), ByteVector(p.begin() + 10, p.end())};
    }

    RawPair pair;
    std::shared_ptr<VirtualStreamDispatcher> streams = pair.end->StartStreams();
    std::shared_ptr<BlockingVirtualStream> stream = std::make_shared<BlockingVirtualStream>(kStreamId, streams);
};

using Sent = std::pair<int16_t, ByteVector>;

// With no credit nothing is sent; credit 4 releases "0123", and the write completes only after the
// second request covers the remaining 6.
TEST_F(BlockingStreamTest, WriteWaitsForCreditAndSpansSeveralRequests) {
    EXPECT_EQ(stream->GetReadTimeout(), 5000u);
    EXPECT_EQ(stream->GetWriteTimeout(), 5000u);
    HandlerProbe<size_t> write;
    stream->WriteAsync("0123456789", 10, write.MakeHandler());
    EXPECT_TRUE(pair.peer->IsQuiet());
    PeerSends(kReadRequest, Request(4));
    EXPECT_EQ(PeerReceives(), (Sent{kReadResponse, ReadResponse("0123")}));
    EXPECT_FALSE(write.WaitForCalls(1, std::chrono::milliseconds(100)));
    PeerSends(kReadRequest, Request(100));
    EXPECT_EQ(PeerReceives(), (Sent{kReadResponse, ReadResponse("456789")}));
    ASSERT_TRUE(write.WaitForCalls(1));
    EXPECT_EQ(write.Get(), 10u);
}

// Credit 8 granted before any write: 5 bytes use it at once, and the 3 left send "fgh" immediately
// on the next write.
TEST_F(BlockingStreamTest, CreditBeforeTheWriteIsSpentAtOnceAndItsRestKept) {
    PeerSends(kReadRequest, Request(8));
    EXPECT_EQ(stream->Write("abcde", 5), 5u);
    EXPECT_EQ(PeerReceives(), (Sent{kReadResponse, ReadResponse("abcde")}));
    // Three bytes of credit are left: they go out with the next write, the rest waits.
    HandlerProbe<size_t> write;
    stream->WriteAsync("fghij", 5, write.MakeHandler());
    EXPECT_EQ(PeerReceives(), (Sent{kReadResponse, ReadResponse("fgh")}));
    PeerSends(kReadRequest, Request(10));
    EXPECT_EQ(PeerReceives(), (Sent{kReadResponse, ReadResponse("ij")}));
    ASSERT_TRUE(write.WaitForCalls(1));
    EXPECT_EQ(write.Get(), 5u);
}

// With partial reads on, the response to the request for 8 uses it up even though only 5 bytes
// went out, so "xyz" waits for a new request.
TEST_F(BlockingStreamTest, WithPartialReadsOneResponseUsesUpARequest) {
    stream->SetPartialReadEnabled(true);
    PeerSends(kReadRequest, Request(8));
    EXPECT_EQ(stream->Write("abcde", 5), 5u);
    EXPECT_EQ(PeerReceives(), (Sent{kReadResponse, ReadResponse("abcde")}));
    HandlerProbe<size_t> write;
    stream->WriteAsync("xyz", 3, write.MakeHandler());
    EXPECT_TRUE(pair.peer->IsQuiet());
    PeerSends(kReadRequest, Request(8));
    EXPECT_EQ(PeerReceives(), (Sent{kReadResponse, ReadResponse("xyz")}));
    ASSERT_TRUE(write.WaitForCalls(1));
    EXPECT_EQ(write.Get(), 3u);
}

// An empty write still waits for a request and then answers it with an empty response.
TEST_F(BlockingStreamTest, ZeroByteWriteIsAnsweredWithAnEmptyResponse) {
    HandlerProbe<size_t> write;
    stream->WriteAsync("", 0, write.MakeHandler());
    EXPECT_TRUE(pair.peer->IsQuiet());
    PeerSends(kReadRequest, Request(4));
    EXPECT_EQ(PeerReceives(), (Sent{kReadResponse, ReadResponse("")}));
    ASSERT_TRUE(write.WaitForCalls(1));
    EXPECT_EQ(write.Get(), 0u);
}

// A negative count is refused. So is a second request while one is open, and its reject names
// kReadRequest in the sequence slot.
TEST_F(BlockingStreamTest, NegativeOrSecondOutstandingRequestIsRejected) {
    PeerSends(kReadRequest, Request(-1));
    EXPECT_EQ(PeerReceives(), (Sent{kReject, {}}));
    PeerSends(kReadRequest, Request(4));
    PeerSends(kReadRequest, Request(4));
    auto reject = pair.peer->ReceivePacket();
    ASSERT_TRUE(reject);
    EXPECT_EQ(reject->payload, StreamPacketBytes(-kStreamId, kReject, kReadRequest));
    // The first request's credit still stands.
    EXPECT_EQ(stream->Write("abcd", 4), 4u);
    EXPECT_EQ(PeerReceives(), (Sent{kReadResponse, ReadResponse("abcd")}));
}

// Room left after "abc" is 5, so the 6-byte response is refused whole, with kReadResponse in the
// sequence slot, and the read stays pending until "defgh" fills it.
TEST_F(BlockingStreamTest, ReadAsksOnceAndAcceptsOnlyWhatFits) {
    char data[8] = {};
    HandlerProbe<size_t> read;
    stream->ReadAsync(data, sizeof data, read.MakeHandler());
    EXPECT_EQ(PeerReceives(), (Sent{kReadRequest, Request(8)}));
    PeerSends(kReadResponse, ReadResponse("abc"));
    PeerSends(kReadResponse, ReadResponse("123456"));  // 6 bytes, room for 5
    auto reject = pair.peer->ReceivePacket();
    ASSERT_TRUE(reject);
    EXPECT_EQ(reject->payload, StreamPacketBytes(-kStreamId, kReject, kReadResponse));
    EXPECT_EQ(read.CallCount(), 0u);
    PeerSends(kReadResponse, ReadResponse("defgh"));
    ASSERT_TRUE(read.WaitForCalls(1));
    EXPECT_EQ(read.Get(), 8u);
    EXPECT_EQ(std::string(data, 8), "abcdefgh");

    // After the read completes, no request is open, so any further response is refused.
    PeerSends(kReadResponse, ReadResponse("unasked"));
    EXPECT_EQ(PeerReceives(), (Sent{kReject, {}}));
}

// With partial reads on, 10 bytes end a read of 100 instead of waiting for the rest.
TEST_F(BlockingStreamTest, WithPartialReadsTheFirstResponseFinishesTheRead) {
    stream->SetPartialReadEnabled(true);
    std::future<size_t> read = std::async(std::launch::async, [&] {
        char data[100];
        return stream->Read(data, sizeof data);
    });
    EXPECT_EQ(PeerReceives(), (Sent{kReadRequest, Request(100)}));
    PeerSends(kReadResponse, ReadResponse("0123456789"));
    EXPECT_EQ(read.get(), 10u);
}

// A zero count returns 0 without a request; 0x80000000 is one past the 32-bit signed range and is
// reported through the handler, while an empty handler throws at once.
TEST_F(BlockingStreamTest, ZeroReadsAndReadsAtTheEndSendNothing) {
    char data[4];
    EXPECT_EQ(stream->Read(data, 0), 0u);
    EXPECT_TRUE(pair.peer->IsQuiet());
    HandlerProbe<size_t> tooBig;
    stream->ReadAsync(data, 0x80000000u, tooBig.MakeHandler());
    ASSERT_TRUE(tooBig.WaitForCalls(1));
    EXPECT_EQ(ErrorText(tooBig.GetCalls()[0].error), "The count is too big.");
    EXPECT_EQ(ThrownText([&] { stream->ReadAsync(data, 4, {}); }), "The handler is empty.");
    EXPECT_THROW(stream->ReadAsync(data, 4, {}), std::invalid_argument);
    EXPECT_EQ(ThrownText([&] { stream->Cancel(); }), "The requested method is not implemented.");
}

// Ids 7 and 8 give each round its own stream. Waiting for the log line ensures the request is open
// before Close, which must answer it and then send dispose with sequence 1, unless suppressDispose
// is set.
TEST_F(BlockingStreamTest, CloseAnswersTheOutstandingRequestThenDisposes) {
    for (bool suppress : {false, true}) {
        SCOPED_TRACE(suppress);
        const int32_t id = suppress ? 8 : 7;
        auto local = std::make_shared<BlockingVirtualStream>(id, streams);
        local->suppressDispose = suppress;
        local->Open();
        pair.peer->SendPacket(2, StreamPacketBytes(id, kReadRequest, 0, Request(4)));
        const std::string arrived = "received stream packet (packet: {id: " + std::to_string(id);
        ASSERT_TRUE(testing::WaitUntil([&] { return !pair.end->logger->Find(arrived).empty(); }));
        local->Close();
        auto end = pair.peer->ReceivePacket();
        ASSERT_TRUE(end);
        EXPECT_EQ(end->payload, StreamPacketBytes(-id, kReadResponse, 0, ReadResponse("", true)));
        if (suppress) {
            EXPECT_TRUE(pair.peer->IsQuiet());
        } else {
            auto dispose = pair.peer->ReceivePacket();
            ASSERT_TRUE(dispose);
            EXPECT_EQ(dispose->payload, StreamPacketBytes(-id, kDispose, 1));
        }
        // Close removes the stream from the dispatcher, and the stream cannot be reopened.
        EXPECT_FALSE(streams->IsRegistered(id));
        EXPECT_EQ(ThrownText([&] { local->Open(); }), "I/O stream disposed");
    }
}

// A read blocked waiting for data is woken by Close with an abort error, and the dispose packet
// follows.
TEST_F(BlockingStreamTest, CloseWakesABlockedRead) {
    std::future<std::string> read = std::async(std::launch::async, [&] {
        char data[8];
        return ThrownText([&] { stream->Read(data, sizeof data); });
    });
    EXPECT_EQ(PeerReceives(), (Sent{kReadRequest, Request(8)}));
    stream->Close();
    EXPECT_EQ(read.get(), "I/O stream operation aborted");
    EXPECT_EQ(PeerReceives(), (Sent{kDispose, {}}));
}

// The reject's sequence slot picks the operation: 3 names none and is ignored, kReadRequest fails
// only the read, kReadResponse fails only the write.
TEST_F(BlockingStreamTest, RejectsFailTheOperationOfTheirDirection) {
    char data[4];
    HandlerProbe<size_t> read;
    stream->ReadAsync(data, sizeof data, read.MakeHandler());
    EXPECT_EQ(PeerReceives(), (Sent{kReadRequest, Request(4)}));
    HandlerProbe<size_t> write;
    stream->WriteAsync("0123456789", 10, write.MakeHandler());
    PeerSends(kReadRequest, Request(4));
    EXPECT_EQ(PeerReceives(), (Sent{kReadResponse, ReadResponse("0123")}));

    PeerSends(kReject, {}, 3);  // names no operation of this stream
    PeerSends(kReject, {}, kReadRequest);
    ASSERT_TRUE(read.WaitForCalls(1));
    EXPECT_EQ(ErrorText(read.GetCalls()[0].error), "I/O stream operation rejected");
    EXPECT_EQ(write.CallCount(), 0u);
    PeerSends(kReject, {}, kReadResponse);
    ASSERT_TRUE(write.WaitForCalls(1));
    EXPECT_EQ(ErrorText(write.GetCalls()[0].error), "I/O stream operation rejected");
}

// A peer dispose completes the pending read with the 3 bytes already received and fails the write.
// Later reads return 0, and Close then sends nothing because the stream is already gone.
TEST_F(BlockingStreamTest, PeerDisposeEndsTheReadAndFailsTheWrite) {
    char data[8] = {};
    HandlerProbe<size_t> read;
    HandlerProbe<size_t> write;
    stream->ReadAsync(data, sizeof data, read.MakeHandler());
    stream->WriteAsync("abcd", 4, write.MakeHandler());
    EXPECT_EQ(PeerReceives(), (Sent{kReadRequest, Request(8)}));
    PeerSends(kReadResponse, ReadResponse("xyz"));
    PeerSends(kDispose);
    ASSERT_TRUE(read.WaitForCalls(1));
    ASSERT_TRUE(write.WaitForCalls(1));
    EXPECT_EQ(read.Get(), 3u);
    EXPECT_EQ(ErrorText(write.GetCalls()[0].error), "I/O stream disposed");
    EXPECT_EQ(stream->Read(data, sizeof data), 0u);
    EXPECT_FALSE(streams->IsRegistered(kStreamId));
    stream->Close();
    EXPECT_TRUE(pair.peer->IsQuiet());
}

// No response arrives, so the read fails after its 200 ms timeout instead of the default 5000.
TEST_F(BlockingStreamTest, ReadTimesOut) {
    stream->SetReadTimeout(200);
    char data[4];
    EXPECT_EQ(ThrownText([&] { stream->Read(data, sizeof data); }), "I/O stream operation timeout");
}

// Both ends of the framework, as the endpoint handshake uses them: stream 0 on the handshake type.
TEST(BlockingStreamPair, ExchangeBothWaysAndReadExactlyUpToThePeersClose) {
    // Both ends use stream id 0 on the handshake packet type, and suppressDispose keeps Close from
    // sending a dispose.
    FrameworkPair pair;
    auto streamsA = pair.a->StartStreams(ChannelPacket::Type::Handshake);
    auto streamsB = pair.b->StartStreams(ChannelPacket::Type::Handshake);
    pair.a->dispatcher->Start();
    pair.b->dispatcher->Start();
    auto a = std::make_shared<BlockingVirtualStream>(0, streamsA);
    auto b = std::make_shared<BlockingVirtualStream>(0, streamsB);
    for (const auto& s : {a, b}) {
        s->SetPartialReadEnabled(s->IsExtendedProtocol());
        s->suppressDispose = true;
        s->Open();
    }
    // Each side's write goes out only against the other's read request, so both write and read
    // at the same time.
    auto exchange = [](BlockingVirtualStream& stream, const char* tags) {
        HandlerProbe<size_t> written;
        stream.WriteAsync(tags, 4, written.MakeHandler());
        char block[4];
        stream.ReadExactly(block, sizeof block);
        EXPECT_TRUE(written.WaitForCalls(1));
        EXPECT_EQ(written.Get(), 4u);
        return std::string(block, 4);
    };
    auto fromB = std::async(std::launch::async, [&] { return exchange(*b, "tags"); });
    EXPECT_EQ(exchange(*a, "TAGS"), "tags");
    EXPECT_EQ(fromB.get(), "TAGS");

    // Without partial reads: 3 bytes, then the peer closes while 5 of its credit are open.
    a->SetPartialReadEnabled(false);
    b->SetPartialReadEnabled(false);
    // The first Read gets the 3 written bytes, ended by b's close; the second finds the stream at
    // its end and returns 0.
    auto reader = std::async(std::launch::async, [&] {
        char data[8];
        const size_t first = a->Read(data, sizeof data);
        const size_t second = a->Read(data, sizeof data);
        return std::make_pair(first, second);
    });
    EXPECT_EQ(b->Write("abc", 3), 3u);
    b->Close();
    EXPECT_EQ(reader.get(), (std::pair<size_t, size_t>{3, 0}));
    char data[8];
    // At the end, a request for 8 exact bytes cannot be met and raises the device-end error.
    EXPECT_THROW(a->ReadExactly(data, sizeof data), IoDeviceEndError);
    a->Close();
}

}  // namespace
}  // namespace kcx

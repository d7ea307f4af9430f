/*
 * Exercises NonBlockingVirtualStream against a raw peer on the far end of a channel pair. The
 * fixture starts the end's dispatcher, registers a stream with id kStreamId in a
 * VirtualStreamDispatcher and opens it. The peer then injects stream packets with PeerSends and
 * inspects what the stream emitted with PeerReceives. Each test drives writes, reads, dispose,
 * cancel or close, and checks both the results reported through HandlerProbe and the exact packet
 * bytes the peer sees. Packets from the stream carry the negated stream id and a sequence number
 * that counts up from zero per stream, as the expected bytes show.
 */
#include <kcx/nonblocking_virtual_stream.h>

#include <gtest/gtest.h>

#include <kcx/exceptions.h>
#include <kcx/invocation.h>
#include <kcx/virtual_stream_dispatcher.h>
#include "support/channel_fixture.h"

namespace kcx {
namespace {

using testing::ByteVector;
using testing::ErrorText;
using testing::HandlerProbe;
using testing::kStreamId;
using testing::Le32;
using testing::RawPair;
using testing::ReadResponse;
using testing::StreamPacketBytes;
using testing::ThrownText;

class NonBlockingStreamTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The dispatcher is started before Open, so every test begins with a running dispatcher
        // and an open stream. Tests that need an unopened stream build their own.
        pair.end->dispatcher->Start();
        stream->Open();
    }
    // Every injected packet is a type-2 packet addressed to kStreamId with sequence 0. The tests
    // use opcode 0 with a Le32 count, opcode 1 with a ReadResponse, and opcodes 2 and 3 with no
    // payload.
    void PeerSends(int16_t opcode, const ByteVector& payload = {}) {
        pair.peer->SendPacket(2, StreamPacketBytes(kStreamId, opcode, 0, payload));
    }
    ByteVector PeerReceives() {
        // A missing packet becomes an empty vector, so it shows up as an EXPECT_EQ mismatch rather
        // than a dereference of an empty optional.
        auto packet = pair.peer->ReceivePacket();
        return packet ? packet->payload : ByteVector{};
    }

    // The declaration order matters: pair must be built before streams, which calls pair.end, and
    // streams must be built before stream, which is given it.
    RawPair pair;
    std::shared_ptr<VirtualStreamDispatcher> streams = pair.end->StartStreams();
    std::shared_ptr<NonBlockingVirtualStream> stream = std::make_shared<NonBlockingVirtualStream>(kStreamId, streams);
};

TEST_F(NonBlockingStreamTest, EachWriteLeavesAtOnceAsOneResponse) {
    HandlerProbe<size_t> first;
    // The handler is checked below to run on the servant's I/O thread, not on the calling thread.
    stream->WriteAsync("hello", 5, first.MakeHandler());
    EXPECT_EQ(PeerReceives(), StreamPacketBytes(-kStreamId, 1, 0, ReadResponse("hello")));
    ASSERT_TRUE(first.WaitForCalls(1));
    EXPECT_EQ(first.Get(), 5u);
    EXPECT_EQ(first.GetCalls()[0].thread, pair.end->servant.GetIoThreadId());

    // A zero-length write still sends a response packet and uses up sequence 1, so "abc" goes out
    // as sequence 2.
    EXPECT_EQ(stream->Write("", 0), 0u);
    EXPECT_EQ(PeerReceives(), StreamPacketBytes(-kStreamId, 1, 1, ReadResponse("")));
    EXPECT_EQ(stream->Write("abc", 3), 3u);
    EXPECT_EQ(PeerReceives(), StreamPacketBytes(-kStreamId, 1, 2, ReadResponse("abc")));
    EXPECT_EQ(stream->GetName(), stream->GetDispatcherName() + "/NonBlockingVirtualStream#5");
}

// Trace: "abcd" gives 4 of the 10 bytes asked for, so the read stays pending through the 200 ms
// wait. "efghijkl" brings the total to 12, the read completes with 10, and "kl" stays queued for
// the next read.
TEST_F(NonBlockingStreamTest, WithoutPartialReadsAReadWaitsForItsWholeCount) {
    char data[10] = {};
    HandlerProbe<size_t> read;
    PeerSends(1, ReadResponse("abcd"));
    stream->ReadAsync(data, sizeof data, read.MakeHandler());
    EXPECT_FALSE(read.WaitForCalls(1, std::chrono::milliseconds(200)));
    PeerSends(1, ReadResponse("efghijkl"));
    ASSERT_TRUE(read.WaitForCalls(1));
    EXPECT_EQ(read.Get(), 10u);
    EXPECT_EQ(std::string(data, 10), "abcdefghij");
    // The rest of the response waits in the queue.
    char rest[2] = {};
    EXPECT_EQ(stream->Read(rest, sizeof rest), 2u);
    EXPECT_EQ(std::string(rest, 2), "kl");
}

TEST_F(NonBlockingStreamTest, WithPartialReadsTheFirstResponseFinishesARead) {
    // With partial reads enabled, the 4-byte response finishes the 10-byte read at once with 4
    // instead of waiting for more.
    stream->SetPartialReadEnabled(true);
    char data[10] = {};
    PeerSends(1, ReadResponse("abcd"));
    EXPECT_EQ(stream->Read(data, sizeof data), 4u);
    EXPECT_EQ(std::string(data, 4), "abcd");
}

TEST_F(NonBlockingStreamTest, EndFlagEndsReadingAndLaterResponsesAreRejected) {
    char data[10] = {};
    // The second ReadResponse argument sets the end flag. Once "xyz" is consumed, both the
    // synchronous and the asynchronous read report 0 bytes.
    PeerSends(1, ReadResponse("xyz", true));
    EXPECT_EQ(stream->Read(data, sizeof data), 3u);
    EXPECT_EQ(stream->Read(data, sizeof data), 0u);
    HandlerProbe<size_t> atEnd;
    stream->ReadAsync(data, sizeof data, atEnd.MakeHandler());
    ASSERT_TRUE(atEnd.WaitForCalls(1));
    EXPECT_EQ(atEnd.Get(), 0u);

    // A response that arrives after the end flag is answered with an opcode-2 packet with no
    // payload, which the test name calls a rejection.
    PeerSends(1, ReadResponse("late"));
    EXPECT_EQ(PeerReceives(), StreamPacketBytes(-kStreamId, 2, 1));
}

TEST_F(NonBlockingStreamTest, PeerDisposeEndsReadsFailsWritesAndFreesTheId) {
    char data[10] = {};
    HandlerProbe<size_t> read;
    stream->ReadAsync(data, sizeof data, read.MakeHandler());
    PeerSends(1, ReadResponse("abc"));
    // The Dispose arrives after "abc", and the pending read completes with those 3 bytes instead
    // of an error.
    PeerSends(3);
    ASSERT_TRUE(read.WaitForCalls(1));
    EXPECT_EQ(read.Get(), 3u);
    EXPECT_EQ(std::string(data, 3), "abc");

    HandlerProbe<size_t> write;
    stream->WriteAsync("x", 1, write.MakeHandler());
    ASSERT_TRUE(write.WaitForCalls(1));
    EXPECT_EQ(ErrorText(write.GetCalls()[0].error), "I/O stream disposed");
    EXPECT_FALSE(streams->IsRegistered(kStreamId));

    // After the peer's Dispose, Close sends nothing further, and the stream cannot be reopened.
    stream->Close();
    EXPECT_TRUE(pair.peer->IsQuiet());
    EXPECT_EQ(ThrownText([&] { stream->Open(); }), "The stream has been disposed.");
    // The id is free for a new stream.
    auto next = std::make_shared<NonBlockingVirtualStream>(kStreamId, streams);
    // As the close test shows, suppressDispose keeps a Close of this stream from sending a Dispose
    // to the peer.
    next->suppressDispose = true;
    next->Open();
}

TEST_F(NonBlockingStreamTest, CloseAbortsTheReadAndSendsDisposeUnlessSuppressed) {
    // Both settings are run with SCOPED_TRACE, so a failure names the one that broke. Only the
    // unsuppressed Close sends the opcode-3 packet for id -7.
    for (bool suppress : {true, false}) {
        SCOPED_TRACE(suppress);
        auto local = std::make_shared<NonBlockingVirtualStream>(7, streams);
        local->suppressDispose = suppress;
        local->Open();
        char data[4];
        HandlerProbe<size_t> read;
        local->ReadAsync(data, sizeof data, read.MakeHandler());
        local->Close();
        ASSERT_TRUE(read.WaitForCalls(1));
        EXPECT_EQ(ErrorText(read.GetCalls()[0].error), "I/O stream operation aborted");
        EXPECT_FALSE(streams->IsRegistered(7));
        if (suppress) {
            EXPECT_TRUE(pair.peer->IsQuiet());
        } else {
            EXPECT_EQ(PeerReceives(), StreamPacketBytes(-7, 3, 0));
        }
        // Closing a closed stream must neither throw nor send a second packet.
        local->Close();  // harmless
    }
}

TEST_F(NonBlockingStreamTest, PeerRequestsAndRejectsHaveNoEffect) {
    char data[3] = {};
    HandlerProbe<size_t> read;
    stream->ReadAsync(data, sizeof data, read.MakeHandler());
    // A request carrying a count of 100 and a rejection both leave the peer quiet and the pending
    // read untouched. Only the later response completes the read.
    PeerSends(0, Le32(100));
    PeerSends(2);
    EXPECT_TRUE(pair.peer->IsQuiet());
    EXPECT_EQ(read.CallCount(), 0u);
    PeerSends(1, ReadResponse("123"));
    ASSERT_TRUE(read.WaitForCalls(1));
    EXPECT_EQ(read.Get(), 3u);
}

TEST_F(NonBlockingStreamTest, StateRules) {
    EXPECT_EQ(ThrownText([&] { stream->Open(); }), "The stream is already opened.");
    char data[4];
    HandlerProbe<size_t> first;
    HandlerProbe<size_t> second;
    stream->ReadAsync(data, sizeof data, first.MakeHandler());
    // A second read while one is pending is refused through its handler. The synchronous Read
    // throws the same text, and an empty handler is refused by throwing.
    stream->ReadAsync(data, sizeof data, second.MakeHandler());
    ASSERT_TRUE(second.WaitForCalls(1));
    EXPECT_EQ(ErrorText(second.GetCalls()[0].error), "I/O stream already have pending operation");
    EXPECT_EQ(ThrownText([&] { stream->Read(data, sizeof data); }), "I/O stream already have pending operation");
    EXPECT_EQ(ThrownText([&] { stream->ReadAsync(data, sizeof data, {}); }), "The handler is empty.");

    auto unopened = std::make_shared<NonBlockingVirtualStream>(8, streams);
    EXPECT_EQ(ThrownText([&] { unopened->Read(data, sizeof data); }), "I/O stream closed");
    HandlerProbe<size_t> closed;
    // An unopened stream throws from Read but reports the same "closed" error through the handler
    // for WriteAsync.
    unopened->WriteAsync(data, sizeof data, closed.MakeHandler());
    ASSERT_TRUE(closed.WaitForCalls(1));
    EXPECT_EQ(ErrorText(closed.GetCalls()[0].error), "I/O stream closed");
    // Closing the stream completes the first read, so no probe is left with a pending handler.
    stream->Close();
    ASSERT_TRUE(first.WaitForCalls(1));
}

TEST_F(NonBlockingStreamTest, BytesOfATimedOutOrCancelledReadAreNotLost) {
    stream->SetReadTimeout(200);
    char data[10] = {};
    PeerSends(1, ReadResponse("abc"));
    // The timed-out read must keep "abc" queued; the final read proves it.
    EXPECT_THROW(stream->Read(data, sizeof data), IoStreamOperationTimeoutError);

    stream->SetReadTimeout(0);
    HandlerProbe<size_t> cancelled;
    stream->ReadAsync(data, sizeof data, cancelled.MakeHandler());
    PeerSends(1, ReadResponse("de"));
    // The pause lets "de" reach the stream before Cancel, so the cancelled read has bytes it must
    // not drop.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    stream->Cancel();
    ASSERT_TRUE(cancelled.WaitForCalls(1));
    EXPECT_EQ(ErrorText(cancelled.GetCalls()[0].error), "I/O stream operation aborted");

    PeerSends(1, ReadResponse("fghij"));
    std::fill(std::begin(data), std::end(data), 0);
    // Trace: 3 bytes kept from the time-out, 2 from the cancel and 5 new ones give exactly 10, in
    // arrival order.
    EXPECT_EQ(stream->Read(data, sizeof data), 10u);
    EXPECT_EQ(std::string(data, 10), "abcdefghij");
}

TEST_F(NonBlockingStreamTest, BufferWriteLeavesAsTheSameResponseWithOrWithoutHeadRoom) {
    std::uint32_t sequence = 0;
    // Head room in front of the data must not change the wire bytes. Only the sequence number
    // advances between the two writes.
    for (const std::size_t headRoom : {std::size_t{0}, std::size_t{200}}) {
        ResizableBuffer buffer(5, headRoom);
        buffer.Write("hello", 5);
        HandlerProbe<size_t> written;
        stream->WriteBufferAsync(std::move(buffer), written.MakeHandler());
        EXPECT_EQ(PeerReceives(), StreamPacketBytes(-kStreamId, 1, sequence++, ReadResponse("hello"))) << headRoom;
        ASSERT_TRUE(written.WaitForCalls(1));
        EXPECT_EQ(written.Get(), 5u);
    }
}

ResizableBuffer BufferOf(std::string_view text) {
    // The buffer is sized exactly to the text and has 16 bytes of head room, which is how served
    // answers are built here.
    ResizableBuffer buffer(text.size(), 16);
    buffer.Write(text.data(), text.size());
    return buffer;
}

// A served answer: written reporting only a failure, then the stream closed at once. The write
// is not pending, so the next write and the close need not wait for it; the responses still
// leave in order, and a success is never reported. With a write time-out the write is reported
// as any other, since its timer needs the completion.
TEST_F(NonBlockingStreamTest, FailureOnlyBufferWriteIsNotPendingAndKeepsItsPlace) {
    HandlerProbe<size_t> answer;
    stream->WriteBufferAsync(BufferOf("hello"), answer.MakeHandler(), SendReport::kFailureOnly);
    HandlerProbe<size_t> next;
    stream->WriteAsync("abc", 3, next.MakeHandler());
    ASSERT_TRUE(next.WaitForCalls(1));
    EXPECT_EQ(next.Get(), 3u);
    // This second failure-only write is queued right before Close. Close does not wait for it, yet
    // "last" still leaves third, after "abc".
    stream->WriteBufferAsync(BufferOf("last"), answer.MakeHandler(), SendReport::kFailureOnly);
    stream->suppressDispose = true;
    stream->Close();
    EXPECT_EQ(PeerReceives(), StreamPacketBytes(-kStreamId, 1, 0, ReadResponse("hello")));
    EXPECT_EQ(PeerReceives(), StreamPacketBytes(-kStreamId, 1, 1, ReadResponse("abc")));
    EXPECT_EQ(PeerReceives(), StreamPacketBytes(-kStreamId, 1, 2, ReadResponse("last")));
    EXPECT_TRUE(pair.peer->IsQuiet());
    // Neither failure-only write ever calls its handler on success.
    EXPECT_EQ(answer.CallCount(), 0u);

    auto timed = std::make_shared<NonBlockingVirtualStream>(7, streams);
    timed->Open();
    // Once a write time-out is set, the failure-only write reports its 2 bytes like an ordinary
    // write.
    timed->SetWriteTimeout(10'000);
    HandlerProbe<size_t> reported;
    timed->WriteBufferAsync(BufferOf("hi"), reported.MakeHandler(), SendReport::kFailureOnly);
    EXPECT_EQ(PeerReceives(), StreamPacketBytes(-7, 1, 0, ReadResponse("hi")));
    ASSERT_TRUE(reported.WaitForCalls(1));
    EXPECT_EQ(reported.Get(), 2u);
}

// What such a write still hears: a refusal by the stream, and a send the channel fails.
TEST_F(NonBlockingStreamTest, FailureOnlyBufferWriteReportsRefusalsAndFailures) {
    PeerSends(3);
    // The peer's Dispose has arrived once the stream is no longer registered.
    for (int i = 0; i < 2000 && streams->IsRegistered(kStreamId); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    HandlerProbe<size_t> disposed;
    stream->WriteBufferAsync(BufferOf("x"), disposed.MakeHandler(), SendReport::kFailureOnly);
    ASSERT_TRUE(disposed.WaitForCalls(1));
    EXPECT_EQ(ErrorText(disposed.GetCalls()[0].error), "I/O stream disposed");

    auto other = std::make_shared<NonBlockingVirtualStream>(7, streams);
    other->Open();
    // With the dispatcher stopped, the channel refuses the send. The failure is reported on a
    // thread other than the caller's, and nothing reaches the peer.
    pair.end->dispatcher->Stop();
    HandlerProbe<size_t> failed;
    other->WriteBufferAsync(BufferOf("y"), failed.MakeHandler(), SendReport::kFailureOnly);
    ASSERT_TRUE(failed.WaitForCalls(1));
    EXPECT_EQ(ErrorText(failed.GetCalls()[0].error), "The channel is not active.");
    EXPECT_NE(failed.GetCalls()[0].thread, std::this_thread::get_id());
    EXPECT_TRUE(pair.peer->IsQuiet());
}

TEST_F(NonBlockingStreamTest, OnlyTheExactRestOfTheFirstResponseIsHandedOverWhole) {
    char head[3] = {};
    PeerSends(1, ReadResponse("abcdefgh"));
    PeerSends(1, ReadResponse("ij"));
    // Trace: reading 3 of "abcdefgh" leaves 5 bytes of the first response. Requests for 4 or 7
    // bytes are refused, and 5 hands over "defgh" as a buffer with position 0.
    ASSERT_EQ(stream->Read(head, sizeof head), 3u);
    EXPECT_FALSE(stream->TakeQueuedBuffer(4));
    EXPECT_FALSE(stream->TakeQueuedBuffer(7));
    auto rest = stream->TakeQueuedBuffer(5);
    ASSERT_TRUE(rest);
    EXPECT_EQ(rest->GetPosition(), 0u);
    EXPECT_EQ(testing::Content(*rest), "defgh");
    // The next response is the next to read.
    char next[2] = {};
    EXPECT_EQ(stream->Read(next, sizeof next), 2u);
    EXPECT_EQ(std::string(next, 2), "ij");
    // With every response consumed, even a count of 0 yields nothing.
    EXPECT_FALSE(stream->TakeQueuedBuffer(0));
}

// A result is taken over whole when it came as one response and gathered when the peer split
// it; either way it reads the same.
TEST_F(NonBlockingStreamTest, ResultReadsAlikeWholeOrSplitOverResponses) {
    std::string bytes(300'001, '\0');
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        // The bytes follow an index-based pattern rather than a constant, so any lost, repeated or
        // reordered stretch changes the comparison.
        bytes[i] = static_cast<char>(i * 13 + i / 251);
    }
    for (const std::size_t pieces : {std::size_t{1}, std::size_t{3}}) {
        MethodInvokeResult sent;
        sent.payload = ResizableBuffer(bytes.size(), 128);
        sent.payload.Write(bytes.data(), bytes.size());
        const std::string wire = testing::Content(MethodInvokeResult::Marshal(std::move(sent)));
        // The extra byte makes the pieces cover the whole wire. With 1 piece, one packet carries
        // everything. With 3, a 300-byte wire would go as 101, 101 and 98 bytes.
        const std::size_t piece = wire.size() / pieces + 1;
        for (std::size_t at = 0; at < wire.size(); at += piece) {
            PeerSends(1, ReadResponse(wire.substr(at, piece)));
        }
        // Unmarshal reads straight from the stream, so it must gather across however many
        // responses the peer sent.
        const MethodInvokeResult read = MethodInvokeResult::Unmarshal(*stream);
        EXPECT_EQ(read.error.GetCode(), 0) << pieces;
        EXPECT_EQ(testing::Content(read.payload), bytes) << pieces;
    }
}

}  // namespace
}  // namespace kcx

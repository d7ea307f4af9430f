/*
 * Tests VirtualStreamDispatcher over a RawPair, where the test plays the far side by sending and
 * reading raw channel packets of type 2. Deliveries stands in for stream handlers and records,
 * under a mutex, what each was called with, because handlers may run on a thread other than the
 * test's. The cases cover routing by received id, Reject answers for unknown streams, dropping
 * short payloads, Stop disposing in ascending id order, replacement rules on registration, id
 * allocation, the packet type a dispatcher sends on and per-stream sequence numbers.
 */
#include <kcx/virtual_stream_dispatcher.h>

#include <gtest/gtest.h>

#include <kcx/exceptions.h>
#include <kcx/nonblocking_virtual_stream.h>
#include <kcx/readonly_buffer.h>
#include "support/channel_fixture.h"

namespace kcx {
namespace {

using testing::ByteVector;
using testing::Concat;
using testing::Le32;
using testing::RawPair;
using testing::StreamPacketBytes;
using testing::WaitUntil;
using Opcode = VirtualStreamPacket::Opcode;

// What stream handlers were called with, in order.
class Deliveries {
public:
    // The handler captures this, so the Deliveries object has to outlive every dispatcher that can
    // still call it.
    VirtualStreamDispatcher::StreamHandler Handler(int32_t registeredAs) {
        return [this, registeredAs](VirtualStreamPacket& packet) {
            std::lock_guard lock(mutex_);
            seen_.push_back({registeredAs, packet.id, static_cast<int>(packet.opcode), packet.payload.GetSize()});
        };
    }
    struct Seen {
        int32_t registeredAs;
        int32_t id;
        int opcode;
        size_t payloadSize;
        bool operator==(const Seen&) const = default;
    };
    std::vector<Seen> Get() {
        std::lock_guard lock(mutex_);
        return seen_;
    }

private:
    std::mutex mutex_;
    std::vector<Seen> seen_;
};

// Members are initialised in declaration order, so streams is started on pair.end before SetUp
// starts the channel dispatcher.
class VirtualStreamDispatcherTest : public ::testing::Test {
protected:
    // The framework's answer on the wire, as a stream packet of channel type 2.
    ByteVector ReceiveStreamPacket() {
        // A missing packet gives an empty vector, which then fails any comparison with expected
        // bytes instead of crashing.
        auto packet = pair.peer->ReceivePacket();
        if (!packet) {
            return {};
        }
        EXPECT_EQ(packet->type, 2);
        EXPECT_EQ(packet->subCode, 0u);
        return packet->payload;
    }

    // Declared first: the stream dispatcher still hands out Disposes to it when it goes.
    Deliveries deliveries;
    RawPair pair;
    std::shared_ptr<VirtualStreamDispatcher> streams = pair.end->StartStreams();

    void SetUp() override { pair.end->dispatcher->Start(); }
};

TEST_F(VirtualStreamDispatcherTest, RoutesByTheIdAsReceived) {
    streams->RegisterStream(-5, deliveries.Handler(-5), false);
    // The peer's own stream 5 arrives as FB FF FF FF: the id this side registered.
    pair.peer->SendPacket(2, StreamPacketBytes(-5, 1, 0, {0x00, 'h', 'i'}));
    // Delivery happens asynchronously, so the test polls until the one record appears.
    ASSERT_TRUE(WaitUntil([&] { return deliveries.Get().size() == 1; }));
    // Seen {-5, -5, 1, 3} means: handler tagged -5, packet id -5, opcode 1 (ReadResponse), and a
    // 3-byte payload made of the flag byte plus 'h' and 'i'.
    EXPECT_EQ(deliveries.Get()[0], (Deliveries::Seen{-5, -5, 1, 3}));
    EXPECT_TRUE(pair.peer->IsQuiet());
}

// rejectedSequence is the sequence field of the Reject answer, which holds the rejected opcode
// widened to 32 bits, so -1 becomes 0xFFFFFFFF.
struct StreamRejectCase {
    const char* name;
    int16_t opcode;
    uint32_t rejectedSequence;
};

class UnknownStreamReject : public VirtualStreamDispatcherTest,
                            public ::testing::WithParamInterface<StreamRejectCase> {};

TEST_P(UnknownStreamReject, IsAnsweredWithARejectNamingTheOpcode) {
    pair.peer->SendPacket(2, StreamPacketBytes(-5, GetParam().opcode, 7, {0x00}));
    // The answer carries the peer's own id back (5), the rejected opcode sign-extended.
    EXPECT_EQ(ReceiveStreamPacket(), StreamPacketBytes(5, 2, GetParam().rejectedSequence));
}

// Opcode 2 (Reject) is left out because a Reject for an unknown stream gets no answer, which the
// next test checks.
INSTANTIATE_TEST_SUITE_P(Opcodes, UnknownStreamReject,
                         ::testing::Values(StreamRejectCase{"ReadRequest", 0, 0},
                                           StreamRejectCase{"ReadResponse", 1, 1}, StreamRejectCase{"Dispose", 3, 3},
                                           StreamRejectCase{"OutOfRange", 9, 9},
                                           StreamRejectCase{"Negative", -1, 0xFFFFFFFF}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(VirtualStreamDispatcherTest, RejectForAnUnknownStreamIsNeverAnswered) {
    // Answering a Reject with another Reject could bounce between the two sides, so the peer must
    // stay silent for 300 ms.
    pair.peer->SendPacket(2, StreamPacketBytes(-5, 2, 1));
    EXPECT_TRUE(pair.peer->IsQuiet(std::chrono::milliseconds(300)));
}

TEST_F(VirtualStreamDispatcherTest, ShortPayloadIsDroppedAndTheNextPacketStillArrives) {
    streams->RegisterStream(3, deliveries.Handler(3), false);
    // Nine bytes are one short of the 10-byte header (4-byte id, 2-byte opcode, 4-byte sequence),
    // so this packet fails to parse. The failure is logged once, and the Dispose sent after it is
    // still delivered.
    pair.peer->SendPacket(2, ByteVector(9, 0));
    pair.peer->SendPacket(2, StreamPacketBytes(3, 3, 0));
    ASSERT_TRUE(WaitUntil([&] { return deliveries.Get().size() == 1; }));
    EXPECT_EQ(deliveries.Get()[0].opcode, 3);
    EXPECT_EQ(pair.end->logger->Find("channel packet subscriber handler failed.").size(), 1u);
}

TEST_F(VirtualStreamDispatcherTest, StopDisposesEveryStreamInAscendingIdOrderAfterUnsubscribing) {
    bool subscriptionGone = false;
    for (int32_t id : {4, -2, 9}) {
        streams->RegisterStream(id, deliveries.Handler(id), false);
    }
    // Stream 100 sorts last, and its handler subscribes to the stream packet type. That call
    // succeeding shows the dispatcher had already unsubscribed before it began disposing.
    streams->RegisterStream(
        100,
        [&](VirtualStreamPacket&) {
            // By now the packet type is free again on the channel dispatcher.
            pair.end->dispatcher->Subscribe(ChannelPacket::Type::Stream, [](const std::shared_ptr<ChannelPacket>&) {});
            subscriptionGone = true;
        },
        false);
    streams->Stop();
    // Each stream receives a local Dispose (opcode 3) with an empty payload, in the order -2, 4,
    // 9.
    EXPECT_EQ(deliveries.Get(), (std::vector<Deliveries::Seen>{{-2, -2, 3, 0}, {4, 4, 3, 0}, {9, 9, 3, 0}}));
    EXPECT_TRUE(subscriptionGone);
    EXPECT_FALSE(streams->IsRegistered(4));
    // A second Stop delivers nothing more, because the first one left no stream registered.
    streams->Stop();
    EXPECT_EQ(deliveries.Get().size(), 3u);
    EXPECT_TRUE(pair.peer->IsQuiet());  // local Disposes never go on the wire
}

TEST_F(VirtualStreamDispatcherTest, RegistrationRules) {
    // The tag passed to Handler (1 or 2) differs from the id 3, so each delivery shows which
    // registration received the packet.
    streams->RegisterStream(3, deliveries.Handler(1), false);
    try {
        streams->RegisterStream(3, deliveries.Handler(2), false);
        ADD_FAILURE() << "a taken id was registered";
    } catch (const std::runtime_error& error) {
        EXPECT_STREQ(error.what(), "The stream is already registered.");
    }
    pair.peer->SendPacket(2, StreamPacketBytes(3, 3, 0));
    ASSERT_TRUE(WaitUntil([&] { return deliveries.Get().size() == 1; }));
    EXPECT_EQ(deliveries.Get()[0].registeredAs, 1);

    // With the last argument true, registering a taken id replaces the old handler instead of
    // throwing.
    streams->RegisterStream(3, deliveries.Handler(2), true);
    pair.peer->SendPacket(2, StreamPacketBytes(3, 3, 0));
    ASSERT_TRUE(WaitUntil([&] { return deliveries.Get().size() == 2; }));
    EXPECT_EQ(deliveries.Get()[1].registeredAs, 2);

    streams->UnregisterStream(3);
    streams->UnregisterStream(3);  // harmless
    // Once unregistered, a ReadRequest for 3 is answered with a Reject carrying id -3 (the
    // received id negated) and sequence 0 (the rejected ReadRequest opcode).
    pair.peer->SendPacket(2, StreamPacketBytes(3, 0, 0, Le32(1)));
    EXPECT_EQ(ReceiveStreamPacket(), StreamPacketBytes(-3, 2, 0));
}

TEST_F(VirtualStreamDispatcherTest, NextStreamIdStartsAtTwoAndSkipsIdsInUse) {
    // The counter starts at 2 and advances on every call, even when nothing is registered.
    EXPECT_EQ(streams->NextStreamId(), 2);
    EXPECT_EQ(streams->NextStreamId(), 3);
    streams->RegisterStream(
        4, [](VirtualStreamPacket&) {}, false);
    streams->RegisterStream(
        5, [](VirtualStreamPacket&) {}, false);
    // The counter would next give 4, but 4 and 5 are registered, so it skips to 6.
    EXPECT_EQ(streams->NextStreamId(), 6);
}

TEST_F(VirtualStreamDispatcherTest, SendsOnItsOwnPacketType) {
    // A second dispatcher bound to the Handshake type sends on channel type 7 instead of 2.
    auto handshake = pair.end->StartStreams(ChannelPacket::Type::Handshake);
    handshake->SendPacketAsync(VirtualStreamPacket(0, Opcode::ReadRequest, 0, ResizableBuffer()), {});
    auto packet = pair.peer->ReceivePacket();
    ASSERT_TRUE(packet);
    EXPECT_EQ(packet->type, 7);
    EXPECT_EQ(packet->payload, StreamPacketBytes(0, 0, 0));
    handshake->Stop();
}

TEST_F(VirtualStreamDispatcherTest, StreamSequenceNumbersSkipRejects) {
    // Marshal writes the id negated, so stream 5's packets appear on the wire as -5.
    auto stream = std::make_shared<NonBlockingVirtualStream>(5, streams);
    ReadonlyBuffer none(nullptr, 0);
    stream->SendReadRequest(0x7FFFFFFF, {});
    stream->SendReadResponse(none, 0, true, {});
    stream->SendReject(Opcode::ReadResponse, {});
    stream->SendDispose({});
    // The sequences run 0, 1, 1, 2. The Reject takes no number of its own and carries the rejected
    // opcode 1 instead, so the Dispose after it gets 2.
    EXPECT_EQ(ReceiveStreamPacket(), StreamPacketBytes(-5, 0, 0, {0xFF, 0xFF, 0xFF, 0x7F}));
    EXPECT_EQ(ReceiveStreamPacket(), StreamPacketBytes(-5, 1, 1, {0x01}));
    EXPECT_EQ(ReceiveStreamPacket(), StreamPacketBytes(-5, 2, 1));
    EXPECT_EQ(ReceiveStreamPacket(), StreamPacketBytes(-5, 3, 2));

    // Counts above 0x7FFFFFFF throw std::invalid_argument before anything is sent.
    EXPECT_THROW(stream->SendReadRequest(0x80000000u, {}), std::invalid_argument);
    EXPECT_THROW(stream->SendReadResponse(none, 0x80000000u, false, {}), std::invalid_argument);
    stream->SendDispose({});
    EXPECT_EQ(ReceiveStreamPacket(), StreamPacketBytes(-5, 3, 3));  // the refused sends took no number
}

TEST_F(VirtualStreamDispatcherTest, UnknownOpcodeForARegisteredStreamIsLoggedNotAnswered) {
    auto stream = std::make_shared<NonBlockingVirtualStream>(-6, streams);
    stream->Open();
    stream->suppressDispose = true;
    // Opcode 4 matches no known opcode. For a registered stream it is only logged, whereas an
    // unregistered id gets a Reject.
    pair.peer->SendPacket(2, StreamPacketBytes(-6, 4, 0));
    EXPECT_TRUE(WaitUntil([&] { return !pair.end->logger->Find("Invalid packet opcode 4").empty(); }));
    EXPECT_TRUE(pair.peer->IsQuiet());
    stream->Close();
}

}  // namespace
}  // namespace kcx

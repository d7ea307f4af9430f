/*
 * Tests BasicChannel over a RawPair: one end holds the channel with its own servant and logger,
 * and the other is a raw peer that reads and writes packets directly. A channel must be started
 * before it sends or receives. Sends are queued, written one at a time in call order, and their
 * handlers run later on the I/O thread. Stop fails what is still queued but lets a write already
 * on the stream finish. 8 MiB payloads keep a write pending until the peer reads, which makes the
 * order around Stop, failures and failure-only reports observable.
 */
#include <kcx/basic_channel.h>

#include <gtest/gtest.h>

#include <thread>

#include <kcx/exceptions.h>
#include "support/channel_fixture.h"

namespace kcx {
namespace {

using testing::ByteVector;
using testing::ErrorText;
using testing::HandlerProbe;
using testing::MakePacket;
using testing::RawPair;
using testing::Text;
using testing::ThrownText;

// pair is declared first, so the channel and servant references are bound to an end that already
// exists.
class BasicChannelTest : public ::testing::Test {
protected:
    RawPair pair;
    BasicChannel& channel = *pair.end->channel;
    testing::IoServant& servant = pair.end->servant;
};

TEST_F(BasicChannelTest, SendsInCallOrderOneWriteAtATime) {
    channel.Start();
    HandlerProbe<void> sent;
    // subCode is set to each packet's index, so the peer can check both the order and the content.
    const std::vector<std::pair<ChannelPacket::Type, std::string>> packets = {{ChannelPacket::Type::Message, "one"},
                                                                              {ChannelPacket::Type::Invoke, "two"},
                                                                              {ChannelPacket::Type::Stream, "three"}};
    std::vector<HandlerProbe<void>> probes(packets.size());
    for (size_t i = 0; i < packets.size(); ++i) {
        channel.SendPacketAsync(MakePacket(packets[i].first, packets[i].second, static_cast<uint32_t>(i)),
                                probes[i].MakeHandler());
    }
    for (size_t i = 0; i < packets.size(); ++i) {
        // The peer sees the packets in call order, each with its type, subCode and payload intact.
        auto packet = pair.peer->ReceivePacket();
        ASSERT_TRUE(packet);
        EXPECT_EQ(packet->type, static_cast<int16_t>(packets[i].first));
        EXPECT_EQ(packet->subCode, i);
        EXPECT_EQ(packet->payload, Text(packets[i].second));
    }
    // Each handler is called once, without error, on the I/O thread.
    for (auto& probe : probes) {
        ASSERT_TRUE(probe.WaitForCalls(1));
        EXPECT_EQ(probe.CallCount(), 1u);
        EXPECT_FALSE(probe.GetCalls()[0].error);
        EXPECT_EQ(probe.GetCalls()[0].thread, servant.GetIoThreadId());
    }
    channel.Stop();
}

TEST_F(BasicChannelTest, InactiveChannelRefusesLaterOnTheIoThread) {
    HandlerProbe<void> probe;
    // A channel that was never started refuses sends through a later call on the I/O thread, never
    // inside SendPacketAsync. An empty handler is accepted, and nothing reaches the peer.
    servant.RunOnIoThread([&] {
        channel.SendPacketAsync(MakePacket(ChannelPacket::Type::Message, "x"), probe.MakeHandler());
        EXPECT_EQ(probe.CallCount(), 0u);  // never inside the call
        channel.SendPacketAsync(MakePacket(ChannelPacket::Type::Message, "y"), {});
    });
    ASSERT_TRUE(probe.WaitForCalls(1));
    EXPECT_EQ(ErrorText(probe.GetCalls()[0].error), "The channel is not active.");
    EXPECT_TRUE(pair.peer->IsQuiet());

    // A receive on an inactive channel is refused with a thrown exception instead of through its
    // handler.
    EXPECT_EQ(ThrownText([&] { channel.ReceivePacketAsync([](boost::future<ChannelPacket>) {}); }),
              "The channel is not active.");
}

TEST_F(BasicChannelTest, SecondReceiveWhilePendingIsRefused) {
    channel.Start();
    testing::PacketProbe first;
    channel.ReceivePacketAsync(first.MakeHandler());
    // Only one receive may be pending. A second one throws, and the first keeps waiting and still
    // gets the packet.
    EXPECT_EQ(ThrownText([&] { channel.ReceivePacketAsync([](boost::future<ChannelPacket>) {}); }),
              "Incoming connections listener is in a pending state.");
    // The raw type value 6 comes back as Type::Invoke, and sub code 4 is kept.
    pair.peer->SendPacket(6, Text("abc"), 4);
    ASSERT_TRUE(first.WaitForCalls(1));
    const auto packet = first.GetPacket();
    ASSERT_TRUE(packet);
    EXPECT_EQ(packet->type, ChannelPacket::Type::Invoke);
    EXPECT_EQ(packet->subCode, 4u);
    EXPECT_EQ(first.GetThread(), servant.GetIoThreadId());
    channel.Stop();
}

TEST_F(BasicChannelTest, StopCompletesThePendingReceiveWithAnAbort) {
    channel.Start();
    testing::PacketProbe receive;
    channel.ReceivePacketAsync(receive.MakeHandler());
    // Stop completes the pending receive with IoStreamOperationAbortError and logs one channel
    // stop record.
    channel.Stop();
    ASSERT_TRUE(receive.WaitForCalls(1));
    EXPECT_THROW(boost::rethrow_exception(receive.GetError()), IoStreamOperationAbortError);
    EXPECT_EQ(pair.end->logger->Find("channel stop").size(), 1u);

    // Stopping again writes nothing; starting again makes the channel usable on the same stream.
    channel.Stop();
    EXPECT_EQ(pair.end->logger->Find("channel stop").size(), 1u);
    channel.Start();
    testing::PacketProbe again;
    channel.ReceivePacketAsync(again.MakeHandler());
    pair.peer->SendPacket(2, Text("after"));
    ASSERT_TRUE(again.WaitForCalls(1));
    ASSERT_TRUE(again.GetPacket());
    EXPECT_EQ(again.GetPacket()->payload.GetSize(), 5u);
    channel.Stop();
}

// Fills the socket so that a write stays on the stream until the peer reads.
constexpr size_t kBigPayload = 8 * 1024 * 1024;

TEST_F(BasicChannelTest, StopAbortsQueuedPacketsInOrderAndLetsTheWriteInFlightFinish) {
    channel.Start();
    HandlerProbe<void> inFlight;
    // The 8 MiB write fills the socket and stays in flight while the peer reads nothing, so the
    // next two sends wait in the queue.
    channel.SendPacketAsync(MakePacket(ChannelPacket::Type::Stream, std::string(kBigPayload, 'b')),
                            inFlight.MakeHandler());
    std::vector<int> order;
    std::mutex orderMutex;
    for (int i = 0; i < 2; ++i) {
        channel.SendPacketAsync(MakePacket(ChannelPacket::Type::Stream, "queued"), [&, i](boost::future<void> result) {
            EXPECT_THROW(result.get(), IoStreamOperationAbortError);
            std::lock_guard lock(orderMutex);
            order.push_back(i);
        });
    }
    // By the time Stop returns, the queued handlers have run in queue order with the abort error,
    // while the in-flight write's handler has not run yet.
    channel.Stop();
    {
        std::lock_guard lock(orderMutex);
        EXPECT_EQ(order, (std::vector<int>{0, 1}));
    }
    EXPECT_EQ(inFlight.CallCount(), 0u);

    // Once the peer reads, the big write finishes whole and succeeds, and the aborted packets
    // never reach the peer.
    auto big = pair.peer->ReceivePacket();
    ASSERT_TRUE(big);
    EXPECT_EQ(big->payload.size(), kBigPayload);
    ASSERT_TRUE(inFlight.WaitForCalls(1));
    EXPECT_FALSE(inFlight.GetCalls()[0].error);
    EXPECT_TRUE(pair.peer->IsQuiet());

    // The write ended whole, so the stream may carry further packets.
    channel.Start();
    HandlerProbe<void> later;
    channel.SendPacketAsync(MakePacket(ChannelPacket::Type::Disconnect, "bye"), later.MakeHandler());
    auto bye = pair.peer->ReceivePacket();
    ASSERT_TRUE(bye);
    EXPECT_EQ(bye->payload, Text("bye"));
    channel.Stop();
}

TEST_F(BasicChannelTest, PacketCutOffByStopIsNeverFollowedByAnother) {
    channel.Start();
    testing::PacketProbe receive;
    channel.ReceivePacketAsync(receive.MakeHandler());
    HandlerProbe<void> inFlight;
    channel.SendPacketAsync(MakePacket(ChannelPacket::Type::Stream, std::string(kBigPayload, 'b')),
                            inFlight.MakeHandler());
    // 50 ms lets the big write get onto the stream before Stop.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    // The pending receive makes Stop cancel the socket, which cuts the write.
    channel.Stop();
    ASSERT_TRUE(inFlight.WaitForCalls(1));
    EXPECT_TRUE(inFlight.GetCalls()[0].error);
    ASSERT_TRUE(receive.WaitForCalls(1));

    channel.Start();
    HandlerProbe<void> refused;
    channel.SendPacketAsync(MakePacket(ChannelPacket::Type::Disconnect, "bye"), refused.MakeHandler());
    // Even after Start, the next send is refused, because the stream already carries part of a
    // packet.
    ASSERT_TRUE(refused.WaitForCalls(1));
    EXPECT_TRUE(refused.GetCalls()[0].error);

    // The peer gets part of the big packet and nothing after it.
    size_t received = 0;
    // Drains what the peer can still read until a Receive returns nothing. The loop also stops
    // once the total passes kBigPayload + 32, and the total must stay below that bound.
    while (auto chunk = pair.peer->Receive(1, std::chrono::milliseconds(300))) {
        received += chunk->size();
        if (received > kBigPayload + 32) {
            break;
        }
    }
    EXPECT_LT(received, kBigPayload + 32);
    channel.Stop();
}

TEST_F(BasicChannelTest, FailedWriteStopsTheChannelAndFailsTheQueue) {
    channel.Start();
    // With the peer closed, the big write fails. The channel then stops itself and fails the
    // packet queued behind it too.
    pair.peer->Close();
    HandlerProbe<void> first;
    HandlerProbe<void> second;
    channel.SendPacketAsync(MakePacket(ChannelPacket::Type::Stream, std::string(kBigPayload, 'x')),
                            first.MakeHandler());
    channel.SendPacketAsync(MakePacket(ChannelPacket::Type::Stream, "behind"), second.MakeHandler());
    ASSERT_TRUE(first.WaitForCalls(1));
    ASSERT_TRUE(second.WaitForCalls(1));
    EXPECT_TRUE(first.GetCalls()[0].error);
    EXPECT_TRUE(second.GetCalls()[0].error);
    EXPECT_FALSE(channel.IsActive());
}

// kFailureOnly sends call their handler only on failure, and they must still keep their place in
// call order around a write that is stuck on the stream.
TEST_F(BasicChannelTest, FailureOnlySendsKeepCallOrderAroundAWriteOnTheStream) {
    channel.Start();
    HandlerProbe<void> first;
    HandlerProbe<void> big;
    HandlerProbe<void> behind;
    HandlerProbe<void> last;
    // Leaves at once: the channel is idle.
    channel.SendPacketAsync(MakePacket(ChannelPacket::Type::Invoke, "first"), first.MakeHandler(),
                            SendReport::kFailureOnly);
    // Stays on the stream until the peer reads: what follows must wait behind it.
    channel.SendPacketAsync(MakePacket(ChannelPacket::Type::Stream, std::string(kBigPayload, 'b')), big.MakeHandler());
    channel.SendPacketAsync(MakePacket(ChannelPacket::Type::Invoke, "behind"), behind.MakeHandler(),
                            SendReport::kFailureOnly);
    channel.SendPacketAsync(MakePacket(ChannelPacket::Type::Message, "last"), last.MakeHandler());

    const std::vector<std::pair<ChannelPacket::Type, std::string>> expected = {
        {ChannelPacket::Type::Invoke, "first"},
        {ChannelPacket::Type::Stream, std::string(kBigPayload, 'b')},
        {ChannelPacket::Type::Invoke, "behind"},
        {ChannelPacket::Type::Message, "last"}};
    for (const auto& [type, text] : expected) {
        auto packet = pair.peer->ReceivePacket();
        ASSERT_TRUE(packet);
        EXPECT_EQ(packet->type, static_cast<int16_t>(type));
        EXPECT_TRUE(packet->payload == Text(text)) << "packet of " << text.size() << " bytes";
    }
    ASSERT_TRUE(last.WaitForCalls(1));
    EXPECT_FALSE(last.GetCalls()[0].error);
    ASSERT_TRUE(big.WaitForCalls(1));
    EXPECT_FALSE(big.GetCalls()[0].error);
    // Completions run in order on the I/O thread: by the last one, a report would have come.
    EXPECT_EQ(first.CallCount(), 0u);
    EXPECT_EQ(behind.CallCount(), 0u);
    channel.Stop();
}

TEST_F(BasicChannelTest, FailureOnlySendThatTheSocketTakesInPartIsFinishedWhole) {
    channel.Start();
    // The 23-letter cycle ties each byte to its offset, so a missing or repeated piece of the
    // payload breaks the comparison.
    std::string pattern(kBigPayload, '\0');
    for (size_t i = 0; i < pattern.size(); ++i) {
        pattern[i] = static_cast<char>('a' + i % 23);
    }
    HandlerProbe<void> whole;
    HandlerProbe<void> after;
    channel.SendPacketAsync(MakePacket(ChannelPacket::Type::Stream, pattern), whole.MakeHandler(),
                            SendReport::kFailureOnly);
    channel.SendPacketAsync(MakePacket(ChannelPacket::Type::Message, "after"), after.MakeHandler());

    // The failure-only packet arrives whole before "after", even if the socket took only part of
    // it at first. Its handler is not called because it succeeded.
    auto packet = pair.peer->ReceivePacket();
    ASSERT_TRUE(packet);
    EXPECT_EQ(packet->type, static_cast<int16_t>(ChannelPacket::Type::Stream));
    EXPECT_TRUE(packet->payload == Text(pattern));
    auto next = pair.peer->ReceivePacket();
    ASSERT_TRUE(next);
    EXPECT_EQ(next->payload, Text("after"));
    ASSERT_TRUE(after.WaitForCalls(1));
    EXPECT_FALSE(after.GetCalls()[0].error);
    EXPECT_EQ(whole.CallCount(), 0u);
    channel.Stop();
}

TEST_F(BasicChannelTest, FailureOnlySendStillReportsItsFailure) {
    channel.Start();
    // Failure-only sends still report failure: the write to a closed peer calls the handler with
    // an error on the I/O thread, and the channel stops.
    pair.peer->Close();
    HandlerProbe<void> failed;
    channel.SendPacketAsync(MakePacket(ChannelPacket::Type::Invoke, "x"), failed.MakeHandler(),
                            SendReport::kFailureOnly);
    ASSERT_TRUE(failed.WaitForCalls(1));
    EXPECT_TRUE(failed.GetCalls()[0].error);
    EXPECT_EQ(failed.GetCalls()[0].thread, servant.GetIoThreadId());
    EXPECT_FALSE(channel.IsActive());

    // The stopped channel then refuses further failure-only sends with the not-active error.
    HandlerProbe<void> refused;
    channel.SendPacketAsync(MakePacket(ChannelPacket::Type::Invoke, "y"), refused.MakeHandler(),
                            SendReport::kFailureOnly);
    ASSERT_TRUE(refused.WaitForCalls(1));
    EXPECT_EQ(ErrorText(refused.GetCalls()[0].error), "The channel is not active.");
}

TEST(BasicChannel, DestroyingAnActiveChannelIsReportedNotFatal) {
    RawPair pair;
    pair.end->channel->Start();
    auto logger = pair.end->logger;
    // Resetting the dispatcher first leaves the channel pointer as the last owner, so the next
    // reset destroys a channel that is still active. That produces one log record at level 5
    // instead of a crash.
    pair.end->dispatcher.reset();
    pair.end->channel.reset();  // the last owner lets an active channel go
    const auto records = logger->Find("The channel must be stopped explicitly.");
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].level, 5);
    // The fixture's own teardown needs a channel again.
    ChannelInfo info;
    pair.end->channel = std::make_shared<BasicChannel>(pair.end->stream, info);
    pair.end->dispatcher = std::make_shared<ChannelDispatcher>(pair.end->channel);
}

}  // namespace
}  // namespace kcx

/*
 * Tests the channel dispatcher, which runs a receive loop on a channel and hands each packet to
 * the handler subscribed for its type. RawPair connects a dispatcher end to a peer that sends raw
 * packets by type number, with an optional subcode, and reads what the dispatcher sends. The end
 * also exposes the channel, stream, servant and a logger whose entries the tests search. The
 * fixture installs an error handler before each test, so a test can tell failures reported through
 * it from those only logged. Start must come before a blocking send; Stop, a cancel or the loss of
 * the connection ends the loop.
 */
#include <kcx/channel_dispatcher.h>

#include <gtest/gtest.h>

#include <atomic>
#include <future>

#include <kcx/exceptions.h>
#include "support/channel_fixture.h"

namespace kcx {
namespace {

using testing::ByteVector;
using testing::MakePacket;
using testing::RawPair;
using testing::Text;
using testing::ThrownText;
using testing::WaitUntil;

// Copies every byte of the buffer from its data start, whatever its position.
std::string TextOf(const ResizableBuffer& buffer) {
    return std::string(reinterpret_cast<const char*>(buffer.GetData()), buffer.GetSize());
}

// Collects what a subscriber sees, in order.
class Inbox {
public:
    // The handler captures this, so the Inbox must outlive the dispatcher's calls into it; each
    // packet is recorded under the lock and waiters are woken.
    ChannelDispatcher::PacketHandler Handler() {
        return [this](const std::shared_ptr<ChannelPacket>& packet) {
            std::lock_guard lock(mutex_);
            texts_.push_back(TextOf(packet->payload));
            changed_.notify_all();
        };
    }
    // Returns false if fewer than count packets arrived within 20 seconds.
    bool WaitFor(size_t count) {
        std::unique_lock lock(mutex_);
        return changed_.wait_for(lock, std::chrono::seconds(20), [&] { return texts_.size() >= count; });
    }
    // Returns a copy so the caller can compare it without holding the lock.
    std::vector<std::string> Texts() {
        std::lock_guard lock(mutex_);
        return texts_;
    }

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<std::string> texts_;
};

class ChannelDispatcherTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Every error the dispatcher reports is kept, so tests can count the reports and rethrow
        // them.
        dispatcher->SetErrorHandler([this](const boost::exception_ptr& error) {
            std::lock_guard lock(errorMutex);
            errors.push_back(error);
        });
    }
    size_t ErrorCount() {
        std::lock_guard lock(errorMutex);
        return errors.size();
    }

    // Declared before the pair: the error handler may still record the end of the connection
    // while the pair is taken down.
    std::mutex errorMutex;
    std::vector<boost::exception_ptr> errors;
    RawPair pair;
    // Initialised from pair, which is declared earlier and so is constructed first.
    std::shared_ptr<ChannelDispatcher> dispatcher = pair.end->dispatcher;
};

TEST_F(ChannelDispatcherTest, RoutesByTypeAndSurvivesMissingAndFailingSubscribers) {
    Inbox invokes;
    std::atomic<int> streamCalls{0};
    // Invoke packets go to an inbox; the Stream subscriber counts its call and then throws.
    dispatcher->Subscribe(ChannelPacket::Type::Invoke, invokes.Handler());
    dispatcher->Subscribe(ChannelPacket::Type::Stream, [&](const std::shared_ptr<ChannelPacket>&) {
        ++streamCalls;
        throw std::runtime_error("subscriber broke");
    });
    dispatcher->Start();

    // Type numbers follow the names ToString gives: 4 is Transport with no subscriber, 2 is Stream
    // and 6 is Invoke. Checking streamCalls right after both Invoke packets arrive relies on
    // packets being dispatched in the order sent.
    pair.peer->SendPacket(4, Text("nobody"));
    pair.peer->SendPacket(2, Text("throws"));
    pair.peer->SendPacket(6, Text("first"));
    pair.peer->SendPacket(6, Text("second"));
    ASSERT_TRUE(invokes.WaitFor(2));
    EXPECT_EQ(invokes.Texts(), (std::vector<std::string>{"first", "second"}));
    EXPECT_EQ(streamCalls, 1);

    // A packet without a subscriber is logged at level 4, and a throwing subscriber is logged at
    // level 5 with its exception text. Neither reaches the error handler.
    const auto missing = pair.end->logger->Find("no subscribers for received channel packet Transport(4)");
    ASSERT_EQ(missing.size(), 1u);
    EXPECT_EQ(missing[0].level, 4);
    const auto failed = pair.end->logger->Find("channel packet subscriber handler failed.\n");
    ASSERT_EQ(failed.size(), 1u);
    EXPECT_EQ(failed[0].level, 5);
    EXPECT_NE(failed[0].message.find("subscriber broke"), std::string::npos);
    EXPECT_EQ(ErrorCount(), 0u);
}

TEST_F(ChannelDispatcherTest, HookThatSaysNoLeavesTheNextPacketToAnotherDispatcher) {
    Inbox first;
    dispatcher->Subscribe(ChannelPacket::Type::Handshake, first.Handler());
    // The hook returns false for subcode 1.
    dispatcher->SetPrereceiveHook([](const std::shared_ptr<ChannelPacket>& packet) { return packet->subCode != 1; });
    dispatcher->Start();

    // The first Handshake passes the hook. The second, with subcode 1, makes the hook return
    // false, and this dispatcher then reads no further packet.
    pair.peer->SendPacket(7, Text("tags"));
    pair.peer->SendPacket(7, Text("end"), 1);
    pair.peer->SendPacket(6, Text("call"));
    ASSERT_TRUE(first.WaitFor(1));
    EXPECT_TRUE(pair.peer->IsQuiet(std::chrono::milliseconds(100)));

    // The hook's packet reached nobody; the channel is still active and the next packet waits.
    auto second = std::make_shared<ChannelDispatcher>(pair.end->channel);
    Inbox calls;
    second->Subscribe(ChannelPacket::Type::Invoke, calls.Handler());
    second->Start();
    ASSERT_TRUE(calls.WaitFor(1));
    EXPECT_EQ(calls.Texts(), std::vector<std::string>{"call"});
    EXPECT_EQ(first.Texts(), std::vector<std::string>{"tags"});
    EXPECT_TRUE(pair.end->channel->IsActive());
    EXPECT_EQ(ErrorCount(), 0u);
    second->Stop();
}

TEST_F(ChannelDispatcherTest, PeerCloseEndsTheLoopWithOneErrorReport) {
    dispatcher->Start();
    // The peer closing makes the receive fail, so the loop stops, marks the channel inactive and
    // reports once.
    pair.peer->Close();
    WaitUntil([&] { return ErrorCount() != 0; });
    // The count is checked after draining the servant, so a second, later report would be seen.
    pair.end->servant.Drain();
    EXPECT_EQ(ErrorCount(), 1u);
    EXPECT_FALSE(pair.end->channel->IsActive());
    EXPECT_EQ(pair.end->logger->Find("stopping receive loop (failed to receive/decrypt channel packet)").size(), 1u);
}

TEST_F(ChannelDispatcherTest, OwnStopEndsTheLoopQuietly) {
    std::atomic<int> calls{0};
    dispatcher->Subscribe(ChannelPacket::Type::Invoke, [&](const std::shared_ptr<ChannelPacket>&) { ++calls; });
    dispatcher->Start();
    // Stopping from this side ends the loop with an operation-abort log entry, but with no error
    // report and no handler call.
    dispatcher->Stop();
    EXPECT_TRUE(WaitUntil([&] { return !pair.end->logger->Find("stopping receive loop (operation abort)").empty(); }));
    pair.end->servant.Drain();
    EXPECT_EQ(ErrorCount(), 0u);
    EXPECT_EQ(calls, 0);
    EXPECT_EQ(pair.end->logger->Find("stopping receive loop (operation abort)").size(), 1u);
    EXPECT_EQ(pair.end->logger->Find("channel dispatcher stop").size(), 1u);
}

TEST_F(ChannelDispatcherTest, AbortFromBelowIsReportedNotSilent) {
    dispatcher->Start();
    // The short sleep gives the started loop time to begin receiving before the cancel.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    pair.end->stream->Cancel();  // as a write time-out on the same socket would
    WaitUntil([&] { return ErrorCount() != 0; });
    ASSERT_EQ(ErrorCount(), 1u);
    std::lock_guard lock(errorMutex);
    // A cancel that did not come from Stop reaches the error handler as
    // IoStreamOperationAbortError and deactivates the channel, unlike the quiet stop.
    EXPECT_THROW(boost::rethrow_exception(errors[0]), IoStreamOperationAbortError);
    EXPECT_FALSE(pair.end->channel->IsActive());
}

TEST_F(ChannelDispatcherTest, SubscriptionErrors) {
    auto handler = [](const std::shared_ptr<ChannelPacket>&) {};
    // An empty handler is refused. A second subscription for the same type is refused even with an
    // identical handler, and unsubscribing is by type, so a second Unsubscribe finds nothing.
    EXPECT_EQ(ThrownText([&] { dispatcher->Subscribe(ChannelPacket::Type::Invoke, {}); }),
              "The packet handler is invalid.");
    dispatcher->Subscribe(ChannelPacket::Type::Invoke, handler);
    EXPECT_EQ(ThrownText([&] { dispatcher->Subscribe(ChannelPacket::Type::Invoke, handler); }),
              "The packet handler is already subscribed.");
    dispatcher->Unsubscribe(ChannelPacket::Type::Invoke);
    EXPECT_EQ(ThrownText([&] { dispatcher->Unsubscribe(ChannelPacket::Type::Invoke); }),
              "Cannot find the packet handler subscriber.");
}

TEST_F(ChannelDispatcherTest, BlockingSendOnAnInactiveChannelThrows) {
    // Before Start the channel is inactive and a blocking send throws; after Start the same call
    // reaches the peer.
    EXPECT_EQ(ThrownText([&] { dispatcher->SendPacket(MakePacket(ChannelPacket::Type::Invoke, "x")); }),
              "The channel is not active.");
    dispatcher->Start();
    dispatcher->SendPacket(MakePacket(ChannelPacket::Type::Invoke, "sent"));
    auto packet = pair.peer->ReceivePacket();
    ASSERT_TRUE(packet);
    EXPECT_EQ(packet->payload, Text("sent"));
}

TEST_F(ChannelDispatcherTest, CipherAppliesToEveryTypeButDisconnect) {
    // AES built from two 16-byte vectors; the test uses the same transform to check the bytes on
    // the wire.
    const CryptoTransform aes(CryptoTransform::Algorithm::Aes, std::vector<unsigned char>(16, 1),
                              std::vector<unsigned char>(16, 2));
    dispatcher->SetCryptoTransform(aes);
    Inbox received;
    dispatcher->Subscribe(ChannelPacket::Type::Invoke, received.Handler());
    dispatcher->Subscribe(ChannelPacket::Type::Disconnect, received.Handler());
    dispatcher->Start();

    // Disconnect payloads travel as plain bytes, while the 6-byte Invoke payload arrives as one
    // 16-byte encrypted block.
    dispatcher->SendPacket(MakePacket(ChannelPacket::Type::Disconnect, "plain"));
    dispatcher->SendPacket(MakePacket(ChannelPacket::Type::Invoke, "secret"));
    auto disconnect = pair.peer->ReceivePacket();
    auto invoke = pair.peer->ReceivePacket();
    ASSERT_TRUE(disconnect && invoke);
    EXPECT_EQ(disconnect->payload, Text("plain"));
    ASSERT_EQ(invoke->payload.size(), 16u);
    // 16 bytes of capacity and no head room, enough for one block decrypted in place.
    ResizableBuffer decrypted(16, 0);
    decrypted.Write(invoke->payload.data(), invoke->payload.size());
    aes.Decrypt(decrypted);
    EXPECT_EQ(TextOf(decrypted), "secret");

    ResizableBuffer encrypted(16, 0);
    encrypted.Write("incoming", 8);
    aes.Encrypt(encrypted);
    // Incoming packets follow the same rule: Disconnect (3) is delivered as sent, and Invoke (6)
    // is decrypted before it reaches the subscriber.
    pair.peer->SendPacket(3, Text("raw"));
    pair.peer->SendPacket(6, ByteVector(encrypted.GetData(), encrypted.GetData() + encrypted.GetSize()));
    ASSERT_TRUE(received.WaitFor(2));
    EXPECT_EQ(received.Texts(), (std::vector<std::string>{"raw", "incoming"}));

    // A payload that does not decrypt ends the loop like a failed receive.
    pair.peer->SendPacket(6, Text("not a whole block"));
    // The 17-byte text is not a multiple of the 16-byte block, so decryption fails, the error
    // handler is called once and the channel becomes inactive.
    WaitUntil([&] { return ErrorCount() != 0; });
    EXPECT_EQ(ErrorCount(), 1u);
    EXPECT_FALSE(pair.end->channel->IsActive());
}

// Each parameter pairs the peer's protocol version with whether the dispatcher should then report
// the extended protocol.
class ExtendedProtocolTest : public ::testing::TestWithParam<std::pair<int32_t, bool>> {};

TEST_P(ExtendedProtocolTest, FollowsThePeersProtocolVersion) {
    RawPair pair(GetParam().first);
    EXPECT_EQ(pair.end->dispatcher->IsExtendedProtocol(), GetParam().second);
}

// Covers versions on both sides of each change in the expected answer, plus a negative one.
INSTANTIATE_TEST_SUITE_P(Versions, ExtendedProtocolTest,
                         ::testing::Values(std::pair{0, true}, std::pair{1, false}, std::pair{2, false},
                                           std::pair{4, false}, std::pair{5, true}, std::pair{6, true},
                                           std::pair{-1, false}));

}  // namespace
}  // namespace kcx

/*
 * Tests BasicEndpointHandshake, first with both sides run by the framework over an EndpointPair,
 * and then against a raw peer on a socketpair that speaks the protocol byte by byte. HandshakeRun
 * runs one side's PerformClient or PerformServer on its own thread, with its own tag maps and
 * transform, and HandshakeFailure turns that thread's outcome into text and a code. In the raw
 * tests, ExchangeTags gives the framework read credit on stream 0, answers its read requests with
 * the test's tag block, and collects the block the framework sends back; ReceiveEnd and SendEnd
 * then trade the end-of-handshake packets, whose payloads carry success or a code and message. The
 * cases cover rejection on either side, a peer that hangs up, malformed or foreign packets,
 * duplicate tags, timeouts, and traffic that follows the end of the handshake.
 */
#include <kcx/endpoint_handshake.h>

#include <gtest/gtest.h>

#include <sys/socket.h>

#include <future>

#include <boost/asio/post.hpp>
#include <thread>

#include <kcx/channel_info.h>
#include <kcx/crypto_transform.h>
#include <kcx/endpoint.h>
#include <kcx/exceptions.h>
#include "support/channel_fixture.h"
#include "support/endpoint_bytes.h"
#include "support/endpoint_pair.h"
#include "support/endpoint_test_contract.h"

namespace kcx {
namespace {

using namespace std::chrono_literals;
using endpoint_testing::EndpointPair;
using endpoint_testing::EndpointSide;
using endpoint_testing::HexBytes;
using endpoint_testing::ToHex;
namespace raw = kcx::testing;

// Packet type for handshake traffic, and the two stream opcodes that the raw peer reads and writes
// inside those packets.
constexpr std::int16_t kHandshake = 7;
constexpr std::int16_t kStreamReadRequest = 0;
constexpr std::int16_t kStreamReadResponse = 1;

// Runs one side's handshake on its own thread with the given tags and callback.
struct HandshakeRun {
    UserTagMap local;
    UserTagMap remote;
    // Starts as None with an empty key and IV; the handshake context receives a pointer to it.
    CryptoTransform transform{CryptoTransform::Algorithm::None, {}, {}};
    std::future<void> done;

    // The worker thread captures `this`, so a run must stay alive until `done` completes; a future
    // from std::async blocks in its destructor, so destroying the run waits for the thread to
    // finish.
    void Start(const std::shared_ptr<ChannelInterface>& channel, bool client, EndpointHandshakeCallback callback = {}) {
        done = std::async(std::launch::async, [this, channel, client, callback] {
            // The context points at this run's tag maps, its transform and the channel's info, so
            // the test can read what the handshake produced once `done` is ready.
            EndpointHandshakeContextPrivate context{&channel->GetChannelInfo(), &local, &remote, &transform};
            BasicEndpointHandshake handshake;
            if (client) {
                handshake.PerformClient(channel, context, callback);
            } else {
                handshake.PerformServer(channel, context, callback);
            }
        });
    }
};

// A future can be read only once: a HandshakeError gives its message and, if asked, its code; any
// other exception gets a prefix so tests can tell the kinds apart; success returns "no error".
std::string HandshakeFailure(std::future<void>& done, int* code = nullptr) {
    try {
        done.get();
    } catch (const HandshakeError& e) {
        if (code != nullptr) {
            *code = e.GetCode();
        }
        return e.what();
    } catch (const std::exception& e) {
        return std::string("not a handshake error: ") + e.what();
    }
    return "no error";
}

TEST(EndpointHandshakeTest, ClientAndServerExchangeTagsAndTheEndpointsTakeOver) {
    EndpointPair pair;
    HandshakeRun client;
    HandshakeRun server;
    // Only the server has tags to send, so the client's remote map should equal the server's local
    // one, while the server receives an empty set.
    server.local = {{"role", "host"}, {"x", "y"}};
    bool callbackSawTags = false;
    // The callback records whether the peer's tags and the channel info were already available
    // when it ran.
    client.Start(pair.client->channel, true, [&](StreamInterface&, EndpointHandshakeContext& context) {
        callbackSawTags = context.remoteUserTags->count("role") == 1 && context.channelInfo != nullptr;
    });
    server.Start(pair.server->channel, false);
    ASSERT_NO_THROW(client.done.get());
    ASSERT_NO_THROW(server.done.get());
    EXPECT_EQ(client.remote, server.local);
    EXPECT_TRUE(server.remote.empty());
    EXPECT_TRUE(callbackSawTags);

    // After both handshakes, endpoints started on the same channels must serve a call, showing
    // that the handshake leaves the channel ready for normal traffic.
    auto log = std::make_shared<endpoint_testing::ServedLog>();
    endpoint_testing::RegisterTestScope<endpoint_testing::ScopeA>(*pair.server->repository, Contract::Type::Stateless,
                                                                  log);
    pair.Start();
    endpoint_testing::TestProxy proxy(pair.client->endpoint, endpoint_testing::ScopeA::kName);
    EXPECT_EQ(proxy.Call<std::string>("Echo", std::string("after")), "after");
}

TEST(EndpointHandshakeTest, AServerThatRejectsFailsBothSides) {
    EndpointPair pair;
    HandshakeRun client;
    HandshakeRun server;
    client.Start(pair.client->channel, true);
    server.Start(pair.server->channel, false,
                 [](StreamInterface&, EndpointHandshakeContext&) { KCX_THROW(HandshakeError(5, "no")); });
    int code = 0;
    EXPECT_EQ(HandshakeFailure(client.done, &code), "no");
    EXPECT_EQ(code, 5);
    EXPECT_EQ(HandshakeFailure(server.done), "no");
}

// The other side spoken byte by byte: stream 0 in Handshake packets, credit by read requests.
class RawHandshakeTest : public ::testing::Test {
protected:
    // fds[0] goes to the framework side under test; fds[1] is driven by the test as the raw peer.
    RawHandshakeTest() {
        int fds[2];
        EXPECT_EQ(::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, fds), 0);
        side = std::make_unique<EndpointSide>(fds[0]);
        peer = std::make_unique<raw::RawPeer>(fds[1]);
    }

    // Gives the framework `block` and returns the block it sent; stops early at an
    // end-of-handshake packet, which is kept in `end`.
    raw::ByteVector ExchangeTags(const raw::ByteVector& block) {
        // Credit of 4096 bytes on stream 0 lets the framework send its own tag block right away.
        peer->SendPacket(kHandshake, raw::StreamPacketBytes(0, kStreamReadRequest, 0, raw::Le32(4096)));
        raw::ByteVector received;
        std::size_t sent = 0;
        std::uint32_t sequence = 0;
        for (;;) {
            // A block is complete once its 4-byte length is present and 4 + length bytes have
            // arrived; a length of 10 needs 14 bytes.
            const bool receivedAll = received.size() >= 4 && received.size() >= 4 + Length(received);
            // Returns only when both directions are done: the framework's block has arrived in
            // full and all of `block` has been handed over.
            if (receivedAll && sent == block.size()) {
                return received;
            }
            auto packet = peer->ReceivePacket();
            if (!packet || packet->type != kHandshake) {
                ADD_FAILURE() << "no handshake traffic";
                return received;
            }
            // Sub-code 1 marks the end-of-handshake packet; it is kept so that ReceiveEnd can
            // return it later.
            if (packet->subCode == 1) {
                end = packet->payload;
                return received;
            }
            const auto& data = packet->payload;
            // The opcode sits in payload bytes 4 and 5, little-endian.
            const std::int16_t opcode = static_cast<std::int16_t>(data[4] | (data[5] << 8));
            if (opcode == kStreamReadRequest) {
                // The requested byte count sits in payload bytes 10 to 13, little-endian.
                const std::uint32_t count = data[10] | (data[11] << 8) | (data[12] << 16) | (data[13] << 24);
                // Never more than requested nor more than what is left; once the block is used up,
                // further requests get responses with no data.
                const std::size_t part = std::min<std::size_t>(count, block.size() - sent);
                raw::ByteVector response{0};
                response.insert(response.end(), block.begin() + sent, block.begin() + sent + part);
                sent += part;
                // Response sequence numbers start at 1 and rise by one per response.
                peer->SendPacket(kHandshake, raw::StreamPacketBytes(0, kStreamReadResponse, ++sequence, response));
            } else if (opcode == kStreamReadResponse) {
                // In a response, the data starts at payload byte 11.
                received.insert(received.end(), data.begin() + 11, data.end());
            }
        }
    }

    // Returns the end packet that ExchangeTags may already have kept; otherwise skips other
    // packets until an end arrives, or returns empty if the socket closes.
    raw::ByteVector ReceiveEnd() {
        if (end) {
            return *end;
        }
        for (;;) {
            auto packet = peer->ReceivePacket();
            if (!packet) {
                return {};
            }
            if (packet->type == kHandshake && packet->subCode == 1) {
                return packet->payload;
            }
        }
    }

    static std::size_t Length(const raw::ByteVector& block) {
        // Little-endian 32-bit read; the top byte is widened before the shift so a high value does
        // not overflow int.
        return block[0] | (block[1] << 8) | (block[2] << 16) | (static_cast<std::size_t>(block[3]) << 24);
    }

    void SendEnd(const raw::ByteVector& payload) { peer->SendPacket(kHandshake, payload, 1); }

    std::unique_ptr<EndpointSide> side;
    std::unique_ptr<raw::RawPeer> peer;
    std::optional<raw::ByteVector> end;
    HandshakeRun client;
};

TEST_F(RawHandshakeTest, SendsTheGoldenTagBlockAndSuccessPayload) {
    client.local = {{"a", "b"}};
    client.Start(side->channel, true);
    // The peer offers an empty tag set, and the framework's block for the tag pair is compared
    // byte for byte.
    EXPECT_EQ(ToHex(ExchangeTags(HexBytes("00 00 00 00"))), "0A 00 00 00 5E 59 19 01 18 01 61 18 01 62");
    EXPECT_EQ(ToHex(ReceiveEnd()), "01 00 00 00");
    SendEnd(HexBytes("01 00 00 00"));
    ASSERT_NO_THROW(client.done.get());
    EXPECT_TRUE(client.remote.empty());
}

TEST_F(RawHandshakeTest, AnEmptyTagSetIsFourZeroBytes) {
    client.Start(side->channel, true);
    // The peer replays the block the framework produced for {"a", "b"}, and the client must decode
    // it back to that same map.
    EXPECT_EQ(ToHex(ExchangeTags(HexBytes("0A 00 00 00 5E 59 19 01 18 01 61 18 01 62"))), "00 00 00 00");
    EXPECT_EQ(ToHex(ReceiveEnd()), "01 00 00 00");
    SendEnd(HexBytes("01 00 00 00"));
    ASSERT_NO_THROW(client.done.get());
    EXPECT_EQ(client.remote, (UserTagMap{{"a", "b"}}));
}

struct RejectCase {
    const char* name;
    int code;
    const char* message;
    const char* payload;
};

class LocalRejectTest : public RawHandshakeTest, public ::testing::WithParamInterface<RejectCase> {};

// The client's own callback refuses; the client sends its failure end and finishes without ever
// receiving the peer's end.
TEST_P(LocalRejectTest, SendsTheFailurePayloadAndDoesNotWait) {
    const RejectCase c = GetParam();
    client.Start(side->channel, true,
                 [c](StreamInterface&, EndpointHandshakeContext&) { KCX_THROW(HandshakeError(c.code, c.message)); });
    ExchangeTags(HexBytes("00 00 00 00"));
    EXPECT_EQ(ToHex(ReceiveEnd()), c.payload);
    int code = -100;
    EXPECT_EQ(HandshakeFailure(client.done, &code), c.message);
    EXPECT_EQ(code, c.code);
}

INSTANTIATE_TEST_SUITE_P(Reject, LocalRejectTest,
                         ::testing::Values(RejectCase{"WithMessage", 5, "no", "FF FF FF FF 05 00 00 00 02 6E 6F"},
                                           RejectCase{"CodeZero", 0, "", "FF FF FF FF 00 00 00 00"}),
                         [](const auto& info) { return std::string(info.param.name); });

// A peer that refuses sends its verdict and hangs up at once, so our own end-of-handshake write
// breaks. Held: the I/O thread is kept busy while the verdict arrives and the write breaks, so the
// broken write stops the channel before its receive has delivered the verdict.
class PeerHangsUpTest : public RawHandshakeTest, public ::testing::WithParamInterface<bool> {};

// Held runs the scenario with the I/O thread blocked, Free without; either way, the client must
// report the peer's verdict and not its own failed write.
TEST_P(PeerHangsUpTest, TheRefusalIsReportedNotTheBrokenWrite) {
    const bool holdIoThread = GetParam();
    std::promise<void> callbackReached;
    std::promise<void> peerGone;
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    client.Start(side->channel, true, [&](StreamInterface&, EndpointHandshakeContext&) {
        if (holdIoThread) {
            std::promise<void> holding;
            // The posted job blocks the I/O thread until `release` is set.
            boost::asio::post(side->servant->GetIoContext(), [&holding, released] {
                holding.set_value();
                released.wait();
            });
            // Waits until the job is actually running, so the I/O thread is held before the
            // callback goes on.
            holding.get_future().wait();
        }
        callbackReached.set_value();
        // Keeps the callback from returning, and so keeps the client from writing its end, until
        // the peer has sent its verdict and closed.
        peerGone.get_future().wait();
    });
    ExchangeTags(HexBytes("00 00 00 00"));
    callbackReached.get_future().wait();
    SendEnd(HexBytes("FF FF FF FF 05 00 00 00 02 6E 6F"));
    peer->Close();
    peerGone.set_value();
    // Our write breaks as soon as the callback returns; the I/O thread learns of it when released.
    auto releaser = std::async(std::launch::async, [&release] {
        std::this_thread::sleep_for(300ms);
        release.set_value();
    });
    int code = -100;
    EXPECT_EQ(HandshakeFailure(client.done, &code), "no");
    EXPECT_EQ(code, 5);
    // Waits for the releaser, so the I/O thread is free again before the test's promises go out of
    // scope.
    releaser.get();
}

INSTANTIATE_TEST_SUITE_P(HangUp, PeerHangsUpTest, ::testing::Bool(),
                         [](const auto& info) { return info.param ? std::string("Held") : std::string("Free"); });

struct PeerEndCase {
    const char* name;
    const char* payload;
    int code;
    const char* message;
};

class PeerEndTest : public RawHandshakeTest, public ::testing::WithParamInterface<PeerEndCase> {};

// The client sends its success end first, then receives the peer's failure end, which must surface
// as a HandshakeError carrying the peer's code and message.
TEST_P(PeerEndTest, APeerFailureIsAHandshakeError) {
    client.Start(side->channel, true);
    ExchangeTags(HexBytes("00 00 00 00"));
    EXPECT_EQ(ToHex(ReceiveEnd()), "01 00 00 00");
    SendEnd(HexBytes(GetParam().payload));
    int code = -100;
    EXPECT_EQ(HandshakeFailure(client.done, &code), GetParam().message);
    EXPECT_EQ(code, GetParam().code);
}

// StatusTwo shows that a leading status other than the success value is treated as a failure too.
INSTANTIATE_TEST_SUITE_P(PeerEnd, PeerEndTest,
                         ::testing::Values(PeerEndCase{"Failure", "FF FF FF FF 05 00 00 00 02 6E 6F", 5, "no"},
                                           PeerEndCase{"CodeZero", "FF FF FF FF 00 00 00 00", 0, ""},
                                           PeerEndCase{"StatusTwo", "02 00 00 00 07 00 00 00 01 78", 7, "x"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(RawHandshakeTest, APeerEndTooShortFailsTheHandshake) {
    client.Start(side->channel, true);
    ExchangeTags(HexBytes("00 00 00 00"));
    ReceiveEnd();
    // Two bytes are too few to hold an end payload, so reading it runs off the end; that is
    // reported as a plain error, and one log record names the failed handshake.
    SendEnd(HexBytes("FF FF"));
    EXPECT_EQ(HandshakeFailure(client.done), "not a handshake error: Unexpected I/O device end");
    EXPECT_EQ(side->logger->Find("endpoint handshake failed.").size(), 1u);
}

TEST_F(RawHandshakeTest, ReceivedTagsKeepTheFirstOfEqualKeys) {
    client.Start(side->channel, true);
    // The peer sends key "k" twice; the client keeps the first value, "1".
    ExchangeTags(HexBytes("10 00 00 00 5E 59 19 02 18 01 'k' 18 01 '1' 18 01 'k' 18 01 '2'"));
    ReceiveEnd();
    SendEnd(HexBytes("01 00 00 00"));
    ASSERT_NO_THROW(client.done.get());
    EXPECT_EQ(client.remote, (UserTagMap{{"k", "1"}}));
}

TEST_F(RawHandshakeTest, ANegativeTagLengthIsRefused) {
    client.Start(side->channel, true);
    // A length field that is negative when read as signed is refused before any tag data is read.
    ExchangeTags(HexBytes("FF FF FF FF"));
    EXPECT_EQ(HandshakeFailure(client.done), "not a handshake error: The user tags size is invalid.");
}

TEST_F(RawHandshakeTest, ANonHandshakePacketFailsTheHandshake) {
    client.Start(side->channel, true);
    // A type 6 packet arrives during the handshake, and the log names it Invoke(6).
    peer->SendPacket(6, HexBytes("00 00 00 00"), 4);
    EXPECT_EQ(HandshakeFailure(client.done), "not a handshake error: non-handshake packet received (6)");
    EXPECT_EQ(side->logger->Find("invalid packet type received during endpoint handshake (type=Invoke(6))").size(), 1u);
}

// The peer never grants credit or sends anything, so the handshake must end in a stream timeout,
// well within 15 seconds.
TEST_F(RawHandshakeTest, ASilentPeerTimesOut) {
    const auto begin = std::chrono::steady_clock::now();
    client.Start(side->channel, true);
    EXPECT_EQ(HandshakeFailure(client.done), "not a handshake error: I/O stream operation timeout");
    EXPECT_LT(std::chrono::steady_clock::now() - begin, 15s);
}

TEST_F(RawHandshakeTest, PacketsAfterThePeersEndStayForTheEndpoint) {
    auto log = std::make_shared<endpoint_testing::ServedLog>();
    endpoint_testing::RegisterTestScope<endpoint_testing::ScopeA>(*side->repository, Contract::Type::Stateless, log);
    client.Start(side->channel, true);
    ExchangeTags(HexBytes("00 00 00 00"));
    ReceiveEnd();
    // The end of the handshake and at once a one-way call, in one write.
    MethodInvokePacketV4 call;
    call.contract = endpoint_testing::ScopeA::kName;
    call.method = "Void";
    call.one_way = true;
    ResizableBuffer body = MethodInvokePacketV4::Marshal(std::move(call));
    // The invoke payload is five 32-bit header fields followed by the marshalled call.
    const auto invoke =
        raw::Concat({raw::Le32(0), raw::Le32(static_cast<std::uint32_t>(-9)), raw::Le32(0), raw::Le32(0), raw::Le32(0),
                     raw::ByteVector(body.GetData(), body.GetData() + body.GetSize())});
    // Both packets go out in one write, so the framework receives the one-way call together with
    // the end of the handshake.
    peer->Send(raw::Concat(
        {raw::ChannelPacketBytes(kHandshake, HexBytes("01 00 00 00"), 1), raw::ChannelPacketBytes(6, invoke, 4)}));
    ASSERT_NO_THROW(client.done.get());
    // The endpoint is created and started only after the handshake has finished, yet the queued
    // call must still run.
    side->MakeEndpoint()->Start();
    EXPECT_TRUE(log->WaitFor([](endpoint_testing::ServedLog& l) { return l.voidCalls == 1; }));
}

}  // namespace
}  // namespace kcx

/*
 * Tests Endpoint serving calls between two framework endpoints, and its start, stop and disconnect
 * behaviour against a raw peer on a socketpair. ServedCallTest registers one stateless, one
 * singleton and one stateful scope on the server, sharing a ServedLog that tests wait on, and a
 * table of calls checks results, error codes and that the connection keeps serving afterwards.
 * RawInvoke builds invocations by hand, so tests can send flags, protocol versions and packets the
 * normal invoker would not. RawPeerEndpointTest records each disconnect-handler call with its
 * thread and error, so tests can count calls and see where they ran.
 */
#include <kcx/endpoint.h>

#include <gtest/gtest.h>

#include <sys/socket.h>

#include <array>
#include <future>
#include <optional>
#include <thread>

#include <boost/asio/post.hpp>

#include <kcx/channel_dispatcher.h>
#include <kcx/channel_packet.h>
#include <kcx/exceptions.h>
#include <kcx/invoker.h>
#include <kcx/nonblocking_virtual_stream.h>
#include <kcx/virtual_stream_dispatcher.h>
#include "support/channel_fixture.h"
#include "support/endpoint_bytes.h"
#include "support/endpoint_pair.h"
#include "support/endpoint_test_contract.h"

namespace kcx {
namespace {

using namespace std::chrono_literals;
using endpoint_testing::EndpointPair;
using endpoint_testing::EndpointSide;
using endpoint_testing::ServedLog;
using endpoint_testing::TestProxy;
using ScopeA = endpoint_testing::ScopeA;
using ScopeB = endpoint_testing::ScopeB;
using ScopeC = endpoint_testing::ScopeC;

// Sends one invocation as the invoker does, but with the flags, version and instance chosen by
// the test; returns the answer, or nothing when none came within `wait`.
std::optional<MethodInvokeResult> RawInvoke(Endpoint& caller, MethodInvokePacketV4 packet, std::uint32_t flags,
                                            std::uint32_t version, std::chrono::milliseconds wait = 5s) {
    // A fresh stream is opened on the caller to receive the answer, and its id goes into the
    // header so the server answers on it.
    const auto& streams = caller.GetStreamDispatcher();
    auto stream = std::make_shared<NonBlockingVirtualStream>(streams->NextStreamId(), streams);
    stream->suppressDispose = true;
    stream->Open();
    // The read timeout is `wait` in milliseconds; a timeout turns into an empty result rather than
    // an error.
    stream->SetReadTimeout(static_cast<std::uint32_t>(wait.count()));
    ResizableBuffer body = MethodInvokePacketV4::Marshal(std::move(packet));
    // The start offset moves back four bytes and four zero bytes are written there, in front of
    // the marshalled packet.
    body.ShiftStartOffset(-4);
    body.SetPosition(0);
    const std::array<std::uint8_t, 4> zero{};
    body.Write(zero.data(), zero.size());
    InvocationHeader header;
    header.stream_id = stream->GetStreamId();
    header.flags = static_cast<InvocationFlags>(flags);
    header.payload = std::move(body);
    // `version` goes straight into the channel packet, letting tests send versions the invoker
    // would not.
    caller.GetChannelDispatcher()->SendPacket(
        ChannelPacket(ChannelPacket::Type::Invoke, InvocationHeader::Marshal(std::move(header)), version));
    try {
        return MethodInvokeResult::Unmarshal(*stream);
    } catch (const IoStreamOperationTimeoutError&) {
        return std::nullopt;
    }
}

// The arguments hold one encoded string, "hi", as Echo expects.
MethodInvokePacketV4 EchoPacket(const char* contract = ScopeA::kName) {
    MethodInvokePacketV4 packet;
    packet.contract = contract;
    packet.method = "Echo";
    AdvancedWriter writer(packet.arguments);
    WriteValue(writer, std::string_view("hi"));
    return packet;
}

class ServedCallTest : public ::testing::Test {
protected:
    // Three scopes of different contract types share one log, and both endpoints are started
    // before each test.
    void SetUp() override {
        RegisterTestScope<ScopeA>(*pair.server->repository, Contract::Type::Stateless, log);
        RegisterTestScope<ScopeB>(*pair.server->repository, Contract::Type::Singleton, log);
        RegisterTestScope<ScopeC>(*pair.server->repository, Contract::Type::Stateful, log);
        pair.Start();
    }

    // Declared before `pair`, so the log is built first and outlives the endpoints.
    std::shared_ptr<ServedLog> log = std::make_shared<ServedLog>();
    EndpointPair pair;
};

struct CallCase {
    const char* name;
    const char* contract;
    std::function<std::string(const TestProxy&)> call;
    int code;  // 0: the call returns the expected text
    const char* text;
};

const CallCase kCallCases[] = {
    {"Value", ScopeA::kName, [](const TestProxy& p) { return p.Call<std::string>("Echo", std::string("hello")); }, 0,
     "hello"},
    // An answer of megabytes leaves as its own packet and is taken over whole at the caller.
    {"LargeValue", ScopeA::kName,
     [](const TestProxy& p) {
         // A 3 MiB string (3 << 20 = 3145728 bytes) with every 4093rd byte set from its index, so
         // that a lost or shifted chunk would change the echo.
         std::string big(3u << 20, 'x');
         for (std::size_t i = 0; i < big.size(); i += 4093) {
             big[i] = static_cast<char>(i);
         }
         return p.Call<std::string>("Echo", big) == big ? std::string("the same") : std::string("changed");
     },
     0, "the same"},
    {"VoidMethod", ScopeA::kName,
     [](const TestProxy& p) {
         p.CallVoid("Void");
         return std::string("done");
     },
     0, "done"},
    {"UnknownContract", "kcx://test/OrluVelmora/IScopea",
     [](const TestProxy& p) { return p.Call<std::string>("Echo", std::string("x")); }, 1,
     "Cannot find the contract kcx://test/OrluVelmora/IScopea."},
    {"UnknownMethod", ScopeA::kName, [](const TestProxy& p) { return p.Call<std::string>("echo", std::string("x")); },
     3, "Cannot find the requested contract method."},
    {"BadArgumentEncoding", ScopeA::kName, [](const TestProxy& p) { return p.Call<std::string>("Echo", 7u); }, 4,
     "The expected code type is String. The actual one is UnsignedInt32."},
    {"MissingArgument", ScopeA::kName, [](const TestProxy& p) { return p.Call<std::string>("Echo"); }, -1,
     "Unexpected I/O device end"},
    {"StandardException", ScopeA::kName,
     [](const TestProxy& p) {
         p.CallVoid("Throw", std::string("x"));
         return std::string();
     },
     -1, "x"},
    {"OwnCode", ScopeA::kName,
     [](const TestProxy& p) {
         p.CallVoid("Fail", 42u);
         return std::string();
     },
     42, "failed with a code of its own"},
};

class ServedCallTableTest : public ServedCallTest, public ::testing::WithParamInterface<CallCase> {};

// A RuntimeError is compared by code and text; a call that returns is accepted only if the case
// expects code 0.
TEST_P(ServedCallTableTest, AnswersWithTheResultOrTheCode) {
    const CallCase& c = GetParam();
    TestProxy proxy(pair.client->endpoint, c.contract);
    try {
        EXPECT_EQ(c.call(proxy), c.text);
        EXPECT_EQ(c.code, 0) << "the call succeeded";
    } catch (const RuntimeError& e) {
        EXPECT_EQ(e.GetCode(), c.code);
        EXPECT_STREQ(e.what(), c.text);
    }
    // Whatever happened, the connection keeps serving.
    EXPECT_EQ(TestProxy(pair.client->endpoint, ScopeA::kName).Call<std::string>("Echo", std::string("again")), "again");
}

INSTANTIATE_TEST_SUITE_P(Calls, ServedCallTableTest, ::testing::ValuesIn(kCallCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ServedCallTest, OneWayCallRunsAndIsNotAnswered) {
    TestProxy proxy(pair.client->endpoint, ScopeA::kName);
    // Send makes a one-way call, so the only sign it ran is the log's void-call count.
    proxy.Send("Void");
    EXPECT_TRUE(log->WaitFor([](ServedLog& l) { return l.voidCalls == 1; }));
    // A failing one-way call is not answered either.
    MethodInvokePacketV4 packet = EchoPacket("kcx://test/none");
    packet.one_way = true;
    EXPECT_FALSE(RawInvoke(*pair.client->endpoint, std::move(packet), 0, 4, 500ms).has_value());
}

TEST_F(ServedCallTest, InstanceRulesFollowTheContractType) {
    // With a proxy, the call reuses that proxy's instance; without one, a new proxy is made for
    // each call.
    auto who = [this](const char* contract, const TestProxy* proxy = nullptr) {
        if (proxy != nullptr) {
            return proxy->Call<std::uint32_t>("WhoAmI");
        }
        return TestProxy(pair.client->endpoint, contract).Call<std::uint32_t>("WhoAmI");
    };
    // Stateless: a new object for every call.
    const auto a1 = who(ScopeA::kName);
    const auto a2 = who(ScopeA::kName);
    EXPECT_NE(a1, a2);
    // Singleton: one object per endpoint, whoever calls.
    EXPECT_EQ(who(ScopeB::kName), who(ScopeB::kName));
    // Stateful: one object per instance id.
    TestProxy first(pair.client->endpoint, ScopeC::kName);
    TestProxy second(pair.client->endpoint, ScopeC::kName);
    const auto c1 = who(nullptr, &first);
    EXPECT_EQ(who(nullptr, &first), c1);
    EXPECT_NE(who(nullptr, &second), c1);
    // Two stateful proxies lead to exactly two instances being created.
    EXPECT_EQ(pair.server->logger->Find("creating stateful contract instance").size(), 2u);
}

TEST_F(ServedCallTest, StatefulCallWithoutInstanceIsRefused) {
    // The hand-built packet carries no instance id, so the stateful contract refuses it with code
    // -1.
    MethodInvokePacketV4 packet = EchoPacket(ScopeC::kName);
    const auto answer = RawInvoke(*pair.client->endpoint, std::move(packet), 0, 4);
    ASSERT_TRUE(answer.has_value());
    EXPECT_EQ(answer->error.GetCode(), -1);
    EXPECT_STREQ(answer->error.what(), "The instance ID for the stateful contract cannot be empty.");
}

TEST_F(ServedCallTest, ArgumentsThatEndEarlyFailTheCall) {
    const std::pair<const char*, endpoint_testing::Bytes> cases[] = {
        {"Echo", endpoint_testing::HexBytes("18 C0 84 3D 'hi'")},   // a string of 1000000 bytes announced
        {"Echo", endpoint_testing::HexBytes("18 FF FF FF FF 07")},  // 2^31 - 1 bytes announced
        {"Seconds", endpoint_testing::HexBytes("5C 04 0A 08")},     // a message of 10 bytes, 1 present
        {"Seconds", endpoint_testing::HexBytes("5C 04 FF FF FF FF FF FF FF FF 7F")},
    };
    for (const auto& [method, bytes] : cases) {
        MethodInvokePacketV4 packet;
        packet.contract = ScopeA::kName;
        packet.method = method;
        packet.arguments = endpoint_testing::ToBuffer(bytes);
        const auto answer = RawInvoke(*pair.client->endpoint, std::move(packet), 0, 4);
        ASSERT_TRUE(answer.has_value());
        EXPECT_EQ(answer->error.GetCode(), -1) << endpoint_testing::ToHex(bytes) << ": " << answer->error.what();
    }
    // A complete message is served.
    google::protobuf::Timestamp time;
    time.set_seconds(77);
    EXPECT_EQ(TestProxy(pair.client->endpoint, ScopeA::kName)
                  .Call<std::uint64_t>("Seconds", static_cast<const google::protobuf::Message&>(time)),
              77u);
}

TEST_F(ServedCallTest, TwoCallsRunAtOnceOnTheTwoExecutors) {
    TestProxy proxy(pair.client->endpoint, ScopeA::kName);
    // Each call is expected to report 2, so the server has to run both calls at the same time.
    auto other = std::async(std::launch::async, [&] { return proxy.Call<std::uint32_t>("TwoAtOnce"); });
    EXPECT_EQ(proxy.Call<std::uint32_t>("TwoAtOnce"), 2u);
    EXPECT_EQ(other.get(), 2u);
}

struct InvokeHeaderCase {
    const char* name;
    std::uint32_t flags;
    std::uint32_t version;
    bool answered;
    const char* record;  // the server's log record when dropped
};

class InvokeHeaderTest : public ServedCallTest, public ::testing::WithParamInterface<InvokeHeaderCase> {};

TEST_P(InvokeHeaderTest, ServesOrDropsByFlagsAndVersion) {
    const InvokeHeaderCase& c = GetParam();
    // Calls expected to be dropped wait only 500 ms, keeping those cases short.
    const auto answer = RawInvoke(*pair.client->endpoint, EchoPacket(), c.flags, c.version, c.answered ? 5s : 500ms);
    ASSERT_EQ(answer.has_value(), c.answered);
    if (c.answered) {
        EXPECT_EQ(answer->error.GetCode(), 0);
    } else {
        EXPECT_EQ(pair.server->logger->Find(c.record).size(), 1u);
    }
}

// Versions 4 and 2 are served and 3 is dropped; flag 8 alone is served, but other flags are
// dropped even when combined with 8, and the log names the combination joined with "|".
INSTANTIATE_TEST_SUITE_P(
    Header, InvokeHeaderTest,
    ::testing::Values(
        InvokeHeaderCase{"Version4", 0, 4, true, ""}, InvokeHeaderCase{"Version2", 0, 2, true, ""},
        InvokeHeaderCase{"Internal", 8, 4, true, ""},
        InvokeHeaderCase{"Version3", 0, 3, false, "received unsupported invoke protocol version 3"},
        InvokeHeaderCase{"Impersonate", 1, 4, false,
                         "received unsupported invoke flags Impersonate, invoke will be ignored"},
        InvokeHeaderCase{"IdentificateAndInternal", 2 | 8, 4, false,
                         "received unsupported invoke flags Identificate|Internal, invoke will be ignored"},
        InvokeHeaderCase{"AdditionalInfo", 4, 4, false, "received unsupported invoke flags AdditionalInfo"}),
    [](const auto& info) { return std::string(info.param.name); });

class DenyingFilter : public InvokeFilterInterface {
public:
    // Refuses only the method "Echo", whatever the contract.
    bool IsAllowed(Endpoint&, std::string_view, std::string_view method) override { return method != "Echo"; }
};

// The filter runs before the contract lookup, so an unregistered contract also gets code 5 rather
// than a lookup error; Void stays allowed.
TEST(InvokeFilterTest, RefusedCallsGetCodeFiveBeforeTheLookup) {
    EndpointPair pair;
    auto log = std::make_shared<ServedLog>();
    RegisterTestScope<ScopeA>(*pair.server->repository, Contract::Type::Stateless, log);
    pair.client->MakeEndpoint()->Start();
    pair.server->MakeEndpoint(std::make_shared<DenyingFilter>())->Start();
    for (const char* contract : {ScopeA::kName, "kcx://not/registered"}) {
        try {
            TestProxy(pair.client->endpoint, contract).Call<std::string>("Echo", std::string("x"));
            ADD_FAILURE() << "no error";
        } catch (const RuntimeError& e) {
            EXPECT_EQ(e.GetCode(), 5);
            EXPECT_STREQ(e.what(), "The method invocation is denied.");
        }
    }
    TestProxy(pair.client->endpoint, ScopeA::kName).CallVoid("Void");
}

TEST(ContractTypeTest, AnUnknownTypeIsAStandardError) {
    EndpointPair pair;
    auto log = std::make_shared<ServedLog>();
    // A contract type outside the enumeration is registered, and the call fails with code -1 and
    // the numeric type in its text.
    RegisterTestScope<ScopeA>(*pair.server->repository, static_cast<Contract::Type>(7), log);
    pair.Start();
    try {
        TestProxy(pair.client->endpoint, ScopeA::kName).CallVoid("Void");
        FAIL() << "no error";
    } catch (const RuntimeError& e) {
        EXPECT_EQ(e.GetCode(), -1);
        EXPECT_STREQ(e.what(), "The contract type is invalid. Unknown(7)");
    }
}

// ---- start, stop and the end of the connection, against a raw peer ----

class RawPeerEndpointTest : public ::testing::Test {
protected:
    // The endpoint is created here but not started; each test chooses when to start it.
    RawPeerEndpointTest() {
        int fds[2];
        EXPECT_EQ(::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, fds), 0);
        side = std::make_unique<EndpointSide>(fds[0]);
        peer = std::make_unique<kcx::testing::RawPeer>(fds[1]);
        side->MakeEndpoint();
    }

    // One entry per disconnect-handler call, recording the calling thread and the exception, or
    // null for a ready future; the mutex guards both vectors.
    struct Outcome {
        std::mutex mutex;
        std::vector<std::thread::id> threads;
        std::vector<boost::exception_ptr> errors;
    };

    std::shared_ptr<Outcome> WatchDisconnect() {
        auto outcome = std::make_shared<Outcome>();
        side->endpoint->SetDisconnectHandler([outcome](boost::future<void> reason) {
            std::lock_guard lock(outcome->mutex);
            outcome->threads.push_back(std::this_thread::get_id());
            outcome->errors.push_back(reason.has_exception() ? reason.get_exception_ptr() : boost::exception_ptr());
        });
        return outcome;
    }

    // Polls every 5 ms, up to `wait`, for the first call, then sleeps 100 ms more so a duplicate
    // would be counted too; with 0 ms it only sleeps the 100 ms.
    static std::size_t Calls(const std::shared_ptr<Outcome>& outcome, std::chrono::milliseconds wait = 10s) {
        const auto until = std::chrono::steady_clock::now() + wait;
        while (std::chrono::steady_clock::now() < until) {
            {
                std::lock_guard lock(outcome->mutex);
                if (!outcome->threads.empty()) {
                    break;
                }
            }
            std::this_thread::sleep_for(5ms);
        }
        std::this_thread::sleep_for(100ms);  // a second call would show up meanwhile
        std::lock_guard lock(outcome->mutex);
        return outcome->threads.size();
    }

    // Blocks until a job posted to the I/O context runs, and returns that thread's id.
    std::thread::id IoThread() {
        std::promise<std::thread::id> id;
        boost::asio::post(side->servant->GetIoContext(), [&] { id.set_value(std::this_thread::get_id()); });
        return id.get_future().get();
    }

    std::unique_ptr<EndpointSide> side;
    std::unique_ptr<kcx::testing::RawPeer> peer;
};

TEST_F(RawPeerEndpointTest, StopSendsOneDisconnectThenCloses) {
    side->endpoint->Start();
    // A second Start changes nothing; the peer still receives a single disconnect.
    side->endpoint->Start();  // harmless
    const auto begin = std::chrono::steady_clock::now();
    side->endpoint->Stop();
    // Stop takes at least 100 ms before it returns.
    EXPECT_GE(std::chrono::steady_clock::now() - begin, 100ms);
    const auto packet = peer->ReceivePacket();
    ASSERT_TRUE(packet.has_value());
    // Exactly one packet of type 3, with sub-code 0 and four zero bytes, and then the end of the
    // stream; the local stream ends up closed.
    EXPECT_EQ(packet->type, 3);
    EXPECT_EQ(packet->subCode, 0u);
    EXPECT_EQ(packet->payload, (kcx::testing::ByteVector{0, 0, 0, 0}));
    EXPECT_TRUE(peer->SeesEnd());
    EXPECT_FALSE(side->stream->IsOpened());
    side->endpoint->Stop();  // nothing more
}

// An endpoint that was never started sends nothing on Stop and leaves its stream open.
TEST_F(RawPeerEndpointTest, StopOfAnEndpointNeverStartedSendsNothing) {
    side->endpoint->Stop();
    EXPECT_TRUE(peer->IsQuiet());
    EXPECT_TRUE(side->stream->IsOpened());
}

struct DisconnectCase {
    const char* name;
    kcx::testing::ByteVector payload;
    int code;  // 0: a ready future
    const char* text;
};

class DisconnectPacketTest : public RawPeerEndpointTest, public ::testing::WithParamInterface<DisconnectCase> {};

TEST_P(DisconnectPacketTest, RunsTheHandlerOnceOnAnExecutor) {
    const auto outcome = WatchDisconnect();
    side->endpoint->Start();
    peer->SendPacket(3, GetParam().payload);
    ASSERT_EQ(Calls(outcome), 1u);
    // The handler runs on a thread other than the I/O thread.
    EXPECT_NE(outcome->threads[0], IoThread());
    const auto& error = outcome->errors[0];
    // Zero code with null text marks the orderly case, whose future holds no exception.
    if (GetParam().code == 0 && GetParam().text == nullptr) {
        EXPECT_FALSE(error);
    } else {
        try {
            boost::rethrow_exception(error);
        } catch (const RuntimeError& e) {
            EXPECT_EQ(e.GetCode(), GetParam().code);
            EXPECT_STREQ(e.what(), GetParam().text);
        } catch (const std::exception& e) {
            EXPECT_EQ(GetParam().code, 0);
            EXPECT_STREQ(e.what(), GetParam().text);
        }
    }
    EXPECT_TRUE(peer->SeesEnd());
    // The connection is over: a local Stop sends nothing.
    side->endpoint->Stop();
    EXPECT_EQ(Calls(outcome, 0ms), 1u);
}

// WithCode carries code 7 and the text "bye"; a two-byte payload cannot be decoded, which ends the
// connection with a decode error.
INSTANTIATE_TEST_SUITE_P(
    Disconnect, DisconnectPacketTest,
    ::testing::Values(DisconnectCase{"Orderly", {0, 0, 0, 0}, 0, nullptr},
                      DisconnectCase{"WithCode", {7, 0, 0, 0, 3, 'b', 'y', 'e'}, 7, "bye"},
                      DisconnectCase{
                          "TooShort", {7, 0}, 0, "Failed to decode the received disconnect from peer message."}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(RawPeerEndpointTest, APeerThatJustClosesEndsTheEndpointOnce) {
    const auto outcome = WatchDisconnect();
    side->endpoint->Start();
    peer->Close();
    ASSERT_EQ(Calls(outcome), 1u);
    // When the peer simply closes, the handler runs once with the receive error, and the endpoint
    // is no longer started.
    EXPECT_TRUE(outcome->errors[0]) << "the receive error is handed over";
    EXPECT_FALSE(side->endpoint->IsStarted());
}

TEST_F(RawPeerEndpointTest, AfterStopNoHandlerRuns) {
    const auto outcome = WatchDisconnect();
    side->endpoint->Start();
    side->endpoint->Stop();
    peer->Close();
    // After a local Stop, a later peer close must not call the handler within 300 ms.
    EXPECT_EQ(Calls(outcome, 300ms), 0u);
}

TEST_F(RawPeerEndpointTest, ServantStopDuringASlowCallEnds) {
    auto log = std::make_shared<ServedLog>();
    RegisterTestScope<ScopeA>(*side->repository, Contract::Type::Stateless, log);
    side->endpoint->Start();
    // A call from the peer keeps an executor busy while the owner shuts down.
    MethodInvokePacketV4 packet;
    packet.contract = ScopeA::kName;
    packet.method = "TwoAtOnce";
    ResizableBuffer body = MethodInvokePacketV4::Marshal(std::move(packet));
    const auto payload =
        kcx::testing::Concat({kcx::testing::Le32(0), kcx::testing::Le32(static_cast<std::uint32_t>(-5)),
                              kcx::testing::Le32(0), kcx::testing::Le32(0), kcx::testing::Le32(0),
                              kcx::testing::ByteVector(body.GetData(), body.GetData() + body.GetSize())});
    // The hand-built Invoke packet, type 6 with 4 as its last argument, reaches the endpoint's
    // executor directly from the peer.
    peer->SendPacket(6, payload, 4);
    // Waits until the slow call is running on an executor before shutting down.
    ASSERT_TRUE(log->WaitFor([](ServedLog& l) { return l.running == 1; }));
    auto endpoint = std::move(side->endpoint);  // the served call now holds its own reference
    endpoint->Stop();
    endpoint.reset();
    // Releases the call after 300 ms, while the servant's Stop is waiting for it.
    std::thread releaser([log] {
        std::this_thread::sleep_for(300ms);
        log->Note([](ServedLog& l) { l.release = true; });
    });
    // Waits for the running call, then ends; the call's endpoint goes while the I/O thread still runs.
    side->servant->Stop();
    releaser.join();
    // No call is still running once the servant has stopped.
    EXPECT_EQ(log->running, 0);
}

}  // namespace
}  // namespace kcx

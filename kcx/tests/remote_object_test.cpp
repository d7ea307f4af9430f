/*
 * Exercises outgoing remote calls made through TestProxy. RemoteCallTest uses a client/server
 * EndpointPair with ScopeA registered as stateless on the server, and covers returned values,
 * error codes, time-outs, one-way calls and calls after the connection is gone.
 * OutgoingCallWireTest puts an endpoint on one end of a Unix socket pair and a RawPeer on the
 * other, compares the sent invocation with fixed bytes and feeds answers in by hand.
 * StatefulTableTest exercises the Invoker's table of stateful instances: duplicate saves, expiry
 * after the configured lifetime, renewal on use, and re-saving a removed id.
 */
#include <kcx/remote_object.h>

#include <gtest/gtest.h>

#include <sys/socket.h>

#include <future>
#include <thread>

#include <kcx/endpoint.h>
#include <kcx/exceptions.h>
#include <kcx/invoker.h>
#include <kcx/remote_invoke.h>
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
using endpoint_testing::ServedLog;
using endpoint_testing::TestProxy;
using ScopeA = endpoint_testing::ScopeA;
namespace raw = kcx::testing;

class RemoteCallTest : public ::testing::Test {
protected:
    void SetUp() override {
        RegisterTestScope<ScopeA>(*pair.server->repository, Contract::Type::Stateless, log);
        pair.Start();
    }
    void TearDown() override { log->release = true; }

    std::shared_ptr<ServedLog> log = std::make_shared<ServedLog>();
    EndpointPair pair;
};

TEST_F(RemoteCallTest, ReturnsTheValueAndRaisesTheCode) {
    TestProxy proxy(pair.client->endpoint, ScopeA::kName);
    // A proxy built without a time-out gets 20000 ms.
    EXPECT_EQ(proxy.GetTimeout(), 20000ms);
    EXPECT_EQ(proxy.Call<std::string>("Echo", std::string("value")), "value");
    try {
        // The server's code 9 and message come back as a RuntimeError carrying both.
        proxy.CallVoid("Fail", 9u);
        FAIL() << "no error";
    } catch (const RuntimeError& e) {
        EXPECT_EQ(e.GetCode(), 9);
        EXPECT_STREQ(e.what(), "failed with a code of its own");
    }
}

TEST_F(RemoteCallTest, AnAnswerThatComesTooLateIsATimeout) {
    TestProxy proxy(pair.client->endpoint, ScopeA::kName, 300ms);
    const auto begin = std::chrono::steady_clock::now();
    try {
        proxy.Call<std::uint64_t>("Slow", 5000u);
        FAIL() << "no error";
    } catch (const IoStreamOperationTimeoutError& e) {
        EXPECT_STREQ(e.what(), "I/O stream operation timeout");
    }
    // The 4 s bound shows the 300 ms proxy time-out ended the wait, not the server finishing Slow.
    EXPECT_LT(std::chrono::steady_clock::now() - begin, 4s);
    log->release = true;
    // The late answer finds no stream; the connection serves the next call.
    EXPECT_EQ(proxy.Call<std::string>("Echo", std::string("next")), "next");
}

TEST_F(RemoteCallTest, OneWayCallReturnsADefaultValueAtOnce) {
    TestProxy proxy(pair.client->endpoint, ScopeA::kName);
    // This call returns uint64's default of 0 without waiting for Slow to be served.
    EXPECT_EQ((detail::InvokeRetValue<std::uint64_t>(proxy, "Slow", true, false, 5000u)), 0u);
    log->release = true;
}

TEST_F(RemoteCallTest, ACallAfterTheConnectionIsGoneFailsBeforeSending) {
    TestProxy proxy(pair.client->endpoint, ScopeA::kName);
    pair.client->endpoint->Stop();
    // With the endpoint stopped and its last shared_ptr here released, the proxy fails with "not
    // connected" instead of sending.
    pair.client->endpoint.reset();
    try {
        proxy.Call<std::string>("Echo", std::string("x"));
        FAIL() << "no error";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "Cannot perform the remote call. The client is not connected.");
    }
    // An empty endpoint is refused when the proxy is built, with std::bad_weak_ptr.
    EXPECT_THROW(TestProxy(std::shared_ptr<Endpoint>(), ScopeA::kName), std::bad_weak_ptr);
}

TEST_F(RemoteCallTest, EveryProxyHasItsOwnInstance) {
    TestProxy a(pair.client->endpoint, ScopeA::kName);
    TestProxy b(pair.client->endpoint, ScopeA::kName);
    // Two proxies on the same endpoint and contract still get distinct, non-empty instance ids.
    EXPECT_NE(a.GetInstanceId(), b.GetInstanceId());
    EXPECT_FALSE(a.GetInstanceId().IsEmpty());
}

// The bytes of an outgoing call and the reading of the peer's answer.
TEST(OutgoingCallWireTest, SendsTheGoldenInvocationAndReadsTheAnswer) {
    int fds[2];
    // SOCK_CLOEXEC keeps the socket ends from leaking into child processes. Each end is handed to
    // its own side.
    ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, fds), 0);
    EndpointSide side(fds[0]);
    raw::RawPeer peer(fds[1]);
    side.MakeEndpoint()->Start();
    TestProxy proxy(side.endpoint, "kcx://x/IEventsScope");

    // The call runs on its own thread because it blocks until an answer arrives, while this thread
    // plays the peer.
    auto call = std::async(std::launch::async, [&] { return proxy.Call<std::string>("OnEvent", std::string("ev")); });
    const auto packet = peer.ReceivePacket();
    ASSERT_TRUE(packet.has_value());
    EXPECT_EQ(packet->type, 6);
    EXPECT_EQ(packet->subCode, 4u);
    // The proxy's instance id is spliced into the expected bytes as text, so the comparison holds
    // for whatever id was generated.
    const std::string instance = types::ToString(proxy.GetInstanceId());
    const auto expected =
        endpoint_testing::Concat({HexBytes("00 00 00 00 FE FF FF FF 00 00 00 00 00 00 00 00 00 00 00 00"),
                                  HexBytes("22 18 14 'kcx://x/IEventsScope' 18 07 'OnEvent' 18 24"),
                                  HexBytes("'" + instance + "'"), HexBytes("16 00 5F 59 19 22 18 02 'ev' 2A 2A")});
    // Comparing hex strings makes a mismatch print readably.
    EXPECT_EQ(endpoint_testing::ToHex(packet->payload), endpoint_testing::ToHex(expected));

    // The answer: a ReadResponse on the caller's stream 2, split over two packets.
    peer.SendPacket(2, raw::StreamPacketBytes(2, 1, 0, HexBytes("00 01 00 09 00 00 00 00 00 00 22 18")));
    peer.SendPacket(2, raw::StreamPacketBytes(2, 1, 1, HexBytes("00 04 'done' 2A")));
    EXPECT_EQ(call.get(), "done");
}

TEST(OutgoingCallWireTest, AnErrorAnswerIsRaisedWithItsCode) {
    int fds[2];
    ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, fds), 0);
    EndpointSide side(fds[0]);
    raw::RawPeer peer(fds[1]);
    side.MakeEndpoint()->Start();
    TestProxy proxy(side.endpoint, "kcx://x/IEventsScope");
    auto call = std::async(std::launch::async, [&] { proxy.CallVoid("OnEvent"); });
    ASSERT_TRUE(peer.ReceivePacket().has_value());
    const std::string message = "Cannot find the contract kcx://x/IEventsScope.";
    auto result = HexBytes("01 00 00 00 00 00 00 00 01 01 00 00 00");
    // The third byte is overwritten with a size computed from the message length before the
    // message is appended, so the count always matches the text.
    result[2] = static_cast<std::uint8_t>(1 + 4 + 1 + message.size());
    result.push_back(static_cast<std::uint8_t>(message.size()));
    result.insert(result.end(), message.begin(), message.end());
    // Inserting at the front shifts every byte by one, so the byte patched above ends up at index
    // 3.
    result.insert(result.begin(), 0);  // end-flag of the response
    peer.SendPacket(2, raw::StreamPacketBytes(2, 1, 0, result));
    try {
        call.get();
        FAIL() << "no error";
    } catch (const RuntimeError& e) {
        EXPECT_EQ(e.GetCode(), 1);
        EXPECT_EQ(e.what(), message);
    }
}

// ---- stateful instances ----

class StatefulTableTest : public ::testing::Test {
protected:
    std::shared_ptr<Invoker> MakeInvoker(std::chrono::milliseconds lifetime) {
        // The lifetime is written into the config before MakeEndpoint, so the new endpoint's
        // invoker is made with it.
        pair.client->config->statefulInstanceLifetime = static_cast<std::uint64_t>(lifetime.count());
        return pair.client->MakeEndpoint()->GetInvoker();
    }
    EndpointPair pair;
    const types::Guid id = types::Guid::NewGuid();
};

TEST_F(StatefulTableTest, SavingAnIdTwiceKeepsTheFirst) {
    auto invoker = MakeInvoker(60000ms);
    EXPECT_FALSE(invoker->GetInstance(id).has_value());
    invoker->SaveInstance(id, std::make_shared<int>(1));
    try {
        // The duplicate save throws, and the first value stays stored.
        invoker->SaveInstance(id, std::make_shared<int>(2));
        FAIL() << "no error";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "The stateful object already exists.");
    }
    EXPECT_EQ(*std::any_cast<std::shared_ptr<int>>(invoker->GetInstance(id)), 1);
    invoker->RemoveInstance(id);
    EXPECT_FALSE(invoker->GetInstance(id).has_value());
    // Removing an absent id is a no-op rather than an error.
    invoker->RemoveInstance(id);  // nothing to remove
}

TEST_F(StatefulTableTest, InstancesExpireAfterTheirLifetimeAndUseRenewsIt) {
    auto invoker = MakeInvoker(1500ms);
    const auto other = types::Guid::NewGuid();
    invoker->SaveInstance(id, std::make_shared<int>(1));
    invoker->SaveInstance(other, std::make_shared<int>(2));
    // Keep `id` in use; leave `other` alone.
    const auto until = std::chrono::steady_clock::now() + 4500ms;
    // Trace: id is read every 500 ms for 4.5 s, well inside its 1.5 s lifetime each time, so it
    // survives. other is never touched and has expired by the end.
    while (std::chrono::steady_clock::now() < until) {
        EXPECT_TRUE(invoker->GetInstance(id).has_value());
        std::this_thread::sleep_for(500ms);
    }
    EXPECT_FALSE(invoker->GetInstance(other).has_value());
    EXPECT_TRUE(invoker->GetInstance(id).has_value());
}

TEST_F(StatefulTableTest, ARemovedIdSavedAgainIsNotExpiredByItsOldEntry) {
    auto invoker = MakeInvoker(3000ms);
    invoker->SaveInstance(id, std::make_shared<int>(1));
    // The removal leaves the old entry's 3 s deadline behind, and the re-saved id must not be
    // expired by it.
    invoker->RemoveInstance(id);
    std::this_thread::sleep_for(1500ms);
    invoker->SaveInstance(id, std::make_shared<int>(2));
    // The old entry is due at 3 s, the new one at 4.5 s; a sweep runs in between (every 2 s).
    std::this_thread::sleep_for(2700ms);
    ASSERT_TRUE(invoker->GetInstance(id).has_value());
    EXPECT_EQ(*std::any_cast<std::shared_ptr<int>>(invoker->GetInstance(id)), 2);
}

}  // namespace
}  // namespace kcx

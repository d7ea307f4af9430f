/*
 * Exercises RpcClient connecting over a Unix socket path in a temporary directory to an
 * EndpointPeer that accepts on that path. The fixture builds the client with a connector role and
 * a servant passed by address. Each test configures a channel factory and handshake, then starts
 * the client while the peer accepts on another thread. The tests cover start preconditions,
 * serving and calling contracts in both directions, handshake rejection and retry, the disconnect
 * handler, repeated Stop, a cancelled start, and nested endpoints reached through ConnectToPier.
 * Contracts registered on either side are served to the other.
 */
#include <kcx/rpc_client.h>

#include <gtest/gtest.h>

#include <future>
#include <thread>

#include <kcx/channel_role.h>
#include <kcx/contract_repository.h>
#include <kcx/detail/cancellation_object.h>
#include <kcx/endpoint.h>
#include <kcx/exceptions.h>
#include <kcx/rpc_config.h>
#include <kcx/servant.h>
#include <kcx/stream_interface.h>
#include <kcx/unix_transport.h>
#include "support/endpoint_peer.h"
#include "support/endpoint_test_contract.h"

namespace kcx {
namespace {

using namespace std::chrono_literals;
using endpoint_testing::EndpointPeer;
using endpoint_testing::ServedLog;
using endpoint_testing::TempDir;
using endpoint_testing::TestProxy;
using ScopeA = endpoint_testing::ScopeA;

class RpcClientTest : public ::testing::Test {
protected:
    RpcClientTest() {
        // The long stateful lifetime, 3600000, keeps expiry out of every test here.
        config->statefulInstanceLifetime = 3600000;
        client = std::make_shared<RpcClient>(config, UnixTransport::Make(path),
                                             std::make_shared<ConnectorChannelRole>(), &servant);
    }
    // The client holds the servant only by address, so the client is stopped and released before
    // the peer, and the servant is stopped last.
    ~RpcClientTest() override {
        client->Stop();
        client.reset();
        peer.reset();
        servant.Stop();
    }

    void Configure() {
        client->SetChannelFactory(std::make_shared<InsecureChannelFactory>());
        client->SetEndpointHandshake(std::make_shared<BasicEndpointHandshake>());
    }

    // Starts the client against the peer's next accept.
    std::shared_ptr<Endpoint> Connect(const EndpointPeer::Options& options = {}) {
        // Start blocks until the peer accepts and finishes the handshake, so Accept must run
        // concurrently. get rethrows any accept failure here.
        auto accepted = std::async(std::launch::async, [&] { return peer->Accept(options); });
        client->Start();
        return accepted.get();
    }

    TempDir dir;
    std::string path = dir.File("agent.sock");
    std::unique_ptr<EndpointPeer> peer = std::make_unique<EndpointPeer>(path);
    Servant servant{2};
    std::shared_ptr<RpcConfig> config = std::make_shared<RpcConfig>();
    std::shared_ptr<RpcClient> client;
    std::shared_ptr<ServedLog> log = std::make_shared<ServedLog>();
};

TEST_F(RpcClientTest, AFreshNodeServesOnlyIEndpoint) {
    EXPECT_TRUE(client->GetContractRepository()->Find("IEndpoint"));
    EXPECT_FALSE(client->GetContractRepository()->Find(ScopeA::kName));
    EXPECT_TRUE(client->GetEndpoints().empty());
    try {
        client->GetEndpoint();
        FAIL() << "no error";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "Cannot retrieve the endpoint. The client is not connected.");
    }
}

TEST_F(RpcClientTest, StartNeedsAFactoryAndAHandshake) {
    // The steps build on each other. The first Start fails for lack of a factory, and the second,
    // made after the factory is set, fails for lack of a handshake. ADD_FAILURE lets the loop go
    // on to the next step.
    const std::pair<std::function<void()>, const char*> steps[] = {
        {[] {}, "Cannot start the remote client. The channel factory is not set."},
        {[this] { client->SetChannelFactory(std::make_shared<InsecureChannelFactory>()); },
         "Cannot start the remote client. The endpoint handshake is not set."},
    };
    for (const auto& [prepare, text] : steps) {
        prepare();
        try {
            client->Start();
            ADD_FAILURE() << "no error";
        } catch (const std::logic_error& e) {
            EXPECT_STREQ(e.what(), text);
        }
    }
}

TEST_F(RpcClientTest, ServesItsContractsAndCallsThePeers) {
    Configure();
    RegisterTestScope<ScopeA>(*client->GetContractRepository(), Contract::Type::Stateless, log);
    RegisterTestScope<ScopeA>(*peer->Repository(), Contract::Type::Stateless, log);
    std::shared_ptr<StreamInterface> stream;
    constexpr auto writeTimeout = 1234u;
    // The handler runs during Start. It gets a reference to the stream, so the shared_ptr is given
    // a no-op deleter and never deletes a stream it does not own.
    client->SetStreamHandler([&](StreamInterface& s) {
        s.SetWriteTimeout(writeTimeout);
        stream = std::shared_ptr<StreamInterface>(&s, [](auto*) {});
    });
    const auto agent = Connect();
    ASSERT_TRUE(stream);
    // The handler's write time-out sticks, and the read time-out stays at 0.
    EXPECT_EQ(stream->GetReadTimeout(), 0u);
    EXPECT_EQ(stream->GetWriteTimeout(), writeTimeout);
    EXPECT_EQ(client->GetEndpoints().size(), 1u);

    EXPECT_EQ(TestProxy(agent, ScopeA::kName).Call<std::string>("Echo", std::string("to the node")), "to the node");
    EXPECT_EQ(TestProxy(client->GetEndpoint(), ScopeA::kName).Call<std::string>("Echo", std::string("to the agent")),
              "to the agent");
}

TEST_F(RpcClientTest, StartingARunningClientFailsAndKeepsTheConnection) {
    Configure();
    RegisterTestScope<ScopeA>(*client->GetContractRepository(), Contract::Type::Stateless, log);
    const auto agent = Connect();
    try {
        client->Start();
        FAIL() << "no error";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "Cannot start the remote client. The client is already running.");
    }
    EXPECT_EQ(TestProxy(agent, ScopeA::kName).Call<std::string>("Echo", std::string("still")), "still");
}

TEST_F(RpcClientTest, ANodeWithoutListenerFailsToStart) {
    Configure();
    // Releasing the peer removes the listener, so Start throws and no endpoint is left behind.
    peer.reset();  // nobody listens any more
    EXPECT_ANY_THROW(client->Start());
    EXPECT_THROW(client->GetEndpoint(), std::runtime_error);
}

TEST_F(RpcClientTest, ARejectedEndpointHandshakeLeavesTheClientStoppedAndRetryable) {
    Configure();
    EndpointPeer::Options rejecting;
    // The peer's handshake callback throws code 3, and the client's Start must rethrow it with the
    // same code and text.
    rejecting.callback = [](StreamInterface&, EndpointHandshakeContext&) { KCX_THROW(HandshakeError(3, "go away")); };
    auto refused = std::async(std::launch::async, [&] { EXPECT_THROW(peer->Accept(rejecting), HandshakeError); });
    try {
        client->Start();
        FAIL() << "no error";
    } catch (const HandshakeError& e) {
        EXPECT_EQ(e.GetCode(), 3);
        EXPECT_STREQ(e.what(), "go away");
    }
    refused.get();
    EXPECT_THROW(client->GetEndpoint(), std::runtime_error);

    EndpointPeer::Options tagged;
    tagged.tags = {{"agent", "fake"}};
    // The same client connects after the rejection. The peer's tags reach the client, while the
    // peer receives none.
    Connect(tagged);
    EXPECT_EQ(client->GetEndpoint()->GetPeerUserTags(), tagged.tags);
    EXPECT_TRUE(peer->ReceivedTags().empty());
}

TEST_F(RpcClientTest, APeerDisconnectEndsTheConnectionAndCallsTheHandlerOnce) {
    Configure();
    std::promise<void> called;
    std::atomic<int> calls{0};
    client->SetDisconnectHandler([&](boost::future<void> reason) {
        // get throws if the disconnect was not orderly. The counter lets the later Stop show that
        // the handler ran only once.
        reason.get();  // an orderly disconnect
        if (++calls == 1) {
            called.set_value();
        }
    });
    Connect();
    auto endpoint = client->GetEndpoint();
    peer->Stop();
    ASSERT_EQ(called.get_future().wait_for(10s), std::future_status::ready);
    EXPECT_THROW(client->GetEndpoint(), std::runtime_error);
    EXPECT_TRUE(client->GetEndpoints().empty());
    // The proxy is built while the endpoint is still held and then left as its only user, so the
    // call fails before sending.
    TestProxy proxy(endpoint, "kcx://x/IEventsScope");
    endpoint.reset();
    try {
        proxy.CallVoid("OnEvent");
        FAIL() << "no error";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "Cannot perform the remote call. The client is not connected.");
    }
    client->Stop();
    // The pause gives a second, wrongly repeated handler call time to show up in the count.
    std::this_thread::sleep_for(100ms);
    EXPECT_EQ(calls, 1);
}

TEST_F(RpcClientTest, StopDisconnectsOnceAndTwiceIsHarmless) {
    Configure();
    const auto agent = Connect();
    std::promise<bool> peerSaw;
    // A reason without an exception marks an orderly Disconnect seen by the peer.
    agent->SetDisconnectHandler([&](boost::future<void> reason) { peerSaw.set_value(!reason.has_exception()); });
    client->Stop();
    // The second Stop must be harmless: the peer's promise is set exactly once, or set_value would
    // throw.
    client->Stop();
    auto saw = peerSaw.get_future();
    ASSERT_EQ(saw.wait_for(10s), std::future_status::ready);
    EXPECT_TRUE(saw.get()) << "the peer received an orderly Disconnect";
    EXPECT_THROW(client->GetEndpoint(), std::runtime_error);
}

TEST_F(RpcClientTest, ACancelledStartFailsAndLeavesTheClientStopped) {
    Configure();
    auto cancellation = std::make_shared<CancellationFuture>();
    // Cancelled before Start begins, so Start aborts during the channel handshake. The peer's
    // resulting accept failure is swallowed.
    cancellation->Cancel();
    auto accepted = std::async(std::launch::async, [&] {
        try {
            peer->AcceptChannel(5s);
        } catch (const std::exception&) {
            // the client leaves during the channel handshake
        }
    });
    try {
        client->Start(cancellation);
        FAIL() << "no error";
    } catch (const OperationAbortError& e) {
        EXPECT_STREQ(e.what(), "Operation aborted");
    }
    accepted.get();
    EXPECT_THROW(client->GetEndpoint(), std::runtime_error);
}

TEST_F(RpcClientTest, APeerReachesANamedPierThroughIEndpoint) {
    Configure();
    RegisterTestScope<ScopeA>(*client->GetContractRepository(), Contract::Type::Stateless, log);
    const auto agent = Connect();
    // The node's pier name is empty: a request for it opens an endpoint over the stream.
    const auto nested = agent->ConnectToPier("", "gate");
    EXPECT_EQ(TestProxy(nested, ScopeA::kName).Call<std::string>("Echo", std::string("nested")), "nested");
    // The nested endpoint is counted among the client endpoint's virtual endpoints.
    EXPECT_EQ(client->GetEndpoint()->GetVirtualEndpoints().size(), 1u);
    try {
        agent->ConnectToPier("elsewhere", "gate");
        FAIL() << "no error";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "Pier 'elsewhere' is not found");
    }
    // The failed request for an unknown pier adds no virtual endpoint.
    EXPECT_EQ(agent->GetVirtualEndpoints().size(), 1u);
}

TEST_F(RpcClientTest, NestedEndpointsEndWithTheirConnection) {
    Configure();
    RegisterTestScope<ScopeA>(*client->GetContractRepository(), Contract::Type::Stateless, log);
    std::promise<void> ended;
    client->SetDisconnectHandler([&](boost::future<void>) { ended.set_value(); });
    const auto agent = Connect();
    const auto nested = agent->ConnectToPier("", "gate");
    EXPECT_EQ(TestProxy(nested, ScopeA::kName).Call<std::string>("Echo", std::string("x")), "x");
    // The peer drops the connection; the node's I/O thread must not wait on its nested endpoint.
    agent->GetChannel()->GetStream()->Close();
    // The disconnect handler firing within 10 s shows the nested endpoint did not hold up the end
    // of the connection.
    ASSERT_EQ(ended.get_future().wait_for(10s), std::future_status::ready);
    EXPECT_THROW(client->GetEndpoint(), std::runtime_error);
    EXPECT_TRUE(client->GetEndpoints().empty());
}

}  // namespace
}  // namespace kcx

/*
 * Exercises the fake agent against a real service-side client. Each fixture builds an RpcClient
 * that connects over the agent's socket and serves ScopeA, then starts the agent accepting. Each
 * test starts the client and waits for the connection. The tests cover event recording and
 * configured failures, typed and raw calls into the service's contracts, disconnection from either
 * side, and a refused handshake.
 */
#include "fake_management_agent/fake_management_agent.h"

#include <gtest/gtest.h>

#include <google/protobuf/timestamp.pb.h>

#include <future>

#include "kcx/channel_role.h"
#include "kcx/rpc_client.h"
#include "kcx/rpc_config.h"
#include "kcx/servant.h"
#include "kcx/unix_transport.h"
#include "support/endpoint_test_contract.h"

namespace velmora::testing {
namespace {

using namespace std::chrono_literals;
using ScopeA = kcx::endpoint_testing::ScopeA;

// The service's side as the service builds it: a connector with the insecure channel factory
// and the basic endpoint handshake, serving one contract.
class AgentTest : public ::testing::Test {
protected:
    // dir is declared before agent, so the socket file name exists when the agent is built. log is
    // used only in the body, after every member is initialized.
    explicit AgentTest(FakeManagementAgent::Options options = {}) : agent(dir.File("agent.sock"), std::move(options)) {
        client = std::make_shared<kcx::RpcClient>(std::make_shared<kcx::RpcConfig>(),
                                                  kcx::UnixTransport::Make(agent.GetSocketPath()),
                                                  std::make_shared<kcx::ConnectorChannelRole>(), &servant);
        client->SetChannelFactory(std::make_shared<kcx::InsecureChannelFactory>());
        client->SetEndpointHandshake(std::make_shared<kcx::BasicEndpointHandshake>());
        kcx::endpoint_testing::RegisterTestScope<ScopeA>(*client->GetContractRepository(),
                                                         kcx::Contract::Type::Stateless, log);
        // Accepting starts before any test calls client->Start, so the connection attempt finds a
        // listener.
        agent.StartAccepting();
    }
    // The client is stopped and released before the servant it was given is stopped.
    ~AgentTest() override {
        client->Stop();
        client.reset();
        servant.Stop();
    }

    // Sends a Timestamp with the given seconds through the events contract. The agent stores it as
    // serialized bytes that the test parses back.
    void OnEvent(std::int64_t seconds) {
        google::protobuf::Timestamp event;
        event.set_seconds(seconds);
        kcx::endpoint_testing::TestProxy events(client->GetEndpoint(), FakeManagementAgent::kDefaultEventsContract);
        events.CallVoid("OnEvent", static_cast<const google::protobuf::Message&>(event));
    }

    kcx::endpoint_testing::TempDir dir;
    FakeManagementAgent agent;
    kcx::Servant servant{2};
    std::shared_ptr<kcx::RpcClient> client;
    std::shared_ptr<kcx::endpoint_testing::ServedLog> log = std::make_shared<kcx::endpoint_testing::ServedLog>();
};

TEST_F(AgentTest, RecordsForwardedEventsAndAnswersAsConfigured) {
    client->Start();
    ASSERT_TRUE(agent.WaitForConnection());
    OnEvent(42);
    ASSERT_TRUE(agent.WaitForEvents(1));
    google::protobuf::Timestamp received;
    ASSERT_TRUE(received.ParseFromString(agent.GetEvents().at(0)));
    EXPECT_EQ(received.seconds(), 42);

    // From here on OnEvent fails with code 7. The call still reaches the agent and is recorded,
    // hence two events below.
    agent.SetEventFailure(7, "rejected");
    try {
        OnEvent(43);
        FAIL() << "no error";
    } catch (const kcx::RuntimeError& e) {
        EXPECT_EQ(e.GetCode(), 7);
        EXPECT_STREQ(e.what(), "rejected");
    }
    EXPECT_EQ(agent.GetEvents().size(), 2u);
}

TEST_F(AgentTest, CallsTheServicesContracts) {
    client->Start();
    ASSERT_TRUE(agent.WaitForConnection());
    EXPECT_EQ(agent.Call<std::string>(ScopeA::kName, "Echo", std::string("from the agent")), "from the agent");
    agent.CallVoid(ScopeA::kName, "Void");
    // Raw argument bytes: a String "hi".
    EXPECT_EQ(agent.CallRaw(ScopeA::kName, "Echo", {0x18, 0x02, 'h', 'i'}),
              (std::vector<std::uint8_t>{0x22, 0x18, 0x02, 'h', 'i', 0x2A}));
    // The service does not serve this contract, and the failure arrives as a RuntimeError with
    // code 1.
    try {
        agent.CallRaw("kcx://zandrel.com/OrluVelmora/IJobScope", "Find", {});
        FAIL() << "no error";
    } catch (const kcx::RuntimeError& e) {
        EXPECT_EQ(e.GetCode(), 1);
    }
}

// The agent ends the connection itself. The client's disconnect handler must fire, and afterwards
// the client has no endpoint.
TEST_F(AgentTest, SeesTheServiceStopAndEndsTheConnectionItself) {
    std::promise<void> serviceSawEnd;
    client->SetDisconnectHandler([&](boost::future<void>) { serviceSawEnd.set_value(); });
    client->Start();
    ASSERT_TRUE(agent.WaitForConnection());
    agent.Disconnect();
    EXPECT_EQ(serviceSawEnd.get_future().wait_for(10s), std::future_status::ready);
    EXPECT_THROW(client->GetEndpoint(), std::runtime_error);
}

// Stopping the client must reach the agent's onDisconnect callback.
TEST_F(AgentTest, NoticesTheServiceLeaving) {
    client->Start();
    ASSERT_TRUE(agent.WaitForConnection());
    client->Stop();
    EXPECT_TRUE(agent.WaitForServiceDisconnect());
}

class RejectingAgentTest : public AgentTest {
protected:
    RejectingAgentTest() : AgentTest(Rejecting()) {}
    static FakeManagementAgent::Options Rejecting() {
        FakeManagementAgent::Options options;
        options.rejectHandshake = std::make_pair(9, std::string("not now"));
        return options;
    }
};

// The client's Start sees the code and message the agent threw in its handshake callback. The
// agent records the same message as its accept error, and that error wakes WaitForConnection
// before its timeout.
TEST_F(RejectingAgentTest, RefusesTheEndpointHandshake) {
    try {
        client->Start();
        FAIL() << "no error";
    } catch (const kcx::HandshakeError& e) {
        EXPECT_EQ(e.GetCode(), 9);
        EXPECT_STREQ(e.what(), "not now");
    }
    EXPECT_FALSE(agent.WaitForConnection(5s));
    EXPECT_EQ(agent.GetAcceptError(), "not now");
}

}  // namespace
}  // namespace velmora::testing

// Event listener, events scope and performers against the fake backup agent's
// websocket "/events/ws".
#include <condition_variable>
#include <mutex>
#include <thread>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "agentclientlib/RestClient.h"
#include "agentclientlib/exc/RestExceptions.h"
#include "agentclientlib/scopes/events/RestEventPerformer.h"
#include "agentclientlib/scopes/events/RestEventsScope.h"
#include "support/FakeBackupAgent.h"
#include "support/RecordingLogWriter.h"

namespace events_test {
using namespace agentclientlib;
using namespace std::chrono_literals;
using agentclientlib::testing::CFakeBackupAgent;
using agentclientlib::testing::CRecordingLogWriter;
using agentclientlib::testing::WaitUntil;

namespace {

// Type name of the event the listener delivers when a connection's stream ends; the tests count it
// to show it arrives exactly once per ending and that filters apply to it.
const std::string kShutdown = "com.zandrel.Agent.SocketShutdown";

// Performer that records each event it receives. OnEvent runs on the listener thread while the
// test thread reads, so the record sits behind a mutex.
class CRecordingPerformer : public CRestEventPerformer {
public:
    // The filter is handed to the base class. The tests show that an empty filter receives every
    // type, while a named filter receives only that type.
    explicit CRecordingPerformer(const std::string& filter = "") : CRestEventPerformer(filter) {}

    void OnEvent(const CRestEvent::Ptr& event) override {
        {
            std::lock_guard lock(m_mutex);
            // The event is stored before the hook runs, and the lock is released first. A hook
            // that throws, drops the client or drops the last reference still leaves the event
            // counted, and it never runs with m_mutex held.
            m_events.push_back(event);
        }
        // onEvent is read without the lock, so it must be set before the performer is registered
        // and never changed afterwards.
        if (onEvent) onEvent(event);
    }

    // Returns a copy of the recorded types in arrival order, so the caller can inspect them while
    // new events keep arriving.
    std::vector<std::string> Types() const {
        std::lock_guard lock(m_mutex);
        std::vector<std::string> out;
        for (const auto& e : m_events) out.push_back(e->GetEventData().type);
        return out;
    }
    std::vector<CRestEvent::Ptr> Events() const {
        std::lock_guard lock(m_mutex);
        return m_events;
    }
    // Counts on a snapshot taken through Types, which takes the lock once.
    std::size_t Count(const std::string& type) const {
        const auto types = Types();
        return static_cast<std::size_t>(std::count(types.begin(), types.end(), type));
    }
    // Polls until at least n events of this type have arrived, or the timeout passes. n is
    // cumulative: waiting for a second marker means n is 2.
    bool WaitFor(const std::string& type, std::size_t n = 1, std::chrono::milliseconds timeout = 10s) const {
        return WaitUntil([&] { return Count(type) >= n; }, timeout);
    }

    // Runs on the listener thread; set before registering.
    std::function<void(const CRestEvent::Ptr&)> onEvent;

private:
    // Mutable so that the const readers can lock it.
    mutable std::mutex m_mutex;
    std::vector<CRestEvent::Ptr> m_events;
};

// Builds one event message in the shape the agent sends: a "type" string plus an "extraData"
// object. extraData defaults to an empty object, which is the minimum the listener accepts.
std::string Event(const std::string& type, const nlohmann::json& extra = nlohmann::json::object()) {
    return nlohmann::json{{"type", type}, {"extraData", extra}}.dump();
}

// Builds the exact text the client must write for a command; the tests compare it as a string. Key
// order, the null paramsPayloadStr and the unescaped token must therefore match byte for byte.
std::string Command(const std::string& token, const std::string& type) {
    return R"({"authToken":")" + token + R"(","cmdPayload":{"type":")" + type + R"(","paramsPayloadStr":null}})";
}

class EventsTest : public ::testing::Test {
protected:
    // Each test starts with a client that is already logged in against a fresh fake agent, so
    // Token() has a session to read.
    void SetUp() override { MakeClient(); }

    void MakeClient() {
        SRestConnectionInfo info;
        info.ownershipType = EOwnershipType::TOLVEX;
        info.clientId = CUuid::Generate();
        // The client receives the shared recording log, so the tests can check what it logged.
        client = std::make_unique<CRestClient>(info, agent.Port(), log);
        client->Login();
    }

    // Looks up the current session's token in the agent's state, keyed by the client's session id.
    // After another Login, it returns the new token.
    std::string Token() { return agent.State()["sessions"][client->GetSessionId()]["token"]; }

    // The first registration starts the listener and sends SubscribeAll; later ones only join the
    // registry.
    std::shared_ptr<CRecordingPerformer> Add(const std::string& filter = "") {
        auto performer = std::make_shared<CRecordingPerformer>(filter);
        client->GetEventsScope()->AddEventPerformer(performer);
        return performer;
    }

    // Counts every command the agent has received since it started, so n grows over the course of
    // a test.
    bool WaitForCommands(std::size_t n) {
        return WaitUntil([&] { return agent.WsCommands().size() >= n; });
    }

    // Every performer has seen this marker event, so everything sent before it was handled.
    void SendMarker(const std::vector<std::shared_ptr<CRecordingPerformer>>& performers) {
        // Markers are counted across the test, and each performer waits for that total. A
        // performer passed here must therefore have been registered before the test's first
        // marker.
        ++m_markers;
        ASSERT_EQ(agent.WsSend(Event("Marker")), 1);
        for (const auto& p : performers) ASSERT_TRUE(p->WaitFor("Marker", m_markers));
    }

    CFakeBackupAgent agent;
    std::shared_ptr<CRecordingLogWriter> log = std::make_shared<CRecordingLogWriter>();
    std::unique_ptr<CRestClient> client;
    std::size_t m_markers = 0;
};

// Only the first performer causes a SubscribeAll. The marker makes sure that a stray command for
// the second, filtered performer would already have arrived.
TEST_F(EventsTest, SubscribesWithTheFirstPerformerAndUnsubscribesWithTheLast) {
    // Read once up front; every command in this test carries this same token.
    const auto token = Token();
    auto first = Add();
    ASSERT_TRUE(WaitForCommands(1));
    auto second = Add("Some.Type");
    SendMarker({first});
    EXPECT_EQ(agent.WsCommands(), std::vector<std::string>{Command(token, "SubscribeAll")});

    // Unsubscribing clears the performer's link to its manager. Doing it again sends nothing,
    // because exactly one command follows.
    first->Unsubscribe();
    first->Unsubscribe();  // a second time does nothing
    EXPECT_FALSE(first->IsListenerManagerSet());
    // Dropping the last registered performer empties the registry, which sends UnsubscribeAll.
    second.reset();  // the destructor unsubscribes the last one
    ASSERT_TRUE(WaitForCommands(2));
    EXPECT_EQ(agent.WsCommands(),
              (std::vector<std::string>{Command(token, "SubscribeAll"), Command(token, "UnsubscribeAll")}));

    // A performer that left can come back under the same identifier.
    client->GetEventsScope()->AddEventPerformer(first);
    // Re-adding the unlinked performer to an empty registry subscribes again with the same session
    // token.
    ASSERT_TRUE(WaitForCommands(3));
    EXPECT_EQ(agent.WsCommands().back(), Command(token, "SubscribeAll"));

    // The websocket itself is opened without credentials: they travel in the commands.
    for (const auto& r : agent.Requests()) {
        // Only the websocket upgrade requests are checked; the other requests may carry the
        // header.
        if (r.path == "/events/ws") {
            EXPECT_FALSE(r.HasHeader("Authorization"));
        }
    }
}

// Adding a performer that is still linked to a manager throws. GetMessage holds only the cause,
// while what() also carries the context line.
TEST_F(EventsTest, AddingALinkedPerformerAgainFails) {
    auto performer = Add();
    try {
        client->GetEventsScope()->AddEventPerformer(performer);
        FAIL() << "accepted";
    } catch (const exc::CRestApiException& e) {
        EXPECT_EQ(e.GetMessage(), "Event performer is already set.");
        EXPECT_NE(std::string(e.what()).find("--tr:Failed to add event performer"), std::string::npos);
    }
    // One registry entry: the event arrives once.
    SendMarker({performer});
    // A count of 1 proves the rejected add left no second registry entry behind.
    EXPECT_EQ(performer->Count("Marker"), 1u);
}

TEST_F(EventsTest, EventsReachPerformersByFilter) {
    auto all = Add();
    auto onlyA = Add("A");
    auto onlyB = Add("B");
    // A null value in extraData is accepted and later reads back as an empty string.
    ASSERT_EQ(agent.WsSend(Event("A", {{"k", "v"}, {"n", nullptr}})), 1);
    ASSERT_EQ(agent.WsSend(Event("B")), 1);
    // No "type" at all: an event of the empty type, for the catch-all performers only.
    ASSERT_EQ(agent.WsSend(R"({"extraData":{},"other":1})"), 1);
    SendMarker({all});
    // Arrival order is kept, and the message without a type reaches only the catch-all performer,
    // as type "".
    EXPECT_EQ(all->Types(), (std::vector<std::string>{"A", "B", "", "Marker"}));
    EXPECT_EQ(onlyA->Types(), std::vector<std::string>{"A"});
    EXPECT_EQ(onlyB->Types(), std::vector<std::string>{"B"});

    const auto event = onlyA->Events().at(0);
    EXPECT_EQ(event->GetDataValue("k"), "v");
    // A JSON null reads as "", but an absent key throws, and the error names both the key and the
    // event's type.
    EXPECT_EQ(event->GetDataValue("n"), "");
    try {
        event->GetDataValue("missing");
        FAIL() << "no failure";
    } catch (const exc::CRestApiException& e) {
        EXPECT_EQ(e.GetMessage(), "Key [missing] is not found");
        EXPECT_NE(std::string(e.what()).find("--tr:Failed to get value of key [missing] for event [A]"),
                  std::string::npos);
    }
}

TEST_F(EventsTest, MessageOfSeveralFramesIsOneEvent) {
    auto performer = Add();
    // The text frame (opcode 1) is followed by continuation frames (opcode 0), with fin only on
    // the last. The split falls inside a key and a value, so the listener must join the frames
    // before parsing them as one message.
    ASSERT_EQ(agent.WsSendFrames(nlohmann::json::array({
                  {{"opcode", 1}, {"fin", false}, {"data", R"({"type":"Split",)"}},
                  {{"opcode", 0}, {"fin", false}, {"data", R"("extraData":{"k")"}},
                  {{"opcode", 0}, {"fin", true}, {"data", R"(:"v"}})"}},
              })),
              1);
    SendMarker({performer});
    ASSERT_EQ(performer->Types(), (std::vector<std::string>{"Split", "Marker"}));
    EXPECT_EQ(performer->Events()[0]->GetDataValue("k"), "v");
}

// A message that cannot be read is logged and skipped; the stream goes on.
TEST_F(EventsTest, MalformedMessagesAreSkipped) {
    // Each entry fails in its own way: not JSON, empty, not an object, extraData missing,
    // extraData null, a non-string value (a number or an object), or a non-string type.
    auto performer = Add();
    const std::vector<std::string> malformed = {"not json",
                                                "",
                                                "null",
                                                "[]",
                                                R"({"type":"X"})",
                                                R"({"type":"X","extraData":null})",
                                                R"({"type":"X","extraData":{"k":1}})",
                                                R"({"type":"X","extraData":{"k":{"a":"b"}}})",
                                                R"({"type":5,"extraData":{}})"};
    for (const auto& message : malformed) ASSERT_EQ(agent.WsSend(message), 1) << message;
    SendMarker({performer});
    EXPECT_EQ(performer->Types(), std::vector<std::string>{"Marker"});
    // One log record per rejected message, so the count equals the list's size (nine).
    EXPECT_EQ(log->Count("Skipped an event message that cannot be read."), malformed.size());
}

// A server-side close reaches every performer whose filter matches the shutdown type, and only
// those.
TEST_F(EventsTest, ServerClosingTheStreamDeliversTheShutdownEventOnce) {
    auto all = Add();
    auto other = Add("Other");
    auto shutdownOnly = Add(kShutdown);
    ASSERT_TRUE(WaitForCommands(1));
    ASSERT_EQ(agent.WsClose(), 1);
    ASSERT_TRUE(all->WaitFor(kShutdown));
    ASSERT_TRUE(shutdownOnly->WaitFor(kShutdown));
    // Gives a duplicate shutdown delivery time to show up before the counts are checked.
    std::this_thread::sleep_for(300ms);
    EXPECT_EQ(all->Count(kShutdown), 1u);
    EXPECT_EQ(shutdownOnly->Count(kShutdown), 1u);
    EXPECT_TRUE(other->Types().empty());
    const auto event = all->Events().back();
    // The shutdown event carries no data, so any key lookup throws.
    EXPECT_TRUE(event->GetDataValues().empty());
    EXPECT_THROW(event->GetDataValue("any"), exc::CRestApiException);
    // Destroying the client later delivers nothing more.
    client.reset();
    // The stream had already ended, so destroying the client adds no second shutdown event.
    EXPECT_EQ(all->Count(kShutdown), 1u);
}

// An abrupt drop, with no close handshake, is logged as an error but still ends in the shutdown
// event.
TEST_F(EventsTest, DroppedConnectionDeliversTheShutdownEvent) {
    auto performer = Add();
    ASSERT_TRUE(WaitForCommands(1));
    ASSERT_EQ(agent.WsDrop(), 1);
    EXPECT_TRUE(performer->WaitFor(kShutdown));
    EXPECT_TRUE(log->Contains("Socket listener thread ended with an error."));
}

TEST_F(EventsTest, DestroyingTheClientClosesTheStreamAndDeliversTheShutdownEvent) {
    auto performer = Add();
    ASSERT_TRUE(WaitForCommands(1));
    client.reset();
    // Delivered before the destructor returned.
    EXPECT_EQ(performer->Count(kShutdown), 1u);
    EXPECT_TRUE(WaitUntil([&] {
        for (const auto& e : agent.WsLog())
            if (e["event"] == "close-received") return true;
        return false;
    }));
    // Destruction unlinks the performer, so the later Unsubscribe has no manager to call.
    EXPECT_FALSE(performer->IsListenerManagerSet());
    performer->Unsubscribe();  // its manager is gone: nothing to do, nothing logged
}

TEST_F(EventsTest, StopAgainstAServerThatNeverAnswersTheCloseIsBounded) {
    auto performer = Add();
    ASSERT_TRUE(WaitForCommands(1));
    // From now on the agent ignores the close frame, so the client's stop has to give up waiting
    // on its own.
    agent.Config({{"ws_ignore_close", true}});
    const auto start = std::chrono::steady_clock::now();
    client.reset();
    const auto took = std::chrono::steady_clock::now() - start;
    // The destructor waits for the close answer for a bounded time: at least 4 s, and under 9 s in
    // total.
    EXPECT_LT(took, 9s);
    EXPECT_GE(took, 4s);
    EXPECT_EQ(performer->Count(kShutdown), 1u);
    EXPECT_TRUE(log->Contains("did not answer the close in time"));
}

// A reconnection is no end of the stream: no shutdown event, and the new connection
// subscribes with the token current at that time.
TEST_F(EventsTest, ReconnectResubscribesWithTheCurrentToken) {
    // A reconnect must not be mistaken for the end of the stream.
    auto performer = Add();
    ASSERT_TRUE(WaitForCommands(1));
    const auto firstToken = Token();
    client->Login();  // a new session and token
    const auto secondToken = Token();
    ASSERT_NE(firstToken, secondToken);
    // The new connection subscribes with the token from the second Login, not the one from the
    // first subscription.
    client->GetEventsScope()->ReconnectEventListener();
    ASSERT_TRUE(WaitForCommands(2));
    const auto commands = agent.WsCommands();
    EXPECT_EQ(commands[0], Command(firstToken, "SubscribeAll"));
    EXPECT_EQ(commands[1], Command(secondToken, "SubscribeAll"));
    const auto opened = agent.State()["ws_open"];
    // Only one websocket is open afterwards, so the old connection did not linger beside the new
    // one.
    EXPECT_EQ(opened.size(), 1u);
    SendMarker({performer});
    EXPECT_EQ(performer->Count(kShutdown), 0u);
    EXPECT_EQ(performer->Count("Marker"), 1u);
}

TEST_F(EventsTest, ReconnectWithoutPerformersConnectsButDoesNotSubscribe) {
    // With an empty registry, a reconnect opens the socket but has nothing to subscribe.
    client->GetEventsScope()->ReconnectEventListener();
    EXPECT_TRUE(WaitUntil([&] { return agent.State()["ws_open"].size() == 1; }));
    // Gives a stray subscribe command time to arrive before checking that none was sent.
    std::this_thread::sleep_for(200ms);
    EXPECT_TRUE(agent.WsCommands().empty());
}

// An event's texts pass the session's gate before any performer, log record or exception text
// sees them: a message that quotes the bearer token or the login secret shows neither. The
// keys stay as they came.
TEST_F(EventsTest, EventTextsPassTheSessionGate) {
    // The agent is given a login secret, and Login runs again so that the client's session knows
    // both the secret and the new token.
    const std::string secret = "L0gin-s3cr3t-0f-th3-ev3nts";
    agent.Config({{"secret", secret}});
    client->Login();
    const std::string token = Token();
    auto performer = std::make_shared<CRecordingPerformer>();
    // Throws only for types starting with "Boom"; rfind at position 0 is a prefix test.
    performer->onEvent = [](const CRestEvent::Ptr& event) {
        if (event->GetEventData().type.rfind("Boom", 0) == 0) throw std::runtime_error("performer failed");
    };
    client->GetEventsScope()->AddEventPerformer(performer);
    ASSERT_EQ(agent.WsSend(Event("Job " + token, {{"JobId", secret}, {"Username", "admin " + token}})), 1);
    SendMarker({performer});

    const auto event = performer->Events().at(0);
    // The token inside the type and inside values is replaced by "***", while keys such as JobId
    // stay as sent.
    EXPECT_EQ(event->GetEventData().type, "Job ***");
    EXPECT_EQ(event->GetDataValue("JobId"), "***");
    EXPECT_EQ(event->GetDataValue("Username"), "admin ***");
    try {
        event->GetDataValue("SessionId");
        FAIL() << "no failure";
    } catch (const exc::CRestApiException& e) {
        // The exception text quotes the masked type, not the raw one.
        EXPECT_NE(std::string(e.what()).find("--tr:Failed to get value of key [SessionId] for event [Job ***]"),
                  std::string::npos)
            << e.what();
    }

    // The performer's failure is logged with the secret already masked in the type.
    ASSERT_EQ(agent.WsSend(Event("Boom " + secret)), 1);
    EXPECT_TRUE(WaitUntil([&] { return log->Contains("Failed to spread event [Boom ***]"); }));
    // No log line, from any test step, contains the raw token or the secret.
    for (const std::string& line : log->Texts()) {
        EXPECT_EQ(line.find(token), std::string::npos) << line;
        EXPECT_EQ(line.find(secret), std::string::npos) << line;
    }
}

// A performer that fails ends the stream of that connection; the shutdown event follows.
TEST_F(EventsTest, FailingPerformerEndsTheStream) {
    // The failing performer throws on its first event; the error is logged, the connection closes,
    // and the watcher gets the shutdown event.
    auto failing = std::make_shared<CRecordingPerformer>("Boom");
    failing->onEvent = [](const CRestEvent::Ptr&) { throw std::runtime_error("performer failed"); };
    client->GetEventsScope()->AddEventPerformer(failing);
    auto watcher = Add(kShutdown);
    ASSERT_EQ(agent.WsSend(Event("Boom")), 1);
    EXPECT_TRUE(watcher->WaitFor(kShutdown));
    EXPECT_TRUE(log->Contains("Failed to spread event [Boom]"));
    // The agent sees the socket closed, so the failure ended the connection and did not merely
    // skip the event.
    EXPECT_TRUE(WaitUntil([&] { return agent.State()["ws_open"].empty(); }));
}

TEST_F(EventsTest, RegistrationAfterAFailedFirstConnectFailsCleanly) {
    // The agent answers the websocket upgrade with 404, so the first registration cannot connect.
    agent.Script({{"path", "/events/ws"}, {"status", 404}, {"body", "no"}});
    auto first = std::make_shared<CRecordingPerformer>();
    try {
        client->GetEventsScope()->AddEventPerformer(first);
        FAIL() << "accepted";
    } catch (const exc::CRestApiException& e) {
        // The first add reports the failed start, yet, as the reconnect below shows, the performer
        // stays registered.
        EXPECT_NE(std::string(e.what()).find("--tr:Failed to start REST event listener"), std::string::npos)
            << e.what();
    }
    auto second = std::make_shared<CRecordingPerformer>();
    try {
        client->GetEventsScope()->AddEventPerformer(second);
        FAIL() << "accepted";
    } catch (const exc::CRestApiException& e) {
        // Later adds fail fast without a connection, yet they also stay registered: the marker
        // below reaches second.
        EXPECT_EQ(e.GetMessage(), "The event listener is not connected.") << e.what();
    }
    // A reconnection connects and subscribes for the performer that stayed registered.
    client->GetEventsScope()->ReconnectEventListener();
    ASSERT_TRUE(WaitForCommands(1));
    EXPECT_EQ(agent.WsCommands()[0], Command(Token(), "SubscribeAll"));
    SendMarker({second});
}

// The service may drop its whole REST side from within an event handler: the listener
// thread must neither join itself nor touch freed memory.
TEST_F(EventsTest, ClientDestroyedOnItsListenerThread) {
    // Shared with the hook, which runs on the listener thread, so the test thread can wait for the
    // destruction.
    std::mutex mutex;
    std::condition_variable changed;
    bool destroyed = false;
    auto performer = std::make_shared<CRecordingPerformer>("Die");
    performer->onEvent = [&](const CRestEvent::Ptr&) {
        // Destroys the client from inside dispatch. The listener cannot join its own thread here,
        // so it must finish the stream on its own.
        client.reset();
        std::lock_guard lock(mutex);
        destroyed = true;
        changed.notify_all();
    };
    client->GetEventsScope()->AddEventPerformer(performer);
    ASSERT_TRUE(WaitForCommands(1));
    ASSERT_EQ(agent.WsSend(Event("Die")), 1);
    std::unique_lock lock(mutex);
    // Bounded wait, so a listener that deadlocks on itself fails the test instead of hanging.
    ASSERT_TRUE(changed.wait_for(lock, 15s, [&] { return destroyed; }));
    lock.unlock();
    // The detached listener ends once the close completes.
    EXPECT_TRUE(WaitUntil([&] { return agent.State()["ws_open"].empty(); }));
    // Gives the detached listener time to finish before the fixture and the agent are torn down.
    std::this_thread::sleep_for(200ms);
}

// The last reference to a performer dropped during its own dispatch: it unregisters on
// the listener thread without deadlocking on the registry.
TEST_F(EventsTest, PerformerReleasedOnTheListenerThread) {
    auto performer = std::make_shared<CRecordingPerformer>("Leave");
    // The weak pointer expires once holder is reset, which shows the registry does not keep the
    // performer alive.
    std::weak_ptr<CRecordingPerformer> weak = performer;
    std::shared_ptr<CRecordingPerformer> holder = performer;
    // holder is captured by reference, so the hook drops the last owning reference while it is
    // still being dispatched.
    performer->onEvent = [&holder](const CRestEvent::Ptr&) { holder.reset(); };
    client->GetEventsScope()->AddEventPerformer(performer);
    // Leaves holder as the sole owner.
    performer.reset();
    ASSERT_TRUE(WaitForCommands(1));
    ASSERT_EQ(agent.WsSend(Event("Leave")), 1);
    EXPECT_TRUE(WaitUntil([&] { return weak.expired(); }));
    ASSERT_TRUE(WaitForCommands(2));
    // The performer's destruction on the listener thread unregisters it, and because the registry
    // is now empty, UnsubscribeAll goes out.
    EXPECT_EQ(agent.WsCommands()[1], Command(Token(), "UnsubscribeAll"));
    // The stream is still alive.
    auto next = Add();
    // A new performer still receives events, which proves the stream survived the unregistration.
    SendMarker({next});
}

}  // namespace
}  // namespace events_test

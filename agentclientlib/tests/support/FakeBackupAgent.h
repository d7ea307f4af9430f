#pragma once

#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

namespace agentclientlib::testing {

// The fake backup agent (testing/fake_backup_agent/fake_backup_agent.py) as a child
// process on a free loopback port, with its control API.
class CFakeBackupAgent {
public:
    struct SRequest {
        std::string method;
        std::string target;  // raw, with the query
        std::string path;    // raw, without the query
        std::vector<std::pair<std::string, std::string>> headers;
        std::string body;  // exact bytes
        bool hasBody = false;

        // The first header of that name (case-insensitive); "" when absent.
        std::string Header(const std::string& name) const;
        bool HasHeader(const std::string& name) const;
    };

    // Starts the fake on a free port (or the given one) and waits until it listens.
    explicit CFakeBackupAgent(std::uint16_t port = 0);
    ~CFakeBackupAgent();
    CFakeBackupAgent(const CFakeBackupAgent&) = delete;
    CFakeBackupAgent& operator=(const CFakeBackupAgent&) = delete;

    std::uint16_t Port() const noexcept { return m_port; }
    bool Running() const noexcept { return m_pid > 0; }
    void Stop();
    // Stops and starts again on the same port: sessions and connections are gone.
    void Restart();

    // ---- control API ----
    std::vector<SRequest> Requests();
    // Recorded requests other than the websocket handshake.
    std::vector<SRequest> RestRequests();
    nlohmann::json WsLog();
    // Texts of the websocket messages the fake received, in order.
    std::vector<std::string> WsCommands();
    nlohmann::json State();
    void Clear();  // forget recorded requests and websocket messages
    void Reset();  // everything back to the start (sessions, owner, scripts, config)
    void Config(const nlohmann::json& settings);
    void SetOwner(const nlohmann::json& owner);
    // {"path": ..., "method"?: ..., "count"?: n, "status"?: s, "body"?: text,
    //  "hang"?: seconds, "drop"?: true}
    void Script(const nlohmann::json& rule);
    int DropConnections();
    int WsSend(const std::string& text);
    int WsSendFrames(const nlohmann::json& frames);
    int WsPing(const std::string& payload);
    int WsClose();
    int WsDrop();

    nlohmann::json Control(const std::string& method, const std::string& name, const nlohmann::json& body = nullptr);

private:
    void Launch(std::uint16_t port);

    pid_t m_pid = -1;
    int m_lifeline = -1;  // write end of the fake's standard input
    std::uint16_t m_port = 0;
    std::string m_secretDir;
};

// One fake for the whole test program, for fixtures that hold `CFakeBackupAgent& agent =
// SharedFakeBackupAgent();` instead of a fake of their own. Each call puts it back to its start
// state (sessions, owner, scripts, configuration, recordings) and drops the connections left
// over from the test before; a fake that a test stopped is started again, on its port. Every
// test then starts as with a fake of its own, without paying a Python start-up per test.
// Started on first use, stopped when the program ends. Not for tests of the websocket event
// stream: a stream closed at the end of one test can still be logged after the next one began.
CFakeBackupAgent& SharedFakeBackupAgent();

// Polls until the predicate holds (true) or the time-out passes (false).
bool WaitUntil(const std::function<bool()>& predicate, std::chrono::milliseconds timeout = std::chrono::seconds(10));

}  // namespace agentclientlib::testing

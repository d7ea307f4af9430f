/*
 * Runs the Python fake backup agent as a child process and drives it through its HTTP control
 * endpoints. Launch spawns python3 with standard output on a pipe and standard input on a lifeline
 * pipe, reads the "LISTENING <port>" line and stores that port. Control opens a new loopback
 * connection for each call, sends one HTTP/1.1 request to /_control/<name> and parses the JSON
 * reply; every control wrapper goes through it. Stop ends the child with SIGTERM, then SIGKILL,
 * and Restart launches again on the port the last Launch read.
 */
#include "support/FakeBackupAgent.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <filesystem>
#include <stdexcept>
#include <thread>

#include <boost/asio/connect.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>

// Handed to posix_spawn so the child inherits this process's environment, including
// VELMORA_SOURCE_DIR.
extern char** environ;

namespace agentclientlib::testing {

namespace {

std::string ScriptPath() {
    // In the fallback, the four parent_path calls strip the file name, then support, tests and
    // agentclientlib, leaving the source root.
    const char* source = std::getenv("VELMORA_SOURCE_DIR");
    // Fallback when run outside CTest: this file sits in agentclientlib/tests/support.
    const std::string root =
        source ? source
               : std::filesystem::path(__FILE__).parent_path().parent_path().parent_path().parent_path().string();
    return root + "/testing/fake_backup_agent/fake_backup_agent.py";
}

// Each char is cast to unsigned char before std::tolower, because passing a negative char, such as
// a byte above 0x7F, is undefined.
bool EqualsNoCase(const std::string& a, const std::string& b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}

// Decodes two hex digits per byte, e.g. "4142" gives "AB"; an odd trailing digit is ignored, and a
// pair starting with a non-hex character makes std::stoi throw.
std::string FromHex(const std::string& hex) {
    std::string out;
    out.reserve(hex.size() / 2);
    for (std::size_t i = 0; i + 1 < hex.size(); i += 2)
        out.push_back(static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16)));
    return out;
}

}  // namespace

// Returns the first match only; "" means absent or empty, so use HasHeader to tell those apart.
std::string CFakeBackupAgent::SRequest::Header(const std::string& name) const {
    for (const auto& [k, v] : headers)
        if (EqualsNoCase(k, name)) return v;
    return {};
}

bool CFakeBackupAgent::SRequest::HasHeader(const std::string& name) const {
    return std::any_of(headers.begin(), headers.end(), [&](const auto& h) { return EqualsNoCase(h.first, name); });
}

// mkdtemp fills in the XXXXXX in place; the directory exists before Launch passes it to the fake,
// and Restart reuses it.
CFakeBackupAgent::CFakeBackupAgent(std::uint16_t port) {
    char pattern[] = "/tmp/fake-agent-secrets-XXXXXX";
    if (!::mkdtemp(pattern)) throw std::runtime_error("mkdtemp failed");
    m_secretDir = pattern;
    Launch(port);
}

void CFakeBackupAgent::Launch(std::uint16_t port) {
    int fds[2];
    // Close-on-exec on both pipes keeps every end out of the child except the two dup2 copies; a
    // leaked lifeline write end would keep the child's stdin from ever reaching EOF.
    if (::pipe2(fds, O_CLOEXEC) != 0) throw std::runtime_error("pipe failed");
    // The fake's standard input: kept open by this process only, so the fake ends with
    // it even when a test dies without its destructors.
    int lifeline[2];
    if (::pipe2(lifeline, O_CLOEXEC) != 0) throw std::runtime_error("pipe failed");
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&actions, lifeline[0], STDIN_FILENO);
    const std::string script = ScriptPath();
    const std::string portText = std::to_string(port);
    std::vector<std::string> args = {"/usr/bin/python3",   script, "--port", portText, "--secret-dir", m_secretDir,
                                     "--exit-on-stdin-eof"};
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    // posix_spawn reports failure through its return value. The parent then closes its copies of
    // the child's ends so that a read sees EOF once the child exits.
    const int rc = ::posix_spawn(&m_pid, "/usr/bin/python3", &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(fds[1]);
    ::close(lifeline[0]);
    // On Restart the previous lifeline's write end is closed before it is replaced, so no
    // descriptor leaks.
    if (m_lifeline >= 0) ::close(m_lifeline);
    m_lifeline = lifeline[1];
    if (rc != 0) {
        ::close(fds[0]);
        throw std::runtime_error("Failed to start the fake backup agent");
    }
    // It prints "LISTENING <port>" once its socket is bound.
    std::string line;
    // Reads until a newline arrives or 30 s pass; the 200 ms poll lets the deadline be checked. A
    // read of 0 means the child closed its output.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (line.find('\n') == std::string::npos && std::chrono::steady_clock::now() < deadline) {
        pollfd p{fds[0], POLLIN, 0};
        if (::poll(&p, 1, 200) <= 0) continue;
        char buf[256];
        const ssize_t n = ::read(fds[0], buf, sizeof buf);
        if (n <= 0) break;
        line.append(buf, static_cast<std::size_t>(n));
    }
    ::close(fds[0]);
    // rfind at 0 is a prefix test. On failure Stop reaps the child before throwing. The port is
    // parsed after the 10 characters of "LISTENING ", e.g. "LISTENING 43127\n" gives 43127, so
    // m_port comes from the fake and not from the argument.
    if (line.rfind("LISTENING ", 0) != 0) {
        Stop();
        throw std::runtime_error("The fake backup agent did not start: " + line);
    }
    m_port = static_cast<std::uint16_t>(std::stoi(line.substr(10)));
}

// Waits up to 100 × 50 ms = 5 s for SIGTERM to work before SIGKILL. waitpid reaps the child, and
// m_pid = -1 makes Running false and a second Stop a no-op.
void CFakeBackupAgent::Stop() {
    if (m_pid <= 0) return;
    ::kill(m_pid, SIGTERM);
    for (int i = 0; i < 100; ++i) {
        if (::waitpid(m_pid, nullptr, WNOHANG) == m_pid) {
            m_pid = -1;
            return;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    ::kill(m_pid, SIGKILL);
    ::waitpid(m_pid, nullptr, 0);
    m_pid = -1;
}

// The child is stopped before its secret directory is removed; errors from the removal are
// ignored.
CFakeBackupAgent::~CFakeBackupAgent() {
    Stop();
    if (m_lifeline >= 0) ::close(m_lifeline);
    std::error_code ignored;
    std::filesystem::remove_all(m_secretDir, ignored);
}

// The port is copied first, so a port the fake chose on its first start is asked for again.
void CFakeBackupAgent::Restart() {
    const auto port = m_port;
    Stop();
    Launch(port);
}

nlohmann::json CFakeBackupAgent::Control(const std::string& method, const std::string& name,
                                         const nlohmann::json& body) {
    namespace beast = boost::beast;
    namespace http = boost::beast::http;
    // A fresh io_context and a "Connection: close" request per call; the 30 s expiry covers
    // connect, write and read.
    boost::asio::io_context ioc;
    beast::tcp_stream stream(ioc);
    stream.expires_after(std::chrono::seconds(30));
    stream.connect(boost::asio::ip::tcp::endpoint(boost::asio::ip::make_address("127.0.0.1"), m_port));
    http::request<http::string_body> req{http::string_to_verb(method), "/_control/" + name, 11};
    req.set(http::field::host, "127.0.0.1");
    req.set(http::field::connection, "close");
    // A body is sent only when it is not null; prepare_payload sets Content-Length.
    if (!body.is_null()) {
        req.set(http::field::content_type, "application/json");
        req.body() = body.dump();
        req.prepare_payload();
    }
    http::write(stream, req);
    beast::flat_buffer buffer;
    http::response<http::string_body> res;
    http::read(stream, buffer, res);
    if (res.result_int() != 200) throw std::runtime_error("control call " + name + " failed: " + res.body());
    return nlohmann::json::parse(res.body());
}

std::vector<CFakeBackupAgent::SRequest> CFakeBackupAgent::Requests() {
    std::vector<SRequest> out;
    // Request bodies arrive hex-encoded so that any bytes survive the JSON.
    for (const auto& r : Control("GET", "requests")) {
        SRequest req;
        req.method = r["method"];
        req.target = r["target"];
        req.path = r["path"];
        for (const auto& h : r["headers"]) req.headers.emplace_back(h[0], h[1]);
        req.body = FromHex(r["body_hex"]);
        req.hasBody = r["has_body"];
        out.push_back(std::move(req));
    }
    return out;
}

std::vector<CFakeBackupAgent::SRequest> CFakeBackupAgent::RestRequests() {
    auto all = Requests();
    // /events/ws is the websocket handshake path.
    std::erase_if(all, [](const SRequest& r) { return r.path == "/events/ws"; });
    return all;
}

nlohmann::json CFakeBackupAgent::WsLog() { return Control("GET", "ws-log"); }

std::vector<std::string> CFakeBackupAgent::WsCommands() {
    std::vector<std::string> out;
    for (const auto& e : WsLog())
        if (e["event"] == "text") out.push_back(e["text"]);
    return out;
}

nlohmann::json CFakeBackupAgent::State() { return Control("GET", "state"); }
void CFakeBackupAgent::Clear() { Control("POST", "clear"); }
void CFakeBackupAgent::Reset() { Control("POST", "reset"); }
void CFakeBackupAgent::Config(const nlohmann::json& settings) { Control("POST", "config", settings); }
void CFakeBackupAgent::SetOwner(const nlohmann::json& owner) { Control("POST", "owner", owner); }
void CFakeBackupAgent::Script(const nlohmann::json& rule) { Control("POST", "script", rule); }
// An empty object, not null, so the request carries the body "{}".
int CFakeBackupAgent::DropConnections() {
    return Control("POST", "drop-connections", nlohmann::json::object())["dropped"];
}
int CFakeBackupAgent::WsSend(const std::string& text) { return Control("POST", "ws/send", {{"text", text}})["sent"]; }
int CFakeBackupAgent::WsSendFrames(const nlohmann::json& frames) {
    return Control("POST", "ws/send", {{"frames", frames}})["sent"];
}
int CFakeBackupAgent::WsPing(const std::string& payload) {
    return Control("POST", "ws/send", {{"ping", payload}})["sent"];
}
int CFakeBackupAgent::WsClose() { return Control("POST", "ws/close", nlohmann::json::object())["closed"]; }
int CFakeBackupAgent::WsDrop() { return Control("POST", "ws/drop", nlohmann::json::object())["dropped"]; }

// A function-local static is built on the first call and destroyed at exit. Before each reuse it
// drops the websocket, then the other connections, then resets the state.
CFakeBackupAgent& SharedFakeBackupAgent() {
    static CFakeBackupAgent agent;
    if (!agent.Running()) {
        agent.Restart();
    } else {
        agent.WsDrop();
        agent.DropConnections();
        agent.Reset();
    }
    return agent;
}

// The predicate is checked before the deadline, so one that already holds returns true even with a
// zero timeout.
bool WaitUntil(const std::function<bool()>& predicate, std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        if (predicate()) return true;
        if (std::chrono::steady_clock::now() >= deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

}  // namespace agentclientlib::testing

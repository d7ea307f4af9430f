#pragma once

// End-to-end harness for the service program: the real binary, run against the fake backup
// agent on 127.0.0.1:10808 and an in-process management agent on a temporary Unix socket,
// in a network and mount namespace of the test's own (port 10808 and /var/log/quorlin of
// the machine stay untouched, and tests can run side by side).

#include <sys/types.h>

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "backup/common/Events.pb.h"
#include "kcx/resizable_buffer.h"

namespace kcx {
class AdvancedWriter;
class BasicChannel;
class ContractRepository;
class Endpoint;
class Servant;
class StreamServerInterface;
struct RpcConfig;
}  // namespace kcx

namespace velmora::service_testing {

using namespace std::chrono_literals;

// Moves the calling thread, and every process it starts afterwards, into a new network and
// mount namespace: loopback up, a fresh tmpfs over /var/log holding an empty "quorlin"
// directory. Returns "" on success, else why it could not be done.
std::string EnterPrivateNamespaces();

// Polls until the predicate holds (true) or the time passes (false).
bool WaitUntil(const std::function<bool()>& predicate, std::chrono::milliseconds timeout = 20s);

// The fake backup agent (testing/fake_backup_agent) on 127.0.0.1:10808, with its control API.
class BackupAgentProcess {
public:
    BackupAgentProcess();
    ~BackupAgentProcess();
    BackupAgentProcess(const BackupAgentProcess&) = delete;
    BackupAgentProcess& operator=(const BackupAgentProcess&) = delete;

    nlohmann::json Control(const std::string& method, const std::string& name, const nlohmann::json& body = nullptr);
    // Recorded requests: objects with "method", "path", "body", ... in arrival order.
    nlohmann::json Requests() { return Control("GET", "requests"); }
    nlohmann::json WsLog() { return Control("GET", "ws-log"); }
    nlohmann::json State() { return Control("GET", "state"); }
    void Script(const nlohmann::json& rule) { Control("POST", "script", rule); }
    // Sends a text message on every open event stream; returns how many got it.
    int WsSend(const std::string& text);
    int WsClose();
    // "METHOD path" of every request, in order.
    std::vector<std::string> RequestLines();
    std::size_t CountRequests(const std::string& method, const std::string& path);

private:
    pid_t pid_ = -1;
    std::string secretDir_;
};

// The management agent: listens on a Unix socket, accepts the service's connection (host
// side of the channel and endpoint handshakes), serves the events contract, records the
// events and calls the service's contracts.
class ManagementAgent {
public:
    struct CallResult {
        int code = 0;  // 0: success
        std::string message;
        kcx::ResizableBuffer payload;
    };

    explicit ManagementAgent(std::string socketPath);
    ~ManagementAgent();
    ManagementAgent(const ManagementAgent&) = delete;
    ManagementAgent& operator=(const ManagementAgent&) = delete;

    // Accepts one connection in the background; `beforeHandshake` runs once the service has
    // connected and before the handshakes let it go on.
    void StartAccepting(std::function<void()> beforeHandshake = {});
    bool WaitForConnection(std::chrono::milliseconds timeout = 30s);
    std::string AcceptError();

    std::vector<agent::DTO::Backup::Event> Events();
    bool WaitForEvents(std::size_t count, std::chrono::milliseconds timeout = 20s);
    // The instance ids under which the events arrived.
    std::vector<std::string> EventInstanceIds();
    // The next `count` OnEvent calls fail with this code and message.
    void FailEvents(int count, int code, std::string message);

    // Calls a method of a served contract; `writeArguments` may be empty.
    CallResult Call(const std::string& contract, const std::string& method,
                    const std::function<void(kcx::AdvancedWriter&)>& writeArguments = {});

    // Ends the connection from this side.
    void Drop();

    struct Recorder;

private:
    std::string path_;
    std::unique_ptr<kcx::Servant> servant_;
    std::shared_ptr<kcx::RpcConfig> config_;
    std::shared_ptr<kcx::ContractRepository> repository_;
    std::shared_ptr<kcx::StreamServerInterface> server_;
    std::shared_ptr<Recorder> recorder_;
    std::mutex mutex_;
    std::condition_variable connected_;
    bool done_ = false;
    std::string acceptError_;
    std::shared_ptr<kcx::BasicChannel> channel_;
    std::shared_ptr<kcx::Endpoint> endpoint_;
};

// The service program as a child process with exactly the given environment.
class ServiceProcess {
public:
    explicit ServiceProcess(const std::vector<std::string>& environment, const std::string& outputFile);
    ~ServiceProcess();
    ServiceProcess(const ServiceProcess&) = delete;
    ServiceProcess& operator=(const ServiceProcess&) = delete;

    // The exit code once the process has ended within the time; nullopt while it runs
    // (-signal when a signal ended it).
    std::optional<int> WaitForExit(std::chrono::milliseconds timeout);
    bool Running();
    pid_t Pid() const { return pid_; }

private:
    pid_t pid_ = -1;
    std::optional<int> exitCode_;
};

// The service binary of this build tree; empty when it was not built.
std::string ServiceBinary();
// The resident size (VmRSS) of a process in bytes; 0 when it cannot be read.
std::size_t ResidentBytes(pid_t pid);
std::string ReadServiceLog();
// Waits until the log holds every text, each after the one before.
bool WaitForLogSequence(const std::vector<std::string>& texts, std::chrono::milliseconds timeout = 20s);
bool LogHasSequence(const std::string& log, const std::vector<std::string>& texts);

// The contract URI of an interface name.
std::string ContractUri(const std::string& interfaceName);

// One test: private namespaces, the fake backup agent, a socket directory.
class ServiceTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    std::string SocketPath() const { return directory_ + "/management-agent.sock"; }
    // Environment with the socket variable set to SocketPath(), plus `extra`.
    std::vector<std::string> Environment(const std::vector<std::string>& extra = {}) const;
    ServiceProcess& StartService(const std::vector<std::string>& environment);
    // Management agent accepting, service started, connection made.
    void StartConnected(std::function<void()> beforeHandshake = {}, const std::vector<std::string>& extra = {});
    // Closes the event stream and expects a prompt, normal stop.
    void StopByEventStreamEnd();

    std::string directory_;
    std::unique_ptr<BackupAgentProcess> backupAgent_;
    std::unique_ptr<ManagementAgent> managementAgent_;
    std::unique_ptr<ServiceProcess> service_;
};

}  // namespace velmora::service_testing

/*
 * Runs the service end to end inside private network and mount namespaces, against a fake backup
 * agent started as a Python process on port 10808 and a management agent that listens on a Unix
 * socket. ServiceTest::SetUp enters the namespaces, or skips the test, then makes a scratch
 * directory and starts the fake agent. StartConnected starts the management agent accepting,
 * spawns the service and waits for its connection. The management agent serves the events contract
 * through RecordingEventsScope objects that share one Recorder, and it calls the service's
 * contracts by name through ContractProxy. Its accept thread publishes the endpoint under mutex_,
 * and WaitForConnection, Call and Drop read it there. TearDown stops the service first, may save
 * its log, then destroys the management agent and the fake agent and removes the directory.
 */
#include "support/service_harness.h"

#include <fcntl.h>
#include <net/if.h>
#include <poll.h>
#include <sched.h>
#include <signal.h>
#include <spawn.h>
#include <sys/ioctl.h>
#include <sys/mount.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <future>
#include <sstream>
#include <stdexcept>
#include <thread>

#include <boost/asio/connect.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>

#include "communication/contracts/contract_methods.h"
#include "communication/contracts/marshalling.h"
#include "kcx/advanced_serialization.h"
#include "kcx/basic_channel.h"
#include "kcx/basic_channel_handshake.h"
#include "kcx/channel_role.h"
#include "kcx/contract_repository.h"
#include "kcx/crypto_transform.h"
#include "kcx/endpoint.h"
#include "kcx/endpoint_handshake.h"
#include "kcx/exceptions.h"
#include "kcx/local_object.h"
#include "kcx/remote_invoke.h"
#include "kcx/remote_object.h"
#include "kcx/rpc_config.h"
#include "kcx/servant.h"
#include "kcx/stream_interface.h"
#include "kcx/transport_interface.h"
#include "kcx/types/guid.h"
#include "kcx/unix_transport.h"

// The fake backup agent is spawned with the test program's whole environment; the service gets
// only the list it is given.
extern char** environ;

namespace velmora::service_testing {

namespace {

// The service log sits on the tmpfs that EnterPrivateNamespaces mounts on /var/log, so it starts
// empty each time the namespaces are entered.
constexpr const char* kLogPath = "/var/log/quorlin/velmora.log";

// Reads errno when called, so it has to follow the failing call directly, before anything else can
// change errno.
std::string Errno(const std::string& what) { return what + ": " + std::strerror(errno); }

// False when the file cannot be opened or the write fails.
bool WriteFile(const std::string& path, const std::string& text) {
    std::ofstream out(path);
    out << text;
    return static_cast<bool>(out);
}

// VELMORA_SOURCE_DIR wins; otherwise the source root is four levels up from this file's
// compile-time path: support, tests, velmora, root.
std::string SourceDir() {
    const char* source = std::getenv("VELMORA_SOURCE_DIR");
    return source ? source
                  : std::filesystem::path(__FILE__).parent_path().parent_path().parent_path().parent_path().string();
}

}  // namespace

// Returns an empty string on success, else the failed step. Root unshares the network and mount
// namespaces directly; anyone else first needs a user namespace in which they are mapped to root,
// which lets them mount and bring up the loopback interface.
std::string EnterPrivateNamespaces() {
    if (::geteuid() == 0) {
        if (::unshare(CLONE_NEWNET | CLONE_NEWNS) != 0) {
            return Errno("unshare");
        }
    } else {
        const uid_t uid = ::geteuid();
        const gid_t gid = ::getegid();
        if (::unshare(CLONE_NEWUSER | CLONE_NEWNET | CLONE_NEWNS) != 0) {
            return Errno("unshare (user namespace)");
        }
        // An unprivileged process must deny setgroups before the kernel lets it write gid_map.
        WriteFile("/proc/self/setgroups", "deny");
        // Maps only the caller's ids to 0 inside the namespace, in the form "inside outside
        // count": uid 1000 gives "0 1000 1".
        if (!WriteFile("/proc/self/uid_map", "0 " + std::to_string(uid) + " 1") ||
            !WriteFile("/proc/self/gid_map", "0 " + std::to_string(gid) + " 1")) {
            return "cannot map the user into the new user namespace";
        }
    }
    // Mounts made from here on stay in this namespace.
    if (::mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) {
        return Errno("mount --make-rprivate /");
    }
    // A tmpfs over /var/log hides the host's logs and gives kLogPath a writable, empty directory
    // that lives only as long as the namespace.
    if (::mount("tmpfs", "/var/log", "tmpfs", 0, "mode=0755") != 0) {
        return Errno("mount tmpfs /var/log");
    }
    // mkdir fails if the directory already exists, but the tmpfs mounted just above is always
    // empty.
    if (::mkdir("/var/log/quorlin", 0755) != 0) {
        return Errno("mkdir /var/log/quorlin");
    }
    // A new network namespace has only a loopback interface, and it starts down; without this step
    // nothing could reach the fake agent on 127.0.0.1.
    const int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        return Errno("socket");
    }
    ifreq request{};
    std::strncpy(request.ifr_name, "lo", IFNAMSIZ - 1);
    // Reads the current flags and adds IFF_UP to them, so the other flags are kept; the set call
    // runs only if the read succeeded.
    bool up = ::ioctl(fd, SIOCGIFFLAGS, &request) == 0;
    request.ifr_flags |= IFF_UP;
    up = up && ::ioctl(fd, SIOCSIFFLAGS, &request) == 0;
    // The error text is taken before close, so close cannot change errno first.
    const std::string error = up ? "" : Errno("loopback up");
    ::close(fd);
    return error;
}

// Checks the predicate at least once, even with a zero timeout, then every 50 ms until it holds
// (true) or the deadline has passed (false). A 120 ms timeout gives checks at about 0, 50, 100 and
// 150 ms.
bool WaitUntil(const std::function<bool()>& predicate, std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        if (predicate()) {
            return true;
        }
        if (std::chrono::steady_clock::now() >= deadline) {
            return false;
        }
        std::this_thread::sleep_for(50ms);
    }
}

// ---- the fake backup agent ----

BackupAgentProcess::BackupAgentProcess() {
    // The fake agent gets its own secrets directory; the destructor removes it.
    char pattern[] = "/tmp/velmora-service-secrets-XXXXXX";
    if (!::mkdtemp(pattern)) {
        throw std::runtime_error(Errno("mkdtemp"));
    }
    secretDir_ = pattern;
    int fds[2];
    // O_CLOEXEC keeps both ends out of the child except the dup2'd stdout. Closing the parent's
    // write end after spawning makes read return 0 if the child exits.
    if (::pipe2(fds, O_CLOEXEC) != 0) {
        throw std::runtime_error(Errno("pipe"));
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
    // Control() connects to the same fixed port; the private network namespace entered in SetUp
    // keeps it apart from the host's ports.
    std::vector<std::string> args = {
        "/usr/bin/python3", SourceDir() + "/testing/fake_backup_agent/fake_backup_agent.py",
        "--port",           "10808",
        "--secret-dir",     secretDir_};
    std::vector<char*> argv;
    for (auto& arg : args) {
        argv.push_back(arg.data());
    }
    argv.push_back(nullptr);
    // argv[0] doubles as the program path; posix_spawn does not search PATH, so the path is
    // absolute.
    const int rc = ::posix_spawn(&pid_, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(fds[1]);
    if (rc != 0) {
        ::close(fds[0]);
        throw std::runtime_error("cannot start the fake backup agent");
    }
    // Waits up to 30 s for the child's first line, polling every 200 ms; a closed pipe ends the
    // wait early. The agent counts as started only if its output starts with "LISTENING ".
    std::string line;
    const auto deadline = std::chrono::steady_clock::now() + 30s;
    while (line.find('\n') == std::string::npos && std::chrono::steady_clock::now() < deadline) {
        pollfd p{fds[0], POLLIN, 0};
        if (::poll(&p, 1, 200) <= 0) {
            continue;
        }
        char buffer[256];
        const ssize_t n = ::read(fds[0], buffer, sizeof buffer);
        if (n <= 0) {
            break;
        }
        line.append(buffer, static_cast<std::size_t>(n));
    }
    ::close(fds[0]);
    // rfind from position 0 can match only at the start, so this is a prefix test.
    if (line.rfind("LISTENING ", 0) != 0) {
        throw std::runtime_error("the fake backup agent did not start: " + line);
    }
}

// SIGTERM first, with 5 s to exit, then SIGKILL and a blocking wait, so the child is always
// reaped.
BackupAgentProcess::~BackupAgentProcess() {
    if (pid_ > 0) {
        ::kill(pid_, SIGTERM);
        if (!WaitUntil([this] { return ::waitpid(pid_, nullptr, WNOHANG) == pid_; }, 5s)) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, nullptr, 0);
        }
    }
    std::error_code ignored;
    // Errors are ignored because a destructor must not throw.
    std::filesystem::remove_all(secretDir_, ignored);
}

// Sends one HTTP/1.1 request on a new connection to a "/_control/" path of the fake agent; a null
// body sends no body at all. The 30 s expiry covers connect, write and read. Any status but 200
// throws with the response body, and a body that is not JSON makes parse throw.
nlohmann::json BackupAgentProcess::Control(const std::string& method, const std::string& name,
                                           const nlohmann::json& body) {
    namespace beast = boost::beast;
    namespace http = boost::beast::http;
    boost::asio::io_context context;
    beast::tcp_stream stream(context);
    stream.expires_after(30s);
    stream.connect(boost::asio::ip::tcp::endpoint(boost::asio::ip::make_address("127.0.0.1"), 10808));
    // 11 is HTTP/1.1 in Beast's version numbering.
    http::request<http::string_body> request{http::string_to_verb(method), "/_control/" + name, 11};
    request.set(http::field::host, "127.0.0.1");
    // Connection: close has the agent end the connection after its answer; each call uses a new
    // stream.
    request.set(http::field::connection, "close");
    if (!body.is_null()) {
        request.set(http::field::content_type, "application/json");
        request.body() = body.dump();
        request.prepare_payload();
    }
    http::write(stream, request);
    beast::flat_buffer buffer;
    http::response<http::string_body> response;
    http::read(stream, buffer, response);
    if (response.result_int() != 200) {
        throw std::runtime_error("control call " + name + " failed: " + response.body());
    }
    return nlohmann::json::parse(response.body());
}

// Returns the "sent" field of the answer; get<int> throws if the field is missing or not a number.
int BackupAgentProcess::WsSend(const std::string& text) {
    return Control("POST", "ws/send", {{"text", text}})["sent"].get<int>();
}

// StopByEventStreamEnd expects this count to be exactly 1.
int BackupAgentProcess::WsClose() { return Control("POST", "ws/close", nlohmann::json::object())["closed"].get<int>(); }

// Each recorded request as "METHOD path", in the order Requests() gives them.
std::vector<std::string> BackupAgentProcess::RequestLines() {
    std::vector<std::string> lines;
    for (const auto& request : Requests()) {
        lines.push_back(request["method"].get<std::string>() + " " + request["path"].get<std::string>());
    }
    return lines;
}

std::size_t BackupAgentProcess::CountRequests(const std::string& method, const std::string& path) {
    std::size_t count = 0;
    for (const auto& request : Requests()) {
        // Each bool adds 0 or 1; a JSON value equals a std::string only when it holds that same
        // string.
        count += request["method"] == method && request["path"] == path;
    }
    return count;
}

// ---- the management agent ----

// The events contract as the management agent serves it.
class IEventsScope : public kcx::LocalObject {
public:
    explicit IEventsScope(const kcx::types::Guid& id) : kcx::LocalObject(id) {}
    static std::string ContractName() { return ContractUri("IEventsScope"); }
    // Binds the name "OnEvent" to a handler that reads one Event and passes it to OnEvent; the
    // writer is unused because the method returns nothing.
    static void FillMethodTable(kcx::MethodTable<IEventsScope>& table) {
        table.emplace("OnEvent", [](IEventsScope* self, kcx::AdvancedReader& reader, kcx::AdvancedWriter&) {
            self->OnEvent(communication::contracts::Marshal<agent::DTO::Backup::Event>::Read(reader));
        });
    }
    virtual void OnEvent(const agent::DTO::Backup::Event& event) = 0;
};

// Shared by the ManagementAgent and every RecordingEventsScope the repository creates; all fields
// are guarded by mutex, and changed is signalled on each new event.
struct ManagementAgent::Recorder {
    std::mutex mutex;
    std::condition_variable changed;
    std::vector<agent::DTO::Backup::Event> events;
    std::vector<std::string> instanceIds;
    // Counts down once per event; while it is positive, OnEvent throws failureCode and
    // failureMessage back to the service.
    int failuresLeft = 0;
    int failureCode = 0;
    std::string failureMessage;
};

namespace {

class RecordingEventsScope : public IEventsScope {
public:
    // Each instance records its id when it is built, so a test can see every proxy the service
    // created.
    RecordingEventsScope(const kcx::types::Guid& id, std::shared_ptr<ManagementAgent::Recorder> recorder)
        : IEventsScope(id),
          recorder_(std::move(recorder)) {
        const std::lock_guard lock(recorder_->mutex);
        recorder_->instanceIds.push_back(kcx::types::ToString(id));
    }
    // The event is recorded and waiters are woken before any injected failure is thrown, so a
    // failed delivery still shows in Events().
    void OnEvent(const agent::DTO::Backup::Event& event) override {
        std::unique_lock lock(recorder_->mutex);
        recorder_->events.push_back(event);
        recorder_->changed.notify_all();
        if (recorder_->failuresLeft > 0) {
            --recorder_->failuresLeft;
            throw kcx::RuntimeError(recorder_->failureCode, recorder_->failureMessage);
        }
    }

private:
    std::shared_ptr<ManagementAgent::Recorder> recorder_;
};

// A minimal remote object: a contract name and a 30 s timeout are all a call needs, so any of the
// service's contracts can be called by name.
class ContractProxy : public kcx::RemoteObject {
public:
    ContractProxy(const std::shared_ptr<kcx::Endpoint>& endpoint, std::string contract)
        : kcx::RemoteObject(endpoint),
          contract_(std::move(contract)) {}
    std::string_view GetContractName() const override { return contract_; }
    std::chrono::milliseconds GetTimeout() const override { return 30000ms; }

private:
    std::string contract_;
};

}  // namespace

ManagementAgent::ManagementAgent(std::string socketPath)
    : path_(std::move(socketPath)),
      servant_(std::make_unique<kcx::Servant>(2)),
      config_(std::make_shared<kcx::RpcConfig>()),
      repository_(std::make_shared<kcx::ContractRepository>()),
      recorder_(std::make_shared<Recorder>()) {
    // Stateful, so that every proxy the service makes shows up with its instance id.
    repository_->Register<RecordingEventsScope, IEventsScope>(
        kcx::Contract::Type::Stateful, [recorder = recorder_](const kcx::types::Guid& id) {
            return std::make_shared<RecordingEventsScope>(id, recorder);
        });
    // The server exists from here on, but no connection is taken until StartAccepting.
    server_ = kcx::UnixTransport(path_).CreateServer(servant_.get());
}

// Drops the connection, stops listening so that a pending accept completes, then waits up to 5 s
// for the accept thread to report. The servant stops only after that, because the detached thread
// still uses this object.
ManagementAgent::~ManagementAgent() {
    Drop();
    if (server_ && server_->IsListening()) {
        server_->StopListen();
    }
    {
        // An accept still pending completes (with an error) once listening stops.
        std::unique_lock lock(mutex_);
        connected_.wait_for(lock, 5s, [this] { return done_; });
    }
    servant_->Stop();
    endpoint_.reset();
    channel_.reset();
}

// Accepts one connection per call. A detached thread runs the hook, the basic channel handshake as
// host and the endpoint handshake as server with no encryption, then starts an endpoint on the
// shared contract repository. Either way it sets done_ and wakes waiters. On failure endpoint_
// stays null and the text is kept for AcceptError.
void ManagementAgent::StartAccepting(std::function<void()> beforeHandshake) {
    server_->AcceptAsync(
        [this, hook = std::move(beforeHandshake)](boost::future<std::shared_ptr<kcx::StreamInterface>> result) {
            // The handshakes block: run them off the servant's I/O thread.
            std::thread([this, hook, result = std::move(result)]() mutable {
                std::string error;
                try {
                    std::shared_ptr<kcx::StreamInterface> stream = result.get();
                    // The hook runs after the accept and before any handshake, so a test can step
                    // in while the service waits on the handshake.
                    if (hook) {
                        hook();
                    }
                    stream->SetReadTimeout(10000);
                    stream->SetWriteTimeout(10000);
                    const kcx::HostChannelRole role;
                    const kcx::ChannelInfo info = kcx::BasicChannelHandshake().Perform(*stream, &role);
                    auto channel = std::make_shared<kcx::BasicChannel>(stream, info);
                    kcx::CryptoTransform transform(kcx::CryptoTransform::Algorithm::None, {}, {});
                    kcx::UserTagMap localTags;
                    kcx::UserTagMap remoteTags;
                    kcx::EndpointHandshakeContextPrivate context{&channel->GetChannelInfo(), &localTags, &remoteTags,
                                                                 &transform};
                    kcx::BasicEndpointHandshake().PerformServer(channel, context, {});
                    // The 10 s limits guard the blocking handshakes; the read timeout is set back
                    // to 0 after them, while the write timeout stays at 10 s.
                    channel->GetStream()->SetReadTimeout(0);
                    auto endpoint = std::make_shared<kcx::Endpoint>(config_, channel, nullptr, repository_);
                    endpoint->SetPeerUserTags(remoteTags);
                    endpoint->Start();
                    // endpoint_ and channel_ are published together under mutex_, because Call,
                    // Drop and WaitForConnection read them from other threads.
                    const std::lock_guard lock(mutex_);
                    channel_ = channel;
                    endpoint_ = endpoint;
                } catch (const std::exception& e) {
                    error = e.what();
                }
                const std::lock_guard lock(mutex_);
                acceptError_ = error;
                done_ = true;
                connected_.notify_all();
            }).detach();
        });
}

// True only if the accept thread finished in time and produced an endpoint; a failed handshake
// returns false at once, not after the timeout.
bool ManagementAgent::WaitForConnection(std::chrono::milliseconds timeout) {
    std::unique_lock lock(mutex_);
    return connected_.wait_for(lock, timeout, [this] { return done_; }) && endpoint_ != nullptr;
}

std::string ManagementAgent::AcceptError() {
    const std::lock_guard lock(mutex_);
    return acceptError_;
}

std::vector<agent::DTO::Backup::Event> ManagementAgent::Events() {
    const std::lock_guard lock(recorder_->mutex);
    return recorder_->events;
}

std::vector<std::string> ManagementAgent::EventInstanceIds() {
    const std::lock_guard lock(recorder_->mutex);
    return recorder_->instanceIds;
}

// Waits for at least count events in total since the start, not count new ones since this call.
bool ManagementAgent::WaitForEvents(std::size_t count, std::chrono::milliseconds timeout) {
    std::unique_lock lock(recorder_->mutex);
    return recorder_->changed.wait_for(lock, timeout, [&] { return recorder_->events.size() >= count; });
}

// The next count deliveries fail with this code and message; a count of 0 stops the failures.
void ManagementAgent::FailEvents(int count, int code, std::string message) {
    const std::lock_guard lock(recorder_->mutex);
    recorder_->failuresLeft = count;
    recorder_->failureCode = code;
    recorder_->failureMessage = std::move(message);
}

// Copies the endpoint under the lock and calls without holding it. A kcx::RuntimeError from the
// service becomes code and message with an empty payload; other exceptions propagate to the test.
ManagementAgent::CallResult ManagementAgent::Call(const std::string& contract, const std::string& method,
                                                  const std::function<void(kcx::AdvancedWriter&)>& writeArguments) {
    std::shared_ptr<kcx::Endpoint> endpoint;
    {
        const std::lock_guard lock(mutex_);
        endpoint = endpoint_;
    }
    if (!endpoint) {
        throw std::runtime_error("the service is not connected");
    }
    ContractProxy proxy(endpoint, contract);
    const std::shared_ptr<kcx::Invoker> invoker = kcx::detail::LockInvoker(proxy);
    kcx::ResizableBuffer arguments(0, kcx::detail::kArgumentHeadRoom);
    // A null writer sends no arguments, for methods without parameters.
    if (writeArguments) {
        kcx::AdvancedWriter writer(arguments, invoker);
        writeArguments(writer);
    }
    CallResult result;
    try {
        result.payload = kcx::detail::CallRemote(proxy, *invoker, method, false, false, std::move(arguments));
    } catch (const kcx::RuntimeError& e) {
        result.code = e.GetCode();
        result.message = e.what();
    }
    return result;
}

// Stops the endpoint, then the channel and its stream if still open; neither pointer is reset, so
// the destructor still releases them.
void ManagementAgent::Drop() {
    std::shared_ptr<kcx::Endpoint> endpoint;
    std::shared_ptr<kcx::BasicChannel> channel;
    {
        const std::lock_guard lock(mutex_);
        endpoint = endpoint_;
        channel = channel_;
    }
    if (endpoint) {
        endpoint->Stop();
    }
    if (channel && channel->GetStream()->IsOpened()) {
        channel->Stop();
        channel->GetStream()->Close();
    }
}

// ---- the service process ----

ServiceProcess::ServiceProcess(const std::vector<std::string>& environment, const std::string& outputFile) {
    // SetUp has already skipped the test if this is empty.
    const std::string binary = ServiceBinary();
    std::vector<std::string> envCopy = environment;
    // A sanitizer run of the tests checks the service too, with the same settings.
    for (const char* name : {"ASAN_OPTIONS", "UBSAN_OPTIONS", "TSAN_OPTIONS", "LSAN_OPTIONS"}) {
        // Only these four are inherited; everything else comes from the given list, so the service
        // sees no other variable of the test's environment.
        if (const char* value = std::getenv(name)) {
            envCopy.push_back(std::string(name) + "=" + value);
        }
    }
    std::vector<char*> envp;
    for (auto& entry : envCopy) {
        envp.push_back(entry.data());
    }
    envp.push_back(nullptr);
    std::string program = binary;
    char* argv[] = {program.data(), nullptr};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // Output is appended, with stderr joined to stdout, so starting the service again in one test
    // keeps the earlier output in the same file.
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, outputFile.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
    posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
    // posix_spawn passes envp to execve unchanged: names with a final blank survive.
    const int rc = ::posix_spawn(&pid_, binary.c_str(), &actions, nullptr, argv, envp.data());
    posix_spawn_file_actions_destroy(&actions);
    // posix_spawn returns its error code instead of setting errno, hence strerror(rc).
    if (rc != 0) {
        throw std::runtime_error("cannot start the service: " + std::string(std::strerror(rc)));
    }
}

// Only a service that Running has not yet reaped is killed, with SIGKILL and no grace period.
ServiceProcess::~ServiceProcess() {
    if (pid_ > 0 && !exitCode_) {
        ::kill(pid_, SIGKILL);
        ::waitpid(pid_, nullptr, 0);
    }
}

// The cached exit code if the service exited within the timeout, otherwise nullopt.
std::optional<int> ServiceProcess::WaitForExit(std::chrono::milliseconds timeout) {
    WaitUntil([this] { return !Running(); }, timeout);
    return exitCode_;
}

bool ServiceProcess::Running() {
    if (exitCode_) {
        return false;
    }
    int status = 0;
    if (::waitpid(pid_, &status, WNOHANG) == pid_) {
        // The exit status for a normal exit, else the negated signal number: SIGKILL gives -9.
        exitCode_ = WIFEXITED(status) ? WEXITSTATUS(status) : -WTERMSIG(status);
        return false;
    }
    return true;
}

// ---- helpers ----

std::size_t ResidentBytes(pid_t pid) {
    // VmRSS is given in kB of 1024 bytes, so "VmRSS:   2048 kB" gives 2097152; the result is 0 if
    // the process or the line is missing.
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("VmRSS:", 0) == 0) {
            std::istringstream fields(line.substr(6));
            std::size_t kib = 0;
            fields >> kib;
            return kib * 1024;
        }
    }
    return 0;
}

std::string ServiceBinary() {
    // The program is built beside the test programs of its component.
    std::error_code error;
    const auto self = std::filesystem::read_symlink("/proc/self/exe", error);
    std::string path = error ? std::string() : (self.parent_path() / "velmora").string();
    // Falls back to VELMORA_BINARY_DIR/velmora/velmora when no executable sits beside this test
    // program; an empty result means neither exists.
    if (path.empty() || ::access(path.c_str(), X_OK) != 0) {
        const char* binaryDir = std::getenv("VELMORA_BINARY_DIR");
        path = binaryDir ? std::string(binaryDir) + "/velmora/velmora" : std::string();
    }
    return !path.empty() && ::access(path.c_str(), X_OK) == 0 ? path : std::string();
}

// Empty if the log does not exist yet.
std::string ReadServiceLog() {
    std::ifstream in(kLogPath);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Each text must occur after the end of the one before it, so matches cannot overlap: log "abc"
// matches {"ab", "c"} but not {"ab", "b"}.
bool LogHasSequence(const std::string& log, const std::vector<std::string>& texts) {
    std::size_t position = 0;
    for (const auto& text : texts) {
        position = log.find(text, position);
        if (position == std::string::npos) {
            return false;
        }
        position += text.size();
    }
    return true;
}

// Rereads the whole log on every 50 ms check.
bool WaitForLogSequence(const std::vector<std::string>& texts, std::chrono::milliseconds timeout) {
    return WaitUntil([&] { return LogHasSequence(ReadServiceLog(), texts); }, timeout);
}

std::string ContractUri(const std::string& interfaceName) {
    return communication::contracts::MakeContractUri(interfaceName);
}

// ---- the fixture ----

void ServiceTest::SetUp() {
    // Skips rather than fails where the program or the namespaces are missing. The namespaces are
    // entered before the fake agent starts, so the agent runs inside them.
    if (ServiceBinary().empty()) {
        GTEST_SKIP() << "the service program was not built";
    }
    const std::string error = EnterPrivateNamespaces();
    if (!error.empty()) {
        GTEST_SKIP() << "no private network and mount namespace: " << error;
    }
    char pattern[] = "/tmp/velmora-service-XXXXXX";
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    directory_ = pattern;
    backupAgent_ = std::make_unique<BackupAgentProcess>();
}

void ServiceTest::TearDown() {
    // The service is stopped first, so the log saved below is final before the agents go.
    service_.reset();
    // For a look at what the service did: VELMORA_KEEP_SERVICE_LOG=<directory>.
    if (const char* keep = std::getenv("VELMORA_KEEP_SERVICE_LOG"); keep && !directory_.empty()) {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        std::string name = std::string(info->test_suite_name()) + "." + info->name();
        // Parameterised test names contain '/', which would otherwise be read as a directory.
        std::replace(name.begin(), name.end(), '/', '_');
        std::ofstream(std::string(keep) + "/" + name + ".log") << ReadServiceLog();
    }
    managementAgent_.reset();
    backupAgent_.reset();
    if (!directory_.empty()) {
        std::error_code ignored;
        std::filesystem::remove_all(directory_, ignored);
    }
}

std::vector<std::string> ServiceTest::Environment(const std::vector<std::string>& extra) const {
    // Points the service at the management agent's socket; this list, plus any sanitizer settings,
    // is the service's whole environment.
    std::vector<std::string> environment = {"QUORLIN_ADAPTER_SOCKET_PATH=" + SocketPath()};
    environment.insert(environment.end(), extra.begin(), extra.end());
    return environment;
}

ServiceProcess& ServiceTest::StartService(const std::vector<std::string>& environment) {
    service_ = std::make_unique<ServiceProcess>(environment, directory_ + "/service.out");
    return *service_;
}

void ServiceTest::StartConnected(std::function<void()> beforeHandshake, const std::vector<std::string>& extra) {
    managementAgent_ = std::make_unique<ManagementAgent>(SocketPath());
    // The agent is listening and accepting before the service starts, so the service finds a
    // listener from its first attempt.
    managementAgent_->StartAccepting(std::move(beforeHandshake));
    StartService(Environment(extra));
    // On failure, shows both the accept error and the service log.
    ASSERT_TRUE(managementAgent_->WaitForConnection()) << managementAgent_->AcceptError() << "\n" << ReadServiceLog();
}

void ServiceTest::StopByEventStreamEnd() {
    // Asserts that closing the event stream reached exactly one client, and that the service then
    // exits with 0 within 20 s.
    ASSERT_EQ(backupAgent_->WsClose(), 1);
    const auto exitCode = service_->WaitForExit(20s);
    ASSERT_TRUE(exitCode.has_value()) << "the service did not stop\n" << ReadServiceLog();
    EXPECT_EQ(*exitCode, 0) << ReadServiceLog();
}

}  // namespace velmora::service_testing

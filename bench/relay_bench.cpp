// An event relayed from the backup agent to the management agent, against its floor.
//
// The figure: a websocket server in this process writes one event frame to the service's
// event listener (its REST client's events scope, as the service subscribes it), which reads
// it, converts it and calls OnEvent of the fake management agent over the Unix socket, as
// the service forwards an event; the time runs until the management agent has the event.
// The floor: the same frame written by the same server, read by a bare websocket client of
// the HTTP layer and its bytes forwarded over a socketpair, until they are read at the far
// end. Reported: latency median and 99th percentile of both, each event sent when the relay
// is idle (the previous event's answer is back at the service), and events per second of
// both under a steady stream, where the events follow each other without waiting.

#include <openssl/evp.h>
#include <openssl/sha.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <string_view>
#include <system_error>
#include <thread>
#include <vector>

#include <benchmark/benchmark.h>

#include "agentclientlib/RestClient.h"
#include "agentclientlib/scopes/events/RestEventsScope.h"
#include "backup_client/backup_log_writer.h"
#include "backup_client/events.h"
#include "communication/agent_client.h"
#include "communication/contracts/contract_scopes.h"
#include "communication/events/event_handler.h"
#include "fake_management_agent/fake_management_agent.h"
#include "http/WebSocketClient.h"
#include "kcx/rpc_client.h"
#include "support/http_responder.h"
#include "support/refusing_scopes.h"
#include "support/side_by_side.h"
#include "support/unix_socket_pair.h"

namespace {

using namespace std::chrono_literals;

// A job-created event as the backup agent sends it.
constexpr std::string_view kEventText =
    R"({"type":"com.zandrel.Agent.BackupJobCreated","extraData":)"
    R"({"JobId":"{0F8FAD5B-D9CB-469F-A165-70867728950E}","Username":"alice","CreationTimeUtcSeconds":"1700000000"}})";

constexpr int kStreamEvents = 2000;

std::string TextFrame(std::string_view payload) {
    std::string frame(1, '\x81');
    if (payload.size() < 126) {
        frame += static_cast<char>(payload.size());
    } else {
        frame += static_cast<char>(126);
        frame += static_cast<char>(payload.size() >> 8);
        frame += static_cast<char>(payload.size() & 0xFF);
    }
    frame += payload;
    return frame;
}

// The Sec-WebSocket-Accept value for a client's key.
std::string AcceptKey(const std::string& key) {
    const std::string joined = key + "258EAFA5-E914-47DA-95CA-C5AB0DC85B11";
    unsigned char digest[SHA_DIGEST_LENGTH];
    SHA1(reinterpret_cast<const unsigned char*>(joined.data()), joined.size(), digest);
    unsigned char encoded[4 * ((SHA_DIGEST_LENGTH + 2) / 3) + 1];
    const int length = EVP_EncodeBlock(encoded, digest, SHA_DIGEST_LENGTH);
    return std::string(reinterpret_cast<const char*>(encoded), static_cast<std::size_t>(length));
}

// A websocket server on 127.0.0.1: answers the handshake of each connection (numbered from 0
// in the order of their handshakes) and writes the frames it is given; what the clients send
// is read and dropped.
class WebSocketServer {
public:
    WebSocketServer() : server_([this](int fd) { Serve(fd); }) {}

    std::uint16_t Port() const { return server_.Port(); }

    // Waits until connection `index` has passed its handshake and sent something (the
    // service subscribes at once).
    void WaitForClient(std::size_t index) {
        std::unique_lock lock(mutex_);
        if (!changed_.wait_for(lock, 20s, [&] { return heard_.size() > index && heard_[index]; })) {
            throw std::runtime_error("no websocket client");
        }
    }

    void Send(std::size_t index, std::string_view bytes) {
        int fd = -1;
        {
            std::lock_guard lock(mutex_);
            fd = connections_.at(index);
        }
        if (!velmora::bench::SendAll(fd, bytes)) {
            throw std::runtime_error("the websocket client went away");
        }
    }

private:
    void Serve(int fd) {
        std::string request;
        char buffer[4096];
        while (request.find("\r\n\r\n") == std::string::npos) {
            const ssize_t n = ::recv(fd, buffer, sizeof(buffer), 0);
            if (n <= 0) {
                return;
            }
            request.append(buffer, static_cast<std::size_t>(n));
        }
        const std::string field = "Sec-WebSocket-Key: ";
        const auto at = request.find(field);
        if (at == std::string::npos) {
            return;
        }
        const auto end = request.find("\r\n", at);
        const std::string key = request.substr(at + field.size(), end - at - field.size());
        if (!velmora::bench::SendAll(fd,
                                     "HTTP/1.1 101 Switching Protocols\r\nUpgrade: websocket\r\n"
                                     "Connection: Upgrade\r\nSec-WebSocket-Accept: " +
                                         AcceptKey(key) + "\r\n\r\n")) {
            return;
        }
        std::size_t index = 0;
        {
            std::lock_guard lock(mutex_);
            index = connections_.size();
            connections_.push_back(fd);
            heard_.push_back(false);
        }
        for (;;) {
            const ssize_t n = ::recv(fd, buffer, sizeof(buffer), 0);
            if (n < 0 && errno == EINTR) {
                continue;
            }
            if (n <= 0) {
                return;
            }
            std::lock_guard lock(mutex_);
            if (!heard_[index]) {
                heard_[index] = true;
                changed_.notify_all();
            }
        }
    }

    std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<int> connections_;
    std::vector<bool> heard_;
    // Last: its threads stop before the rest goes.
    velmora::bench::LoopbackServer server_;
};

// The floor's client: a bare websocket client whose messages go over a socketpair, read at
// its far end.
class ForwardingClient {
public:
    explicit ForwardingClient(std::uint16_t port) {
        int fds[2];
        if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, fds) != 0) {
            throw std::system_error(errno, std::generic_category(), "socketpair");
        }
        near_ = fds[0];
        far_ = fds[1];
        client_ = agentclientlib::internal::http::CWebSocketClient::Connect("127.0.0.1", port, "/events/ws");
        client_->Send("{}");  // heard by the server: the connection is up
        reader_ = std::thread([this] {
            client_->Run([this](std::string&& message) {
                if (!velmora::bench::SendAll(near_, message)) {
                    throw std::runtime_error("the far end went away");
                }
            });
        });
    }
    ~ForwardingClient() {
        client_->Abort();
        reader_.join();
        ::close(near_);
        ::close(far_);
    }

    // Reads `count` bytes at the far end.
    void Receive(std::size_t count) {
        std::vector<char> in(count);
        std::size_t got = 0;
        while (got < count) {
            const ssize_t n = ::read(far_, in.data() + got, count - got);
            if (n < 0 && errno == EINTR) {
                continue;
            }
            if (n <= 0) {
                throw std::runtime_error("the socketpair ended");
            }
            got += static_cast<std::size_t>(n);
        }
    }

private:
    int near_ = -1;
    int far_ = -1;
    std::shared_ptr<agentclientlib::internal::http::CWebSocketClient> client_;
    std::thread reader_;
};

// The service's side: its event listener on a REST client, forwarding every event to the
// management agent as the service does, on the listener's thread.
struct RelayRig {
    WebSocketServer server;
    kcx::testing::TempDir directory;
    std::unique_ptr<velmora::testing::FakeManagementAgent> agent;
    std::unique_ptr<velmora::communication::AgentClient> service;
    std::unique_ptr<agentclientlib::CRestClient> client;
    // Registered by weak reference: the rig keeps it, as the service does.
    std::shared_ptr<velmora::backup_client::RestEventProcessor> processor;
    std::unique_ptr<ForwardingClient> bare;
    std::size_t relayed = 0;
    // Events whose OnEvent call has returned on the listener's thread.
    std::mutex answeredMutex;
    std::condition_variable answeredChanged;
    std::size_t answered = 0;

    RelayRig() {
        const std::string path = directory.File("agent.sock");
        agent = std::make_unique<velmora::testing::FakeManagementAgent>(path);
        agent->StartAccepting();
        ::setenv("QUORLIN_ADAPTER_SOCKET_PATH", path.c_str(), 1);
        service = std::make_unique<velmora::communication::AgentClient>();
        velmora::communication::contracts::RegisterContractScopes(*service->GetRpcClient()->GetContractRepository(),
                                                                  velmora::contracts_testing::MakeRefusingScopes());
        service->Start();
        if (!agent->WaitForConnection()) {
            throw std::runtime_error("no connection: " + agent->GetAcceptError());
        }
        agentclientlib::SRestConnectionInfo connection;
        connection.clientId = agentclientlib::CUuid("{00112233-4455-6677-8899-aabbccddeeff}");
        client = std::make_unique<agentclientlib::CRestClient>(
            connection, server.Port(), std::make_shared<velmora::backup_client::BackupLogWriter>());
        auto* endpointOwner = service.get();
        processor = std::make_shared<velmora::backup_client::RestEventProcessor>(
            [this, endpointOwner](const agent::DTO::Backup::Event& event) {
                struct Count {
                    RelayRig* rig;
                    ~Count() {
                        {
                            std::lock_guard lock(rig->answeredMutex);
                            ++rig->answered;
                        }
                        rig->answeredChanged.notify_all();
                    }
                } count{this};
                velmora::communication::contracts::IEventHandler proxy(endpointOwner->GetEndpoint());
                proxy.OnEvent(event);
            });
        client->GetEventsScope()->AddEventPerformer(processor);
        server.WaitForClient(0);
        bare = std::make_unique<ForwardingClient>(server.Port());
        server.WaitForClient(1);
    }

    ~RelayRig() {
        bare.reset();
        client.reset();
        processor.reset();
        agent->Drop();
        service.reset();
        agent.reset();
    }

    void Relay(std::string_view frame, int count) {
        for (int i = 0; i < count; ++i) {
            server.Send(0, frame);
        }
        relayed += static_cast<std::size_t>(count);
        if (!agent->WaitForEvents(relayed)) {
            throw std::runtime_error("the event did not arrive");
        }
    }

    // Waits until the listener has the answer of every event relayed so far.
    void WaitIdle() {
        std::unique_lock lock(answeredMutex);
        if (!answeredChanged.wait_for(lock, 20s, [&] { return answered >= relayed; })) {
            throw std::runtime_error("the relayed events were not answered");
        }
    }

    void Forward(std::string_view frame, int count) {
        for (int i = 0; i < count; ++i) {
            server.Send(1, frame);
        }
        bare->Receive(kEventText.size() * static_cast<std::size_t>(count));
    }
};

void BM_EventRelay(benchmark::State& state) {
    RelayRig rig;
    const std::string frame = TextFrame(kEventText);
    rig.Relay(frame, 1);
    rig.Forward(frame, 1);
    rig.WaitIdle();
    velmora::bench::SideBySide(
        state, [&] { rig.Relay(frame, 1); }, [&] { rig.Forward(frame, 1); }, [&] { rig.WaitIdle(); });

    // A steady stream: the frames written back to back on a thread of their own.
    auto rate = [&](auto&& write, auto&& wait) {
        const auto start = std::chrono::steady_clock::now();
        std::thread writer([&] {
            for (int i = 0; i < kStreamEvents; ++i) {
                write();
            }
        });
        wait();
        writer.join();
        const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
        return kStreamEvents / elapsed.count();
    };
    state.counters["events_per_s"] = rate([&] { rig.server.Send(0, frame); },
                                          [&] {
                                              rig.relayed += kStreamEvents;
                                              if (!rig.agent->WaitForEvents(rig.relayed, 60s)) {
                                                  throw std::runtime_error("the events did not arrive");
                                              }
                                          });
    rig.WaitIdle();
    state.counters["floor_events_per_s"] =
        rate([&] { rig.server.Send(1, frame); }, [&] { rig.bare->Receive(kEventText.size() * kStreamEvents); });
}
BENCHMARK(BM_EventRelay)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();

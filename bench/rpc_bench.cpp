// A contract call through the real framework against the bare socket round trip.
//
// The service side is the service's own management-agent client (RPC client, servant with
// its executor pool, channel and endpoint over a Unix socket, both handshakes done) serving
// IJobScope.Find, whose object answers with the GUID it was given. The caller is the fake
// management agent on the host side of the same connection, as in production. The floor
// sends the bytes of one call (both directions) back and forth on a bare socketpair, between
// two threads of the same process.

#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include <benchmark/benchmark.h>

#include "communication/agent_client.h"
#include "communication/contracts/contract_scopes.h"
#include "fake_management_agent/fake_management_agent.h"
#include "kcx/rpc_client.h"
#include "support/refusing_scopes.h"
#include "support/side_by_side.h"
#include "support/unix_socket_pair.h"

namespace {

using velmora::bench::SideBySide;

// The bytes one call of Find puts on the socket, counted on the wire: the Invoke packet and
// the answer stream's read request towards the service, the read response with the result
// towards the caller.
constexpr std::size_t kRequestBytes = 126 + 46;
constexpr std::size_t kAnswerBytes = 72;

class EchoJobScope : public velmora::contracts_testing::RefusingJobScope {
public:
    std::optional<::common::Guid> Find(::common::Guid jobId) override { return jobId; }
};

// The service's connection to the management agent, made once for the whole program.
struct RpcRig {
    kcx::testing::TempDir directory;
    std::unique_ptr<velmora::testing::FakeManagementAgent> agent;
    std::unique_ptr<velmora::communication::AgentClient> service;
    std::string uri = velmora::communication::contracts::IJobScope::ContractName();

    RpcRig() {
        const std::string path = directory.File("agent.sock");
        agent = std::make_unique<velmora::testing::FakeManagementAgent>(path);
        agent->StartAccepting();
        ::setenv("QUORLIN_ADAPTER_SOCKET_PATH", path.c_str(), 1);
        service = std::make_unique<velmora::communication::AgentClient>();
        auto scopes = velmora::contracts_testing::MakeRefusingScopes();
        scopes.job = std::make_shared<EchoJobScope>();
        velmora::communication::contracts::RegisterContractScopes(*service->GetRpcClient()->GetContractRepository(),
                                                                  scopes);
        service->Start();
        if (!agent->WaitForConnection()) {
            throw std::runtime_error("no connection: " + agent->GetAcceptError());
        }
    }

    kcx::types::Guid Call(const kcx::types::Guid& id) { return agent->Call<kcx::types::Guid>(uri, "Find", id); }
};

// Made on first use and shared by the benchmarks of every thread count; main() ends it.
std::unique_ptr<RpcRig> rig;
std::once_flag rigMade;

RpcRig& Rig() {
    std::call_once(rigMade, [] { rig = std::make_unique<RpcRig>(); });
    return *rig;
}

void WriteAll(int fd, const std::uint8_t* data, std::size_t size) {
    while (size > 0) {
        const ssize_t n = ::write(fd, data, size);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            throw std::system_error(errno, std::generic_category(), "write");
        }
        data += n;
        size -= static_cast<std::size_t>(n);
    }
}

bool ReadAll(int fd, std::uint8_t* data, std::size_t size) {
    while (size > 0) {
        const ssize_t n = ::read(fd, data, size);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            return false;
        }
        data += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

// The floor: a socketpair whose far end, on a thread of its own, answers each request.
class BareRoundTrip {
public:
    BareRoundTrip() : request_(kRequestBytes, 0x11), answer_(kAnswerBytes, 0x22) {
        int fds[2];
        if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, fds) != 0) {
            throw std::system_error(errno, std::generic_category(), "socketpair");
        }
        near_ = fds[0];
        far_ = fds[1];
        echo_ = std::thread([this] {
            std::vector<std::uint8_t> in(kRequestBytes);
            while (ReadAll(far_, in.data(), in.size())) {
                WriteAll(far_, answer_.data(), answer_.size());
            }
        });
    }
    ~BareRoundTrip() {
        ::shutdown(near_, SHUT_RDWR);
        echo_.join();
        ::close(near_);
        ::close(far_);
    }

    void Call() {
        WriteAll(near_, request_.data(), request_.size());
        std::vector<std::uint8_t> in(kAnswerBytes);
        if (!ReadAll(near_, in.data(), in.size())) {
            throw std::runtime_error("the echo thread ended");
        }
    }

private:
    std::vector<std::uint8_t> request_;
    std::vector<std::uint8_t> answer_;
    int near_ = -1;
    int far_ = -1;
    std::thread echo_;
};

void BM_RpcRoundTrip(benchmark::State& state) {
    RpcRig& rig = Rig();
    BareRoundTrip bare;
    const auto id = kcx::types::Guid::Parse("00112233-4455-6677-8899-aabbccddeeff");
    SideBySide(
        state,
        [&] {
            if (rig.Call(id) != id) {
                throw std::runtime_error("wrong answer");
            }
        },
        [&] { bare.Call(); });
}
BENCHMARK(BM_RpcRoundTrip)->UseRealTime();

// Calls per second of 1, 2 and 8 callers at once on the one connection.
void BM_RpcThroughput(benchmark::State& state) {
    RpcRig& rig = Rig();
    const auto id = kcx::types::Guid::Parse("00112233-4455-6677-8899-aabbccddeeff");
    for (auto _ : state) {
        benchmark::DoNotOptimize(rig.Call(id));
    }
    state.counters["calls_per_s"] =
        benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_RpcThroughput)->Threads(1)->Threads(2)->Threads(8)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // The connection and the agent's threads end before the program does, not with its statics.
    rig.reset();
    return 0;
}

// A file block read end to end, against its floor.
//
// The figure is IFlrScope.FileReaderRead of 8 MiB as the management agent makes it: the fake
// management agent's call over the Unix socket to the service's management-agent client, the
// service's file-level restore scope on its REST client (the mounter and the reader looked up,
// then the read), HTTP to a responder in this process that answers the read with the block as
// a JSON array of byte values (about 30 MB of text), the text turned into bytes and the bytes
// answered over the socket. The floor is what the wire alone costs: the same body fetched with
// the bare HTTP layer, plus 8 MiB written over a socketpair and read at its far end.
//
// Also reported: the process's peak resident size during one read above its size at rest
// (the management agent's copy of the answer is in this process too), and its resident size
// after the read.

#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <system_error>
#include <thread>
#include <vector>

#include <benchmark/benchmark.h>

#include "agentclientlib/RestClient.h"
#include "backup_client/backup_log_writer.h"
#include "backup_client/scopes/flr_scope.h"
#include "communication/agent_client.h"
#include "communication/contracts/contract_scopes.h"
#include "fake_management_agent/fake_management_agent.h"
#include "http/HttpRequestExecutor.h"
#include "kcx/advanced_serialization.h"
#include "kcx/invoker.h"
#include "kcx/remote_invoke.h"
#include "kcx/resizable_buffer.h"
#include "kcx/rpc_client.h"
#include "service/program.h"
#include "support/block_text.h"
#include "support/http_responder.h"
#include "support/refusing_scopes.h"
#include "support/side_by_side.h"
#include "support/unix_socket_pair.h"

namespace {

using velmora::bench::HttpOk;
using velmora::bench::HttpResponder;

constexpr std::size_t kBlockBytes = 8u << 20;
constexpr std::string_view kMounter = "6fa459ea-ee8a-4ca4-894e-db77e160355e";
constexpr std::string_view kReader = "1b4e28ba-2fa1-41d2-883f-0016d3cca427";

const std::string kMounterPath = "/file-restore/mounter/" + std::string(kMounter);
const std::string kReaderPath = kMounterPath + "/file-reader/" + std::string(kReader);
const std::string kReadPath = kReaderPath + "/read";

// The process's resident size now and at its peak, in bytes.
struct SResident {
    double now = 0;
    double peak = 0;
};

SResident Resident() {
    std::ifstream status("/proc/self/status");
    std::string line;
    SResident resident;
    while (std::getline(status, line)) {
        std::istringstream fields(line.substr(line.find(':') + 1));
        double kib = 0;
        fields >> kib;
        if (line.rfind("VmRSS:", 0) == 0) {
            resident.now = kib * 1024;
        } else if (line.rfind("VmHWM:", 0) == 0) {
            resident.peak = kib * 1024;
        }
    }
    return resident;
}

// Starts the peak resident size anew from the present size.
void ResetPeakResident() { std::ofstream("/proc/self/clear_refs") << "5"; }

// The arguments of FileReaderRead as they travel: mounter, reader, offset, size.
std::vector<std::uint8_t> ReadArguments() {
    kcx::ResizableBuffer buffer;
    {
        kcx::AdvancedWriter writer(buffer);
        kcx::WriteValue(writer, kcx::types::Guid::Parse(std::string(kMounter)));
        kcx::WriteValue(writer, kcx::types::Guid::Parse(std::string(kReader)));
        kcx::WriteValue(writer, std::uint64_t{0});
        kcx::WriteValue(writer, std::uint64_t{kBlockBytes});
    }
    return std::vector<std::uint8_t>(buffer.GetData(), buffer.GetData() + buffer.GetSize());
}

// The floor's socket: 8 MiB written at one end, read at the other by a thread of its own.
class SocketPairSink {
public:
    SocketPairSink() : in_(kBlockBytes) {
        int fds[2];
        if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, fds) != 0) {
            throw std::system_error(errno, std::generic_category(), "socketpair");
        }
        near_ = fds[0];
        far_ = fds[1];
        reader_ = std::thread([this] {
            for (;;) {
                std::size_t got = 0;
                while (got < in_.size()) {
                    const ssize_t n = ::read(far_, in_.data() + got, in_.size() - got);
                    if (n < 0 && errno == EINTR) {
                        continue;
                    }
                    if (n <= 0) {
                        return;
                    }
                    got += static_cast<std::size_t>(n);
                }
                const char done = 1;
                if (::write(far_, &done, 1) != 1) {
                    return;
                }
            }
        });
    }
    ~SocketPairSink() {
        ::shutdown(near_, SHUT_RDWR);
        reader_.join();
        ::close(near_);
        ::close(far_);
    }

    // Sends the block and waits until the far end has all of it.
    void Send(const std::vector<std::uint8_t>& block) {
        if (!velmora::bench::SendAll(near_,
                                     std::string_view(reinterpret_cast<const char*>(block.data()), block.size()))) {
            throw std::runtime_error("the sink went away");
        }
        char done = 0;
        if (::read(near_, &done, 1) != 1) {
            throw std::runtime_error("the sink went away");
        }
    }

private:
    std::vector<std::uint8_t> in_;
    int near_ = -1;
    int far_ = -1;
    std::thread reader_;
};

void BM_FileReadEndToEnd(benchmark::State& state) {
    velmora::ReturnLargeBuffersToTheSystem();
    const std::vector<std::uint8_t> block = velmora::bench::RandomBlock(kBlockBytes);
    const std::string text = velmora::bench::ByteArrayText(block);
    const std::string mounterAnswer = HttpOk("\"{" + std::string(kMounter) + "}\"");
    const std::string readerAnswer = HttpOk("\"{" + std::string(kReader) + "}\"");
    const std::string readAnswer = HttpOk(text);
    const std::string notFound = "HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\n\r\n";
    HttpResponder responder([&](std::string_view head) -> const std::string& {
        const std::string_view target = head.substr(head.find(' ') + 1, head.find(" HTTP/") - head.find(' ') - 1);
        if (target == kReadPath) return readAnswer;
        if (target == kReaderPath) return readerAnswer;
        if (target == kMounterPath) return mounterAnswer;
        return notFound;
    });

    // The service's side: its REST client and file-level restore scope, served on its
    // management-agent client.
    agentclientlib::SRestConnectionInfo connection;
    connection.clientId = agentclientlib::CUuid("{00112233-4455-6677-8899-aabbccddeeff}");
    agentclientlib::CRestClient client(connection, responder.Port(),
                                       std::make_shared<velmora::backup_client::BackupLogWriter>());
    kcx::testing::TempDir directory;
    const std::string path = directory.File("agent.sock");
    velmora::testing::FakeManagementAgent agent(path);
    agent.StartAccepting();
    ::setenv("QUORLIN_ADAPTER_SOCKET_PATH", path.c_str(), 1);
    velmora::communication::AgentClient service;
    auto scopes = velmora::contracts_testing::MakeRefusingScopes();
    const auto flr =
        std::make_shared<velmora::backup_client::FlrScope>(client.GetFileLevelRestoreScope(), client.GetSearchScope());
    scopes.flr = flr;
    velmora::communication::contracts::RegisterContractScopes(*service.GetRpcClient()->GetContractRepository(), scopes);
    service.Start();
    if (!agent.WaitForConnection()) {
        state.SkipWithError(("no connection: " + agent.GetAcceptError()).c_str());
        return;
    }
    const std::string uri = velmora::communication::contracts::IFlrScope::ContractName();
    const std::vector<std::uint8_t> arguments = ReadArguments();
    // The call as the fake management agent makes it, its answer taken as it arrives: the
    // result structure around the array, whose last bytes are the block.
    const auto endpoint = agent.GetEndpoint();
    const auto instance = kcx::types::Guid::NewGuid();
    auto read = [&] {
        kcx::ResizableBuffer buffer(arguments.size(), kcx::detail::kArgumentHeadRoom);
        buffer.Write(arguments.data(), arguments.size());
        const kcx::ResizableBuffer answer = endpoint->GetInvoker()->InvokeImpl(
            uri, "FileReaderRead", instance, false, false, std::chrono::seconds(60), std::move(buffer));
        if (answer.GetSize() < kBlockBytes + 1 ||
            std::memcmp(answer.GetData() + answer.GetSize() - 1 - kBlockBytes, block.data(), kBlockBytes) != 0) {
            throw std::runtime_error("wrong answer");
        }
    };

    agentclientlib::internal::http::CHttpRequestExecutor direct("127.0.0.1", responder.Port());
    agentclientlib::internal::http::SHttpRequest request;
    request.method = "POST";
    request.target = kReadPath;
    request.body = R"({"offset":0,"size":8388608})";
    SocketPairSink sink;
    auto floor = [&] {
        const auto response = direct.Execute(request);
        if (response.status != 200 || response.body.size() != text.size()) {
            throw std::runtime_error("wrong answer");
        }
        sink.Send(block);
    };

    // One read of each first: connections made, pools filled.
    read();
    floor();
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    const SResident resting = Resident();
    ResetPeakResident();
    read();
    const SResident during = Resident();
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    const SResident after = Resident();

    velmora::bench::SideBySide(state, read, floor);
    // Where the time goes: the scope's read alone (REST calls, the body received and turned
    // into bytes), without the call over the socket.
    velmora::bench::Samples scopeRead;
    for (int i = 0; i < 5; ++i) {
        scopeRead.Add(velmora::bench::Time([&] {
            if (flr->FileReaderRead(*::common::Guid::TryParse(kMounter), *::common::Guid::TryParse(kReader), 0,
                                    kBlockBytes) != block) {
                throw std::runtime_error("wrong bytes");
            }
        }));
    }
    state.counters["scope_read_median_us"] = scopeRead.Percentile(0.5) / 1000;
    const double megabytes = static_cast<double>(kBlockBytes) / 1e6;
    state.counters["MBps"] = megabytes / (state.counters["median_us"] / 1e6);
    state.counters["floor_MBps"] = megabytes / (state.counters["floor_median_us"] / 1e6);
    state.counters["resting_MB"] = resting.now / 1e6;
    state.counters["peak_above_rest_MB"] = (during.peak - resting.now) / 1e6;
    state.counters["after_above_rest_MB"] = (after.now - resting.now) / 1e6;
    state.counters["text_MB"] = static_cast<double>(text.size()) / 1e6;
}
BENCHMARK(BM_FileReadEndToEnd)->UseRealTime()->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();

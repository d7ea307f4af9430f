// The service program's resident size: after start-up against the fakes (the fake backup
// agent and an in-process management agent, in private namespaces as the service tests run
// it), after 10,000 contract calls from the management agent, and after 10,000 more. The
// first round of calls is timed from outside, as the management agent sees it.

#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>

#include <benchmark/benchmark.h>

#include "support/service_harness.h"
#include "support/side_by_side.h"

namespace {

namespace harness = velmora::service_testing;
using namespace std::chrono_literals;

constexpr int kCalls = 10000;

void SetDefaultEnvironment() {
    // Where the harness finds the service program and the fake backup agent.
    ::setenv("VELMORA_BINARY_DIR", VELMORA_BENCH_BINARY_DIR, 0);
    ::setenv("VELMORA_SOURCE_DIR", VELMORA_BENCH_SOURCE_DIR, 0);
}

void BM_ServiceMemory(benchmark::State& state) {
    SetDefaultEnvironment();
    if (harness::ServiceBinary().empty()) {
        state.SkipWithError("the service program was not built");
        return;
    }
    if (const std::string error = harness::EnterPrivateNamespaces(); !error.empty()) {
        state.SkipWithError(("no private namespaces: " + error).c_str());
        return;
    }
    char pattern[] = "/tmp/velmora-bench-XXXXXX";
    if (::mkdtemp(pattern) == nullptr) {
        state.SkipWithError("mkdtemp failed");
        return;
    }
    const std::string directory = pattern;
    const std::string socket = directory + "/management-agent.sock";
    const std::string uri = harness::ContractUri("IJobScope");
    for (auto _ : state) {
        auto backupAgent = std::make_unique<harness::BackupAgentProcess>();
        auto agent = std::make_unique<harness::ManagementAgent>(socket);
        agent->StartAccepting();
        auto service = std::make_unique<harness::ServiceProcess>(
            std::vector<std::string>{"QUORLIN_ADAPTER_SOCKET_PATH=" + socket}, directory + "/service.out");
        if (!agent->WaitForConnection()) {
            state.SkipWithError(("no connection: " + agent->AcceptError()).c_str());
            break;
        }
        const pid_t pid = service->Pid();
        // Start-up work (the first REST calls, the event stream) settles first.
        std::this_thread::sleep_for(2s);
        const double resting = static_cast<double>(harness::ResidentBytes(pid));

        velmora::bench::Samples latency;
        latency.Reserve(kCalls);
        for (int i = 0; i < kCalls; ++i) {
            latency.Add(velmora::bench::Time([&] { agent->Call(uri, "FindAll"); }));
        }
        std::this_thread::sleep_for(1s);
        const double after = static_cast<double>(harness::ResidentBytes(pid));
        // A second round tells a leak (it grows again) from pools that fill once.
        for (int i = 0; i < kCalls; ++i) {
            agent->Call(uri, "FindAll");
        }
        std::this_thread::sleep_for(1s);
        const double afterSecond = static_cast<double>(harness::ResidentBytes(pid));

        state.counters["resting_MB"] = resting / 1e6;
        state.counters["after_calls_MB"] = after / 1e6;
        state.counters["growth_MB"] = (after - resting) / 1e6;
        state.counters["growth_second_round_MB"] = (afterSecond - after) / 1e6;
        state.counters["call_median_us"] = latency.Percentile(0.5) / 1000;
        state.counters["call_p99_us"] = latency.Percentile(0.99) / 1000;

        agent->Drop();
        service->WaitForExit(20s);
        service.reset();
        agent.reset();
        backupAgent.reset();
    }
    std::error_code ignored;
    std::filesystem::remove_all(directory, ignored);
}
BENCHMARK(BM_ServiceMemory)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();

// A file block of 8 MiB as the backup agent sends it (a JSON array of the byte values) turned
// into bytes by the file reader's scanner, against copying 8 MiB.

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "scopes/fileLevelRestore/JsonByteArray.h"
#include "support/side_by_side.h"

namespace {

constexpr std::size_t kBlockBytes = 8u << 20;

void BM_FileBlock(benchmark::State& state) {
    std::vector<std::uint8_t> block(kBlockBytes);
    std::mt19937 random(42);
    for (auto& byte : block) {
        byte = static_cast<std::uint8_t>(random());
    }
    std::string text = "[";
    for (std::size_t i = 0; i < block.size(); ++i) {
        if (i != 0) {
            text += ',';
        }
        text += std::to_string(block[i]);
    }
    text += ']';
    if (agentclientlib::internal::ReadJsonByteArray(text) != block) {
        state.SkipWithError("the scanner read other bytes");
        return;
    }
    velmora::bench::SideBySide(
        state, [&] { benchmark::DoNotOptimize(agentclientlib::internal::ReadJsonByteArray(text)); },
        [&] {
            std::vector<std::uint8_t> copy(block);
            benchmark::DoNotOptimize(copy.data());
        });
    state.counters["json_bytes"] = static_cast<double>(text.size());
}
BENCHMARK(BM_FileBlock)->UseRealTime()->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();

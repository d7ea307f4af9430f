// The answer gate on what a hostile peer may answer (a refusal whose message repeats the request
// with the call's four secrets, record fields among them; the same with every other form of a
// secret a server writes) and on an ordinary 1 KB error answer, each against a plain copy of
// the same bytes.

#include <cstddef>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>
#include <nlohmann/json.hpp>

#include "internal/AnswerGate.h"
#include "support/EchoForms.h"
#include "support/side_by_side.h"

namespace {

using agentclientlib::internal::BlotAnswer;
using agentclientlib::testing::Html;
using agentclientlib::testing::Percent;
using json = nlohmann::json;

// The call's four secrets: punctuation, a quote, a slash, a blank and letters beyond ASCII.
const std::vector<std::string> kSecrets = {
    "Pa55/w0rd-\xC3\xA4\xC3\xB6-\"quoted\"-2024",
    "wJalrXUtnFEMI/K7MDENG/bPxRfiCYEXAMPLEKEY",
    "share key & <tag> 'x' 100%",
    "d\xC3\xA9j\xC3\xA0 vu+plus/slash\\back",
};

// The request of a call with its four secrets, as the call sends it.
std::string Request() {
    return json{{"login", "admin"},
                {"password", kSecrets[0]},
                {"secretAccessKey", kSecrets[1]},
                {"sharedKey", kSecrets[2]},
                {"secret", kSecrets[3]}}
        .dump();
}

// What a hostile peer answers: the request echoed again and again in its refusal, and record
// fields (the answers that cost minutes before: every echo replaced on its own, every field
// found again).
std::string EchoPiece() { return "Refused: " + Request() + " \"password\":\"x\",\n"; }

// And the same with each secret in another form servers write besides: in a URL and a form,
// percent-encoded twice, in an HTML page, in part, and a number.
std::string EveryFormPiece() {
    return "Refused: " + Request() + " url smb://svc:" + Percent(kSecrets[2]) +
           "@nas/share form key=" + Percent(kSecrets[3], "", "+") + " twice " + Percent(Percent(kSecrets[0])) +
           " page <b>" + Html(kSecrets[2]) + "</b> cut " + kSecrets[1].substr(0, 20) +
           "... \"password\":\"x\", number 12345678\n";
}

// A refusal of `size` bytes or a little less, its message made of the piece again and again.
std::string Refusal(const std::string& piece, std::size_t size) {
    std::string message;
    message.reserve(size);
    while (message.size() + piece.size() < size) message += piece;
    return json{{"type", "Refused"}, {"message", message}, {"stackTrace", "at Refuse()"}}.dump();
}

std::string OrdinaryAnswer() {
    std::string trace;
    for (int i = 0; trace.size() < 800; ++i)
        trace +=
            "   at Backup.Server.Repository.Validate(Repository repository, Int32 attempt" + std::to_string(i) + ")\n";
    return json{{"type", "RepositoryUnavailable"},
                {"message", "The repository 'Main share' is not reachable: the network path was not found."},
                {"stackTrace", trace}}
        .dump();
}

void Gate(benchmark::State& state, const std::string& answer) {
    velmora::bench::SideBySide(
        state, [&] { benchmark::DoNotOptimize(BlotAnswer(answer, kSecrets)); },
        [&] {
            std::string copy = answer;
            benchmark::DoNotOptimize(copy);
        });
    state.counters["bytes"] = static_cast<double>(answer.size());
}

void BM_GateHostile(benchmark::State& state) {
    Gate(state, Refusal(EchoPiece(), static_cast<std::size_t>(state.range(0)) << 20));
}
BENCHMARK(BM_GateHostile)->Arg(4)->Arg(64)->ArgName("MiB")->UseRealTime()->Unit(benchmark::kMillisecond);

void BM_GateEveryForm(benchmark::State& state) {
    Gate(state, Refusal(EveryFormPiece(), static_cast<std::size_t>(state.range(0)) << 20));
}
BENCHMARK(BM_GateEveryForm)->Arg(4)->ArgName("MiB")->UseRealTime()->Unit(benchmark::kMillisecond);

void BM_GateOrdinary(benchmark::State& state) { Gate(state, OrdinaryAnswer()); }
BENCHMARK(BM_GateOrdinary)->UseRealTime()->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();

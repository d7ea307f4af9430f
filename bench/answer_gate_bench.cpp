// The answer gate on the error answers a peer may send, each against a plain copy of the same
// bytes: an ordinary 1 KB error answer, and answers of 4 and 64 MiB of every shape that costs
// a reader through escapes the most (a hostile refusal repeating the request with the call's
// four secrets, four layers of escapes deep; every other form of a secret a server writes;
// escapes of mixed families; a one-letter secret on every second byte; plain text). An answer
// goes the way the service takes it: the server error it stands for is made through the gate.
// Each large answer's peak memory (the answer and all the error path takes besides) is taken
// once after the timed runs.

#include <malloc.h>

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>
#include <nlohmann/json.hpp>

#include "agentclientlib/log/Logger.h"
#include "internal/AnswerGate.h"
#include "internal/RestServerError.h"
#include "support/EchoForms.h"
#include "support/resident.h"
#include "support/side_by_side.h"

namespace {

using agentclientlib::CLogger;
using agentclientlib::ELogLevel;
using agentclientlib::ILogWriter;
using agentclientlib::internal::BlotAnswer;
using agentclientlib::internal::MakeRestServerError;
using agentclientlib::testing::Html;
using agentclientlib::testing::JsonContent;
using agentclientlib::testing::Percent;
using json = nlohmann::json;

// The call's four secrets: punctuation, a quote, a slash, a blank and letters beyond ASCII.
const std::vector<std::string> kSecrets = {
    "Pa55/w0rd-\xC3\xA4\xC3\xB6-\"quoted\"-2024",
    "wJalrXUtnFEMI/K7MDENG/bPxRfiCYEXAMPLEKEY",
    "share key & <tag> 'x' 100%",
    "d\xC3\xA9j\xC3\xA0 vu+plus/slash\\back",
};

class CSilentWriter : public ILogWriter {
    void WriteOutputMsgImpl(ELogLevel, const std::string&) override {}
};

const CLogger& Logger() {
    static const CLogger logger(std::make_shared<CSilentWriter>());
    return logger;
}

// The request of a call with its four secrets, as the call sends it.
std::string Request() {
    return json{{"login", "admin"},
                {"password", kSecrets[0]},
                {"secretAccessKey", kSecrets[1]},
                {"sharedKey", kSecrets[2]},
                {"secret", kSecrets[3]}}
        .dump();
}

// What a hostile peer answers: the request echoed again and again in its refusal (four layers
// of escapes: the message's JSON, the request's, a secret's quote, a backslash that reads as
// an escape), and record fields.
std::string EchoPiece() { return "Refused: " + Request() + " \"password\":\"x\",\n"; }

// And the same with each secret in another form servers write besides: in a URL and a form,
// percent-encoded twice, in an HTML page, in part, and a number.
std::string EveryFormPiece() {
    return "Refused: " + Request() + " url smb://svc:" + Percent(kSecrets[2]) +
           "@nas/share form key=" + Percent(kSecrets[3], "", "+") + " twice " + Percent(Percent(kSecrets[0])) +
           " page <b>" + Html(kSecrets[2]) + "</b> cut " + kSecrets[1].substr(0, 20) +
           "... \"password\":\"x\", number 12345678\n";
}

// Escapes of every family side by side and inside one another, with the secrets among them.
std::string MixedPiece() {
    return "a%5C&quot;b%255C&amp;quot;c\\u0026amp;d%2522 &lt;e&gt; \\x41 &#x25;5C " + JsonContent(kSecrets[0], 2) +
           " " + Html(Percent(kSecrets[2])) + " %u00e4&auml;\\u00e4 " + Percent(JsonContent(kSecrets[3])) + "\n";
}

// `piece` again and again, up to `size` bytes or a little less.
std::string Repeated(const std::string& piece, std::size_t size) {
    std::string text;
    text.reserve(size);
    while (text.size() + piece.size() < size) text += piece;
    return text;
}

// A refusal of `size` bytes or a little less, its message made of the piece again and again.
std::string Refusal(const std::string& piece, std::size_t size) {
    return json{{"type", "Refused"}, {"message", Repeated(piece, size - 64)}, {"stackTrace", "at Refuse()"}}.dump();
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

// The peak resident memory of the answer and of one run of `work` on it, against the answer.
template <class Work>
void PeakMemory(benchmark::State& state, const std::string& answer, Work&& work) {
    ::malloc_trim(0);
    const double taken = static_cast<double>(answer.size() + velmora::bench::ResidentRise(work));
    state.counters["peak_MiB"] = taken / (1 << 20);
    state.counters["peak_over_answer"] = taken / static_cast<double>(answer.size());
}

// The server error the answer stands for, made through the gate, beside a copy of the answer.
void ErrorPath(benchmark::State& state, const std::string& answer, const std::vector<std::string>& secrets) {
    const auto path = [&] { benchmark::DoNotOptimize(MakeRestServerError(500, answer, secrets, &Logger())); };
    velmora::bench::SideBySide(state, path, [&] {
        std::string copy = answer;
        benchmark::DoNotOptimize(copy);
    });
    state.counters["bytes"] = static_cast<double>(answer.size());
    if (answer.size() >= (1u << 20)) PeakMemory(state, answer, path);
}

std::size_t MiB(const benchmark::State& state) { return static_cast<std::size_t>(state.range(0)) << 20; }

void BM_ErrorHostileEcho(benchmark::State& state) { ErrorPath(state, Refusal(EchoPiece(), MiB(state)), kSecrets); }
BENCHMARK(BM_ErrorHostileEcho)->Arg(4)->Arg(64)->ArgName("MiB")->UseRealTime()->Unit(benchmark::kMillisecond);

void BM_ErrorEveryForm(benchmark::State& state) { ErrorPath(state, Refusal(EveryFormPiece(), MiB(state)), kSecrets); }
BENCHMARK(BM_ErrorEveryForm)->Arg(4)->Arg(64)->ArgName("MiB")->UseRealTime()->Unit(benchmark::kMillisecond);

void BM_ErrorMixedEscapes(benchmark::State& state) { ErrorPath(state, Refusal(MixedPiece(), MiB(state)), kSecrets); }
BENCHMARK(BM_ErrorMixedEscapes)->Arg(64)->ArgName("MiB")->UseRealTime()->Unit(benchmark::kMillisecond);

void BM_ErrorOneLetterSecret(benchmark::State& state) { ErrorPath(state, Repeated("x.", MiB(state)), {"x"}); }
BENCHMARK(BM_ErrorOneLetterSecret)->Arg(64)->ArgName("MiB")->UseRealTime()->Unit(benchmark::kMillisecond);

void BM_ErrorPlain(benchmark::State& state) {
    ErrorPath(state, Repeated("Refused: the share is not reachable (code 17)\n", MiB(state)), kSecrets);
}
BENCHMARK(BM_ErrorPlain)->Arg(64)->ArgName("MiB")->UseRealTime()->Unit(benchmark::kMillisecond);

void BM_ErrorOrdinary(benchmark::State& state) { ErrorPath(state, OrdinaryAnswer(), kSecrets); }
BENCHMARK(BM_ErrorOrdinary)->UseRealTime()->Unit(benchmark::kMicrosecond);

// The gate alone on the ordinary answer.
void BM_GateOrdinary(benchmark::State& state) {
    const std::string answer = OrdinaryAnswer();
    velmora::bench::SideBySide(
        state, [&] { benchmark::DoNotOptimize(BlotAnswer(answer, kSecrets)); },
        [&] {
            std::string copy = answer;
            benchmark::DoNotOptimize(copy);
        });
}
BENCHMARK(BM_GateOrdinary)->UseRealTime()->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();

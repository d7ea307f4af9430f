// What one error answer of many megabytes costs the service program, end to end: the
// management agent calls IJobScope.CreateBackupJob, whose one REST call (POST
// /backup-job/file-level, the job's storage password in its body) the fake backup agent refuses
// with status 500 and a body of VELMORA_ERROR_ANSWER_MIB MiB (64 unless set), in one of four
// shapes: plain text, a JSON refusal full of escapes of every family with the password here
// and there, plain text holding a one-letter password on every second byte, and a JSON
// refusal echoing the request again and again. Each call is timed from the management agent's
// side (call sent, answer received), and the service's peak resident size during it is read
// from the kernel: "5" written to /proc/<pid>/clear_refs just before the call resets VmHWM,
// VmRSS is read before the call and VmHWM after it. Beside each call its floor: the same answer
// fetched from the fake by a bare client in this process, its bytes read into memory.
//
// One service (with the fake backup agent and an in-process management agent, in private
// namespaces as the service tests run it) serves every shape; each shape first makes one call
// refused with a small answer, untimed, which also gives the request the service sends.

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <string_view>
#include <thread>
#include <type_traits>
#include <vector>

#include <benchmark/benchmark.h>
#include <nlohmann/json.hpp>

#include "communication/contracts/i_job_scope.h"
#include "support/EchoForms.h"
#include "support/huge_room.h"
#include "support/job_config_samples.h"
#include "support/service_calls.h"
#include "support/service_harness.h"
#include "support/side_by_side.h"

namespace {

namespace harness = velmora::service_testing;
namespace pb = agent::DTO::Backup;
using agentclientlib::testing::Html;
using agentclientlib::testing::Percent;
using json = nlohmann::json;
using namespace std::chrono_literals;

constexpr char kJobPath[] = "/backup-job/file-level";
constexpr int kCallsPerShape = 3;
constexpr double kMiB = 1024.0 * 1024.0;

// A password with a quote and a backslash (each an escape in the request's JSON, and again in a
// message quoting it), '&', '<', '%' and blanks: every writer's escapes touch it.
const std::string kSecret = "St0rage \"quoted\" \\ secret & <tag> 100%";
const std::string kOneLetterSecret = "x";

std::size_t BodyBytes() {
    const char* text = std::getenv("VELMORA_ERROR_ANSWER_MIB");
    const long mib = text ? std::strtol(text, nullptr, 10) : 64;
    return static_cast<std::size_t>(std::max(1L, mib)) << 20;
}

std::string JsonQuoted(const std::string& text) { return json(text).dump(); }

// ---- the shapes ----

// The piece repeated until the text holds `size` bytes (the last piece cut).
std::string Repeated(const std::string& piece, std::size_t size) {
    std::string text;
    text.reserve(size);
    while (text.size() < size) text.append(piece, 0, std::min(piece.size(), size - text.size()));
    return text;
}

// The agent's error object whose message repeats the piece, `size` bytes or at most one piece
// less as the JSON writer writes it.
std::string Refusal(const std::string& piece, std::size_t size) {
    const std::string head = R"({"message":")";
    const std::string tail = R"x(","stackTrace":"at Refuse()","type":"Refused"})x";
    const std::size_t written = JsonQuoted(piece).size() - 2;
    const std::size_t pieces = (size - head.size() - tail.size()) / written;
    std::string message;
    message.reserve(pieces * piece.size());
    for (std::size_t i = 0; i < pieces; ++i) message += piece;
    return json{{"type", "Refused"}, {"message", message}, {"stackTrace", "at Refuse()"}}.dump();
}

// Escapes of every family, each of them partly a layer of another (percent-encoded twice,
// HTML-escaped twice, JSON and C escapes among them), and now and then the password in the
// three forms a peer quotes it in.
std::string MixedEscapesPiece(const std::string& secret) {
    std::string piece;
    for (int i = 0; i < 63; ++i) piece += R"(a%5C&quot;b%255C&amp;quot;c\u0026amp;d%2522 &lt;e&gt; \\x41 )";
    return piece + "password " + JsonQuoted(secret) + " sent as " + Percent(secret) + " shown as " + Html(secret) +
           "\n";
}

// A refusal quoting the request the call sent, and a record field, again and again: the hostile
// answer of the gate's own benchmark, here with the service's real request. The password stands
// four layers of escapes deep: the message's JSON, the request's JSON in it, the password's
// quote escaped there, and its backslash, which reads as an escape.
std::string EchoPiece(const std::string& request) { return "Refused: " + request + " \"password\":\"x\",\n"; }

struct Shape {
    const char* name;
    const std::string& secret;
    const char* contentType;
    std::string (*body)(std::size_t size, const std::string& secret, const std::string& request);
};

const Shape kShapes[] = {
    {"plain", kSecret, "text/plain",
     [](std::size_t size, const std::string&, const std::string&) {
         return Repeated("Refused: the share is not reachable (code 17)\n", size);
     }},
    {"mixed_escapes", kSecret, "application/json",
     [](std::size_t size, const std::string& secret, const std::string&) {
         return Refusal(MixedEscapesPiece(secret), size);
     }},
    {"one_letter_secret", kOneLetterSecret, "text/plain",
     [](std::size_t size, const std::string& secret, const std::string&) { return Repeated(secret + ".", size); }},
    {"four_layer_echo", kSecret, "application/json",
     [](std::size_t size, const std::string&, const std::string& request) {
         return Refusal(EchoPiece(request), size);
     }},
};

// ---- the service and its peers ----

std::size_t StatusKiB(pid_t pid, const std::string& field) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/status");
    for (std::string line; std::getline(in, line);) {
        if (line.rfind(field + ":", 0) == 0) return std::strtoull(line.c_str() + field.size() + 1, nullptr, 10);
    }
    return 0;
}

bool ResetPeak(pid_t pid) {
    std::ofstream out("/proc/" + std::to_string(pid) + "/clear_refs");
    out << "5";
    out.flush();
    return static_cast<bool>(out);
}

struct Services {
    std::string directory;
    std::unique_ptr<harness::BackupAgentProcess> backupAgent;
    std::unique_ptr<harness::ManagementAgent> agent;
    std::unique_ptr<harness::ServiceProcess> service;

    ~Services() {
        if (agent) agent->Drop();
        if (service) service->WaitForExit(20s);
        service.reset();
        agent.reset();
        backupAgent.reset();
        std::error_code ignored;
        if (!directory.empty()) std::filesystem::remove_all(directory, ignored);
    }
};

std::unique_ptr<Services> gServices;
std::string gServicesError;

// "" once the service and its peers run, else why they do not.
std::string Start() try {
    // Where the harness finds the service program and the fake backup agent.
    ::setenv("VELMORA_BINARY_DIR", VELMORA_BENCH_BINARY_DIR, 0);
    ::setenv("VELMORA_SOURCE_DIR", VELMORA_BENCH_SOURCE_DIR, 0);
    if (harness::ServiceBinary().empty()) return "the service program was not built";
    if (const std::string error = harness::EnterPrivateNamespaces(); !error.empty()) {
        return "no private namespaces: " + error;
    }
    char pattern[] = "/tmp/velmora-bench-XXXXXX";
    if (::mkdtemp(pattern) == nullptr) return "mkdtemp failed";
    auto services = std::make_unique<Services>();
    services->directory = pattern;
    const std::string socket = services->directory + "/management-agent.sock";
    services->backupAgent = std::make_unique<harness::BackupAgentProcess>();
    services->agent = std::make_unique<harness::ManagementAgent>(socket);
    services->agent->StartAccepting();
    services->service = std::make_unique<harness::ServiceProcess>(
        std::vector<std::string>{"QUORLIN_ADAPTER_SOCKET_PATH=" + socket}, services->directory + "/service.out");
    if (!services->agent->WaitForConnection()) return "no connection: " + services->agent->AcceptError();
    // Start-up work (the first REST calls, the event stream) settles first.
    std::this_thread::sleep_for(1s);
    gServices = std::move(services);
    return "";
} catch (const std::exception& e) {
    return e.what();
}

// Started on first use and kept for every shape.
std::string StartServices() {
    if (!gServices && gServicesError.empty()) gServicesError = Start();
    return gServicesError;
}

pb::AgentBackupJobConfig JobWithPassword(const std::string& secret) {
    auto config = velmora::testing_support::FullJobConfig(pb::JBM_FOLDER);
    // The storage password is the call's one secret.
    config.clear_aap_info();
    config.mutable_storage_info()->set_password(secret);
    return config;
}

// Scripts the next job creation's refusal; "" once scripted, else why not.
std::string ScriptRefusal(const std::string& bodyFile, const std::string& contentType) {
    try {
        gServices->backupAgent->Script({{"method", "POST"},
                                        {"path", kJobPath},
                                        {"status", 500},
                                        {"content_type", contentType},
                                        {"body_file", bodyFile}});
        return "";
    } catch (const std::exception& e) {
        return e.what();
    }
}

// The request the service sent last for a job creation; "" when there is none.
std::string LastJobRequest() {
    std::string body;
    for (const auto& request : gServices->backupAgent->Requests()) {
        if (request["method"] == "POST" && request["path"] == kJobPath) body = request["body"].get<std::string>();
    }
    gServices->backupAgent->Control("POST", "clear", json::object());
    return body;
}

// The floor of a call: the next job creation's answer fetched on a connection of its own, every
// byte read into memory; the bytes received, 0 when there was no connection.
std::size_t FetchAnswer(std::size_t expected) {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return 0;
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(10808);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    std::size_t received = 0;
    if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0) {
        const std::string request =
            std::string("POST ") + kJobPath +
            " HTTP/1.1\r\nHost: 127.0.0.1:10808\r\nContent-Length: 0\r\nConnection: close\r\n\r\n";
        if (::send(fd, request.data(), request.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(request.size())) {
            const std::size_t room = expected + 64 * 1024;
            const velmora::bench::HugeRoom buffer(room);
            for (ssize_t n; buffer.Data() && received < room &&
                            (n = ::recv(fd, buffer.Data() + received, room - received, 0)) > 0;) {
                received += static_cast<std::size_t>(n);
            }
        }
    }
    ::close(fd);
    return received;
}

bool WriteBody(const std::string& path, const std::string& body) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(body.data(), static_cast<std::streamsize>(body.size()));
    return static_cast<bool>(out);
}

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
}

void BM_ErrorAnswer(benchmark::State& state, const Shape& shape) {
    if (const std::string error = StartServices(); !error.empty()) {
        state.SkipWithError(error.c_str());
        return;
    }
    auto& agent = *gServices->agent;
    const pid_t pid = gServices->service->Pid();
    const auto config = JobWithPassword(shape.secret);
    const std::string bodyFile = gServices->directory + "/answer.body";

    // A small refusal first: the path warmed up, and the request it sends.
    if (!WriteBody(bodyFile, "Refused: warming up") || !ScriptRefusal(bodyFile, "text/plain").empty()) {
        state.SkipWithError("cannot script the fake backup agent");
        return;
    }
    const auto warm = VELMORA_SERVICE_CALL(agent, IJobScope, CreateBackupJob, config);
    const std::string request = LastJobRequest();
    const json sent = json::parse(request, nullptr, false);
    const json::json_pointer password("/commonData/encryption/password");
    if (warm.Ok() || !sent.contains(password) || sent.at(password) != shape.secret) {
        state.SkipWithError(("the refusal did not pass as scripted: " + warm.message).c_str());
        return;
    }

    const std::string body = shape.body(BodyBytes(), shape.secret, request);
    if (!WriteBody(bodyFile, body)) {
        state.SkipWithError("cannot write the answer's body");
        return;
    }
    std::vector<double> callMs;
    std::vector<double> fetchMs;
    std::vector<double> riseMiB;
    for (auto _ : state) {
        if (const std::string error = ScriptRefusal(bodyFile, shape.contentType); !error.empty()) {
            state.SkipWithError(("cannot script the fake backup agent: " + error).c_str());
            break;
        }
        if (!ResetPeak(pid)) {
            state.SkipWithError("cannot write the service's clear_refs");
            break;
        }
        const std::size_t before = StatusKiB(pid, "VmRSS");
        std::remove_cvref_t<decltype(warm)> called;
        const auto elapsed =
            velmora::bench::Time([&] { called = VELMORA_SERVICE_CALL(agent, IJobScope, CreateBackupJob, config); });
        const std::size_t peak = StatusKiB(pid, "VmHWM");
        if (called.Ok() || called.message.empty()) {
            state.SkipWithError(("the call was not refused with a message: " + called.message).c_str());
            break;
        }
        const double seconds = std::chrono::duration<double>(elapsed).count();
        state.SetIterationTime(seconds);
        callMs.push_back(seconds * 1000);
        riseMiB.push_back(static_cast<double>(peak - std::min(peak, before)) / 1024);

        if (const std::string error = ScriptRefusal(bodyFile, shape.contentType); !error.empty()) {
            state.SkipWithError(("cannot script the fake backup agent: " + error).c_str());
            break;
        }
        std::size_t fetched = 0;
        const auto fetch = velmora::bench::Time([&] { fetched = FetchAnswer(body.size()); });
        if (fetched < body.size()) {
            state.SkipWithError("the floor's fetch did not get the whole answer");
            break;
        }
        fetchMs.push_back(std::chrono::duration<double>(fetch).count() * 1000);
    }
    LastJobRequest();
    std::error_code ignored;
    std::filesystem::remove(bodyFile, ignored);
    if (fetchMs.empty()) return;
    const double bodyMiB = static_cast<double>(body.size()) / kMiB;
    // The largest rise of the calls: what the machine must have room for.
    const double rise = *std::max_element(riseMiB.begin(), riseMiB.end());
    const double call = Median(callMs);
    const double floor = Median(fetchMs);
    state.counters["call_ms"] = call;
    state.counters["floor_fetch_ms"] = floor;
    state.counters["call_over_fetch"] = floor > 0 ? call / floor : 0;
    state.counters["peak_rss_rise_MiB"] = rise;
    state.counters["body_MiB"] = bodyMiB;
    state.counters["rise_over_body"] = rise / bodyMiB;
}

void RegisterShapes() {
    for (const Shape& shape : kShapes) {
        benchmark::RegisterBenchmark((std::string("BM_ErrorAnswer/") + shape.name).c_str(), BM_ErrorAnswer, shape)
            ->Iterations(kCallsPerShape)
            ->UseManualTime()
            ->Unit(benchmark::kMillisecond);
    }
}

}  // namespace

int main(int argc, char** argv) {
    RegisterShapes();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // The service and its peers stop once every shape has run.
    gServices.reset();
    return 0;
}

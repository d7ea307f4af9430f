// An answer read by the HTTP layer, sent with its length and sent in chunks, against its floor.
//
// The figures are CHttpRequestExecutor::Execute of one GET on a kept connection, from a responder
// in this process, each answer the same body: an 8 MiB file block's text (about 30 MB, the answer
// of a file block read). It comes with its length, in chunks of 64 KiB and in chunks of 1 KiB.
// The floor of each is a plain read of the same answer's bytes from a kept connection into fresh
// room (huge pages, as the reader advises a body's). Each iteration reads the answer, its floor
// and, for a chunked answer, the sized one, so that all three see the same machine; `over_sized`
// is the chunked read's median over the sized read's. The peak resident size during one read,
// above the size before it, is set beside the body's size (the answer itself is made before the
// run and stays resident, so the rise is the reader's).
//
// The limit: a chunked answer of 257 MiB is refused at the 256 MiB body limit; beside it, a
// sized answer of 256 MiB read whole, the cost of reading up to the limit at the sized path's
// speed. VELMORA_HTTP_READ_LIMIT_MIB sets a smaller limit (CTest runs it on 4 MiB).

#include <malloc.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <benchmark/benchmark.h>

#include "http/HttpRequestExecutor.h"
#include "support/block_text.h"
#include "support/http_responder.h"
#include "support/huge_room.h"
#include "support/resident.h"
#include "support/side_by_side.h"

namespace {

using agentclientlib::internal::http::CHttpRequestExecutor;
using agentclientlib::internal::http::CHttpTransportError;
using agentclientlib::internal::http::SHttpRequest;
using agentclientlib::internal::http::SHttpSettings;
using velmora::bench::Samples;
using velmora::bench::Time;

constexpr double kMiB = 1024.0 * 1024.0;
constexpr std::string_view kHead = "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\n";

// An answer as it goes out: its head, then `block` `count` times, then `tail`.
struct Answer {
    std::string head;
    std::string block;
    std::size_t count = 1;
    std::string tail;

    std::size_t Size() const { return head.size() + block.size() * count + tail.size(); }
};

Answer Sized(std::string body) {
    return {std::string(kHead) + "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n", std::move(body), 1, ""};
}

std::string Chunks(std::string_view body, std::size_t chunk) {
    std::string framed;
    framed.reserve(body.size() + body.size() / chunk * 16 + 16);
    for (std::size_t at = 0; at < body.size(); at += chunk) {
        const std::string_view piece = body.substr(at, chunk);
        char size[24];
        framed.append(size, static_cast<std::size_t>(std::snprintf(size, sizeof size, "%zx\r\n", piece.size())));
        framed.append(piece);
        framed.append("\r\n");
    }
    return framed;
}

constexpr std::string_view kChunkedHead = "Transfer-Encoding: chunked\r\n\r\n";

Answer Chunked(std::string_view body, std::size_t chunk) {
    return {std::string(kHead) + std::string(kChunkedHead), Chunks(body, chunk), 1, "0\r\n\r\n"};
}

// Serves each request on a connection (a head without a body) with the answer of its target.
class Responder {
public:
    explicit Responder(std::map<std::string, Answer> answers)
        : answers_(std::move(answers)),
          server_([this](int fd) { Serve(fd); }) {}

    std::uint16_t Port() const { return server_.Port(); }

private:
    void Serve(int fd) const {
        std::string pending;
        char buffer[4096];
        for (;;) {
            const auto end = pending.find("\r\n\r\n");
            if (end == std::string::npos) {
                const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
                if (n < 0 && errno == EINTR) continue;
                if (n <= 0) return;
                pending.append(buffer, static_cast<std::size_t>(n));
                continue;
            }
            const std::size_t from = pending.find(' ') + 1;
            const auto found = answers_.find(pending.substr(from, pending.find(' ', from) - from));
            pending.erase(0, end + 4);
            if (found == answers_.end()) return;
            const Answer& answer = found->second;
            // A reader that refused the answer closes the connection: the sending stops there.
            if (!velmora::bench::SendAll(fd, answer.head)) return;
            for (std::size_t i = 0; i < answer.count; ++i) {
                if (!velmora::bench::SendAll(fd, answer.block)) return;
            }
            if (!velmora::bench::SendAll(fd, answer.tail)) return;
        }
    }

    const std::map<std::string, Answer> answers_;
    // Last: its threads stop before the answers go.
    velmora::bench::LoopbackServer server_;
};

// The floor: a kept connection on which a request's answer is read, every byte of it, into fresh
// room, its length known beforehand.
class PlainClient {
public:
    explicit PlainClient(std::uint16_t port) {
        fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(port);
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (fd_ < 0 || ::connect(fd_, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
            throw std::runtime_error("the floor's connection failed");
        }
    }
    ~PlainClient() { ::close(fd_); }
    PlainClient(const PlainClient&) = delete;
    PlainClient& operator=(const PlainClient&) = delete;

    void Fetch(const std::string& target, std::size_t size) const {
        const std::string request = "GET " + target + " HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n";
        if (!velmora::bench::SendAll(fd_, request)) throw std::runtime_error("the floor's request failed");
        const velmora::bench::HugeRoom room(size);
        std::size_t received = 0;
        while (room.Data() && received < size) {
            const ssize_t n = ::recv(fd_, room.Data() + received, size - received, 0);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) break;
            received += static_cast<std::size_t>(n);
        }
        if (received != size) throw std::runtime_error("the floor's answer was cut short");
    }

private:
    int fd_ = -1;
};

SHttpRequest Get(std::string target) {
    SHttpRequest request;
    request.method = "GET";
    request.target = std::move(target);
    return request;
}

struct Shape {
    const char* name;
    std::size_t chunk;  // 0: sent with its length
};

const Shape kShapes[] = {{"sized", 0}, {"chunked_64KiB", 64 * 1024}, {"chunked_1KiB", 1024}};

std::string TargetOf(const Shape& shape) { return std::string("/") + shape.name; }

// The responder of the 30 MB answers, made once.
struct Answers {
    std::string body;
    std::map<std::string, std::size_t> sizes;
    std::unique_ptr<Responder> responder;
};

const Answers& FileBlockAnswers() {
    static const Answers answers = [] {
        Answers made;
        made.body = velmora::bench::ByteArrayText(velmora::bench::RandomBlock(8u << 20));
        std::map<std::string, Answer> served;
        for (const Shape& shape : kShapes) {
            Answer answer = shape.chunk ? Chunked(made.body, shape.chunk) : Sized(made.body);
            made.sizes[TargetOf(shape)] = answer.Size();
            served.emplace(TargetOf(shape), std::move(answer));
        }
        made.responder = std::make_unique<Responder>(std::move(served));
        return made;
    }();
    return answers;
}

void BM_Answer(benchmark::State& state, const Shape& shape) {
    const Answers& answers = FileBlockAnswers();
    CHttpRequestExecutor executor("127.0.0.1", answers.responder->Port());
    const PlainClient plain(answers.responder->Port());
    const SHttpRequest request = Get(TargetOf(shape));
    const SHttpRequest sizedRequest = Get(TargetOf(kShapes[0]));
    const std::size_t wire = answers.sizes.at(request.target);
    auto read = [&](const SHttpRequest& which) {
        if (executor.Execute(which).body.size() != answers.body.size()) throw std::runtime_error("wrong answer");
    };
    // Once untimed: the connection made, and the body the one sent.
    if (executor.Execute(request).body != answers.body) {
        state.SkipWithError("the body read is not the one sent");
        return;
    }
    plain.Fetch(request.target, wire);
    double rise = 0;
    for (int i = 0; i < 3; ++i)
        rise = std::max(rise, static_cast<double>(velmora::bench::ResidentRise([&] { read(request); })));

    Samples figure;
    Samples floor;
    Samples sized;
    for (auto _ : state) {
        figure.Add(Time([&] { read(request); }));
        floor.Add(Time([&] { plain.Fetch(request.target, wire); }));
        if (shape.chunk) sized.Add(Time([&] { read(sizedRequest); }));
    }
    const double median = figure.Percentile(0.5);
    const double floorMedian = floor.Percentile(0.5);
    const double sizedMedian = shape.chunk ? sized.Percentile(0.5) : median;
    state.counters["median_ms"] = median / 1e6;
    state.counters["floor_ms"] = floorMedian / 1e6;
    state.counters["over_floor"] = median / floorMedian;
    state.counters["sized_ms"] = sizedMedian / 1e6;
    state.counters["over_sized"] = median / sizedMedian;
    state.counters["peak_rise_MiB"] = rise / kMiB;
    state.counters["rise_over_body"] = rise / static_cast<double>(answers.body.size());
}

std::uint64_t BodyLimit() {
    const char* text = std::getenv("VELMORA_HTTP_READ_LIMIT_MIB");
    if (!text) return SHttpSettings{}.bodyLimit;
    return static_cast<std::uint64_t>(std::max(1L, std::strtol(text, nullptr, 10))) << 20;
}

// A chunked answer 1 MiB past the limit, in chunks of 64 KiB, refused; a sized answer of exactly
// the limit, read.
void BM_RefusedPastLimit(benchmark::State& state) {
    constexpr std::size_t kBlock = 1u << 20;
    SHttpSettings settings;
    settings.bodyLimit = BodyLimit();
    const std::size_t blocks = settings.bodyLimit / kBlock;
    const std::string data(kBlock, 'x');
    std::map<std::string, Answer> served;
    served.emplace("/over", Answer{std::string(kHead) + std::string(kChunkedHead), Chunks(data, 64 * 1024), blocks + 1,
                                   "0\r\n\r\n"});
    served.emplace("/limit",
                   Answer{std::string(kHead) + "Content-Length: " + std::to_string(blocks * kBlock) + "\r\n\r\n", data,
                          blocks, ""});
    const Responder responder(std::move(served));
    CHttpRequestExecutor executor("127.0.0.1", responder.Port(), settings);
    const SHttpRequest over = Get("/over");
    const SHttpRequest limit = Get("/limit");
    auto refuse = [&] {
        try {
            executor.Execute(over);
        } catch (const CHttpTransportError&) {
            return;
        }
        throw std::runtime_error("an answer past the limit was read");
    };
    auto readLimit = [&] {
        if (executor.Execute(limit).body.size() != blocks * kBlock) throw std::runtime_error("wrong answer");
    };
    readLimit();

    Samples refused;
    Samples sized;
    for (auto _ : state) {
        refused.Add(Time(refuse));
        sized.Add(Time(readLimit));
    }
    const double median = refused.Percentile(0.5);
    const double sizedMedian = sized.Percentile(0.5);
    state.counters["refused_ms"] = median / 1e6;
    state.counters["sized_limit_ms"] = sizedMedian / 1e6;
    state.counters["over_sized"] = median / sizedMedian;
    state.counters["limit_MiB"] = static_cast<double>(settings.bodyLimit) / kMiB;
}

void Register() {
    for (const Shape& shape : kShapes) {
        benchmark::RegisterBenchmark((std::string("BM_Answer/") + shape.name).c_str(), BM_Answer, shape)
            ->UseRealTime()
            ->Unit(benchmark::kMillisecond);
    }
    benchmark::RegisterBenchmark("BM_RefusedPastLimit", BM_RefusedPastLimit)
        ->UseRealTime()
        ->Unit(benchmark::kMillisecond);
}

}  // namespace

int main(int argc, char** argv) {
    // As the service sets it: buffers from 256 KiB on are mapped and given back when freed.
    ::mallopt(M_MMAP_THRESHOLD, 256 * 1024);
    Register();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

// The HTTP/1.1 executor and its connection pool against the fake backup agent, and its reading
// of chunked answers against a peer that sends scripted bytes.
#include <sys/socket.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <ostream>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "http/HttpRequestExecutor.h"
#include "support/FakeBackupAgent.h"
#include "support/LoopbackServer.h"

namespace http_test {
using namespace std::chrono_literals;
using agentclientlib::internal::http::CHttpRequestExecutor;
using agentclientlib::internal::http::CHttpTransportError;
using agentclientlib::internal::http::SHttpRequest;
using agentclientlib::internal::http::SHttpResponse;
using agentclientlib::internal::http::SHttpSettings;
using agentclientlib::testing::CFakeBackupAgent;
using agentclientlib::testing::CLoopbackServer;
using agentclientlib::testing::SendAll;
using agentclientlib::testing::WaitUntil;
using Millis = std::chrono::milliseconds;

namespace {

class HttpExecutorTest : public ::testing::Test {
protected:
    SHttpResponse Send(CHttpRequestExecutor& executor, std::string method, std::string target,
                       std::optional<std::string> body = std::nullopt) {
        SHttpRequest request;
        request.method = std::move(method);
        request.target = std::move(target);
        request.body = std::move(body);
        return executor.Execute(request);
    }

    CFakeBackupAgent& agent = agentclientlib::testing::SharedFakeBackupAgent();
};

struct SBodyCase {
    const char* name;
    const char* method;
    std::optional<std::string> body;
};

void PrintTo(const SBodyCase& row, std::ostream* os) { *os << row.name; }

class HttpBodyTest : public HttpExecutorTest, public ::testing::WithParamInterface<SBodyCase> {};

// Whatever the method, a body given is sent with its length, and no body means no
// Content-Length at all (the backup agent has GET calls with bodies).
TEST_P(HttpBodyTest, SendsBodyExactlyWhenGiven) {
    const auto& param = GetParam();
    CHttpRequestExecutor executor("127.0.0.1", agent.Port());
    agent.Script({{"path", "/echo"}, {"status", 200}, {"body", "ok"}});
    const auto response = Send(executor, param.method, "/echo?x=1", param.body);
    EXPECT_EQ(response.status, 200);
    const auto requests = agent.Requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].method, param.method);
    EXPECT_EQ(requests[0].target, "/echo?x=1");
    EXPECT_EQ(requests[0].Header("Host"), "127.0.0.1:" + std::to_string(agent.Port()));
    EXPECT_FALSE(requests[0].HasHeader("Accept-Encoding"));
    if (param.body) {
        EXPECT_EQ(requests[0].body, *param.body);
        EXPECT_EQ(requests[0].Header("Content-Length"), std::to_string(param.body->size()));
        EXPECT_EQ(requests[0].Header("Content-Type"), "application/json");
    } else {
        EXPECT_FALSE(requests[0].HasHeader("Content-Length"));
        EXPECT_FALSE(requests[0].HasHeader("Content-Type"));
        EXPECT_FALSE(requests[0].hasBody);
    }
}

INSTANTIATE_TEST_SUITE_P(Methods, HttpBodyTest,
                         ::testing::Values(SBodyCase{"PostWithBody", "POST", std::string(R"({"a":1})")},
                                           SBodyCase{"PostWithout", "POST", std::nullopt},
                                           SBodyCase{"GetWithBody", "GET", std::string(R"({"q":"x"})")},
                                           SBodyCase{"GetWithout", "GET", std::nullopt},
                                           SBodyCase{"DeleteWithout", "DELETE", std::nullopt},
                                           SBodyCase{"PutEmptyBody", "PUT", std::string()},
                                           SBodyCase{"TraceWithBody", "TRACE", std::string("\"t\"")}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(HttpExecutorTest, ReturnsAnyStatusWithHeadersAndBody) {
    CHttpRequestExecutor executor("127.0.0.1", agent.Port());
    agent.Script({{"path", "/x"}, {"status", 404}, {"body", R"({"message":"gone"})"}});
    const auto response = Send(executor, "GET", "/x");
    EXPECT_EQ(response.status, 404);
    EXPECT_EQ(response.body, R"({"message":"gone"})");
    EXPECT_EQ(response.GetHeader("content-type").value_or(""), "application/json");
}

// A HEAD answer announces a length but has no body; reading one would hang or eat the
// next answer on the same connection.
TEST_F(HttpExecutorTest, HeadAnswerIsReadWithoutBody) {
    CHttpRequestExecutor executor("127.0.0.1", agent.Port());
    agent.Script({{"path", "/h"}, {"status", 200}, {"body", "abcdef"}, {"count", 2}});
    const auto head = Send(executor, "HEAD", "/h");
    EXPECT_EQ(head.status, 200);
    EXPECT_EQ(head.body, "");
    const auto get = Send(executor, "GET", "/h");
    EXPECT_EQ(get.body, "abcdef");
    EXPECT_EQ(executor.GetConnectionCount(), 1u);
}

TEST_F(HttpExecutorTest, ReusesKeptConnectionAndClosesItAfterIdleTimeToLive) {
    CHttpRequestExecutor executor("127.0.0.1", agent.Port());
    Send(executor, "GET", "/server-info/hostname");
    Send(executor, "GET", "/server-info/hostname");
    EXPECT_EQ(executor.GetConnectionCount(), 1u);
    EXPECT_EQ(executor.GetIdleConnectionCount(), 1u);
    EXPECT_TRUE(WaitUntil([&] { return executor.GetConnectionCount() == 0; }, 5s));
    // A request after the clean-up opens a new connection and works.
    EXPECT_EQ(Send(executor, "GET", "/server-info/hostname").status, 200);
}

// The server may close a kept connection between two requests; the second request
// must not fail for it.
TEST_F(HttpExecutorTest, StalePooledConnectionDoesNotFailNextRequest) {
    CHttpRequestExecutor executor("127.0.0.1", agent.Port());
    ASSERT_EQ(Send(executor, "GET", "/server-info/hostname").status, 200);
    ASSERT_EQ(executor.GetIdleConnectionCount(), 1u);
    ASSERT_GE(agent.DropConnections(), 1);
    const auto response = Send(executor, "POST", "/auth-session/check-connected");
    EXPECT_EQ(response.status, 200);
    const auto requests = agent.Requests();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[1].path, "/auth-session/check-connected");
}

// A request that the server received and then dropped is not sent again.
TEST_F(HttpExecutorTest, DroppedExchangeOnNewConnectionIsNotRetried) {
    CHttpRequestExecutor executor("127.0.0.1", agent.Port());
    agent.Script({{"path", "/drop"}, {"drop", true}, {"count", 5}});
    EXPECT_THROW(Send(executor, "POST", "/drop", std::string("{}")), CHttpTransportError);
    EXPECT_EQ(agent.Requests().size(), 1u);
    EXPECT_EQ(executor.GetConnectionCount(), 0u);
}

// On a kept connection a close without any answer looks exactly like a connection the
// server had closed before: the request goes out once more on a new connection, and
// only once.
TEST_F(HttpExecutorTest, KeptConnectionClosedWithoutAnswerIsRetriedOnce) {
    for (int drops : {1, 2}) {
        agent.Reset();
        CHttpRequestExecutor executor("127.0.0.1", agent.Port());
        ASSERT_EQ(Send(executor, "GET", "/server-info/hostname").status, 200);
        agent.Script({{"path", "/drop"}, {"drop", true}, {"count", drops}});
        if (drops == 1) {
            EXPECT_EQ(Send(executor, "GET", "/drop").status, 404);  // the fake's answer to the retry
        } else {
            EXPECT_THROW(Send(executor, "GET", "/drop"), CHttpTransportError);
        }
        const auto requests = agent.Requests();
        ASSERT_EQ(requests.size(), 3u) << drops;
        EXPECT_EQ(requests[1].path, "/drop");
        EXPECT_EQ(requests[2].path, "/drop");
    }
}

TEST_F(HttpExecutorTest, PoolNeverHoldsMoreThanTenConnections) {
    CHttpRequestExecutor executor("127.0.0.1", agent.Port());
    agent.Script({{"path", "/slow"}, {"hang", 0.5}, {"status", 200}, {"body", "s"}, {"count", 15}});
    std::atomic<std::size_t> peak{0};
    std::atomic<bool> done{false};
    std::thread watcher([&] {
        while (!done) {
            peak = std::max<std::size_t>(peak, executor.GetConnectionCount());
            std::this_thread::sleep_for(5ms);
        }
    });
    std::atomic<int> ok{0};
    std::vector<std::thread> callers;
    for (int i = 0; i < 15; ++i)
        callers.emplace_back([&] {
            if (Send(executor, "GET", "/slow").status == 200) ++ok;
        });
    for (auto& t : callers) t.join();
    done = true;
    watcher.join();
    EXPECT_EQ(ok, 15);
    EXPECT_LE(peak.load(), 10u);
    EXPECT_GE(peak.load(), 2u);
}

TEST_F(HttpExecutorTest, ExchangeTimeOutEndsAHungRequest) {
    SHttpSettings settings;
    settings.exchangeTimeout = 300ms;
    CHttpRequestExecutor executor("127.0.0.1", agent.Port(), settings);
    agent.Script({{"path", "/hang"}, {"hang", 3}, {"status", 200}});
    const auto start = std::chrono::steady_clock::now();
    try {
        Send(executor, "GET", "/hang");
        FAIL() << "no time-out";
    } catch (const CHttpTransportError& e) {
        EXPECT_NE(std::string(e.what()).find("timed out"), std::string::npos) << e.what();
    }
    EXPECT_LT(std::chrono::steady_clock::now() - start, 2500ms);
}

TEST_F(HttpExecutorTest, AnswerLargerThanTheBodyLimitFails) {
    SHttpSettings settings;
    settings.bodyLimit = 16;
    CHttpRequestExecutor executor("127.0.0.1", agent.Port(), settings);
    agent.Script({{"path", "/big"}, {"status", 200}, {"body", std::string(64, 'x')}});
    EXPECT_THROW(Send(executor, "GET", "/big"), CHttpTransportError);
    // Also when the length is not declared up front.
    agent.Script({{"path", "/big"}, {"status", 200}, {"body", std::string(64, 'x')}, {"chunked", true}});
    EXPECT_THROW(Send(executor, "GET", "/big"), CHttpTransportError);
    agent.Script({{"path", "/small"}, {"status", 200}, {"body", std::string(16, 'y')}, {"chunked", true}});
    EXPECT_EQ(Send(executor, "GET", "/small").body, std::string(16, 'y'));
}

// A body of known length larger than what one read takes arrives whole, and the connection
// that carried it serves the next request.
TEST_F(HttpExecutorTest, LargeBodyArrivesWholeOnAKeptConnection) {
    std::string body;
    for (int i = 0; body.size() < 3 * 1024 * 1024 + 5; ++i) body += std::to_string(i) + ',';
    CHttpRequestExecutor executor("127.0.0.1", agent.Port());
    agent.Script({{"path", "/large"}, {"status", 200}, {"body", body}, {"count", 2}});
    EXPECT_TRUE(Send(executor, "GET", "/large").body == body);
    EXPECT_TRUE(Send(executor, "GET", "/large").body == body);
    EXPECT_EQ(executor.GetConnectionCount(), 1u);
}

// A body that stops before its announced length: a closed connection is a failure of the
// read, a stalled one ends with the exchange's time-out; neither connection is kept.
TEST_F(HttpExecutorTest, BodyCutShortFailsAndStalledBodyTimesOut) {
    SHttpSettings settings;
    settings.exchangeTimeout = 500ms;
    CHttpRequestExecutor executor("127.0.0.1", agent.Port(), settings);
    const std::string body(512 * 1024, 'z');
    const std::pair<double, const char*> rows[] = {{0.0, "reading the answer"}, {3.0, "timed out"}};
    for (const auto& [stall, text] : rows) {
        agent.Script({{"path", "/cut"}, {"status", 200}, {"body", body}, {"cut", 300 * 1024}, {"stall", stall}});
        const auto start = std::chrono::steady_clock::now();
        try {
            Send(executor, "GET", "/cut");
            ADD_FAILURE() << "accepted a body cut short, stall " << stall;
        } catch (const CHttpTransportError& e) {
            EXPECT_NE(std::string(e.what()).find(text), std::string::npos) << e.what();
        }
        EXPECT_LT(std::chrono::steady_clock::now() - start, 2500ms);
        EXPECT_EQ(executor.GetConnectionCount(), 0u);
    }
}

TEST_F(HttpExecutorTest, NoServerIsATransportError) {
    const auto port = agent.Port();
    agent.Stop();
    CHttpRequestExecutor executor("127.0.0.1", port);
    EXPECT_THROW(Send(executor, "GET", "/"), CHttpTransportError);
    EXPECT_EQ(executor.GetConnectionCount(), 0u);
}

// A peer on a loopback port whose first answer is scripted bytes: each piece sent alone after a
// pause, so that it reaches the client in a read of its own; then the connection is closed, or
// left open to serve further requests with a small sized answer. Counts the connections it
// accepted.
class CScriptedPeer {
public:
    struct SScript {
        std::vector<std::string> pieces;
        bool closeAfter = false;  // else left open (silent until the next request)
    };

    explicit CScriptedPeer(SScript script) : m_script(std::move(script)), m_server([this](int fd) { Serve(fd); }) {}

    std::uint16_t Port() const { return m_server.Port(); }
    int Connections() const { return m_connections; }

private:
    void Serve(int fd) {
        ++m_connections;
        std::string pending;
        for (;;) {
            std::size_t end;
            while ((end = pending.find("\r\n\r\n")) == std::string::npos) {
                char buffer[4096];
                const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
                if (n <= 0) return;
                pending.append(buffer, static_cast<std::size_t>(n));
            }
            pending.erase(0, end + 4);
            if (m_answered.exchange(true)) {
                if (!SendAll(fd, "HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\nok")) return;
                continue;
            }
            // Once the server stops, the connection is shut down: the next piece fails to go.
            for (const auto& piece : m_script.pieces) {
                std::this_thread::sleep_for(20ms);
                if (!SendAll(fd, piece)) return;
            }
            if (m_script.closeAfter) {
                ::shutdown(fd, SHUT_RDWR);
                return;
            }
        }
    }

    const SScript m_script;
    std::atomic<int> m_connections{0};
    std::atomic<bool> m_answered{false};
    // Last: its threads stop before the script goes.
    CLoopbackServer m_server;
};

const std::string kChunkedHead =
    "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nTransfer-Encoding: chunked\r\n\r\n";

// `body` in chunks of `longest` bytes, then one less each, down to 1, and round again.
std::string InChunks(const std::string& body, std::size_t longest) {
    std::string framed;
    for (std::size_t at = 0, i = 0; at < body.size(); at += longest - i % longest, ++i) {
        const std::string piece = body.substr(at, longest - i % longest);
        char line[24];
        framed.append(line, static_cast<std::size_t>(std::snprintf(line, sizeof line, "%zx\r\n", piece.size())));
        framed += piece + "\r\n";
    }
    return framed + "0\r\n\r\n";
}

// Text that repeats only every 89 bytes: a byte lost or taken twice shows.
std::string Patterned(std::size_t size) {
    std::string text(size, ' ');
    for (std::size_t i = 0; i < size; ++i) text[i] = static_cast<char>('!' + i % 89);
    return text;
}

struct SChunkedCase {
    const char* name;
    CScriptedPeer::SScript script;
    std::string body;   // the body read, when `error` is empty
    std::string error;  // else the error's text after "while "
    bool kept = false;  // the connection serves the next request
    const char* method = "GET";
    std::uint64_t bodyLimit = SHttpSettings{}.bodyLimit;
    Millis timeout = 10s;  // of the exchange
};

void PrintTo(const SChunkedCase& row, std::ostream* os) { *os << row.name; }

const std::string kLongText = Patterned(5 * 1024 * 1024 + 3);

const SChunkedCase kChunkedCases[] = {
    // Larger than the first reads and than a huge page's threshold, its size lines falling
    // anywhere within the reads.
    {.name = "ManySmallChunks",
     .script = {.pieces = {kChunkedHead + InChunks(kLongText, 997)}},
     .body = kLongText,
     .kept = true},
    {.name = "OneLargeChunk",
     .script = {.pieces = {kChunkedHead, InChunks(kLongText, kLongText.size())}},
     .body = kLongText,
     .kept = true},
    {.name = "ChunkSplitAcrossReads",
     .script = {.pieces = {kChunkedHead, "1", "0\r", "\n0123456789", "abcdef\r", "\n3;x=", "y\r\nend", "\r", "\n0",
                           "\r\n", "\r", "\n"}},
     .body = "0123456789abcdefend",
     .kept = true},
    {.name = "ExtensionsIgnored",
     .script = {.pieces = {kChunkedHead +
                           "5;name=value\r\nhello\r\n6 ; a ; b=\"quoted; text\"\r\n world\r\n0;last\r\n\r\n"}},
     .body = "hello world",
     .kept = true},
    {.name = "TrailersReadAndDropped",
     .script = {.pieces = {kChunkedHead + "5\r\nhello\r\n0\r\nChecksum: abc\r\nX-Empty:\r\n\r\n"}},
     .body = "hello",
     .kept = true},
    {.name = "SizeWithLeadingZeros",
     .script = {.pieces = {kChunkedHead + "000000000000000000000005\r\nhello\r\n0000\r\n\r\n"}},
     .body = "hello",
     .kept = true},
    {.name = "EmptyBody", .script = {.pieces = {kChunkedHead + "0\r\n\r\n"}}, .body = "", .kept = true},
    {.name = "HeadAnswerHasNoBody", .script = {.pieces = {kChunkedHead}}, .body = "", .kept = true, .method = "HEAD"},
    // Not an error, as before: whatever the bytes are, they belong to no request.
    {.name = "BytesAfterTheLastChunkStopReuse",
     .script = {.pieces = {kChunkedHead + "5\r\nhello\r\n0\r\n\r\nHTTP/1.1 200 OK\r\n"}},
     .body = "hello"},
    {.name = "ConnectionCloseEndsReuse",
     .script =
         {.pieces =
              {"HTTP/1.1 200 OK\r\nConnection: close\r\nTransfer-Encoding: chunked\r\n\r\n5\r\nhello\r\n0\r\n\r\n"}},
     .body = "hello"},
    {.name = "NoLengthNoChunksReadToTheEnd",
     .script = {.pieces = {"HTTP/1.1 200 OK\r\n\r\n", "until the ", "end"}, .closeAfter = true},
     .body = "until the end"},

    {.name = "SizeNotHexadecimal",
     .script = {.pieces = {kChunkedHead + "zz\r\nhello\r\n0\r\n\r\n"}},
     .error = "reading the answer: bad chunk"},
    {.name = "SizeNegative",
     .script = {.pieces = {kChunkedHead + "-5\r\nhello\r\n0\r\n\r\n"}},
     .error = "reading the answer: bad chunk"},
    {.name = "SizeEmpty",
     .script = {.pieces = {kChunkedHead + "\r\nhello\r\n0\r\n\r\n"}},
     .error = "reading the answer: bad chunk"},
    {.name = "SizeOverflowing",
     .script = {.pieces = {kChunkedHead + "10000000000000000\r\nhello\r\n"}},
     .error = "reading the answer: bad chunk"},
    {.name = "SizeFollowedByJunk",
     .script = {.pieces = {kChunkedHead + "5x\r\nhello\r\n0\r\n\r\n"}},
     .error = "reading the answer: bad chunk extension"},
    {.name = "SizeLineEndsInBareLineFeed",
     .script = {.pieces = {kChunkedHead + "5\nhello\r\n0\r\n\r\n"}},
     .error = "reading the answer: bad line ending"},
    {.name = "DataLongerThanItsSize",
     .script = {.pieces = {kChunkedHead + "5\r\nhello!\r\n0\r\n\r\n"}},
     .error = "reading the answer: bad chunk"},
    {.name = "TrailerWithoutColon",
     .script = {.pieces = {kChunkedHead + "5\r\nhello\r\n0\r\nnot a field\r\n\r\n"}},
     .error = "reading the answer: bad field"},
    {.name = "CutOffMidChunk",
     .script = {.pieces = {kChunkedHead + "10\r\nhello"}, .closeAfter = true},
     .error = "reading the answer: partial message"},
    {.name = "CutOffInASizeLine",
     .script = {.pieces = {kChunkedHead + "5\r\nhello\r\n1"}, .closeAfter = true},
     .error = "reading the answer: partial message"},
    {.name = "StalledMidChunkTimesOut",
     .script = {.pieces = {kChunkedHead + "10\r\nhello"}},
     .error = "reading the answer: timed out",
     .timeout = 500ms},
    {.name = "SizeAnnouncesMoreThanTheLimit",
     .script = {.pieces = {kChunkedHead + "ffffffffffffffff\r\n"}},
     .error = "reading the answer: body limit exceeded"},
    // Refused at the chunk that passes the limit, before its data arrives.
    {.name = "ChunksPassTheLimit",
     .script = {.pieces = {kChunkedHead + "10\r\n0123456789abcdef\r\n", "11\r\n"}},
     .error = "reading the answer: body limit exceeded",
     .bodyLimit = 32},
    {.name = "ChunksUpToTheLimit",
     .script = {.pieces = {kChunkedHead + "10\r\n0123456789abcdef\r\n", "10\r\n0123456789abcdef\r\n0\r\n\r\n"}},
     .body = "0123456789abcdef0123456789abcdef",
     .kept = true,
     .bodyLimit = 32},
};

class ChunkedAnswerTest : public ::testing::TestWithParam<SChunkedCase> {};

// A chunked answer is read whole or refused with the reason; a connection is used again only
// after an answer read whole and nothing more.
TEST_P(ChunkedAnswerTest, ReadsOrRefusesTheBody) {
    const auto& row = GetParam();
    CScriptedPeer peer(row.script);
    SHttpSettings settings;
    settings.bodyLimit = row.bodyLimit;
    settings.exchangeTimeout = row.timeout;
    CHttpRequestExecutor executor("127.0.0.1", peer.Port(), settings);
    SHttpRequest request;
    request.method = row.method;
    request.target = "/answer";
    try {
        const auto response = executor.Execute(request);
        EXPECT_TRUE(row.error.empty()) << "read although it should fail while " << row.error;
        EXPECT_EQ(response.status, 200);
        EXPECT_EQ(response.body.size(), row.body.size());
        EXPECT_TRUE(response.body == row.body);
        EXPECT_FALSE(response.GetHeader("Checksum"));
    } catch (const CHttpTransportError& e) {
        EXPECT_EQ(e.what(), "HTTP " + std::string(row.method) + " request failed while " + row.error);
    }
    EXPECT_EQ(executor.GetIdleConnectionCount(), row.kept ? 1u : 0u);
    request.method = "GET";
    EXPECT_EQ(executor.Execute(request).body, "ok");
    EXPECT_EQ(peer.Connections(), row.kept ? 1 : 2);
}

INSTANTIATE_TEST_SUITE_P(Shapes, ChunkedAnswerTest, ::testing::ValuesIn(kChunkedCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace http_test

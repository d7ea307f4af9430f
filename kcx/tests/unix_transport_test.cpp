/*
 * Tests UnixTransport. Make refuses an empty path and creates nothing on disk when it is built.
 * Connecting throws until a server listens on the path, and after that each accepted connection
 * carries its own bytes, separate from the others.
 */
#include <kcx/asio_unix_server.h>
#include <kcx/unix_transport.h>

#include "support/test_servant.h"
#include "support/unix_socket_pair.h"

#include <gtest/gtest.h>
#include <boost/system/system_error.hpp>

#include <filesystem>
#include <stdexcept>

namespace kcx {
namespace {

using testing::HandlerProbe;
using testing::TestServant;

// Make throws std::logic_error for an empty name, but the constructor accepts one. A path under a
// missing directory is stored as given, and the directory is not created.
TEST(UnixTransportTest, MakeRefusesOnlyAnEmptyName) {
    try {
        UnixTransport::Make("");
        FAIL();
    } catch (const std::logic_error& error) {
        EXPECT_STREQ(error.what(), "The file name is empty.");
    }
    const auto transport = UnixTransport::Make("/nonexistent/dir/socket");
    EXPECT_EQ(transport->GetPath(), "/nonexistent/dir/socket");
    EXPECT_FALSE(std::filesystem::exists("/nonexistent/dir"));
    EXPECT_EQ(UnixTransport("").GetPath(), "");
}

TEST(UnixTransportTest, CreateStreamFailsWhileNobodyListensAndConnectsLater) {
    testing::TempDir dir;
    TestServant servant;
    const std::shared_ptr<const TransportInterface> transport = UnixTransport::Make(dir.File("t.sock"));
    // Nothing has bound the socket file yet, so the connect fails with boost's system_error.
    EXPECT_THROW(transport->CreateStream(&servant, nullptr), boost::system::system_error);

    auto server = transport->CreateServer(&servant);
    EXPECT_TRUE(server->IsListening());
    HandlerProbe<std::shared_ptr<StreamInterface>> acceptedA;
    server->AcceptAsync(acceptedA.MakeHandler());
    auto streamA = transport->CreateStream(&servant, nullptr);
    ASSERT_TRUE(acceptedA.WaitForCalls(1));
    HandlerProbe<std::shared_ptr<StreamInterface>> acceptedB;
    server->AcceptAsync(acceptedB.MakeHandler());
    auto streamB = transport->CreateStream(&servant, nullptr);
    ASSERT_TRUE(acceptedB.WaitForCalls(1));

    // Two independent connections.
    acceptedB.Get()->Write("B", 1);
    acceptedA.Get()->Write("A", 1);
    char a = 0;
    char b = 0;
    // Each client end must read the byte that its own accepted end wrote, so crossed connections
    // would show up as a and b swapped.
    streamB->Read(&b, 1);
    streamA->Read(&a, 1);
    EXPECT_EQ(a, 'A');
    EXPECT_EQ(b, 'B');
    // The stream's name wraps the socket path as unix(<path>).
    EXPECT_EQ(streamA->GetName(), "unix(" + dir.File("t.sock") + ")");
    EXPECT_EQ(transport->GetPath(), dir.File("t.sock"));

    for (const auto& stream : {streamA, streamB, acceptedA.Get(), acceptedB.Get()}) {
        stream->Close();
    }
    server->StopListen();
}

}  // namespace
}  // namespace kcx

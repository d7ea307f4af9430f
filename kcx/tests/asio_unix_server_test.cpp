/*
 * Tests AsioUnixServer's listening lifecycle on a Unix domain socket. The cases cover errors
 * before listening, replacing a stale file at the socket path, bind failures and the path length
 * limit, one pending accept at a time with chaining from the completion handler, aborting a
 * pending accept on StopListen, and what is logged when a listening server is destroyed.
 * Connections are made with AsioUnixStream clients, and completions are recorded by HandlerProbe
 * on the TestServant.
 */
#include <kcx/asio_unix_server.h>
#include <kcx/asio_unix_stream.h>
#include <kcx/exceptions.h>

#include "support/test_servant.h"
#include "support/unix_socket_pair.h"

#include <gtest/gtest.h>
#include <boost/system/system_error.hpp>

#include <filesystem>
#include <fstream>
#include <stdexcept>

namespace kcx {
namespace {

using testing::HandlerProbe;
using testing::TestServant;
using StreamProbe = HandlerProbe<std::shared_ptr<StreamInterface>>;

class UnixServerTest : public ::testing::Test {
protected:
    // Draining after StopListen lets an aborted accept's completion run before the probes go out
    // of scope.
    void TearDown() override {
        server_->StopListen();
        servant_.Drain();
    }

    // Waits for call number index, then rethrows its stored result to capture the runtime_error
    // message. The marker string is returned when the call succeeded or threw another type.
    std::string RuntimeErrorOf(const StreamProbe& probe, std::size_t index = 0) {
        EXPECT_TRUE(probe.WaitForCalls(index + 1));
        try {
            probe.Get(index);
        } catch (const std::runtime_error& error) {
            return error.what();
        }
        return "<no runtime error>";
    }

    testing::TempDir dir_;
    TestServant servant_;
    std::shared_ptr<AsioUnixServer> server_ = std::make_shared<AsioUnixServer>(&servant_);
};

TEST_F(UnixServerTest, StateBeforeListening) {
    EXPECT_FALSE(server_->IsListening());
    EXPECT_EQ(server_->GetName(), "unix_server()");
    try {
        server_->GetFilename();
        FAIL();
    } catch (const std::runtime_error& error) {
        EXPECT_STREQ(error.what(), "Incoming connections are not listened.");
    }
    StreamProbe probe;
    // This runs on the IO thread so that a completion delivered inside AcceptAsync would be
    // caught. The error has to arrive later, posted to that thread.
    servant_.RunOnIoThread([&] {
        server_->AcceptAsync(probe.MakeHandler());
        EXPECT_EQ(probe.CallCount(), 0u) << "completed inside the call";
    });
    EXPECT_EQ(RuntimeErrorOf(probe), "Incoming connections are not listened.");
    EXPECT_EQ(probe.GetCalls()[0].thread, servant_.GetIoThreadId());
    server_->StopListen();
}

TEST_F(UnixServerTest, ReplacesAStaleSocketFileAndReportsItsPath) {
    const auto path = dir_.File("stale.sock");
    // A regular file already at the path is replaced by the socket rather than causing a failure.
    std::ofstream(path) << "left over";
    server_->StartListen(path);
    EXPECT_TRUE(server_->IsListening());
    EXPECT_EQ(server_->GetFilename(), path);
    EXPECT_EQ(server_->GetName(), "unix_server(" + path + ")");
    try {
        // A second StartListen while listening throws, and the first listener stays in place.
        server_->StartListen(path);
        FAIL();
    } catch (const std::runtime_error& error) {
        EXPECT_STREQ(error.what(), "Incoming connections are already listened.");
    }
}

TEST_F(UnixServerTest, BindFailuresAndPathLimits) {
    EXPECT_THROW(server_->StartListen(dir_.File("missing/dir.sock")), boost::system::system_error);
    EXPECT_FALSE(server_->IsListening());

    const auto base = dir_.File("");
    // The path is padded to exactly 108 characters. That leaves no room for the terminating null
    // in a 108-byte sun_path on Linux, while 107 characters fit.
    const auto path108 = base + std::string(108 - base.size(), 'p');
    std::ofstream(path108) << "x";
    try {
        server_->StartListen(path108);
        FAIL();
    } catch (const boost::system::system_error& error) {
        EXPECT_EQ(error.code(), boost::asio::error::name_too_long);
    }
    EXPECT_FALSE(std::filesystem::exists(path108)) << "the file is removed before the length check";

    // A failed start leaves the server able to start again.
    const auto path107 = path108.substr(0, 107);
    server_->StartListen(path107);
    EXPECT_EQ(server_->GetFilename(), path107);
}

TEST_F(UnixServerTest, AcceptsOneConnectionAtATimeAndChainsFromTheHandler) {
    server_->StartListen(dir_.File("s.sock"));
    StreamProbe second;
    StreamProbe first;
    auto firstHandler = first.MakeHandler();
    // The first handler issues the next accept from inside its own completion, which is allowed
    // because the earlier accept is no longer pending.
    server_->AcceptAsync([&, firstHandler](boost::future<std::shared_ptr<StreamInterface>> result) {
        firstHandler(std::move(result));
        server_->AcceptAsync(second.MakeHandler());
    });
    StreamProbe refused;
    // A second accept while the first is pending is refused with an error completion instead of
    // being queued.
    server_->AcceptAsync(refused.MakeHandler());
    EXPECT_EQ(RuntimeErrorOf(refused), "Incoming connections listener is in a pending state.");

    auto clientA = std::make_shared<AsioUnixStream>(&servant_);
    clientA->Open(dir_.File("s.sock"));
    ASSERT_TRUE(first.WaitForCalls(1));
    auto peerA = first.Get();
    EXPECT_TRUE(peerA->IsOpened());
    // The accepted peer has no path of its own, so its name shows "unknown".
    EXPECT_EQ(peerA->GetName(), "unix(unknown)");

    auto clientB = std::make_shared<AsioUnixStream>(&servant_);
    clientB->Open(dir_.File("s.sock"));
    ASSERT_TRUE(second.WaitForCalls(1));
    auto peerB = second.Get();
    // The byte written on the accepted side must come out of the client socket.
    peerB->Write("b", 1);
    char byte = 0;
    EXPECT_EQ(clientB->Read(&byte, 1), 1u);
    EXPECT_EQ(byte, 'b');
    servant_.Drain();
    // After draining, the first and refused probes still have one call each, so nothing was
    // completed twice.
    EXPECT_EQ(first.CallCount(), 1u);
    EXPECT_EQ(refused.CallCount(), 1u);

    for (const auto& stream : {clientA, clientB}) {
        stream->Close();
    }
    peerA->Close();
    peerB->Close();
}

// A pending accept is completed once, with an abort, when the server stops.
TEST_F(UnixServerTest, StopListenCompletesThePendingAccept) {
    server_->StartListen(dir_.File("s.sock"));
    StreamProbe pending;
    server_->AcceptAsync(pending.MakeHandler());
    server_->StopListen();
    EXPECT_FALSE(server_->IsListening());
    ASSERT_TRUE(pending.WaitForCalls(1));
    EXPECT_THROW(pending.Get(), OperationAbortError);
    servant_.Drain();
    EXPECT_EQ(pending.CallCount(), 1u);
    // Calling StopListen again when not listening does nothing.
    server_->StopListen();

    // Listening again works, and the name keeps the last path meanwhile.
    EXPECT_EQ(server_->GetName(), "unix_server(" + dir_.File("s.sock") + ")");
    server_->StartListen(dir_.File("t.sock"));
    EXPECT_EQ(server_->GetFilename(), dir_.File("t.sock"));
}

TEST(UnixServerLifetimeTest, DestroyingAListeningServerIsReportedNotFatal) {
    testing::TempDir dir;
    TestServant servant;
    // Destroying a server that is still listening must log an error rather than throw or abort the
    // test.
    auto logger = std::make_shared<testing::RecordingLogger>(3);
    servant.SetLogger(logger);
    {
        auto server = std::make_shared<AsioUnixServer>(&servant);
        server->StartListen(dir.File("leak.sock"));
    }
    // The message must be logged exactly once, and the start log line once, so the destroyed
    // server logged no duplicates.
    EXPECT_EQ(logger->Find("The AsioUnixServer must be closed explicitly.").size(), 1u);
    EXPECT_EQ(logger->Find("Starting listen").size(), 1u);
}

}  // namespace
}  // namespace kcx

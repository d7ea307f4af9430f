/*
 * Exercises AsioUnixStream over a connected pair of Unix-domain sockets made by a test helper,
 * with a TestServant supplying the I/O thread on which every completion handler must run. Each
 * fixture test starts an asynchronous read or write with a HandlerProbe's handler, then waits for
 * exactly one call and checks either the delivered count or the exception type and its exact text.
 * The cases cover end of stream, a vanished peer, read and write time-outs, Close and Cancel,
 * argument checks, the one-pending-read rule, reopening, path length limits, a peer reset and log
 * records. SetUp builds the pair on a socket file in a temporary directory and TearDown shuts it
 * down.
 */
#include <kcx/asio_unix_stream.h>
#include <kcx/exceptions.h>
#include <kcx/unix_transport.h>

#include "support/test_servant.h"
#include "support/unix_socket_pair.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <boost/asio/local/connect_pair.hpp>
#include <boost/system/system_error.hpp>

#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>

namespace kcx {
namespace {

using namespace std::chrono_literals;
using testing::HandlerProbe;
using ::testing::HasSubstr;
using testing::TestServant;
using Probe = HandlerProbe<std::size_t>;

// dir_ and servant_ are declared before pair_, so both are built before the pair and destroyed
// after it.
class UnixStreamTest : public ::testing::Test {
protected:
    // The socket file lives in the test's own temporary directory, and the
    // CloseAbortsBothDirections test expects GetName to report this same path.
    void SetUp() override { pair_ = testing::MakeUnixSocketPair(servant_, dir_.File("stream.sock")); }
    void TearDown() override { pair_.Shutdown(); }

    // The probe got exactly one call, on the servant's I/O thread.
    void ExpectOneCallOnIoThread(const Probe& probe) {
        // The wait comes first and Drain second, so that a stray second call already posted to the
        // servant would show up in the count below.
        ASSERT_TRUE(probe.WaitForCalls(1));
        servant_.Drain();
        const auto calls = probe.GetCalls();
        ASSERT_EQ(calls.size(), 1u);
        // A handler run on the test thread, or inside the initiating call, fails here.
        EXPECT_EQ(calls[0].thread, servant_.GetIoThreadId());
    }

    // E is the exception type expected from Get, and what() must match the text exactly. A normal
    // completion or any other exception type is recorded as a failure.
    template <class E>
    void ExpectError(const Probe& probe, const std::string& text) {
        ExpectOneCallOnIoThread(probe);
        try {
            probe.Get();
            ADD_FAILURE() << "completed without error, expected " << text;
        } catch (const E& error) {
            EXPECT_EQ(std::string(error.what()), text);
        } catch (const std::exception& error) {
            ADD_FAILURE() << "other error: " << error.what();
        }
    }

    void ExpectValue(const Probe& probe, std::size_t value) {
        ExpectOneCallOnIoThread(probe);
        EXPECT_EQ(probe.Get(), value);
    }

    // Starts a write that cannot finish while the peer reads nothing.
    void StartStuckWrite(Probe& probe) {
        // 8 MiB is far more than the socket buffers can hold, so with the peer reading nothing the
        // write stays pending. stuck_ is a member so that the buffer outlives the operation.
        stuck_.assign(8 * 1024 * 1024, 'w');
        pair_.client->WriteAsync(stuck_.data(), stuck_.size(), probe.MakeHandler());
        // The 50 ms pause gives the write time to finish if it could; a probe with no calls after
        // it shows the write is stuck.
        std::this_thread::sleep_for(50ms);
        ASSERT_EQ(probe.CallCount(), 0u);
    }

    testing::TempDir dir_;
    TestServant servant_;
    testing::UnixSocketPair pair_;
    std::string stuck_;
};

// The peer writes ten bytes and closes, and a 16-byte read returns only the 10 that arrived.
TEST_F(UnixStreamTest, ReadGetsWhatArrivedBeforeTheEndThenEndErrors) {
    pair_.peer->Write("0123456789", 10);
    pair_.peer->Close();

    char buffer[16] = {};
    Probe first;
    pair_.client->ReadAsync(buffer, sizeof(buffer), first.MakeHandler());
    ExpectValue(first, 10);
    EXPECT_EQ(std::string(buffer, 10), "0123456789");

    // Once the end has been reached, each later read fails with IoDeviceEndError instead of
    // completing again; it is checked twice to show that the state persists.
    for (int i = 0; i < 2; ++i) {
        Probe later;
        pair_.client->ReadAsync(buffer, 1, later.MakeHandler());
        ExpectError<IoDeviceEndError>(later, "Unexpected I/O device end");
    }
}

// With no data before the close, the first read completes with a count of 0, and only the next
// read reports the end error.
TEST_F(UnixStreamTest, PeerClosingWithoutDataEndsTheStream) {
    pair_.peer->Close();
    char byte = 0;
    Probe first;
    pair_.client->ReadAsync(&byte, 1, first.MakeHandler());
    ExpectValue(first, 0);
    Probe second;
    pair_.client->ReadAsync(&byte, 1, second.MakeHandler());
    ExpectError<IoDeviceEndError>(second, "Unexpected I/O device end");
}

TEST_F(UnixStreamTest, WriteToAPeerThatHasGoneIsBrokenWithoutSignal) {
    pair_.peer->Close();
    // The broken error repeats on a second write, so the stream keeps reporting the vanished peer.
    for (int i = 0; i < 2; ++i) {
        Probe probe;
        pair_.client->WriteAsync("abc", 3, probe.MakeHandler());
        ExpectError<IoDeviceBrokenError>(probe, "I/O device broken");
    }
    // Closing skips the shutdown of a broken connection and still closes.
    pair_.client->Close();
    EXPECT_FALSE(pair_.client->IsOpened());
}

TEST_F(UnixStreamTest, ReadTimeoutAbortsThePendingWriteAndKeepsTheStreamOpen) {
    // 100 is read back unchanged, and the failure below comes no sooner than 90 ms, which fits a
    // value in milliseconds.
    pair_.client->SetReadTimeout(100);
    EXPECT_EQ(pair_.client->GetReadTimeout(), 100u);
    Probe write;
    StartStuckWrite(write);

    char buffer[3] = {};
    Probe read;
    const auto start = std::chrono::steady_clock::now();
    pair_.client->ReadAsync(buffer, sizeof(buffer), read.MakeHandler());
    // The read times out with no data arriving, and that same time-out ends the stuck write with
    // the abort error, while the stream stays opened.
    ExpectError<IoStreamOperationTimeoutError>(read, "I/O stream operation timeout");
    EXPECT_GE(std::chrono::steady_clock::now() - start, 90ms);
    ExpectError<IoStreamOperationAbortError>(write, "I/O stream operation aborted");
    EXPECT_TRUE(pair_.client->IsOpened());

    // Zero turns the read time-out off. The read then waits 200 ms with no call and completes only
    // once the peer writes.
    pair_.client->SetReadTimeout(0);
    Probe again;
    pair_.client->ReadAsync(buffer, sizeof(buffer), again.MakeHandler());
    std::this_thread::sleep_for(200ms);
    EXPECT_EQ(again.CallCount(), 0u) << "no time-out without a time-out value";
    pair_.peer->Write("xyz", 3);
    ExpectValue(again, 3);
    EXPECT_EQ(std::string(buffer, 3), "xyz");
}

TEST_F(UnixStreamTest, WriteTimeoutEndsAStuckWrite) {
    // A write time-out alone ends a stuck write with the timeout error rather than abort, and the
    // stream stays open.
    pair_.client->SetWriteTimeout(100);
    stuck_.assign(8 * 1024 * 1024, 'w');
    Probe write;
    pair_.client->WriteAsync(stuck_.data(), stuck_.size(), write.MakeHandler());
    ExpectError<IoStreamOperationTimeoutError>(write, "I/O stream operation timeout");
    EXPECT_TRUE(pair_.client->IsOpened());
}

// Close with a read and a write pending ends both with IoStreamOperationAbortError. A second Close
// is allowed, a read after it fails with IoStreamClosedError, and the name keeps the path.
TEST_F(UnixStreamTest, CloseAbortsBothDirections) {
    Probe write;
    StartStuckWrite(write);
    char byte = 0;
    Probe read;
    pair_.client->ReadAsync(&byte, 1, read.MakeHandler());

    pair_.client->Close();
    EXPECT_FALSE(pair_.client->IsOpened());
    ExpectOneCallOnIoThread(read);
    EXPECT_THROW(read.Get(), IoStreamOperationAbortError);
    ExpectError<IoStreamOperationAbortError>(write, "I/O stream operation aborted");

    pair_.client->Close();
    Probe afterClose;
    pair_.client->ReadAsync(&byte, 1, afterClose.MakeHandler());
    ExpectError<IoStreamClosedError>(afterClose, "I/O stream closed");
    EXPECT_EQ(pair_.client->GetName(), "unix(" + dir_.File("stream.sock") + ")");
}

// Cancel aborts only the pending read. The stream stays opened, and the next read receives
// normally.
TEST_F(UnixStreamTest, CancelAbortsTheReadAndKeepsTheStreamOpen) {
    char buffer[2] = {};
    Probe read;
    pair_.client->ReadAsync(buffer, sizeof(buffer), read.MakeHandler());
    pair_.client->Cancel();
    ExpectOneCallOnIoThread(read);
    EXPECT_THROW(read.Get(), IoStreamOperationAbortError);
    EXPECT_TRUE(pair_.client->IsOpened());

    Probe next;
    pair_.client->ReadAsync(buffer, sizeof(buffer), next.MakeHandler());
    pair_.peer->Write("ok", 2);
    ExpectValue(next, 2);
}

TEST_F(UnixStreamTest, LargeWriteCompletesOnceWithEveryByte) {
    // i * 7 stored as char cycles through byte values, so a lost or reordered chunk changes the
    // comparison; for example, i = 37 gives 259, which is stored as 3.
    std::string data(200000, '\0');
    for (std::size_t i = 0; i < data.size(); ++i) {
        data[i] = static_cast<char>(i * 7);
    }
    std::string received(data.size(), '\0');
    Probe read;
    // The peer reads exactly 200000 bytes. The client's write must report the full count in one
    // call, however many socket writes it takes.
    pair_.peer->ReadAsyncExactly(received.data(), received.size(), read.MakeHandler());
    Probe write;
    pair_.client->WriteAsync(data.data(), data.size(), write.MakeHandler());
    ExpectValue(write, 200000);
    ExpectValue(read, 200000);
    EXPECT_EQ(received, data);
}

TEST_F(UnixStreamTest, ArgumentErrorsAreThrownAndNothingIsPosted) {
    Probe zero;
    // A zero-length read with a null buffer is accepted and completes with 0, while a null buffer
    // with a nonzero length throws at once.
    pair_.client->ReadAsync(nullptr, 0, zero.MakeHandler());
    ExpectValue(zero, 0);

    Probe refused;
    try {
        pair_.client->ReadAsync(nullptr, 1, refused.MakeHandler());
        FAIL() << "accepted";
    } catch (const std::invalid_argument& error) {
        EXPECT_STREQ(error.what(), "Invalid buffer pointer");
    }
    // A stream that was never opened still refuses an empty handler with a thrown runtime_error.
    auto closed = std::make_shared<AsioUnixStream>(&servant_);
    char byte = 0;
    try {
        closed->ReadAsync(&byte, 1, nullptr);
        FAIL() << "accepted";
    } catch (const std::runtime_error& error) {
        EXPECT_STREQ(error.what(), "The handler is empty.");
    }
    // After draining, the refused handler has still not run: argument errors are only thrown,
    // never also posted.
    servant_.Drain();
    EXPECT_EQ(refused.CallCount(), 0u);
}

TEST_F(UnixStreamTest, SecondReadIsRefusedWithoutDisturbingTheFirst) {
    char first[4] = {};
    char second[4] = {};
    Probe pending;
    Probe refused;
    Probe write;
    pair_.client->ReadAsync(first, sizeof(first), pending.MakeHandler());
    // The second read fails through its own handler with the pending error. The first read and a
    // write then complete normally, so a pending read does not block writes.
    pair_.client->ReadAsync(second, sizeof(second), refused.MakeHandler());
    ExpectError<IoStreamOperationPendingError>(refused, "I/O stream already have pending operation");
    pair_.client->WriteAsync("ping", 4, write.MakeHandler());
    ExpectValue(write, 4);
    pair_.peer->Write("data", 4);
    ExpectValue(pending, 4);
    EXPECT_EQ(std::string(first, 4), "data");
}

TEST_F(UnixStreamTest, HandlersNeverRunInsideTheCallOrOnTheCallersThread) {
    auto closed = std::make_shared<AsioUnixStream>(&servant_);
    char byte = 0;
    Probe probe;
    // Even on the I/O thread, the closed-stream error is posted rather than delivered inside
    // ReadAsync.
    servant_.RunOnIoThread([&] {
        closed->ReadAsync(&byte, 1, probe.MakeHandler());
        EXPECT_EQ(probe.CallCount(), 0u) << "completed inside the call";
    });
    ExpectError<IoStreamClosedError>(probe, "I/O stream closed");

    // A blocking form on the I/O thread would wait for itself.
    servant_.RunOnIoThread([&] { EXPECT_THROW(pair_.client->Read(&byte, 1), std::logic_error); });
}

TEST_F(UnixStreamTest, AHandlerMayStartTheNextReadAtOnce) {
    char buffer[2] = {};
    Probe second;
    Probe first;
    // The probe's handler is copied into the lambda, so the first call is recorded before the
    // second read starts.
    auto chained = first.MakeHandler();
    // The handler starts the next read from inside the completion, so the first read's slot must
    // already be free when its handler runs.
    pair_.client->ReadAsync(buffer, 1, [&, chained](boost::future<std::size_t> result) {
        chained(std::move(result));
        pair_.client->ReadAsync(buffer + 1, 1, second.MakeHandler());
    });
    // Both bytes arrive together, but the first read takes only one, leaving 'b' for the second
    // read.
    pair_.peer->Write("ab", 2);
    ExpectValue(first, 1);
    ExpectValue(second, 1);
    EXPECT_EQ(std::string(buffer, 2), "ab");
}

TEST_F(UnixStreamTest, ReopenAfterCloseClearsTheEndFlag) {
    pair_.peer->Close();
    char byte = 0;
    // Blocking Read follows the same rules: 0 on the first read after the peer closed, then
    // IoDeviceEndError.
    EXPECT_EQ(pair_.client->Read(&byte, 1), 0u);
    EXPECT_THROW(pair_.client->Read(&byte, 1), IoDeviceEndError);
    try {
        // Open on an opened stream throws logic_error even after the end was seen.
        pair_.client->Open(dir_.File("stream.sock"));
        FAIL() << "opened twice";
    } catch (const std::logic_error& error) {
        EXPECT_STREQ(error.what(), "The stream is already opened.");
    }
    pair_.client->Close();

    // After Close, Open on the same object connects again through the server, and the end state no
    // longer applies: a byte written by the accepted peer is read normally.
    testing::HandlerProbe<std::shared_ptr<StreamInterface>> accepted;
    pair_.server->AcceptAsync(accepted.MakeHandler());
    pair_.client->Open(dir_.File("stream.sock"));
    ASSERT_TRUE(accepted.WaitForCalls(1));
    auto peer = accepted.Get();
    EXPECT_EQ(peer->GetName(), "unix(unknown)") << "the client's socket has no name";
    peer->Write("z", 1);
    EXPECT_EQ(pair_.client->Read(&byte, 1), 1u);
    EXPECT_EQ(byte, 'z');
    peer->Close();
}

// A fresh stream names itself unix(unknown), and Cancel without a socket throws the system
// bad_descriptor error.
TEST(UnixStreamOpenTest, NamesPathLimitsAndConnectFailures) {
    testing::TempDir dir;
    TestServant servant;
    auto stream = std::make_shared<AsioUnixStream>(&servant);
    EXPECT_EQ(stream->GetName(), "unix(unknown)");
    EXPECT_FALSE(stream->IsExtendedProtocol());
    try {
        stream->Cancel();
        FAIL() << "cancelled without a socket";
    } catch (const boost::system::system_error& error) {
        EXPECT_EQ(error.code(), boost::asio::error::bad_descriptor);
    }

    const auto base = dir.File("");
    // The directory path is padded with 'p' to exactly 107 bytes. A Unix socket address holds 108
    // bytes including the terminating zero, so 107 is the longest usable path and 108 fails with
    // name_too_long.
    const auto path107 = base + std::string(107 - base.size(), 'p');
    const auto path108 = path107 + "q";
    try {
        stream->Open(path108);
        FAIL() << "opened a 108-byte path";
    } catch (const boost::system::system_error& error) {
        EXPECT_EQ(error.code(), boost::asio::error::name_too_long);
    }
    try {
        // The 107-byte path passes the length check and fails only at connect, since nothing
        // listens there yet; the failed Open leaves the stream closed.
        stream->Open(path107);
        FAIL() << "connected to nothing";
    } catch (const boost::system::system_error& error) {
        EXPECT_NE(error.code(), boost::asio::error::name_too_long) << "107 bytes reach the connect";
    }
    EXPECT_FALSE(stream->IsOpened());

    // The same stream connects once someone listens there.
    auto server = std::make_shared<AsioUnixServer>(&servant);
    server->StartListen(path107);
    stream->Open(path107);
    EXPECT_TRUE(stream->IsOpened());
    EXPECT_EQ(stream->GetName(), "unix(" + path107 + ")");
    stream->Close();
    server->StopListen();
}

// A reset needs the peer to vanish with unread data and no orderly shutdown,
// which a raw socket of a connected pair can do.
TEST(UnixStreamResetTest, PeerResetEndsReadsAndBreaksWrites) {
    TestServant servant;
    UnixSocket ours(servant.GetIoContext());
    UnixSocket theirs(servant.GetIoContext());
    boost::asio::local::connect_pair(ours, theirs);
    // A stream that adopts an already connected socket has no path, and names itself
    // unix(unknown).
    auto stream = std::make_shared<AsioUnixStream>(&servant, std::move(ours));
    EXPECT_EQ(stream->GetName(), "unix(unknown)");
    stream->Write("unread", 6);
    theirs.close();

    char byte = 0;
    Probe read;
    stream->ReadAsync(&byte, 1, read.MakeHandler());
    // The reset reaches a read as the same end error as an orderly close, while a later blocking
    // write fails as broken.
    ASSERT_TRUE(read.WaitForCalls(1));
    try {
        read.Get();
        ADD_FAILURE() << "no error";
    } catch (const IoDeviceEndError& error) {
        EXPECT_STREQ(error.what(), "Unexpected I/O device end");
    }
    EXPECT_THROW(stream->Write("x", 1), IoDeviceBrokenError);
    stream->Close();
}

TEST(UnixStreamLogTest, OperationsWriteTheirRecordsWithOneContextNumber) {
    testing::TempDir dir;
    TestServant servant;
    auto logger = std::make_shared<testing::RecordingLogger>(1);
    servant.SetLogger(logger);
    auto pair = testing::MakeUnixSocketPair(servant, dir.File("log.sock"));
    // One write of 5 bytes logs one request record with its size and one completion record whose
    // text is matched exactly.
    pair.client->Write("abcde", 5);
    servant.Drain();

    const auto requests = logger->Find("write request (size: 5)");
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].name, "unix(" + dir.File("log.sock") + ")");
    EXPECT_EQ(requests[0].level, 1);
    EXPECT_EQ(logger->Find("write complete (err:system:0, count:5, fulfilled: false)").size(), 1u);
    const auto created = logger->Find(") create");
    const auto destroyed = logger->Find(") destroy");
    ASSERT_FALSE(created.empty());
    // The last create record belongs to the Write operation. The same message with create replaced
    // by destroy must also appear, so each operation logs its start and end under one context
    // number.
    const auto& last = created.back();
    EXPECT_EQ(last.name, "unix(" + dir.File("log.sock") + ")::Write");
    bool matched = false;
    for (const auto& record : destroyed) {
        matched =
            matched || record.message == std::string(last.message).replace(last.message.find("create"), 6, "destroy");
    }
    EXPECT_TRUE(matched) << last.message;
    pair.Shutdown();
    // Shutdown closes the client, and that close logs a closing connection record.
    EXPECT_FALSE(logger->Find("closing connection").empty());
}

}  // namespace
}  // namespace kcx

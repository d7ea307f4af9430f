/*
 * Tests AbstractStream's asynchronous exact reads, its timeouts and flags, the logging of its
 * operation contexts, and ResizableBuffer's transfers to and from a stream. ScriptedStream serves
 * fed bytes in pieces of at most maxChunk, so exact reads need several underlying reads.
 * Completions are recorded by a HandlerProbe, and each test checks that it fired exactly once and
 * on the TestServant's IO thread.
 */
#include <kcx/abstract_stream.h>
#include <kcx/exceptions.h>
#include <kcx/resizable_buffer.h>

#include "support/bytes.h"
#include "support/scripted_stream.h"
#include "support/test_servant.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace kcx {
namespace {

using testing::HandlerProbe;
using testing::ScriptedStream;
using testing::TestServant;
using Probe = HandlerProbe<std::size_t>;

class AbstractStreamTest : public ::testing::Test {
protected:
    // maxChunk caps what each underlying read returns, which forces an exact read to loop.
    std::shared_ptr<ScriptedStream> MakeStream(std::size_t maxChunk) {
        return std::make_shared<ScriptedStream>(&servant_, maxChunk);
    }

    // Draining after the first call lets any second, erroneous completion arrive before the count
    // is checked.
    void ExpectOnce(const Probe& probe) {
        ASSERT_TRUE(probe.WaitForCalls(1));
        servant_.Drain();
        ASSERT_EQ(probe.CallCount(), 1u);
        EXPECT_EQ(probe.GetCalls()[0].thread, servant_.GetIoThreadId());
    }

    TestServant servant_;
};

TEST_F(AbstractStreamTest, ExactReadCollectsChunksIntoOneCompletion) {
    // With chunks of 4, the ten bytes arrive as 4, 4 and 2, yet the probe sees one completion of
    // 10.
    auto stream = MakeStream(4);
    stream->Feed("0123456789");
    char buffer[10] = {};
    Probe probe;
    stream->ReadAsyncExactly(buffer, sizeof(buffer), probe.MakeHandler());
    ExpectOnce(probe);
    EXPECT_EQ(probe.Get(), 10u);
    EXPECT_EQ(std::string(buffer, 10), "0123456789");
}

TEST_F(AbstractStreamTest, ExactReadThatMeetsTheEndKeepsWhatArrived) {
    auto stream = MakeStream(4);
    // The input ends after 4 of the 10 requested bytes. The read fails with IoDeviceEndError, but
    // the 4 bytes stay in the buffer.
    stream->Feed("abcd");
    stream->EndInput();
    char buffer[10] = {};
    Probe probe;
    stream->ReadAsyncExactly(buffer, sizeof(buffer), probe.MakeHandler());
    ExpectOnce(probe);
    EXPECT_THROW(probe.Get(), IoDeviceEndError);
    EXPECT_EQ(std::string(buffer, 4), "abcd");
}

TEST_F(AbstractStreamTest, ExactReadOfNothingCompletesWithZero) {
    auto stream = MakeStream(4);
    Probe probe;
    stream->ReadAsyncExactly(nullptr, 0, probe.MakeHandler());
    ExpectOnce(probe);
    EXPECT_EQ(probe.Get(), 0u);
    // A nonzero length with a null buffer and null handler is refused synchronously with a
    // runtime_error, not through a completion.
    EXPECT_THROW(stream->ReadAsyncExactly(nullptr, 1, nullptr), std::runtime_error);
}

TEST_F(AbstractStreamTest, ExactReadPassesStreamErrorsOn) {
    auto stream = MakeStream(4);
    char buffer[4];
    Probe probe;
    stream->ReadAsyncExactly(buffer, sizeof(buffer), probe.MakeHandler());
    // Closing while a read is pending completes that read with an abort error.
    stream->Close();
    ExpectOnce(probe);
    EXPECT_THROW(probe.Get(), IoStreamOperationAbortError);
}

TEST_F(AbstractStreamTest, TimeoutsAreMillisecondsOutside) {
    auto stream = MakeStream(4);
    EXPECT_EQ(stream->GetReadTimeout(), 0u);
    stream->SetReadTimeout(250);
    stream->SetWriteTimeout(5000);
    EXPECT_EQ(stream->GetReadTimeout(), 250u);
    EXPECT_EQ(stream->GetWriteTimeout(), 5000u);
    EXPECT_FALSE(stream->IsPartialReadEnabled());
    stream->SetPartialReadEnabled(true);
    EXPECT_TRUE(stream->IsPartialReadEnabled());
    EXPECT_EQ(stream->GetServant(), &servant_);
}

TEST_F(AbstractStreamTest, OperationContextsLogCreateAndDestroyWithIncreasingNumbers) {
    auto logger = std::make_shared<testing::RecordingLogger>(1);
    servant_.SetLogger(logger);
    Probe probe;
    std::uint64_t first = 0;
    {
        AbstractStream::ReadContext a("s::Read", &servant_, probe.MakeHandler(), nullptr, 0);
        AbstractStream::WriteContext b("s::Write", &servant_, probe.MakeHandler(), nullptr, 0);
        first = a.number;
        // Contexts take consecutive numbers across the read and write kinds.
        EXPECT_EQ(b.number, first + 1);
    }
    const auto records = logger->GetRecords();
    // Four records: a create for each context, then destroy for b and for a. Locals are destroyed
    // in reverse order, so records[3] belongs to a.
    ASSERT_EQ(records.size(), 4u);
    EXPECT_EQ(records[0].message, "OpCtx(" + std::to_string(first) + ") create");
    EXPECT_EQ(records[0].name, "s::Read");
    EXPECT_EQ(records[0].function, "AbstractOperationContext");
    EXPECT_EQ(records[3].message, "OpCtx(" + std::to_string(first) + ") destroy");
    EXPECT_EQ(records[3].function, "~AbstractOperationContext");
}

TEST_F(AbstractStreamTest, BufferTransfersToAndFromStreams) {
    auto stream = MakeStream(3);
    stream->Feed("abcdefgh");

    ResizableBuffer partial;
    Probe some;
    // A partial read of up to 5 bytes gets one 3-byte chunk, "abc", and the buffer position
    // advances by 3.
    partial.ReadFromAsync(*stream, 5, some.MakeHandler());
    ExpectOnce(some);
    EXPECT_EQ(some.Get(), 3u);
    EXPECT_EQ(testing::Content(partial), "abc");
    EXPECT_EQ(partial.GetPosition(), 3u);

    ResizableBuffer exact;
    exact.Write("H", 1);
    Probe all;
    // Five bytes, "defgh", are gathered across two chunks and stored after the existing "H".
    exact.ReadFromAsyncExactly(*stream, 5, all.MakeHandler());
    ExpectOnce(all);
    EXPECT_EQ(all.Get(), 5u);
    EXPECT_EQ(testing::Content(exact), "Hdefgh");
    EXPECT_EQ(exact.GetPosition(), 1u) << "the exact form does not move the position";

    exact.SetPosition(1);
    Probe written;
    exact.WriteToAsync(*stream, 5, written.MakeHandler());
    ExpectOnce(written);
    EXPECT_EQ(stream->GetWritten(), "defgh");

    Probe tooMuch;
    servant_.RunOnIoThread([&] {
        // This runs on the IO thread, so a completion delivered inside the call would show up in
        // CallCount right away. A request for 6 bytes fails with IoDeviceEndError.
        exact.WriteToAsync(*stream, 6, tooMuch.MakeHandler());
        EXPECT_EQ(tooMuch.CallCount(), 0u) << "errors are posted, never delivered inside the call";
    });
    ExpectOnce(tooMuch);
    EXPECT_THROW(tooMuch.Get(), IoDeviceEndError);
}

}  // namespace
}  // namespace kcx

// Many non-blocking virtual streams at once over one channel: every byte arrives, in order, on
// the right stream, and no completion handler runs twice.

#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <random>
#include <thread>

#include <kcx/nonblocking_virtual_stream.h>
#include <kcx/virtual_stream_dispatcher.h>
#include "support/channel_fixture.h"

namespace kcx {
namespace {

using testing::FrameworkPair;

// The test runs 24 streams of 192 KiB each. Writers send chunks of 0 to 8999 bytes, and readers
// ask for 1 to 12000 bytes.
constexpr int kStreams = 24;
constexpr size_t kBytesPerStream = 192 * 1024;

// This gives the expected byte for a stream id and offset. Mixing in the id makes data delivered
// to the wrong stream show up as wrong bytes. Example: id 2, offset 1 gives 31 + 14 = 45.
uint8_t ByteAt(int32_t id, size_t offset) { return static_cast<uint8_t>(offset * 31 + static_cast<uint32_t>(id) * 7); }

// Runs one asynchronous operation and waits for it, counting how often its handler runs.
class Once {
public:
    explicit Once(std::atomic<int>& doubleCalls) : doubleCalls_(doubleCalls) {}

    // The first call forwards the result, or its exception, to the promise. Every later call only
    // increments doubleCalls, so the promise is set only once.
    StreamInterface::Handler Handler() {
        return [this, calls = calls_, promise = promise_](boost::future<size_t> result) {
            if (calls->fetch_add(1) != 0) {
                ++doubleCalls_;
                return;
            }
            try {
                promise->set_value(result.get());
            } catch (...) {
                promise->set_exception(std::current_exception());
            }
        };
    }
    // Blocks until the handler has run. get() rethrows an exception reported by the operation.
    size_t Wait() { return promise_->get_future().get(); }

private:
    std::atomic<int>& doubleCalls_;
    std::shared_ptr<std::atomic<int>> calls_ = std::make_shared<std::atomic<int>>(0);
    std::shared_ptr<std::promise<size_t>> promise_ = std::make_shared<std::promise<size_t>>();
};

TEST(VirtualStreamStress, ConcurrentStreamsDeliverEveryByteInOrder) {
    FrameworkPair pair;
    auto streamsA = pair.a->StartStreams();
    auto streamsB = pair.b->StartStreams();
    pair.a->dispatcher->Start();
    pair.b->dispatcher->Start();

    struct Link {
        std::shared_ptr<NonBlockingVirtualStream> writer;
        std::shared_ptr<NonBlockingVirtualStream> reader;
    };
    std::vector<Link> links;
    for (int i = 0; i < kStreams; ++i) {
        // The B side registers the negated id, which is the id A's packets carry when they arrive
        // there.
        const int32_t id = streamsA->NextStreamId();
        auto onA = std::make_shared<NonBlockingVirtualStream>(id, streamsA);
        auto onB = std::make_shared<NonBlockingVirtualStream>(VirtualStreamPacket::NegateId(id), streamsB);
        for (const auto& stream : {onA, onB}) {
            stream->suppressDispose = true;
            stream->Open();
        }
        // Even links write from A to B and odd links from B to A, so both dispatchers send and
        // receive.
        Link link = i % 2 == 0 ? Link{onA, onB} : Link{onB, onA};
        // Partial reads are on when i % 4 is 0 or 1 and off when it is 2 or 3, which covers both
        // read modes in both directions.
        link.reader->SetPartialReadEnabled(i % 4 < 2);
        links.push_back(link);
    }

    std::atomic<int> doubleCalls{0};
    std::vector<std::future<std::string>> results;
    for (int i = 0; i < kStreams; ++i) {
        const Link link = links[i];
        // std::launch::async gives each of the 48 tasks its own thread, so all streams load the
        // channel at once. A task reports failure by returning a message instead of throwing.
        results.push_back(std::async(std::launch::async, [&doubleCalls, link, i]() -> std::string {
            // Seeding with i makes each link's chunk sizes the same on every run.
            std::mt19937 random(static_cast<unsigned>(i));
            const int32_t id = link.writer->GetStreamId();
            std::vector<uint8_t> chunk;
            for (size_t offset = 0; offset < kBytesPerStream;) {
                const size_t size = std::min<size_t>(random() % 9000, kBytesPerStream - offset);
                chunk.resize(size);
                for (size_t k = 0; k < size; ++k) {
                    chunk[k] = ByteAt(id, offset + k);
                }
                Once write(doubleCalls);
                link.writer->WriteAsync(chunk.data(), size, write.Handler());
                if (write.Wait() != size) {
                    return "short write";
                }
                offset += size;
            }
            return {};
        }));
        results.push_back(std::async(std::launch::async, [&doubleCalls, link, i]() -> std::string {
            std::mt19937 random(static_cast<unsigned>(1000 + i));
            const int32_t id = link.reader->GetStreamId();
            std::vector<uint8_t> buffer(12000);
            for (size_t offset = 0; offset < kBytesPerStream;) {
                // want is between 1 and 12000 and is capped at the bytes left, so a read never
                // asks past the end of the data.
                const size_t want = std::min<size_t>(1 + random() % buffer.size(), kBytesPerStream - offset);
                Once read(doubleCalls);
                link.reader->ReadAsync(buffer.data(), want, read.Handler());
                const size_t got = read.Wait();
                // A read may return fewer bytes than asked for, but never zero and never more than
                // want.
                if (got == 0 || got > want) {
                    return "bad read size " + std::to_string(got);
                }
                for (size_t k = 0; k < got; ++k) {
                    // The reader's own id negated is the writer's id, which is the id the bytes
                    // were generated from.
                    if (buffer[k] != ByteAt(VirtualStreamPacket::NegateId(id), offset + k)) {
                        return "wrong byte at " + std::to_string(offset + k);
                    }
                }
                offset += got;
            }
            return {};
        }));
    }
    for (auto& result : results) {
        EXPECT_EQ(result.get(), "");
    }
    // Late duplicate calls would arrive on the I/O threads.
    pair.a->servant.Drain();
    pair.b->servant.Drain();
    EXPECT_EQ(doubleCalls, 0);

    for (const auto& link : links) {
        link.writer->Close();
        link.reader->Close();
    }
    streamsA->Stop();
    streamsB->Stop();
}

}  // namespace
}  // namespace kcx

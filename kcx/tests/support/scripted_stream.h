#pragma once

#include <kcx/abstract_stream.h>

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>

namespace kcx::testing {

// An in-memory stream for tests of the layers above streams. Incoming bytes
// are fed by the test; each read delivers at most `maxChunk` bytes; writes are
// collected. Completions are posted to the servant's I/O context like the
// socket stream's.
class ScriptedStream : public AbstractStream, public std::enable_shared_from_this<ScriptedStream> {
public:
    explicit ScriptedStream(ServantInterface* servant, std::size_t maxChunk = SIZE_MAX);

    // Adds bytes that reads will deliver (and serves a waiting read).
    void Feed(std::string_view bytes);
    // After the fed bytes, reads complete with 0 (the peer closed).
    void EndInput();
    // Everything written so far.
    std::string GetWritten() const;
    // Bytes fed but not read yet.
    std::size_t GetUnread() const;

    std::size_t Read(void* data, std::size_t count) override;
    std::size_t Write(const void* data, std::size_t count) override;
    bool IsOpened() const override;
    void Close() override;
    void Cancel() override;
    void ReadAsync(void* data, std::size_t count, Handler handler) override;
    void WriteAsync(const void* data, std::size_t count, Handler handler) override;
    std::string GetName() const override { return "scripted"; }
    bool IsExtendedProtocol() const override { return false; }

private:
    struct PendingRead {
        std::uint8_t* data;
        std::size_t count;
        Handler handler;
    };
    // Completes the pending read if it can be served; called under the mutex.
    void ServeNoLock();
    void AbortNoLock();

    mutable std::mutex mutex_;
    const std::size_t maxChunk_;
    std::string incoming_;
    std::size_t readPosition_ = 0;
    bool inputEnded_ = false;
    bool opened_ = true;
    std::string written_;
    std::unique_ptr<PendingRead> pending_;
};

}  // namespace kcx::testing

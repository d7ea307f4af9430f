#pragma once

#include <kcx/completion.h>
#include <kcx/detail/io_device_interface.h>

#include <cstddef>
#include <new>
#include <vector>

namespace kcx {

class StreamInterface;

namespace detail {

// Storage of a packet buffer: from 4 MiB on (a file block in an answer) a mapping of its own
// on whole 2 MiB pages, asked to be backed by huge pages before it is touched and given back
// when freed; smaller storage from the heap. Growing the storage leaves new bytes as they
// are: the buffer fills them itself.
void* AllocateBufferStorage(std::size_t bytes);
void FreeBufferStorage(void* storage, std::size_t bytes) noexcept;

template <class T>
struct BufferStorageAllocator {
    using value_type = T;

    BufferStorageAllocator() noexcept = default;
    template <class U>
    BufferStorageAllocator(const BufferStorageAllocator<U>&) noexcept {}

    T* allocate(std::size_t n) { return static_cast<T*>(AllocateBufferStorage(n * sizeof(T))); }
    void deallocate(T* storage, std::size_t n) noexcept { FreeBufferStorage(storage, n * sizeof(T)); }
    template <class U>
    void construct(U* at) noexcept {
        ::new (static_cast<void*>(at)) U;
    }
    template <class U, class... Args>
    void construct(U* at, Args&&... args) {
        ::new (static_cast<void*>(at)) U(static_cast<Args&&>(args)...);
    }

    friend bool operator==(const BufferStorageAllocator&, const BufferStorageAllocator&) noexcept { return true; }
};

}  // namespace detail

// The packet buffer of every framework layer. Content starts at the start
// offset; the bytes before it are head room into which lower layers write
// their headers without moving the payload.
class ResizableBuffer : public IoBufferInterface {
public:
    // Reserves capacity + headRoom bytes; the head room is zero-filled.
    explicit ResizableBuffer(std::size_t capacity = 0, std::size_t headRoom = 0);

    std::size_t Read(void* data, std::size_t count) override;
    std::size_t Write(const void* data, std::size_t count) override;
    std::size_t GetSize() const override { return storage_.size() - startOffset_; }
    std::size_t GetPosition() const override { return position_; }
    void SetPosition(std::size_t position) override;
    std::size_t GetRemaining() const override { return GetSize() - position_; }
    const std::uint8_t* GetData() const override;
    std::uint8_t* GetData();
    std::size_t GetStartOffset() const { return startOffset_; }

    // Cuts the content to `size` (not above the current size).
    void Truncate(std::size_t size);
    // Grows the content by `count` bytes at its end, moves the position past them and returns
    // where they start, for a producer that writes in place rather than copying in. The bytes
    // are not set: the producer writes all of them or cuts the content back (Truncate).
    std::uint8_t* Extend(std::size_t count);
    // Negative: exposes -shift bytes in front of the content (growing at the
    // front when the head room is short). Positive: drops bytes from the front.
    // The position keeps pointing at the same byte.
    void ShiftStartOffset(int shift);

    // Hands `count` bytes at the position to `device` in one Write.
    void WriteTo(IoDeviceInterface& device, std::size_t count);
    // One Read of up to `count` bytes from `device` into the position; the
    // content is cut after what arrived. Returns the bytes read.
    std::size_t ReadFrom(IoDeviceInterface& device, std::size_t count);
    // Exactly `count` bytes from `device` at the position, or IoDeviceEndError.
    void ReadFromExactly(IoDeviceInterface& device, std::size_t count);

    // Asynchronous transfers; the buffer must outlive the operation and must
    // not be resized until the handler has run.
    void ReadFromAsync(StreamInterface& stream, std::size_t count, CompletionHandler<std::size_t> handler);
    // Fills `count` bytes at the position; the position does not move.
    void ReadFromAsyncExactly(StreamInterface& stream, std::size_t count, CompletionHandler<std::size_t> handler);
    // Writes `count` bytes from the position; the position does not move.
    void WriteToAsync(StreamInterface& stream, std::size_t count, CompletionHandler<std::size_t> handler);

private:
    // Room for `size` bytes of content, grown at least twofold.
    void Reserve(std::size_t size);
    // Grows the content to at least `size` bytes (new bytes zero).
    void EnsureSize(std::size_t size);

    std::size_t startOffset_;
    std::vector<char, detail::BufferStorageAllocator<char>> storage_;
    std::size_t position_ = 0;
};

}  // namespace kcx

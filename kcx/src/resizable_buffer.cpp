/*
 * Implements a growable byte buffer with head room before its data and a read/write position
 * inside the data. startOffset_ bytes of head room precede the data, and positions and sizes count
 * from that start. ShiftStartOffset moves the start to uncover or drop header bytes without
 * copying the data. AllocateBufferStorage gives sizes of 4 MiB and up a memory mapping of their
 * own, aligned to 2 MiB pages. The device and stream methods grow the buffer before a read and
 * trim it after a short one.
 */
#include <kcx/resizable_buffer.h>

#include <kcx/exceptions.h>
#include <kcx/servant_interface.h>
#include <kcx/stream_interface.h>

#include <sys/mman.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <limits>
#include <stdexcept>

namespace kcx {

namespace {

constexpr auto kMaxSize = std::numeric_limits<std::size_t>::max();

bool AddOverflows(std::size_t a, std::size_t b) { return a > kMaxSize - b; }

// 2 << 20 is 2 MiB, the page size that mapped storage is aligned and rounded to.
constexpr std::size_t kHugePage = std::size_t{2} << 20;
// From this size on, storage is a mapping of its own on huge pages.
constexpr std::size_t kMappedStorage = 2 * kHugePage;

// Rounds up to a multiple of 2 MiB: 5 MiB gives 6 MiB, and exactly 4 MiB stays 4 MiB.
std::size_t MappingSize(std::size_t bytes) { return (bytes + kHugePage - 1) / kHugePage * kHugePage; }

// Capacity for `size` bytes: mapped storage is rounded up to the whole 2 MiB pages it takes.
std::size_t StorageCapacity(std::size_t size) {
    // Small sizes, and sizes whose rounding could overflow, are used as they are.
    if (size < kMappedStorage || AddOverflows(size, kHugePage)) {
        return size;
    }
    return MappingSize(size);
}

}  // namespace

namespace detail {

void* AllocateBufferStorage(std::size_t bytes) {
    // Two pages of margin are checked: one for rounding up, and one for the spare page mapped for
    // alignment.
    if (bytes < kMappedStorage || AddOverflows(bytes, 2 * kHugePage)) {
        return ::operator new(bytes);
    }
    // Mapped with room to spare, then cut to whole 2 MiB pages aligned to their size, so that
    // every page of it can be a huge page from its first touch (the kernel zeroes it then).
    const std::size_t size = MappingSize(bytes);
    // One spare 2 MiB page guarantees that an aligned start still has size bytes after it inside
    // the mapping.
    void* mapped = ::mmap(nullptr, size + kHugePage, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (mapped == MAP_FAILED) {
        throw std::bad_alloc();
    }
    const auto at = reinterpret_cast<std::uintptr_t>(mapped);
    // Rounds the address up to the next 2 MiB boundary, then unmaps the unused head and tail.
    // Example: a mapping that starts 0.5 MiB past a boundary gets begin 1.5 MiB in, frees 1.5 MiB
    // before it and 0.5 MiB after its end. An aligned mapping frees only the spare page at the
    // end.
    const std::uintptr_t begin = (at + kHugePage - 1) & ~(kHugePage - 1);
    if (begin != at) {
        ::munmap(mapped, begin - at);
    }
    if (const std::size_t after = at + kHugePage - begin; after != 0) {
        ::munmap(reinterpret_cast<void*>(begin + size), after);
    }
#ifdef MADV_HUGEPAGE
    // Advice only: without huge pages the storage still works, faulted in 4 KiB at a time.
    ::madvise(reinterpret_cast<void*>(begin), size, MADV_HUGEPAGE);
#endif
    return reinterpret_cast<void*>(begin);
}

void FreeBufferStorage(void* storage, std::size_t bytes) noexcept {
    // Must take the same branch as AllocateBufferStorage, so bytes has to be the size that was
    // allocated. A mapping is released in its rounded size.
    if (bytes < kMappedStorage || AddOverflows(bytes, 2 * kHugePage)) {
        ::operator delete(storage);
        return;
    }
    ::munmap(storage, MappingSize(bytes));
}

}  // namespace detail

// The head room is filled with zeros and the data starts after it, so a new buffer holds no data.
// Example: capacity 100 with head room 8 reserves 108 bytes, stores 8 and starts the data at
// offset 8.
ResizableBuffer::ResizableBuffer(std::size_t capacity, std::size_t headRoom) : startOffset_(headRoom) {
    if (capacity + headRoom != 0) {
        storage_.reserve(StorageCapacity(capacity + headRoom));
    }
    storage_.assign(headRoom, '\0');
}

const std::uint8_t* ResizableBuffer::GetData() const {
    return reinterpret_cast<const std::uint8_t*>(storage_.data()) + startOffset_;
}

std::uint8_t* ResizableBuffer::GetData() { return reinterpret_cast<std::uint8_t*>(storage_.data()) + startOffset_; }

void ResizableBuffer::SetPosition(std::size_t position) {
    if (position > GetSize()) {
        KCX_THROW(std::out_of_range("The selected position is invalid."));
    }
    position_ = position;
}

std::size_t ResizableBuffer::Read(void* data, std::size_t count) {
    if (data == nullptr) {
        KCX_THROW(std::invalid_argument("Invalid buffer pointer"));
    }
    const auto n = std::min(count, GetRemaining());
    if (n == 0) {
        return 0;
    }
    std::memcpy(data, GetData() + position_, n);
    position_ += n;
    return n;
}

void ResizableBuffer::Reserve(std::size_t size) {
    if (startOffset_ + size > storage_.capacity()) {
        // Grows to at least twice the capacity, so repeated appends reallocate in amortised steps.
        // Example: capacity 100 needing 150 reserves 200.
        storage_.reserve(StorageCapacity(std::max(startOffset_ + size, 2 * storage_.capacity())));
    }
}

void ResizableBuffer::EnsureSize(std::size_t size) {
    if (size > GetSize()) {
        Reserve(size);
        // The bytes added to reach the new size are zero-filled.
        storage_.resize(startOffset_ + size, '\0');
    }
}

std::size_t ResizableBuffer::Write(const void* data, std::size_t count) {
    if (data == nullptr) {
        KCX_THROW(std::invalid_argument("Invalid buffer pointer"));
    }
    // The check is made on the absolute end of the write in storage, head room included.
    if (AddOverflows(startOffset_ + position_, count)) {
        KCX_THROW(std::out_of_range("There is not enough space in the buffer"));
    }
    if (count == 0) {
        return 0;
    }
    if (position_ == GetSize()) {
        // Appended without zero-filling first what is then written over.
        Reserve(position_ + count);
        storage_.insert(storage_.end(), static_cast<const char*>(data), static_cast<const char*>(data) + count);
    } else {
        // A write that starts inside the data overwrites it in place, extending the buffer if it
        // runs past the end.
        EnsureSize(position_ + count);
        std::memcpy(GetData() + position_, data, count);
    }
    position_ += count;
    return count;
}

void ResizableBuffer::Truncate(std::size_t size) {
    if (size > GetSize()) {
        KCX_THROW(std::out_of_range("The size is invalid"));
    }
    storage_.resize(startOffset_ + size);
    // A position beyond the new end is pulled back to it.
    position_ = std::min(position_, size);
}

std::uint8_t* ResizableBuffer::Extend(std::size_t count) {
    const auto size = GetSize();
    if (AddOverflows(startOffset_ + size, count)) {
        KCX_THROW(std::out_of_range("There is not enough space in the buffer"));
    }
    Reserve(size + count);
    // Left as they are: the caller writes them.
    storage_.resize(startOffset_ + size + count);
    // The position moves to the new end, and the returned pointer addresses the first of the count
    // new bytes.
    position_ = size + count;
    return GetData() + size;
}

void ResizableBuffer::ShiftStartOffset(int shift) {
    if (shift == 0) {
        return;
    }
    if (shift < 0) {
        // A negative shift uncovers head room in front of the data, for example for a header. The
        // position grows by the same amount, so it still points at the same byte. With
        // startOffset_ 8, a shift of -4 leaves it at 4.
        const auto need = static_cast<std::size_t>(-static_cast<long long>(shift));
        if (startOffset_ >= need) {
            startOffset_ -= need;
            position_ += need;
            return;
        }
        // With too little head room, the missing bytes are inserted at the very front. Example:
        // startOffset_ 8 and a shift of -12 insert 4 bytes, leave startOffset_ at 0 and raise the
        // position by 12.
        const auto missing = need - startOffset_;
        if (AddOverflows(storage_.size(), missing)) {
            KCX_THROW(std::out_of_range("There is no space left."));
        }
        // Grow at the front: the old storage (head room included) moves up.
        storage_.insert(storage_.begin(), missing, '\0');
        startOffset_ = 0;
        position_ += need;
        return;
    }
    const auto drop = static_cast<std::size_t>(shift);
    // A positive shift drops that many bytes from the front of the data, and it may not go past
    // the data's end.
    if (drop > storage_.size() - startOffset_) {
        KCX_THROW(std::out_of_range("The shift is too big."));
    }
    // Callers drop only consumed headers; a larger shift leaves the position at
    // the new start rather than before it.
    startOffset_ += drop;
    position_ = position_ > drop ? position_ - drop : 0;
}

void ResizableBuffer::WriteTo(IoDeviceInterface& device, std::size_t count) {
    // Asking for more than the unread bytes throws IoDeviceEndError before anything is written.
    if (count > GetRemaining()) {
        KCX_THROW(IoDeviceEndError());
    }
    if (count == 0) {
        return;
    }
    device.Write(GetData() + position_, count);
    position_ += count;
}

std::size_t ResizableBuffer::ReadFrom(IoDeviceInterface& device, std::size_t count) {
    if (count == 0) {
        return 0;
    }
    if (AddOverflows(startOffset_ + position_, count)) {
        KCX_THROW(std::out_of_range("There is not enough space in the buffer"));
    }
    const auto oldSize = GetSize();
    // The buffer is grown before the read, so the device writes straight into it.
    EnsureSize(position_ + count);
    std::size_t n = 0;
    try {
        n = device.Read(GetData() + position_, count);
    } catch (...) {
        // If the device throws, the buffer goes back to its old size before the exception
        // propagates.
        storage_.resize(startOffset_ + oldSize);
        throw;
    }
    if (n != count) {
        // A short read trims the buffer to the last byte received. Reading 100 bytes into an empty
        // buffer at position 0, with 40 returned, leaves both size and position at 40.
        storage_.resize(startOffset_ + position_ + n);
    }
    position_ += n;
    return n;
}

void ResizableBuffer::ReadFromExactly(IoDeviceInterface& device, std::size_t count) {
    // A short read throws, yet the bytes it got stay in the buffer and the position has already
    // moved past them.
    if (ReadFrom(device, count) != count) {
        KCX_THROW(IoDeviceEndError());
    }
}

void ResizableBuffer::ReadFromAsync(StreamInterface& stream, std::size_t count,
                                    CompletionHandler<std::size_t> handler) {
    auto& context = stream.GetServant()->GetIoContext();
    if (AddOverflows(startOffset_ + position_, count)) {
        // Errors are posted to the io context, so the handler never runs inside this call.
        detail::PostCompleteWithError<std::size_t>(
            context, std::move(handler), KCX_ERROR_PTR(std::out_of_range("There is not enough space in the buffer")));
        return;
    }
    try {
        EnsureSize(position_ + count);
    } catch (const std::exception&) {
        detail::PostCompleteWithError<std::size_t>(context, std::move(handler), detail::CurrentErrorPtr());
        return;
    }
    // The callback captures this, so the buffer must stay alive and in place until the read
    // completes. The callback then trims and advances the same way ReadFrom does.
    stream.ReadAsync(GetData() + position_, count,
                     [this, count, handler = std::move(handler)](boost::future<std::size_t> result) {
                         if (result.has_exception()) {
                             handler(std::move(result));
                             return;
                         }
                         const auto n = result.get();
                         if (n != count) {
                             storage_.resize(startOffset_ + position_ + n);
                         }
                         position_ += n;
                         detail::CompleteWithValue<std::size_t>(handler, n);
                     });
}

void ResizableBuffer::ReadFromAsyncExactly(StreamInterface& stream, std::size_t count,
                                           CompletionHandler<std::size_t> handler) {
    auto& context = stream.GetServant()->GetIoContext();
    if (AddOverflows(startOffset_ + position_, count)) {
        detail::PostCompleteWithError<std::size_t>(
            context, std::move(handler), KCX_ERROR_PTR(std::out_of_range("There is not enough space in the buffer")));
        return;
    }
    try {
        EnsureSize(position_ + count);
    } catch (const std::exception&) {
        detail::PostCompleteWithError<std::size_t>(context, std::move(handler), detail::CurrentErrorPtr());
        return;
    }
    stream.ReadAsyncExactly(GetData() + position_, count, std::move(handler));
}

void ResizableBuffer::WriteToAsync(StreamInterface& stream, std::size_t count, CompletionHandler<std::size_t> handler) {
    // A count beyond the unread bytes fails through the io context instead of throwing.
    if (count > GetRemaining()) {
        detail::PostCompleteWithError<std::size_t>(stream.GetServant()->GetIoContext(), std::move(handler),
                                                   KCX_ERROR_PTR(IoDeviceEndError()));
        return;
    }
    stream.WriteAsync(GetData() + position_, count, std::move(handler));
}

}  // namespace kcx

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

// The value is the kernel's; older C libraries do not name it. A kernel without it refuses.
#if defined(MADV_HUGEPAGE) && !defined(MADV_COLLAPSE)
#define MADV_COLLAPSE 25
#endif

namespace kcx {

namespace {

constexpr auto kMaxSize = std::numeric_limits<std::size_t>::max();

bool AddOverflows(std::size_t a, std::size_t b) { return a > kMaxSize - b; }

// Storage of a few MiB (a file block in an answer) is backed by huge pages where the
// system allows it: faulting in 4 KiB pages one by one costs more than filling them. From
// 4 MiB on, the capacity is rounded up so that the allocation fills whole 2 MiB pages (a
// mapping of its own, which the system aligns), and those pages are asked for.
constexpr std::size_t kHugePage = std::size_t{2} << 20;
constexpr std::size_t kPage = 4096;
// What the allocator keeps beside a mapped block, and the string's terminating NUL, with room.
constexpr std::size_t kAllocatorOverhead = 64;

std::size_t HugePageCapacity(std::size_t size) {
    if (size < 2 * kHugePage || AddOverflows(size, kAllocatorOverhead + kHugePage)) {
        return size;
    }
    return (size + kAllocatorOverhead + kHugePage - 1) / kHugePage * kHugePage - kAllocatorOverhead;
}

// Advice only, for the whole 2 MiB pages that the storage's pages cover.
void AdviseHugePages(const void* data, std::size_t size) {
#ifdef MADV_HUGEPAGE
    if (size < 2 * kHugePage) {
        return;
    }
    const auto at = reinterpret_cast<std::uintptr_t>(data);
    const std::uintptr_t begin = ((at & ~(kPage - 1)) + kHugePage - 1) & ~(kHugePage - 1);
    const std::uintptr_t end = ((at + size + kPage - 1) & ~(kPage - 1)) & ~(kHugePage - 1);
    if (end <= begin) {
        return;
    }
    ::madvise(reinterpret_cast<void*>(begin), end - begin, MADV_HUGEPAGE);
    // The allocator has already written its header (and a reserve its old content) into the
    // first pages, so that 2 MiB would otherwise be faulted in 4 KiB at a time (hundreds of
    // faults, more than the rest of the storage costs): it is made a huge page at once.
    if (begin <= at) {
        ::madvise(reinterpret_cast<void*>(begin), kHugePage, MADV_COLLAPSE);
    }
#else
    (void)data;
    (void)size;
#endif
}

}  // namespace

ResizableBuffer::ResizableBuffer(std::size_t capacity, std::size_t headRoom) : startOffset_(headRoom) {
    if (capacity + headRoom != 0) {
        storage_.reserve(HugePageCapacity(capacity + headRoom));
        AdviseHugePages(storage_.data(), storage_.capacity());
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
        storage_.reserve(HugePageCapacity(std::max(startOffset_ + size, 2 * storage_.capacity())));
        AdviseHugePages(storage_.data(), storage_.capacity());
    }
}

void ResizableBuffer::EnsureSize(std::size_t size) {
    if (size > GetSize()) {
        Reserve(size);
        storage_.resize(startOffset_ + size, '\0');
    }
}

std::size_t ResizableBuffer::Write(const void* data, std::size_t count) {
    if (data == nullptr) {
        KCX_THROW(std::invalid_argument("Invalid buffer pointer"));
    }
    if (AddOverflows(startOffset_ + position_, count)) {
        KCX_THROW(std::out_of_range("There is not enough space in the buffer"));
    }
    if (count == 0) {
        return 0;
    }
    if (position_ == GetSize()) {
        // Appended without zero-filling first what is then written over.
        Reserve(position_ + count);
        storage_.append(static_cast<const char*>(data), count);
    } else {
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
    position_ = std::min(position_, size);
}

std::uint8_t* ResizableBuffer::Extend(std::size_t count) {
    const auto size = GetSize();
    if (AddOverflows(startOffset_ + size, count)) {
        KCX_THROW(std::out_of_range("There is not enough space in the buffer"));
    }
    EnsureSize(size + count);
    position_ = size + count;
    return GetData() + size;
}

void ResizableBuffer::ShiftStartOffset(int shift) {
    if (shift == 0) {
        return;
    }
    if (shift < 0) {
        const auto need = static_cast<std::size_t>(-static_cast<long long>(shift));
        if (startOffset_ >= need) {
            startOffset_ -= need;
            position_ += need;
            return;
        }
        const auto missing = need - startOffset_;
        if (AddOverflows(storage_.size(), missing)) {
            KCX_THROW(std::out_of_range("There is no space left."));
        }
        // Grow at the front: the old storage (head room included) moves up.
        storage_.insert(0, missing, '\0');
        startOffset_ = 0;
        position_ += need;
        return;
    }
    const auto drop = static_cast<std::size_t>(shift);
    if (drop > storage_.size() - startOffset_) {
        KCX_THROW(std::out_of_range("The shift is too big."));
    }
    // Callers drop only consumed headers; a larger shift leaves the position at
    // the new start rather than before it.
    startOffset_ += drop;
    position_ = position_ > drop ? position_ - drop : 0;
}

void ResizableBuffer::WriteTo(IoDeviceInterface& device, std::size_t count) {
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
    EnsureSize(position_ + count);
    std::size_t n = 0;
    try {
        n = device.Read(GetData() + position_, count);
    } catch (...) {
        storage_.resize(startOffset_ + oldSize);
        throw;
    }
    if (n != count) {
        storage_.resize(startOffset_ + position_ + n);
    }
    position_ += n;
    return n;
}

void ResizableBuffer::ReadFromExactly(IoDeviceInterface& device, std::size_t count) {
    if (ReadFrom(device, count) != count) {
        KCX_THROW(IoDeviceEndError());
    }
}

void ResizableBuffer::ReadFromAsync(StreamInterface& stream, std::size_t count,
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
    if (count > GetRemaining()) {
        detail::PostCompleteWithError<std::size_t>(stream.GetServant()->GetIoContext(), std::move(handler),
                                                   KCX_ERROR_PTR(IoDeviceEndError()));
        return;
    }
    stream.WriteAsync(GetData() + position_, count, std::move(handler));
}

}  // namespace kcx

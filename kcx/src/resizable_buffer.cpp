#include <kcx/resizable_buffer.h>

#include <kcx/exceptions.h>
#include <kcx/servant_interface.h>
#include <kcx/stream_interface.h>

#include <algorithm>
#include <cstring>
#include <limits>
#include <stdexcept>

namespace kcx {

namespace {

constexpr auto kMaxSize = std::numeric_limits<std::size_t>::max();

bool AddOverflows(std::size_t a, std::size_t b) { return a > kMaxSize - b; }

}  // namespace

ResizableBuffer::ResizableBuffer(std::size_t capacity, std::size_t headRoom) : startOffset_(headRoom) {
    if (capacity + headRoom != 0) {
        storage_.reserve(capacity + headRoom);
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

void ResizableBuffer::EnsureSize(std::size_t size) {
    if (size > GetSize()) {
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
    EnsureSize(position_ + count);
    std::memcpy(GetData() + position_, data, count);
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

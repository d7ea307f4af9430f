/*
 * Copies bytes into and out of memory views that track a position within a fixed size. MoveTo
 * keeps the position no greater than the size, which makes the size-minus-position arithmetic in
 * Read and Write safe from wrapping. A FixedBuffer accepts writes only while they fit completely,
 * and a ReadonlyBuffer rejects every write.
 */
#include <kcx/exceptions.h>
#include <kcx/fixed_buffer.h>
#include <kcx/readonly_buffer.h>

#include <algorithm>
#include <cstring>
#include <stdexcept>

namespace kcx {

// Copies as many bytes as are left, up to count, and returns 0 at the end. A null destination
// throws even when count is 0.
std::size_t detail::MemoryView::Read(void* data, std::size_t count) {
    if (data == nullptr) {
        KCX_THROW(std::invalid_argument("Invalid buffer pointer"));
    }
    const auto n = std::min(count, size_ - position_);
    if (n == 0) {
        return 0;
    }
    std::memcpy(data, data_ + position_, n);
    position_ += n;
    return n;
}

void detail::MemoryView::MoveTo(std::size_t position, const char* invalidText) {
    if (position > size_) {
        KCX_THROW(std::out_of_range(invalidText));
    }
    position_ = position;
}

std::size_t FixedBuffer::Write(const void* data, std::size_t count) {
    if (data == nullptr) {
        KCX_THROW(std::invalid_argument("Invalid buffer pointer"));
    }
    // The write is all-or-nothing: a count that does not fit throws instead of writing part of the
    // data.
    if (count > size_ - position_) {
        KCX_THROW(std::out_of_range("There is not enough space in the buffer"));
    }
    if (count == 0) {
        return 0;
    }
    std::memcpy(GetData() + position_, data, count);
    position_ += count;
    return count;
}

void FixedBuffer::SetPosition(std::size_t position) { MoveTo(position, "The selected position is invalid."); }

// Always throws.
std::size_t ReadonlyBuffer::Write(const void*, std::size_t) { KCX_THROW(std::logic_error("The stream is read-only.")); }

void ReadonlyBuffer::SetPosition(std::size_t position) { MoveTo(position, "The requested position is invalid."); }

}  // namespace kcx

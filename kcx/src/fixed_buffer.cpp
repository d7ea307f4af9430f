/*
 * Reads and writes raw bytes at a cursor over a buffer of fixed size, which is never grown.
 */
#include <kcx/exceptions.h>
#include <kcx/fixed_buffer.h>

#include <algorithm>
#include <cstring>
#include <stdexcept>

namespace kcx {

std::size_t FixedBuffer::Read(void* data, std::size_t count)
{
    if (data == nullptr) {
        KCX_THROW(std::invalid_argument("Invalid buffer pointer"));
    }
    // Reads may be partial: with 10 bytes left, a request for 16 copies 10, and at the end a read
    // returns 0.
    const auto n = std::min(count, size_ - position_);
    if (n == 0) {
        return 0;
    }
    std::memcpy(data, data_ + position_, n);
    position_ += n;
    return n;
}

std::size_t FixedBuffer::Write(const void* data, std::size_t count)
{
    if (data == nullptr) {
        KCX_THROW(std::invalid_argument("Invalid buffer pointer"));
    }
    // Unlike Read, a write is all or nothing: it throws before copying anything if the remaining
    // room is too small.
    if (count > size_ - position_) {
        KCX_THROW(std::out_of_range("There is not enough space in the buffer"));
    }
    if (count == 0) {
        return 0;
    }
    std::memcpy(data_ + position_, data, count);
    position_ += count;
    return count;
}

void FixedBuffer::SetPosition(std::size_t position)
{
    // The position may equal size_, which places the cursor at the end.
    if (position > size_) {
        KCX_THROW(std::out_of_range("The selected position is invalid."));
    }
    position_ = position;
}

}  // namespace kcx

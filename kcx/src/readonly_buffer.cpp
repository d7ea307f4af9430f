/*
 * Gives read-only, positioned access to a fixed byte range. Reads copy from the current position
 * and advance it, and writes always throw.
 */
#include <kcx/exceptions.h>
#include <kcx/readonly_buffer.h>

#include <algorithm>
#include <cstring>
#include <stdexcept>

namespace kcx {

std::size_t ReadonlyBuffer::Read(void* data, std::size_t count)
{
    if (data == nullptr) {
        KCX_THROW(std::invalid_argument("Invalid buffer pointer"));
    }
    // Reads stop at the end. At the end, or with a count of 0, nothing is copied and 0 is
    // returned, though a null pointer still throws first.
    const auto n = std::min(count, size_ - position_);
    if (n == 0) {
        return 0;
    }
    std::memcpy(data, data_ + position_, n);
    position_ += n;
    return n;
}

std::size_t ReadonlyBuffer::Write(const void*, std::size_t)
{
    KCX_THROW(std::logic_error("The stream is read-only."));
}

void ReadonlyBuffer::SetPosition(std::size_t position)
{
    // A position equal to the size is allowed and means the end.
    if (position > size_) {
        KCX_THROW(std::out_of_range("The requested position is invalid."));
    }
    position_ = position;
}

}  // namespace kcx

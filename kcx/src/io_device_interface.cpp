/*
 * Adapts a device's Read and Write to other call shapes. ReadExactly repeats Read until the whole
 * count has arrived. The std sink and source wrap a device for a stream layer, and the source can
 * also be capped by a byte limit that it counts down.
 */
#include <kcx/detail/io_device_interface.h>
#include <kcx/exceptions.h>

#include <algorithm>

namespace kcx {

std::size_t IoDeviceInterface::ReadExactly(void* data, std::size_t count) {
    auto* bytes = static_cast<std::uint8_t*>(data);
    std::size_t total = 0;
    while (total < count) {
        // Read may return fewer bytes than asked for. A return of 0 means the device has ended, so
        // it throws rather than looping forever.
        const auto n = Read(bytes + total, count - total);
        if (n == 0) {
            KCX_THROW(IoDeviceEndError());
        }
        total += n;
    }
    return count;
}

std::streamsize IoDeviceStdSink::write(const char* data, std::streamsize count) {
    if (count <= 0) {
        return 0;
    }
    device_->Write(data, static_cast<std::size_t>(count));
    return count;
}

std::streamsize IoDeviceStdSource::read(char* data, std::streamsize count) {
    if (count <= 0) {
        return 0;
    }
    auto wanted = static_cast<std::size_t>(count);
    if (limit_) {
        wanted = std::min(wanted, *limit_);
        if (wanted == 0) {
            // Once the limit is used up, -1 reports the end without touching the device, the same
            // as a device read of 0.
            return -1;
        }
    }
    const auto n = device_->Read(data, wanted);
    if (limit_) {
        *limit_ -= n;
    }
    return n == 0 ? -1 : static_cast<std::streamsize>(n);
}

}  // namespace kcx

#pragma once

// The resident memory of the benchmark's own process, as the kernel counts it.

#include <algorithm>
#include <cstddef>
#include <cstdlib>
#include <fstream>
#include <string>
#include <string_view>

namespace velmora::bench {

// A field of /proc/self/status (VmRSS, VmHWM, ...), in bytes.
inline std::size_t StatusBytes(std::string_view field) {
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);) {
        if (line.size() > field.size() && line.compare(0, field.size(), field) == 0 && line[field.size()] == ':') {
            return std::strtoull(line.c_str() + field.size() + 1, nullptr, 10) * 1024;
        }
    }
    return 0;
}

// How far the resident size rose above its size before `work`, at its peak during it: "5"
// written to clear_refs starts the peak (VmHWM) anew from the present size.
template <class Work>
std::size_t ResidentRise(Work&& work) {
    std::ofstream("/proc/self/clear_refs") << "5";
    const std::size_t before = StatusBytes("VmRSS");
    work();
    const std::size_t peak = StatusBytes("VmHWM");
    return peak - std::min(peak, before);
}

}  // namespace velmora::bench

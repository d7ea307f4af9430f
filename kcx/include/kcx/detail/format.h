#pragma once

#include <sstream>
#include <string>
#include <string_view>

namespace kcx::detail {

// Replaces each "{}" of `pattern`, in order, by the next argument as a stream
// prints it (booleans as true/false). Surplus placeholders stay as they are.
template <class... Args>
std::string Format(std::string_view pattern, const Args&... args) {
    std::ostringstream out;
    out << std::boolalpha;
    auto emit = [&](const auto& arg) {
        const auto pos = pattern.find("{}");
        if (pos == std::string_view::npos) {
            return;
        }
        out << pattern.substr(0, pos) << arg;
        pattern.remove_prefix(pos + 2);
    };
    (emit(args), ...);
    (void)emit;
    out << pattern;
    return out.str();
}

}  // namespace kcx::detail

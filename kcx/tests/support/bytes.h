#pragma once

#include <kcx/resizable_buffer.h>

#include <cstdint>
#include <exception>
#include <functional>
#include <initializer_list>
#include <string>
#include <string_view>

namespace kcx::testing {

// Bytes from a list of values, for golden tables.
inline std::string Bytes(std::initializer_list<int> values) {
    std::string out;
    for (const int value : values) {
        out.push_back(static_cast<char>(value));
    }
    return out;
}

// Bytes from hexadecimal text; blanks are ignored ("0A 0b ff").
std::string Hex(std::string_view text);
// Upper-case hexadecimal text with a blank between bytes.
std::string ToHex(std::string_view bytes);

// The content of a buffer as a string.
inline std::string Content(const ResizableBuffer& buffer) {
    return std::string(reinterpret_cast<const char*>(buffer.GetData()), buffer.GetSize());
}

// The text of what `call` throws, or "<no error>".
template <class F>
std::string ThrownText(F&& call) {
    try {
        call();
    } catch (const std::exception& error) {
        return error.what();
    }
    return "<no error>";
}

// The text of the E that `action` throws; "<other error> ..." for another exception, "<no error>"
// when it throws nothing.
template <class E>
std::string ErrorText(const std::function<void()>& action) {
    try {
        action();
    } catch (const E& error) {
        return error.what();
    } catch (const std::exception& error) {
        return std::string("<other error> ") + error.what();
    }
    return "<no error>";
}

}  // namespace kcx::testing

/*
 * Turns error reports into thrown std::runtime_error objects that carry the source location
 * through boost::throw_exception. An assertion failure goes the same way, with the condition and
 * the place written into its message.
 */
#include "common/error.h"

#include <stdexcept>

#include <boost/assert/source_location.hpp>
#include <boost/throw_exception.hpp>

namespace common::detail {

void ThrowRuntimeError(std::string message, const char* function, const char* file, int line) {
    boost::throw_exception(std::runtime_error(message), boost::source_location(file, line, function));
}

void ThrowAssertionError(std::string_view condition, std::string_view message, const char* function, const char* file,
                         int line) {
    ThrowRuntimeError(
        fmt::format("Failed to assert {}: {} ({} at {}:{}). Internal error.", condition, message, function, file, line),
        function, file, line);
}

}  // namespace common::detail

#include <kcx/exceptions.h>

namespace kcx {

Exception::Exception(std::string message) : message_(std::move(message)) {}

Exception::~Exception() = default;

const char* Exception::what() const noexcept
{
    return message_.c_str();
}

}  // namespace kcx

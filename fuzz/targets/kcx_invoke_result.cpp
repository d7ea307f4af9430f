// The answer to one of our calls as it arrives on the answer stream: length, error flag,
// code and message, or the result value.

#include <cstdint>
#include <exception>

#include "kcx/invocation.h"
#include "kcx/resizable_buffer.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    kcx::ResizableBuffer buffer(size, 0);
    buffer.Write(data, size);
    buffer.SetPosition(0);
    try {
        kcx::MethodInvokeResult result = kcx::MethodInvokeResult::Unmarshal(buffer);
        (void)result.error.GetMessage().size();
        (void)result.payload.GetSize();
    } catch (const std::exception&) {
    }
    return 0;
}

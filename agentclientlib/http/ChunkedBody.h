#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include <boost/system/error_code.hpp>

namespace agentclientlib::internal::http {

// The body of an answer sent in chunks (HTTP/1.1 chunked transfer coding), taken apart as its
// bytes arrive: each chunk's size line, its data appended to the body, the last chunk and the
// trailer section. Chunk extensions are ignored and trailer fields dropped (they must not be
// merged into the header, and no answer of the backup agent has one that matters).
class CChunkedBody {
public:
    // `bodyLimit`: the most data the chunks may carry together; `framingLimit`: the longest
    // size line, and the longest trailer section.
    CChunkedBody(std::uint64_t bodyLimit, std::size_t framingLimit) noexcept
        : m_bodyLimit(bodyLimit),
          m_framingLimit(framingLimit) {}

    // Takes apart as much of `input` as it can, appending the chunks' data to `body`, and
    // returns how many bytes it used. What it leaves is the start of a line (a size line, the
    // line end after a chunk's data, a trailer field), to be handed in again at the start of the
    // next input with the bytes that follow it; or, once Done(), what follows the body. `ec` is set for a body not in
    // this coding (a size that is not hexadecimal or does not fit, a chunk's data not followed by its line end, a line
    // too long) and for one past the body limit, as soon as a chunk's size announces it.
    std::size_t Decode(std::string_view input, std::string& body, boost::system::error_code& ec);

    // The last chunk and the trailer section are read: the answer ends here.
    bool Done() const noexcept { return m_state == EState::Done; }

private:
    enum class EState { Size, Data, DataEnd, Trailer, Done };

    std::size_t TakeData(std::string_view input, std::string& body);
    std::size_t TakeLine(std::string_view input, std::size_t bodySize, boost::system::error_code& ec);
    void ReadSizeLine(std::string_view line, std::size_t bodySize, boost::system::error_code& ec);
    void ReadTrailerLine(std::string_view line, boost::system::error_code& ec);

    const std::uint64_t m_bodyLimit;
    const std::size_t m_framingLimit;
    EState m_state = EState::Size;
    std::uint64_t m_chunkLeft = 0;  // of the present chunk's data
    std::size_t m_lineSeen = 0;     // bytes of an incomplete line looked over for its end
    std::size_t m_trailerBytes = 0;
};

}  // namespace agentclientlib::internal::http

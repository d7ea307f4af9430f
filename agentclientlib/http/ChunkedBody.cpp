#include "http/ChunkedBody.h"

#include <algorithm>
#include <limits>
#include <utility>

#include <boost/beast/http/error.hpp>

#include "internal/HexDigit.h"
#include "internal/HugePages.h"

namespace agentclientlib::internal::http {

namespace bhttp = boost::beast::http;

namespace {

// A body longer than this moves into room of its own: the string's next growth would be a mapping
// of its own (the service maps allocations from 256 KiB on), faulted in 4 KiB at a time.
constexpr std::size_t kLargeBody = 128 * 1024;
// Address space reserved at a time for a large body; each step more doubles it.
constexpr std::uint64_t kLargeRoom = std::uint64_t{256} << 20;

// Visible characters, blanks and bytes past ASCII: what a chunk extension or a field value holds.
bool IsFieldText(unsigned char c) { return c == '\t' || (c >= 0x20 && c != 0x7f); }

// A character of a field's name (RFC 9110, 5.6.2).
bool IsTokenChar(unsigned char c) {
    if (c >= '0' && c <= '9') return true;
    if ((c | 0x20) >= 'a' && (c | 0x20) <= 'z') return true;
    return std::string_view("!#$%&'*+-.^_`|~").find(static_cast<char>(c)) != std::string_view::npos;
}

// Room for `size` bytes in huge pages, the body moved there. The room is advised before the body
// is copied into it, so that the copy faults in huge pages too.
void MoveToRoom(std::string& body, std::size_t size) {
    std::string room;
    ReserveHugePages(room, size);
    room.append(body);
    body = std::move(room);
}

// Data of `more` bytes appended, the body grown in few steps. A small body grows as a string
// does. A large one moves once into room for as much as the limit allows (at most kLargeRoom,
// doubled at each further step), in huge pages: a page not yet written takes no memory, so the
// room costs only address space, while a body that is not moved again is not held twice (its
// peak stays at its size, rounded up to a huge page) nor copied again, and a fault brings in 2 MiB
// where a string grown step by step faults each 4 KiB page of each step.
void Append(std::string& body, std::string_view more, std::uint64_t limit) {
    const std::size_t needed = body.size() + more.size();
    if (needed > body.capacity() && needed > kLargeBody) {
        const std::uint64_t step = std::max<std::uint64_t>(kLargeRoom, std::uint64_t{body.capacity()} * 2);
        MoveToRoom(body, static_cast<std::size_t>(std::max<std::uint64_t>(needed, std::min(limit, step))));
    }
    body.append(more);
}

}  // namespace

std::size_t CChunkedBody::Decode(std::string_view input, std::string& body, boost::system::error_code& ec) {
    std::size_t used = 0;
    while (!ec && m_state != EState::Done) {
        const std::string_view rest = input.substr(used);
        const std::size_t step = m_state == EState::Data ? TakeData(rest, body) : TakeLine(rest, body.size(), ec);
        if (step == 0) break;
        used += step;
    }
    return used;
}

std::size_t CChunkedBody::TakeData(std::string_view input, std::string& body) {
    const std::size_t taken = static_cast<std::size_t>(std::min<std::uint64_t>(m_chunkLeft, input.size()));
    Append(body, input.substr(0, taken), m_bodyLimit);
    m_chunkLeft -= taken;
    if (m_chunkLeft == 0) m_state = EState::DataEnd;
    return taken;
}

// One line of the framing, with its CRLF; 0 while the line is not complete.
std::size_t CChunkedBody::TakeLine(std::string_view input, std::size_t bodySize, boost::system::error_code& ec) {
    if (m_state == EState::DataEnd) {
        // Nothing but the line end may follow a chunk's data: anything else means that the data
        // was longer than its size said, or the framing is lost.
        if (input.size() < 2) return 0;
        if (input.substr(0, 2) != "\r\n") {
            ec = bhttp::error::bad_chunk;
            return 0;
        }
        m_state = EState::Size;
        return 2;
    }
    // Looked for within the limit only, a peer that sends no line end not waited for; and past
    // what was looked over already, a line that comes a few bytes at a time not read again each time.
    const std::string_view within = input.substr(0, m_framingLimit + 1);
    const std::size_t end = within.find('\n', m_lineSeen);
    if (end == std::string_view::npos) {
        m_lineSeen = within.size();
        if (input.size() > m_framingLimit) {
            ec = m_state == EState::Size ? bhttp::error::bad_chunk : bhttp::error::header_limit;
        }
        return 0;
    }
    m_lineSeen = 0;
    if (end == 0 || input[end - 1] != '\r') {
        ec = bhttp::error::bad_line_ending;
        return 0;
    }
    const std::string_view line = input.substr(0, end - 1);
    if (m_state == EState::Size) {
        ReadSizeLine(line, bodySize, ec);
    } else {
        ReadTrailerLine(line, ec);
    }
    return ec ? 0 : end + 1;
}

// chunk-size [ chunk-ext ], RFC 9112, 7.1: hexadecimal digits (leading zeros allowed), then
// extensions, each after a ';', which are ignored.
void CChunkedBody::ReadSizeLine(std::string_view line, std::size_t bodySize, boost::system::error_code& ec) {
    std::uint64_t size = 0;
    std::size_t digits = 0;
    for (; digits < line.size(); ++digits) {
        const int value = HexDigitValue(static_cast<unsigned char>(line[digits]));
        if (value < 0) break;
        if (size > std::numeric_limits<std::uint64_t>::max() / 16) {
            ec = bhttp::error::bad_chunk;
            return;
        }
        size = size * 16 + static_cast<std::uint64_t>(value);
    }
    if (digits == 0) {
        ec = bhttp::error::bad_chunk;
        return;
    }
    // Blanks may stand only before a ';'.
    const std::string_view extensions = line.substr(digits);
    const std::size_t semicolon = extensions.find_first_not_of(" \t");
    if (!extensions.empty() && (semicolon == std::string_view::npos || extensions[semicolon] != ';' ||
                                !std::all_of(extensions.begin(), extensions.end(),
                                             [](char c) { return IsFieldText(static_cast<unsigned char>(c)); }))) {
        ec = bhttp::error::bad_chunk_extension;
        return;
    }
    if (size == 0) {
        m_state = EState::Trailer;
        return;
    }
    if (size > m_bodyLimit - bodySize) {
        ec = bhttp::error::body_limit;
        return;
    }
    m_chunkLeft = size;
    m_state = EState::Data;
}

// field-name ":" field-value, or the empty line that ends the trailer section.
void CChunkedBody::ReadTrailerLine(std::string_view line, boost::system::error_code& ec) {
    if (line.empty()) {
        m_state = EState::Done;
        return;
    }
    m_trailerBytes += line.size() + 2;
    if (m_trailerBytes > m_framingLimit) {
        ec = bhttp::error::header_limit;
        return;
    }
    const std::size_t colon = line.find(':');
    const std::string_view name = line.substr(0, colon);
    if (colon == std::string_view::npos || name.empty() ||
        !std::all_of(name.begin(), name.end(), [](char c) { return IsTokenChar(static_cast<unsigned char>(c)); }) ||
        !std::all_of(line.begin() + colon + 1, line.end(),
                     [](char c) { return IsFieldText(static_cast<unsigned char>(c)); })) {
        ec = bhttp::error::bad_field;
    }
}

}  // namespace agentclientlib::internal::http

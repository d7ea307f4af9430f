#include "internal/gate/ErrorObject.h"

#include <cstring>

#include "internal/gate/Bounds.h"
#include "internal/gate/Escapes.h"
#include "internal/gate/JsonScan.h"
#include "internal/gate/Views.h"

namespace agentclientlib::internal::gate {

namespace {

constexpr std::string_view kMembers[] = {"type", "message", "stackTrace"};

// The escape at `at` of a valid JSON string: its length, and the bytes of UTF-8 it makes.
std::size_t EscapeAt(std::string_view text, std::size_t at, std::size_t& bytes) {
    const std::size_t length = JsonEscapeLength(text, at);
    const long unit = length == 6 ? Hex4At(text, at + 2) : 0;
    bytes = length == 2 ? 1 : length == 12 ? 4 : unit < 0x80 ? 1 : unit < 0x800 ? 2 : 3;
    return length;
}

// Calls visit(at, length, bytes) for the escapes of the JSON string content [begin, end) that
// begin before `end`, in order, while it returns true.
template <class Visit>
void ForEachEscape(std::string_view text, std::size_t begin, std::size_t end, Visit&& visit) {
    for (std::size_t at = begin; at < end;) {
        const void* found = std::memchr(text.data() + at, '\\', end - at);
        if (found == nullptr) return;
        const auto escape = static_cast<std::size_t>(static_cast<const char*>(found) - text.data());
        std::size_t bytes = 0;
        const std::size_t length = EscapeAt(text, escape, bytes);
        if (!visit(escape, length, bytes)) return;
        at = escape + length;
    }
}

// Where to cut the string content [begin, end) so that at most `most` bytes stay: at the start
// of a character or escape.
std::size_t CutPoint(std::string_view text, std::size_t begin, std::size_t end, std::size_t most) {
    const std::size_t limit = begin + most;
    if (limit >= end) return end;
    std::size_t cut = limit;
    ForEachEscape(text, begin, limit, [&](std::size_t escape, std::size_t length, std::size_t) {
        if (escape + length <= limit) return true;
        cut = escape;
        return false;
    });
    return cut < limit ? cut : CharacterStart(text, limit);
}

// The bytes of text the JSON string content [begin, end) stands for.
std::size_t TextBytes(std::string_view text, std::size_t begin, std::size_t end) {
    std::size_t bytes = end - begin;
    ForEachEscape(text, begin, end, [&](std::size_t, std::size_t length, std::size_t made) {
        bytes -= length - made;
        return true;
    });
    return bytes;
}

// Which member a key of the top object names; -1 for none.
int MemberOf(std::string_view key) {
    std::string decoded;
    if (key.find('\\') != std::string_view::npos) {
        // A name written with escapes is still the name ("t\u0079pe"); the longest member name
        // takes at most 60 bytes so.
        if (key.size() > 64) return -1;
        decoded = DecodeOnce(key, EFamily::Backslash);
        key = decoded;
    }
    for (int i = 0; i < 3; ++i)
        if (key == kMembers[i]) return i;
    return -1;
}

}  // namespace

std::optional<SReducedError> ReduceErrorObject(std::string_view answer) {
    struct SMember {
        bool present = false;
        bool string = false;
        bool acceptable = true;
        std::size_t begin = 0;
        std::size_t end = 0;
    };
    SMember members[3];
    CJsonReader reader(answer, true);
    SJsonToken token{};
    bool first = true;
    int member = -1;  // the member whose value comes next
    while (reader.Next(token)) {
        if (first) {
            if (token.kind != SJsonToken::EKind::Open || answer[token.begin] != '{') return std::nullopt;
            first = false;
            continue;
        }
        if (token.depth != 1) continue;
        if (token.kind == SJsonToken::EKind::Key) {
            member = MemberOf(answer.substr(token.begin + 1, token.end - token.begin - 2));
            continue;
        }
        if (member < 0 || token.kind == SJsonToken::EKind::Close) continue;
        SMember& value = members[member];
        value.present = true;
        value.string = token.kind == SJsonToken::EKind::String;
        value.acceptable = value.string || (token.kind == SJsonToken::EKind::Literal && answer[token.begin] == 'n');
        value.begin = token.begin;
        value.end = token.end;
        member = -1;
    }
    if (!reader.Valid()) return std::nullopt;
    SReducedError reduced;
    reduced.json = "{";
    for (int i = 0; i < 3; ++i) {
        const SMember& value = members[i];
        if (!value.present) continue;
        if (!value.acceptable) return std::nullopt;
        if (reduced.json.size() > 1) reduced.json += ',';
        reduced.json += '"';
        reduced.json += kMembers[i];
        reduced.json += "\":";
        if (!value.string) {
            reduced.json += "null";
            continue;
        }
        const std::size_t content = value.begin + 1;
        const std::size_t end = value.end - 1;
        const std::size_t cut = CutPoint(answer, content, end, kTextWindow);
        reduced.json.append(answer.substr(value.begin, cut - value.begin));
        reduced.json += '"';
        reduced.leftOut[static_cast<std::size_t>(i)] = TextBytes(answer, cut, end);
    }
    reduced.json += '}';
    return reduced;
}

}  // namespace agentclientlib::internal::gate

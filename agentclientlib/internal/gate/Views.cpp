#include "internal/gate/Views.h"

#include <algorithm>
#include <string>

namespace agentclientlib::internal::gate {

namespace {

// Writes characters into a view: a low surrogate joins the high one before it.
class CAppender {
public:
    // Room for `most` characters.
    CAppender(SView& view, std::size_t most, Offset end, bool root) : m_view(view) {
        view.units.Resize(most);
        view.end = end;
        view.root = root;
        view.families = 0;
        m_out = view.units.data();
        m_first = m_out;
    }
    ~CAppender() { m_view.units.Resize(static_cast<std::size_t>(m_out - m_first)); }
    CAppender(const CAppender&) = delete;
    CAppender& operator=(const CAppender&) = delete;

    // `bytes`: how many bytes the character was read from.
    void Put(std::uint32_t point, Offset begin, bool decoded, std::uint8_t bytes = 1) {
        const std::uint32_t flags = (decoded ? kDecodedBit : 0) | (bytes > 1 ? kFromBytesBit : 0);
        if (IsLowSurrogate(point) && m_out != m_first && IsHighSurrogate(m_out[-1].point & kPointMask)) {
            SUnit& high = m_out[-1];
            high.point = JoinSurrogates(high.point & kPointMask, point) | (high.point & ~kPointMask) | flags;
            return;
        }
        *m_out++ = SUnit{point | flags, begin};
    }

    // The parent's characters [from, to), none of them an escape.
    void Copy(const SUnit* from, const SUnit* to) {
        if (from == to) return;
        if (IsLowSurrogate(from->point & kPointMask)) {
            Put(from->point & kPointMask, from->begin, false, (from->point & kFromBytesBit) != 0 ? 2 : 1);
            ++from;
        }
        for (; from != to; ++from) *m_out++ = SUnit{from->point & ~kDecodedBit, from->begin};
    }

private:
    SView& m_view;
    SUnit* m_out;
    SUnit* m_first;
};

// The characters from i on that an escape may take, into `points`; how many.
std::size_t PointsFrom(const SView& view, std::size_t i, std::uint32_t* points) {
    const std::size_t count = std::min(view.units.size() - i, kMaxEscapeLength);
    for (std::size_t k = 0; k < count; ++k) points[k] = view.PointAt(i + k);
    return count;
}

// Where the first escape of the family begins in the view; the view's size if none does.
std::size_t FirstEscape(const SView& view, EFamily family, std::uint32_t* points) {
    const COpener isOpener(family);
    const std::size_t size = view.units.size();
    std::size_t first = size;
    bool differs = family != EFamily::HtmlBare;
    for (std::size_t i = 0; i < size && (first == size || !differs); ++i) {
        if (!isOpener(view.PointAt(i))) continue;
        const std::size_t count = PointsFrom(view, i, points);
        if (first == size && ReadEscape(family, points, count).length != 0) first = i;
        if (!differs) differs = BareNameBeforeSemicolon(points, count);
    }
    // Without a legacy name before a ';', the bare reading shows nothing the other one does not.
    return differs ? first : size;
}

// Whether the text's bytes may hold an escape of the family (most hold none): an opener of
// ASCII stands only as its own byte, a letter beyond ASCII only where a byte is.
bool MayHoldEscape(std::string_view text, EFamily family) {
    if (family == EFamily::Mojibake)
        return std::any_of(text.begin(), text.end(), [](char c) { return (c & 0x80) != 0; });
    return text.find(static_cast<char>(Opener(family))) != std::string_view::npos;
}

}  // namespace

void NoteFamilies(SView& view) {
    bool backslash = false, percent = false, ampersand = false, beyondAscii = false, fromBytes = false;
    for (const SUnit& unit : view.units) {
        const std::uint32_t point = unit.point & kPointMask;
        backslash |= point == '\\';
        percent |= point == '%';
        ampersand |= point == '&';
        beyondAscii |= point >= 0x80;
        fromBytes |= (unit.point & kFromBytesBit) != 0;
    }
    // Most letters that could begin mojibake are letters of a text, followed by another: the
    // family is noted only where one begins an escape.
    bool mojibake = false;
    std::uint32_t points[kMaxEscapeLength];
    for (std::size_t i = 0; beyondAscii && !mojibake && i < view.units.size(); ++i) {
        if (IsOpener(EFamily::Mojibake, view.PointAt(i)))
            mojibake = ReadEscape(EFamily::Mojibake, points, PointsFrom(view, i, points)).length != 0;
    }
    view.fromBytes = fromBytes;
    view.families = (backslash ? FamilyBit(EFamily::Backslash) : 0) | (percent ? FamilyBit(EFamily::Percent) : 0) |
                    (ampersand ? FamilyBit(EFamily::Html) | FamilyBit(EFamily::HtmlBare) : 0) |
                    (mojibake ? FamilyBit(EFamily::Mojibake) : 0);
}

void BuildRoot(std::string_view text, SView& view) {
    CAppender out(view, text.size(), static_cast<Offset>(text.size()), true);
    CUtf8Reader reader;
    const auto put = [&](std::uint32_t point, Offset begin, std::uint8_t bytes) {
        out.Put(point, begin, false, bytes);
    };
    const auto* bytes = reinterpret_cast<const unsigned char*>(text.data());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (bytes[i] < 0x80 && reader.Idle()) {
            out.Put(bytes[i], static_cast<Offset>(i), false);
            continue;
        }
        reader.Push(bytes[i], static_cast<Offset>(i), put);
    }
    reader.Flush(put);
}

bool BuildChild(const SView& parent, EFamily family, SView& child) {
    std::uint32_t points[kMaxEscapeLength];
    const std::size_t size = parent.units.size();
    std::size_t i = FirstEscape(parent, family, points);
    if (i == size) return false;
    CAppender out(child, size, parent.end, false);
    CUtf8Reader bytes;  // of %HH and \xHH escapes in a row
    const auto decoded = [&](std::uint32_t point, Offset begin, std::uint8_t bytes) {
        out.Put(point, begin, true, bytes);
    };
    const COpener isOpener(family);
    const SUnit* units = parent.units.data();
    out.Copy(units, units + i);
    while (i < size) {
        const Offset begin = units[i].begin;
        if (isOpener(parent.PointAt(i))) {
            const SEscape escape = ReadEscape(family, points, PointsFrom(parent, i, points));
            if (escape.length != 0) {
                if (escape.byte) {
                    bytes.Push(static_cast<unsigned char>(escape.values[0]), begin, decoded);
                } else {
                    bytes.Flush(decoded);
                    for (std::uint8_t k = 0; k < escape.count; ++k) out.Put(escape.values[k], begin, true);
                }
                i += escape.length;
                continue;
            }
        }
        bytes.Flush(decoded);
        // Up to the next opener, as it is.
        std::size_t next = i + 1;
        while (next < size && !isOpener(parent.PointAt(next))) ++next;
        out.Copy(units + i, units + next);
        i = next;
    }
    bytes.Flush(decoded);
    return true;
}

bool BuildCharsetReading(const SView& view, SView& reading) {
    if (!view.fromBytes) return false;
    const std::size_t size = view.units.size();
    CAppender out(reading, size * 4, view.end, false);
    for (std::size_t i = 0; i < size; ++i) {
        const SUnit& unit = view.units[i];
        if ((unit.point & kFromBytesBit) == 0) {
            out.Put(unit.point & kPointMask, unit.begin, false);
            continue;
        }
        std::string bytes;
        AppendUtf8(bytes, unit.point & kPointMask);
        // Bytes of the text itself stand one after another; bytes of escapes share the place.
        const bool raw = view.EndOf(i) - unit.begin == bytes.size();
        for (std::size_t k = 0; k < bytes.size(); ++k)
            out.Put(LetterOfByte(static_cast<unsigned char>(bytes[k])), static_cast<Offset>(unit.begin + (raw ? k : 0)),
                    true);
    }
    return true;
}

std::string DecodeOnce(std::string_view text, EFamily family) {
    if (!MayHoldEscape(text, family)) return std::string(text);
    SView root, child;
    BuildRoot(text, root);
    if (!BuildChild(root, family, child)) return std::string(text);
    std::string decoded;
    decoded.reserve(text.size());
    for (const SUnit& unit : child.units) AppendUtf8(decoded, unit.point & kPointMask);
    return decoded;
}

std::uint64_t HashOf(const SView& view) {
    std::uint64_t hash = view.end;
    for (const SUnit& unit : view.units) {
        hash = (hash ^ ((std::uint64_t{unit.begin} << 32) | (unit.point & kPointMask))) * 0x9E3779B97F4A7C15ull;
        hash ^= hash >> 29;
    }
    return hash;
}

}  // namespace agentclientlib::internal::gate

#include "internal/gate/Writers.h"

#include <algorithm>
#include <cstring>

#include "internal/gate/JsonScan.h"
#include "internal/gate/RunTable.h"

namespace agentclientlib::internal::gate {

namespace {

constexpr std::string_view kBlot = "***";

bool IsContinuation(unsigned char c) { return (c & 0xC0) == 0x80; }

// Whether the spans, in order, touch a range; queries move forward only.
class CSpanCursor {
public:
    explicit CSpanCursor(const std::vector<SSpan>& spans) : m_spans(spans) {}

    bool Touches(std::size_t begin, std::size_t end) {
        while (m_next < m_spans.size() && m_spans[m_next].end <= begin) ++m_next;
        return m_next < m_spans.size() && m_spans[m_next].begin < end;
    }
    // The first byte of [begin, end) a span covers; end if none.
    std::size_t NextTouching(std::size_t begin, std::size_t end) {
        if (!Touches(begin, end)) return end;
        return std::max<std::size_t>(begin, m_spans[m_next].begin);
    }
    // The end of the span NextTouching found.
    std::size_t SpanEnd() const { return m_spans[m_next].end; }

private:
    const std::vector<SSpan>& m_spans;
    std::size_t m_next = 0;
};

// A JSON text written with only what stands in its strings and numbers blotted.
class CJsonWriter {
public:
    CJsonWriter(std::string_view text, const std::vector<SSpan>& spans, bool all)
        : m_text(text),
          m_cursor(spans),
          m_all(all) {}

    // False when the text is no JSON, or a span falls on what the writer keeps.
    bool Write(std::string& out) {
        m_out = &out;
        out.reserve(m_text.size());
        CJsonReader reader(m_text, false);
        SJsonToken token{};
        std::size_t at = 0;
        bool typeNext = false;  // the next value is the error type
        while (reader.Next(token)) {
            Keep(at, token.begin);
            const bool type = typeNext;
            typeNext = false;
            switch (token.kind) {
                case SJsonToken::EKind::Open:
                case SJsonToken::EKind::Close:
                    Keep(token.begin, token.end);
                    break;
                case SJsonToken::EKind::Key: {
                    const std::string_view key = m_text.substr(token.begin + 1, token.end - token.begin - 2);
                    typeNext = token.depth == 1 && key == "type";
                    String(token, ERole::Key);
                    break;
                }
                case SJsonToken::EKind::String:
                    String(token, type ? ERole::Type : ERole::Text);
                    break;
                case SJsonToken::EKind::Number:
                case SJsonToken::EKind::Literal:
                    Scalar(token);
                    break;
            }
            if (m_failed) return false;
            at = token.end;
        }
        if (!reader.Valid()) return false;
        Keep(at, m_text.size());
        return !m_failed;
    }

private:
    enum class ERole { Text, Key, Type };

    // The names of the error object's members, and a type that can name a class, are kept.
    static bool Kept(std::string_view content, ERole role) {
        if (role == ERole::Key) return content == "type" || content == "message" || content == "stackTrace";
        if (role != ERole::Type || content.empty() || content.size() > 256) return false;
        return std::all_of(content.begin(), content.end(), [](char c) {
            return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '.' ||
                   c == '$' || c == ':' || c == '-' || c == '+' || c == '`';
        });
    }

    // Bytes written as they are. Where spans cover them, the characters they cover in a row
    // (across structure, names and type) may not make a run: that fails the writer.
    void Keep(std::size_t from, std::size_t to) {
        if (from >= to) return;
        for (std::size_t at = from; at < to && !m_all;) {
            const std::size_t covered = m_cursor.NextTouching(at, to);
            if (covered != at) m_stretch = 0;
            if (covered == to) break;
            const std::size_t end = std::min(to, m_cursor.SpanEnd());
            m_stretch += end - covered;
            if (m_stretch >= kRunLength) m_failed = true;
            at = end;
        }
        m_out->append(m_text.substr(from, to - from));
    }

    void Blot() {
        m_out->append(kBlot);
        m_stretch = 0;
    }

    // The length of the character or escape at `at` inside a string.
    std::size_t UnitLength(std::size_t at) const {
        const auto c = static_cast<unsigned char>(m_text[at]);
        // A surrogate pair is one character: blotting half of it would leave the other half,
        // which is no JSON.
        if (c == '\\') return JsonEscapeLength(m_text, at);
        std::size_t length = 1;
        while (at + length < m_text.size() && length < 4 &&
               IsContinuation(static_cast<unsigned char>(m_text[at + length])))
            ++length;
        return length;
    }

    // The start of the character or escape that holds `inside`, reading from `from` (a start).
    std::size_t UnitStart(std::size_t from, std::size_t inside) const {
        const char* text = m_text.data();
        for (std::size_t at = from;;) {
            const void* found = std::memchr(text + at, '\\', inside - at);
            if (found == nullptr) break;
            const auto escape = static_cast<std::size_t>(static_cast<const char*>(found) - text);
            const std::size_t end = escape + UnitLength(escape);
            if (end > inside) return escape;
            at = end;
            if (at >= inside) return inside;
        }
        std::size_t start = inside;
        for (int i = 0; i < 3 && start > from && IsContinuation(static_cast<unsigned char>(text[start])); ++i) --start;
        return start;
    }

    void String(const SJsonToken& token, ERole role) {
        const std::size_t open = token.begin;
        const std::size_t close = token.end - 1;
        const std::string_view content = m_text.substr(open + 1, close - open - 1);
        if (m_all) {
            if ((role == ERole::Key && Kept(content, role)) || content.empty()) {
                m_out->append(m_text.substr(open, close + 1 - open));
            } else {
                *m_out += '"';
                Blot();
                *m_out += '"';
            }
            return;
        }
        Keep(open, open + 1);
        if (Kept(content, role) || !m_cursor.Touches(open + 1, close)) {
            Keep(open + 1, close + 1);
            return;
        }
        for (std::size_t at = open + 1; at < close;) {
            const std::size_t blot = m_cursor.NextTouching(at, close);
            if (blot == close) {
                Keep(at, close);
                break;
            }
            // What stands before the blot, to the start of the character or escape it begins in.
            const std::size_t begin = UnitStart(at, blot);
            Keep(at, begin);
            Blot();
            at = begin;
            while (at < close) {
                const std::size_t length = std::min(UnitLength(at), close - at);
                if (!m_cursor.Touches(at, at + length)) break;
                at += length;
            }
        }
        Keep(close, close + 1);
    }

    // A number or a literal that gives a secret away cannot be blotted in part: it becomes a
    // string.
    void Scalar(const SJsonToken& token) {
        const bool number = token.kind == SJsonToken::EKind::Number;
        if ((m_all && number) || (!m_all && m_cursor.Touches(token.begin, token.end))) {
            *m_out += '"';
            Blot();
            *m_out += '"';
            return;
        }
        Keep(token.begin, token.end);
    }

    std::string_view m_text;
    CSpanCursor m_cursor;
    const bool m_all;
    std::string* m_out = nullptr;
    std::size_t m_stretch = 0;  // characters under spans kept in a row so far
    bool m_failed = false;
};

// The span widened to whole UTF-8 characters.
SSpan Widened(std::string_view text, const SSpan& span, std::size_t from) {
    std::size_t begin = span.begin;
    std::size_t end = span.end;
    for (int i = 0; i < 3 && begin > from && IsContinuation(static_cast<unsigned char>(text[begin])); ++i) --begin;
    for (int i = 0; i < 3 && end < text.size() && IsContinuation(static_cast<unsigned char>(text[end])); ++i) ++end;
    return SSpan{static_cast<Offset>(begin), static_cast<Offset>(end)};
}

}  // namespace

SWrittenPart WriteTextPart(std::string_view text, const std::vector<SSpan>& spans, std::size_t most) {
    SWrittenPart part{std::string(), 0};
    std::string& out = part.text;
    out.reserve(std::min(text.size(), most));
    std::size_t at = 0;
    bool blotted = false;  // `at` ends a blot
    const auto plain = [&](std::size_t to) {
        // As much as fits, cut at the start of a character.
        std::size_t end = to;
        if (out.size() + (end - at) > most) {
            end = at + (most - out.size());
            while (end > at && IsContinuation(static_cast<unsigned char>(text[end]))) --end;
        }
        out.append(text.substr(at, end - at));
        at = end;
        return end == to;
    };
    for (const SSpan& span : spans) {
        const SSpan widened = Widened(text, span, at);
        if (blotted && widened.begin <= at) {
            // Moved onto the blot before it: that blot goes on.
            at = std::max<std::size_t>(at, widened.end);
            continue;
        }
        if (!plain(widened.begin) || out.size() + kBlot.size() > most) {
            part.read = at;
            return part;
        }
        out.append(kBlot);
        blotted = true;
        at = widened.end;
    }
    plain(text.size());
    part.read = std::min(at, text.size());
    return part;
}

std::optional<std::string> WriteJsonBlotted(std::string_view text, const std::vector<SSpan>& spans) {
    std::string out;
    if (!CJsonWriter(text, spans, false).Write(out)) return std::nullopt;
    return out;
}

std::string WriteBlotted(std::string_view text, const std::vector<SSpan>& spans) {
    if (spans.empty()) return std::string(text);
    if (std::optional<std::string> json = WriteJsonBlotted(text, spans)) return std::move(*json);
    return WriteTextPart(text, spans, static_cast<std::size_t>(-1)).text;
}

std::string WriteAllBlotted(std::string_view text) {
    static const std::vector<SSpan> kNone;
    std::string out;
    if (CJsonWriter(text, kNone, true).Write(out)) return out;
    return std::string(kBlot);
}

}  // namespace agentclientlib::internal::gate

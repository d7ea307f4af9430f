/*
 * Finds secret fields by scanning a view's code points for a quote that opens one of
 * kSecretFields, then blanks, a colon, blanks and a string or number value, without parsing the
 * JSON around them. Each match becomes an SRecord of view indices. It is kept only when some
 * character from the key's quote to the value's end was decoded by the view and the value is not
 * empty. ValueText turns a record back into UTF-8.
 */
#include "internal/gate/Records.h"

#include <algorithm>
#include <iterator>

namespace agentclientlib::internal::gate {

namespace {

bool IsBlank(std::uint32_t c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }
bool InNumber(std::uint32_t c) {
    return (c >= '0' && c <= '9') || c == '.' || c == 'e' || c == 'E' || c == '+' || c == '-';
}

// The length of the key that the quote at `quote` opens, with its closing quote; 0 for none.
std::size_t SecretKeyAt(const SView& view, std::size_t quote) {
    // The key must be followed directly by a quote, so "secret" does not match inside
    // "secretAccessKey". A match returns the key plus both quotes, e.g. 10 for "password".
    const std::size_t size = view.units.size();
    for (const std::string_view key : kSecretFields) {
        const std::size_t close = quote + 1 + key.size();
        if (close >= size || view.PointAt(close) != '"') continue;
        bool same = true;
        for (std::size_t i = 0; i < key.size() && same; ++i)
            same = view.PointAt(quote + 1 + i) == static_cast<unsigned char>(key[i]);
        if (same) return key.size() + 2;
    }
    return 0;
}

}  // namespace

bool IsSecretField(std::string_view key) {
    return std::find(std::begin(kSecretFields), std::end(kSecretFields), key) != std::end(kSecretFields);
}

void FindRecords(const SView& view, std::vector<SRecord>& records) {
    const std::size_t size = view.units.size();
    for (std::size_t i = 0; i < size; ++i) {
        if (view.PointAt(i) != '"' || i + 1 >= size) continue;
        const std::uint32_t next = view.PointAt(i + 1);
        // Every key in kSecretFields begins with 'p' or 's', which rules out most quotes before
        // any key is compared.
        if (next != 'p' && next != 's') continue;
        const std::size_t key = SecretKeyAt(view, i);
        if (key == 0) continue;
        std::size_t at = i + key;
        while (at < size && IsBlank(view.PointAt(at))) ++at;
        if (at >= size || view.PointAt(at) != ':') continue;
        ++at;
        while (at < size && IsBlank(view.PointAt(at))) ++at;
        if (at >= size) continue;
        SRecord record{};
        record.key = i;
        const std::uint32_t c = view.PointAt(at);
        if (c == '"') {
            record.first = at + 1;
            std::size_t end = record.first;
            // A backslash makes the next character plain, so an escaped quote does not end the
            // value. With no closing quote the value runs to the view's end and is marked cut
            // short.
            for (bool escaped = false; end < size; ++end) {
                const std::uint32_t v = view.PointAt(end);
                if (escaped)
                    escaped = false;
                else if (v == '\\')
                    escaped = true;
                else if (v == '"')
                    break;
            }
            record.last = end;
            record.cutShort = end == size;
        } else if ((c >= '0' && c <= '9') || c == '-') {
            record.first = at;
            std::size_t end = at + 1;
            while (end < size && InNumber(view.PointAt(end))) ++end;
            record.last = end;
            record.cutShort = false;
        } else {
            // Other values, such as objects, arrays or true, make no record.
            continue;
        }
        // Whether the view decoded a character from the key's opening quote to the value's end.
        bool fresh = false;
        for (std::size_t k = i; k < record.last && !fresh; ++k) fresh = view.Decoded(k);
        // An empty string value, where first equals last, is dropped.
        if (fresh && record.first < record.last) records.push_back(record);
        // No field begins inside a value: it holds no quote that is not escaped.
        if (record.last > i + 1) i = record.last - 1;
    }
}

std::string ValueText(const SView& view, const SRecord& record) {
    std::string text;
    // Points are appended one by one, so escapes stay as the view shows them, backslash included.
    for (std::size_t i = record.first; i < record.last; ++i) AppendUtf8(text, view.PointAt(i));
    return text;
}

}  // namespace agentclientlib::internal::gate

#pragma once

// The views of a text: the text as its characters (the root), and each view with the escapes of
// one family decoded (a child). Guarantees:
// - each character of a view knows where its bytes begin in the text; a character's bytes end
//   where the next character's begin (EndOf), so that the characters of a view cover the text,
//   in order, each byte once: a run of characters maps back to one span of bytes;
// - a child holds its parent's characters but for the escapes of its family, each replaced by
//   what it stands for (bytes in a row read as UTF-8 or as another character set's letters,
//   surrogate pairs joined), and marks the characters it decoded: a run without one stands in
//   the parent too, at the same bytes;
// - a character read from several bytes (of the text, or of escapes that stand for bytes) is
//   marked so: its view read again in Windows-1252 (BuildCharsetReading) shows those bytes as
//   the letters a server writing another character set meant, where they happened to make
//   UTF-8 too. No escape holds such a byte, so reading again commutes with every decoding and
//   is needed last only;
// - decoding one family once undoes exactly one layer of a writer of that family, so a text
//   encoded by any chain of writers is undone by the path of children that follows the chain.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "internal/gate/CodePoints.h"
#include "internal/gate/Escapes.h"

namespace agentclientlib::internal::gate {

struct SUnit {
    std::uint32_t point;  // the character, with kDecodedBit when the view decoded it
    Offset begin;
};

inline constexpr std::uint32_t kDecodedBit = 0x80000000u;
inline constexpr std::uint32_t kFromBytesBit = 0x40000000u;  // read from several bytes
inline constexpr std::uint32_t kPointMask = 0x001FFFFFu;

// The characters of a view: room made for them is not filled before they are written.
class CUnits {
public:
    std::size_t size() const { return m_size; }
    bool empty() const { return m_size == 0; }
    SUnit* data() { return m_data.get(); }
    const SUnit* data() const { return m_data.get(); }
    SUnit& operator[](std::size_t i) { return m_data[i]; }
    const SUnit& operator[](std::size_t i) const { return m_data[i]; }
    const SUnit* begin() const { return m_data.get(); }
    const SUnit* end() const { return m_data.get() + m_size; }
    // Room for `size` characters, the first ones kept; their values are written by the caller.
    void Resize(std::size_t size) {
        if (size > m_capacity) {
            std::unique_ptr<SUnit[]> data(new SUnit[size]);
            std::copy(begin(), end(), data.get());
            m_data = std::move(data);
            m_capacity = size;
        }
        m_size = size;
    }

private:
    std::unique_ptr<SUnit[]> m_data;
    std::size_t m_size = 0;
    std::size_t m_capacity = 0;
};

struct SView {
    CUnits units;
    Offset end = 0;          // where the last character's bytes end
    unsigned families = 0;   // bit per family whose opener the view holds
    bool fromBytes = false;  // a character read from several bytes
    bool root = false;       // every character is new here

    std::uint32_t PointAt(std::size_t i) const { return units[i].point & kPointMask; }
    bool Decoded(std::size_t i) const { return root || (units[i].point & kDecodedBit) != 0; }
    // Where the bytes of the character at i end.
    Offset EndOf(std::size_t i) const {
        const Offset begin = units[i].begin;
        for (std::size_t j = i + 1; j < units.size(); ++j)
            if (units[j].begin != begin) return units[j].begin;
        return end;
    }
};

constexpr unsigned FamilyBit(EFamily family) { return 1u << static_cast<unsigned>(family); }

// Notes in `families` the openers of the families the view holds, and in `fromBytes` whether
// a character was read from several bytes.
void NoteFamilies(SView& view);

// The text as its characters.
void BuildRoot(std::string_view text, SView& view);

// The parent with the escapes of `family` decoded; false when it holds none (the child is
// then left unfinished).
bool BuildChild(const SView& parent, EFamily family, SView& child);

// The view with every character read from several bytes read again as the Windows-1252 letters
// of its bytes (all of them marked decoded); false when it has none such.
bool BuildCharsetReading(const SView& view, SView& reading);

// The text with every escape of `family` in it replaced by what it stands for, once (its root
// view's child, in UTF-8); the text as it is when it holds none.
std::string DecodeOnce(std::string_view text, EFamily family);

// A hash of the characters of a view and of where they begin (64 bits: among the few thousand
// views one answer may read, two different views share one with a chance of about 2^-40).
std::uint64_t HashOf(const SView& view);

}  // namespace agentclientlib::internal::gate

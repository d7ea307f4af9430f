/*
 * Provides a case-insensitive ordering for strings that compares them byte by byte after folding
 * only the ASCII letters A to Z to lower case.
 */
#include "agentclientlib/types/ObjectStorageData.h"

#include <algorithm>

namespace agentclientlib {

namespace {

unsigned char AsciiLower(unsigned char c) noexcept {
    return (c >= 'A' && c <= 'Z') ? static_cast<unsigned char>(c - 'A' + 'a') : c;
}

}  // namespace

// Bytes are compared as unsigned, so non-ASCII bytes are compared unchanged and sort above ASCII;
// a string that is a prefix of the other sorts first.
bool CCaseInsensitiveLess::operator()(const std::string& left, const std::string& right) const noexcept {
    return std::lexicographical_compare(left.begin(), left.end(), right.begin(), right.end(), [](char a, char b) {
        return AsciiLower(static_cast<unsigned char>(a)) < AsciiLower(static_cast<unsigned char>(b));
    });
}

}  // namespace agentclientlib

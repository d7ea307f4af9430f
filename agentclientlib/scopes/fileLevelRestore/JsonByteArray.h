#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "agentclientlib/scopes/fileLevelRestore/RestFlrFileReaderScope.h"

namespace agentclientlib::internal {

// A file block as the backup agent sends it: a JSON array of integers 0-255, one per
// byte. Scanned directly (a block of megabytes holds millions of elements): only the
// array of such integers, JSON whitespace and commas are accepted; anything else, a
// number out of range or with a sign, fraction or exponent included, is a
// dto::ParsingError. An array that is well formed but holds a null element fails with
// std::runtime_error "Can't get value from nullptr pointer".
// Compact runs ("1,22,255,...") are read 64 characters at a time (AVX-512 where the processor
// has it, checked at run time, else SSE2, plain code elsewhere); everything else element by
// element.
std::vector<std::uint8_t> ReadJsonByteArray(std::string_view json);

// The same, the bytes written into the room `place` gives for the most the array can hold
// (asked once, after the opening bracket and before any byte): one byte per two characters
// of the text after the bracket, rounded up, so that the text is read only once. Returns how
// many were written. On failure the room holds no block, only some of its bytes.
std::size_t ReadJsonByteArrayInto(std::string_view json, const ByteRoom& place);

// The same without the wide (AVX-512) reader, whatever the processor has.
std::vector<std::uint8_t> ReadJsonByteArrayNarrow(std::string_view json);

// The same, element by element throughout: what ReadJsonByteArray must match, bytes, error
// and text alike.
std::vector<std::uint8_t> ReadJsonByteArrayElementwise(std::string_view json);

}  // namespace agentclientlib::internal

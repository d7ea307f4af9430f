#pragma once

// Typed values of the endpoint layer, beside those of the advanced serialization.

#include <memory>
#include <optional>
#include <string>

#include <kcx/advanced_serialization.h>
#include <kcx/serialization/std_map.h>

namespace kcx {

class NonBlockingVirtualStream;

// Picks the String writer for std::string, which would otherwise convert equally
// well to std::string_view and to std::optional<std::string>.
void WriteValue(AdvancedWriter& writer, const std::string& value);

// A string that may be absent: String with the null flag and nothing after it.
void WriteValue(AdvancedWriter& writer, const std::optional<std::string>& value);
void ReadValue(AdvancedReader& reader, std::optional<std::string>& value);

// A dictionary of strings (see serialization/std_map.h); null is read as empty.
void WriteValue(AdvancedWriter& writer, const serialization::StringMap& value);
void ReadValue(AdvancedReader& reader, serialization::StringMap& value);

// UserStream: the stream is put in transit towards the connection of the call (through the
// writer's invoker) and travels as its negated id there, plus, on connections that speak the
// extended stream protocol, one byte with its partial-read flag. The reader opens a
// non-blocking stream under the id as read on its invoker's connection. A null pointer is
// the null UserStream.
void WriteValue(AdvancedWriter& writer, const std::shared_ptr<NonBlockingVirtualStream>& stream);
void ReadValue(AdvancedReader& reader, std::shared_ptr<NonBlockingVirtualStream>& stream);

}  // namespace kcx

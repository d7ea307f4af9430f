/*
 * Serializes a string-to-string map as a Dictionary control field followed by String key and value
 * type fields, then a 7-bit-encoded count, then each key and value behind its own String control
 * field. ReadStringMap checks the same sequence in the same order. A null map writes only the
 * three leading type fields and no count.
 */
#include <kcx/serialization/std_map.h>

#include <limits>
#include <stdexcept>

#include <boost/throw_exception.hpp>

#include <kcx/advanced_serialization.h>

namespace kcx::serialization {

void WriteStringMap(AdvancedWriter& writer, const StringMap* map) {
    writer.WriteCtrlField(map == nullptr, TypeCode::Dictionary, true);
    writer.WriteCtrlField(true, TypeCode::String, true);
    writer.WriteCtrlField(true, TypeCode::String, false);
    if (map == nullptr) {
        return;
    }
    // The count goes out as a 64-bit varint but is read back with Read7BitEncodedUInt32, so sizes
    // above the 32-bit maximum are refused before anything past the header is written.
    if (map->size() > std::numeric_limits<std::uint32_t>::max()) {
        BOOST_THROW_EXCEPTION(std::out_of_range("The selected map is too long for serialization"));
    }
    writer.Write7BitEncodedUInt64(map->size());
    for (const auto& [key, value] : *map) {
        writer.WriteCtrlField(false, TypeCode::String, false);
        writer.WriteString(key.data(), key.size());
        writer.WriteCtrlField(false, TypeCode::String, false);
        writer.WriteString(value.data(), value.size());
    }
}

bool ReadStringMap(AdvancedReader& reader, StringMap& map, bool nullAllowed) {
    // Only the Dictionary field can be null; the two type fields are consumed even for a null map,
    // because the writer always emits them.
    const bool isNull = reader.CheckCtrlFieldAndGetIsNull(nullAllowed, TypeCode::Dictionary, true);
    reader.CheckCtrlFieldAndGetIsNull(true, TypeCode::String, true);
    reader.CheckCtrlFieldAndGetIsNull(true, TypeCode::String, false);
    if (isNull) {
        return false;
    }
    // Entries are read one by one, so a count beyond the bytes that follow only
    // ends in the device's end-of-data error.
    const std::uint32_t count = reader.Read7BitEncodedUInt32();
    for (std::uint32_t i = 0; i < count; ++i) {
        std::string key;
        std::string value;
        reader.CheckCtrlFieldAndGetIsNull(false, TypeCode::String, false);
        reader >> key;
        reader.CheckCtrlFieldAndGetIsNull(false, TypeCode::String, false);
        reader >> value;
        // Entries are added to whatever map already holds; callers that need only the wire
        // contents clear it first.
        map.emplace(std::move(key), std::move(value));
    }
    return true;
}

}  // namespace kcx::serialization

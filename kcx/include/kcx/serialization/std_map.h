#pragma once

#include <map>
#include <string>

namespace kcx {

class AdvancedReader;
class AdvancedWriter;

namespace serialization {

using StringMap = std::map<std::string, std::string>;

// A dictionary of strings as one typed value: the dictionary control byte (null when
// `map` is null), the key and value descriptors, and, when present, the count and entries.
void WriteStringMap(AdvancedWriter& writer, const StringMap* map);

// Reads what WriteStringMap writes. Returns false for a null dictionary (allowed only
// when `nullAllowed`); of equal keys the first is kept.
bool ReadStringMap(AdvancedReader& reader, StringMap& map, bool nullAllowed);

}  // namespace serialization
}  // namespace kcx

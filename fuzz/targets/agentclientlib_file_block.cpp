// A file block as the backup agent sends it: a JSON array of integers 0-255. What the strict
// scanner accepts, a JSON parser must read as the same bytes.

#include <cstdint>
#include <cstdlib>
#include <exception>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "scopes/fileLevelRestore/internal/JsonByteArray.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  std::vector<std::uint8_t> bytes;
  try {
    bytes = agentclientlib::internal::ReadJsonByteArray(text);
  } catch (const std::exception&) {
    return 0;
  }
  const auto parsed = nlohmann::json::parse(text, nullptr, false);
  if (parsed.is_discarded() || !parsed.is_array() || parsed.size() != bytes.size()) {
    std::abort();
  }
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    if (!parsed[i].is_number_unsigned() || parsed[i].get<std::uint64_t>() != bytes[i]) {
      std::abort();
    }
  }
  return 0;
}

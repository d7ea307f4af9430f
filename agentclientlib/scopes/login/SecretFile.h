#pragma once

#include <string>

namespace agentclientlib::internal {

// The whole content of the secret file that the backup agent names, byte for byte (a final
// newline included). Only a regular file of at most 64 KiB is read, and opening never blocks.
std::string ReadSecretFile(const std::string& path);

}  // namespace agentclientlib::internal

#pragma once

#include <string>
#include <string_view>

namespace agentclientlib::internal {

// The whole content of the secret file that the backup agent names, byte for byte (a final
// newline included). Only a regular file of at most 64 KiB is read, and opening never blocks.
// Its error texts name the file as `named`: the backup agent chose the path, and the text that
// names it in an error passes the session's gate first.
std::string ReadSecretFile(const std::string& path, std::string_view named);
// The same, naming the file by its path.
std::string ReadSecretFile(const std::string& path);

}  // namespace agentclientlib::internal

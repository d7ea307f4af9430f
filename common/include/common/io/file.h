#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "common/types/date_time.h"

namespace common::io::file {

std::string ReadAllText(std::string_view path);
// Creates or truncates the file; a failed write or close (a full disk) throws.
void WriteAllText(std::string_view path, std::string_view text);
std::vector<unsigned char> ReadAllBytes(std::string_view path);
void WriteAllBytes(std::string_view path, const unsigned char* data, std::size_t count);
void WriteAllBytes(std::string_view path, const std::vector<unsigned char>& bytes);
// True when the file was removed.
bool Delete(std::string_view path);
void Copy(std::string_view source, std::string_view target, bool failIfExists);
void Move(std::string_view source, std::string_view target);
void SetPermissions(std::string_view path, int permissions);
int GetPermissions(std::string_view path);
types::DateTime GetLastWriteTimeUtc(std::string_view path);
// A regular file or a socket (links followed).
bool Exists(std::string_view path);
bool IsFile(std::string_view path);
bool IsSymlink(std::string_view path);

}  // namespace common::io::file

/*
 * Declares path helpers that take string views and return new strings. The one rule written down
 * is Combine's: parts join in order, an absolute part drops those before it, and the result is
 * normalised lexically.
 */
#pragma once

#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

namespace common::io::path {

// Appends the parts in order (an absolute part starts over) and normalises lexically.
std::string Combine(std::initializer_list<std::string_view> parts);
// Takes the parts as a vector of strings rather than a braced list, so a caller can build the list
// at run time.
std::string Combine(const std::vector<std::string>& parts);
bool IsAbsolute(std::string_view path);
std::string GetDirectoryName(std::string_view path);
std::string GetFileName(std::string_view path);
std::string GetExtension(std::string_view path);
std::string GetFileNameWithoutExtension(std::string_view path);
std::string GetRelativePath(std::string_view relativeTo, std::string_view path);
std::string ToAbsolute(std::string_view path);
std::string WorkDirPath();
void CreateSymlink(std::string_view target, std::string_view linkPath);

}  // namespace common::io::path

/*
 * Builds and takes apart path texts, mostly with std::filesystem and partly by hand on '/'
 * separators. Combine joins parts and normalises them lexically without touching the disk.
 * ToAbsolute, WorkDirPath, GetRelativePath and CreateSymlink consult the file system and throw on
 * its errors.
 */
#include "common/io/path.h"

#include <limits.h>
#include <stdlib.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <memory>
#include <system_error>

#include "common/error.h"
#include "common/string.h"

namespace common::io::path {
namespace fs = std::filesystem;

namespace {

template <typename Parts>
std::string CombineParts(const Parts& parts) {
    fs::path result;
    for (const auto& part : parts) {
        // /= drops what came before when a part has a root directory, so Combine({"a", "/b"})
        // gives "/b". lexically_normal then folds "a/./b/../c" to "a/c".
        result /= fs::path(part);
    }
    return result.lexically_normal().string();
}

}  // namespace

std::string Combine(std::initializer_list<std::string_view> parts) { return CombineParts(parts); }

std::string Combine(const std::vector<std::string>& parts) { return CombineParts(parts); }

bool IsAbsolute(std::string_view path) { return fs::path(path).has_root_directory(); }

std::string GetDirectoryName(std::string_view path) {
    if (path.empty()) {
        COMMON_THROW("Failed to retrieve the directory name. Parameters cannot be empty.");
    }
    // The path is split by hand on the last '/': "a/b/c" gives "a/b", "/x" gives "/", "name" gives
    // empty, and "a/b/" gives "a/b".
    const auto slash = path.rfind('/');
    if (slash == std::string_view::npos) {
        return {};
    }
    if (slash == 0) {
        return "/";
    }
    return std::string(path.substr(0, slash));
}

std::string GetFileName(std::string_view path) { return fs::path(path).filename().string(); }

std::string GetExtension(std::string_view path) {
    // KeepEmpty keeps empty pieces, so "archive." gives empty, "a.tar.gz" gives ".gz", and
    // ".profile" gives ".profile" as a whole.
    const auto parts = string::Split(GetFileName(path), '.', string::SplitMode::KeepEmpty);
    if (parts.size() >= 2 && !parts.back().empty()) {
        return "." + parts.back();
    }
    return {};
}

std::string GetFileNameWithoutExtension(std::string_view path) {
    std::string name = GetFileName(path);
    const std::string extension = GetExtension(path);
    if (!extension.empty()) {
        name.erase(name.size() - extension.size());
    }
    return name;
}

std::string GetRelativePath(std::string_view relativeTo, std::string_view path) {
    return fs::relative(fs::path(path), fs::path(relativeTo)).string();
}

std::string ToAbsolute(std::string_view path) {
    if (IsAbsolute(path)) {
        return std::string(path);
    }
    // realpath resolves the current directory with links followed and allocates the result with
    // malloc, which free releases.
    const std::unique_ptr<char, decltype(&::free)> current(::realpath("./", nullptr), &::free);
    if (!current) {
        const int error = errno;
        COMMON_THROW("Failed to execute the 'realpath' command. {}", std::strerror(error));
    }
    return Combine({std::string_view(current.get()), path});
}

std::string WorkDirPath() {
    char buffer[4096];
    if (::getcwd(buffer, sizeof(buffer)) == nullptr) {
        const int error = errno;
        COMMON_THROW("Failed to execute the 'getcwd' command. {}", std::strerror(error));
    }
    return buffer;
}

void CreateSymlink(std::string_view target, std::string_view linkPath) {
    std::error_code error;
    fs::create_symlink(fs::path(target), fs::path(linkPath), error);
    if (error) {
        COMMON_THROW("Failed to create a new symlink {} to {}. {} - {}", linkPath, target, error.value(),
                     error.message());
    }
}

}  // namespace common::io::path

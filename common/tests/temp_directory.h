/*
 * Gives a test a private directory under the system temp path that is deleted with its contents
 * when the object goes out of scope, plus helpers that read a file whole or as lines. Copying is
 * forbidden, so exactly one owner removes the directory.
 */
#pragma once

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace common::testing {

// A fresh directory under the system's temporary directory, removed with everything in it.
class TempDirectory {
public:
    TempDirectory() {
        // mkdtemp overwrites the trailing XXXXXX of this buffer in place and creates the
        // directory, so afterwards pattern holds the real path.
        std::string pattern = (std::filesystem::temp_directory_path() / "velmora-common-XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr) {
            throw std::runtime_error("mkdtemp failed");
        }
        path_ = pattern;
    }
    TempDirectory(const TempDirectory&) = delete;
    TempDirectory& operator=(const TempDirectory&) = delete;
    // Owner permissions are added back first so that remove_all can enter a directory a test made
    // unreadable. The error_code overloads keep the destructor from throwing.
    ~TempDirectory() {
        std::error_code ignored;
        std::filesystem::permissions(path_, std::filesystem::perms::owner_all, std::filesystem::perm_options::add,
                                     ignored);
        std::filesystem::remove_all(path_, ignored);
    }

    const std::filesystem::path& Path() const { return path_; }
    std::string File(const std::string& name) const { return (path_ / name).string(); }

private:
    std::filesystem::path path_;
};

inline std::string ReadFile(const std::string& path) {
    // Binary mode keeps '\r' and every other byte exactly as stored.
    std::ifstream stream(path, std::ios::binary);
    std::ostringstream content;
    content << stream.rdbuf();
    return content.str();
}

// getline drops each '\n'. A last line without a newline is still returned, and a trailing newline
// adds no empty line.
inline std::vector<std::string> ReadLines(const std::string& path) {
    std::vector<std::string> lines;
    std::istringstream stream(ReadFile(path));
    for (std::string line; std::getline(stream, line);) {
        lines.push_back(line);
    }
    return lines;
}

}  // namespace common::testing

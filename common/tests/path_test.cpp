/*
 * Checks the path helpers in common::io::path with table-driven cases: joining segments with
 * normalisation, splitting a path into directory, file name and extension, resolving against the
 * working directory, relative paths and symlink creation. Each table row is checked in a loop, and
 * a failing row's input is streamed into the message. Tests that touch the filesystem work inside
 * a TempDirectory. The working-directory test puts the old directory back before it ends.
 */
#include "common/io/path.h"

#include <unistd.h>

#include <filesystem>
#include <stdexcept>
#include <string>

#include <gtest/gtest.h>

#include "temp_directory.h"

namespace {

namespace path = common::io::path;

// An absolute later segment discards everything before it, so "/var/log" + "/etc/passwd" gives
// "/etc/passwd". "." and ".." collapse and doubled slashes merge, so "/var/./log//" + "../tmp" +
// "x" gives "/var/tmp/x". An empty first segment adds nothing.
TEST(PathTest, CombineAppendsAndNormalises) {
    const struct {
        std::initializer_list<std::string_view> parts;
        const char* expected;
    } cases[] = {
        {{"", "velmora.log"}, "velmora.log"},
        {{"/var/log", "quorlin", "velmora.log"}, "/var/log/quorlin/velmora.log"},
        {{"/var/log", "/etc/passwd"}, "/etc/passwd"},
        {{"/var/./log//", "../tmp", "x"}, "/var/tmp/x"},
        {{"a", "b/../c"}, "a/c"},
        {{"/var/log/", "__test_txt_file__.txt"}, "/var/log/__test_txt_file__.txt"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(path::Combine(c.parts), c.expected);
    }
    // Combine also takes a vector of strings, not only an initializer list.
    EXPECT_EQ(path::Combine(std::vector<std::string>{"/a", "b"}), "/a/b");
}

// A trailing slash counts as the last slash, so "/var/log/" gives "/var/log". A lone root stays
// "/", and a name without any slash gives "".
TEST(PathTest, DirectoryNameIsEverythingBeforeTheLastSlash) {
    const struct {
        const char* path;
        const char* expected;
    } cases[] = {
        {"velmora.log", ""},       {"/x", "/"},  {"/var/log/x.log", "/var/log"},
        {"/var/log/", "/var/log"}, {"a/b", "a"}, {"/", "/"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(path::GetDirectoryName(c.path), c.expected) << c.path;
    }
    // Only an empty argument throws; the exact message is compared, and FAIL is reached only if
    // nothing was thrown.
    try {
        path::GetDirectoryName("");
        FAIL() << "no exception";
    } catch (const std::runtime_error& error) {
        EXPECT_STREQ(error.what(), "Failed to retrieve the directory name. Parameters cannot be empty.");
    }
}

// Only the last suffix is the extension ("archive.tar.gz" gives ".gz"). A leading dot makes the
// whole name the extension with an empty stem (".bashrc"). A trailing dot gives no extension at
// all ("name.").
TEST(PathTest, FileNameAndExtensions) {
    const struct {
        const char* path;
        const char* fileName;
        const char* extension;
        const char* withoutExtension;
    } cases[] = {
        {"/var/log/velmora.log", "velmora.log", ".log", "velmora"},
        {"archive.tar.gz", "archive.tar.gz", ".gz", "archive.tar"},
        {"/usr/bin/file", "file", "", "file"},
        {"/home/u/.bashrc", ".bashrc", ".bashrc", ""},
        {"name.", "name.", "", "name."},
        {"/var/log/", "", "", ""},
        {"/", "", "", ""},
        {"", "", "", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(path::GetFileName(c.path), c.fileName) << c.path;
        EXPECT_EQ(path::GetExtension(c.path), c.extension) << c.path;
        EXPECT_EQ(path::GetFileNameWithoutExtension(c.path), c.withoutExtension) << c.path;
    }
}

TEST(PathTest, AbsolutePathsAndWorkingDirectory) {
    EXPECT_TRUE(path::IsAbsolute("/a"));
    EXPECT_FALSE(path::IsAbsolute("a/b"));
    EXPECT_FALSE(path::IsAbsolute(""));

    const common::testing::TempDirectory directory;
    const std::string previous = path::WorkDirPath();
    // WorkDirPath is expected to equal the canonical form of the temporary directory, not the path
    // as given.
    ASSERT_EQ(::chdir(directory.Path().c_str()), 0);
    const std::string resolved = std::filesystem::canonical(directory.Path()).string();
    EXPECT_EQ(path::WorkDirPath(), resolved);
    // Relative input is resolved against the new working directory and normalised: "sub/../x.log"
    // becomes "<dir>/x.log".
    EXPECT_EQ(path::ToAbsolute("sub/../x.log"), resolved + "/x.log");
    EXPECT_EQ(path::ToAbsolute("/etc/hosts"), "/etc/hosts");
    // Restores the directory saved at the start, so later tests see the original working
    // directory.
    ASSERT_EQ(::chdir(previous.c_str()), 0);
}

TEST(PathTest, RelativePathAndSymlinks) {
    const common::testing::TempDirectory directory;
    std::filesystem::create_directories(directory.Path() / "a" / "b");
    // From "a" to "a/b/c.txt" gives "b/c.txt", and from "a/b" back to "a" gives "..".
    EXPECT_EQ(path::GetRelativePath(directory.File("a"), directory.File("a/b/c.txt")), "b/c.txt");
    EXPECT_EQ(path::GetRelativePath(directory.File("a/b"), directory.File("a")), "..");

    const std::string link = directory.File("link");
    path::CreateSymlink(directory.File("a"), link);
    EXPECT_TRUE(std::filesystem::is_symlink(link));
    // Creating the same link twice must throw. rfind at position 0 returns 0 only when the message
    // starts with the given prefix, so the error text after the code may vary.
    try {
        path::CreateSymlink(directory.File("a"), link);
        FAIL() << "no exception";
    } catch (const std::runtime_error& error) {
        EXPECT_EQ(std::string(error.what())
                      .rfind("Failed to create a new symlink " + link + " to " + directory.File("a") + ". 17 - ", 0),
                  0u)
            << error.what();
    }
}

}  // namespace

/*
 * Tests the file helpers against a TempDirectory member owned by each test: whole-file text and
 * byte reads and writes, delete, copy, move, permission bits, last-write time and type checks.
 * Failures must arrive as std::runtime_error, and their messages are built from the path plus
 * either the system's error text or an errno number followed by " - ". Tests that need a special
 * device or a non-root user skip themselves when the machine cannot provide it.
 */
#include "common/io/file.h"

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>
#include <ctime>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "temp_directory.h"

namespace {

namespace file = common::io::file;
using common::testing::ReadFile;
using common::testing::TempDirectory;
using ::testing::HasSubstr;
using ::testing::StartsWith;

class FileTest : public ::testing::Test {
protected:
    TempDirectory directory_;
};

// Writing a shorter text over a longer one must truncate, leaving only "short\n".
TEST_F(FileTest, TextAndBytesRoundTripAndTruncate) {
    const std::string path = directory_.File("data.txt");
    file::WriteAllText(path, "first line\nsecond, longer line\n");
    file::WriteAllText(path, "short\n");
    EXPECT_EQ(file::ReadAllText(path), "short\n");

    // 200'000 bytes with a repeating i*7 pattern check that the whole content comes back, not just
    // a first chunk. The NUL, CR and LF placed at 10–12 check that no byte is treated as text.
    std::vector<unsigned char> bytes(200'000);
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        bytes[i] = static_cast<unsigned char>(i * 7);
    }
    bytes[10] = 0;
    bytes[11] = '\r';
    bytes[12] = '\n';
    file::WriteAllBytes(path, bytes);
    EXPECT_EQ(file::ReadAllBytes(path), bytes);
    // The pointer-and-count form writes only 3 bytes and truncates the large file, which proves it
    // does not append.
    file::WriteAllBytes(path, bytes.data(), 3);
    EXPECT_EQ(file::ReadAllBytes(path), std::vector<unsigned char>(bytes.begin(), bytes.begin() + 3));
    file::WriteAllText(path, "");
    EXPECT_EQ(file::ReadAllText(path), "");
}

TEST_F(FileTest, MissingFileNamesPathAndReason) {
    const std::string missing = directory_.File("missing.txt");
    try {
        file::ReadAllText(missing);
        FAIL() << "no exception";
    } catch (const std::runtime_error& error) {
        // The reason after the path is the system's text for a missing file, ended by a full stop.
        EXPECT_EQ(std::string(error.what()), "Failed to open file " + missing + ". No such file or directory.");
    }
    EXPECT_THROW(file::ReadAllBytes(missing), std::runtime_error);
    // Writing into a directory that does not exist throws, so parent directories are not created.
    EXPECT_THROW(file::WriteAllText(directory_.File("no/such/dir.txt"), "x"), std::runtime_error);
}

// /dev/full opens but refuses writes with "No space left on device". The helpers must report that
// as an error rather than return as if the data were stored.
TEST_F(FileTest, FullDiskIsAnErrorNotSilentLoss) {
    if (!std::filesystem::exists("/dev/full")) {
        GTEST_SKIP() << "no /dev/full on this machine";
    }
    try {
        file::WriteAllText("/dev/full", "this cannot be stored");
        FAIL() << "a write to a full device reported success";
    } catch (const std::runtime_error& error) {
        EXPECT_STREQ(error.what(), "Failed to write file /dev/full. No space left on device.");
    }
    const std::vector<unsigned char> bytes(10, 1);
    EXPECT_THROW(file::WriteAllBytes("/dev/full", bytes), std::runtime_error);
    // An empty text needs no space: opening and closing succeed.
    EXPECT_NO_THROW(file::WriteAllText("/dev/full", ""));
}

TEST_F(FileTest, DeleteReportsWhetherItRemovedTheFile) {
    const std::string path = directory_.File("x");
    file::WriteAllText(path, "x");
    // Delete reports false for a path that is already gone rather than throwing.
    EXPECT_TRUE(file::Delete(path));
    EXPECT_FALSE(file::Delete(path));
}

TEST_F(FileTest, CopyHonoursFailIfExists) {
    const std::string source = directory_.File("source");
    const std::string target = directory_.File("target");
    file::WriteAllText(source, "new");
    file::WriteAllText(target, "old");
    try {
        // With fail-if-exists true the copy must throw and leave "old" in the target. With false
        // it overwrites.
        file::Copy(source, target, true);
        FAIL() << "no exception";
    } catch (const std::runtime_error& error) {
        EXPECT_EQ(std::string(error.what()),
                  "Failed to copy file " + source + " to " + target + ": target file already exists.");
    }
    EXPECT_EQ(ReadFile(target), "old");
    file::Copy(source, target, false);
    EXPECT_EQ(ReadFile(target), "new");

    try {
        file::Copy(directory_.File("missing"), target, false);
        FAIL() << "no exception";
    } catch (const std::runtime_error& error) {
        // For a missing source the reason is the errno number (2, ENOENT on Linux) followed by " -
        // " and its text, so only the start of the message is fixed.
        EXPECT_THAT(error.what(),
                    StartsWith("Failed to copy file " + directory_.File("missing") + " to " + target + ": 2 - "));
    }
}

TEST_F(FileTest, MoveRenames) {
    const std::string source = directory_.File("a");
    const std::string target = directory_.File("b");
    file::WriteAllText(source, "content");
    file::Move(source, target);
    EXPECT_FALSE(file::Exists(source));
    EXPECT_EQ(ReadFile(target), "content");
    try {
        // The source is gone after the first move, so the second move fails with the same
        // number-and-text form.
        file::Move(source, target);
        FAIL() << "no exception";
    } catch (const std::runtime_error& error) {
        EXPECT_THAT(error.what(), StartsWith("Failed to move file " + source + " to " + target + ": 2 - "));
    }
}

TEST_F(FileTest, PermissionsAreReplacedAndRead) {
    const std::string path = directory_.File("p");
    file::WriteAllText(path, "");
    // SetPermissions replaces the mode: 0755 after 0640 reads back exactly, with no bits kept from
    // before.
    file::SetPermissions(path, 0640);
    EXPECT_EQ(file::GetPermissions(path), 0640);
    file::SetPermissions(path, 0755);
    EXPECT_EQ(file::GetPermissions(path), 0755);

    // GetPermissions refuses a directory as well as a missing path, with the same message.
    for (const std::string& bad : {directory_.Path().string(), directory_.File("missing")}) {
        try {
            file::GetPermissions(bad);
            FAIL() << "no exception for " << bad;
        } catch (const std::runtime_error& error) {
            EXPECT_EQ(std::string(error.what()), "Failed to retrieve file " + bad + " permissions.");
        }
    }
    try {
        file::SetPermissions(directory_.File("missing"), 0600);
        FAIL() << "no exception";
    } catch (const std::runtime_error& error) {
        // The mode is written as bare octal digits, so 0600 appears as "600".
        EXPECT_THAT(error.what(),
                    StartsWith("Failed to set permissions 600 for the file " + directory_.File("missing") + ": 2 - "));
    }
}

TEST_F(FileTest, LastWriteTimeIsUtcInWholeSeconds) {
    const std::string path = directory_.File("t");
    file::WriteAllText(path, "");
    // The time is read right after the write. A 5 s bound covers clock granularity and slow
    // machines, and the zero fractions show whole seconds.
    const std::time_t now = std::time(nullptr);
    const auto written = file::GetLastWriteTimeUtc(path);
    EXPECT_TRUE(written.IsUtc());
    EXPECT_EQ(written.Microsecond(), 0);
    EXPECT_EQ(written.Millisecond(), 0);
    EXPECT_LE(std::abs(written.ToUnixSeconds() - static_cast<int64_t>(now)), 5);
    EXPECT_THROW(file::GetLastWriteTimeUtc(directory_.File("missing")), std::runtime_error);
}

TEST_F(FileTest, TestsByFileType) {
    const std::string regular = directory_.File("regular");
    file::WriteAllText(regular, "");
    const std::string link = directory_.File("link");
    // A link to the regular file counts as existing, as a file and as a link. A dangling link is
    // false on all three, so IsSymlink also needs a reachable target. A directory does not count
    // as existing, and a socket exists but is not a file. A path below a regular file is simply
    // false rather than an error.
    std::filesystem::create_symlink(regular, link);
    const std::string dangling = directory_.File("dangling");
    std::filesystem::create_symlink(directory_.File("nowhere"), dangling);
    const std::string socketPath = directory_.File("sock");
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_GE(fd, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // The value-initialised address keeps its last byte zero, so copying at most size-1 bytes
    // leaves sun_path terminated.
    std::strncpy(address.sun_path, socketPath.c_str(), sizeof(address.sun_path) - 1);
    // Binding creates the socket file at socketPath.
    ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)), 0);

    const struct {
        std::string path;
        bool exists;
        bool isFile;
        bool isSymlink;
    } cases[] = {
        {regular, true, true, false},
        {link, true, true, true},
        {dangling, false, false, false},
        {directory_.Path().string(), false, false, false},
        {socketPath, true, false, false},
        {directory_.File("missing"), false, false, false},
        {regular + "/below-a-file", false, false, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(file::Exists(c.path), c.exists) << c.path;
        EXPECT_EQ(file::IsFile(c.path), c.isFile) << c.path;
        EXPECT_EQ(file::IsSymlink(c.path), c.isSymlink) << c.path;
    }
    ::close(fd);
}

// With no permissions on the directory, the status check of a file inside fails for a reason other
// than "not found". Exists lets that std::filesystem error pass instead of answering false. Root
// is exempt from such checks, so the test skips itself under root.
TEST_F(FileTest, StatusErrorsOtherThanMissingPassThrough) {
    if (::geteuid() == 0) {
        GTEST_SKIP() << "root reads through any permission";
    }
    const std::filesystem::path closed = directory_.Path() / "closed";
    std::filesystem::create_directory(closed);
    file::WriteAllText((closed / "f").string(), "");
    std::filesystem::permissions(closed, std::filesystem::perms::none);
    EXPECT_THROW(file::Exists((closed / "f").string()), std::filesystem::filesystem_error);
    // The expectation above does not abort the test, so owner access is given back even when it
    // fails.
    std::filesystem::permissions(closed, std::filesystem::perms::owner_all);
}

}  // namespace

/*
 * Reads and writes whole files through raw descriptors, and wraps std::filesystem for copying,
 * moving, permissions, times and type checks. ReadWhole and WriteWhole share the Descriptor owner
 * and retry calls interrupted by signals. Every other failure becomes a thrown error carrying the
 * errno text. The existence checks go through StatusOrNotFound, so a missing path answers false
 * while other status failures still throw. Exists counts regular files and sockets, IsFile only
 * regular files.
 */
#include "common/io/file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "common/error.h"

namespace common::io::file {
namespace fs = std::filesystem;

namespace {

std::string ErrnoText(int error) { return std::strerror(error); }

// Owns a file descriptor; closing is done explicitly where its result matters.
class Descriptor {
public:
    explicit Descriptor(int fd) noexcept : fd_(fd) {}
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    ~Descriptor() {
        if (fd_ >= 0) {
            ::close(fd_);
        }
    }
    int Get() const noexcept { return fd_; }
    // Closes and returns the close's errno, 0 on success.
    int Close() noexcept {
        // The field is cleared before closing, so the destructor never closes this number again,
        // even when close fails.
        const int fd = fd_;
        fd_ = -1;
        return ::close(fd) == 0 ? 0 : errno;
    }

private:
    int fd_;
};

// Buffer is any container with insert(end, first, last) over chars, such as std::string or
// std::vector<unsigned char>. The file is read in 64 KiB chunks until read returns 0.
template <typename Buffer>
Buffer ReadWhole(std::string_view path) {
    const std::string name(path);
    // O_CLOEXEC keeps the descriptor from passing into programs started with exec.
    Descriptor file(::open(name.c_str(), O_RDONLY | O_CLOEXEC));
    if (file.Get() < 0) {
        // errno is copied at once because building the message can overwrite it.
        const int error = errno;
        COMMON_THROW("Failed to open file {}. {}.", path, ErrnoText(error));
    }
    Buffer content;
    char chunk[64 * 1024];
    for (;;) {
        const ssize_t count = ::read(file.Get(), chunk, sizeof(chunk));
        if (count == 0) {
            break;
        }
        if (count < 0) {
            // A read interrupted by a signal before any data arrived is simply repeated.
            if (errno == EINTR) {
                continue;
            }
            const int error = errno;
            COMMON_THROW("Failed to read file {}. {}.", path, ErrnoText(error));
        }
        content.insert(content.end(), chunk, chunk + count);
    }
    return content;
}

// A short write, a failed write and a failed close (where delayed write errors such as a full
// disk surface) all throw: the caller must never believe lost data was stored.
void WriteWhole(std::string_view path, const char* data, std::size_t size) {
    const std::string name(path);
    // The mode 0666 is narrowed by the process umask. O_TRUNC empties an existing file at open, so
    // a later failure leaves it partly written.
    Descriptor file(::open(name.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666));
    if (file.Get() < 0) {
        const int error = errno;
        COMMON_THROW("Failed to open file {}. {}.", path, ErrnoText(error));
    }
    std::size_t written = 0;
    // write may store fewer bytes than asked; the loop resumes from the first unwritten byte.
    while (written < size) {
        const ssize_t count = ::write(file.Get(), data + written, size - written);
        if (count < 0) {
            if (errno == EINTR) {
                continue;
            }
            const int error = errno;
            COMMON_THROW("Failed to write file {}. {}.", path, ErrnoText(error));
        }
        written += static_cast<std::size_t>(count);
    }
    if (const int error = file.Close(); error != 0) {
        COMMON_THROW("Failed to write file {}. {}.", path, ErrnoText(error));
    }
}

// A missing file or directory on the way is a plain "no"; other status errors pass through.
fs::file_status StatusOrNotFound(std::string_view path, bool followLinks) {
    std::error_code error;
    const fs::path p(path);
    const fs::file_status status = followLinks ? fs::status(p, error) : fs::symlink_status(p, error);
    // Checked before the error because status also sets an error for a missing path; not_found is
    // returned as an answer, not thrown.
    if (status.type() == fs::file_type::not_found) {
        return status;
    }
    if (error) {
        throw fs::filesystem_error("status", p, error);
    }
    return status;
}

}  // namespace

std::string ReadAllText(std::string_view path) { return ReadWhole<std::string>(path); }

void WriteAllText(std::string_view path, std::string_view text) { WriteWhole(path, text.data(), text.size()); }

std::vector<unsigned char> ReadAllBytes(std::string_view path) { return ReadWhole<std::vector<unsigned char>>(path); }

void WriteAllBytes(std::string_view path, const unsigned char* data, std::size_t count) {
    WriteWhole(path, reinterpret_cast<const char*>(data), count);
}

void WriteAllBytes(std::string_view path, const std::vector<unsigned char>& bytes) {
    WriteAllBytes(path, bytes.data(), bytes.size());
}

// std::remove deletes a file or an empty directory; any failure, including a missing path, gives
// false.
bool Delete(std::string_view path) { return std::remove(std::string(path).c_str()) == 0; }

void Copy(std::string_view source, std::string_view target, bool failIfExists) {
    // failIfExists is checked here through Exists (regular file or socket); copy_file itself is
    // always told to overwrite.
    if (failIfExists && Exists(target)) {
        COMMON_THROW("Failed to copy file {} to {}: target file already exists.", source, target);
    }
    std::error_code error;
    fs::copy_file(fs::path(source), fs::path(target), fs::copy_options::overwrite_existing, error);
    if (error) {
        COMMON_THROW("Failed to copy file {} to {}: {} - {}", source, target, error.value(), error.message());
    }
}

void Move(std::string_view source, std::string_view target) {
    std::error_code error;
    fs::rename(fs::path(source), fs::path(target), error);
    if (error) {
        COMMON_THROW("Failed to move file {} to {}: {} - {}", source, target, error.value(), error.message());
    }
}

void SetPermissions(std::string_view path, int permissions) {
    std::error_code error;
    // replace sets every permission bit to the given value; for example 0640 leaves others with no
    // access at all.
    fs::permissions(fs::path(path), static_cast<fs::perms>(permissions), fs::perm_options::replace, error);
    if (error) {
        COMMON_THROW("Failed to set permissions {:o} for the file {}: {} - {}", permissions, path, error.value(),
                     error.message());
    }
}

int GetPermissions(std::string_view path) {
    std::error_code error;
    const fs::file_status status = fs::status(fs::path(path), error);
    // Links are followed. Only regular files and sockets are accepted, so a directory throws.
    if (error || (status.type() != fs::file_type::regular && status.type() != fs::file_type::socket)) {
        COMMON_THROW("Failed to retrieve file {} permissions.", path);
    }
    // mask keeps the 12 bits of permission, set-user-id, set-group-id and sticky, and drops the
    // file type: rw-r--r-- comes back as 0644 (420).
    return static_cast<int>(status.permissions() & fs::perms::mask);
}

types::DateTime GetLastWriteTimeUtc(std::string_view path) {
    std::error_code error;
    const fs::file_time_type time = fs::last_write_time(fs::path(path), error);
    if (error) {
        COMMON_THROW("Failed to retrieve the last modification time for file {}: {} - {}", path, error.value(),
                     error.message());
    }
    // The file clock is converted to system time and floored to whole seconds, so 12.9 s past a
    // minute becomes 12 s; a time before 1970 floors downward.
    const auto systemTime = std::chrono::file_clock::to_sys(time);
    const auto seconds = std::chrono::floor<std::chrono::seconds>(systemTime).time_since_epoch().count();
    return types::DateTime(static_cast<std::time_t>(seconds), true);
}

bool Exists(std::string_view path) {
    const fs::file_status status = StatusOrNotFound(path, true);
    return status.type() == fs::file_type::regular || status.type() == fs::file_type::socket;
}

bool IsFile(std::string_view path) { return StatusOrNotFound(path, true).type() == fs::file_type::regular; }

bool IsSymlink(std::string_view path) {
    // Following links first makes a dangling link answer false, since its target is missing.
    if (!fs::exists(StatusOrNotFound(path, true))) {
        return false;
    }
    return StatusOrNotFound(path, false).type() == fs::file_type::symlink;
}

}  // namespace common::io::file

// The secret file that the backup agent names: its content is read byte for byte (or refused
// when too large) and travels in the login request's JSON.

#include <fcntl.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <exception>
#include <memory>
#include <string>

#include "internal/CommonDataConv.h"
#include "internal/dto/DtoMapping.h"
#include "scopes/login/LoginDtos.h"
#include "scopes/login/SecretFile.h"

namespace {

constexpr std::size_t kMaxSecretFileSize = 64 * 1024;

const std::string& SecretPath() {
    static const std::string path = [] {
        char name[] = "/tmp/velmora-fuzz-secret-XXXXXX";
        const int fd = ::mkstemp(name);
        if (fd < 0) {
            std::abort();
        }
        ::close(fd);
        return std::string(name);
    }();
    return path;
}

void WriteFile(const std::string& path, const std::uint8_t* data, std::size_t size) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC);
    if (fd < 0) {
        std::abort();
    }
    std::size_t done = 0;
    while (done < size) {
        const ssize_t n = ::write(fd, data + done, size - done);
        if (n <= 0) {
            std::abort();
        }
        done += static_cast<std::size_t>(n);
    }
    ::close(fd);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    namespace internal = agentclientlib::internal;
    WriteFile(SecretPath(), data, size);
    std::string secret;
    try {
        secret = internal::ReadSecretFile(SecretPath());
    } catch (const std::exception&) {
        if (size <= kMaxSecretFileSize) {
            std::abort();  // a small regular file is always read
        }
        return 0;
    }
    if (size > kMaxSecretFileSize || secret != std::string(reinterpret_cast<const char*>(data), size)) {
        std::abort();
    }
    auto request = std::make_shared<internal::dto::CLoginDto>();
    request->userId = 0;
    request->userName = internal::CCommonDataConv::ToDtoString("root");
    try {
        request->secret = internal::CCommonDataConv::ToDtoString(secret);
        (void)internal::dto::Serialize(request);
    } catch (const std::exception&) {
        // a secret with a NUL or that is no UTF-8 text cannot travel in JSON: refused, not altered
    }
    return 0;
}

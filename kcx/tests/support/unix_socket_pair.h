#pragma once

#include <kcx/asio_unix_server.h>
#include <kcx/asio_unix_stream.h>

#include <filesystem>
#include <memory>
#include <string>

namespace kcx::testing {

class TestServant;

// A fresh temporary directory, removed with its content at the end.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::filesystem::path& GetPath() const { return path_; }
    std::string File(const std::string& name) const { return (path_ / name).string(); }

private:
    std::filesystem::path path_;
};

// Both ends of one real Unix-domain connection: `client` connected through
// the transport, `peer` accepted by the framework's own server.
struct UnixSocketPair {
    std::shared_ptr<AsioUnixServer> server;
    std::shared_ptr<AsioUnixStream> client;
    std::shared_ptr<AsioUnixStream> peer;

    // Closes both streams and stops the server.
    void Shutdown();
};

UnixSocketPair MakeUnixSocketPair(TestServant& servant, const std::string& path);

}  // namespace kcx::testing

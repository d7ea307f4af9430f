/*
 * Test helpers for real Unix-domain sockets. TempDir makes a unique directory with mkdtemp and
 * removes it, with all its content, when destroyed. MakeUnixSocketPair builds a listening server
 * and one connected client through UnixTransport, and waits until the server has accepted, so both
 * ends are usable when it returns.
 */
#include "support/unix_socket_pair.h"

#include "support/test_servant.h"

#include <kcx/unix_transport.h>

#include <stdlib.h>
#include <stdexcept>

namespace kcx::testing {

TempDir::TempDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "kcx-test-XXXXXX").string();
    // mkdtemp rewrites the trailing XXXXXX in place, so afterwards pattern holds the path of the
    // created directory.
    if (::mkdtemp(pattern.data()) == nullptr) {
        throw std::runtime_error("mkdtemp failed");
    }
    path_ = pattern;
}

TempDir::~TempDir() {
    // The error_code overload reports failure in the code instead of throwing out of a destructor.
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
}

// Any of the three may be null, for instance in a default-constructed pair, so each is checked
// before use.
void UnixSocketPair::Shutdown() {
    if (client) {
        client->Close();
    }
    if (peer) {
        peer->Close();
    }
    if (server) {
        server->StopListen();
    }
}

UnixSocketPair MakeUnixSocketPair(TestServant& servant, const std::string& path) {
    UnixSocketPair pair;
    const UnixTransport transport(path);
    pair.server = std::dynamic_pointer_cast<AsioUnixServer>(transport.CreateServer(&servant));
    HandlerProbe<std::shared_ptr<StreamInterface>> accepted;
    // The accept is queued before the client connects, so this handler receives the connection
    // that CreateStream makes.
    pair.server->AcceptAsync(accepted.MakeHandler());
    pair.client = std::dynamic_pointer_cast<AsioUnixStream>(transport.CreateStream(&servant, nullptr));
    if (!accepted.WaitForCalls(1)) {
        throw std::runtime_error("no connection accepted");
    }
    pair.peer = std::dynamic_pointer_cast<AsioUnixStream>(accepted.Get());
    return pair;
}

}  // namespace kcx::testing

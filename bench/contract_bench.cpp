// A contract method that makes one REST call, end to end, against the same REST request made
// directly with the REST client's HTTP layer.
//
// The figure is IJobScope.Find (a GUID in) on the service's own job scope, built on a REST
// client as the service builds it: the request target and its authorisation header, the HTTP
// exchange on the client's pooled keep-alive connection, the answer read into its data object
// and converted back into the contract's GUID. The floor sends the same request with the HTTP
// layer alone (its own pool, one keep-alive connection) and only checks the status. Both talk
// to one HTTP responder in this process on loopback, which answers every request with the same
// fixed job record, so that the responder costs both the same and little.

#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <system_error>
#include <thread>
#include <vector>

#include <benchmark/benchmark.h>

#include "agentclientlib/RestClient.h"
#include "backup_client/backup_log_writer.h"
#include "backup_client/scopes/job_scope.h"
#include "http/HttpRequestExecutor.h"
#include "support/side_by_side.h"

namespace {

using velmora::bench::SideBySide;

constexpr std::string_view kJobId = "1b4e28ba-2fa1-41d2-883f-0016d3cca427";

// The record the backup agent answers a job read with.
constexpr std::string_view kJobRecord =
    R"({"id":{"uuidStr":"{1b4e28ba-2fa1-41d2-883f-0016d3cca427}"},"name":"Nightly",)"
    R"("repoId":{"uuidStr":"{6fa459ea-ee8a-4ca4-894e-db77e160355e}"},"mode":"FileLevel",)"
    R"("displayMode":"File level","creationTimeUtc":1700000000})";

void SendAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = ::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
    if (n < 0 && errno == EINTR) {
      continue;
    }
    if (n <= 0) {
      return;  // the client went away; its side reports it
    }
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
}

// An HTTP/1.1 server on 127.0.0.1 that answers every request on a keep-alive connection with
// 200 and the job record, one thread per connection. Requests have no body (GET).
class Responder {
 public:
  Responder()
      : answer_("HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: " +
                std::to_string(kJobRecord.size()) + "\r\n\r\n" + std::string(kJobRecord)) {
    listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (listener_ < 0) {
      throw std::system_error(errno, std::generic_category(), "socket");
    }
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof(address);
    if (::bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0 ||
        ::listen(listener_, 16) != 0 ||
        ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
      const int error = errno;
      ::close(listener_);
      throw std::system_error(error, std::generic_category(), "listen");
    }
    port_ = ntohs(address.sin_port);
    acceptor_ = std::thread([this] { Accept(); });
  }

  ~Responder() {
    ::shutdown(listener_, SHUT_RDWR);
    acceptor_.join();
    std::lock_guard lock(mutex_);
    for (const int fd : connections_) {
      ::shutdown(fd, SHUT_RDWR);
    }
    for (auto& thread : servers_) {
      thread.join();
    }
    for (const int fd : connections_) {
      ::close(fd);
    }
    ::close(listener_);
  }

  std::uint16_t Port() const { return port_; }

 private:
  void Accept() {
    for (;;) {
      const int fd = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
      if (fd < 0) {
        if (errno == EINTR || errno == ECONNABORTED) {
          continue;
        }
        return;  // shut down
      }
      const int on = 1;
      ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof(on));
      std::lock_guard lock(mutex_);
      connections_.push_back(fd);
      servers_.emplace_back([this, fd] { Serve(fd); });
    }
  }

  void Serve(int fd) const {
    std::string pending;
    char buffer[4096];
    for (;;) {
      const ssize_t n = ::recv(fd, buffer, sizeof(buffer), 0);
      if (n < 0 && errno == EINTR) {
        continue;
      }
      if (n <= 0) {
        return;
      }
      pending.append(buffer, static_cast<std::size_t>(n));
      for (auto end = pending.find("\r\n\r\n"); end != std::string::npos; end = pending.find("\r\n\r\n")) {
        pending.erase(0, end + 4);
        SendAll(fd, answer_);
      }
    }
  }

  const std::string answer_;
  int listener_ = -1;
  std::uint16_t port_ = 0;
  std::thread acceptor_;
  std::mutex mutex_;
  std::vector<int> connections_;
  std::vector<std::thread> servers_;
};

void BM_ContractCallEndToEnd(benchmark::State& state) {
  Responder responder;
  agentclientlib::SRestConnectionInfo connection;
  connection.clientId = agentclientlib::CUuid("{00112233-4455-6677-8899-aabbccddeeff}");
  agentclientlib::CRestClient client(connection, responder.Port(),
                                     std::make_shared<velmora::backup_client::BackupLogWriter>());
  velmora::backup_client::JobScope scope(client.GetBackupJobScope());
  const auto id = *::common::Guid::TryParse(kJobId);

  agentclientlib::internal::http::CHttpRequestExecutor direct("127.0.0.1", responder.Port());
  agentclientlib::internal::http::SHttpRequest request;
  request.method = "GET";
  request.target = "/backup-job/" + std::string(kJobId);
  // No session was opened: the REST client sends the empty token, as this request does.
  request.headers.push_back({"Authorization", "Bearer "});

  SideBySide(
      state,
      [&] {
        if (scope.Find(id) != id) {
          throw std::runtime_error("wrong answer");
        }
      },
      [&] {
        if (direct.Execute(request).status != 200) {
          throw std::runtime_error("wrong status");
        }
      });
}
BENCHMARK(BM_ContractCallEndToEnd)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();

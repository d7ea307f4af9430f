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

#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>

#include <benchmark/benchmark.h>

#include "agentclientlib/RestClient.h"
#include "backup_client/backup_log_writer.h"
#include "backup_client/scopes/job_scope.h"
#include "http/HttpRequestExecutor.h"
#include "support/http_responder.h"
#include "support/side_by_side.h"

namespace {

using velmora::bench::SideBySide;

constexpr std::string_view kJobId = "1b4e28ba-2fa1-41d2-883f-0016d3cca427";

// The record the backup agent answers a job read with.
constexpr std::string_view kJobRecord =
    R"({"id":{"uuidStr":"{1b4e28ba-2fa1-41d2-883f-0016d3cca427}"},"name":"Nightly",)"
    R"("repoId":{"uuidStr":"{6fa459ea-ee8a-4ca4-894e-db77e160355e}"},"mode":"FileLevel",)"
    R"("displayMode":"File level","creationTimeUtc":1700000000})";

void BM_ContractCallEndToEnd(benchmark::State& state) {
    const std::string answer = velmora::bench::HttpOk(kJobRecord);
    velmora::bench::HttpResponder responder([&](std::string_view) -> const std::string& { return answer; });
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

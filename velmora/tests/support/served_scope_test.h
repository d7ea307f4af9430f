#pragma once

// The backup-server, Nimbrel, repository and other scopes served in-process on a REST client
// logged in to the fake backup agent, with what the tests of them read back: the requests sent
// and the scopes' own log records.

#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "agentclientlib/RestClient.h"
#include "communication/contracts/contract_scopes.h"
#include "support/adapter_scope_test.h"

namespace velmora::contracts_testing {

class ServedScopeTest : public AdapterScopeTest {
protected:
    // The scopes are served on Client().
    void SetUp() override;

    // Builds the four scopes on the client's REST scopes and serves them.
    void ServeScopesOf(agentclientlib::CRestClient& client);

    // "METHOD target" of each request sent since the last Forget(), its bearer token checked.
    std::vector<std::string> Targets();
    // The records of the category since the last call, each as "level Function: message".
    static std::vector<std::string> Records(std::string_view category);
};

}  // namespace velmora::contracts_testing

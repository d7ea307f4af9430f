#pragma once

#include <functional>
#include <string>

namespace agentclientlib::testing {

// The call fails with an exc::CRestApiException whose message is `reason` and whose
// what-text is exactly three lines: the reason, "--tr:" + `trace`, and a location line
// "--tr:in ..." that names `function` (when given).
void ExpectTracedFailure(const std::function<void()>& call, const std::string& reason, const std::string& trace,
                         const std::string& function = std::string());

}  // namespace agentclientlib::testing

#pragma once

#include <functional>
#include <string>

namespace agentclientlib::testing {

// The result of `call`, or its failure as one comparable text: "server error <status>:
// <message>" for the backup agent's refusal, "rest error: <message>" for another failure
// of the REST library (its trace lines left out), "parsing error" for a body that did not
// read, "error: <text>" for a plain std::runtime_error, "other error: <text>" for anything
// else.
std::string Outcome(const std::function<std::string()>& call);

}  // namespace agentclientlib::testing

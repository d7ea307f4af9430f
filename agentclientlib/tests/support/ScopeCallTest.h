#pragma once

// Secrets travel only in request bodies: the backup agent sends such a body back, and the
// secret must reach neither the text of a failure nor a log record.

#include <functional>
#include <ostream>
#include <string>

#include "support/ScopeTest.h"

namespace agentclientlib::testing {

// An operation that sends a secret in its body, and the answer that gets it back.
struct SSecretCallRow {
    const char* name;
    std::string method;
    std::string path;
    std::string secret;
    std::function<void(CRestClient&)> call;
};

inline void PrintTo(const SSecretCallRow& row, std::ostream* os) { *os << row.name; }

class CSecretEchoTest : public CScopeTest {
protected:
    // The backup agent sends the request's own body back, as an error (500, 400) and as
    // the answer (200): the secret must have been sent, and must reach neither the text
    // of a failure nor a log record.
    void ExpectSecretKept(const SSecretCallRow& row);
};

}  // namespace agentclientlib::testing

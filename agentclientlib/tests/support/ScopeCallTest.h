#pragma once

// A REST scope's operations as rows of one table: the answer the fake gives, the
// operation, the one request it must send and what the caller must get.

#include <functional>
#include <ostream>
#include <string>

#include "support/ScopeTest.h"

namespace agentclientlib::testing {

struct SScopeCallRow {
    const char* name;
    // The scripted answer: the next request with this method and raw path gets it.
    std::string method;
    std::string path;
    int status;
    std::string answer;
    // The operation; what it returns, as text.
    std::function<std::string(CRestClient&)> call;
    // The one request expected: its raw target (path and query) and its exact body
    // bytes; an empty body means that none may be sent.
    std::string target;
    std::string body;
    // The operation's result text, or its failure as Outcome writes it.
    std::string expected;
};

inline void PrintTo(const SScopeCallRow& row, std::ostream* os) { *os << row.name; }

// The result of `call`, or its failure: "server error <status>: <message>" for the
// backup agent's refusal, "parsing error" for an answer that did not read,
// "rest error: <message>" for another failure of the REST library, "error: <text>" for a
// plain std::runtime_error, "other error: <text>" for anything else.
std::string Outcome(const std::function<std::string()>& call);

class CScopeCallTest : public CScopeTest, public ::testing::WithParamInterface<SScopeCallRow> {
protected:
    // Scripts the answer, runs the operation and checks the request and the outcome:
    // method, target, bearer token, body bytes and their Content-Type.
    void Run(const SScopeCallRow& row);
};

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

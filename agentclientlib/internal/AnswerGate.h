#pragma once

// What of the backup agent's answer may reach an error text or a log record.
//
// A peer that refuses a request may write the request back: as it came, quoted inside its
// error message (escaped once more for each level of quoting), or percent-encoded. Every
// answer that becomes an error passes through BlotAnswer first, so that the secrets a
// call sent, and the secret fields of the record it reads, never stand in an exception
// text or a log record, whatever the peer wrote.

#include <string>
#include <string_view>
#include <vector>

namespace agentclientlib::internal {

// The text that stands in place of a secret.
inline constexpr std::string_view kSecretBlot = "***";

// Adds the non-empty string values of the secret fields ("password", "secret",
// "secretAccessKey", "sharedKey") anywhere in a JSON text; a text that is not JSON adds none.
void CollectSecretFields(std::string_view json, std::vector<std::string>& secrets);

// The answer with every form of every secret blotted out. A JSON answer is parsed first and
// only its string values change (the value of a secret field wholly), so its structure, and
// with it the agent's error type and message, survives whatever a secret is; any other text
// is blotted as text. A secret field written inside a text (a record quoted in a message, a
// record cut short) is blotted from its opening quote to its closing one, or to the end.
std::string BlotAnswer(const std::string& body, const std::vector<std::string>& secrets);

}  // namespace agentclientlib::internal

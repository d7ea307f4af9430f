#pragma once

// What of the backup agent's answer may reach an error text or a log record.
//
// A peer that refuses a request may write the request back: as it came, quoted inside its
// error message (escaped once more for each level of quoting, in its own writer's style),
// percent-encoded as a URL or a form, as HTML in an error page, or only in part. Every text
// from an answer that becomes an error text or a log record passes a gate first, so that the
// secrets a call sent, the secret fields of a record it reads, the session's bearer token and
// the login secret never stand in it, whatever the peer wrote.
//
// The gate fails closed: what it hands on is the answer's own bytes with every secret blotted.
// It reads the answer once, through every layer of escapes at the same time, so its cost is
// linear in the answer whatever the secrets are.

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace agentclientlib::internal {

// The text that stands in place of a secret.
inline constexpr std::string_view kSecretBlot = "***";

// How much of an answer's text an error text or a log record carries.
inline constexpr std::size_t kMaxAnswerText = 64 * 1024;

// Adds the non-empty string values of the secret fields ("password", "secret",
// "secretAccessKey", "sharedKey") anywhere in a JSON text; a text that is not JSON adds none.
void CollectSecretFields(std::string_view json, std::vector<std::string>& secrets);

// The secrets of one call, made ready to look for in its answers.
//
// What is blotted:
// - every run of 8 or more consecutive characters of a secret (the whole secret when it is
//   shorter), in the answer as it stands and in every decoding of it: backslash escapes of
//   any depth and style, percent-encoding in any of its variants ('+' for a blank, reserved
//   characters left as they are, encoded twice) and HTML character references;
// - the value of a secret field written anywhere in it ("password":"...", also quoted, escaped
//   or as HTML; a record cut short is blotted to its end), and that value wherever else it
//   stands in the answer.
// A JSON answer keeps its structure: only what stands inside its strings is blotted, and a
// number that gives a secret away becomes the string "***". Its members "type", "message" and
// "stackTrace" keep their names, and the error type (the value of "type" of the answer's own
// object), which names the agent's error class, is never changed.
class CAnswerGate {
public:
    // Empty secrets are none.
    explicit CAnswerGate(const std::vector<std::string>& secrets);
    ~CAnswerGate();
    CAnswerGate(CAnswerGate&&) noexcept;
    CAnswerGate& operator=(CAnswerGate&&) noexcept;

    // The text with every secret blotted out.
    std::string Blot(std::string_view text) const;
    // Blot, then cut to kMaxAnswerText (CutAnswerText).
    std::string Pass(std::string_view text) const;

private:
    struct SImpl;
    std::unique_ptr<SImpl> m_impl;
};

// CAnswerGate(secrets).Blot(body).
std::string BlotAnswer(std::string_view body, const std::vector<std::string>& secrets);

// A text longer than kMaxAnswerText cut there (at the start of a character), followed by
// " [N more bytes left out]".
std::string CutAnswerText(std::string text);

}  // namespace agentclientlib::internal

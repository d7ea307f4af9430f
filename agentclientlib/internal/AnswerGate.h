#pragma once

// What of the backup agent's answer may reach an error text or a log record.
//
// A peer that refuses a request may write the request back: as it came, quoted inside its
// error message (escaped once more for each level of quoting, in its own writer's style),
// percent-encoded as a URL or a form, as HTML in an error page, in another character set than
// UTF-8, or only in part. Every text from an answer that becomes an error text or a log record
// passes a gate first, so that the secrets a call sent, the secret fields of a record it reads,
// the session's bearer token and the login secret never stand in it, whatever the peer wrote.
//
// The gate fails closed: what it hands on is the answer's own bytes with every secret blotted,
// and an answer it cannot read through within its bounds is not handed on. It reads no more of
// an answer than can reach what it hands on, so one answer costs bounded time and memory
// whatever its size. Its parts live in internal/gate/, each file saying what it guarantees.

#include <array>
#include <cstddef>
#include <memory>
#include <optional>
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

// The backup agent's error object in an answer, as far as it may be handed on.
struct SErrorReading {
    // The answer blotted, when it is short enough to be read whole (then `whole`); of a longer
    // answer that is a JSON object, an object of its members "type", "message" and
    // "stackTrace" alone, each cut to what can be handed on, blotted; none for any other.
    std::optional<std::string> text;
    bool whole = false;
    // The bytes each member's text lost to that cut: type, message, stack trace.
    std::array<std::size_t, 3> leftOut{};
};

// The secrets of one call, made ready to look for in its answers.
//
// What is blotted:
// - every run of 8 or more consecutive characters of a secret (the whole secret when it is
//   shorter), in the answer as it stands and in every decoding of it: backslash escapes of
//   any depth and style (a backslash before any character among them), percent-encoding in
//   any of its variants ('+' for a blank, reserved characters left as they are, encoded twice,
//   %uHHHH), HTML character references (the whole named table, UTF-16 halves by number), bytes
//   that are not UTF-8 read as Windows-1252 / Latin-1 letters, and mojibake (UTF-8 read as
//   those letters and written again) read back;
// - the value of a secret field written anywhere in it ("password":"...", also quoted, escaped
//   or as HTML; a record cut short is blotted to its end), and that value wherever else it
//   stands in the answer.
// A JSON answer keeps its structure: only what stands inside its strings is blotted, and a
// number that gives a secret away becomes the string "***". Its members "type", "message" and
// "stackTrace" keep their names, and the error type (the value of "type" of the answer's own
// object), which names the agent's error class, is kept. Where a run of a secret stands on
// what the structure keeps, the answer is blotted as text instead. Where the gate cannot read
// an answer through within its bounds, it fails closed (gate/Bounds.h): the type is then
// blotted too.
class CAnswerGate {
public:
    // Empty secrets are none.
    explicit CAnswerGate(const std::vector<std::string>& secrets);
    ~CAnswerGate();
    CAnswerGate(CAnswerGate&&) noexcept;
    CAnswerGate& operator=(CAnswerGate&&) noexcept;

    // The whole text with every secret blotted. Meant for texts the gate reads whole (up to
    // 256 KiB): a longer one that the gate cannot read through within its bounds comes back
    // with everything but a JSON text's structure blotted.
    std::string Blot(std::string_view text) const;
    // What of the text may be handed on: blotted, then cut to kMaxAnswerText (CutAnswerText).
    // Of a long text only the start is read and handed on.
    std::string Pass(std::string_view text) const;
    // The agent's error object in an answer that the call does not accept.
    SErrorReading ReadError(std::string_view answer) const;

private:
    struct SImpl;
    std::unique_ptr<SImpl> m_impl;
};

// CAnswerGate(secrets).Blot(body).
std::string BlotAnswer(std::string_view body, const std::vector<std::string>& secrets);

// A text longer than kMaxAnswerText cut there (at the start of a character), followed by
// " [N more bytes left out]", N counting `leftOut` too: bytes of the text not even read.
std::string CutAnswerText(std::string text, std::size_t leftOut = 0);

}  // namespace agentclientlib::internal

#pragma once

// General helpers of the common library: timed loops and retries, RSA, Base64 and digests,
// and a few small text and console helpers.

#include <boost/exception_ptr.hpp>
#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "common/logger/log_category.h"  // GetCurrentException
#include "common/string.h"               // TryParseInt64
#include "common/types/guid.h"
#include "common/types/version.h"

namespace common::utilities::helpers {

// ---------------------------------------------------------------------------------------------
// Waiting, looping and retrying

// What TimedLoop reports:
//   UntilTrue:  true when the predicate became true in time, false when the budget ran out;
//   WhileFalse: false when the predicate became true, true when it stayed false the whole time.
enum class LoopMode { UntilTrue = 0, WhileFalse = 1 };

// Evaluates the predicate until it holds or the timeout is spent, running the wait step between
// two evaluations. The predicate runs at least once, even with a zero or negative timeout; time
// spent in the predicate counts against the budget.
bool TimedLoop(const std::function<bool()>& predicate, LoopMode mode, std::chrono::milliseconds timeout,
               const std::function<void()>& waitStep);
// The same with a wait step that sleeps the period (0 or less: no pause at all).
bool TimedLoop(const std::function<bool()>& predicate, LoopMode mode, std::chrono::milliseconds timeout,
               std::chrono::milliseconds period);
// The same with a period of 1 ms.
bool TimedLoop(const std::function<bool()>& predicate, LoopMode mode, std::chrono::milliseconds timeout);

// A wait step for TimedLoop that backs off like the log system's spin lock. Each returned
// callable (and each copy of it) owns its own back-off state.
std::function<void()> SpinWaitFunc();

// One operation to retry, and its last failure. Exactly one of call and action is set.
struct RetryableOperation {
    // The attempt reports success by returning true.
    RetryableOperation(std::string operationName, std::function<bool()> attempt)
        : name(std::move(operationName)),
          call(std::move(attempt)) {}
    // The attempt reports failure only by throwing.
    RetryableOperation(std::string operationName, std::function<void()> attempt)
        : name(std::move(operationName)),
          action(std::move(attempt)) {}
    // Any other callable: a bool result makes it a call, anything else an action.
    template <typename F>
    requires(std::is_invocable_v<F&> && !std::is_same_v<std::decay_t<F>, std::function<bool()>> &&
             !std::is_same_v<std::decay_t<F>, std::function<void()>>)
        RetryableOperation(std::string operationName, F&& attempt)
        : RetryableOperation(std::move(operationName),
                             std::conditional_t<std::is_same_v<std::invoke_result_t<F&>, bool>, std::function<bool()>,
                                                std::function<void()>>(std::forward<F>(attempt))) {}

    // Rethrows the last failure, with its Boost error information, when there is one.
    void ThrowIfFailed() const;

    std::string name;                    // shown in the log, and the prefix of the failure record
    std::string lastError;               // what() of the last failed attempt
    boost::exception_ptr lastException;  // the last failed attempt's exception
    std::function<bool()> call;
    std::function<void()> action;
};

// what() of the captured exception; an exception that is no std::exception passes through.
// An empty pointer gives the empty text.
std::string GetExceptionMessage(const boost::exception_ptr& exception);

// Runs the operation up to `attempts` times with `delay` between attempts; true when one
// succeeded. Failures (std::exception) are logged and kept in the operation. Fewer than one
// attempt performs nothing and reports failure.
bool RetryingCall(RetryableOperation& operation, int attempts, std::chrono::milliseconds delay);

// ---------------------------------------------------------------------------------------------
// Crypto and encoding. OpenSSL failures are logged with OpenSSL's text and thrown as
// std::runtime_error "Encryption error.".

// Takes the earliest error of the calling thread's OpenSSL error queue and renders it.
std::string GetOpenSslError();

// A new 2048-bit RSA key pair as PKCS #1 PEM texts: (private key, public key).
std::pair<std::string, std::string> GenerateRsaKeys();
// RSA PKCS #1 v1.5 encryption with a PKCS #1 PEM public key; the ciphertext as Base64.
// Plaintext longer than the key holds (245 bytes for 2048 bits) throws
// "Failed to encrypt the data. Input parameter is too long.".
std::string RsaEncrypt(std::string_view data, std::string_view publicKey);
// The reverse of RsaEncrypt with the PEM private key; returns the plaintext bytes.
std::string RsaDecrypt(std::string_view cipher, std::string_view privateKey);

// Standard Base64 with "=" padding, one line without any line break.
std::string BytesToBase64String(const unsigned char* data, uint64_t size);
std::vector<unsigned char> Base64StringToBytes(std::string_view text);

// Two upper-case hexadecimal digits per byte.
std::string BytesToHexString(const unsigned char* data, uint64_t size);
std::string GetMd5Hash(const unsigned char* data, uint64_t size);
std::string GetFileMd5Hash(std::string_view path);
std::string GetSha256Hash(const unsigned char* data, uint64_t size);
std::string GetFileSha256Hash(std::string_view path);

// ---------------------------------------------------------------------------------------------
// Miscellaneous

// Sets LC_ALL=C in the environment; a failure is only logged.
void FixDefaultLocale();

// Reads lines from the standard input until one is Y, YES, N or NO (any case); repeats the
// prompt after each other line. Throws "The operation was cancelled." when the input ends.
bool InputYesOrNot(std::string_view prompt);

// The first comma-separated field of the "file" program's description of the path, or the
// empty text when "file" is missing or fails. Never throws.
std::string GetExecutableType(std::string_view path);

// A regular expression (not anchored) matching what the wildcard pattern matches.
std::string WildcardToRegex(std::string_view pattern);

// The named group (Perl syntax, Boost.Regex) of a match of the whole text / of the first match
// anywhere in it; empty optional without a match, empty text when the group took no part.
std::optional<std::string> RegexMatchGroup(const std::string& pattern, const std::string& text, std::string_view group);
std::optional<std::string> RegexSearchGroup(const std::string& pattern, const std::string& text,
                                            std::string_view group);

// The first dotted number of two to four parts in the text, parsed.
std::optional<types::Version> FindVersion(const std::string& text);
// The first 8-4-4-4-12 GUID text in the text (either case), parsed.
std::optional<types::Guid> FindGuid(const std::string& text);

// ECMAScript grammar: the whole first match and each numbered group ("" for a group that took
// no part); empty without a match.
std::vector<std::string> GetRegexGroups(std::string_view pattern, const std::string& text);
// One entry of GetRegexGroups, when it exists and is not empty.
std::optional<std::string> FindRegexGroup(std::string_view pattern, const std::string& text, uint64_t index);

// first, first + 1, ..., end - 1.
std::vector<int> MakeRange(int first, int end);

// The failure path of value wrappers that refuse to copy their value: logs where the value was
// wrapped (when file is not empty) and throws.
[[noreturn]] void __ThrowCopyWrapperMessage(std::string_view file, int line, std::string_view typeName);

}  // namespace common::utilities::helpers

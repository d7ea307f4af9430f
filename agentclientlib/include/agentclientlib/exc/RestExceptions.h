#pragma once

#include <exception>
#include <string>
#include <system_error>

namespace agentclientlib::exc {

// Root of every failure the REST library reports. The what-text is the message,
// then (only when the message is not empty) a line feed, then the stack trace that
// the layers above the failure append while the exception travels up.
class CRestApiException : public std::system_error {
public:
    CRestApiException(std::string message, std::string stackTrace, int code, const std::error_category& category);
    ~CRestApiException() override;

    CRestApiException(const CRestApiException&) = default;
    CRestApiException& operator=(const CRestApiException&) = default;

    const std::string& GetMessage() const noexcept { return m_message; }
    const std::string& GetStackTrace() const noexcept { return m_stackTrace; }

    // Appends one line to the stack trace (as it is).
    void AddMessage(const std::string& line);
    // Appends "--tr:" + line to the stack trace.
    void AddTrace(const std::string& line);

    const char* what() const noexcept override;

private:
    void ComposeWhat();

    std::string m_message;
    std::string m_stackTrace;
    std::string m_what;
};

// An error whose code is an HTTP status in the HTTP error category.
class CHttpException : public CRestApiException {
public:
    CHttpException(std::string message, int status, std::string stackTrace);
    ~CHttpException() override;

    CHttpException(const CHttpException&) = default;
    CHttpException& operator=(const CHttpException&) = default;
};

// A failed answer of the backup agent, with the error kind it named (may be empty).
class CRestServerError : public CHttpException {
public:
    CRestServerError(std::string type, std::string message, int status, std::string stackTrace);
    ~CRestServerError() override;

    CRestServerError(const CRestServerError&) = default;
    CRestServerError& operator=(const CRestServerError&) = default;

    bool HasType() const noexcept { return !m_type.empty(); }
    const std::string& GetType() const noexcept { return m_type; }
    bool IsType(const std::string& type) const noexcept { return m_type == type; }

private:
    std::string m_type;
};

enum class EHttpStatusClass : int {
    Success = 0,      // 200..299
    ClientError = 1,  // 400..499
    ServerError = 2,  // 500..599
    Unknown = 3,      // anything else, 1xx and 3xx included
};

class CHttpErrorCategory : public std::error_category {
public:
    const char* name() const noexcept override;
    std::string message(int status) const override;
    std::error_condition default_error_condition(int status) const noexcept override;
    bool equivalent(const std::error_code& code, int condition) const noexcept override;
    using std::error_category::equivalent;
};

const CHttpErrorCategory& GetHttpErrorCategory() noexcept;
EHttpStatusClass GetHttpStatusClass(int status) noexcept;
// "Success", "Client error", "Server error" or "Unknown HTTP error".
std::string HttpStatusClassText(int status);

// "in <function> at <file>:<line>"
std::string FormatLocation(const char* file, int line, const char* function);

// Call only inside a catch block, with the caught exception. A library exception gets
// the message and the location appended and travels on as the same object (its dynamic
// type, status and server error type survive); any other exception is replaced by a
// CRestApiException (code 0, generic category) carrying its text and the two lines.
[[noreturn]] void RethrowWithTrace(bool asTrace, const std::exception& caught, const std::string& message,
                                   const char* file, int line, const char* function);

// Removes every line that contains "--tr:" from a text meant for a user.
std::string CutTrace(const std::string& text);

}  // namespace agentclientlib::exc

// The library's catch pattern:
//   catch (const std::exception& e) { AGENTCLIENTLIB_RETHROW_WITH_TRACE(e, "Failed to ..."); }
#define AGENTCLIENTLIB_RETHROW_WITH_TRACE(caught, message) \
    ::agentclientlib::exc::RethrowWithTrace(true, (caught), (message), __FILE__, __LINE__, __PRETTY_FUNCTION__)

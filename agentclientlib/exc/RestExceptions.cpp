/*
 * Defines the REST client's exception types and an error category for HTTP statuses. A
 * CRestApiException keeps a message and a growing list of lines, and rebuilds what() each time a
 * line is added. RethrowWithTrace adds a message and a source location to an exception in flight,
 * first wrapping any other std::exception into a CRestApiException. CutTrace strips the trace
 * lines for display. Statuses map to a class (success, client error, server error, unknown), which
 * the category uses as its default condition.
 */
#include "agentclientlib/exc/RestExceptions.h"

#include <sstream>
#include <utility>

namespace agentclientlib::exc {

namespace {
// Marks a trace line: CutTrace drops every line that contains it, while lines added through
// AddMessage stay.
constexpr const char* kTracePrefix = "--tr:";
}

CRestApiException::CRestApiException(std::string message, std::string stackTrace, int code,
                                     const std::error_category& category)
    : std::system_error(code, category, message),
      m_message(std::move(message)),
      m_stackTrace(std::move(stackTrace)) {
    // Built at once because what() returns a pointer into m_what, which must be filled before the
    // exception is thrown.
    ComposeWhat();
}

CRestApiException::~CRestApiException() = default;

void CRestApiException::AddMessage(const std::string& line) {
    // The first line gets no separator, and each later one starts on a new line.
    if (!m_stackTrace.empty()) m_stackTrace += '\n';
    m_stackTrace += line;
    ComposeWhat();
}

void CRestApiException::AddTrace(const std::string& line) { AddMessage(kTracePrefix + line); }

const char* CRestApiException::what() const noexcept { return m_what.c_str(); }

// Message "x" and lines "a" and "--tr:b" give "x\na\n--tr:b"; an empty message gives the lines
// alone, and no lines give the message alone.
void CRestApiException::ComposeWhat() {
    m_what = m_message;
    if (m_stackTrace.empty()) return;
    if (!m_message.empty()) m_what += '\n';
    m_what += m_stackTrace;
}

CHttpException::CHttpException(std::string message, int status, std::string stackTrace)
    : CRestApiException(std::move(message), std::move(stackTrace), status, GetHttpErrorCategory()) {}

CHttpException::~CHttpException() = default;

CRestServerError::CRestServerError(std::string type, std::string message, int status, std::string stackTrace)
    : CHttpException(std::move(message), status, std::move(stackTrace)),
      m_type(std::move(type)) {}

CRestServerError::~CRestServerError() = default;

const char* CHttpErrorCategory::name() const noexcept { return "http"; }

std::string CHttpErrorCategory::message(int status) const {
    switch (status) {
        case 200:
            return "OK";
        case 400:
            return "400 Bad Request";
        case 401:
            return "401 Unauthorized";
        case 403:
            return "403 Forbidden";
        case 404:
            return "404 Not Found";
        case 405:
            return "405 Method Not Allowed";
        case 408:
            return "408 Request Timeout";
        case 409:
            return "409 Conflict";
        case 410:
            return "410 Gone";
        case 412:
            return "412 Precondition Failed";
        case 426:
            return "426 Upgrade Required";
        case 500:
            return "500 Internal Server Error";
        case 501:
            return "501 Not Implemented";
        case 503:
            return "503 Service Unavailable";
        default:
            // Any other status is named by its class: 418 gives "Client error: 418", and 302 gives
            // "Unknown HTTP error: 302".
            return HttpStatusClassText(status) + ": " + std::to_string(status);
    }
}

// Maps each status to its class, so 400 and 404 yield the same condition.
std::error_condition CHttpErrorCategory::default_error_condition(int status) const noexcept {
    return std::error_condition(static_cast<int>(GetHttpStatusClass(status)), *this);
}

bool CHttpErrorCategory::equivalent(const std::error_code& code, int condition) const noexcept {
    // Matches only codes of this same category object, compared by the class of their status.
    return &code.category() == this && static_cast<int>(GetHttpStatusClass(code.value())) == condition;
}

const CHttpErrorCategory& GetHttpErrorCategory() noexcept {
    // Holds one instance for the process, since categories are compared by address.
    static const CHttpErrorCategory category;
    return category;
}

EHttpStatusClass GetHttpStatusClass(int status) noexcept {
    // Bounds are inclusive, and 1xx and 3xx statuses fall to Unknown.
    if (status >= 200 && status <= 299) return EHttpStatusClass::Success;
    if (status >= 400 && status <= 499) return EHttpStatusClass::ClientError;
    if (status >= 500 && status <= 599) return EHttpStatusClass::ServerError;
    return EHttpStatusClass::Unknown;
}

std::string HttpStatusClassText(int status) {
    switch (GetHttpStatusClass(status)) {
        case EHttpStatusClass::Success:
            return "Success";
        case EHttpStatusClass::ClientError:
            return "Client error";
        case EHttpStatusClass::ServerError:
            return "Server error";
        case EHttpStatusClass::Unknown:
            break;
    }
    return "Unknown HTTP error";
}

std::string FormatLocation(const char* file, int line, const char* function) {
    return std::string("in ") + (function ? function : "") + " at " + (file ? file : "") + ":" + std::to_string(line);
}

// Always throws. With asTrace the message becomes a trace line that CutTrace later removes;
// otherwise it stays visible. The location is added as a trace line in both cases.
void RethrowWithTrace(bool asTrace, const std::exception& caught, const std::string& message, const char* file,
                      int line, const char* function) {
    const std::string location = FormatLocation(file, line, function);
    auto annotate = [&](CRestApiException& e) {
        if (asTrace)
            e.AddTrace(message);
        else
            e.AddMessage(message);
        e.AddTrace(location);
    };
    if (const auto* ours = dynamic_cast<const CRestApiException*>(&caught)) {
        // The exception object in flight is never const itself: the catch clause only
        // bound a const reference to it, so it may grow its trace and travel on as is.
        annotate(const_cast<CRestApiException&>(*ours));
        // Must run inside a catch block, where the bare throw rethrows the same object with its
        // dynamic type, so a CHttpException stays one.
        throw;
    }
    // Any other exception becomes a plain CRestApiException with code 0 in the generic category
    // and its what() as the message; its own type is not kept.
    CRestApiException wrapped(caught.what(), std::string(), 0, std::generic_category());
    annotate(wrapped);
    throw wrapped;
}

// Lines containing the trace prefix are dropped and the rest rejoined with newlines:
// "x\n--tr:a\ny" gives "x\ny", and a trailing newline is not kept.
std::string CutTrace(const std::string& text) {
    std::istringstream input(text);
    std::string line;
    std::string result;
    bool first = true;
    while (std::getline(input, line)) {
        if (line.find(kTracePrefix) != std::string::npos) continue;
        if (!first) result += '\n';
        result += line;
        first = false;
    }
    return result;
}

}  // namespace agentclientlib::exc

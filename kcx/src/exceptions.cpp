/*
 * Builds readable diagnostics for caught errors, and defines the library's base exception, which
 * keeps its message and returns it from what(). Both DiagnosticText overloads go through one
 * formatter. It reports the throw location recorded by boost, the demangled dynamic type and the
 * std::exception what() text, using whichever of the two error views it can obtain.
 */
#include <kcx/exceptions.h>

#include <boost/core/demangle.hpp>
#include <boost/exception/get_error_info.hpp>
#include <boost/exception/info.hpp>

#include <sstream>
#include <typeinfo>

namespace kcx {

Exception::Exception(std::string message) : message_(std::move(message)) {}

Exception::~Exception() = default;

// The pointer points into message_, so it is valid only while this exception object exists.
const char* Exception::what() const noexcept { return message_.c_str(); }

namespace {

// Either pointer may be null. The missing view is recovered by cross-casting the other, so an
// error deriving from both boost::exception and std::exception yields its location, type and
// what() whichever way it was passed in.
std::string Diagnostic(const boost::exception* boostError, const std::exception* stdError) {
    if (!boostError) {
        boostError = dynamic_cast<const boost::exception*>(stdError);
    }
    if (!stdError) {
        stdError = dynamic_cast<const std::exception*>(boostError);
    }
    std::ostringstream text;
    if (boostError) {
        // The throw location lives in the error's own members: reading it writes nothing.
        const char* const* file = boost::get_error_info<boost::throw_file>(*boostError);
        const int* line = boost::get_error_info<boost::throw_line>(*boostError);
        const char* const* function = boost::get_error_info<boost::throw_function>(*boostError);
        if (!file && !line && !function) {
            text << "Throw location unknown (consider using BOOST_THROW_EXCEPTION)\n";
        } else {
            if (file) {
                text << *file;
                if (line) {
                    text << '(' << *line << "): ";
                }
            }
            text << "Throw in function " << (function ? *function : "(unknown)") << '\n';
        }
    }
    // Both views name the same most-derived object when both exist; the boost view is used when
    // present.
    const std::type_info& type = boostError ? typeid(*boostError) : typeid(*stdError);
    text << "Dynamic exception type: " << boost::core::demangle(type.name()) << '\n';
    if (stdError) {
        text << "std::exception::what: " << stdError->what() << '\n';
    }
    return text.str();
}

}  // namespace

std::string DiagnosticText(const std::exception& error) { return Diagnostic(nullptr, &error); }

std::string DiagnosticText(const boost::exception_ptr& error) {
    if (!error) {
        return "<empty>";
    }
    try {
        // Rethrowing is the only way to learn the stored error's type. boost::exception is caught
        // first so that its throw location is reported, and an error deriving from neither base
        // falls through to the generic text.
        boost::rethrow_exception(error);
    } catch (const boost::exception& caught) {
        return Diagnostic(&caught, nullptr);
    } catch (const std::exception& caught) {
        return Diagnostic(nullptr, &caught);
    } catch (...) {
    }
    return "No diagnostic information available.";
}

}  // namespace kcx

#pragma once

#include <boost/exception/exception.hpp>
#include <boost/exception_ptr.hpp>
#include <boost/throw_exception.hpp>

#include <cstdint>
#include <exception>
#include <string>

// Every throw of the framework goes through this macro so that the throwing
// function's signature, the file and the line travel with the error.
#define KCX_THROW(error) BOOST_THROW_EXCEPTION(error)

namespace kcx {

// Base of every framework error. std::exception and boost::exception are
// virtual bases so that the diamond of the stream errors keeps exactly one
// of each (and one message).
class Exception : public virtual std::exception, public virtual boost::exception {
public:
    Exception() = default;
    explicit Exception(std::string message);
    Exception(const Exception& other) = default;
    Exception& operator=(const Exception& other) = default;
    ~Exception() override;

    const char* what() const noexcept override;
    const std::string& GetMessage() const noexcept { return message_; }

protected:
    // Classes that inherit Exception virtually restore the message in their
    // copy constructors: when such an error is copied as a base subobject (as
    // boost::wrapexcept does when it is thrown), the virtual base is built by
    // the most-derived class and would otherwise lose the text.
    void CopyMessageFrom(const Exception& other) { message_ = other.message_; }

private:
    std::string message_;
};

// Copy constructor of an error class that has kcx::Exception as a virtual
// base; the remaining arguments copy its other bases.
#define KCX_DETAIL_VIRTUAL_ERROR_COPY(Class, ...)              \
    Class(const Class& other)                                  \
        : std::exception(other),                               \
          ::boost::exception(other),                           \
          ::kcx::Exception(other) __VA_OPT__(, ) __VA_ARGS__ { \
        CopyMessageFrom(other);                                \
    }                                                          \
    Class& operator=(const Class& other) = default

class SerializationError : public Exception {
public:
    explicit SerializationError(std::string message = {}) : Exception(std::move(message)) {}
};

class HandshakeError : public Exception {
public:
    HandshakeError() = default;
    HandshakeError(std::int32_t code, std::string message) : Exception(std::move(message)), code_(code) {}
    std::int32_t GetCode() const noexcept { return code_; }

private:
    std::int32_t code_ = -1;
};

// The error in which a failed remote call reaches its caller; code 0 means success.
class RuntimeError : public Exception {
public:
    RuntimeError() = default;
    RuntimeError(int code, std::string message) : Exception(std::move(message)), code_(code) {}
    int GetCode() const noexcept { return code_; }

private:
    int code_ = 0;
};

// Thrown by a handler posted to the servant's I/O context to end its run loop.
class ServantHardStop : public Exception {
public:
    ServantHardStop() = default;
};

class OperationAbortError : public virtual Exception {
public:
    explicit OperationAbortError(std::string message = "Operation aborted") : Exception(std::move(message)) {}
    KCX_DETAIL_VIRTUAL_ERROR_COPY(OperationAbortError);
};

class IoDeviceError : public virtual Exception {
public:
    explicit IoDeviceError(std::string message = "I/O device error") : Exception(std::move(message)) {}
    KCX_DETAIL_VIRTUAL_ERROR_COPY(IoDeviceError);
};

class IoDeviceEndError : public IoDeviceError {
public:
    explicit IoDeviceEndError(std::string message = "Unexpected I/O device end") : Exception(std::move(message)) {}
    KCX_DETAIL_VIRTUAL_ERROR_COPY(IoDeviceEndError, IoDeviceError(other));
};

class IoDeviceBrokenError : public IoDeviceError {
public:
    explicit IoDeviceBrokenError(std::string message = "I/O device broken") : Exception(std::move(message)) {}
    KCX_DETAIL_VIRTUAL_ERROR_COPY(IoDeviceBrokenError, IoDeviceError(other));
};

class IoStreamError : public virtual IoDeviceError {
public:
    explicit IoStreamError(std::string message = "I/O stream error") : Exception(std::move(message)) {}
    KCX_DETAIL_VIRTUAL_ERROR_COPY(IoStreamError, IoDeviceError(other));
};

class IoStreamClosedError : public IoStreamError {
public:
    explicit IoStreamClosedError(std::string message = "I/O stream closed") : Exception(std::move(message)) {}
    KCX_DETAIL_VIRTUAL_ERROR_COPY(IoStreamClosedError, IoDeviceError(other), IoStreamError(other));
};

class IoStreamDisposedError : public IoStreamError {
public:
    explicit IoStreamDisposedError(std::string message = "I/O stream disposed") : Exception(std::move(message)) {}
    KCX_DETAIL_VIRTUAL_ERROR_COPY(IoStreamDisposedError, IoDeviceError(other), IoStreamError(other));
};

class IoStreamOperationPendingError : public IoStreamError {
public:
    explicit IoStreamOperationPendingError(std::string message = "I/O stream already have pending operation")
        : Exception(std::move(message)) {}
    KCX_DETAIL_VIRTUAL_ERROR_COPY(IoStreamOperationPendingError, IoDeviceError(other), IoStreamError(other));
};

class IoStreamOperationTimeoutError : public IoStreamError {
public:
    explicit IoStreamOperationTimeoutError(std::string message = "I/O stream operation timeout")
        : Exception(std::move(message)) {}
    KCX_DETAIL_VIRTUAL_ERROR_COPY(IoStreamOperationTimeoutError, IoDeviceError(other), IoStreamError(other));
};

class IoStreamOperationRejectedError : public IoStreamError {
public:
    explicit IoStreamOperationRejectedError(std::string message = "I/O stream operation rejected")
        : Exception(std::move(message)) {}
    KCX_DETAIL_VIRTUAL_ERROR_COPY(IoStreamOperationRejectedError, IoDeviceError(other), IoStreamError(other));
};

class IoStreamOperationAbortError : public virtual IoStreamError, public virtual OperationAbortError {
public:
    explicit IoStreamOperationAbortError(std::string message = "I/O stream operation aborted")
        : Exception(std::move(message)) {}
    KCX_DETAIL_VIRTUAL_ERROR_COPY(IoStreamOperationAbortError, IoDeviceError(other), IoStreamError(other),
                                  OperationAbortError(other));
};

// The text boost::diagnostic_information gives for an error (throw location, dynamic type, what),
// built without writing into the error: boost caches that text in a container that every copy
// of the error shares under a plain reference count, and the framework's errors are copied
// across threads (futures, completions). Errors carrying boost::error_info values are written
// without them; the framework attaches none. "<empty>" for an empty pointer.
std::string DiagnosticText(const std::exception& error);
std::string DiagnosticText(const boost::exception_ptr& error);

}  // namespace kcx

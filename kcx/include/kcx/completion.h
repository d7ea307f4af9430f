#pragma once

#include <kcx/exceptions.h>

#include <boost/assert/source_location.hpp>
#include <boost/exception_ptr.hpp>
#include <boost/thread/future.hpp>

#include <functional>
#include <type_traits>
#include <utility>

namespace boost::asio {
class io_context;
}

namespace kcx {

// Every asynchronous operation of the framework reports through one of these,
// exactly once, with a future that is ready or holds the error.
template <class T>
using CompletionHandler = std::function<void(boost::future<T>)>;

namespace detail {

// Captures `error` (its dynamic type, message and Boost error information) in
// an exception pointer, with the given throw location.
template <class E>
boost::exception_ptr MakeErrorPtr(const E& error, const boost::source_location& location) {
    try {
        boost::throw_exception(error, location);
    } catch (...) {
        return boost::current_exception();
    }
}

// The error that is in flight in the calling catch block, kept with its type.
boost::exception_ptr CurrentErrorPtr();

template <class T, class... V>
boost::future<T> MakeReadyFuture(V&&... value) {
    boost::promise<T> promise;
    if constexpr (std::is_void_v<T>) {
        static_assert(sizeof...(V) == 0);
        promise.set_value();
    } else {
        promise.set_value(std::forward<V>(value)...);
    }
    return promise.get_future();
}

template <class T>
boost::future<T> MakeErrorFuture(const boost::exception_ptr& error) {
    boost::promise<T> promise;
    promise.set_exception(error);
    return promise.get_future();
}

template <class T, class... V>
void CompleteWithValue(const std::type_identity_t<CompletionHandler<T>>& handler, V&&... value) {
    handler(MakeReadyFuture<T>(std::forward<V>(value)...));
}

template <class T>
void CompleteWithError(const std::type_identity_t<CompletionHandler<T>>& handler, const boost::exception_ptr& error) {
    handler(MakeErrorFuture<T>(error));
}

// Queues `job` on the I/O context (never runs it inside the call).
void Post(boost::asio::io_context& context, std::function<void()> job);

template <class T, class V>
void PostCompleteWithValue(boost::asio::io_context& context, CompletionHandler<T> handler, V value) {
    Post(context, [handler = std::move(handler), value = std::move(value)]() mutable {
        CompleteWithValue<T>(handler, std::move(value));
    });
}

template <class T>
void PostCompleteWithError(boost::asio::io_context& context, CompletionHandler<T> handler, boost::exception_ptr error) {
    Post(context, [handler = std::move(handler), error = std::move(error)] { CompleteWithError<T>(handler, error); });
}

}  // namespace detail
}  // namespace kcx

// An exception pointer holding `error` located at the calling function and line.
#define KCX_ERROR_PTR(error) ::kcx::detail::MakeErrorPtr((error), BOOST_CURRENT_LOCATION)

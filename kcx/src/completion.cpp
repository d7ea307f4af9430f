/*
 * Provides small helpers that capture the exception in flight as a boost::exception_ptr and post a
 * job to an io_context.
 */
#include <kcx/completion.h>

#include <boost/asio/io_context.hpp>
#include <boost/asio/post.hpp>

namespace kcx::detail {

boost::exception_ptr CurrentErrorPtr() { return boost::current_exception(); }

void Post(boost::asio::io_context& context, std::function<void()> job) { boost::asio::post(context, std::move(job)); }

}  // namespace kcx::detail

#pragma once

#include <chrono>
#include <functional>
#include <future>
#include <memory>

#include <boost/asio/io_context.hpp>
#include <boost/asio/post.hpp>

namespace kcx::detail {

// Runs `job` on the I/O thread and waits for it: directly when already on that thread,
// or once the context no longer runs (the servant has stopped), since nothing can then
// race with the job and a posted one would never run.
inline void RunOnIoContextAndWait(boost::asio::io_context& context, const std::function<void()>& job) {
    if (context.get_executor().running_in_this_thread() || context.stopped()) {
        job();
        return;
    }
    auto done = std::make_shared<std::promise<void>>();
    auto finished = done->get_future();
    boost::asio::post(context, [job, done] {
        job();
        done->set_value();
    });
    while (finished.wait_for(std::chrono::milliseconds(20)) != std::future_status::ready) {
        if (context.stopped()) {
            job();
            return;
        }
    }
}

}  // namespace kcx::detail

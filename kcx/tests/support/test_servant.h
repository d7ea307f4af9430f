#pragma once

#include <kcx/completion.h>
#include <kcx/logger_interface.h>
#include <kcx/servant_interface.h>

#include <boost/asio/executor_work_guard.hpp>
#include <boost/asio/io_context.hpp>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <type_traits>
#include <vector>

namespace kcx::testing {

// A logger that keeps every record it is given.
class RecordingLogger : public LoggerInterface {
public:
    struct Record {
        std::int32_t level;
        std::string file;
        std::int32_t line;
        std::string function;
        std::string name;
        std::string message;
    };

    explicit RecordingLogger(std::int32_t level = 1) : level_(level) {}

    void Write(std::int32_t level, const char* file, std::int32_t line, const char* function, std::string_view name,
               std::string_view message) override;
    std::int32_t GetLevel() const override { return level_; }

    std::vector<Record> GetRecords() const;
    // Records whose message contains `text`.
    std::vector<Record> Find(std::string_view text) const;

private:
    const std::int32_t level_;
    mutable std::mutex mutex_;
    std::vector<Record> records_;
};

// A servant for tests: one I/O thread running an io_context, no executor pool
// (GetExecutor throws). Stops in its destructor after the I/O context has run
// dry or after `Stop`.
class TestServant : public ServantInterface {
public:
    TestServant();
    ~TestServant() override;

    boost::asio::io_context& GetIoContext() override { return context_; }
    boost::executors::basic_thread_pool& GetExecutor() override;
    const std::shared_ptr<LoggerInterface>& GetLogger() const override { return logger_; }
    void SetLogger(std::shared_ptr<LoggerInterface> logger) override { logger_ = std::move(logger); }
    // Ends the I/O thread once the jobs already queued have run.
    void Stop() override;

    std::thread::id GetIoThreadId() const { return ioThreadId_; }
    bool IsIoThread() const { return std::this_thread::get_id() == ioThreadId_; }
    // Runs `job` on the I/O thread and waits for it.
    void RunOnIoThread(const std::function<void()>& job);
    // Waits until every job queued on the I/O context so far has run.
    void Drain();

private:
    boost::asio::io_context context_;
    std::optional<boost::asio::executor_work_guard<boost::asio::io_context::executor_type>> guard_;
    std::thread thread_;
    std::thread::id ioThreadId_;
    std::shared_ptr<LoggerInterface> logger_;
    std::atomic<bool> stopped_{false};
    std::atomic<bool> ioThreadEnded_{false};
};

// Collects the calls of completion handlers: how many, on which thread, and
// each future's outcome. Handlers made by one probe share its record.
template <class T>
class HandlerProbe {
public:
    struct Call {
        std::thread::id thread;
        boost::exception_ptr error;
        // Shared so that calls can be copied also for move-only results.
        std::shared_ptr<std::conditional_t<std::is_void_v<T>, bool, T>> value;
    };

    CompletionHandler<T> MakeHandler() {
        return [state = state_](boost::future<T> result) {
            Call call{std::this_thread::get_id(), {}, {}};
            if (result.has_exception()) {
                call.error = result.get_exception_ptr();
            } else if constexpr (std::is_void_v<T>) {
                result.get();
                call.value = std::make_shared<bool>(true);
            } else {
                call.value = std::make_shared<T>(result.get());
            }
            std::lock_guard lock(state->mutex);
            state->calls.push_back(std::move(call));
            state->changed.notify_all();
        };
    }

    // True when at least `count` calls arrived within `timeout`.
    bool WaitForCalls(std::size_t count, std::chrono::milliseconds timeout = std::chrono::seconds(20)) const {
        std::unique_lock lock(state_->mutex);
        return state_->changed.wait_for(lock, timeout, [&] { return state_->calls.size() >= count; });
    }

    std::vector<Call> GetCalls() const {
        std::lock_guard lock(state_->mutex);
        return state_->calls;
    }

    std::size_t CallCount() const {
        std::lock_guard lock(state_->mutex);
        return state_->calls.size();
    }

    // The outcome of call `index`: its value, or its error rethrown. A
    // move-only value is moved out (take it once).
    T Get(std::size_t index = 0) const {
        const auto call = GetCalls().at(index);
        if (call.error) {
            boost::rethrow_exception(call.error);
        }
        if constexpr (std::is_void_v<T>) {
            return;
        } else if constexpr (std::is_copy_constructible_v<T>) {
            return *call.value;
        } else {
            return std::move(*call.value);
        }
    }

private:
    struct State {
        std::mutex mutex;
        std::condition_variable changed;
        std::vector<Call> calls;
    };
    std::shared_ptr<State> state_ = std::make_shared<State>();
};

}  // namespace kcx::testing

#include "support/test_servant.h"

#include <boost/asio/post.hpp>

#include <future>
#include <stdexcept>

namespace kcx::testing {

void RecordingLogger::Write(std::int32_t level, const char* file, std::int32_t line, const char* function,
                            std::string_view name, std::string_view message) {
    std::lock_guard lock(mutex_);
    records_.push_back(Record{level, file, line, function, std::string(name), std::string(message)});
}

std::vector<RecordingLogger::Record> RecordingLogger::GetRecords() const {
    std::lock_guard lock(mutex_);
    return records_;
}

std::vector<RecordingLogger::Record> RecordingLogger::Find(std::string_view text) const {
    std::vector<Record> found;
    for (auto& record : GetRecords()) {
        if (record.message.find(text) != std::string::npos) {
            found.push_back(std::move(record));
        }
    }
    return found;
}

TestServant::TestServant() : guard_(context_.get_executor()) {
    std::promise<std::thread::id> started;
    auto id = started.get_future();
    thread_ = std::thread([this, &started] {
        started.set_value(std::this_thread::get_id());
        context_.run();
    });
    ioThreadId_ = id.get();
}

TestServant::~TestServant() { Stop(); }

boost::executors::basic_thread_pool& TestServant::GetExecutor() {
    throw std::logic_error("The test servant has no executor pool.");
}

void TestServant::Stop() {
    if (stopped_.exchange(true)) {
        return;
    }
    // Let what is queued run while the work guard still keeps the loop alive (without the guard
    // the I/O thread may leave first, and the drain would wait for it forever), then end the
    // loop even if sockets are still waiting.
    Drain();
    guard_.reset();
    context_.stop();
    thread_.join();
    ioThreadEnded_ = true;
}

void TestServant::RunOnIoThread(const std::function<void()>& job) {
    if (ioThreadEnded_) {
        throw std::logic_error("The test servant's I/O thread has ended.");
    }
    if (IsIoThread()) {
        job();  // waiting for our own thread would never end
        return;
    }
    std::promise<void> done;
    boost::asio::post(context_, [&] {
        try {
            job();
            done.set_value();
        } catch (...) {
            done.set_exception(std::current_exception());
        }
    });
    done.get_future().get();
}

void TestServant::Drain() {
    if (ioThreadEnded_ || IsIoThread()) {
        return;  // nothing more will run, or the caller is what runs
    }
    RunOnIoThread([] {});
}

}  // namespace kcx::testing

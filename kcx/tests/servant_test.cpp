/*
 * Checks the Servant contract through its public calls: a pool smaller than kMinExecutorsPoolSize
 * is refused, and the init callback runs once on each executor thread and on the I/O thread before
 * any of their work. Free executors take tasks in submission order. Stop ends the I/O context even
 * with a read pending, lets a running task still use the I/O thread, and closes the pool.
 * Destruction without Stop logs once and waits for pending I/O work. RunOnIoThread and
 * RecordingLogger let the tests observe which thread ran what and what was logged.
 */
#include <kcx/servant.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <mutex>
#include <set>
#include <stdexcept>
#include <thread>
#include <vector>

#include <boost/asio/local/connect_pair.hpp>
#include <boost/asio/local/stream_protocol.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/read.hpp>

#include <kcx/logger_interface.h>

namespace kcx {
namespace {

using namespace std::chrono_literals;

// Keeps each Write as one "level function name message" string under the mutex; GetLevel reports
// the level fixed at construction. The tests read records without the lock, and only once the
// servant that writes to it is gone.
class RecordingLogger : public LoggerInterface {
public:
    explicit RecordingLogger(std::int32_t level) : level_(level) {}
    void Write(std::int32_t level, const char*, std::int32_t, const char* function, std::string_view name,
               std::string_view message) override {
        std::lock_guard lock(mutex_);
        records.push_back(std::to_string(level) + " " + function + " " + std::string(name) + " " +
                          std::string(message));
    }
    std::int32_t GetLevel() const override { return level_; }
    std::vector<std::string> records;

private:
    std::mutex mutex_;
    std::int32_t level_;
};

// Posts the job to the I/O thread and blocks on its future, so the lambda can capture `task` by
// reference: get() does not return until the posted handler has run. The I/O context must still be
// running, or get() never returns. An exception thrown by the job comes back out of get().
template <class F>
auto RunOnIoThread(Servant& servant, F job) {
    std::packaged_task<decltype(job())()> task(std::move(job));
    auto result = task.get_future();
    boost::asio::post(servant.GetIoContext(), [&task] { task(); });
    return result.get();
}

TEST(ServantTest, RefusesFewerThanTwoExecutors) {
    // Sizes 0 and 1 must both throw a logic_error with this exact text.
    for (unsigned size : {0u, 1u}) {
        try {
            Servant servant(size);
            FAIL() << "no error for " << size;
        } catch (const std::logic_error& e) {
            EXPECT_STREQ(e.what(), "The executor pool size cannot be less than the kMinExecutorsPoolSize value.");
        }
    }
    // The smallest allowed size must construct without throwing.
    Servant servant(Servant::kMinExecutorsPoolSize);
}

TEST(ServantTest, ThreadInitRunsOnceOnEveryThreadBeforeItsWork) {
    std::mutex mutex;
    std::multiset<std::thread::id> initialised;
    std::atomic<bool> workBeforeInit{false};
    auto init = [&] {
        // A task that ran on a thread before its init finished would find its thread id missing
        // from `initialised`.
        std::this_thread::sleep_for(20ms);  // gives work a chance to overtake, should it be able to
        std::lock_guard lock(mutex);
        initialised.insert(std::this_thread::get_id());
    };
    // Three executors plus the I/O thread, so init is expected to run four times.
    Servant servant(3, init);
    auto checkInitialised = [&] {
        std::lock_guard lock(mutex);
        // Counting through the multiset also catches a thread that ran init twice.
        if (initialised.count(std::this_thread::get_id()) != 1) {
            workBeforeInit = true;
        }
        return std::this_thread::get_id();
    };
    const auto ioThread = RunOnIoThread(servant, checkInitialised);
    std::set<std::thread::id> executors;
    {
        std::mutex resultMutex;
        std::promise<void> allStarted;
        std::atomic<int> started{0};
        std::promise<void> release;
        // The shared future is copied into each task, so all three can wait on one release.
        auto released = release.get_future().share();
        for (int i = 0; i < 3; ++i) {
            servant.GetExecutorPool().submit([&, released] {
                const auto id = checkInitialised();
                {
                    std::lock_guard lock(resultMutex);
                    executors.insert(id);
                }
                if (++started == 3) {
                    allStarted.set_value();
                }
                released.wait();  // keeps each worker busy, so the three tasks land on three threads
            });
        }
        // Releasing only after all three have started proves that three workers ran them at the
        // same time.
        allStarted.get_future().wait();
        release.set_value();
    }
    servant.Stop();
    EXPECT_FALSE(workBeforeInit);
    EXPECT_EQ(executors.size(), 3u);
    // The I/O thread must not double as an executor.
    EXPECT_EQ(executors.count(ioThread), 0u);
    std::lock_guard lock(mutex);
    EXPECT_EQ(initialised.size(), 4u);
    // Four entries and four distinct ids: each of the four threads ran init exactly once.
    EXPECT_EQ(std::set<std::thread::id>(initialised.begin(), initialised.end()).size(), 4u);
}

TEST(ServantTest, ExecutorsTakeTasksInSubmissionOrder) {
    Servant servant(2);
    std::promise<void> unblock;
    std::promise<void> blocked;
    // Holds one of the two workers, so every later task can only run on the other one.
    servant.GetExecutorPool().submit([&] {
        blocked.set_value();
        unblock.get_future().wait();
    });
    blocked.get_future().wait();
    // One worker is held, so the other runs the rest one after another.
    std::vector<int> order;
    for (int i = 0; i < 20; ++i) {
        // `order` has no lock, because only the one free worker writes it.
        servant.GetExecutorPool().submit([&order, i] { order.push_back(i); });
    }
    std::promise<void> allRun;
    // Queued after the 20, so when it runs the free worker has already finished all of them.
    servant.GetExecutorPool().submit([&] { allRun.set_value(); });
    allRun.get_future().wait();
    unblock.set_value();
    servant.Stop();
    ASSERT_EQ(order.size(), 20u);
    for (int i = 0; i < 20; ++i) {
        EXPECT_EQ(order[i], i);
    }
}

TEST(ServantTest, StopEndsTheIoThreadWithAReadPendingAndRefusesNewTasks) {
    Servant servant(2);
    boost::asio::local::stream_protocol::socket a(servant.GetIoContext());
    boost::asio::local::stream_protocol::socket b(servant.GetIoContext());
    // Nothing is ever written to b, so the read on a stays pending until Stop.
    boost::asio::local::connect_pair(a, b);
    char byte = 0;
    std::atomic<bool> completed{false};
    boost::asio::async_read(a, boost::asio::buffer(&byte, 1), [&](auto, auto) { completed = true; });
    servant.Stop();
    servant.Stop();  // a second Stop returns at once
    // The pending read's handler must not run during Stop.
    EXPECT_FALSE(completed);
    EXPECT_TRUE(servant.GetIoContext().stopped());
    try {
        servant.GetExecutorPool().submit([] {});
        FAIL() << "no error";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "The executor pool is closed.");
    }
    // SubmitToExecutor must refuse work after Stop as well.
    EXPECT_THROW(SubmitToExecutor(servant, [] {}), std::runtime_error);
}

TEST(ServantTest, StopLetsARunningTaskFinishWhileTheIoThreadStillRuns) {
    Servant servant(2);
    std::promise<void> running;
    std::atomic<bool> ioAnswered{false};
    servant.GetExecutorPool().submit([&] {
        running.set_value();
        // The sleep lets the main thread enter Stop before the task posts to the I/O context.
        std::this_thread::sleep_for(200ms);
        // Work that needs the I/O thread after Stop began still completes.
        std::promise<void> done;
        boost::asio::post(servant.GetIoContext(), [&] { done.set_value(); });
        // The 10 s bound turns a hang into a plain failure.
        ioAnswered = done.get_future().wait_for(10s) == std::future_status::ready;
    });
    running.get_future().wait();
    servant.Stop();
    EXPECT_TRUE(ioAnswered);
}

TEST(ServantTest, DestructionWithoutStopLogsOnceAndStoppedServantLogsNothing) {
    auto logger = std::make_shared<RecordingLogger>(2);
    {
        Servant servant(2);
        servant.SetLogger(logger);
        EXPECT_EQ(servant.GetLogger(), logger);
    }
    ASSERT_EQ(logger->records.size(), 1u);
    // Level 2, function ~Servant, name "servant", message "stopping servant".
    EXPECT_EQ(logger->records[0], "2 ~Servant servant stopping servant");

    auto quiet = std::make_shared<RecordingLogger>(2);
    {
        Servant servant(2);
        servant.SetLogger(quiet);
        servant.Stop();
    }
    // A servant that was stopped logs nothing when it is destroyed.
    EXPECT_TRUE(quiet->records.empty());

    auto high = std::make_shared<RecordingLogger>(3);
    {
        Servant servant(2);
        servant.SetLogger(high);
    }
    // A logger at level 3 receives nothing, so the level-2 message is not written to it.
    EXPECT_TRUE(high->records.empty());
}

TEST(ServantTest, GentleDestructionWaitsForPendingWork) {
    std::atomic<bool> ran{false};
    auto servant = std::make_unique<Servant>(2);
    auto timer = std::make_shared<boost::asio::steady_timer>(servant->GetIoContext(), 100ms);
    // The handler holds its own copy of the timer, which keeps the timer alive after the local
    // pointer is reset.
    timer->async_wait([&ran, timer](auto) { ran = true; });
    timer.reset();
    // Without Stop, destruction waits until the context has run dry.
    servant.reset();
    EXPECT_TRUE(ran);
}

}  // namespace
}  // namespace kcx

/*
 * Tests the trace-scope logging macros through the log file they write. The fixture starts the
 * shared LogSystem on a fresh file for each test and reads each record back as "level|text". The
 * tests check that a scope writes an Enter record and then exactly one Leave or Error record with
 * a rounded duration, and that context text follows Enter. They also check that an exception
 * already in flight, or thrown on another thread, does not turn a Leave into an Error, and they
 * test the Stopwatch and UncaughtExceptionCounter helpers on their own.
 */
#include "common/logger.h"

#include <chrono>
#include <regex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "common/types/guid.h"
#include "temp_directory.h"

namespace {

using common::LogSystem;
using common::testing::ReadLines;
using common::testing::TempDirectory;

// Each record text starts with this category name, then a dot and the name of the function that
// opened the scope.
const common::LogCategory kFlrLog("BackupClient_FlrScope");

// level and text of each record
const std::regex kRecord(R"(^\S+ \S+ \[(.{8})\] \d+ \[\d+\] (.*)$)");

class TraceScopeTest : public ::testing::Test {
protected:
    // Each test logs at info level into its own file, and TearDown shuts the shared instance down
    // so the next test can Init it again.
    void SetUp() override {
        logSystem_ = LogSystem::Instance();
        logSystem_->Init(common::log_level::kInfo, logPath_);
    }
    void TearDown() override { logSystem_->Shutdown(); }

    // "level|text" of every record written so far.
    std::vector<std::string> Records() {
        // Flushes first so that records still buffered reach the file before it is read.
        logSystem_->Flush();
        std::vector<std::string> records;
        for (const auto& line : ReadLines(logPath_)) {
            std::smatch match;
            // A line in any other layout fails the test; group 1 is the eight-character padded
            // level, such as "info    " or "error   ", and group 2 is the text.
            EXPECT_TRUE(std::regex_match(line, match, kRecord)) << line;
            records.push_back(match[1].str() + "|" + match[2].str());
        }
        return records;
    }

    TempDirectory directory_;
    // This member is initialized after directory_ only because it is declared after it; swapping
    // the two would ask an unbuilt TempDirectory for a path.
    std::string logPath_ = directory_.File("velmora.log");
    std::shared_ptr<LogSystem> logSystem_;
};

// The scope takes this function's name, so records read "BackupClient_FlrScope.MountOib". The
// sleep sets the duration, and fail makes the function leave through an exception.
void MountOib(std::chrono::milliseconds duration, bool fail) {
    COMMON_TRACE_SCOPE(kFlrLog);
    std::this_thread::sleep_for(duration);
    if (fail) {
        throw std::runtime_error("mount failed");
    }
}

struct ExitCase {
    const char* name;
    int sleepMs;
    bool fail;
    const char* exitRecord;  // regular expression
};

void PrintTo(const ExitCase& c, std::ostream* os) { *os << c.name; }

class TraceScopeExitTest : public TraceScopeTest, public ::testing::WithParamInterface<ExitCase> {};

TEST_P(TraceScopeExitTest, WritesEnterAndExactlyOneExitRecord) {
    const auto& c = GetParam();
    try {
        MountOib(std::chrono::milliseconds(c.sleepMs), c.fail);
        EXPECT_FALSE(c.fail);
    } catch (const std::runtime_error&) {
        EXPECT_TRUE(c.fail);
    }
    const auto records = Records();
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[0], "info    |BackupClient_FlrScope.MountOib: Enter");
    EXPECT_TRUE(std::regex_match(records[1], std::regex(c.exitRecord))) << records[1];
}

// A quick exit is logged as "< 0.1 sec", and a 250 ms sleep as 0.2 or 0.3 sec, which allows for
// scheduling delay. A throw changes the level to error and the text to "Error happened".
INSTANTIATE_TEST_SUITE_P(
    Exits, TraceScopeExitTest,
    ::testing::Values(ExitCase{"QuickReturn", 0, false,
                               R"(info    \|BackupClient_FlrScope\.MountOib: Leave, duration < 0\.1 sec)"},
                      ExitCase{"SlowReturn", 250, false,
                               R"(info    \|BackupClient_FlrScope\.MountOib: Leave, duration: 0\.[23] sec)"},
                      ExitCase{"QuickThrow", 0, true,
                               R"(error   \|BackupClient_FlrScope\.MountOib: Error happened, duration < 0\.1 sec)"},
                      ExitCase{"SlowThrow", 250, true,
                               R"(error   \|BackupClient_FlrScope\.MountOib: Error happened, duration: 0\.[23] sec)"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(TraceScopeTest, ContextTextFollowsEnter) {
    const auto id = common::Guid::TryParse("1b4e28ba-2fa1-11d2-883f-0016d3cca427").value();
    { COMMON_TRACE_SCOPE_CTX(kFlrLog, "Mounter id: {}", id.ToString()); }
    const auto records = Records();
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[0],
              "info    |BackupClient_FlrScope.TestBody: Enter. Mounter id: 1b4e28ba-2fa1-11d2-883f-0016d3cca427");
}

// Opens a scope in a destructor that runs while another exception unwinds the stack.
struct ScopeInDestructor {
    // This scope opens while the exception thrown in the test unwinds. That exception predates the
    // scope, so the scope's exit must still be a Leave, not an Error.
    ~ScopeInDestructor() { COMMON_TRACE_SCOPE(kFlrLog); }
};

TEST_F(TraceScopeTest, ScopeOpenedDuringUnwindingLeavesNormally) {
    try {
        ScopeInDestructor cleanup;
        throw std::runtime_error("already unwinding");
    } catch (const std::runtime_error&) {
    }
    const auto records = Records();
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[1], "info    |BackupClient_FlrScope.~ScopeInDestructor: Leave, duration < 0.1 sec");
}

TEST_F(TraceScopeTest, ScopeOnAnotherThreadIsNotDisturbedByThisThreadsException) {
    std::atomic<bool> inside{false};
    std::atomic<bool> release{false};
    std::thread other([&] {
        COMMON_TRACE_SCOPE(kFlrLog);
        inside = true;
        while (!release) {
            std::this_thread::yield();
        }
    });
    // Waits until the other thread's scope is open and has written its Enter record before this
    // thread throws.
    while (!inside) {
        std::this_thread::yield();
    }
    try {
        struct Releaser {
            std::atomic<bool>& flag;
            std::thread& thread;
            // Runs while the throw below unwinds. Releasing and joining here makes the other
            // thread's scope close while this thread has an exception in flight, and that scope
            // must still report Leave.
            ~Releaser() {
                flag = true;
                thread.join();  // the other scope closes while this thread unwinds
            }
        } releaser{release, other};
        throw std::runtime_error("here only");
    } catch (const std::runtime_error&) {
    }
    const auto records = Records();
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[1], "info    |BackupClient_FlrScope.operator(): Leave, duration < 0.1 sec");
}

TEST(StopwatchTest, MeasuresWallClockSeconds) {
    const common::Stopwatch stopwatch;
    std::this_thread::sleep_for(std::chrono::milliseconds(120));
    const double elapsed = stopwatch.ElapsedSeconds();
    // The lower bound is the sleep itself; the upper bound leaves room for slow scheduling.
    EXPECT_GE(elapsed, 0.12);
    EXPECT_LT(elapsed, 5.0);
}

TEST(UncaughtExceptionCounterTest, SeesOnlyExceptionsThrownAfterIt) {
    const common::UncaughtExceptionCounter counter;
    EXPECT_FALSE(counter.IsNewException());
    bool seenDuringUnwinding = false;
    try {
        struct Probe {
            const common::UncaughtExceptionCounter& counter;
            bool& seen;
            // Runs while the int thrown below unwinds. That exception was thrown after the counter
            // was made, so it counts as new.
            ~Probe() { seen = counter.IsNewException(); }
        } probe{counter, seenDuringUnwinding};
        throw 1;
    } catch (int) {
    }
    EXPECT_TRUE(seenDuringUnwinding);
}

}  // namespace

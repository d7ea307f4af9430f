// Timed loops, back-off wait steps and the retrying call.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <limits>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "common/utilities/helpers.h"
#include "helpers_log_capture.h"

namespace {

using namespace std::chrono_literals;
using common::testing::LogCapture;
using common::utilities::helpers::GetCurrentException;
using common::utilities::helpers::GetExceptionMessage;
using common::utilities::helpers::LoopMode;
using common::utilities::helpers::RetryableOperation;
using common::utilities::helpers::RetryingCall;
using common::utilities::helpers::SpinWaitFunc;
using common::utilities::helpers::TimedLoop;
using Clock = std::chrono::steady_clock;
namespace log_level = common::log_level;

// Prefix of every record TimedLoop writes. The tests select captured records by it.
constexpr std::string_view kLoopRecords = "CommonHelpersUtilities.TimedLoop: ";
// Prefix of RetryingCall's records; the record check strips exactly this many characters before
// comparing the rest.
constexpr std::string_view kRetryRecords = "CommonHelpersUtilities.RetryingCall: ";

// --------------------------------------------------------------------------------------------
// TimedLoop: what it returns and how often it evaluates and waits.

struct LoopCase {
    std::string name;
    int trueAtEvaluation;  // 0: never
    LoopMode mode;
    // A zero or negative budget still allows one evaluation and one wait, as the zero and negative
    // rows expect.
    int64_t timeoutMs;
    bool expected;
    // Number of predicate calls; expectedWaits counts calls of the wait step.
    int expectedEvaluations;
    int expectedWaits;
};

class TimedLoopTest : public ::testing::TestWithParam<LoopCase> {};

// The predicate counts its calls and is true only at call number trueAtEvaluation. Because the
// count starts at 1, a row with 0 never becomes true.
TEST_P(TimedLoopTest, ReturnsByModeAndEvaluatesAsOftenAsTheBudgetAllows) {
    const LoopCase& row = GetParam();
    int evaluations = 0;
    int waits = 0;
    // The wait step is given as an explicit std::function so the callable form is used, unlike the
    // duration-period form tested further down.
    const bool result = TimedLoop([&] { return ++evaluations == row.trueAtEvaluation; }, row.mode,
                                  std::chrono::milliseconds(row.timeoutMs), std::function<void()>([&] { ++waits; }));
    EXPECT_EQ(result, row.expected);
    EXPECT_EQ(evaluations, row.expectedEvaluations);
    EXPECT_EQ(waits, row.expectedWaits);
}

// TrueAtThirdEvaluation traces as: evaluation 1 false, wait; 2 false, wait; 3 true, giving 3
// evaluations and 2 waits. The same predicate under WhileFalse reports false, so the mode only
// decides what a true result means. With a zero budget, one evaluation and one wait happen before
// the loop ends.
INSTANTIATE_TEST_SUITE_P(
    Rows, TimedLoopTest,
    ::testing::Values(LoopCase{"TrueAtOnceUntilTrue", 1, LoopMode::UntilTrue, 1000, true, 1, 0},
                      LoopCase{"TrueAtOnceWhileFalse", 1, LoopMode::WhileFalse, 1000, false, 1, 0},
                      LoopCase{"ZeroTimeoutStillEvaluatesAndWaitsOnce", 0, LoopMode::UntilTrue, 0, false, 1, 1},
                      LoopCase{"ZeroTimeoutWhileFalseHeld", 0, LoopMode::WhileFalse, 0, true, 1, 1},
                      LoopCase{"NegativeTimeoutLikeZero", 0, LoopMode::UntilTrue, -50, false, 1, 1},
                      LoopCase{"TrueAtThirdEvaluation", 3, LoopMode::UntilTrue, 60000, true, 3, 2},
                      LoopCase{"BecomesTrueWhileFalseReportsFalse", 3, LoopMode::WhileFalse, 60000, false, 3, 2}),
    [](const auto& info) { return info.param.name; });

// The predicate is never true, so WhileFalse holds for the whole budget and reports true. Equal
// counts of evaluations and waits show the loop stops right after a wait. The 5 s upper bound only
// guards against a hang.
TEST(TimedLoopBudget, EndsOnceTheBudgetIsSpentAndNeverEvaluatesAfterTheLastWait) {
    int evaluations = 0;
    int waits = 0;
    const auto start = Clock::now();
    const bool held =
        TimedLoop([&] { return ++evaluations, false; }, LoopMode::WhileFalse, 200ms, std::function<void()>([&] {
                      ++waits;
                      std::this_thread::sleep_for(10ms);
                  }));
    const auto elapsed = Clock::now() - start;
    EXPECT_TRUE(held);
    EXPECT_GE(elapsed, 200ms);
    EXPECT_LT(elapsed, 5s);
    EXPECT_EQ(evaluations, waits);
    EXPECT_LE(evaluations, 20);  // each iteration takes at least 10 ms
}

// The wait step is empty, so only the predicate's 30 ms sleeps use the 100 ms budget. Evaluations
// start near 0, 30, 60 and 90 ms; the fourth ends near 120 ms, past the budget, so at most 4 run.
TEST(TimedLoopBudget, TimeSpentInThePredicateCountsAgainstTheBudget) {
    int evaluations = 0;
    const auto start = Clock::now();
    const bool result = TimedLoop(
        [&] {
            ++evaluations;
            std::this_thread::sleep_for(30ms);
            return false;
        },
        LoopMode::UntilTrue, 100ms, std::function<void()>([] {}));
    EXPECT_FALSE(result);
    EXPECT_GE(Clock::now() - start, 100ms);
    EXPECT_LE(evaluations, 4);
}

// A 20 ms period within 100 ms allows about five evaluations; the bound of 6 leaves room for
// timing. A zero period polls without pausing, so 50 ms gives far more than 200 evaluations.
TEST(TimedLoopBudget, PeriodFormSleepsBetweenEvaluationsAndZeroPeriodPolls) {
    int sleepingEvaluations = 0;
    TimedLoop([&] { return ++sleepingEvaluations, false; }, LoopMode::UntilTrue, 100ms, 20ms);
    EXPECT_GE(sleepingEvaluations, 1);
    EXPECT_LE(sleepingEvaluations, 6);

    int pollingEvaluations = 0;
    TimedLoop([&] { return ++pollingEvaluations, false; }, LoopMode::UntilTrue, 50ms, 0ms);
    EXPECT_GT(pollingEvaluations, 200);
}

// Converting milliseconds::max() or min() to microseconds overflows int64, so the budget is
// clamped and a trace record names the millisecond value. A clamped max still ends when the
// predicate turns true, and a clamped min acts like a negative budget with one evaluation.
// 9223372036854775 ms times 1000 is 9223372036854775000, which still fits, so that call writes no
// record.
TEST(TimedLoopBudget, ExtremeTimeoutsAreClampedWithATraceRecord) {
    LogCapture::Instance().Clear();
    int evaluations = 0;
    EXPECT_TRUE(TimedLoop([&] { return ++evaluations == 2; }, LoopMode::UntilTrue, std::chrono::milliseconds::max()));
    EXPECT_EQ(evaluations, 2);
    EXPECT_TRUE(LogCapture::Instance().Contains(
        log_level::kTrace, std::string(kLoopRecords) + "microseconds overloading, ms: 9223372036854775807"));

    evaluations = 0;
    EXPECT_FALSE(
        TimedLoop([&] { return ++evaluations, false; }, LoopMode::UntilTrue, std::chrono::milliseconds::min()));
    EXPECT_EQ(evaluations, 1);
    EXPECT_TRUE(LogCapture::Instance().Contains(
        log_level::kTrace, std::string(kLoopRecords) + "microseconds overloading, ms: -9223372036854775808"));

    // Cleared here because the records from the two clamped calls are still captured.
    LogCapture::Instance().Clear();
    TimedLoop([] { return true; }, LoopMode::UntilTrue, 9223372036854775ms);
    EXPECT_TRUE(LogCapture::Instance().RecordsStartingWith(kLoopRecords).empty());
}

// SpinWaitFunc's result fills the wait step. The loop still runs for the whole 50 ms and evaluates
// more than once.
TEST(SpinWaitFunc, ServesAsTheWaitStepOfATimedLoop) {
    const auto start = Clock::now();
    int evaluations = 0;
    EXPECT_FALSE(TimedLoop([&] { return ++evaluations, false; }, LoopMode::UntilTrue, 50ms, SpinWaitFunc()));
    EXPECT_GE(Clock::now() - start, 50ms);
    EXPECT_LT(Clock::now() - start, 5s);
    EXPECT_GT(evaluations, 1);
}

// --------------------------------------------------------------------------------------------
// RetryingCall: results, the operation's record of its last failure, and the log's order.

enum class Outcome { Succeed, Fail, Throw };

struct RetryCase {
    std::string name;
    bool asAction;                  // the attempt throws to fail (action) or returns false (call)
    std::vector<Outcome> outcomes;  // per attempt; the last one repeats
    // Zero and negative counts run nothing and give only the final failure record.
    int attempts;
    // The retry record shows the delay in whole seconds, truncated: 500 reads 0 and 1200 reads 1.
    int64_t delayMs;
    bool expected;
    int expectedRuns;
    // Empty means no exception was captured: lastException is null and ThrowIfFailed does not
    // throw.
    std::string expectedLastError;
    // Records of the retrying call: "E" stands for an exception record (error level, prefixed
    // with the operation's name); every other entry is a full message.
    std::vector<std::string> expectedRecords;
};

class RetryingCallTest : public ::testing::TestWithParam<RetryCase> {};

TEST_P(RetryingCallTest, ReportsAndRecordsEachAttempt) {
    const RetryCase& row = GetParam();
    int runs = 0;
    const auto attempt = [&]() -> bool {
        // The index is clamped to the last outcome so it repeats. runs is raised after the choice,
        // so the thrown text carries the 1-based attempt number ("failure 1" on the first run).
        const Outcome outcome = row.outcomes[std::min<std::size_t>(runs, row.outcomes.size() - 1)];
        ++runs;
        if (outcome == Outcome::Throw) {
            throw std::runtime_error("failure " + std::to_string(runs));
        }
        return outcome == Outcome::Succeed;
    };
    // The action form can report failure only by throwing, so a false result is turned into an
    // exception.
    const auto action = [&] {
        if (!attempt()) {
            throw std::logic_error("an action reports failure only by throwing");
        }
    };
    // The return type of the callable decides which member is filled: the bool lambda sets call
    // and the void lambda sets action. The next two checks confirm that exactly one of them is
    // set.
    RetryableOperation operation = row.asAction ? RetryableOperation("op", action) : RetryableOperation("op", attempt);
    EXPECT_EQ(static_cast<bool>(operation.call), !row.asAction);
    EXPECT_EQ(static_cast<bool>(operation.action), row.asAction);

    // Cleared here so that only this call's records are compared.
    LogCapture::Instance().Clear();
    EXPECT_EQ(RetryingCall(operation, row.attempts, std::chrono::milliseconds(row.delayMs)), row.expected);
    EXPECT_EQ(runs, row.expectedRuns);
    // lastError keeps the text of the last captured exception even after a later success. In
    // CallSucceedsAfterAThrowAndKeepsIt, run 1 throws "failure 1", run 2 succeeds, and the result
    // is true with lastError still "failure 1".
    EXPECT_EQ(operation.lastError, row.expectedLastError);
    EXPECT_EQ(static_cast<bool>(operation.lastException), !row.expectedLastError.empty());
    if (!row.expectedLastError.empty()) {
        EXPECT_EQ(GetExceptionMessage(operation.lastException), row.expectedLastError);
        // The inner catch checks the rethrown message and throws it again, so EXPECT_THROW also
        // sees a std::runtime_error.
        EXPECT_THROW(
            {
                try {
                    operation.ThrowIfFailed();
                } catch (const std::runtime_error& error) {
                    EXPECT_STREQ(error.what(), row.expectedLastError.c_str());
                    throw;
                }
            },
            std::runtime_error);
    } else {
        EXPECT_NO_THROW(operation.ThrowIfFailed());
    }

    // Records are compared in order. An "E" entry is checked only for error level, the "op: "
    // prefix and the "failure " text. Other entries must match exactly, at error level when they
    // start with "Failed" and at info level otherwise.
    const auto records = LogCapture::Instance().RecordsStartingWith(kRetryRecords);
    ASSERT_EQ(records.size(), row.expectedRecords.size());
    for (std::size_t i = 0; i < records.size(); ++i) {
        const std::string message = records[i].text.substr(kRetryRecords.size());
        if (row.expectedRecords[i] == "E") {
            EXPECT_EQ(records[i].level, log_level::kError) << i;
            EXPECT_THAT(message, ::testing::StartsWith("op: ")) << i;
            EXPECT_THAT(message, ::testing::HasSubstr("failure ")) << i;
        } else {
            EXPECT_EQ(message, row.expectedRecords[i]) << i;
            const bool failed = row.expectedRecords[i].starts_with("Failed");
            EXPECT_EQ(records[i].level, failed ? log_level::kError : log_level::kInfo) << i;
        }
    }
}

// Attempt i of n logs "Perform (i/n)", then an error record if it threw, then "Retry (i/n-1)"
// unless it was the last attempt. The call ends with "Completed" or "Failed ... Attempts are
// over". A false return adds no error record, so CallReturnsFalseEveryTime leaves lastError empty.
INSTANTIATE_TEST_SUITE_P(
    Rows, RetryingCallTest,
    ::testing::Values(
        RetryCase{"ActionAlwaysThrows",
                  true,
                  {Outcome::Throw},
                  3,
                  0,
                  false,
                  3,
                  "failure 3",
                  {"Perform (1/3) op...", "E", "Retry (1/2), sleep for 0 sec...", "Perform (2/3) op...", "E",
                   "Retry (2/2), sleep for 0 sec...", "Perform (3/3) op...", "E", "Failed: op. Attempts are over"}},
        RetryCase{"CallReturnsFalseEveryTime",
                  false,
                  {Outcome::Fail},
                  3,
                  0,
                  false,
                  3,
                  "",
                  {"Perform (1/3) op...", "Retry (1/2), sleep for 0 sec...", "Perform (2/3) op...",
                   "Retry (2/2), sleep for 0 sec...", "Perform (3/3) op...", "Failed: op. Attempts are over"}},
        RetryCase{
            "CallSucceedsAfterAThrowAndKeepsIt",
            false,
            {Outcome::Throw, Outcome::Succeed},
            5,
            0,
            true,
            2,
            "failure 1",
            {"Perform (1/5) op...", "E", "Retry (1/4), sleep for 0 sec...", "Perform (2/5) op...", "Completed: op"}},
        RetryCase{"FirstAttemptSucceeds",
                  true,
                  {Outcome::Succeed},
                  1,
                  0,
                  true,
                  1,
                  "",
                  {"Perform (1/1) op...", "Completed: op"}},
        RetryCase{"HalfSecondDelayReadsZeroSeconds",
                  false,
                  {Outcome::Fail, Outcome::Succeed},
                  2,
                  500,
                  true,
                  2,
                  "",
                  {"Perform (1/2) op...", "Retry (1/1), sleep for 0 sec...", "Perform (2/2) op...", "Completed: op"}},
        RetryCase{"DelayInWholeSeconds",
                  false,
                  {Outcome::Fail, Outcome::Succeed},
                  2,
                  1200,
                  true,
                  2,
                  "",
                  {"Perform (1/2) op...", "Retry (1/1), sleep for 1 sec...", "Perform (2/2) op...", "Completed: op"}},
        RetryCase{"ZeroAttemptsIsNoSuccess",
                  false,
                  {Outcome::Succeed},
                  0,
                  0,
                  false,
                  0,
                  "",
                  {"Failed: op. Attempts are over"}},
        RetryCase{"NegativeAttemptsIsNoSuccess",
                  true,
                  {Outcome::Succeed},
                  -2,
                  0,
                  false,
                  0,
                  "",
                  {"Failed: op. Attempts are over"}}),
    [](const auto& info) { return info.param.name; });

// Success comes on the third run, so two 150 ms sleeps lie between the attempts, at least 300 ms
// in all.
TEST(RetryingCall, SleepsTheDelayBetweenAttempts) {
    int runs = 0;
    RetryableOperation operation("slow", [&] { return ++runs == 3; });
    const auto start = Clock::now();
    EXPECT_TRUE(RetryingCall(operation, 3, 150ms));
    EXPECT_GE(Clock::now() - start, 300ms);
}

// An empty std::function sets neither member. Each attempt then fails without an exception, so
// lastError stays empty.
TEST(RetryingCall, OperationWithoutAttemptFailsEveryAttempt) {
    RetryableOperation operation("empty", std::function<bool()>());
    EXPECT_FALSE(RetryingCall(operation, 2, 0ms));
    EXPECT_TRUE(operation.lastError.empty());
}

// An int is not a std::exception, so it leaves RetryingCall at the first run with no retry.
TEST(RetryingCall, ExceptionsOfOtherTypesLeaveTheCall) {
    int runs = 0;
    RetryableOperation operation("odd", [&] {
        ++runs;
        throw 42;
    });
    EXPECT_THROW(RetryingCall(operation, 3, 0ms), int);
    EXPECT_EQ(runs, 1);
}

// Captured inside the catch, the active exception gives its what() text. A null pointer gives an
// empty string. A type outside std::exception is rethrown as it is.
TEST(GetExceptionMessage, GivesTheTextOfStandardExceptionsAndPassesOthersThrough) {
    boost::exception_ptr captured;
    try {
        throw std::invalid_argument("bad argument");
    } catch (...) {
        captured = GetCurrentException();
    }
    EXPECT_EQ(GetExceptionMessage(captured), "bad argument");
    EXPECT_EQ(GetExceptionMessage(boost::exception_ptr()), "");
    struct NotStandard {};
    EXPECT_THROW(GetExceptionMessage(boost::copy_exception(NotStandard{})), NotStandard);
}

}  // namespace

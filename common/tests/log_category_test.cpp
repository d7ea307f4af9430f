/*
 * Tests LogCategory and the record-writing helpers against a real log system. Each fixture test
 * starts the shared LogSystem at info level, writing to a file in a temporary directory, and shuts
 * it down afterwards. Together the tests cover how a category names its logger and creates it
 * lazily, level filtering before the arguments are evaluated, and how WriteCurrentException turns
 * the exception in flight into a record with the build directory cut from its paths. They also
 * check GetCurrentException, the text of COMMON_ASSERT, and what happens to calls made with no log
 * system.
 */
#include "common/logger.h"

#include <functional>
#include <regex>
#include <stdexcept>
#include <string>

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <spdlog/spdlog.h>
#include <boost/assert/source_location.hpp>
#include <boost/exception/info.hpp>
#include <boost/throw_exception.hpp>

#include "common/error.h"
#include "common/string.h"
#include "temp_directory.h"

namespace {

using common::LogSystem;
using common::testing::ReadFile;
using common::testing::TempDirectory;
using ::testing::HasSubstr;
using ::testing::Not;
namespace log_level = common::log_level;

// A category at namespace scope that several tests share; by the naming rule checked below, its
// logger is Default.Converters.
const common::LogCategory kConvertersLog("Converters");

class LogCategoryTest : public ::testing::Test {
protected:
    void SetUp() override {
        logSystem_ = LogSystem::Instance();
        // Info level is what makes the debug record in MessageIsNotFormattedBelowTheLevel a no-op.
        logSystem_->Init(log_level::kInfo, logPath_);
    }
    // Shutting down after each test lets the next test's SetUp initialise the shared system again,
    // because a second Init on a live system is refused.
    void TearDown() override { logSystem_->Shutdown(); }

    std::string LogText() {
        // Records may still be buffered, so the logger is flushed before the file is read.
        logSystem_->Flush();
        return ReadFile(logPath_);
    }

    TempDirectory directory_;
    // This relies on directory_ being declared first, because members are initialised in
    // declaration order.
    std::string logPath_ = directory_.File("velmora.log");
    std::shared_ptr<LogSystem> logSystem_;
};

TEST_F(LogCategoryTest, CategoryNamesItsLoggerAfterStreamAndName) {
    const common::LogCategory category("BackupClient");
    EXPECT_EQ(category.LoggerName(), "Default.BackupClient");
    EXPECT_EQ(category.StreamName(), "Default");
    // Only a name is stored at construction; the spdlog logger is created when the first record is
    // written through the category.
    EXPECT_FALSE(spdlog::get("Default.BackupClient")) << "constructing a category creates no logger";
    COMMON_LOG_INFO(category, "first record");
    EXPECT_TRUE(spdlog::get("Default.BackupClient")) << "the first record creates it";
}

TEST_F(LogCategoryTest, DropFlagRemovesTheLoggerWithTheCategory) {
    {
        // The third argument decides whether the category's logger is dropped from spdlog's
        // registry when the category is destroyed.
        const common::LogCategory category("Temporary", "Default", true);
        COMMON_LOG_INFO(category, "x");
        EXPECT_TRUE(spdlog::get("Default.Temporary"));
    }
    EXPECT_FALSE(spdlog::get("Default.Temporary"));
    {
        const common::LogCategory category("Kept", "Default", false);
        COMMON_LOG_INFO(category, "x");
    }
    EXPECT_TRUE(spdlog::get("Default.Kept"));
}

TEST_F(LogCategoryTest, ShouldLogComparesWithTheGlobalLevel) {
    const struct {
        int level;
        bool expected;
    } cases[] = {{0, false}, {1, false}, {2, true}, {3, true}, {4, true}, {5, true}, {-1, false}};
    for (const auto& c : cases) {
        // ShouldLog takes no category: under the fixture's info level the table expects levels 2
        // to 5 to pass and 0, 1 and -1 to fail.
        EXPECT_EQ(common::ShouldLog(c.level), c.expected) << c.level;
    }
    logSystem_->SetLevel(log_level::kOff);
    // kOff suppresses even critical records.
    EXPECT_FALSE(common::ShouldLog(log_level::kCritical));
}

TEST_F(LogCategoryTest, MessageIsNotFormattedBelowTheLevel) {
    int evaluated = 0;
    const auto expensive = [&] {
        ++evaluated;
        return std::string("value");
    };
    // The counter stays at zero only if the macro checks the level before it evaluates its format
    // arguments.
    COMMON_LOG_DEBUG(kConvertersLog, "{}", expensive());
    EXPECT_EQ(evaluated, 0);
    COMMON_LOG_INFO(kConvertersLog, "{}", expensive());
    EXPECT_EQ(evaluated, 1);
}

// Ways an exception can arrive at WriteCurrentException, and what its record must show.
struct ExceptionCase {
    const char* name;
    std::function<void()> thrower;
    // warning is true when the throw location lies outside the build directory, so the path cannot
    // be shortened.
    bool warning;                    // the "(Warning: build directory was not cut ...)" line
    std::vector<std::string> shows;  // parts of the body
};

// Lets gtest print a case by its name rather than by its bytes when a parameter appears in a
// failure message.
void PrintTo(const ExceptionCase& c, std::ostream* os) { *os << c.name; }

class WriteCurrentExceptionTest : public LogCategoryTest,
                                  public ::testing::WithParamInterface<std::tuple<ExceptionCase, std::string>> {};

const char* const kRecordedFunction = "Recorder";

void RecordCurrentException(std::string_view prefix) {
    // The fixed function name makes every record from here begin with Converters.Recorder: after
    // the level.
    common::LogContext context(kConvertersLog, common::SourceLocation{1, "x.cpp", kRecordedFunction});
    context.WriteCurrentException(log_level::kError, prefix);
}

TEST_P(WriteCurrentExceptionTest, WritesTheDiagnosticTextWithTheBuildDirectoryCut) {
    const auto& [c, prefix] = GetParam();
    try {
        c.thrower();
        FAIL() << "the case threw nothing";
    } catch (...) {
        RecordCurrentException(prefix);
    }
    const std::string text = LogText();
    // Without a prefix, the record start is found through the padded error level tag; with one,
    // the prefix follows the category and function directly, as in Converters.Recorder: Failed to
    // convert: .
    const std::string recordStart = prefix.empty() ? "[error   ]" : "Converters.Recorder: " + prefix + ": ";
    EXPECT_THAT(text, HasSubstr(recordStart));
    EXPECT_THAT(text, HasSubstr("Converters.Recorder: "));
    for (const auto& part : c.shows) {
        EXPECT_THAT(text, HasSubstr(part));
    }
    const std::string root = logSystem_->BuildDirectories().at(0);
    if (c.warning) {
        EXPECT_THAT(text, HasSubstr("\n(Warning: build directory was not cut. Build dirs: " + root + ")\n"));
    } else {
        EXPECT_THAT(text, Not(HasSubstr("Warning: build directory")));
        // A path that still begins with the root followed by common/ would mean the build
        // directory was not cut from the location.
        EXPECT_THAT(text, Not(HasSubstr(root + "common/")));
    }
    if (prefix.empty()) {
        // An empty prefix must not leave an empty segment followed by a colon.
        EXPECT_THAT(text, Not(HasSubstr("Converters.Recorder: : ")));
    }
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, WriteCurrentExceptionTest,
    ::testing::Combine(
        ::testing::Values(
            ExceptionCase{"ThrownInTheLibrary",
                          [] { common::string::Replace("text", "", "x"); },
                          false,
                          {"common/src/string.cpp(", "): Throw in function Replace\n",
                           "Dynamic exception type: boost::wrapexcept<std::runtime_error>\n",
                           "std::exception::what: 'oldValue' cannot be empty\n"}},
            ExceptionCase{"PlainStandardException",
                          [] { throw std::logic_error("plain failure"); },
                          false,
                          {"common/src/logger/log_category.cpp(", "): Throw in function GetCurrentException\n",
                           "std::exception::what: plain failure\n"}},
            ExceptionCase{"LocationOutsideTheTree",
                          [] {
                              // A location outside the source tree cannot be shortened, so the
                              // record keeps the full path and adds the warning line.
                              boost::throw_exception(std::runtime_error("elsewhere"),
                                                     boost::source_location("/opt/build/other.cpp", 7, "Other"));
                          },
                          true,
                          {"/opt/build/other.cpp(7): Throw in function Other\n", "std::exception::what: elsewhere"}},
            ExceptionCase{"FrameworkHeader",
                          [] {
                              // This header path is also outside the source tree, yet the case
                              // expects no warning line.
                              boost::throw_exception(std::runtime_error("framework"),
                                                     boost::source_location("/opt/build/kcx/include/kcx/a.h", 9, "F"));
                          },
                          false,
                          {"/opt/build/kcx/include/kcx/a.h(9): Throw in function F\n"}},
            ExceptionCase{
                "NoThrowLocation",
                [] { throw boost::enable_error_info(std::runtime_error("nowhere")); },
                false,
                {"Throw location unknown (consider using BOOST_THROW_EXCEPTION)\n", "std::exception::what: nowhere"}}),
        ::testing::Values(std::string(), std::string("Failed to convert"))),
    [](const auto& info) {
        // Builds test names such as ThrownInTheLibraryPrefix from the case name and whether the
        // prefix is empty.
        return std::string(std::get<0>(info.param).name) + (std::get<1>(info.param).empty() ? "NoPrefix" : "Prefix");
    });

TEST_F(LogCategoryTest, WriteCurrentExceptionOutsideAHandlerThrows) {
    try {
        // No exception is in flight here, so WriteCurrentException has nothing to record and
        // throws.
        RecordCurrentException("");
        FAIL() << "no exception";
    } catch (const std::runtime_error& error) {
        EXPECT_STREQ(error.what(),
                     "Cannot get operation failure details. Please contact the technical support team for assistance.");
    }
    // A record written after the throw must still appear, so the failed call did not leave the
    // category's logging blocked.
    COMMON_LOG_INFO(kConvertersLog, "the lock was released");
    EXPECT_THAT(LogText(), HasSubstr("the lock was released"));
}

TEST_F(LogCategoryTest, ForeignExceptionTypesLeaveUnchanged) {
    try {
        try {
            throw 42;
        } catch (...) {
            // An exception that is not derived from std::exception comes back out of
            // WriteCurrentException as the same int.
            RecordCurrentException("prefix");
        }
        FAIL() << "no exception";
    } catch (int value) {
        EXPECT_EQ(value, 42);
    }
    COMMON_LOG_INFO(kConvertersLog, "the lock was released");
    EXPECT_THAT(LogText(), HasSubstr("the lock was released"));
}

TEST_F(LogCategoryTest, ExceptionRecordsAreDroppedWithoutALogSystem) {
    logSystem_->Shutdown();
    try {
        throw std::runtime_error("lost");
    } catch (...) {
        // After Shutdown, the record is dropped without a throw and nothing reaches the file.
        EXPECT_NO_THROW(RecordCurrentException("prefix"));
    }
    EXPECT_THAT(ReadFile(logPath_), Not(HasSubstr("lost")));
}

TEST(GetCurrentExceptionTest, StandardExceptionBecomesARuntimeErrorWithALocation) {
    boost::exception_ptr captured;
    try {
        throw std::out_of_range("index 7");
    } catch (...) {
        // out_of_range is converted to a runtime_error that keeps the message and records
        // GetCurrentException as the throw function, along with a line.
        captured = common::utilities::helpers::GetCurrentException();
    }
    ASSERT_TRUE(captured);
    try {
        boost::rethrow_exception(captured);
    } catch (const std::runtime_error& error) {
        EXPECT_STREQ(error.what(), "index 7");
        const auto* function = boost::get_error_info<boost::throw_function>(error);
        ASSERT_NE(function, nullptr);
        EXPECT_STREQ(*function, "GetCurrentException");
        EXPECT_NE(boost::get_error_info<boost::throw_line>(error), nullptr);
    } catch (...) {
        FAIL() << "not a runtime error";
    }
}

TEST(GetCurrentExceptionTest, BoostExceptionKeepsItsTypeAndInformation) {
    boost::exception_ptr captured;
    try {
        // COMMON_THROW records the enclosing function, which for a gtest body is TestBody.
        COMMON_THROW("library failure {}", 1);
    } catch (...) {
        captured = common::utilities::helpers::GetCurrentException();
    }
    try {
        boost::rethrow_exception(captured);
    } catch (const std::runtime_error& error) {
        EXPECT_STREQ(error.what(), "library failure 1");
        EXPECT_STREQ(*boost::get_error_info<boost::throw_function>(error), "TestBody");
    }
    // Called outside a handler, GetCurrentException throws instead of returning an empty pointer.
    EXPECT_THROW(common::utilities::helpers::GetCurrentException(), std::runtime_error);
}

TEST(LogCallTest, AssertionTextNamesConditionMessageAndLocation) {
    const int value = 5;
    try {
        // The message is formatted with its arguments and followed by the condition text, the
        // function, the file and line, and a closing sentence.
        COMMON_ASSERT(value < 3, "Bad value: {}", value);
        FAIL() << "no exception";
    } catch (const std::runtime_error& error) {
        EXPECT_THAT(error.what(), ::testing::MatchesRegex("Failed to assert value < 3: Bad value: 5 \\(TestBody at "
                                                          ".*log_category_test\\.cpp:[0-9]+\\)\\. Internal error\\."));
    }
    EXPECT_NO_THROW(COMMON_ASSERT(value > 3, "never"));
}

TEST(LogCallTest, CallsBeforeAnyLogSystemAreDropped) {
    // This test has no fixture, so it depends on earlier tests having shut their log systems down.
    EXPECT_FALSE(LogSystem::Registered());
    EXPECT_NO_THROW(COMMON_LOG_ERROR(kConvertersLog, "nobody listens {}", 1));
    // The thread id written in records is positive even when no log system exists.
    EXPECT_GT(common::GetCurrentThreadId(), 0);
}

}  // namespace

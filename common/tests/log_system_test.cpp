/*
 * Tests LogSystem from start-up to teardown by writing real records and reading the files back.
 * The fixture does not start the system itself: Start initialises the shared instance at a chosen
 * level, and TearDown shuts it down only if a test started it, so tests can also drive their own
 * instance. The cases check the exact line layout, level padding and filtering, literal braces,
 * stream headers, rotation, validation of settings, and the writability probe run before a new
 * file is used. They also cover the lifecycle of Init, Shutdown, guards and replaced or ended
 * streams, including logging from many threads while the system goes away.
 */
#include "common/logger.h"

#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <regex>
#include <set>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <spdlog/spdlog.h>

#include "common/io/file.h"
#include "temp_directory.h"

namespace {

using common::LogStreamConfig;
using common::LogSystem;
using common::testing::ReadFile;
using common::testing::ReadLines;
using common::testing::TempDirectory;
namespace log_level = common::log_level;

const common::LogCategory kMainLog("Main");
const common::LogCategory kServiceLog("Service");

// date, time, milliseconds, level in 8 columns, pid, [kernel thread id], text
const std::regex kLine(R"(^(\d{4}-\d\d-\d\d) (\d\d:\d\d:\d\d)\.(\d{3}) \[(.{8})\] (\d+) \[(\d+)\] (.*)$)");

class LogSystemTest : public ::testing::Test {
protected:
    void TearDown() override {
        if (logSystem_) {
            logSystem_->Shutdown();
        }
    }

    // Returns the instance so that a test can hand it straight to a LogSystemGuard.
    std::shared_ptr<LogSystem> Start(int level = log_level::kInfo) {
        logSystem_ = LogSystem::Instance();
        logSystem_->Init(level, logPath_);
        return logSystem_;
    }

    std::vector<std::string> LogLines() {
        // Tests that never call Start have no system to flush and read the file as it stands.
        if (logSystem_) {
            logSystem_->Flush();
        }
        return ReadLines(logPath_);
    }

    TempDirectory directory_;
    std::string logPath_ = directory_.File("velmora.log");
    std::shared_ptr<LogSystem> logSystem_;
};

void WriteOneRecord(int level, std::string_view message) {
    // Because the source location is taken inside this helper, records written through it show
    // WriteOneRecord as their function.
    common::LogContext context(kMainLog, COMMON_SOURCE_LOCATION());
    context.Write(level, message);
}

TEST_F(LogSystemTest, LineFollowsThePatternExactly) {
    Start();
    int64_t writerThread = 0;
    // The record is written from a second thread because on Linux the main thread's kernel id
    // equals the process id, which would let a wrong id pass.
    std::thread writer([&] {
        writerThread = common::GetCurrentThreadId();
        COMMON_LOG_INFO(kMainLog, "Creating service {}", 42);
    });
    writer.join();

    const auto lines = LogLines();
    ASSERT_EQ(lines.size(), 1u);
    std::smatch match;
    ASSERT_TRUE(std::regex_match(lines[0], match, kLine)) << lines[0];
    EXPECT_EQ(match[4].str(), "info    ");
    EXPECT_EQ(match[5].str(), std::to_string(::getpid()));
    EXPECT_EQ(match[6].str(), std::to_string(writerThread));
    EXPECT_NE(writerThread, static_cast<int64_t>(::getpid())) << "the id must be the writing thread's own";
    // Inside a lambda, the recorded function name is operator().
    EXPECT_EQ(match[7].str(), "Main.operator(): Creating service 42");

    // Local time of writing, to the second.
    char now[32];
    const std::time_t t = std::time(nullptr);
    std::tm local{};
    ::localtime_r(&t, &local);
    std::strftime(now, sizeof(now), "%Y-%m-%d", &local);
    // Only the date group is compared with the local date.
    EXPECT_EQ(match[1].str(), now);
}

TEST_F(LogSystemTest, LevelsArePaddedAndFilteredByTheGlobalLevel) {
    Start(log_level::kInfo);
    const struct {
        int level;
        const char* shown;  // null: dropped at level info
    } cases[] = {
        {log_level::kTrace, nullptr},      {log_level::kDebug, nullptr},    {log_level::kInfo, "info    "},
        {log_level::kWarning, "warning "}, {log_level::kError, "error   "}, {log_level::kCritical, "critical"},
    };
    for (const auto& c : cases) {
        // Writes one record at each level, from trace to critical; only those at info or above are
        // expected in the file, in the same order.
        WriteOneRecord(c.level, "level " + std::to_string(c.level));
    }
    std::vector<std::string> expected;
    for (const auto& c : cases) {
        if (c.shown != nullptr) {
            expected.push_back(std::string(c.shown) + "|Main.WriteOneRecord: level " + std::to_string(c.level));
        }
    }
    std::vector<std::string> actual;
    for (const auto& line : LogLines()) {
        std::smatch match;
        ASSERT_TRUE(std::regex_match(line, match, kLine)) << line;
        actual.push_back(match[4].str() + "|" + match[7].str());
    }
    EXPECT_EQ(actual, expected);

    // The level is global, so the static GetLevel reports the change made through the instance.
    logSystem_->SetLevel(log_level::kTrace);
    EXPECT_EQ(LogSystem::GetLevel(), log_level::kTrace);
    WriteOneRecord(log_level::kTrace, "now shown");
    EXPECT_THAT(LogLines().back(),
                ::testing::EndsWith("[trace   ] " + std::to_string(::getpid()) + " [" +
                                    std::to_string(common::GetCurrentThreadId()) + "] Main.WriteOneRecord: now shown"));
}

TEST_F(LogSystemTest, BracesInMessagesAreWrittenAsTheyAre) {
    Start();
    COMMON_LOG_INFO(kMainLog, "{}", "a {} b {0} c {:>3}");
    // Write takes the message as it is, so even an unbalanced brace is written without formatting.
    WriteOneRecord(log_level::kInfo, "{} raw {");
    const auto lines = LogLines();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_THAT(lines[0], ::testing::EndsWith("Main.TestBody: a {} b {0} c {:>3}"));
    EXPECT_THAT(lines[1], ::testing::EndsWith("Main.WriteOneRecord: {} raw {"));
}

TEST_F(LogSystemTest, HeaderIsTheFirstRecordFollowedByAnEmptyLine) {
    Start();
    const std::string rule(108, '-');
    const std::string header = "Log header. Starting log:\n" + rule +
                               "\nApplication              : /usr/bin/velmora\n"
                               "Management Agent version : 1.0.0\n"
                               "Backup API version       : 0.1.0\n"
                               "KCX version              : 0.1.0\n" +
                               rule + "\n";
    LogStreamConfig config;
    config.filePath = logPath_;
    config.header = header;
    // Removes the file that Start created, so the header begins a fresh file.
    std::filesystem::remove(logPath_);
    logSystem_->InitStream(config);
    COMMON_LOG_INFO(kServiceLog, "after the header");

    const auto lines = LogLines();
    // Nine lines: only the first of the seven header lines gets the timestamp and level prefix,
    // then the header's closing newline leaves an empty line, then comes the record.
    ASSERT_EQ(lines.size(), 9u);
    std::smatch match;
    ASSERT_TRUE(std::regex_match(lines[0], match, kLine)) << lines[0];
    EXPECT_EQ(match[4].str(), "info    ");
    EXPECT_EQ(match[7].str(), "Log header. Starting log:");
    EXPECT_EQ(lines[1], rule);
    EXPECT_EQ(lines[2], "Application              : /usr/bin/velmora");
    EXPECT_EQ(lines[5], "KCX version              : 0.1.0");
    EXPECT_EQ(lines[6], rule);
    EXPECT_EQ(lines[7], "");
    ASSERT_TRUE(std::regex_match(lines[8], match, kLine)) << lines[8];
    EXPECT_EQ(match[7].str(), "Service.TestBody: after the header");
}

TEST_F(LogSystemTest, EmptyHeaderWritesNothing) {
    Start();
    LogStreamConfig config;
    config.filePath = directory_.File("other.log");
    config.streamName = "Other";
    // A stream with no header writes nothing at all, and its own name keeps it from replacing the
    // Default stream.
    logSystem_->InitStream(config);
    EXPECT_EQ(ReadFile(config.filePath), "");
}

TEST_F(LogSystemTest, RotationKeepsExactlyFileCountFiles) {
    Start();
    LogStreamConfig config;
    config.filePath = logPath_;
    config.maxFileSizeMb = 1;
    // The count includes the current file, so 3 means the current file plus two rotated ones, and
    // older files are deleted.
    config.fileCount = 3;
    logSystem_->InitStream(config);

    const std::string payload(1000, 'x');
    // Each record is about a thousand bytes plus its prefix, so 5,000 records make roughly 5 MB,
    // which is several rotations at a 1 MB limit.
    for (int i = 0; i < 5'000; ++i) {  // about 5 MB: several rotations
        COMMON_LOG_INFO(kMainLog, "{} {}", i, payload);
    }
    logSystem_->Flush();

    std::set<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(directory_.Path())) {
        names.insert(entry.path().filename().string());
        EXPECT_LE(entry.file_size(), 1'048'576u) << entry.path();
        if (entry.path() != logPath_) {
            // Rotation happens between whole records, so a rotated file must stop less than one
            // record short of 1,048,576 bytes.
            EXPECT_GT(entry.file_size(), 1'040'000u) << "a rotated file should be full: " << entry.path();
        }
    }
    // The rotation index goes before the extension rather than after it.
    EXPECT_EQ(names, (std::set<std::string>{"velmora.log", "velmora.1.log", "velmora.2.log"}));
    // The newest records are in the current file, the older ones in the rotated files.
    EXPECT_THAT(ReadLines(logPath_).back(), ::testing::HasSubstr("Main.TestBody: 4999 x"));
    const auto rotated = ReadLines(directory_.File("velmora.1.log"));
    for (const auto& line : rotated) {
        // Each line in a rotated file must match the full pattern, which shows that no record was
        // split between files.
        ASSERT_TRUE(std::regex_match(line, kLine)) << "a rotated file holds a partial line";
    }
}

TEST_F(LogSystemTest, FileSizeOutsideOneTo2048MbIsRefused) {
    Start();
    for (const uint32_t size : {0u, 2049u, 100000u}) {
        LogStreamConfig config;
        config.filePath = directory_.File("refused-" + std::to_string(size) + ".log");
        config.maxFileSizeMb = size;
        try {
            logSystem_->InitStream(config);
            FAIL() << "accepted " << size;
        } catch (const std::runtime_error& error) {
            EXPECT_STREQ(error.what(),
                         "Failed to configure the log file size. The file size must be between 1 MB and 2048 MB.");
        }
        // A refused size is rejected before any file is opened.
        EXPECT_FALSE(std::filesystem::exists(config.filePath));
    }
    for (const uint32_t size : {1u, 2048u}) {
        LogStreamConfig config;
        config.filePath = directory_.File("accepted-" + std::to_string(size) + ".log");
        config.maxFileSizeMb = size;
        // Each accepted stream gets its own name so it does not replace the Default stream used by
        // the check below.
        config.streamName = "Accepted" + std::to_string(size);
        EXPECT_NO_THROW(logSystem_->InitStream(config)) << size;
    }
    // The refused settings left the default stream alone.
    COMMON_LOG_INFO(kMainLog, "still here");
    EXPECT_THAT(LogLines().back(), ::testing::EndsWith("Main.TestBody: still here"));
}

TEST_F(LogSystemTest, FileCountOutsideTheSinksRangeIsRefused) {
    Start();
    for (const uint32_t count : {0u, 200002u}) {
        LogStreamConfig config;
        config.filePath = directory_.File("count.log");
        config.fileCount = count;
        try {
            logSystem_->InitStream(config);
            FAIL() << "accepted " << count;
        } catch (const spdlog::spdlog_ex& error) {
            EXPECT_STREQ(error.what(), "rotating sink constructor: max_files arg cannot exceed 200000");
        }
    }
    LogStreamConfig config;
    config.filePath = directory_.File("count.log");
    // Since the count includes the current file, 200001 is the largest value that stays within the
    // sink's limit of 200000 rotated files.
    config.fileCount = 200001;
    EXPECT_NO_THROW(logSystem_->InitStream(config));
}

TEST_F(LogSystemTest, UnwritableDirectoryIsRefusedBeforeAnythingChanges) {
    Start();
    const std::string missing = directory_.File("no-such-dir/velmora.log");
    // Both a missing directory and an empty path fail the writability probe with the same message
    // shape.
    for (const std::string& path : {missing, std::string()}) {
        try {
            logSystem_->InitStream(path, "Default");
            FAIL() << "accepted '" << path << "'";
        } catch (const std::runtime_error& error) {
            EXPECT_EQ(std::string(error.what()), "Failed to create a new log file " + path + ".");
        }
    }
    // The probe creates no directories and leaves no probe file behind.
    EXPECT_FALSE(std::filesystem::exists(directory_.File("no-such-dir")));
    COMMON_LOG_INFO(kMainLog, "default stream unchanged");
    EXPECT_THAT(LogLines().back(), ::testing::EndsWith("default stream unchanged"));
    EXPECT_FALSE(std::filesystem::exists(directory_.File("__test_txt_file__.txt")));
}

TEST_F(LogSystemTest, WritabilityTestDoesNotWriteThroughAPlantedLink) {
    const std::string victim = directory_.File("victim.txt");
    std::filesystem::create_directory(directory_.File("logs"));
    common::io::file::WriteAllText(victim, "precious");
    // A symbolic link is planted under the name the writability probe uses.
    std::filesystem::create_symlink(victim, directory_.File("logs/__test_txt_file__.txt"));
    Start();
    logSystem_->InitStream(directory_.File("logs/velmora.log"), "Default");
    EXPECT_EQ(ReadFile(victim), "precious");
    // The link is gone afterwards, and the linked file still holds its old text, so the probe
    // replaced the link instead of writing through it.
    EXPECT_FALSE(
        std::filesystem::exists(std::filesystem::symlink_status(directory_.File("logs/__test_txt_file__.txt"))));
}

TEST_F(LogSystemTest, BareFileNameIsTestedInTheWorkingDirectory) {
    const std::string previous = std::filesystem::current_path().string();
    // A bare file name has no directory part, so the probe runs in the working directory; the test
    // switches there and restores it before checking.
    std::filesystem::current_path(directory_.Path());
    logSystem_ = LogSystem::Instance();
    logSystem_->Init(log_level::kInfo, "bare.log");
    COMMON_LOG_INFO(kMainLog, "in the working directory");
    logSystem_->Flush();
    std::filesystem::current_path(previous);
    EXPECT_THAT(ReadFile(directory_.File("bare.log")), ::testing::HasSubstr("in the working directory"));
    EXPECT_FALSE(std::filesystem::exists(directory_.File("__test_txt_file__.txt")));
}

TEST_F(LogSystemTest, SecondInitIsRefusedAndChangesNothing) {
    Start(log_level::kWarning);
    try {
        // Init on an initialised system throws and leaves the level and the registration as they
        // were.
        logSystem_->Init(log_level::kTrace);
        FAIL() << "no exception";
    } catch (const std::runtime_error& error) {
        EXPECT_STREQ(error.what(), "Failed to initialize the log system. The log system is already initialized.");
    }
    EXPECT_EQ(LogSystem::GetLevel(), log_level::kWarning);
    EXPECT_TRUE(logSystem_->IsInitialized());
    EXPECT_EQ(LogSystem::Instance(), logSystem_) << "Instance returns the registered log system";
}

TEST_F(LogSystemTest, RecordsBeforeInitAndAfterShutdownAreDropped) {
    auto logSystem = LogSystem::Instance();
    // Before Init, each Instance call creates a new, unregistered object.
    EXPECT_NE(LogSystem::Instance(), logSystem) << "two unregistered log systems";
    logSystem->InitStream(logPath_, "Default");
    // A stream can be set up before Init, but records written before Init are dropped.
    EXPECT_NO_THROW(COMMON_LOG_ERROR(kMainLog, "before init"));
    logSystem->Init(log_level::kInfo);
    COMMON_LOG_INFO(kMainLog, "while initialised");
    logSystem->Shutdown();
    EXPECT_NO_THROW(COMMON_LOG_ERROR(kMainLog, "after shutdown"));

    const auto lines = ReadLines(logPath_);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_THAT(lines[0], ::testing::EndsWith("Main.TestBody: while initialised"));

    // Shut down for good: everything is a no-op.
    EXPECT_NO_THROW(logSystem->Init(log_level::kTrace, directory_.File("again.log")));
    EXPECT_NO_THROW(logSystem->SetLevel(log_level::kTrace));
    EXPECT_NO_THROW(logSystem->Shutdown());
    EXPECT_FALSE(logSystem->IsInitialized());
    EXPECT_FALSE(std::filesystem::exists(directory_.File("again.log")));
    // The writability test still runs.
    EXPECT_THROW(logSystem->InitStream(directory_.File("missing/x.log"), "Default"), std::runtime_error);

    // Instance then creates a new object instead of returning the shut-down one.
    auto fresh = LogSystem::Instance();
    EXPECT_NE(fresh, logSystem);
    EXPECT_FALSE(fresh->IsInitialized());
}

TEST_F(LogSystemTest, ReplacedStreamKeepsEarlierLoggersOnTheOldSink) {
    Start();
    // A logger is bound to the stream's sink when it is created, so Default.Main keeps writing to
    // the first file after the stream is replaced.
    COMMON_LOG_INFO(kMainLog, "first");  // creates Default.Main on the first sink
    const std::string secondPath = directory_.File("second.log");
    logSystem_->InitStream(secondPath, "Default");
    COMMON_LOG_INFO(kMainLog, "main again");
    COMMON_LOG_INFO(kServiceLog, "service");
    logSystem_->Flush();
    // Default.Main still writes to the first file, so it is flushed directly before that file is
    // read.
    spdlog::get("Default.Main")->flush();

    const auto first = ReadFile(logPath_);
    const auto second = ReadFile(secondPath);
    EXPECT_THAT(first, ::testing::HasSubstr("Main.TestBody: first"));
    EXPECT_THAT(first, ::testing::HasSubstr("Main.TestBody: main again"));
    EXPECT_THAT(second, ::testing::HasSubstr("Service.TestBody: service"));
    EXPECT_THAT(second, ::testing::Not(::testing::HasSubstr("Main.")));
}

TEST_F(LogSystemTest, TermStreamDropsTheStreamAndItsLoggers) {
    Start();
    COMMON_LOG_INFO(kMainLog, "on the stream");
    ASSERT_TRUE(spdlog::get("Default.Main"));
    try {
        // An unknown stream name reaches a map lookup that throws out_of_range.
        logSystem_->TermStream("Unknown");
        FAIL() << "no exception";
    } catch (const std::out_of_range& error) {
        EXPECT_STREQ(error.what(), "map::at");
    }
    logSystem_->TermStream("Default");
    // Ending a stream drops its loggers from spdlog's registry, but what they wrote stays in the
    // file.
    EXPECT_FALSE(spdlog::get("Default.Main"));
    EXPECT_THAT(ReadFile(logPath_), ::testing::HasSubstr("on the stream"));

    ::testing::internal::CaptureStdout();
    // With the Default stream gone, records go to standard output through spdlog's default logger,
    // in the same line layout.
    COMMON_LOG_INFO(kMainLog, "to standard output");
    spdlog::default_logger()->flush();
    const std::string output = ::testing::internal::GetCapturedStdout();
    // The captured output ends with a newline, which is cut before the whole-line match.
    EXPECT_TRUE(std::regex_match(output.substr(0, output.size() - 1), kLine)) << output;
    EXPECT_THAT(output, ::testing::EndsWith("Main.TestBody: to standard output\n"));
    EXPECT_THAT(ReadFile(logPath_), ::testing::Not(::testing::HasSubstr("to standard output")));
}

TEST_F(LogSystemTest, BuildDirectoryIsTheSourceRoot) {
    Start();
    const auto directories = logSystem_->BuildDirectories();
    ASSERT_EQ(directories.size(), 1u);
    const char* sourceDir = std::getenv("VELMORA_SOURCE_DIR");
    if (sourceDir != nullptr) {
        // When the source directory is given in the environment, the single build directory is
        // that path with a trailing slash.
        EXPECT_EQ(std::filesystem::path(directories[0]), std::filesystem::path(std::string(sourceDir) + "/"));
    }
    EXPECT_TRUE(std::filesystem::exists(std::filesystem::path(directories[0]) / "common/src/logger/log_system.cpp"));
}

TEST_F(LogSystemTest, GuardShutsTheLogSystemDown) {
    {
        common::LogSystemGuard guard(Start());
        COMMON_LOG_INFO(kMainLog, "inside");
    }
    // When the guard leaves scope it shuts the system down and unregisters it, so the record
    // written afterwards is lost.
    EXPECT_FALSE(logSystem_->IsInitialized());
    EXPECT_FALSE(LogSystem::Registered());
    COMMON_LOG_INFO(kMainLog, "outside");
    const auto lines = ReadLines(logPath_);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_THAT(lines[0], ::testing::EndsWith("inside"));
}

TEST_F(LogSystemTest, ShutdownWhileThreadsLogNeitherCrashesNorDeadlocks) {
    Start();
    constexpr int kThreads = 8;
    std::atomic<bool> stop{false};
    std::atomic<int> written{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&, t] {
            while (!stop.load()) {
                COMMON_LOG_INFO(kMainLog, "thread {} record {}", t, written.fetch_add(1));
                // Each loop also opens and closes a TraceScope while the system may be shutting
                // down.
                common::TraceScope scope(kServiceLog, COMMON_SOURCE_LOCATION());
            }
        });
    }
    while (written.load() < 2'000) {
        std::this_thread::yield();
    }
    // Shutdown happens while all eight threads are still writing.
    logSystem_->Shutdown();
    const int atShutdown = written.load();
    while (written.load() < atShutdown + 2'000) {
        std::this_thread::yield();  // the threads go on logging into the void
    }
    stop = true;
    for (auto& thread : threads) {
        thread.join();
    }
    const auto lines = ReadLines(logPath_);
    // Records written before Shutdown must be in the file, and every line must be whole; the upper
    // bound allows up to three lines for each counted record.
    EXPECT_GT(lines.size(), 100u);
    EXPECT_LT(lines.size(), static_cast<std::size_t>(written.load()) * 3);
    for (const auto& line : lines) {
        ASSERT_TRUE(std::regex_match(line, kLine)) << "torn line: " << line;
    }
}

TEST_F(LogSystemTest, DroppingTheLastOwnerWhileThreadsLogDoesNotDeadlock) {
    // Without a guard: the log system ends with its last reference, possibly on a logging thread.
    auto logSystem = LogSystem::Instance();
    logSystem->Init(log_level::kInfo, logPath_);
    std::atomic<bool> stop{false};
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&] {
            while (!stop.load()) {
                COMMON_LOG_INFO(kMainLog, "busy");
            }
        });
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    // No Shutdown call is made: the system ends when this last reference goes, possibly on one of
    // the logging threads.
    logSystem.reset();
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    stop = true;
    for (auto& thread : threads) {
        thread.join();
    }
    // Registered turns false once the last shared pointer is gone.
    EXPECT_FALSE(LogSystem::Registered());
}

}  // namespace

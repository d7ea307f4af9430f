// The process runner, driven with small shell scripts.

#include "common/process.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <boost/process/exception.hpp>
#include <cerrno>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "common/utilities/helpers.h"
#include "helpers_log_capture.h"
#include "temp_directory.h"

namespace {

using namespace std::chrono_literals;
using common::LineSplitter;
using common::Process;
using common::ProcessResult;
using common::testing::LogCapture;
using common::testing::TempDirectory;
using common::utilities::helpers::LoopMode;
using common::utilities::helpers::TimedLoop;
using Clock = std::chrono::steady_clock;
namespace exit_code = common::process_exit_code;
namespace log_level = common::log_level;

// Absolute, so tests that replace PATH still reach the shell.
constexpr const char* kShell = "/bin/sh";

// Each call builds a fresh runner at info level, so tests share no runner state.
Process Shell() { return Process(kShell, log_level::kInfo); }

// The child's pid is no longer ours to wait for and no process has it: the child was reaped.
bool IsGone(int pid) {
    int status = 0;
    // waitpid failing with ECHILD shows the pid is not an unreaped child of ours. kill(pid, 0)
    // failing with ESRCH shows no process holds it. Each errno is read right after its failing
    // call, because && stops at the first false test.
    return ::waitpid(pid, &status, WNOHANG) == -1 && errno == ECHILD && ::kill(pid, 0) == -1 && errno == ESRCH;
}

// Waits (generously) until no process has the pid any more.
bool BecomesGone(int pid) {
    // Polls every 10 ms for up to 10 s. A zombie still answers kill(pid, 0), so this turns true
    // only once someone has reaped the child.
    return TimedLoop([pid] { return ::kill(pid, 0) == -1 && errno == ESRCH; }, LoopMode::UntilTrue, 10000ms, 10ms);
}

// Sets an environment variable (or PATH) for one test and puts the old value back.
class ScopedEnvironment {
public:
    ScopedEnvironment(std::string name, const std::string& value) : name_(std::move(name)) {
        // A null from getenv means the variable was unset; old_ then stays empty, and the
        // destructor unsets the variable instead of setting an empty value.
        if (const char* old = ::getenv(name_.c_str())) {
            old_ = old;
        }
        ::setenv(name_.c_str(), value.c_str(), 1);
    }
    ~ScopedEnvironment() {
        if (old_) {
            ::setenv(name_.c_str(), old_->c_str(), 1);
        } else {
            ::unsetenv(name_.c_str());
        }
    }

private:
    std::string name_;
    // Empty when the variable did not exist before the guard.
    std::optional<std::string> old_;
};

// The working directory belongs to the whole process. Children started inside the scope inherit
// it, and the old path is captured in the initializer before the change.
class ScopedWorkingDirectory {
public:
    explicit ScopedWorkingDirectory(const std::filesystem::path& path) : old_(std::filesystem::current_path()) {
        std::filesystem::current_path(path);
    }
    ~ScopedWorkingDirectory() { std::filesystem::current_path(old_); }

private:
    std::filesystem::path old_;
};

void WriteScript(const std::string& path, const std::string& body) {
    // The temporary stream is flushed and closed at the end of this statement, before the
    // permissions are changed.
    std::ofstream(path) << "#!/bin/sh\n" << body << "\n";
    // owner_all replaces the mode with owner read, write and execute, so the script can be run
    // directly.
    std::filesystem::permissions(path, std::filesystem::perms::owner_all);
}

// --------------------------------------------------------------------------------------------
// ExecAndWait: one table of runs and what they give.

struct RunCase {
    // The name becomes the test's suffix through the instantiation's name generator, so each row
    // needs a unique name made of identifier characters.
    std::string name;
    std::string executable;
    std::vector<std::string> arguments;
    int64_t timeoutMs;
    bool timedOut;
    // Either the child's own status or one of the process_exit_code values for runs that did not
    // end normally.
    int32_t exitCode;
    std::string output;
    std::string errors;
};

class ExecAndWaitTest : public ::testing::TestWithParam<RunCase> {};

// Time-out rows run sleep 30 against limits under a second. Waiting for that child would take
// about 30 s and break the 10 s margin below.
TEST_P(ExecAndWaitTest, ReportsOutputErrorsAndEnd) {
    const RunCase& row = GetParam();
    const auto start = Clock::now();
    const ProcessResult result =
        Process::ExecAndWait(row.executable, row.arguments, std::chrono::milliseconds(row.timeoutMs), log_level::kInfo);
    EXPECT_EQ(result.timedOut, row.timedOut);
    EXPECT_EQ(result.exitCode, row.exitCode);
    EXPECT_EQ(result.output, row.output);
    EXPECT_EQ(result.errors, row.errors);
    // A child that outlives its limit is killed, not waited for.
    EXPECT_LT(Clock::now() - start, std::chrono::milliseconds(row.timeoutMs) + 10s);
}

// A shell that kills itself with TERM reports kSignalBase + SIGTERM, not an exit status. Timed-out
// rows report kOpen with timedOut set and keep any output that arrived first. "cat" times out
// because its input is never closed. The NUL and one-million-byte rows need output kept as raw
// bytes and read in full. Missing programs and directories report kRunFailed, with the message in
// errors.
INSTANTIATE_TEST_SUITE_P(
    Rows, ExecAndWaitTest,
    ::testing::Values(RunCase{"LetterLineFeedLetter", kShell, {"-c", "printf 'a\\nb'"}, 20000, false, 0, "a\nb", ""},
                      RunCase{"ExitStatusAndErrors",
                              kShell,
                              {"-c", "printf 'out'; printf 'e1\\ne2\\n' >&2; exit 3"},
                              20000,
                              false,
                              3,
                              "out",
                              "e1\ne2\n"},
                      RunCase{"HighestExitStatus", kShell, {"-c", "exit 255"}, 20000, false, 255, "", ""},
                      RunCase{"OutputWithNulIsKeptWhole",
                              kShell,
                              {"-c", "printf 'a\\000b'; printf 'c\\000' >&2"},
                              20000,
                              false,
                              0,
                              std::string("a\0b", 3),
                              std::string("c\0", 2)},
                      RunCase{"LargeOutputIsDrained",
                              kShell,
                              {"-c", "head -c 1000000 /dev/zero"},
                              20000,
                              false,
                              0,
                              std::string(1000000, '\0'),
                              ""},
                      RunCase{"KilledBySignalIsNoExitStatus",
                              kShell,
                              {"-c", "printf 'x'; kill -TERM $$"},
                              20000,
                              false,
                              exit_code::kSignalBase + SIGTERM,
                              "x",
                              ""},
                      RunCase{"TimeOutKeepsWhatArrived",
                              kShell,
                              {"-c", "printf 'early'; exec sleep 30"},
                              500,
                              true,
                              exit_code::kOpen,
                              "early",
                              ""},
                      RunCase{"StandardInputNeverEnds", kShell, {"-c", "cat"}, 300, true, exit_code::kOpen, "", ""},
                      RunCase{"MissingProgramOnPath",
                              "velmora-no-such-program",
                              {},
                              20000,
                              false,
                              exit_code::kRunFailed,
                              "",
                              "Cannot find the executable file velmora-no-such-program."},
                      RunCase{"MissingAbsolutePath",
                              "/nonexistent/velmora-program",
                              {},
                              20000,
                              false,
                              exit_code::kRunFailed,
                              "",
                              "Failed to execute the /nonexistent/velmora-program. File not found."},
                      RunCase{"DirectoryIsNoProgram",
                              "/tmp",
                              {},
                              20000,
                              false,
                              exit_code::kRunFailed,
                              "",
                              "Failed to execute the /tmp. File not found."}),
    [](const auto& info) { return info.param.name; });

TEST(ExecAndWait, MissingProgramIsLoggedWithTheSearchedDirectories) {
    // PATH holds a relative entry and an empty one. The logged list names only /usr/bin and /bin,
    // so non-absolute entries are dropped from the search.
    const ScopedEnvironment path("PATH", "/usr/bin:relative/dir::/bin");
    LogCapture::Instance().Clear();
    const auto result = Process::ExecAndWait("velmora-no-such-program", 1000ms, log_level::kInfo);
    EXPECT_EQ(result.exitCode, exit_code::kRunFailed);
    EXPECT_TRUE(LogCapture::Instance().Contains(
        log_level::kError, "Process.ResolvePath: Executable velmora-no-such-program not found in: /usr/bin, /bin"));
}

// The probe script lies only in the working directory. The first lookup must miss it, and the
// second finds it once its directory is named absolutely in PATH.
TEST(ExecAndWait, ProgramsAreNeverTakenFromTheWorkingDirectory) {
    TempDirectory directory;
    WriteScript(directory.File("velmora-probe"), "printf found");
    const ScopedWorkingDirectory inside(directory.Path());
    {
        // An empty PATH entry, or a relative one, would otherwise name the working directory.
        const ScopedEnvironment path("PATH", ":.:/usr/bin:/bin");
        const auto result = Process::ExecAndWait("velmora-probe", 5000ms, log_level::kInfo);
        EXPECT_EQ(result.exitCode, exit_code::kRunFailed);
        EXPECT_EQ(result.errors, "Cannot find the executable file velmora-probe.");
    }
    // The inner guard has already restored PATH, so this guard saves and later puts back the
    // original value.
    const ScopedEnvironment path("PATH", "/usr/bin:" + directory.Path().string());
    const auto result = Process::ExecAndWait("velmora-probe", 5000ms, log_level::kInfo);
    EXPECT_EQ(result.exitCode, 0);
    EXPECT_EQ(result.output, "found");
}

// The file is written without execute permission, so starting it fails after the child has been
// created.
TEST(ExecAndWait, ProgramThatCannotBeExecutedFailsTheRunAndLeavesNoZombie) {
    TempDirectory directory;
    const std::string data = directory.File("data.txt");
    std::ofstream(data) << "not a program\n";
    const auto result = Process::ExecAndWait(data, 5000ms, log_level::kInfo);
    EXPECT_EQ(result.exitCode, exit_code::kRunFailed);
    EXPECT_THAT(result.errors, ::testing::HasSubstr("failed to start " + data));
    // The failed child exits right after reporting; give a leftover time to show up.
    const auto leavesZombie = [] {
        // Any child that waitpid(-1) can reap within 300 ms counts as a leftover. The loop stops
        // at the first one found.
        return TimedLoop(
            [] {
                int status = 0;
                return ::waitpid(-1, &status, WNOHANG) > 0;
            },
            LoopMode::UntilTrue, 300ms, 10ms);
    };
    EXPECT_FALSE(leavesZombie());

    // Spawn reports the same failure by throwing boost::process::process_error instead of
    // returning a result, and must leave no child behind either.
    EXPECT_THROW(Process(data, log_level::kInfo).Spawn(), boost::process::process_error);
    EXPECT_FALSE(leavesZombie());
}

TEST(ExecAndWait, FailureCallbackRunsOnlyForFailedRuns) {
    std::vector<int32_t> failures;
    const auto onFailure = [&](const ProcessResult& result) { failures.push_back(result.exitCode); };
    Shell().ExecAndWait({"-c", "exit 0"}, 20000ms, onFailure);
    Shell().ExecAndWait({"-c", "exit 4"}, 20000ms, onFailure);
    Process::ExecAndWait(kShell, {"-c", "exec sleep 30"}, 200ms, onFailure, log_level::kInfo);
    // The callback runs only for exit 4 and for the time-out (kOpen), never for exit 0, and in the
    // order of the runs.
    EXPECT_THAT(failures, ::testing::ElementsAre(4, exit_code::kOpen));
}

TEST(ExecAndWait, TimedOutChildIsKilledAndReaped) {
    // "echo $$" prints the shell's pid, and exec lets sleep keep that pid, so the printed number
    // is the child that was killed.
    const auto result = Shell().ExecAndWait({"-c", "echo $$; exec sleep 30"}, 500ms);
    ASSERT_TRUE(result.timedOut);
    // stoi stops at the trailing newline.
    const int pid = std::stoi(result.output);
    EXPECT_TRUE(IsGone(pid));
}

// --------------------------------------------------------------------------------------------
// Reading line by line

TEST(ReadToEndByLine, DeliversEachLineAsItArrivesAndTheRestAtTheEnd) {
    std::vector<std::pair<std::string, std::string>> lines;  // stream, line
    std::optional<Clock::time_point> firstLine;
    // Lines split only on "\n": "e\r\n\n" gives "e\r" and then an empty line.
    const auto instance =
        Shell().Start({"-c", "printf 'a\\n'; printf 'e\\r\\n\\n' >&2; sleep 1; printf 'b'; printf 'tail' >&2"});
    const auto start = Clock::now();
    const auto result = instance->ReadToEndByLine(
        20000ms,
        [&](const std::string& line) {
            // value_or keeps the time of the first line and ignores later ones.
            firstLine = firstLine.value_or(Clock::now());
            lines.emplace_back("out", line);
        },
        [&](const std::string& line) { lines.emplace_back("err", line); });
    const auto end = Clock::now();

    EXPECT_FALSE(result.timedOut);
    EXPECT_EQ(result.exitCode, 0);
    EXPECT_EQ(result.output, "a\nb");
    EXPECT_EQ(result.errors, "e\r\n\ntail");
    // The unfinished last lines come at the end, the errors' first.
    EXPECT_THAT(lines, ::testing::ElementsAre(std::pair<std::string, std::string>{"out", "a"},
                                              std::pair<std::string, std::string>{"err", "e\r"},
                                              std::pair<std::string, std::string>{"err", ""},
                                              std::pair<std::string, std::string>{"err", "tail"},
                                              std::pair<std::string, std::string>{"out", "b"}));
    ASSERT_TRUE(firstLine);
    // The script sleeps 1 s between "a" and the rest. Requiring the first line more than 500 ms
    // before the end shows it was delivered during that sleep, not only at exit.
    EXPECT_LT(*firstLine - start, end - start - 500ms) << "the first line was not delivered while reading";
    EXPECT_EQ(instance->GetExitCode(), 0);
}

// Empty chunks change nothing, "\n\n" yields an empty line, and a line may span several chunks
// ("ab" + "c\n" gives "abc").
TEST(LineSplitter, JoinsChunksIntoLinesAndKeepsTheWholeText) {
    std::vector<std::string> lines;
    {
        LineSplitter splitter([&](const std::string& line) { lines.push_back(line); });
        for (const auto* chunk : {"ab", "c\nd", "\n\n", "", "e\r", "\nlast"}) {
            splitter.Append(chunk);
        }
        // "last" has no newline yet, so it is held back while Text already contains it.
        EXPECT_THAT(lines, ::testing::ElementsAre("abc", "d", "", "e\r"));
        EXPECT_EQ(splitter.Text(), "abc\nd\n\ne\r\nlast");
    }
    // Destruction delivers the unfinished last line, as Finish would.
    EXPECT_THAT(lines, ::testing::ElementsAre("abc", "d", "", "e\r", "last"));

    // An empty callback is accepted; Append and Finish then only collect the text.
    LineSplitter empty({});
    empty.Append("without a callback\n");
    empty.Finish();
    EXPECT_EQ(empty.Text(), "without a callback\n");
}

// --------------------------------------------------------------------------------------------
// One instance: waiting, reading, terminating, detaching

TEST(ProcessInstance, ReadsEachStreamToItsEndWithTheExitCode) {
    const auto instance = Shell().Start({"-c", "printf out; printf err >&2; exit 4"});
    EXPECT_GT(instance->GetPid(), 0);
    // The exit code reads kOpen until the child has been waited for.
    EXPECT_EQ(instance->GetExitCode(), exit_code::kOpen);
    // The run must have completed, and the exit code is 4 right after, so this read also waits for
    // the child. The error stream can still be read afterwards. A second read of the same stream
    // gives "" because its output was already consumed.
    const auto [output, completed] = instance->ReadToEnd(20000ms);
    EXPECT_TRUE(completed);
    EXPECT_EQ(output, "out");
    EXPECT_EQ(instance->GetExitCode(), 4);
    EXPECT_EQ(instance->ReadErrorsToEnd(), "err");
    EXPECT_EQ(instance->ReadToEnd(), "");
}

TEST(ProcessInstance, ReadsTheChildsInputFromItsInputStream) {
    const auto instance = Shell().Start({"-c", "read line; printf 'got %s' \"$line\""});
    // endl flushes, so the child's read sees a complete line.
    instance->GetInputStream() << "hello" << std::endl;
    EXPECT_EQ(instance->ReadToEndOrThrow(20000ms), "got hello");
}

TEST(ProcessInstance, WaitingAndReadingHonourTheirLimits) {
    const auto instance = Shell().Start({"-c", "exec sleep 30"});
    const auto start = Clock::now();
    EXPECT_FALSE(instance->WaitFor(0ms));
    EXPECT_LT(Clock::now() - start, 1s);

    // The message names the executable by file name ("sh") with the pid, and each call appends its
    // own limit in ms.
    const std::string expected =
        "Failed to execute the process sh (ID: " + std::to_string(instance->GetPid()) + "). Operation timed out: ";
    try {
        instance->WaitForAndThrow(50ms);
        ADD_FAILURE() << "no time-out";
    } catch (const std::runtime_error& error) {
        EXPECT_EQ(error.what(), expected + "50 ms.");
    }
    const auto [output, completed] = instance->ReadToEnd(100ms);
    EXPECT_FALSE(completed);
    for (const auto& read : {std::function<void()>([&] { instance->ReadToEndOrThrow(100ms); }),
                             std::function<void()>([&] { instance->ReadErrorsToEndOrThrow(100ms); })}) {
        try {
            read();
            ADD_FAILURE() << "no time-out";
        } catch (const std::runtime_error& error) {
            EXPECT_EQ(error.what(), expected + "100 ms.");
        }
    }
    // None of these time-outs kills the child; it stays running with kOpen.
    EXPECT_EQ(instance->GetExitCode(), exit_code::kOpen);
}

TEST(ProcessInstance, TerminateKillsAndReapsTheChild) {
    const auto instance = Shell().Start({"-c", "exec sleep 30"});
    const int pid = instance->GetPid();
    LogCapture::Instance().Clear();
    // Terminate kills and reaps before returning, so the pid is gone right away and later waits
    // return true without changing kTerminated.
    instance->Terminate();
    EXPECT_EQ(instance->GetExitCode(), exit_code::kTerminated);
    EXPECT_TRUE(IsGone(pid));
    EXPECT_TRUE(instance->WaitFor(0ms));
    EXPECT_EQ(instance->GetExitCode(), exit_code::kTerminated);
    EXPECT_TRUE(LogCapture::Instance().Contains(log_level::kInfo,
                                                "Process.Terminate: Terminate process: " + std::to_string(pid)));
    EXPECT_TRUE(LogCapture::Instance().Contains(
        log_level::kTrace, "Process.Terminate: Process " + std::to_string(pid) + " is terminated"));

    const auto ended = Shell().Start({"-c", "exit 2"});
    ASSERT_TRUE(ended->WaitFor(20000ms));
    EXPECT_EQ(ended->GetExitCode(), 2);
    // Terminating a child that has already ended still sets kTerminated in place of its real
    // status of 2.
    ended->Terminate();
    EXPECT_EQ(ended->GetExitCode(), exit_code::kTerminated);
}

TEST(ProcessInstance, DestroyingKillsAnAttachedChildAndLeavesNoZombie) {
    int pid = 0;
    {
        // Destroying an attached instance at the end of this scope kills and reaps the child.
        const auto instance = Shell().Start({"-c", "exec sleep 30"});
        pid = instance->GetPid();
    }
    EXPECT_TRUE(IsGone(pid));
}

TEST(ProcessInstance, DetachedChildRunsOnAndIsReapedWhenItEnds) {
    TempDirectory directory;
    const std::string marker = directory.File("marker");
    int pid = 0;
    {
        const auto instance = Shell().Start({"-c", "sleep 1; touch '" + marker + "'"});
        pid = instance->GetPid();
        instance->Detach();
    }
    // The child is still inside its 1 s sleep, so it must have survived the instance's
    // destruction.
    EXPECT_EQ(::kill(pid, 0), 0) << "the detached child was killed";
    // A zombie would keep answering kill, so passing shows the ended child was reaped without this
    // test waiting on it. The marker shows the script ran to its end.
    EXPECT_TRUE(BecomesGone(pid)) << "the detached child was left a zombie";
    EXPECT_TRUE(std::filesystem::exists(marker));
}

TEST(ProcessInstance, ChildThatCannotBeWaitedForIsAnError) {
    const auto instance = Shell().Start({"-c", "exit 0"});
    int status = 0;
    ASSERT_EQ(::waitpid(instance->GetPid(), &status, 0), instance->GetPid());  // reaped behind its back
    // With the child already reaped, WaitFor throws, and the exit code must not be reported as a
    // clean 0.
    EXPECT_THROW(instance->WaitFor(1000ms), boost::process::process_error);
    EXPECT_NE(instance->GetExitCode(), 0);
}

TEST(ProcessInstance, ErrorsLeftOnExitAreLogged) {
    int pid = 0;
    LogCapture::Instance().Clear();
    {
        // Nothing reads the error stream, so destruction logs what was left in it, with the pid.
        const auto instance = Shell().Start({"-c", "printf oops >&2"});
        pid = instance->GetPid();
        ASSERT_TRUE(instance->WaitFor(20000ms));
    }
    EXPECT_TRUE(LogCapture::Instance().Contains(
        log_level::kError,
        "Process.~ProcessInstance: Error happened during process " + std::to_string(pid) + " execution: oops"));
}

TEST(Process, StartsWithEnvironmentAdditionsAndWorkingDirectory) {
    TempDirectory directory;
    const ScopedEnvironment existing("VELMORA_TEST_EXISTING", "a");
    // Constructed with a working directory, which the child sees as $PWD in canonical form.
    const Process process(kShell, directory.Path().string(), log_level::kInfo);
    LogCapture::Instance().Clear();
    const auto instance =
        process.Start({"-c", "printf '%s|%s|%s' \"$VELMORA_TEST_EXISTING\" \"$VELMORA_TEST_NEW\" \"$PWD\""},
                      {{"VELMORA_TEST_EXISTING", "b"}, {"VELMORA_TEST_NEW", "n"}});
    EXPECT_EQ(instance->ReadToEndOrThrow(20000ms), "a:b|n|" + std::filesystem::canonical(directory.Path()).string());
    EXPECT_TRUE(LogCapture::Instance().Contains(
        log_level::kInfo,
        "Process.Execute: Child process is created: /bin/sh [" + std::to_string(instance->GetPid()) + "]"));
}

TEST(Process, SpawnedChildRunsOnItsOwnAndLeavesNoZombie) {
    TempDirectory directory;
    const std::string pidFile = directory.File("pid");
    LogCapture::Instance().Clear();
    Process(kShell, log_level::kInfo)
        .Spawn({"-c", "echo $$ > '" + pidFile + ".tmp'; mv '" + pidFile + ".tmp' '" + pidFile + "'"});
    EXPECT_TRUE(LogCapture::Instance().Contains(log_level::kInfo, "Process.Spawn: Child process '/bin/sh' is spawned"));
    ASSERT_TRUE(TimedLoop([&] { return std::filesystem::exists(pidFile); }, LoopMode::UntilTrue, 10000ms, 10ms));
    int pid = 0;
    std::ifstream(pidFile) >> pid;
    ASSERT_GT(pid, 0);
    // Spawn returns no instance to wait with; the child must still end and be reaped, not left as
    // a zombie.
    EXPECT_TRUE(BecomesGone(pid));
}

}  // namespace

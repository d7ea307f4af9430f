/*
 * Starts child processes with piped standard streams, reads their output within time limits and
 * turns their ending into exit codes. Process resolves the executable against the absolute PATH
 * directories, builds the child's environment and hands a ProcessInstance to the caller. The
 * instance detaches the Boost handle and tracks the child's end itself with waitpid, caching the
 * wait status in waitStatus_. The read methods make the pipes non-blocking, poll until the child
 * ends or the timeout passes, then drain what is left, and LineSplitter turns the chunks into line
 * callbacks. Destroying an attached instance kills a child that still runs, while Spawn and
 * detached instances leave the child to a background reaper.
 */
#include "common/process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <boost/filesystem/path.hpp>
#include <boost/process/args.hpp>
#include <boost/process/child.hpp>
#include <boost/process/exception.hpp>
#include <boost/process/exe.hpp>
#include <boost/process/extend.hpp>
#include <boost/process/io.hpp>
#include <boost/process/search_path.hpp>
#include <boost/process/start_dir.hpp>
#include <boost/throw_exception.hpp>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <system_error>
#include <thread>

#include "common/error.h"
#include "common/io/file.h"
#include "common/io/path.h"
#include "common/logger.h"
#include "common/string.h"
#include "common/utilities/helpers.h"

namespace bp = boost::process;

namespace common {
namespace {

using std::chrono::milliseconds;
using utilities::helpers::LoopMode;
using utilities::helpers::TimedLoop;

// Category of every record this file writes.
const LogCategory kProcessCategory("Process");

// A record that carries a given function name, for records written inside the read loops'
// predicates, which are lambdas.
#define VELMORA_PROCESS_LOG_AS(function, level, ...)                                                         \
    do {                                                                                                     \
        const int processLogLevel_ = (level);                                                                \
        if (::common::ShouldLog(processLogLevel_)) {                                                         \
            ::common::LogContext processLogContext_(                                                         \
                kProcessCategory,                                                                            \
                ::common::SourceLocation{__LINE__, std::string_view(__FILE__), std::string_view(function)}); \
            processLogContext_.Write(processLogLevel_, ::fmt::format(__VA_ARGS__));                          \
        }                                                                                                    \
    } while (false)

// Wait status of a child that has not been seen to end (the stopped state, which waitpid
// without WUNTRACED never reports).
constexpr int kStillActive = 0x017f;
constexpr std::size_t kReadBufferSize = 32768;
constexpr short kReadableEvents = POLLIN | POLLPRI | POLLRDNORM | POLLRDBAND;
// Once the child has ended, the drain loops wait at most this long for the pipe's writer end to
// close, polling in slices of kDrainPollMs.
constexpr milliseconds kDrainTime{100};
constexpr int kDrainPollMs = 10;
// Sleep between non-blocking checks in WaitFor, so a 1000 ms timeout makes roughly a hundred
// checks.
constexpr milliseconds kWaitPollPeriod{10};

// A normal exit yields its status, so exit(3) gives 3. A signal death yields kSignalBase plus the
// signal number, so SIGKILL (9) gives kSignalBase + 9. Any other status is returned unchanged.
int32_t ExitCodeFromStatus(int status) {
    if (WIFEXITED(status)) {
        return WEXITSTATUS(status);
    }
    if (WIFSIGNALED(status)) {
        return process_exit_code::kSignalBase + WTERMSIG(status);
    }
    return status;
}

// Launch, wait and kill failures all surface as bp::process_error with the errno value in the
// system category, thrown with the source location.
[[noreturn]] void ThrowProcessError(int error, const std::string& what) {
    boost::throw_exception(bp::process_error(std::error_code(error, std::system_category()), what),
                           BOOST_CURRENT_LOCATION);
}

// A child that nobody waits for any more is reaped in the background, so that it leaves no
// zombie when it ends.
void ReapInBackground(int pid) {
    // The detached thread holds its own copy of pid and blocks until the child ends, retrying only
    // when the wait is interrupted.
    std::thread([pid] {
        int status = 0;
        while (::waitpid(pid, &status, 0) == -1 && errno == EINTR) {
        }
    }).detach();
}

// Everything the pipe holds now. The whole chunk is kept: output is bytes, NULs included.
void ReadAvailable(int fd, std::string& text) {
    std::array<char, kReadBufferSize> buffer;
    for (;;) {
        // On a non-blocking pipe an empty pipe makes read fail with EAGAIN, which ends the loop
        // just as end-of-file (0) does. Only EINTR retries.
        const ssize_t count = ::read(fd, buffer.data(), buffer.size() - 1);
        if (count > 0) {
            text.append(buffer.data(), static_cast<std::size_t>(count));
        } else if (count < 0 && errno == EINTR) {
            continue;
        } else {
            return;  // no more data for now, the end, or an error
        }
    }
}

void ExecFcntl(int fd) {
    // Adds O_NONBLOCK while keeping the other status flags, so ReadAvailable returns as soon as
    // the pipe is empty instead of waiting for the child to write or close.
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags == -1 || ::fcntl(fd, F_SETFL, flags | O_NONBLOCK) == -1) {
        COMMON_LOG_ERROR(kProcessCategory, "fcntl failed: {}", std::strerror(errno));
        COMMON_THROW("Failed to read the process output. Please review the debug logs for more information.");
    }
}

// The child's environment: the service's own with the additions applied. Built here and handed
// to the launch as it is, because Boost.Process's environment lookup reads past entries shorter
// than the name it looks for.
class ChildEnvironment : public bp::extend::handler {
public:
    explicit ChildEnvironment(const Process::Environment& additions) {
        // The service's environment is copied when the handler is built, not when the child is
        // launched.
        for (char** entry = environ; entry != nullptr && *entry != nullptr; ++entry) {
            entries_.emplace_back(*entry);
        }
        // An addition whose name is already set is appended after a colon, so PATH=/usr/bin plus
        // PATH /opt/bin gives PATH=/usr/bin:/opt/bin. A new name is added as name=value, and a
        // name already present is extended once for each addition of it.
        for (const auto& [name, value] : additions) {
            // An init-capture: clang before 16 cannot capture a structured binding.
            const auto existing =
                std::find_if(entries_.begin(), entries_.end(), [&name = name](const std::string& entry) {
                    // The size check keeps entry[name.size()] in range, and requiring '=' there
                    // stops HOME from matching an entry such as HOMEDIR=x.
                    return entry.size() > name.size() && entry.compare(0, name.size(), name) == 0 &&
                           entry[name.size()] == '=';
                });
            if (existing != entries_.end()) {
                existing->append(":").append(value);
            } else {
                entries_.push_back(name + "=" + value);
            }
        }
    }

    template <typename Executor>
    void on_setup(Executor& executor) const {
        // Rebuilt here so that the pointers always belong to this object's entries.
        pointers_.clear();
        for (const auto& entry : entries_) {
            pointers_.push_back(const_cast<char*>(entry.c_str()));
        }
        pointers_.push_back(nullptr);
        // The child's env points into pointers_ and entries_, so this handler must stay alive and
        // unchanged until the launch is done.
        executor.env = pointers_.data();
    }

private:
    std::vector<std::string> entries_;
    // Mutable because the setup hook is const, yet it has to fill this array.
    mutable std::vector<char*> pointers_;
};

// A child whose exec failed has exited by the time Boost.Process reports the failure, but
// nobody would wait for it: reap it so that it leaves no zombie. Boost.Process calls this only
// when the launch reports its error through an error code (see Launch).
struct ReapFailedLaunch : bp::extend::handler {
    template <typename Executor>
    void on_error(Executor& executor, const std::error_code& /*error*/) const {
        // The pid is checked first because no child may exist when the error arises. A blocking
        // wait then collects the child that has already exited.
        if (executor.pid > 0) {
            int status = 0;
            while (::waitpid(executor.pid, &status, 0) == -1 && errno == EINTR) {
            }
        }
    }
};

// Starts the child and throws the launch's error after the failed child has been reaped.
template <typename... Properties>
bp::child Launch(const std::string& path, const Process::Arguments& arguments, Properties&&... properties) {
    std::error_code error;
    // With error passed, a failure comes back in it instead of as an exception, and the check
    // below turns it into a process_error.
    bp::child child(bp::exe = path, bp::args = arguments, ReapFailedLaunch(), error,
                    std::forward<Properties>(properties)...);
    if (error) {
        ThrowProcessError(error.value(), "failed to start " + path);
    }
    return child;
}

// Owns one started child and its three pipes. Execute sets pid_ and attached_, and waitStatus_
// stays kStillActive until IsRunning or Terminate reaps the child; after that HasEnded is true and
// no further waitpid is made. exitCode_ starts as kOpen and then becomes either the decoded status
// through UpdateExitCode or kTerminated once Terminate runs, which UpdateExitCode then leaves
// alone.
class ProcessInstance final : public IProcessInstance {
public:
    ProcessInstance(std::string name, bool logErrorsOnExit, int32_t logLevel)
        : name_(std::move(name)),
          logErrorsOnExit_(logErrorsOnExit),
          logLevel_(logLevel) {}
    ProcessInstance(const ProcessInstance&) = delete;
    ProcessInstance& operator=(const ProcessInstance&) = delete;
    ~ProcessInstance() override;

    // Starts the child; the launch step of Process::Start.
    void Execute(const std::string& path, const Process::Arguments& arguments, const ChildEnvironment& environment,
                 const std::string& workingDirectory);

    int GetPid() const override { return pid_; }
    bp::opstream& GetInputStream() override { return input_; }
    bp::ipstream& GetOutputStream() override { return output_; }
    bp::ipstream& GetErrorStream() override { return errors_; }
    int32_t GetExitCode() const override { return exitCode_; }
    // Only clears attached_, so the destructor leaves a running child to a background reaper
    // instead of killing it.
    void Detach() override { attached_ = false; }
    void Terminate() override;
    bool WaitFor(milliseconds timeout) override;
    void WaitForAndThrow(milliseconds timeout) override;
    // No time limit: reads until the child ends and returns only the text.
    std::string ReadToEnd() override { return ReadToEnd(milliseconds::max()).first; }
    std::string ReadToEndOrThrow(milliseconds timeout) override;
    std::pair<std::string, bool> ReadToEnd(milliseconds timeout) override { return ReadToEnd(output_, timeout); }
    std::string ReadErrorsToEnd() override { return ReadErrorsToEnd(milliseconds::max()).first; }
    std::string ReadErrorsToEndOrThrow(milliseconds timeout) override;
    std::pair<std::string, bool> ReadErrorsToEnd(milliseconds timeout) override { return ReadToEnd(errors_, timeout); }
    ProcessResult ReadToEndByLine(milliseconds timeout, const LineCallback& onOutputLine,
                                  const LineCallback& onErrorLine) override;

private:
    bool HasEnded() const noexcept { return waitStatus_.load() != kStillActive; }
    // Tests without blocking; stores the wait status once the child has ended. A failed wait
    // throws, also when the child can no longer be waited for (its end is then unknown).
    bool IsRunning();
    void UpdateExitCode();
    std::pair<std::string, bool> ReadToEnd(bp::ipstream& stream, milliseconds timeout);

    std::string name_;
    bool logErrorsOnExit_;
    int32_t logLevel_;
    bp::child child_;
    int pid_ = -1;
    std::atomic<int> waitStatus_{kStillActive};
    bool attached_ = false;
    bool terminated_ = false;
    bp::opstream input_;
    bp::ipstream output_;
    bp::ipstream errors_;
    int32_t exitCode_ = process_exit_code::kOpen;
};

void ProcessInstance::Execute(const std::string& path, const Process::Arguments& arguments,
                              const ChildEnvironment& environment, const std::string& workingDirectory) {
    // start_dir is passed only when a directory is given, so an empty one leaves the child in the
    // service's own working directory.
    if (workingDirectory.empty()) {
        child_ = Launch(path, arguments, environment, bp::std_in<input_, bp::std_out> output_, bp::std_err > errors_);
    } else {
        child_ = Launch(path, arguments, environment, bp::start_dir = workingDirectory,
                        bp::std_in<input_, bp::std_out> output_, bp::std_err > errors_);
    }
    // The pid is taken before the handle is detached, since all later waits go by pid.
    pid_ = child_.id();
    attached_ = true;
    // The child's end is tracked here, not by the Boost handle, which must neither reap nor
    // kill it behind our back.
    child_.detach();
    COMMON_LOG(kProcessCategory, logLevel_, "Child process is created: {} [{}]", path, pid_);
}

ProcessInstance::~ProcessInstance() {
    // No child was started, so nothing is killed, reaped or read.
    if (pid_ <= 0) {
        return;
    }
    try {
        bool handedOver = false;
        // An attached child is killed if it still runs and is reaped here. A detached child that
        // still runs goes to a background reaper, and its error pipe is not read, since an
        // unlimited read would wait for its end.
        if (attached_) {
            Terminate();
        } else if (IsRunning()) {
            ReapInBackground(pid_);
            handedOver = true;
        }
        // Remaining error output is read without a time limit and logged, but only once the child
        // has been waited for here.
        if (!handedOver && logErrorsOnExit_) {
            const std::string text = ReadToEnd(errors_, milliseconds::max()).first;
            if (!text.empty()) {
                COMMON_LOG_ERROR(kProcessCategory, "Error happened during process {} execution: {}", pid_, text);
            }
        }
    } catch (const std::exception& caught) {
        // Logged instead of rethrown, because this runs in a destructor.
        COMMON_LOG_ERROR(kProcessCategory, "Error happened during process {} execution: {}", pid_, caught.what());
    }
}

bool ProcessInstance::IsRunning() {
    // Once terminated or ended, the stored result answers without another waitpid, which would
    // fail for a child already reaped.
    if (pid_ <= 0 || terminated_ || HasEnded()) {
        return false;
    }
    for (;;) {
        int status = 0;
        const pid_t result = ::waitpid(pid_, &status, WNOHANG);
        if (result == 0) {
            return true;
        }
        if (result == pid_) {
            // Only an exit or a signal death ends the child, and only those store the status.
            if (WIFEXITED(status) || WIFSIGNALED(status)) {
                waitStatus_.store(status);
                return false;
            }
            return true;
        }
        // -1 with EINTR retries. Any other errno, ECHILD included, throws.
        if (errno != EINTR) {
            ThrowProcessError(errno, "running error");
        }
    }
}

void ProcessInstance::UpdateExitCode() {
    if (!terminated_ && HasEnded()) {
        exitCode_ = ExitCodeFromStatus(waitStatus_.load());
    }
}

void ProcessInstance::Terminate() {
    COMMON_LOG(kProcessCategory, logLevel_, "Terminate process: {}", pid_);
    bool running = false;
    try {
        running = IsRunning();
    } catch (const bp::process_error& error) {
        // Rethrown with the message "terminate error" but the same error code.
        ThrowProcessError(error.code().value(), "terminate error");
    }
    if (running) {
        // SIGKILL cannot be caught or ignored, so the blocking wait below returns once the child
        // is gone. Its status is stored so that HasEnded becomes true.
        if (::kill(pid_, SIGKILL) == -1) {
            ThrowProcessError(errno, "terminate error");
        }
        int status = 0;
        while (::waitpid(pid_, &status, 0) == -1) {
            if (errno != EINTR) {
                ThrowProcessError(errno, "terminate error");
            }
        }
        waitStatus_.store(status);
    }
    // Set even when the child had already ended, so after any Terminate call exitCode_ reads
    // kTerminated and UpdateExitCode no longer changes it.
    terminated_ = true;
    exitCode_ = process_exit_code::kTerminated;
    COMMON_LOG_TRACE(kProcessCategory, "Process {} is terminated", pid_);
}

bool ProcessInstance::WaitFor(milliseconds timeout) {
    const auto start = std::chrono::steady_clock::now();
    // With a 0 ms timeout this checks once and returns false if the child still runs.
    while (IsRunning()) {
        if (std::chrono::steady_clock::now() - start >= timeout) {
            return false;
        }
        std::this_thread::sleep_for(kWaitPollPeriod);
    }
    // Reached once the child has ended or was terminated, so a true result comes with an
    // up-to-date exit code.
    UpdateExitCode();
    return true;
}

void ProcessInstance::WaitForAndThrow(milliseconds timeout) {
    if (!WaitFor(timeout)) {
        COMMON_THROW("Failed to execute the process {} (ID: {}). Operation timed out: {} ms.", name_, pid_,
                     timeout.count());
    }
}

std::string ProcessInstance::ReadToEndOrThrow(milliseconds timeout) {
    // completed is false only on a time-out, and the text read so far is then dropped with the
    // throw.
    auto [text, completed] = ReadToEnd(timeout);
    if (!completed) {
        COMMON_THROW("Failed to execute the process {} (ID: {}). Operation timed out: {} ms.", name_, pid_,
                     timeout.count());
    }
    return std::move(text);
}

std::string ProcessInstance::ReadErrorsToEndOrThrow(milliseconds timeout) {
    auto [text, completed] = ReadErrorsToEnd(timeout);
    if (!completed) {
        COMMON_THROW("Failed to execute the process {} (ID: {}). Operation timed out: {} ms.", name_, pid_,
                     timeout.count());
    }
    return std::move(text);
}

std::pair<std::string, bool> ProcessInstance::ReadToEnd(bp::ipstream& stream, milliseconds timeout) {
    constexpr const char* kFunction = "ReadToEnd";
    const int fd = stream.pipe().native_source();
    ExecFcntl(fd);

    std::string text;
    // The predicate stops on a closed pipe, no child, termination or the child's end, and
    // otherwise takes what the pipe holds. completed is false only when the timeout passes with
    // the child still running, and text then holds what was read up to that point.
    const bool completed = TimedLoop(
        [&] {
            if (!stream.pipe().is_open() || pid_ <= 0 || terminated_ || !IsRunning()) {
                return true;
            }
            ReadAvailable(fd, text);
            return false;
        },
        LoopMode::UntilTrue, timeout);

    // The child has ended, but what it wrote last may still be in the pipe: read until the
    // writer's end is closed, for a short while (a grandchild may hold it open).
    if (completed && stream.pipe().is_open() && !IsRunning()) {
        const bool closed = TimedLoop(
            [&] {
                pollfd entry{fd, kReadableEvents, 0};
                // Each poll waits at most kDrainPollMs, so about ten polls fit into kDrainTime.
                const int result = ::poll(&entry, 1, kDrainPollMs);
                if (result < 0) {
                    VELMORA_PROCESS_LOG_AS(kFunction, log_level::kError, "poll failed: {}", std::strerror(errno));
                    return false;
                }
                if (result > 1) {
                    VELMORA_PROCESS_LOG_AS(kFunction, log_level::kError, "poll unexpected result: {}", result);
                    return false;
                }
                if (result == 0) {
                    return false;
                }
                // Data is read before hang-up is checked, because a closed writer can leave bytes
                // behind. POLLHUP with nothing readable means the pipe is both empty and closed.
                if ((entry.revents & kReadableEvents) != 0) {
                    ReadAvailable(fd, text);
                    return false;
                }
                if ((entry.revents & POLLERR) != 0) {
                    VELMORA_PROCESS_LOG_AS(kFunction, log_level::kError, "poll result is POLLERR");
                    return false;
                }
                if ((entry.revents & POLLHUP) != 0) {
                    return true;
                }
                VELMORA_PROCESS_LOG_AS(kFunction, log_level::kWarning, "Occurred poll events: {}", entry.revents);
                return false;
            },
            LoopMode::UntilTrue, kDrainTime, milliseconds(1));
        if (!closed) {
            COMMON_LOG_TRACE(kProcessCategory, "Pipe has not been closed");
        }
        // A last read takes any data that arrived after the final poll or after the drain ran out
        // of time.
        ReadAvailable(fd, text);
    }

    // A read that saw the child end refreshes the exit code, so GetExitCode then gives the decoded
    // status.
    if (!IsRunning()) {
        UpdateExitCode();
    }
    return {std::move(text), completed};
}

ProcessResult ProcessInstance::ReadToEndByLine(milliseconds timeout, const LineCallback& onOutputLine,
                                               const LineCallback& onErrorLine) {
    constexpr const char* kFunction = "ReadToEndByLine";
    LineSplitter outputLines(onOutputLine);
    LineSplitter errorLines(onErrorLine);
    const int outputFd = output_.pipe().native_source();
    const int errorFd = errors_.pipe().native_source();
    ExecFcntl(outputFd);
    ExecFcntl(errorFd);

    std::string chunk;
    // Reads both pipes in turn through one buffer, feeding each splitter only its own pipe's
    // bytes.
    const auto readBoth = [&] {
        chunk.clear();
        ReadAvailable(outputFd, chunk);
        outputLines.Append(chunk);
        chunk.clear();
        ReadAvailable(errorFd, chunk);
        errorLines.Append(chunk);
    };

    const bool completed = TimedLoop(
        [&] {
            if (pid_ <= 0 || terminated_ || !IsRunning()) {
                return true;
            }
            // With both pipes closed there is nothing left to read, even while the child runs.
            if (!output_.pipe().is_open() && !errors_.pipe().is_open()) {
                return true;
            }
            readBoth();
            return false;
        },
        LoopMode::UntilTrue, timeout);

    if (completed && (output_.pipe().is_open() || errors_.pipe().is_open()) && !IsRunning()) {
        const bool closed = TimedLoop(
            [&] {
                std::array<pollfd, 2> entries{pollfd{outputFd, kReadableEvents, 0},
                                              pollfd{errorFd, kReadableEvents, 0}};
                const int result = ::poll(entries.data(), entries.size(), kDrainPollMs);
                if (result < 0) {
                    VELMORA_PROCESS_LOG_AS(kFunction, log_level::kError, "poll failed: {}", std::strerror(errno));
                    return false;
                }
                if (result > 2) {
                    VELMORA_PROCESS_LOG_AS(kFunction, log_level::kError, "poll unexpected result: {}", result);
                    return false;
                }
                if (result == 0) {
                    return false;
                }
                if (((entries[0].revents | entries[1].revents) & kReadableEvents) != 0) {
                    readBoth();
                    return false;
                }
                bool failed = false;
                if ((entries[0].revents & POLLERR) != 0) {
                    VELMORA_PROCESS_LOG_AS(kFunction, log_level::kError, "poll result for output is POLLERR");
                    failed = true;
                }
                if ((entries[1].revents & POLLERR) != 0) {
                    VELMORA_PROCESS_LOG_AS(kFunction, log_level::kError, "poll result for errors is POLLERR");
                    failed = true;
                }
                // Done only when both writer ends have hung up and neither reported an error.
                // Readable data on either pipe is handled first, above.
                return !failed && (entries[0].revents & POLLHUP) != 0 && (entries[1].revents & POLLHUP) != 0;
            },
            LoopMode::UntilTrue, kDrainTime, milliseconds(1));
        if (!closed) {
            COMMON_LOG_TRACE(kProcessCategory, "Pipes has not been closed");
        }
        readBoth();
    }

    if (!IsRunning()) {
        UpdateExitCode();
    }
    // timedOut is the negation of completed. The result is built before Finish, which then hands
    // each splitter's unterminated last line to its callback, the error stream's first.
    ProcessResult result{!completed, exitCode_, outputLines.Text(), errorLines.Text()};
    errorLines.Finish();
    outputLines.Finish();
    return result;
}

// The directories of PATH that can be searched: relative entries (an empty entry means the
// current directory) are skipped, so a program is never picked up from the working directory.
std::vector<std::string> SearchDirectories() {
    std::vector<std::string> directories;
    const char* path = std::getenv("PATH");
    if (path == nullptr) {
        return directories;
    }
    for (auto& directory : string::Split(path, ':', string::SplitMode::SkipEmpty)) {
        // For PATH=/usr/bin::bin:/opt/x the split drops the empty entry and this test drops bin,
        // leaving /usr/bin and /opt/x.
        if (io::path::IsAbsolute(directory)) {
            directories.push_back(std::move(directory));
        }
    }
    return directories;
}

}  // namespace

// ---------------------------------------------------------------------------------------------

Process::Process(std::string executable, std::string workingDirectory, int32_t logLevel)
    : logLevel(logLevel),
      executable(std::move(executable)),
      workingDirectory(std::move(workingDirectory)) {}

// An empty working directory means the child runs in the service's own.
Process::Process(std::string executable, int32_t logLevel) : Process(std::move(executable), {}, logLevel) {}

// An absolute path is used only if that file exists. Any other name is looked up in the absolute
// PATH directories, and a failed lookup logs the searched directories before it throws.
std::string Process::ResolvePath() const {
    if (io::path::IsAbsolute(executable)) {
        if (io::file::Exists(executable)) {
            return executable;
        }
        COMMON_THROW("Failed to execute the {}. File not found.", executable);
    }
    const std::vector<std::string> directories = SearchDirectories();
    const std::vector<boost::filesystem::path> searched(directories.begin(), directories.end());
    const boost::filesystem::path found = bp::search_path(executable, searched);
    if (found.empty()) {
        COMMON_LOG_ERROR(kProcessCategory, "Executable {} not found in: {}", executable,
                         string::Join(", ", directories));
        COMMON_THROW("Cannot find the executable file {}.", executable);
    }
    return found.string();
}

std::unique_ptr<IProcessInstance> Process::Start(const Arguments& arguments, const Environment& environment) const {
    const std::string path = ResolvePath();
    // The resolved file name becomes the instance's name, which its time-out messages show.
    auto instance = std::make_unique<ProcessInstance>(io::path::GetFileName(path), logErrorsOnExit, logLevel);

    // The environment is captured here and must outlive Execute, because the child's env array
    // points into it.
    const ChildEnvironment childEnvironment(environment);
    instance->Execute(path, arguments, childEnvironment, workingDirectory);
    return instance;
}

std::unique_ptr<IProcessInstance> Process::Start(const Arguments& arguments) const { return Start(arguments, {}); }

std::unique_ptr<IProcessInstance> Process::Start() const { return Start({}, {}); }

void Process::Spawn(const Arguments& arguments) const {
    const std::string path = ResolvePath();
    // No pipes are set up and no instance is returned: the child is detached at once and reaped in
    // the background.
    bp::child child =
        workingDirectory.empty() ? Launch(path, arguments) : Launch(path, arguments, bp::start_dir = workingDirectory);
    const int pid = child.id();
    child.detach();
    ReapInBackground(pid);
    COMMON_LOG(kProcessCategory, logLevel, "Child process '{}' is spawned", executable);
}

void Process::Spawn() const { Spawn({}); }

ProcessResult Process::ExecAndWait(const Arguments& arguments, milliseconds timeout) const {
    try {
        ProcessResult result;
        {
            // Output and errors are collected through the line splitters without callbacks and
            // come back as the result's texts.
            const auto instance = Start(arguments);
            result = instance->ReadToEndByLine(timeout, {}, {});
        }  // a child still running after a time-out is killed here
        return result;
    } catch (const std::exception& caught) {
        // A failed start or read becomes a kRunFailed result with timedOut false and the exception
        // text as the error output, so callers get a result instead of an exception.
        return ProcessResult{false, process_exit_code::kRunFailed, {}, caught.what()};
    }
}

ProcessResult Process::ExecAndWait(milliseconds timeout) const { return ExecAndWait(Arguments{}, timeout); }

ProcessResult Process::ExecAndWait(const Arguments& arguments, milliseconds timeout,
                                   const FailureCallback& onFailure) const {
    ProcessResult result = ExecAndWait(arguments, timeout);
    // Runs for a time-out or any non-zero exit code, and the result is returned either way.
    if ((result.timedOut || result.exitCode != 0) && onFailure) {
        onFailure(result);
    }
    return result;
}

ProcessResult Process::ExecAndWait(std::string_view executable, const Arguments& arguments, milliseconds timeout,
                                   int32_t logLevel) {
    try {
        // The try also covers a throwing Process construction, which the member overload's own
        // catch cannot reach.
        return Process(std::string(executable), logLevel).ExecAndWait(arguments, timeout);
    } catch (const std::exception& caught) {
        return ProcessResult{false, process_exit_code::kRunFailed, {}, caught.what()};
    }
}

ProcessResult Process::ExecAndWait(std::string_view executable, milliseconds timeout, int32_t logLevel) {
    return ExecAndWait(executable, Arguments{}, timeout, logLevel);
}

ProcessResult Process::ExecAndWait(std::string_view executable, const Arguments& arguments, milliseconds timeout,
                                   const FailureCallback& onFailure, int32_t logLevel) {
    return Process(std::string(executable), logLevel).ExecAndWait(arguments, timeout, onFailure);
}

// ---------------------------------------------------------------------------------------------

LineSplitter::LineSplitter(LineCallback onLine) : onLine_(std::move(onLine)) {}

// The trailing text without a newline still reaches the callback when the splitter is destroyed.
LineSplitter::~LineSplitter() {
    try {
        Finish();
    } catch (...) {
        // A callback that throws while the splitter goes away has nowhere to report to.
    }
}

// text_ keeps everything appended, and consumed_ marks where the next line starts. Appending
// "a\nb" delivers "a", leaves consumed_ at 2, and "b" waits for a newline or Finish. Lines exclude
// the '\n', and an empty line is delivered as an empty string.
void LineSplitter::Append(std::string_view chunk) {
    text_.append(chunk);
    for (;;) {
        const auto end = text_.find('\n', consumed_);
        if (end == std::string::npos) {
            return;
        }
        std::string line = text_.substr(consumed_, end - consumed_);
        consumed_ = end + 1;
        if (onLine_) {
            onLine_(line);
        }
    }
}

void LineSplitter::Finish() {
    if (finished_) {
        return;
    }
    finished_ = true;
    // Only a non-empty unterminated remainder is delivered, and finished_ makes any repeated call
    // do nothing.
    if (consumed_ < text_.size() && onLine_) {
        onLine_(text_.substr(consumed_));
    }
}

#undef VELMORA_PROCESS_LOG_AS

}  // namespace common

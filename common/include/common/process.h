#pragma once

// Runner of child programs: start with arguments, environment additions and a working
// directory, talk to the child through pipes, wait with a time limit, read its output to the
// end or line by line, terminate or detach it.

#include <boost/process/pipe.hpp>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace common {

// Values of ProcessInstance's and ProcessResult's exit code besides the child's own exit status
// (0..255).
namespace process_exit_code {
inline constexpr int32_t kOpen = -15;       // the child has not been seen to end (also: timed out)
inline constexpr int32_t kTerminated = -9;  // ended by Terminate
inline constexpr int32_t kRunFailed = -16;  // ExecAndWait could not start or read the run
// A child ended by a signal reports kSignalBase + the signal number, so that it is never taken
// for an exit status.
inline constexpr int32_t kSignalBase = 256;
}  // namespace process_exit_code

struct ProcessResult {
    bool timedOut = false;
    int32_t exitCode = process_exit_code::kOpen;
    std::string output;  // everything read from the child's standard output
    std::string errors;  // its standard error, or the error text when the run failed
};

using LineCallback = std::function<void(const std::string&)>;

// One started child. Used by one thread at a time; every operation blocks the caller.
// Destroying it kills a child that still runs, unless it was detached.
class IProcessInstance {
public:
    virtual ~IProcessInstance() = default;

    virtual int GetPid() const = 0;
    // The child's standard input (nothing in the runner writes to or closes it), output, errors.
    virtual boost::process::opstream& GetInputStream() = 0;
    virtual boost::process::ipstream& GetOutputStream() = 0;
    virtual boost::process::ipstream& GetErrorStream() = 0;
    virtual int32_t GetExitCode() const = 0;
    // Destroying the instance then leaves the child running.
    virtual void Detach() = 0;
    // Kills the child (SIGKILL) and reaps it; the exit code becomes kTerminated.
    virtual void Terminate() = 0;
    // True when the child has ended within the limit.
    virtual bool WaitFor(std::chrono::milliseconds timeout) = 0;
    // WaitFor, throwing "Failed to execute the process {} (ID: {}). Operation timed out: {} ms.".
    virtual void WaitForAndThrow(std::chrono::milliseconds timeout) = 0;
    // The standard output read until the child ends.
    virtual std::string ReadToEnd() = 0;
    virtual std::string ReadToEndOrThrow(std::chrono::milliseconds timeout) = 0;
    // (text read, whether the child ended within the limit).
    virtual std::pair<std::string, bool> ReadToEnd(std::chrono::milliseconds timeout) = 0;
    virtual std::string ReadErrorsToEnd() = 0;
    virtual std::string ReadErrorsToEndOrThrow(std::chrono::milliseconds timeout) = 0;
    virtual std::pair<std::string, bool> ReadErrorsToEnd(std::chrono::milliseconds timeout) = 0;
    // Reads both streams, handing each complete line (without "\n") to its callback as it arrives
    // and the unfinished last lines at the end.
    virtual ProcessResult ReadToEndByLine(std::chrono::milliseconds timeout, const LineCallback& onOutputLine,
                                          const LineCallback& onErrorLine) = 0;
};

// A program to run.
class Process {
public:
    using Arguments = std::vector<std::string>;
    using Environment = std::vector<std::pair<std::string, std::string>>;
    using FailureCallback = std::function<void(const ProcessResult&)>;

    // executable: a bare name, looked up in the directories of PATH, or an absolute path.
    // An empty working directory keeps the service's own.
    Process(std::string executable, std::string workingDirectory, int32_t logLevel);
    Process(std::string executable, int32_t logLevel);

    // Starts the child with its standard streams on pipes. Each environment addition is appended
    // to an existing variable after ":" or added. Throws when the program is not found or cannot
    // be started.
    std::unique_ptr<IProcessInstance> Start(const Arguments& arguments, const Environment& environment) const;
    std::unique_ptr<IProcessInstance> Start(const Arguments& arguments) const;
    std::unique_ptr<IProcessInstance> Start() const;

    // Starts the child on the service's own standard streams and lets it run on by itself.
    void Spawn(const Arguments& arguments) const;
    void Spawn() const;

    // Runs the child to its end or to the time limit and collects its output. Never throws for a
    // failed start or read: the result then has exitCode kRunFailed and the error text in errors.
    ProcessResult ExecAndWait(const Arguments& arguments, std::chrono::milliseconds timeout) const;
    ProcessResult ExecAndWait(std::chrono::milliseconds timeout) const;
    // Calls onFailure with the result when it timed out or the exit code is not 0.
    ProcessResult ExecAndWait(const Arguments& arguments, std::chrono::milliseconds timeout,
                              const FailureCallback& onFailure) const;
    static ProcessResult ExecAndWait(std::string_view executable, const Arguments& arguments,
                                     std::chrono::milliseconds timeout, int32_t logLevel);
    static ProcessResult ExecAndWait(std::string_view executable, std::chrono::milliseconds timeout, int32_t logLevel);
    static ProcessResult ExecAndWait(std::string_view executable, const Arguments& arguments,
                                     std::chrono::milliseconds timeout, const FailureCallback& onFailure,
                                     int32_t logLevel);

    bool logErrorsOnExit = true;  // log what is left on the child's standard error at the end
    int32_t logLevel;
    std::string executable;
    std::string workingDirectory;

private:
    std::string ResolvePath() const;
};

// Turns one stream's chunks into lines. Keeps the whole text; hands each complete line to the
// callback once, without its "\n" (a "\r" before it stays).
class LineSplitter {
public:
    explicit LineSplitter(LineCallback onLine);
    LineSplitter(const LineSplitter&) = delete;
    LineSplitter& operator=(const LineSplitter&) = delete;
    // Delivers the unfinished last line, if Finish did not.
    ~LineSplitter();

    void Append(std::string_view chunk);
    // Delivers the unfinished last line now (once).
    void Finish();
    const std::string& Text() const noexcept { return text_; }

private:
    LineCallback onLine_;
    std::string text_;
    uint64_t consumed_ = 0;
    bool finished_ = false;
};

}  // namespace common

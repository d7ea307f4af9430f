#pragma once

#include <pthread.h>

#include <cstdint>
#include <exception>
#include <map>
#include <memory>
#include <mutex>
#include <string>

namespace agentclientlib {

enum class ELogLevel : std::uint8_t {
    Debug = 0,
    Trace = 1,
    Info = 2,
    Warning = 3,
    Error = 4,
};

// Sink of the library's log lines. A host program routes them into its own log by
// overriding WriteOutputMsgImpl. Every write and the per-thread indentation ("shift")
// are serialised by one recursive lock, so a writer may log through itself.
class ILogWriter {
public:
    ILogWriter() = default;
    ILogWriter(const ILogWriter&) = delete;
    ILogWriter& operator=(const ILogWriter&) = delete;
    virtual ~ILogWriter();

    // Never throws: a failing writer loses the message.
    void WriteOutputMsg(ELogLevel level, const std::string& text) noexcept;

    void IncreaseShift() noexcept;
    void DecreaseShift() noexcept;
    // The calling thread's count of open operation scopes (0 when it has none).
    int GetShift() noexcept;

protected:
    // Called under the lock, only through WriteOutputMsg.
    virtual void WriteOutputMsgImpl(ELogLevel level, const std::string& text) = 0;

private:
    std::recursive_mutex m_lock;
    std::map<pthread_t, int> m_shifts;
};

// Fallback sink: time-stamped lines on std::cout, warnings and errors on std::cerr.
class CStdOutLogWriter : public ILogWriter {
public:
    ~CStdOutLogWriter() override;

protected:
    void WriteOutputMsgImpl(ELogLevel level, const std::string& text) override;
};

class CLogger {
public:
    // A null writer is replaced by a CStdOutLogWriter.
    explicit CLogger(std::shared_ptr<ILogWriter> writer);

    ILogWriter* GetWriter() const noexcept { return m_writer.get(); }

    void LogInfo(const std::string& text) const noexcept;
    void LogWarning(const std::string& text) const noexcept;
    void LogError(const std::string& text) const noexcept;
    void LogWarningWithException(const std::string& text, const std::exception& e) const noexcept;
    void LogErrorWithException(const std::string& text, const std::exception& e) const noexcept;
    void LogException(const std::exception& e) const noexcept;
    void LogExceptionAsWarning(const std::exception& e) const noexcept;

private:
    std::shared_ptr<ILogWriter> m_writer;
};

// Indents every line written on this thread while it lives.
class CLogShifter {
public:
    explicit CLogShifter(ILogWriter* writer);
    ~CLogShifter();
    CLogShifter(const CLogShifter&) = delete;
    CLogShifter& operator=(const CLogShifter&) = delete;

private:
    ILogWriter* m_writer;
};

// Operation log scope: writes its text when opened (Info) and closes with
// text + " ok." (Trace), text + " Failed." (Info) or silently (Close). A scope left
// without being finished - by an exception - reports " Failed.".
// It belongs to the thread that created it and must not outlive the writer.
class CLogOperation {
public:
    CLogOperation(bool quiet, ILogWriter* writer, std::string text);
    CLogOperation(ILogWriter* writer, std::string text);
    explicit CLogOperation(ILogWriter* writer);
    CLogOperation(const CLogger& logger, std::string text);
    CLogOperation(bool quiet, const CLogger& logger, std::string text);
    explicit CLogOperation(const CLogger& logger);
    ~CLogOperation();

    CLogOperation(const CLogOperation&) = delete;
    CLogOperation& operator=(const CLogOperation&) = delete;

    void LogOk();
    void LogOk(const std::string& text);
    void LogFailed();
    void Finish(bool ok);
    void Close();
    void Log(const std::string& text);
    void LogTrace(const std::string& text);

private:
    bool Finishing();

    bool m_finished = false;
    ILogWriter* m_writer;
    std::shared_ptr<CLogShifter> m_shifter;
    bool m_quiet;
    std::string m_text;
};

}  // namespace agentclientlib

/*
 * Writes log lines through a writer that holds a recursive mutex and keeps an indentation depth
 * for each thread. CLogger sends leveled messages and exception texts to a shared writer. When it
 * is given none, it makes one that prints to stdout and stderr. CLogShifter raises the calling
 * thread's depth for as long as it lives. CLogOperation writes an opening line, holds a shifter,
 * and on finishing drops back and writes an ok or failed line. Its destructor writes the failed
 * line if nothing finished it first. Writer calls swallow every exception, so logging never throws
 * out of the noexcept paths.
 */
#include "agentclientlib/log/Logger.h"

#include <sys/time.h>

#include <cstdio>
#include <ctime>
#include <iostream>
#include <utility>

namespace agentclientlib {

namespace {

// Warning and Error go to stderr with a level tag and no indentation; every other level is plain
// and goes to stdout.
bool IsProblemLevel(ELogLevel level) { return level == ELogLevel::Warning || level == ELogLevel::Error; }

// "dd.mm.yyyy hh:mm:ss.mmm", 23 characters either way.
std::string TimeStamp() {
    timeval now{};
    tm local{};
    // localtime_r is the reentrant form, so threads logging at once don't share one static tm
    // buffer.
    if (gettimeofday(&now, nullptr) != 0 || localtime_r(&now.tv_sec, &local) == nullptr)
        return "Can't get time         ";
    char buffer[64];
    // tm_mon counts from zero and tm_year from 1900, hence the +1 and +1900; tv_usec 123456
    // becomes millisecond 123.
    std::snprintf(buffer, sizeof buffer, "%02d.%02d.%04d %02d:%02d:%02d.%03d", local.tm_mday, local.tm_mon + 1,
                  local.tm_year + 1900, local.tm_hour, local.tm_min, local.tm_sec,
                  static_cast<int>(now.tv_usec / 1000));
    // The char array converts to std::string up to its terminating NUL.
    return buffer;
}

}  // namespace

// ---- ILogWriter -------------------------------------------------------------------

ILogWriter::~ILogWriter() = default;

// The lock is held across the whole Impl call so that lines from different threads don't
// interleave. It is recursive because an Impl that calls GetShift locks again on the same thread.
void ILogWriter::WriteOutputMsg(ELogLevel level, const std::string& text) noexcept {
    try {
        std::lock_guard<std::recursive_mutex> guard(m_lock);
        WriteOutputMsgImpl(level, text);
    } catch (...) {
        // Logging must never fail the operation that logs.
    }
}

// Depth is keyed by the calling thread; operator[] first creates the entry at 0, so the first
// increase gives 1.
void ILogWriter::IncreaseShift() noexcept {
    try {
        std::lock_guard<std::recursive_mutex> guard(m_lock);
        ++m_shifts[pthread_self()];
    } catch (...) {
    }
}

// A thread with no entry is left alone. Depth 1 erases the entry rather than storing 0, and depth
// 3 becomes 2.
void ILogWriter::DecreaseShift() noexcept {
    try {
        std::lock_guard<std::recursive_mutex> guard(m_lock);
        auto it = m_shifts.find(pthread_self());
        if (it == m_shifts.end()) return;
        if (it->second < 2)
            m_shifts.erase(it);
        else
            --it->second;
    } catch (...) {
    }
}

// A thread with no entry is at depth 0, and any exception also reads as 0.
int ILogWriter::GetShift() noexcept {
    try {
        std::lock_guard<std::recursive_mutex> guard(m_lock);
        auto it = m_shifts.find(pthread_self());
        return it == m_shifts.end() ? 0 : it->second;
    } catch (...) {
        return 0;
    }
}

// ---- CStdOutLogWriter -------------------------------------------------------------

CStdOutLogWriter::~CStdOutLogWriter() = default;

// Every line of a possibly multi-line text gets the time and thread prefix, and the whole message
// is built before a single write.
void CStdOutLogWriter::WriteOutputMsgImpl(ELogLevel level, const std::string& text) {
    const std::string stamp = TimeStamp();
    const std::string thread = std::to_string(static_cast<unsigned long>(pthread_self()));
    const bool problem = IsProblemLevel(level);
    // Two spaces per depth level, so depth 3 gives six spaces; problem levels are never indented.
    const std::string shift = problem ? std::string() : std::string(2 * GetShift(), ' ');
    const std::string prefix = "[" + stamp + "] <" + thread + "> | ";

    std::string output;
    std::size_t begin = 0;
    bool firstSegment = true;
    // A do-while, so an empty text still writes one prefixed line.
    do {
        const std::size_t lf = text.find('\n', begin);
        // Each segment keeps its own newline, so "a\nb" splits into "a\n" and "b"; a trailing
        // newline ends the loop without an empty segment.
        const std::size_t end = lf == std::string::npos ? text.size() : lf + 1;
        output += prefix;
        // Only the first segment carries "WARN|" or "ERR |"; the continuations get ">>  |", which
        // is the same five characters wide.
        if (problem) output += firstSegment ? (level == ELogLevel::Warning ? "WARN|" : "ERR |") : ">>  |";
        output += shift;
        output.append(text, begin, end - begin);
        begin = end;
        firstSegment = false;
    } while (begin < text.size());

    // std::endl flushes after every message.
    std::ostream& stream = problem ? std::cerr : std::cout;
    stream << output << std::endl;
}

// ---- CLogger ----------------------------------------------------------------------

CLogger::CLogger(std::shared_ptr<ILogWriter> writer)
    : m_writer(writer ? std::move(writer) : std::make_shared<CStdOutLogWriter>()) {}

void CLogger::LogInfo(const std::string& text) const noexcept { m_writer->WriteOutputMsg(ELogLevel::Info, text); }

void CLogger::LogWarning(const std::string& text) const noexcept { m_writer->WriteOutputMsg(ELogLevel::Warning, text); }

void CLogger::LogError(const std::string& text) const noexcept { m_writer->WriteOutputMsg(ELogLevel::Error, text); }

namespace {
// Puts what() on its own line, which the stdout writer prints as a ">>  |" continuation; an empty
// what() leaves the text as it is.
std::string WithException(const std::string& text, const std::exception& e) {
    const std::string what = e.what();
    return what.empty() ? text : text + "\n" + what;
}
}  // namespace

// The outer try covers building the joined string, which happens before WriteOutputMsg's own
// guard.
void CLogger::LogWarningWithException(const std::string& text, const std::exception& e) const noexcept {
    try {
        m_writer->WriteOutputMsg(ELogLevel::Warning, WithException(text, e));
    } catch (...) {
    }
}

void CLogger::LogErrorWithException(const std::string& text, const std::exception& e) const noexcept {
    try {
        m_writer->WriteOutputMsg(ELogLevel::Error, WithException(text, e));
    } catch (...) {
    }
}

// An empty what() is swapped for a fixed text, so the line is never blank.
void CLogger::LogException(const std::exception& e) const noexcept {
    try {
        const std::string what = e.what();
        m_writer->WriteOutputMsg(ELogLevel::Error, what.empty() ? "Exception message is not available." : what);
    } catch (...) {
    }
}

// An empty what() is written at Error level with the bracketed fallback; only a non-empty message
// goes out as a Warning.
void CLogger::LogExceptionAsWarning(const std::exception& e) const noexcept {
    try {
        const std::string what = e.what();
        if (what.empty())
            m_writer->WriteOutputMsg(ELogLevel::Error, "<Exception message is not available.>");
        else
            m_writer->WriteOutputMsg(ELogLevel::Warning, what);
    } catch (...) {
    }
}

// ---- CLogShifter / CLogOperation --------------------------------------------------

CLogShifter::CLogShifter(ILogWriter* writer) : m_writer(writer) { m_writer->IncreaseShift(); }

// The decrease applies to the destroying thread's entry, so a shifter must end on the thread that
// made it.
CLogShifter::~CLogShifter() { m_writer->DecreaseShift(); }

// A quiet operation writes no lines but still indents. The writer is kept as a raw pointer and
// must outlive the operation.
CLogOperation::CLogOperation(bool quiet, ILogWriter* writer, std::string text)
    : m_writer(writer),
      m_quiet(quiet),
      m_text(std::move(text)) {
    // The opening line stands at the outer indentation; what follows is one step in.
    if (!m_text.empty() && !m_quiet) m_writer->WriteOutputMsg(ELogLevel::Info, m_text);
    // Held through a shared_ptr so that Finishing can release the indentation early with reset.
    m_shifter = std::make_shared<CLogShifter>(m_writer);
}

// Each constructor delegates to the quiet-flag one. With empty text no opening line is written,
// but the indentation still applies.
CLogOperation::CLogOperation(ILogWriter* writer, std::string text) : CLogOperation(false, writer, std::move(text)) {}

CLogOperation::CLogOperation(ILogWriter* writer) : CLogOperation(false, writer, std::string()) {}

// Uses the logger's writer, so that writer must outlive this operation.
CLogOperation::CLogOperation(const CLogger& logger, std::string text)
    : CLogOperation(false, logger.GetWriter(), std::move(text)) {}

CLogOperation::CLogOperation(bool quiet, const CLogger& logger, std::string text)
    : CLogOperation(quiet, logger.GetWriter(), std::move(text)) {}

CLogOperation::CLogOperation(const CLogger& logger) : CLogOperation(false, logger.GetWriter(), std::string()) {}

// If LogOk, LogFailed, Finish or Close already ran, this writes nothing. Otherwise, for example
// during unwinding, the operation is reported as failed.
CLogOperation::~CLogOperation() { LogFailed(); }

// Returns true only on the first call, so an operation writes at most one closing line.
bool CLogOperation::Finishing() {
    if (m_finished) return false;
    m_finished = true;
    // Released first, so the closing line stands where the opening line stood.
    m_shifter.reset();
    return true;
}

// Success goes out at Trace level as the opening text plus " ok.", so "Connecting" gives
// "Connecting ok.".
void CLogOperation::LogOk() {
    if (Finishing() && !m_quiet) m_writer->WriteOutputMsg(ELogLevel::Trace, m_text + " ok.");
}

// Same as LogOk, but the caller's text replaces the opening text with its suffix.
void CLogOperation::LogOk(const std::string& text) {
    if (Finishing() && !m_quiet) m_writer->WriteOutputMsg(ELogLevel::Trace, text);
}

// Failure goes out at Info level as the opening text plus " Failed.".
void CLogOperation::LogFailed() {
    try {
        if (Finishing() && !m_quiet) m_writer->WriteOutputMsg(ELogLevel::Info, m_text + " Failed.");
    } catch (...) {
        // Runs from the destructor, possibly during unwinding.
    }
}

void CLogOperation::Finish(bool ok) {
    if (ok)
        LogOk();
    else
        LogFailed();
}

// Ends the operation silently: the indentation is released, no closing line is written, and the
// destructor will not write "Failed".
void CLogOperation::Close() { Finishing(); }

// Written at the current depth, which inside a live operation is one step in from its opening
// line.
void CLogOperation::Log(const std::string& text) {
    if (!m_quiet) m_writer->WriteOutputMsg(ELogLevel::Info, text);
}

void CLogOperation::LogTrace(const std::string& text) {
    if (!m_quiet) m_writer->WriteOutputMsg(ELogLevel::Trace, text);
}

}  // namespace agentclientlib

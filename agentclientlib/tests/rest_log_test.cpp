/*
 * Checks CLogger and CLogOperation against a writer that records each line with its level and
 * indentation, and checks the standard-stream writer used when no writer is given. An operation
 * writes its text when created and indents whatever is logged while it is open. LogOk or
 * Finish(true) closes it with an "ok." line at Trace level, and Finish(false) or destruction while
 * unfinished closes it with a "Failed." line at Info level. Indentation is per thread and must be
 * back at 0 afterwards, and a writer that throws must not make logging calls throw.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <iostream>
#include <memory>
#include <regex>
#include <sstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "agentclientlib/log/Logger.h"
#include "support/CapturingLogWriter.h"

namespace rest_log_test {
namespace {

using agentclientlib::CLogger;
using agentclientlib::CLogOperation;
using agentclientlib::ELogLevel;
using agentclientlib::ILogWriter;
using agentclientlib::testing::CCapturingLogWriter;
using Line = CCapturingLogWriter::SLine;

class LogFixture : public ::testing::Test {
protected:
    // writer is declared before logger, so it already exists when logger is built from it.
    std::shared_ptr<CCapturingLogWriter> writer = std::make_shared<CCapturingLogWriter>();
    CLogger logger{writer};
};

// ---- operation scopes -------------------------------------------------------------

struct SScopeRow {
    const char* name;
    std::function<void(CLogger&)> run;
    std::vector<Line> expected;
};

// Names the row in test listings instead of dumping its bytes.
void PrintTo(const SScopeRow& row, std::ostream* os) { *os << row.name; }

class LogOperationTest : public LogFixture, public ::testing::WithParamInterface<SScopeRow> {};

TEST_P(LogOperationTest, WritesTheExpectedSequence) {
    GetParam().run(logger);
    EXPECT_EQ(writer->lines, GetParam().expected);
    EXPECT_EQ(writer->GetShift(), 0) << "every scope must give its indentation back";
}

// Short names for the level column of the expected lines; each line is level, text and
// indentation.
const ELogLevel I = ELogLevel::Info;
const ELogLevel T = ELogLevel::Trace;

INSTANTIATE_TEST_SUITE_P(
    Sequences, LogOperationTest,
    ::testing::Values(
        SScopeRow{"destroyed_unfinished_reports_failed",
                  [](CLogger& l) { CLogOperation op(l, "Check..."); },
                  {{I, "Check...", 0}, {I, "Check... Failed.", 0}}},
        SScopeRow{"left_by_exception_reports_failed",
                  [](CLogger& l) {
                      // The exception leaves the scope without LogOk, so destruction reports
                      // Failed at the outer indentation.
                      try {
                          CLogOperation op(l, "Work...");
                          l.LogInfo("inside");
                          throw std::runtime_error("x");
                      } catch (const std::exception&) {
                      }
                  },
                  {{I, "Work...", 0}, {I, "inside", 1}, {I, "Work... Failed.", 0}}},
        SScopeRow{"ok_at_trace_level",
                  [](CLogger& l) {
                      // LogOk writes "<text> ok." at Trace level, while the opening line was at
                      // Info.
                      CLogOperation op(l, "Login...");
                      op.LogOk();
                  },
                  {{I, "Login...", 0}, {T, "Login... ok.", 0}}},
        SScopeRow{"ok_with_own_text",
                  [](CLogger& l) {
                      CLogOperation op(l, "A");
                      op.LogOk("done");
                  },
                  {{I, "A", 0}, {T, "done", 0}}},
        SScopeRow{"close_is_silent",
                  [](CLogger& l) {
                      CLogOperation op(l, "Connect...");
                      // Close ends the scope and its indentation without writing a closing line.
                      op.Close();
                  },
                  {{I, "Connect...", 0}}},
        SScopeRow{"empty_text_has_no_opening_line",
                  [](CLogger& l) {
                      // With no text there is no opening line, and the ok line is " ok." with its
                      // leading space.
                      CLogOperation op(l);
                      op.LogOk();
                  },
                  {{T, " ok.", 0}}},
        SScopeRow{"finished_scope_ignores_later_closings",
                  [](CLogger& l) {
                      CLogOperation op(l, "A");
                      // Only the first closing counts: LogFailed, Finish(false) and Close after
                      // LogOk write nothing.
                      op.LogOk();
                      op.LogFailed();
                      op.Finish(false);
                      op.Close();
                  },
                  {{I, "A", 0}, {T, "A ok.", 0}}},
        SScopeRow{"log_and_trace_write_even_after_finish",
                  [](CLogger& l) {
                      CLogOperation op(l, "A");
                      op.Log("in");
                      op.LogTrace("tr");
                      op.Finish(true);
                      // Finish gives the indentation back, so "after" is written at 0.
                      op.Log("after");
                  },
                  {{I, "A", 0}, {I, "in", 1}, {T, "tr", 1}, {T, "A ok.", 0}, {I, "after", 0}}},
        SScopeRow{"finish_false_is_failed",
                  [](CLogger& l) {
                      CLogOperation op(l, "A");
                      op.Finish(false);
                  },
                  {{I, "A", 0}, {I, "A Failed.", 0}}},
        SScopeRow{"quiet_writes_nothing_but_indents",
                  [](CLogger& l) {
                      // A quiet scope (true first) writes neither its opening line nor its own Log
                      // lines, but it still indents the logger's lines.
                      CLogOperation op(true, l, "Hidden");
                      op.Log("hidden too");
                      l.LogInfo("visible");
                  },
                  {{I, "visible", 1}}},
        SScopeRow{"nested_scopes_shift_twice",
                  [](CLogger& l) {
                      // Each open scope adds one level: "deep" is at 2, and each ok line is at its
                      // own scope's level.
                      CLogOperation outer(l, "Outer");
                      {
                          CLogOperation inner(l, "Inner");
                          l.LogInfo("deep");
                          inner.LogOk();
                      }
                      outer.LogOk();
                  },
                  {{I, "Outer", 0}, {I, "Inner", 1}, {I, "deep", 2}, {T, "Inner ok.", 1}, {T, "Outer ok.", 0}}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(LogFixture, ShiftIsPerThread) {
    CLogOperation op(logger, "Main");
    int otherShift = -1;
    // A new thread starts at indentation 0 even while this thread's scope holds it at 1.
    std::thread([&] { otherShift = writer->GetShift(); }).join();
    EXPECT_EQ(otherShift, 0);
    EXPECT_EQ(writer->GetShift(), 1);
    op.Close();
    EXPECT_EQ(writer->GetShift(), 0);
    writer->DecreaseShift();  // without an entry nothing changes
    EXPECT_EQ(writer->GetShift(), 0);
}

// ---- CLogger ----------------------------------------------------------------------

class CEmptyException : public std::exception {
public:
    // An exception with an empty what(), to reach the texts used when no message is available.
    const char* what() const noexcept override { return ""; }
};

TEST_F(LogFixture, LoggerLevelsAndExceptionTexts) {
    const std::runtime_error failure("boom");
    const CEmptyException empty;
    logger.LogInfo("i");
    logger.LogWarning("w");
    logger.LogError("e");
    // With a text, the exception's what() goes on a second line; when what() is empty, only the
    // text is written, as "alone" shows.
    logger.LogWarningWithException("text", failure);
    logger.LogErrorWithException("text", failure);
    logger.LogErrorWithException("alone", empty);
    logger.LogException(failure);
    // With an empty what(), LogException writes a fixed text, and LogExceptionAsWarning writes
    // that text in angle brackets and, as the expected lines show, at Error level rather than
    // Warning.
    logger.LogException(empty);
    logger.LogExceptionAsWarning(failure);
    logger.LogExceptionAsWarning(empty);
    const ELogLevel W = ELogLevel::Warning, E = ELogLevel::Error;
    const std::vector<Line> expected{{I, "i", 0},          {W, "w", 0},
                                     {E, "e", 0},          {W, "text\nboom", 0},
                                     {E, "text\nboom", 0}, {E, "alone", 0},
                                     {E, "boom", 0},       {E, "Exception message is not available.", 0},
                                     {W, "boom", 0},       {E, "<Exception message is not available.>", 0}};
    EXPECT_EQ(writer->lines, expected);
}

class CThrowingWriter : public ILogWriter {
protected:
    // Every write fails, to check that the logger and an operation scope keep the failure to
    // themselves.
    void WriteOutputMsgImpl(ELogLevel, const std::string&) override { throw std::runtime_error("disk full"); }
};

TEST(LogWriter, FailingWriterNeverThrowsIntoTheCaller) {
    CLogger logger(std::make_shared<CThrowingWriter>());
    EXPECT_NO_THROW({
        logger.LogError("x");
        CLogOperation op(logger, "op");
    });
}

// ---- standard-stream writer -------------------------------------------------------

// Swaps std::cout and std::cerr for string buffers while it lives.
class CStreamCapture {
public:
    // m_outText and m_errText are declared before m_out and m_err, so the buffers exist when the
    // initializers swap them in; the old buffers are kept for the destructor.
    CStreamCapture() : m_out(std::cout.rdbuf(m_outText.rdbuf())), m_err(std::cerr.rdbuf(m_errText.rdbuf())) {}
    ~CStreamCapture() {
        // The destructor body runs before the members are destroyed, so the streams get their old
        // buffers back while the capturing ones still exist.
        std::cout.rdbuf(m_out);
        std::cerr.rdbuf(m_err);
    }
    std::string Out() const { return m_outText.str(); }
    std::string Err() const { return m_errText.str(); }

private:
    std::ostringstream m_outText;
    std::ostringstream m_errText;
    std::streambuf* m_out;
    std::streambuf* m_err;
};

// std::getline yields nothing after a final "\n", so "a\n" splits into just "a".
std::vector<std::string> SplitLines(const std::string& text) {
    std::vector<std::string> lines;
    std::string line;
    std::istringstream input(text);
    while (std::getline(input, line)) lines.push_back(line);
    return lines;
}

// "[dd.mm.yyyy hh:mm:ss.mmm] <thread> | " followed by the rest, which is returned.
std::string AfterPrefix(const std::string& line) {
    static const std::regex prefix(R"(^\[\d\d\.\d\d\.\d{4} \d\d:\d\d:\d\d\.\d{3}\] <\d+> \| )");
    std::smatch match;
    // A line without the prefix gives a marked text, so the mismatch shows in the compared vector
    // instead of failing here.
    if (!std::regex_search(line, match, prefix)) return "<bad prefix: " + line + ">";
    return match.suffix();
}

struct SStdOutRow {
    const char* name;
    ELogLevel level;
    const char* text;
    bool inScope;
    bool toErr;
    std::vector<std::string> rests;  // each output line after the common prefix
};

// Names the row in test listings instead of dumping its bytes.
void PrintTo(const SStdOutRow& row, std::ostream* os) { *os << row.name; }

class StdOutWriterTest : public ::testing::TestWithParam<SStdOutRow> {};

TEST_P(StdOutWriterTest, FormatsEveryLine) {
    const SStdOutRow& row = GetParam();
    CStreamCapture capture;
    {
        CLogger logger(nullptr);  // falls back to the standard streams
        std::unique_ptr<CLogOperation> scope;
        // A quiet scope raises the indentation to 1 without writing its own line, so only the
        // message reaches the stream.
        if (row.inScope) scope = std::make_unique<CLogOperation>(true, logger, "quiet");
        logger.GetWriter()->WriteOutputMsg(row.level, row.text);
        if (scope) scope->Close();
    }
    // Warning and Error rows expect stderr and the others stdout; the other stream must stay
    // empty.
    const std::string written = row.toErr ? capture.Err() : capture.Out();
    EXPECT_TRUE((row.toErr ? capture.Out() : capture.Err()).empty());
    ASSERT_FALSE(written.empty());
    EXPECT_EQ(written.back(), '\n');
    std::vector<std::string> rests;
    // Empty lines are kept as "" without a prefix check; every other line must start with the
    // timestamp and thread prefix.
    for (const std::string& line : SplitLines(written)) rests.push_back(line.empty() ? "" : AfterPrefix(line));
    EXPECT_EQ(rests, row.rests);
}

// Indentation is two spaces per level, as the Trace row in a scope shows; Warning and Error mark
// their first line "WARN|" or "ERR |" and each later line ">>  |", and Error ignores the scope's
// indentation.
INSTANTIATE_TEST_SUITE_P(
    Lines, StdOutWriterTest,
    ::testing::Values(
        SStdOutRow{"info_to_stdout", ELogLevel::Info, "hello", false, false, {"hello"}},
        SStdOutRow{"empty_text_one_line", ELogLevel::Info, "", false, false, {""}},
        SStdOutRow{"final_lf_adds_empty_line", ELogLevel::Info, "a\n", false, false, {"a", ""}},
        SStdOutRow{"trace_indented_in_scope", ELogLevel::Trace, "a\nb", true, false, {"  a", "  b"}},
        SStdOutRow{"warning_marker", ELogLevel::Warning, "A\nB", false, true, {"WARN|A", ">>  |B"}},
        SStdOutRow{"error_markers_no_shift", ELogLevel::Error, "x\ny\nz", true, true, {"ERR |x", ">>  |y", ">>  |z"}}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace rest_log_test

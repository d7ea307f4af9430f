// The failure text of a job session made from its log lines: which lines count, how each one is
// cleaned, how they are joined. Each row is one rule, as input lines -> the text.
#include "backup_client/converters/session_log_converters.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "common/logger.h"
#include "support/log_records.h"

namespace velmora::backup_client {
namespace {

namespace pb = agent::DTO::Backup;
using testing_support::LogRecords;

// Two different session identifiers; kOtherGuid shows that only the first identifier found in a
// line is cut, even when another one follows.
constexpr const char* kGuid = "0f8fad5b-d9cb-469f-a165-70867728950e";
constexpr const char* kOtherGuid = "c6da2169-975a-4865-9e10-f4b453fb981b";

// Builds " [{guid}]" with its leading blank; the cut removes the blank, brackets and braces
// together, so "Job session [{guid}] failed" becomes "Job session failed".
std::string InSession(const std::string& guid) { return " [{" + guid + "}]"; }

struct Line {
    pb::LogDetailType type;
    std::string text;
};

// Builds a session with the given result and one job detail per line, in the given order; the
// order matters because rows check log order and which repetition is kept.
pb::BackupJobSessionInfo Session(pb::JobResult result, const std::vector<Line>& lines) {
    pb::BackupJobSessionInfo info;
    info.mutable_data()->set_result(result);
    for (const Line& line : lines) {
        pb::LogDetail* detail = info.add_job_details();
        detail->set_type(line.type);
        detail->set_message(line.text);
    }
    return info;
}

// One error line of a failed session: how the rules clean a single text.
struct TextCase {
    // Becomes the gtest parameter name through the lambda below, so it must be a unique
    // identifier.
    const char* name;
    std::string line;
    std::string expected;
};

class LogLineCleanupTest : public ::testing::TestWithParam<TextCase> {};

// The single line is an error line of a failed session, so the whole text is that line after
// cleaning, plus its closing mark.
TEST_P(LogLineCleanupTest, OneErrorLineOfAFailedSession) {
    const TextCase& row = GetParam();
    EXPECT_EQ(GetSessionFailureMessage(Session(pb::JR_FAILED, {{pb::LDS_ERR, row.line}})), row.expected);
}

// After this phrase, its full stop and everything past it is dropped: "...device. Details: errno
// 28, /var/backup" gives "...device.".
const std::string kNoSpace = "Write failed: No space left on device";

// Only "." and "!" count as a closing mark, so "Disk error?" gains a "."; a skipped line leaves an
// empty text that still gets "."; a guid is cut only at full length, after a blank and in
// "[{...}]", in any letter case.
INSTANTIATE_TEST_SUITE_P(
    Rules, LogLineCleanupTest,
    ::testing::Values(
        TextCase{"ClosedWithAFullStop", "Disk error", "Disk error."},
        TextCase{"FullStopKept", "Disk error.", "Disk error."},
        TextCase{"ExclamationMarkKept", "Disk error!", "Disk error!"},
        TextCase{"QuestionMarkIsNoEnd", "Disk error?", "Disk error?."},
        TextCase{"TrimmedAtBothEnds", " \t Disk error \r\n\v\f", "Disk error."},
        TextCase{"BackingUpSkipped", "Backing up volume /dev/sda1", "."},
        TextCase{"ProcessingFinishedSkipped", "Processing finished with errors at 12:00", "."},
        TextCase{"SkipNeedsTheTrailingBlank", "Backing up", "Backing up."},
        TextCase{"SkipIsCaseSensitive", "backing up volume", "backing up volume."},
        // The skip looks at the line as received, before it is trimmed.
        TextCase{"SkipIsCheckedBeforeTrimming", " Backing up volume", "Backing up volume."},
        TextCase{"SessionGuidCut", "Job session" + InSession(kGuid) + " failed", "Job session failed."},
        TextCase{"UpperCaseSessionGuidCut", "Job session [{0F8FAD5B-D9CB-469F-A165-70867728950E}] failed",
                 "Job session failed."},
        TextCase{"SameGuidCutEverywhere", "session" + InSession(kGuid) + " retried as session" + InSession(kGuid),
                 "session retried as session."},
        TextCase{"OnlyTheFirstGuidCut", "session" + InSession(kGuid) + " then session" + InSession(kOtherGuid),
                 "session then session" + InSession(kOtherGuid) + "."},
        TextCase{"GuidWithoutBracesKept", "session [" + std::string(kGuid) + "] failed",
                 "session [" + std::string(kGuid) + "] failed."},
        TextCase{"GuidWithoutBlankKept", "session[{" + std::string(kGuid) + "}] failed",
                 "session[{" + std::string(kGuid) + "}] failed."},
        TextCase{"GuidAfterOtherWordKept", "Session" + InSession(kGuid), "Session" + InSession(kGuid) + "."},
        TextCase{"ShortGuidKept", "session [{0f8fad5b-d9cb-469f-a165-70867728950}]",
                 "session [{0f8fad5b-d9cb-469f-a165-70867728950}]."},
        TextCase{"GuidCutThenTrimmedNoMore", "Failed: session" + InSession(kGuid), "Failed: session."},
        TextCase{"NoSpaceTailCutAfterItsFullStop", kNoSpace + ". Details: errno 28, /var/backup", kNoSpace + "."},
        TextCase{"NoSpaceTailKeepsTheCharacterAfterDevice", kNoSpace + "\nsecond line\nthird line", kNoSpace + "\n."},
        TextCase{"NoSpaceAtTheEndUnchanged", kNoSpace, kNoSpace + "."},
        TextCase{"NoSpaceWithOnlyItsFullStopUnchanged", kNoSpace + ".", kNoSpace + "."},
        TextCase{"NoSpaceTailAfterTheFirstPhrase", kNoSpace + ". " + kNoSpace + ". twice", kNoSpace + "."},
        // The tail goes, and only the tail: the same words earlier in the line stay.
        TextCase{"NoSpaceTailTextEarlierKept", "x: copy failed. No space left on device. copy failed.",
                 "x: copy failed. No space left on device."},
        TextCase{"GuidAndNoSpaceBothCut", "session" + InSession(kGuid) + ": " + kNoSpace + ". more",
                 "session: " + kNoSpace + "."}),
    [](const auto& info) { return std::string(info.param.name); });

// Which lines of a session take part, and how the selected ones are joined.
struct SessionCase {
    // Names the case in test output, as for TextCase.
    const char* name;
    pb::BackupJobSessionInfo info;
    // "" means the session's result gives no text at all, while "." means lines were selected but
    // cleaned to nothing.
    std::string expected;
};

class SessionFailureTextTest : public ::testing::TestWithParam<SessionCase> {};

// A failed session takes error lines only, a warning session takes warnings and errors, and any
// other result gives "".
TEST_P(SessionFailureTextTest, SelectedLinesJoined) {
    EXPECT_EQ(GetSessionFailureMessage(GetParam().info), GetParam().expected);
}

// Selected lines are trimmed and cut, repetitions dropped after that with the first kept, and the
// rest joined with ". "; the whole text then gets "." unless it ends in "." or "!", so "a." and
// "b" give "a.. b." and "a" and "   " give "a. .".
INSTANTIATE_TEST_SUITE_P(
    Rules, SessionFailureTextTest,
    ::testing::Values(
        SessionCase{"OnlySkippedErrorLines",
                    Session(pb::JR_FAILED, {{pb::LDS_ERR, "Backing up /home"},
                                            {pb::LDS_ERR, "Processing finished with errors at 10:00"}}),
                    "."},
        SessionCase{"WarningSessionJoinsWarningsAndErrorsOnceEach",
                    Session(pb::JR_WARNING, {{pb::LDS_WARN, "x"}, {pb::LDS_ERR, "  x  "}}), "x."},
        SessionCase{"WarningSessionInLogOrder",
                    Session(pb::JR_WARNING, {{pb::LDS_ERR, "e"}, {pb::LDS_INFO, "i"}, {pb::LDS_WARN, "w"}}), "e. w."},
        SessionCase{"FailedSessionIgnoresWarnings",
                    Session(pb::JR_FAILED, {{pb::LDS_WARN, "careful"}, {pb::LDS_ERR, "Broken!"}}), "Broken!"},
        SessionCase{"SeparatorAfterAFullStop", Session(pb::JR_WARNING, {{pb::LDS_ERR, "a."}, {pb::LDS_ERR, "b"}}),
                    "a.. b."},
        SessionCase{"RepetitionsDroppedFirstKept",
                    Session(pb::JR_FAILED, {{pb::LDS_ERR, "b"}, {pb::LDS_ERR, "a"}, {pb::LDS_ERR, "b"}}), "b. a."},
        SessionCase{"RepetitionsFoundAfterTheCuts",
                    Session(pb::JR_FAILED, {{pb::LDS_ERR, "session" + InSession(kGuid) + " failed"},
                                            {pb::LDS_ERR, "session" + InSession(kOtherGuid) + " failed"}}),
                    "session failed."},
        SessionCase{"EmptyLineNotSelected", Session(pb::JR_FAILED, {{pb::LDS_ERR, ""}, {pb::LDS_ERR, "a"}}), "a."},
        SessionCase{"BlankLineTakesPartAsEmptyText",
                    Session(pb::JR_FAILED, {{pb::LDS_ERR, "a"}, {pb::LDS_ERR, "   "}}), "a. ."},
        SessionCase{"InfoLinesNeverCount", Session(pb::JR_WARNING, {{pb::LDS_INFO, "just info"}}), "."},
        SessionCase{"UnknownTypeNeverCounts",
                    Session(pb::JR_WARNING, {{static_cast<pb::LogDetailType>(7), "odd"}, {pb::LDS_WARN, "w"}}), "w."},
        SessionCase{"SuccessGivesNoText", Session(pb::JR_SUCCESS, {{pb::LDS_ERR, "e"}}), ""},
        SessionCase{"NoResultGivesNoText", Session(pb::JR_NONE, {{pb::LDS_ERR, "e"}}), ""},
        SessionCase{"UnknownResultGivesNoText", Session(static_cast<pb::JobResult>(42), {{pb::LDS_ERR, "e"}}), ""},
        SessionCase{"NoDataGivesNoText",
                    [] {
                      // No data message is set on this session, and the text is then empty, as for
                      // a successful session.
                      pb::BackupJobSessionInfo info;
                      info.add_job_details()->set_message("e");
                      info.mutable_job_details(0)->set_type(pb::LDS_ERR);
                      return info;
                    }(),
                    ""}),
    [](const auto& info) { return std::string(info.param.name); });

// JoinLogDetails takes the severities to select, an empty list selecting none and giving "."; the
// error and warning-and-error joins keep log order, so "w" comes before "e".
TEST(LogTextCleanupTest, JoinTakesTheSeverities) {
    const auto lines =
        Session(pb::JR_NONE, {{pb::LDS_INFO, "i"}, {pb::LDS_WARN, "w"}, {pb::LDS_ERR, "e"}}).job_details();
    // The join functions are called with a std::vector, so the repeated field is copied into one.
    const std::vector<pb::LogDetail> details(lines.begin(), lines.end());
    EXPECT_EQ(JoinLogDetails(details, {pb::LDS_INFO}), "i.");
    EXPECT_EQ(JoinLogDetails(details, {}), ".");
    EXPECT_EQ(JoinErrorLogDetails(details), "e.");
    EXPECT_EQ(JoinWarningAndErrorLogDetails(details), "w. e.");
}

TEST(LogTextCleanupTest, CutGuidLogsWhatItCuts) {
    // Drains any record written before, so the count below sees only this test's records.
    LogRecords::Instance().Take();
    const std::string line = "Job session" + InSession(kGuid) + " failed";
    // Used alone, the cut neither trims the line nor adds a closing mark.
    EXPECT_EQ(CutGuidFromMessage(line), "Job session failed");
    EXPECT_EQ(CutGuidFromMessage("nothing to cut"), "nothing to cut");
    // Only records of the "CommonConverters." category are kept; one is expected because a line
    // with nothing to cut writes none.
    const auto records = LogRecords::Instance().Take("CommonConverters.");
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].level, common::log_level::kInfo);
    // The cut text begins with its blank: two blanks follow "Guid".
    EXPECT_EQ(records[0].text, "CommonConverters.CutGuidFromMessage: Guid " + InSession(kGuid) +
                                   " from this message will be cut: " + line);
}

// The first line carries 20000 copies of one identifier, the no-space phrase and a 1 MiB tail;
// then come 50000 short lines.
TEST(LogTextCleanupTest, LongLinesAndLongLogsStayLinear) {
    // A megabyte line full of the same session identifier, one after the "no space" phrase, and a
    // log of many distinct lines: each is one pass over its text.
    std::string line;
    for (int i = 0; i < 20000; ++i) line += "session" + InSession(kGuid) + " ";
    line += "No space left on device.";
    line += std::string(1 << 20, 'x');
    std::string expected;
    // Each "session [{guid}] " loses its cut part and leaves "session ".
    for (int i = 0; i < 20000; ++i) expected += "session ";
    expected += "No space left on device.";
    std::vector<Line> lines{{pb::LDS_ERR, line}};
    // i % 25000 repeats the first 25000 texts once, so the second half is dropped as repetitions.
    for (int i = 0; i < 50000; ++i) lines.push_back({pb::LDS_ERR, "line " + std::to_string(i % 25000)});
    const std::string text = GetSessionFailureMessage(Session(pb::JR_FAILED, lines));
    ASSERT_TRUE(text.starts_with(expected + ". line 0. line 1. "));
    // The last text kept is the 25000th distinct line, since every later one repeats an earlier
    // one.
    EXPECT_TRUE(text.ends_with(". line 24999."));
}

}  // namespace
}  // namespace velmora::backup_client

// IFlrScope served in-process against the fake backup agent: mounting, liveness, browsing,
// restore tasks and file readers. Each call looks its mounter up first, then the reader or
// task; checked are the requests sent, the messages returned, the failures and the scope's
// log records.

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "support/BackupJobSamples.h"
#include "support/flr_scope_fixture.h"

namespace velmora::contracts_testing {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// Failure body reused as the agent's 500 or 503 answer in many tests; its message text is searched
// for in results to show that the agent's own error reaches the caller.
const nlohmann::json kMountFailure = {{"type", "Failure"}, {"message", "The mount went away"}, {"stackTrace", "at x"}};

// ---- mounting ----------------------------------------------------------------------------

TEST_F(FlrScopeTest, MountOibMountsWithAnEmptyDirectoryAndReturnsTheNewMounter) {
    // The agent answers the mount with the mounter's braced id as a JSON string, and the scope
    // must turn that text back into the same Guid checked below.
    AnswerText("POST", "/file-restore/mount", 200, Quoted(kMounter.braced));
    // VELMORA_CALL runs the method through the in-process IFlrScope; its result carries code,
    // message and a value that here holds an optional id, hence the double dereference.
    const auto mounted = VELMORA_CALL(IFlrScope, MountOib, kOib.guid);
    ASSERT_TRUE(mounted.Ok()) << mounted.message;
    ASSERT_TRUE(mounted.value->has_value());
    EXPECT_EQ(**mounted.value, kMounter.guid);
    // The exact text expected: the OIB id goes out braced inside uuidStr, and mountDir is always
    // the empty string. It is passed both parsed and as raw text to ExpectRequest.
    const std::string body = R"({"id":{"uuidStr":")" + kOib.braced + R"("},"mountDir":""})";
    ExpectRequest(OnlyRequest(), "POST", "/file-restore/mount", Token(), nlohmann::json::parse(body), &body);
    // Timed methods log an Enter and a Leave record at level 2. The id in the log is the bare
    // form, while the request carries the braced one.
    EXPECT_THAT(ScopeRecords(), ElementsAre("2 BackupClient_FlrScope.MountOib: Enter. Oib id: " + kOib.bare,
                                            "2 BackupClient_FlrScope.MountOib: Leave, duration < 0.1 sec"));
}

// The expected text is taken first from the REST library called directly against the same 500
// answer, so the test can show the scope passes that text on and adds nothing.
TEST_F(FlrScopeTest, AFailedMountPassesTheBackupAgentsErrorOnAndLogsItsDuration) {
    Answer("POST", "/file-restore/mount", 500, kMountFailure);
    // What the REST library itself throws: the scope passes it on unchanged.
    const std::string expected = agentclientlib::testing::ErrorOf([&] {
        Client().GetFileLevelRestoreScope()->MountOib({agentclientlib::CUuid(kOib.bare), ""});
    });
    // Drops the records the direct library call left, so ScopeRecords sees only the scope's own
    // call.
    testing_support::LogRecords::Instance().Take();
    // Scripted again for the scope's own call, after the direct call above.
    Answer("POST", "/file-restore/mount", 500, kMountFailure);
    const auto mounted = VELMORA_CALL(IFlrScope, MountOib, kOib.guid);
    // -1 is the failure code; the message must equal the library's text byte for byte.
    EXPECT_EQ(mounted.code, -1);
    EXPECT_EQ(mounted.message, expected);
    EXPECT_NE(mounted.message.find("The mount went away"), std::string::npos) << mounted.message;
    // On failure the second record becomes a level 4 "Error happened" line that still carries the
    // duration, in place of Leave.
    EXPECT_THAT(ScopeRecords(), ElementsAre("2 BackupClient_FlrScope.MountOib: Enter. Oib id: " + kOib.bare,
                                            "4 BackupClient_FlrScope.MountOib: Error happened, duration < 0.1 sec"));
}

// Three outcomes of one look-up: a found mounter, a missing one and a failing agent. Only the last
// is an error; a missing mounter is a successful empty answer.
TEST_F(FlrScopeTest, FindMounterReturnsTheAnsweredMounterOrNothing) {
    // An id unlike kMounter, so the check can tell the agent's answer from an echo of the
    // argument.
    const auto other = MakeFlrObject("9b9b9b9b-1111-4222-8333-000000000001");
    AnswerText("GET", kMounterPath, 200, Quoted(other.braced));
    const auto found = VELMORA_CALL(IFlrScope, FindMounter, kMounter.guid);
    ASSERT_TRUE(found.Ok()) << found.message;
    ASSERT_TRUE(found.value->has_value());
    EXPECT_EQ(**found.value, other.guid);  // the backup agent's answer, not the argument

    // Nothing is scripted for this call; as in the liveness UnknownMounter case the fake answers
    // 404, which FindMounter turns into an empty optional with Ok().
    const auto missing = VELMORA_CALL(IFlrScope, FindMounter, kMounter.guid);
    ASSERT_TRUE(missing.Ok()) << missing.message;
    EXPECT_FALSE(missing.value->has_value());
    EXPECT_THAT(SentLines(), ElementsAre("GET " + kMounterPath, "GET " + kMounterPath));
    EXPECT_THAT(ScopeRecords(), ElementsAre("2 BackupClient_FlrScope.FindMounter: Mounter id: " + kMounter.bare,
                                            "2 BackupClient_FlrScope.FindMounter: Mounter id: " + kMounter.bare));

    // A 500 on the same path, unlike the 404 above, fails the call with code -1.
    Answer("GET", kMounterPath, 500, kMountFailure);
    const auto failed = VELMORA_CALL(IFlrScope, FindMounter, kMounter.guid);
    EXPECT_EQ(failed.code, -1);
    EXPECT_NE(failed.message.find("The mount went away"), std::string::npos) << failed.message;
}

// A default-constructed Guid is not refused locally: it goes out as the nil identifier and, with
// nothing scripted, comes back as no mounter.
TEST_F(FlrScopeTest, TheEmptyGuidIsLookedUpAsTheNilIdentifier) {
    const auto found = VELMORA_CALL(IFlrScope, FindMounter, common::Guid());
    ASSERT_TRUE(found.Ok()) << found.message;
    EXPECT_FALSE(found.value->has_value());
    EXPECT_THAT(SentLines(), ElementsAre("GET /file-restore/mounter/00000000-0000-0000-0000-000000000000"));
}

// KnowMounter scripts the mounter look-up so the scope's first step succeeds; only then is the
// oib-id question sent, as the two sent lines show in that order.
TEST_F(FlrScopeTest, GetOibIdAsksTheMounterItLookedUp) {
    KnowMounter();
    AnswerText("GET", kMounterPath + "/oib-id", 200, Quoted(kOib.braced));
    const auto oib = VELMORA_CALL(IFlrScope, GetOibId, kMounter.guid);
    ASSERT_TRUE(oib.Ok()) << oib.message;
    EXPECT_EQ(*oib.value, kOib.guid);
    EXPECT_THAT(SentLines(), ElementsAre("GET " + kMounterPath, "GET " + kMounterPath + "/oib-id"));
    // Untimed methods write one context record and no Enter or Leave lines.
    EXPECT_THAT(ScopeRecords(), ElementsAre("2 BackupClient_FlrScope.GetOibId: Mounter id: " + kMounter.bare));
}

// First Release runs against a known mounter; the second, with nothing scripted again, finds no
// mounter and fails with MounterNotFound's text and a level 4 timed error record.
TEST_F(FlrScopeTest, ReleaseReleasesTheMounterItLookedUpAndTimesIt) {
    KnowMounter();
    AnswerText("POST", kMounterPath + "/release", 200, "");
    const auto released = VELMORA_CALL(IFlrScope, Release, kMounter.guid);
    ASSERT_TRUE(released.Ok()) << released.message;
    EXPECT_THAT(SentLines(), ElementsAre("GET " + kMounterPath, "POST " + kMounterPath + "/release"));
    EXPECT_THAT(ScopeRecords(), ElementsAre("2 BackupClient_FlrScope.Release: Enter. Mounter id: " + kMounter.bare,
                                            "2 BackupClient_FlrScope.Release: Leave, duration < 0.1 sec"));

    // Clears the first Release's records so the following check sees only the failed call.
    testing_support::LogRecords::Instance().Take();
    const auto unknown = VELMORA_CALL(IFlrScope, Release, kMounter.guid);
    EXPECT_EQ(unknown.code, -1);
    EXPECT_EQ(unknown.message, MounterNotFound());
    EXPECT_THAT(ScopeRecords(), ElementsAre("2 BackupClient_FlrScope.Release: Enter. Mounter id: " + kMounter.bare,
                                            "4 BackupClient_FlrScope.Release: Error happened, duration < 0.1 sec"));
}

// Every call on a mounter fails with the mounter's text when the backup agent does not know it,
// after that one look-up and before anything else is asked: also when the reader or task named
// is unknown too. Only the two timed methods log the failure.
TEST_F(FlrScopeTest, AnUnknownMounterFailsEveryCallOnItAfterOneLookUp) {
    // Each call must fail with the mounter's text after exactly one request, the mounter look-up.
    // SCOPED_TRACE names the method whose check fails.
    const auto expectUnknown = [&](const auto& called, const char* name) {
        SCOPED_TRACE(name);
        ExpectFailedAfter(called, MounterNotFound(), {"GET " + kMounterPath});
    };
    expectUnknown(VELMORA_CALL(IFlrScope, GetOibId, kMounter.guid), "GetOibId");
    expectUnknown(VELMORA_CALL(IFlrScope, GetFileInfo, kMounter.guid, std::string("/")), "GetFileInfo");
    expectUnknown(VELMORA_CALL(IFlrScope, ListDirectory, kMounter.guid, std::string("/")), "ListDirectory");
    expectUnknown(VELMORA_CALL(IFlrScope, CreateFileReader, kMounter.guid, std::string("/a")), "CreateFileReader");
    // The paths, target, flag and postfix are never sent, since the mounter check comes first.
    expectUnknown(VELMORA_CALL(IFlrScope, CreateRestoreTaskWithDefaultRequest, kMounter.guid,
                               std::vector<std::string>{"/a"}, std::string("/t"), false, std::string()),
                  "CreateRestoreTaskWithDefaultRequest");
    expectUnknown(
        VELMORA_CALL(IFlrScope, GetRestoreTaskStats, kMounter.guid, kTask.guid, std::uint64_t{1}, std::uint32_t{2}),
        "GetRestoreTaskStats");
    expectUnknown(VELMORA_CALL(IFlrScope, GetRestoreTaskErrors, kMounter.guid, kTask.guid), "GetRestoreTaskErrors");
    expectUnknown(VELMORA_CALL(IFlrScope, AbortRestoreTask, kMounter.guid, kTask.guid), "AbortRestoreTask");
    expectUnknown(
        VELMORA_CALL(IFlrScope, FileReaderRead, kMounter.guid, kReader.guid, std::uint64_t{0}, std::uint64_t{10}),
        "FileReaderRead");
    expectUnknown(VELMORA_CALL(IFlrScope, FileReaderGetSize, kMounter.guid, kReader.guid), "FileReaderGetSize");
    expectUnknown(VELMORA_CALL(IFlrScope, FileReaderIsOpened, kMounter.guid, kReader.guid), "FileReaderIsOpened");
    expectUnknown(VELMORA_CALL(IFlrScope, CloseFileReader, kMounter.guid, kReader.guid), "CloseFileReader");

    // Context text grows by level: mounter alone, then ", restore task id" or ", reader id" with
    // the bare id appended.
    const std::string mounter = "Mounter id: " + kMounter.bare;
    const std::string task = mounter + ", restore task id " + kTask.bare;
    const std::string reader = mounter + ", reader id " + kReader.bare;
    // All records are level 2 context lines in call order, and none of these methods adds an error
    // record.
    EXPECT_THAT(ScopeRecords(), ElementsAre("2 BackupClient_FlrScope.GetOibId: " + mounter,
                                            "2 BackupClient_FlrScope.GetFileInfo: " + mounter,
                                            "2 BackupClient_FlrScope.ListDirectory: " + mounter,
                                            "2 BackupClient_FlrScope.CreateFileReader: " + mounter,
                                            "2 BackupClient_FlrScope.CreateRestoreTaskWithDefaultRequest: " + mounter,
                                            "2 BackupClient_FlrScope.GetRestoreTaskStats: " + task,
                                            "2 BackupClient_FlrScope.GetRestoreTaskErrors: " + task,
                                            "2 BackupClient_FlrScope.AbortRestoreTask: " + task,
                                            "2 BackupClient_FlrScope.FileReaderRead: " + reader,
                                            "2 BackupClient_FlrScope.FileReaderGetSize: " + reader,
                                            "2 BackupClient_FlrScope.FileReaderIsOpened: " + reader,
                                            "2 BackupClient_FlrScope.CloseFileReader: " + reader));
}

// ---- liveness: failures read as "not alive" and "released" -------------------------------

enum class Liveness { kTrue, kFalse, kUnknownMounter, kLookUpFails, kQuestionFails, kUnreadable, kConnectionLost };

// One liveness row: situation drives Script, and alive and released are the answers IsAlive and
// IsReleased must give. Every failing situation expects alive false and released true.
struct LivenessCase {
    const char* name;
    Liveness situation;
    bool alive;
    bool released;

    // Lets gtest print the row by its name instead of its raw bytes.
    friend void PrintTo(const LivenessCase& c, std::ostream* out) { *out << c.name; }
};

// Parameterized over LivenessCase so the same test body runs for each way the question can go.
class FlrLivenessTest : public FlrScopeTest, public ::testing::WithParamInterface<LivenessCase> {
protected:
    // The answers for one question on the mounter ("is-alive" or "is-released").
    void Script(const std::string& question) {
        // For example "is-alive" gives kMounterPath + "/is-alive".
        const std::string path = kMounterPath + "/" + question;
        switch (GetParam().situation) {
            case Liveness::kTrue:
                // The agent answers with a JSON string holding true, not a bare boolean.
                KnowMounter();
                AnswerText("GET", path, 200, R"("true")");
                break;
            case Liveness::kFalse:
                KnowMounter();
                AnswerText("GET", path, 200, R"("false")");
                break;
            // No look-up answer is scripted, so the mounter is unknown and the question is never
            // asked.
            case Liveness::kUnknownMounter:
                break;  // the fake answers 404
            // The look-up itself fails, so the question is never reached.
            case Liveness::kLookUpFails:
                Answer("GET", kMounterPath, 500, kMountFailure);
                break;
            // The look-up succeeds and only the question gets a 503.
            case Liveness::kQuestionFails:
                KnowMounter();
                Answer("GET", path, 503, kMountFailure);
                break;
            // Same bytes as the true answer but without quotes, so it does not read as the
            // expected string.
            case Liveness::kUnreadable:
                KnowMounter();
                AnswerText("GET", path, 200, "true");  // not a JSON string
                break;
            // Only the mounter look-up is dropped, so the question itself is never sent.
            case Liveness::kConnectionLost:
                // Every connection that asks is cut before an answer, a retry on a fresh one included.
                Agent().Script({{"method", "GET"}, {"path", kMounterPath}, {"drop", true}, {"count", 5}});
                break;
        }
    }
};

// Both questions go through the same script. Between them the agent and the test's memory of
// earlier scripts are reset, so is-released starts clean.
TEST_P(FlrLivenessTest, IsAliveAndIsReleasedAnswerEvenWhenTheMounterCannotBeAsked) {
    Script("is-alive");
    const auto alive = VELMORA_CALL(IFlrScope, IsAlive, kMounter.guid);
    ASSERT_TRUE(alive.Ok()) << alive.message;
    // For example QuestionFails: the 503 is swallowed and IsAlive answers false with Ok().
    EXPECT_EQ(*alive.value, GetParam().alive);
    // Without the reset the first half's scripted answers could serve the second question.
    Agent().Reset();
    Forget();
    Script("is-released");
    const auto released = VELMORA_CALL(IFlrScope, IsReleased, kMounter.guid);
    ASSERT_TRUE(released.Ok()) << released.message;
    EXPECT_EQ(*released.value, GetParam().released);
    // The context record only: a failure is swallowed without a record of the scope.
    EXPECT_THAT(ScopeRecords(), ElementsAre("2 BackupClient_FlrScope.IsAlive: Mounter id: " + kMounter.bare,
                                            "2 BackupClient_FlrScope.IsReleased: Mounter id: " + kMounter.bare));
}

// Only AnswersTrue and AnswersFalse give matching pairs; every failure row gives false and true.
// The generator uses the row's name as the test name.
INSTANTIATE_TEST_SUITE_P(Situations, FlrLivenessTest,
                         ::testing::Values(LivenessCase{"AnswersTrue", Liveness::kTrue, true, true},
                                           LivenessCase{"AnswersFalse", Liveness::kFalse, false, false},
                                           LivenessCase{"UnknownMounter", Liveness::kUnknownMounter, false, true},
                                           LivenessCase{"LookUpFails", Liveness::kLookUpFails, false, true},
                                           LivenessCase{"QuestionFails", Liveness::kQuestionFails, false, true},
                                           LivenessCase{"UnreadableAnswer", Liveness::kUnreadable, false, true},
                                           LivenessCase{"ConnectionLost", Liveness::kConnectionLost, false, true}),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- browsing -----------------------------------------------------------------------------

const std::string kPath = "/home/\xC3\xA9l\xC3\xA8ve/My Files/\"quoted\"";

// The path holds non-ASCII bytes, a space and double quotes, and must reach the agent as the
// request body unchanged; the answer's fields are copied into the DTO.
TEST_F(FlrScopeTest, GetFileInfoSendsThePathAndConvertsTheAnswer) {
    KnowMounter();
    Answer("GET", kMounterPath + "/file-info", 200,
           {{"fileType", "Symlink"},
            {"originalPath", "/data/link"},
            {"size", 12},
            {"creationTimeUtc", 1'700'000'000},
            {"modificationTimeUtc", 1'700'000'001},
            {"accessTimeUtc", -1},
            {"linkTargetPath", "../target"},
            {"owner", "alice"},
            {"group", "staff"},
            {"permissions", 0755},
            {"xattrs", {{{"name", "user.tag"}, {"value", {1, 2}}}}}});
    const auto info = VELMORA_CALL(IFlrScope, GetFileInfo, kMounter.guid, kPath);
    ASSERT_TRUE(info.Ok()) << info.message;
    EXPECT_EQ(info.value->file_type(), agent::DTO::FLR::FT_SYMLINK);
    EXPECT_EQ(info.value->original_path(), "/data/link");
    EXPECT_EQ(info.value->size(), 12u);
    // Times arrive as integer seconds and are kept as seconds of the timestamp fields.
    EXPECT_EQ(info.value->creation_time_utc().seconds(), 1'700'000'000);
    EXPECT_EQ(info.value->modification_time_utc().seconds(), 1'700'000'001);
    // A negative time is kept as -1, with no clamping to zero.
    EXPECT_EQ(info.value->access_time_utc().seconds(), -1);
    // linkTargetPath in the answer sets the optional field for GetFileInfo; ListDirectory below
    // drops it.
    ASSERT_TRUE(info.value->has_opt_link_target_path());
    EXPECT_EQ(info.value->opt_link_target_path(), "../target");
    EXPECT_EQ(info.value->owner(), "alice");
    EXPECT_EQ(info.value->group(), "staff");
    // 0755 is an octal literal on both sides, decimal 493, so the bits pass through unchanged.
    EXPECT_EQ(info.value->permissions(), 0755u);
    const auto sent = Sent();
    // Two requests: the mounter look-up, then file-info.
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[0].method + " " + sent[0].target, "GET " + kMounterPath);
    EXPECT_EQ(sent[1].method + " " + sent[1].target, "GET " + kMounterPath + "/file-info");
    EXPECT_EQ(sent[1].body, kPath);  // the path's bytes as they are

    // A regular file: no link target.
    KnowMounter();
    // An answer with only two fields still converts; absent fields leave the DTO at its defaults.
    Answer("GET", kMounterPath + "/file-info", 200, {{"fileType", "File"}, {"originalPath", "/data/f"}});
    const auto file = VELMORA_CALL(IFlrScope, GetFileInfo, kMounter.guid, std::string("/data/f"));
    ASSERT_TRUE(file.Ok()) << file.message;
    EXPECT_EQ(file.value->file_type(), agent::DTO::FLR::FT_FILE);
    EXPECT_FALSE(file.value->has_opt_link_target_path());
}

// Entries come back in the agent's order, /z, /a, /m, not sorted, and even the symlink with a
// linkTargetPath loses it.
TEST_F(FlrScopeTest, ListDirectoryKeepsTheBackupAgentsOrderWithoutLinkTargets) {
    KnowMounter();
    Answer(
        "GET", kMounterPath + "/list-dir", 200,
        nlohmann::json::array({{{"fileType", "Directory"}, {"originalPath", "/z"}, {"owner", "root"}},
                               {{"fileType", "Symlink"}, {"originalPath", "/a"}, {"size", 3}, {"linkTargetPath", "/b"}},
                               {{"fileType", "UnixFifo"}, {"originalPath", "/m"}, {"modificationTimeUtc", 5}}}));
    const auto listed = VELMORA_CALL(IFlrScope, ListDirectory, kMounter.guid, kPath);
    ASSERT_TRUE(listed.Ok()) << listed.message;
    const auto& entries = *listed.value;
    // One DTO per array element, none merged or dropped.
    ASSERT_EQ(entries.size(), 3u);
    EXPECT_EQ(entries[0].original_path(), "/z");
    EXPECT_EQ(entries[0].file_type(), agent::DTO::FLR::FT_DIRECTORY);
    EXPECT_EQ(entries[0].owner(), "root");
    EXPECT_EQ(entries[1].original_path(), "/a");
    EXPECT_EQ(entries[1].file_type(), agent::DTO::FLR::FT_SYMLINK);
    EXPECT_EQ(entries[1].size(), 3u);
    EXPECT_EQ(entries[2].original_path(), "/m");
    EXPECT_EQ(entries[2].file_type(), agent::DTO::FLR::FT_UNIX_FIFO);
    EXPECT_EQ(entries[2].modification_time_utc().seconds(), 5);
    // Checks all entries, the symlink /a included.
    for (const auto& entry : entries) {
        EXPECT_FALSE(entry.has_opt_link_target_path()) << entry.original_path();
    }
    const auto sent = Sent();
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[1].method + " " + sent[1].target, "GET " + kMounterPath + "/list-dir");
    EXPECT_EQ(sent[1].body, kPath);

    KnowMounter();
    // An empty array is a successful empty list, not an error.
    AnswerText("GET", kMounterPath + "/list-dir", 200, "[]");
    const auto empty = VELMORA_CALL(IFlrScope, ListDirectory, kMounter.guid, std::string("/empty"));
    ASSERT_TRUE(empty.Ok()) << empty.message;
    EXPECT_THAT(*empty.value, IsEmpty());
}

// A file type that the REST library cannot read fails there; the message is never partial.
TEST_F(FlrScopeTest, AnUnreadableEntryFailsTheWholeListing) {
    // The first entry is valid, yet the second's file type fails the whole call with code -1 and
    // no partial list.
    KnowMounter();
    Answer("GET", kMounterPath + "/list-dir", 200,
           nlohmann::json::array({{{"fileType", "File"}, {"originalPath", "/ok"}}, {{"fileType", "_number"}}}));
    const auto listed = VELMORA_CALL(IFlrScope, ListDirectory, kMounter.guid, std::string("/"));
    EXPECT_EQ(listed.code, -1);
    // Only a fragment of the library's message is checked.
    EXPECT_NE(listed.message.find("Unsupported file type: [8]."), std::string::npos) << listed.message;
}

// A null element would reach the management agent as a made-up entry (a file with an empty
// path, an error without a reason): the call fails like every other list.
TEST_F(FlrScopeTest, ANullElementFailsTheListing) {
    // Covers two different lists, directory entries and restore errors; each fails on one null
    // element after a valid one.
    KnowMounter();
    AnswerText("GET", kMounterPath + "/list-dir", 200, R"([{"fileType":"File","originalPath":"/ok"},null])");
    const auto listed = VELMORA_CALL(IFlrScope, ListDirectory, kMounter.guid, std::string("/"));
    EXPECT_EQ(listed.code, -1);
    EXPECT_NE(listed.message.find("DTO shouldn't be null."), std::string::npos) << listed.message;

    // KnowTask scripts the task look-up that follows the mounter's.
    KnowMounter();
    KnowTask();
    AnswerText("GET", kTaskPath + "/results", 200, R"([null])");
    const auto errors = VELMORA_CALL(IFlrScope, GetRestoreTaskErrors, kMounter.guid, kTask.guid);
    EXPECT_EQ(errors.code, -1);
    EXPECT_NE(errors.message.find("DTO shouldn't be null."), std::string::npos) << errors.message;
}

// Opens a reader by POSTing the raw path bytes; the answer's braced id comes back as the reader's
// Guid.
TEST_F(FlrScopeTest, CreateFileReaderOpensThePathOnTheMounter) {
    KnowMounter();
    AnswerText("POST", kMounterPath + "/file-reader", 200, Quoted(kReader.braced));
    const auto created = VELMORA_CALL(IFlrScope, CreateFileReader, kMounter.guid, kPath);
    ASSERT_TRUE(created.Ok()) << created.message;
    ASSERT_TRUE(created.value->has_value());
    EXPECT_EQ(**created.value, kReader.guid);
    const auto sent = Sent();
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[1].method + " " + sent[1].target, "POST " + kMounterPath + "/file-reader");
    EXPECT_EQ(sent[1].body, kPath);
}

// The refusal happens after the mounter look-up but before any file-info request, so only one line
// is sent.
TEST_F(FlrScopeTest, APathWithANulByteIsRefusedBeforeItIsSent) {
    // Cut at the NUL, it would name another file.
    KnowMounter();
    // The explicit length 4 keeps the NUL and the b; built from the literal alone, the string
    // would stop at "/a".
    const auto refused = VELMORA_CALL(IFlrScope, GetFileInfo, kMounter.guid, std::string("/a\0b", 4));
    EXPECT_EQ(refused.code, -1);
    EXPECT_THAT(SentLines(), ElementsAre("GET " + kMounterPath));
}

// ---- restore tasks ------------------------------------------------------------------------

struct PostfixCase {
    const char* name;
    const char* postfix;

    friend void PrintTo(const PostfixCase& c, std::ostream* out) { *out << c.name; }
};

class FlrRestoreTaskTest : public FlrScopeTest, public ::testing::WithParamInterface<PostfixCase> {};

// The backup agent's defaults stand, skipping existing files included; only the postfix is the
// caller's, an empty one too.
TEST_P(FlrRestoreTaskTest, TheDefaultRequestGetsTheCallersPostfixAndNothingElse) {
    // Three requests follow: mounter look-up, the agent's default request built from the caller's
    // sources, target and overwrite flag, then the task created from those defaults.
    KnowMounter();
    const nlohmann::json defaults = {{"sourcePaths", {"/a", "/b c"}},
                                     {"targetDir", "/restore/here"},
                                     {"overwriteExisting", true},
                                     {"skipExisting", true},
                                     {"postfixForExisting", "_agent"}};
    // The defaults deliberately differ from the caller: the target dir is "/restore/here" and
    // skipExisting is true, and both must reach the task unchanged.
    Answer("GET", "/file-restore/mounter/restore-task/default-request", 200, defaults);
    AnswerText("POST", kMounterPath + "/restore-task", 200, Quoted(kTask.braced));
    const auto created = VELMORA_CALL(IFlrScope, CreateRestoreTaskWithDefaultRequest, kMounter.guid,
                                      std::vector<std::string>{"/a", "/b c"}, std::string("/restore"), true,
                                      std::string(GetParam().postfix));
    ASSERT_TRUE(created.Ok()) << created.message;
    ASSERT_TRUE(created.value->has_value());
    EXPECT_EQ(**created.value, kTask.guid);
    const auto sent = Sent();
    ASSERT_EQ(sent.size(), 3u);
    EXPECT_EQ(sent[0].method + " " + sent[0].target, "GET " + kMounterPath);
    // The default-request query carries only the caller's paths, target dir and overwrite flag;
    // the postfix is not part of it.
    ExpectRequest(
        sent[1], "GET", "/file-restore/mounter/restore-task/default-request", Token(),
        {{"pathsInsidePoint", {"/a", "/b c"}}, {"dirPathOnTargetHost", "/restore"}, {"overwriteExisting", true}});
    // Expected POST body: the defaults with only postfixForExisting replaced. In the Empty row it
    // becomes "" and the agent's "_agent" is dropped.
    nlohmann::json task = defaults;
    task["postfixForExisting"] = GetParam().postfix;
    ExpectRequest(sent[2], "POST", kMounterPath + "/restore-task", Token(), task);
}

// Two rows: a postfix given and an empty one.
INSTANTIATE_TEST_SUITE_P(Postfixes, FlrRestoreTaskTest,
                         ::testing::Values(PostfixCase{"Given", "_mine"}, PostfixCase{"Empty", ""}),
                         [](const auto& info) { return std::string(info.param.name); });

// Each task call makes three requests: mounter look-up, task look-up, then the task's own
// endpoint.
TEST_F(FlrScopeTest, TaskStatsErrorsAndAbortGoToTheTaskOfTheMounter) {
    KnowMounter();
    KnowTask();
    Answer("GET", kTaskPath + "/stats", 200,
           {{"isRunning", true}, {"percents", 42}, {"overallSize", 1000}, {"processedSize", 420}, {"usn", 77}});
    // The 64-bit usn and 32-bit wait time are both at their maximum, to show neither is narrowed
    // or changed in sign.
    const auto stats = VELMORA_CALL(IFlrScope, GetRestoreTaskStats, kMounter.guid, kTask.guid,
                                    std::uint64_t{0xFFFFFFFFFFFFFFFFull}, std::uint32_t{0xFFFFFFFFu});
    ASSERT_TRUE(stats.Ok()) << stats.message;
    EXPECT_TRUE(stats.value->is_running());
    EXPECT_EQ(stats.value->percents(), 42);
    EXPECT_EQ(stats.value->overall_size(), 1000u);
    EXPECT_EQ(stats.value->processed_size(), 420u);
    EXPECT_EQ(stats.value->usn(), 77u);
    auto sent = Sent();
    ASSERT_EQ(sent.size(), 3u);
    EXPECT_EQ(sent[0].method + " " + sent[0].target, "GET " + kMounterPath);
    EXPECT_EQ(sent[1].method + " " + sent[1].target, "GET " + kTaskPath);
    // usn and wait time unchanged, at their limits.
    const std::string statsBody = R"({"waitMs":4294967295,"usn":18446744073709551615})";
    // The usn 18446744073709551615 is the 64-bit maximum and waitMs 4294967295 the 32-bit maximum;
    // both are also checked against the raw text.
    ExpectRequest(sent[2], "GET", kTaskPath + "/stats", Token(), nlohmann::json::parse(statsBody), &statsBody);

    // Starts the next case with empty scripts and an empty sent list, so the look-ups are scripted
    // again.
    Forget();
    KnowMounter();
    KnowTask();
    // Each result maps its three fields to path_inside_point, path_on_target_host and
    // failure_reason, in order.
    Answer(
        "GET", kTaskPath + "/results", 200,
        nlohmann::json::array({{{"pathInsidePoint", "/a"}, {"pathOnTargetHost", "/t/a"}, {"failureReason", "denied"}},
                               {{"pathInsidePoint", "/b"}, {"pathOnTargetHost", "/t/b"}, {"failureReason", "full"}}}));
    const auto errors = VELMORA_CALL(IFlrScope, GetRestoreTaskErrors, kMounter.guid, kTask.guid);
    ASSERT_TRUE(errors.Ok()) << errors.message;
    ASSERT_EQ(errors.value->size(), 2u);
    EXPECT_EQ((*errors.value)[0].path_inside_point(), "/a");
    EXPECT_EQ((*errors.value)[0].path_on_target_host(), "/t/a");
    EXPECT_EQ((*errors.value)[0].failure_reason(), "denied");
    EXPECT_EQ((*errors.value)[1].failure_reason(), "full");
    EXPECT_THAT(SentLines(), ElementsAre("GET " + kMounterPath, "GET " + kTaskPath, "GET " + kTaskPath + "/results"));

    Forget();
    KnowMounter();
    KnowTask();
    AnswerText("POST", kTaskPath + "/abort", 200, "");
    const auto aborted = VELMORA_CALL(IFlrScope, AbortRestoreTask, kMounter.guid, kTask.guid);
    ASSERT_TRUE(aborted.Ok()) << aborted.message;
    EXPECT_THAT(SentLines(), ElementsAre("GET " + kMounterPath, "GET " + kTaskPath, "POST " + kTaskPath + "/abort"));
}

// With the mounter known but the task unscripted, each call fails with TaskNotFound's text after
// both look-ups. The mounter is scripted again before each call.
TEST_F(FlrScopeTest, AnUnknownTaskOfAKnownMounterFailsWithTheTasksText) {
    const std::vector<std::string> lookUps = {"GET " + kMounterPath, "GET " + kTaskPath};
    KnowMounter();
    ExpectFailedAfter(
        VELMORA_CALL(IFlrScope, GetRestoreTaskStats, kMounter.guid, kTask.guid, std::uint64_t{0}, std::uint32_t{0}),
        TaskNotFound(), lookUps);
    KnowMounter();
    ExpectFailedAfter(VELMORA_CALL(IFlrScope, GetRestoreTaskErrors, kMounter.guid, kTask.guid), TaskNotFound(),
                      lookUps);
    KnowMounter();
    ExpectFailedAfter(VELMORA_CALL(IFlrScope, AbortRestoreTask, kMounter.guid, kTask.guid), TaskNotFound(), lookUps);
}

// ---- file readers -------------------------------------------------------------------------

std::vector<unsigned char> LargeBlock() {
    // 300,000 bytes need 19 bits of length, more than the 14 that two 7-bit bytes hold.
    std::vector<unsigned char> bytes(300'000);
    // The value is truncated to 8 bits: i = 2 gives 262, stored as 6, and i = 256 gives 33537,
    // stored as 1, so the pattern does not repeat every 256 bytes.
    for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<unsigned char>(i * 131 + i / 256);
    return bytes;
}

std::string LargeBlockText() {
    // Writes the same bytes as a JSON array of decimal numbers, the form the agent answers a read
    // with.
    std::string text = "[";
    for (const unsigned char byte : LargeBlock()) {
        // Until the first number the text is just "[", so a comma goes before every number but the
        // first; an empty block gives "[]".
        if (text.size() > 1) text += ',';
        text += std::to_string(byte);
    }
    return text + "]";
}

// Every row asks for 4 bytes at the maximum offset, yet the result must be what the agent sent: 4,
// 1, none, or 300,000 bytes, neither padded nor cut.
TEST_F(FlrScopeTest, FileReaderReadReturnsExactlyTheBytesSentHoweverMany) {
    const struct {
        const char* name;
        std::string answer;
        std::vector<unsigned char> bytes;
    } rows[] = {
        {"AsAsked", "[0,255,10,0]", {0x00, 0xFF, 0x0A, 0x00}},
        {"FewerThanAsked", "[7]", {0x07}},
        {"None", "[]", {}},
        // Long enough for the compact runs and a length of three 7-bit bytes.
        {"Large", LargeBlockText(), LargeBlock()},
    };
    // Each row starts from a fresh script and sent list, then scripts the mounter look-up, the
    // reader look-up and the read.
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        Forget();
        KnowMounter();
        KnowReader();
        AnswerText("POST", kReaderPath + "/read", 200, row.answer);
        // Offset 18446744073709551615 is the 64-bit maximum and must reach the body unchanged.
        const auto read = VELMORA_CALL(IFlrScope, FileReaderRead, kMounter.guid, kReader.guid,
                                       std::uint64_t{0xFFFFFFFFFFFFFFFFull}, std::uint64_t{4});
        ASSERT_TRUE(read.Ok()) << read.message;
        EXPECT_EQ(*read.value, row.bytes);
        const auto sent = Sent();
        ASSERT_EQ(sent.size(), 3u);
        EXPECT_EQ(sent[0].method + " " + sent[0].target, "GET " + kMounterPath);
        EXPECT_EQ(sent[1].method + " " + sent[1].target, "GET " + kReaderPath);
        const std::string body = R"({"offset":18446744073709551615,"size":4})";
        ExpectRequest(sent[2], "POST", kReaderPath + "/read", Token(), nlohmann::json::parse(body), &body);
    }
}

// Three reader calls, each after a mounter look-up and a reader look-up, with a fresh script
// between them.
TEST_F(FlrScopeTest, ReaderSizeOpennessAndCloseGoToTheReaderOfTheMounter) {
    KnowMounter();
    KnowReader();
    // A bare JSON number at the 64-bit maximum must parse without loss into the uint64 size.
    AnswerText("GET", kReaderPath + "/size", 200, "18446744073709551615");
    const auto size = VELMORA_CALL(IFlrScope, FileReaderGetSize, kMounter.guid, kReader.guid);
    ASSERT_TRUE(size.Ok()) << size.message;
    EXPECT_EQ(*size.value, 0xFFFFFFFFFFFFFFFFull);
    EXPECT_THAT(SentLines(), ElementsAre("GET " + kMounterPath, "GET " + kReaderPath, "GET " + kReaderPath + "/size"));

    Forget();
    KnowMounter();
    KnowReader();
    // Openness comes back as a JSON string holding true, as liveness answers do.
    AnswerText("GET", kReaderPath + "/is-opened", 200, R"("true")");
    const auto opened = VELMORA_CALL(IFlrScope, FileReaderIsOpened, kMounter.guid, kReader.guid);
    ASSERT_TRUE(opened.Ok()) << opened.message;
    EXPECT_TRUE(*opened.value);
    EXPECT_THAT(SentLines(),
                ElementsAre("GET " + kMounterPath, "GET " + kReaderPath, "GET " + kReaderPath + "/is-opened"));

    Forget();
    KnowMounter();
    KnowReader();
    AnswerText("POST", kReaderPath + "/close", 200, "");
    const auto closed = VELMORA_CALL(IFlrScope, CloseFileReader, kMounter.guid, kReader.guid);
    ASSERT_TRUE(closed.Ok()) << closed.message;
    EXPECT_THAT(SentLines(),
                ElementsAre("GET " + kMounterPath, "GET " + kReaderPath, "POST " + kReaderPath + "/close"));
}

// The mounter is known but the reader is never scripted, so each call fails with ReaderNotFound's
// text after both look-ups. The mounter is scripted again before each call.
TEST_F(FlrScopeTest, AnUnknownReaderOfAKnownMounterFailsWithTheReadersText) {
    const std::vector<std::string> lookUps = {"GET " + kMounterPath, "GET " + kReaderPath};
    KnowMounter();
    ExpectFailedAfter(
        VELMORA_CALL(IFlrScope, FileReaderRead, kMounter.guid, kReader.guid, std::uint64_t{0}, std::uint64_t{1}),
        ReaderNotFound(), lookUps);
    KnowMounter();
    ExpectFailedAfter(VELMORA_CALL(IFlrScope, FileReaderGetSize, kMounter.guid, kReader.guid), ReaderNotFound(),
                      lookUps);
    KnowMounter();
    ExpectFailedAfter(VELMORA_CALL(IFlrScope, FileReaderIsOpened, kMounter.guid, kReader.guid), ReaderNotFound(),
                      lookUps);
    KnowMounter();
    ExpectFailedAfter(VELMORA_CALL(IFlrScope, CloseFileReader, kMounter.guid, kReader.guid), ReaderNotFound(), lookUps);
}

// What the library's own read of the scripted block fails with.
std::string LibraryReadError(agentclientlib::CRestClient& client, const std::string& mounter,
                             const std::string& reader) {
    // Walks the library's own chain from mounter to reader with bare ids and reads 4 bytes from
    // offset 0, as the scope's call below does.
    return agentclientlib::testing::ErrorOf([&] {
        client.GetFileLevelRestoreScope()
            ->GetMounter(agentclientlib::CUuid(mounter))
            ->GetFileReader(agentclientlib::CUuid(reader))
            ->Read(0, 4);
    });
}

// The block is decoded straight into the answer: one the library refuses fails the call with
// the library's own text, and no part of it is answered.
TEST_F(FlrScopeTest, ARefusedBlockFailsWithTheLibrarysTextAndNoBytes) {
    // Each answer is refused: a non-number, 256 beyond a byte, a null element, an unclosed array,
    // a bare null and trailing data after the array.
    for (const char* answer : {"[1,2,x]", "[1,256,3]", "[1,null,3]", "[1,2", "null", "[1,2,3] 4"}) {
        SCOPED_TRACE(answer);
        // The same script serves both the direct library read and the scope's read, so both meet
        // identical answers.
        const auto script = [&] {
            Forget();
            KnowMounter();
            KnowReader();
            AnswerText("POST", kReaderPath + "/read", 200, answer);
        };
        script();
        const std::string expected = LibraryReadError(Client(), kMounter.bare, kReader.bare);
        // An empty text would mean the library did not fail, and the equality check below would
        // then prove nothing.
        ASSERT_FALSE(expected.empty());
        script();
        const auto read =
            VELMORA_CALL(IFlrScope, FileReaderRead, kMounter.guid, kReader.guid, std::uint64_t{0}, std::uint64_t{4});
        EXPECT_EQ(read.code, -1);
        EXPECT_EQ(read.message, expected);
        // Not even the bytes before the bad element are returned.
        EXPECT_FALSE(read.value.has_value());
    }
}

// A 500 on the read itself, after both look-ups succeed, must reach the caller as the library's
// exact text.
TEST_F(FlrScopeTest, AFailingReadPassesTheBackupAgentsErrorOnUnchanged) {
    const auto script = [&] {
        KnowMounter();
        KnowReader();
        Answer("POST", kReaderPath + "/read", 500, kMountFailure);
    };
    script();
    // The expected text comes from the library's own read against the same 500.
    const std::string expected = LibraryReadError(Client(), kMounter.bare, kReader.bare);
    script();
    const auto read =
        VELMORA_CALL(IFlrScope, FileReaderRead, kMounter.guid, kReader.guid, std::uint64_t{0}, std::uint64_t{4});
    EXPECT_EQ(read.code, -1);
    EXPECT_EQ(read.message, expected);
    EXPECT_NE(read.message.find("The mount went away"), std::string::npos) << read.message;
}

}  // namespace
}  // namespace velmora::contracts_testing

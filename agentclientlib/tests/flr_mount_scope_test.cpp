// Mounting and the mounter scope against the fake backup agent: requests (GET with a
// raw text body and no content type, GET with a JSON body), identifiers taken from the
// answers, string booleans, bare numbers, 404 as nothing only in the Find calls.
#include <functional>
#include <memory>
#include <ostream>
#include <stdexcept>
#include <string>

#include <gtest/gtest.h>

#include "agentclientlib/RestClient.h"
#include "agentclientlib/exc/RestExceptions.h"
#include "agentclientlib/scopes/fileLevelRestore/RestFileLevelRestoreScope.h"
#include "internal/dto/DtoMapping.h"
#include "support/BackupJobSamples.h"
#include "support/PlaceIds.h"
#include "support/ScopeTest.h"

namespace flr_mount_scope_test {
using namespace agentclientlib;
namespace dto = agentclientlib::internal::dto;
using agentclientlib::testing::Bare;

namespace {

// kOib is the image id sent to MountOib and the id GetOibId must give back; kMounter is the id the
// fake agent answers with, and every mounter handle in this file is built on it.
const CUuid kOib("{0a0a0a0a-1111-4222-8333-444444444444}");
const CUuid kMounter("{3c3c3c3c-1111-4222-8333-999999999999}");
// kOther serves as a second id: FindMounter looks it up, and the reader and restore-task calls ask
// for it and get it back.
const CUuid kOther("{4d4d4d4d-1111-4222-8333-aaaaaaaaaaaa}");

// Wraps a text in double quotes to make the JSON string answers that carry identifiers; it escapes
// nothing, which is enough for the id texts it is given here.
std::string Quoted(const std::string& text) { return "\"" + text + "\""; }
// Path of the mounter kMounter; the per-mounter calls below append their own suffixes to it, and
// looking up kMounter itself requests this path bare.
const std::string kBase = "/file-restore/mounter/" + Bare(kMounter);

class FlrScopeTest : public agentclientlib::testing::CScopeTest {
protected:
    // Returns the client's file-level restore scope by reference; the pointer is dereferenced
    // without a check, so the client must provide one.
    CRestFileLevelRestoreScope& Flr() { return *Client().GetFileLevelRestoreScope(); }
    // Builds a mounter handle straight from kMounter and the scope's client data, without asking
    // the agent, so the tests of the mounter's calls start with no request recorded.
    std::shared_ptr<CRestFlrMounterScope> Mounter() {
        return std::make_shared<CRestFlrMounterScope>(kMounter, Client().GetFileLevelRestoreScope()->GetClientData());
    }
};

// ---- mounting -----------------------------------------------------------------------

TEST_F(FlrScopeTest, MountOibSendsTheRequestAndTakesTheAnsweredId) {
    // Three spellings of the answered id must all give back kMounter: the braced form from ToStr,
    // the Bare form and an upper-case form.
    for (const std::string& answer :
         {Quoted(kMounter.ToStr()), Quoted(Bare(kMounter)), Quoted("3C3C3C3C-1111-4222-8333-999999999999")}) {
        // Clears the previous pass's record so that OnlyRequest sees only this pass's request.
        Forget();
        AnswerText("POST", "/file-restore/mount", 200, answer);
        const auto mounter = Flr().MountOib(SFlrMountOibRequest{kOib, ""});
        ASSERT_TRUE(mounter);
        EXPECT_EQ(mounter->GetId(), kMounter) << answer;
        const auto request = OnlyRequest();
        // The image id travels inside an object under uuidStr in its braced form, and the empty
        // mountDir is sent rather than dropped; the exact text is passed along with the parsed
        // JSON.
        const std::string body = R"({"id":{"uuidStr":")" + kOib.ToStr() + R"("},"mountDir":""})";
        ExpectRequest(request, "POST", "/file-restore/mount", Token(), nlohmann::json::parse(body), &body);
        EXPECT_EQ(request.Header("Content-Type"), "application/json");
    }
}

TEST_F(FlrScopeTest, MountOibFailures) {
    EXPECT_THROW(Flr().MountOib({kOib, ""}), exc::CRestServerError);  // unscripted: 404
    // None of these answers is a JSON string, so each fails in parsing before any UUID conversion,
    // including the first, which is the right id without quotes.
    for (const char* answer : {"3c3c3c3c-1111-4222-8333-999999999999", "null", "", "{}", "true"}) {
        AnswerText("POST", "/file-restore/mount", 200, answer);
        EXPECT_THROW(Flr().MountOib({kOib, ""}), dto::ParsingError) << answer;
    }
    // A well-formed JSON string that is no UUID gets past parsing and fails in the conversion; the
    // message gives the length of the text, 7 for mount-1, instead of the text itself.
    AnswerText("POST", "/file-restore/mount", 200, R"("mount-1")");
    try {
        Flr().MountOib({kOib, ""});
        ADD_FAILURE() << "accepted";
    } catch (const exc::CRestApiException& e) {
        EXPECT_EQ(e.GetMessage(), "Failed to convert [a text of 7 bytes] to UUID.");
    }
    // Clears the record so that the Sent check below covers only the refused call.
    Forget();
    // The length argument keeps the NUL inside the six-byte mountDir; such a directory is refused
    // with invalid_argument, and no request goes out.
    EXPECT_THROW(Flr().MountOib({kOib, std::string("/mnt\0x", 6)}), std::invalid_argument);
    EXPECT_TRUE(Sent().empty());
}

// FindMounter takes the id from the answer, not the id it asked for: it asks for kOther, the agent
// answers kMounter, and the handle carries kMounter.
TEST_F(FlrScopeTest, FindMounterTakesTheAnsweredId) {
    AnswerText("GET", "/file-restore/mounter/" + Bare(kOther), 200, Quoted(kMounter.ToStr()));
    const auto found = Flr().FindMounter(kOther);
    ExpectOnlyRequest("GET", "/file-restore/mounter/" + Bare(kOther));
    ASSERT_TRUE(found);
    EXPECT_EQ(found->GetId(), kMounter);

    // A handle per lookup; nothing is cached.
    AnswerText("GET", kBase, 200, Quoted(Bare(kMounter)));
    // Two scripted answers, one for each lookup, because each GetMounter sends its own request.
    AnswerText("GET", kBase, 200, Quoted(Bare(kMounter)));
    const auto first = Flr().GetMounter(kMounter);
    const auto second = Flr().GetMounter(kMounter);
    // The two calls give distinct handle objects that carry equal ids.
    EXPECT_NE(first, second);
    EXPECT_EQ(first->GetId(), second->GetId());
}

// Unscripted, the lookup gets 404. FindMounter turns that into an empty pointer. GetMounter throws
// a plain runtime_error with its own text, and a CRestApiException would be caught by the first
// handler and fail the test.
TEST_F(FlrScopeTest, MissingMounter) {
    EXPECT_FALSE(Flr().FindMounter(kMounter));
    try {
        Flr().GetMounter(kMounter);
        ADD_FAILURE() << "no failure";
    } catch (const exc::CRestApiException& e) {
        ADD_FAILURE() << e.what();
    } catch (const std::runtime_error& e) {
        EXPECT_EQ(std::string(e.what()), "Failed get file level restore mounter #[" + kMounter.ToStr() + "]");
    }
    // Only 404 means nothing; a 500 still throws from FindMounter.
    AnswerText("GET", kBase, 500, "oops");
    EXPECT_THROW(Flr().FindMounter(kMounter), exc::CRestServerError);
    // A JSON null id is a parsing error, not a missing mounter.
    AnswerText("GET", kBase, 200, "null");
    EXPECT_THROW(Flr().GetMounter(kMounter), dto::ParsingError);
}

// A bare-number answer is exactly one JSON integer in range, never a silent 0.
const char* const kBadNumbers[] = {"null", "", "-1", "1.5", "\"600\"", "600 x", "18446744073709551616", "true", "[1]"};

// The timeout path holds no mounter id, so the value is asked of the scope itself.
TEST_F(FlrScopeTest, InactivityTimeout) {
    AnswerText("GET", "/file-restore/mounter/conf/inactivity-timeout-secs", 200, "600");
    EXPECT_EQ(Flr().GetCloseByInactivityTimeoutSecs(), 600u);
    ExpectOnlyRequest("GET", "/file-restore/mounter/conf/inactivity-timeout-secs");
    // Surrounding whitespace is accepted, and the largest 64-bit value, 18446744073709551615,
    // comes back intact; the next value up, listed in kBadNumbers, is refused.
    AnswerText("GET", "/file-restore/mounter/conf/inactivity-timeout-secs", 200, " 18446744073709551615\n");
    EXPECT_EQ(Flr().GetCloseByInactivityTimeoutSecs(), 18446744073709551615u);
    for (const char* body : kBadNumbers) {
        AnswerText("GET", "/file-restore/mounter/conf/inactivity-timeout-secs", 200, body);
        EXPECT_THROW(Flr().GetCloseByInactivityTimeoutSecs(), dto::ParsingError) << body;
    }
    // The loop used up every scripted answer, so this request is unscripted.
    EXPECT_THROW(Flr().GetCloseByInactivityTimeoutSecs(), exc::CRestServerError);  // 404
}

// ---- the mounter's calls ------------------------------------------------------------

struct SCallRow {
    // Names the instantiated test and is what PrintTo shows.
    const char* name;
    // HTTP method the call must use.
    const char* method;
    // Full target the call must request, built on kBase.
    std::string path;
    const char* answer;  // a good 200 answer
    // Makes the call on the given handle and checks its result against the row's answer.
    std::function<void(IRestFlrMounterScope&)> call;
};

// Lets googletest print a row by its name, since the std::function member has no printable form.
void PrintTo(const SCallRow& row, std::ostream* os) { *os << row.name; }

// The rows vary the id spelling: braced for GetOibId and FindRestoreTask, unbraced for
// FindFileReader. Detach and Release ignore their answer body, so any text, or none, passes.
std::vector<SCallRow> CallRows() {
    return {
        {"GetOibId", "GET", kBase + "/oib-id", R"("{0a0a0a0a-1111-4222-8333-444444444444}")",
         [](auto& m) { EXPECT_EQ(m.GetOibId(), kOib); }},
        {"GetLastActivitySecs", "GET", kBase + "/last-activity-secs", "42",
         [](auto& m) { EXPECT_EQ(m.GetLastActivitySecs(), 42u); }},
        {"GetFailedMountpoints", "GET", kBase + "/failed-mountpoints", R"([{"mountDir":"/m","reason":"busy"},null])",
         [](auto& m) {
             // Unlike a directory listing, this list keeps a null entry as an entry with an empty
             // mountDir, so two entries come back.
             const auto failed = m.GetFailedMountpoints();
             ASSERT_EQ(failed.size(), 2u);
             EXPECT_EQ(failed[0].mountDir, "/m");
             EXPECT_EQ(failed[0].reason, "busy");
             EXPECT_EQ(failed[1].mountDir, "");
         }},
        {"Detach", "POST", kBase + "/detach", "whatever", [](auto& m) { m.Detach(); }},
        {"IsAlive", "GET", kBase + "/is-alive", R"("true")", [](auto& m) { EXPECT_TRUE(m.IsAlive()); }},
        {"IsReleased", "GET", kBase + "/is-released", R"("true")", [](auto& m) { EXPECT_TRUE(m.IsReleased()); }},
        {"Release", "POST", kBase + "/release", "", [](auto& m) { m.Release(); }},
        {"FindFileReader", "GET", kBase + "/file-reader/" + Bare(kOther), R"("4d4d4d4d-1111-4222-8333-aaaaaaaaaaaa")",
         [](auto& m) {
             // The reader takes its id from the answer and the mounter's id from the handle.
             const auto reader = m.FindFileReader(kOther);
             ASSERT_TRUE(reader);
             EXPECT_EQ(reader->GetId(), kOther);
             EXPECT_EQ(reader->GetMounterId(), kMounter);
         }},
        {"FindRestoreTask", "GET", kBase + "/restore-task/" + Bare(kOther),
         R"("{4d4d4d4d-1111-4222-8333-aaaaaaaaaaaa}")",
         [](auto& m) {
             const auto task = m.FindRestoreTask(kOther);
             ASSERT_TRUE(task);
             EXPECT_EQ(task->GetId(), kOther);
             EXPECT_EQ(task->GetMounterId(), kMounter);
         }},
    };
}

// Runs each row of CallRows under the fixture's fake agent.
class FlrMounterCallTest : public FlrScopeTest, public ::testing::WithParamInterface<SCallRow> {};

// The row's call must send exactly one request, with the row's method and path.
TEST_P(FlrMounterCallTest, SendsNoBodyAndReadsTheAnswer) {
    const auto& row = GetParam();
    auto mounter = Mounter();
    AnswerText(row.method, row.path, 200, row.answer);
    row.call(*mounter);
    ExpectOnlyRequest(row.method, row.path);
}

// The answer body stays a good one, so each failure comes from the status alone; 201 and 204 are
// refused like errors. 404 is left out because the Find rows turn it into nothing.
TEST_P(FlrMounterCallTest, OnlyTwoHundredSucceeds) {
    const auto& row = GetParam();
    auto mounter = Mounter();
    for (int status : {201, 204, 400, 500}) {
        AnswerText(row.method, row.path, status, row.answer);
        EXPECT_THROW(row.call(*mounter), exc::CRestServerError) << status;
    }
}

// Each test is named after its row, so row names must stay unique and valid as identifiers.
INSTANTIATE_TEST_SUITE_P(Mounter, FlrMounterCallTest, ::testing::ValuesIn(CallRows()),
                         [](const auto& info) { return std::string(info.param.name); });

// Nothing is scripted here, so every call gets 404.
TEST_F(FlrScopeTest, NotFoundIsAnErrorOutsideTheFindCalls) {
    auto mounter = Mounter();
    const std::function<void()> calls[] = {
        [&] { mounter->GetOibId(); },
        [&] { mounter->GetLastActivitySecs(); },
        [&] { mounter->GetFailedMountpoints(); },
        [&] { mounter->Detach(); },
        [&] { mounter->IsAlive(); },
        [&] { mounter->IsReleased(); },
        [&] { mounter->Release(); },
        [&] { mounter->GetFileInfo("/a"); },
        [&] { mounter->ListDir("/"); },
        [&] { mounter->CreateFileReader("/a"); },
        [&] { mounter->CreateDefaultRestoreTaskRequest({"/a"}, "/t", false); },
        [&] { mounter->CreateRestoreTask(SFlrRestoreTaskRequest{}); },
    };
    // Every call that is not a Find turns 404 into CRestServerError, including those that send a
    // path or a restore request.
    for (const auto& call : calls) EXPECT_THROW(call(), exc::CRestServerError);
    // The Find calls give nothing, their twins throw their own texts.
    EXPECT_FALSE(mounter->FindFileReader(kOther));
    // FindRestoreTask returns an empty pointer on 404, like FindFileReader above it.
    EXPECT_FALSE(mounter->FindRestoreTask(kOther));
    // Each Get twin is paired with the text it must throw; the restore-task text speaks of a copy
    // item task.
    const std::pair<std::function<void()>, std::string> twins[] = {
        {[&] { mounter->GetFileReader(kOther); }, "Failed to get file reader #[" + kOther.ToStr() + "]"},
        {[&] { mounter->GetRestoreTask(kOther); }, "Failed to get copy item task #[" + kOther.ToStr() + "]"},
    };
    // No throw, or a CRestApiException, fails the test; only a plain runtime_error with the exact
    // text passes.
    for (const auto& [call, text] : twins) {
        try {
            call();
            ADD_FAILURE() << "no failure: " << text;
        } catch (const exc::CRestApiException& e) {
            ADD_FAILURE() << e.what();
        } catch (const std::runtime_error& e) {
            EXPECT_EQ(std::string(e.what()), text);
        }
    }
}

// Only the exact JSON string true counts as true; any other string, including True or one with a
// leading space, is false.
TEST_F(FlrScopeTest, StringBooleans) {
    auto mounter = Mounter();
    const std::pair<const char*, bool> rows[] = {{R"("true")", true}, {R"("True")", false}, {R"("false")", false},
                                                 {R"("1")", false},   {R"("")", false},     {R"(" true")", false}};
    for (const auto& [answer, expected] : rows) {
        AnswerText("GET", kBase + "/is-alive", 200, answer);
        EXPECT_EQ(mounter->IsAlive(), expected) << answer;
        AnswerText("GET", kBase + "/is-released", 200, answer);
        EXPECT_EQ(mounter->IsReleased(), expected) << answer;
    }
    // Answers that are not JSON strings, including the bare literal true, are parsing errors
    // rather than false.
    for (const char* answer : {"true", "null", "", "1"}) {
        AnswerText("GET", kBase + "/is-alive", 200, answer);
        EXPECT_THROW(mounter->IsAlive(), dto::ParsingError) << answer;
    }
}

// Uses the same table as the timeout test: signed, fractional, quoted, out-of-range or
// trailing-text answers throw rather than yield 0.
TEST_F(FlrScopeTest, LastActivityIsAStrictNumber) {
    auto mounter = Mounter();
    for (const char* body : kBadNumbers) {
        AnswerText("GET", kBase + "/last-activity-secs", 200, body);
        EXPECT_THROW(mounter->GetLastActivitySecs(), dto::ParsingError) << body;
    }
}

// ---- paths as raw text bodies -------------------------------------------------------

// Paths are bytes: spaces, quotes, backslashes, line breaks and bytes that are no UTF-8
// travel unchanged, with no Content-Type.
const std::string kPaths[] = {"/", "/home/user/My Files/\"quoted\" \\ back", "/caf\xc3\xa9/\xff\xfe raw",
                              "/line\nbreak", ""};

// Each path is sent as the exact body of both GETs, with no Content-Type; for the empty path the
// body is empty.
TEST_F(FlrScopeTest, FileInfoAndListDirSendThePathAsRawText) {
    auto mounter = Mounter();
    for (const std::string& path : kPaths) {
        // Cleared for each path so that Sent holds just this pass's two requests.
        Forget();
        AnswerText("GET", kBase + "/file-info", 200, R"({"fileType":"Directory","originalPath":"/x","size":3})");
        const SFlrFileInfo info = mounter->GetFileInfo(path);
        EXPECT_EQ(info.fileType, EFlrFileType::Directory);
        EXPECT_EQ(info.size, 3u);
        // An entry with no fileType and one with a null fileType both come back as Other.
        AnswerText("GET", kBase + "/list-dir", 200, R"([{"originalPath":"/a"},{"fileType":null},{"fileType":"File"}])");
        const auto entries = mounter->ListDir(path);
        ASSERT_EQ(entries.size(), 3u);
        EXPECT_EQ(entries[0].originalPath, "/a");
        EXPECT_EQ(entries[0].fileType, EFlrFileType::Other);
        EXPECT_EQ(entries[1].fileType, EFlrFileType::Other);
        EXPECT_EQ(entries[2].fileType, EFlrFileType::File);
        const auto sent = Sent();
        ASSERT_EQ(sent.size(), 2u);
        for (const auto& request : sent) {
            EXPECT_EQ(request.method, "GET");
            EXPECT_EQ(request.Header("Authorization"), "Bearer " + Token());
            // Byte-for-byte equality, so the path may not be escaped, quoted or re-encoded.
            EXPECT_EQ(request.body, path);
            EXPECT_FALSE(request.HasHeader("Content-Type"));
        }
        EXPECT_EQ(sent[0].target, kBase + "/file-info");
        EXPECT_EQ(sent[1].target, kBase + "/list-dir");
    }
}

// The path goes raw as the POST body; the reader takes its id from the answer and its mounter id
// from the handle.
TEST_F(FlrScopeTest, CreateFileReaderSendsThePathAsRawText) {
    auto mounter = Mounter();
    for (const std::string& path : kPaths) {
        Forget();
        AnswerText("POST", kBase + "/file-reader", 200, Quoted(kOther.ToStr()));
        const auto reader = mounter->CreateFileReader(path);
        ASSERT_TRUE(reader);
        EXPECT_EQ(reader->GetId(), kOther);
        EXPECT_EQ(reader->GetMounterId(), kMounter);
        const auto request = OnlyRequest();
        EXPECT_EQ(request.method, "POST");
        EXPECT_EQ(request.target, kBase + "/file-reader");
        EXPECT_EQ(request.body, path);
        EXPECT_FALSE(request.HasHeader("Content-Type"));
    }
}

TEST_F(FlrScopeTest, PathsWithNulAreRefusedBeforeSending) {
    auto mounter = Mounter();
    // Built with an explicit length of 22 so that the NUL stays inside the string instead of
    // ending it.
    const std::string path("/etc/passwd\0/../secret", 22);
    EXPECT_THROW(mounter->GetFileInfo(path), std::invalid_argument);
    EXPECT_THROW(mounter->ListDir(path), std::invalid_argument);
    EXPECT_THROW(mounter->CreateFileReader(path), std::invalid_argument);
    // The check covers the source paths and the target directory, in the default request and in
    // CreateRestoreTask.
    EXPECT_THROW(mounter->CreateDefaultRestoreTaskRequest({path}, "/t", false), std::invalid_argument);
    EXPECT_THROW(mounter->CreateDefaultRestoreTaskRequest({"/a"}, path, false), std::invalid_argument);
    EXPECT_THROW(mounter->CreateRestoreTask(SFlrRestoreTaskRequest{{"/a"}, path, false, false, ""}),
                 std::invalid_argument);
    // No request was sent at all, so the check happens before sending.
    EXPECT_TRUE(Sent().empty());
}

// An empty array is an empty listing, not an error.
TEST_F(FlrScopeTest, ListDirAndFileInfoAnswers) {
    auto mounter = Mounter();
    AnswerText("GET", kBase + "/list-dir", 200, "[]");
    EXPECT_TRUE(mounter->ListDir("/").empty());
    // An answer that is not an array, an unknown file type or a negative size is refused in
    // parsing.
    for (const char* body : {"null", "{}", R"([{"fileType":"Unknown"}])", R"([{"size":-1}])"}) {
        AnswerText("GET", kBase + "/list-dir", 200, body);
        EXPECT_THROW(mounter->ListDir("/"), dto::ParsingError) << body;
    }
    AnswerText("GET", kBase + "/list-dir", 200, R"([{"fileType":"_number"}])");
    // This answer is checked only as a CRestApiException.
    EXPECT_THROW(mounter->ListDir("/"), exc::CRestApiException);
    // A null entry would be handed on as a file with an empty path: the listing fails.
    AnswerText("GET", kBase + "/list-dir", 200, R"([{"name":"a"},null])");
    EXPECT_EQ(agentclientlib::testing::MessageOf([&] { mounter->ListDir("/"); }), "DTO shouldn't be null.");
    // A null inside an extended attribute's value makes the whole file info fail.
    AnswerText("GET", kBase + "/file-info", 200, R"({"xattrs":[{"name":"a","value":[1,null]}]})");
    EXPECT_THROW(mounter->GetFileInfo("/a"), std::runtime_error);
    AnswerText("GET", kBase + "/file-info", 200, "null");
    EXPECT_THROW(mounter->GetFileInfo("/a"), dto::ParsingError);
}

// ---- restore requests ---------------------------------------------------------------

TEST_F(FlrScopeTest, DefaultRequestIsAGetWithAJsonBody) {
    // The request goes to a path with no mounter id, and its fields are named pathsInsidePoint and
    // dirPathOnTargetHost; the answer and the returned request use sourcePaths and targetDir.
    auto mounter = Mounter();
    Answer("GET", "/file-restore/mounter/restore-task/default-request", 200,
           {{"sourcePaths", {"/a", "/b c"}},
            {"targetDir", "/restore"},
            {"overwriteExisting", false},
            {"skipExisting", true},
            {"postfixForExisting", "_1"}});
    const SFlrRestoreTaskRequest request = mounter->CreateDefaultRestoreTaskRequest({"/a", "/b c"}, "/restore", false);
    const std::string body =
        R"({"pathsInsidePoint":["/a","/b c"],"dirPathOnTargetHost":"/restore","overwriteExisting":false})";
    const auto sent = OnlyRequest();
    // No mounter in the path: the same for every mount.
    ExpectRequest(sent, "GET", "/file-restore/mounter/restore-task/default-request", Token(),
                  nlohmann::json::parse(body), &body);
    // A GET that carries JSON still declares its Content-Type.
    EXPECT_EQ(sent.Header("Content-Type"), "application/json");
    // Every field of the returned request comes from the answer, including skipExisting and the
    // postfix, which the call never sent.
    EXPECT_EQ(request.sourcePaths, (std::vector<std::string>{"/a", "/b c"}));
    EXPECT_EQ(request.targetDir, "/restore");
    EXPECT_FALSE(request.overwriteExisting);
    EXPECT_TRUE(request.skipExisting);
    EXPECT_EQ(request.postfixForExisting, "_1");

    Forget();
    // An answer with only the two flags is accepted.
    Answer("GET", "/file-restore/mounter/restore-task/default-request", 200,
           {{"overwriteExisting", true}, {"skipExisting", false}});
    // An empty path list and an empty target are sent as an empty array and an empty string, not
    // left out.
    mounter->CreateDefaultRestoreTaskRequest({}, "", true);
    const std::string empty = R"({"pathsInsidePoint":[],"dirPathOnTargetHost":"","overwriteExisting":true})";
    ExpectRequest(OnlyRequest(), "GET", "/file-restore/mounter/restore-task/default-request", Token(),
                  nlohmann::json::parse(empty), &empty);
}

// A null overwriteExisting fails the conversion: the message names the null Boolean, and what()
// carries a --tr trace line about converting the request.
TEST_F(FlrScopeTest, DefaultRequestNeedsBothFlags) {
    auto mounter = Mounter();
    Answer("GET", "/file-restore/mounter/restore-task/default-request", 200,
           {{"sourcePaths", {"/a"}}, {"overwriteExisting", nullptr}, {"skipExisting", true}});
    try {
        mounter->CreateDefaultRestoreTaskRequest({"/a"}, "/t", false);
        ADD_FAILURE() << "accepted";
    } catch (const exc::CRestApiException& e) {
        EXPECT_EQ(e.GetMessage(), "Can't get value from null-pointer to DTO Boolean.");
        EXPECT_NE(std::string(e.what()).find("\n--tr:Failed to convert copy item request from DTO.\n--tr:in "),
                  std::string::npos)
            << e.what();
    }
}

TEST_F(FlrScopeTest, CreateRestoreTaskSendsTheRequest) {
    auto mounter = Mounter();
    // The task takes its id from the answer and its mounter id from the handle.
    AnswerText("POST", kBase + "/restore-task", 200, Quoted(Bare(kOther)));
    const auto task =
        mounter->CreateRestoreTask(SFlrRestoreTaskRequest{{"/a", "/\xc3\xa9"}, "/t", true, false, ".old"});
    ASSERT_TRUE(task);
    EXPECT_EQ(task->GetId(), kOther);
    EXPECT_EQ(task->GetMounterId(), kMounter);
    // The POST uses the struct's own field names, and the UTF-8 bytes of the second path appear as
    // é in the JSON.
    const std::string body = R"({"sourcePaths":["/a","/é"],"targetDir":"/t","overwriteExisting":true,)"
                             R"("skipExisting":false,"postfixForExisting":".old"})";
    ExpectRequest(OnlyRequest(), "POST", kBase + "/restore-task", Token(), nlohmann::json::parse(body), &body);

    // A text that is no UTF-8 cannot go into JSON: refused, not altered.
    Forget();
    // A path with a byte that is not valid UTF-8 throws runtime_error, and nothing is sent.
    EXPECT_THROW(mounter->CreateRestoreTask(SFlrRestoreTaskRequest{{"/\xff"}, "/t", false, false, ""}),
                 std::runtime_error);
    EXPECT_TRUE(Sent().empty());
}

}  // namespace
}  // namespace flr_mount_scope_test

// File readers and restore tasks against the fake backup agent: the binary integrity of
// Read (every byte value, NUL bytes, blocks above 2 MiB, a file read block by block),
// its refusals, and a restore task from the default request to its stats and errors.
#include <cstdint>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "agentclientlib/RestClient.h"
#include "agentclientlib/exc/RestExceptions.h"
#include "agentclientlib/scopes/fileLevelRestore/RestFileLevelRestoreScope.h"
#include "internal/dto/DtoMapping.h"
#include "support/BackupJobSamples.h"
#include "support/ScopeTest.h"

namespace flr_reader_scope_test {
using namespace agentclientlib;
namespace dto = agentclientlib::internal::dto;

namespace {

// Ids of the mounter, reader and task handles that the fixture builds directly.
const CUuid kMounter("{3c3c3c3c-1111-4222-8333-999999999999}");
const CUuid kReader("{5e5e5e5e-1111-4222-8333-bbbbbbbbbbbb}");
const CUuid kTask("{6f6f6f6f-1111-4222-8333-cccccccccccc}");

// Paths use the id form without braces, from ToStrNoBraces.
const std::string kMounterPath = "/file-restore/mounter/" + kMounter.ToStrNoBraces();
const std::string kReaderPath = kMounterPath + "/file-reader/" + kReader.ToStrNoBraces();
// Task paths sit under the mounter's restore-task path.
const std::string kTaskPath = kMounterPath + "/restore-task/" + kTask.ToStrNoBraces();

// Writes bytes as a JSON array of decimal numbers, the form Read parses; for example, bytes 0, 65
// and 255 become [0,65,255].
std::string JsonBytes(const std::vector<std::uint8_t>& bytes) {
    std::string json = "[";
    // Reserves room for up to three digits and a comma per byte, plus the two brackets.
    json.reserve(bytes.size() * 4 + 2);
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        if (i) json += ',';
        json += std::to_string(bytes[i]);
    }
    return json + "]";
}

class FlrReaderTest : public agentclientlib::testing::CScopeTest {
protected:
    // Built from the ids without any request, so only the calls made on the handle reach the
    // agent.
    std::shared_ptr<IRestFlrFileReaderScope> Reader() {
        return std::make_shared<CRestFlrFileReaderScope>(kReader, kMounter,
                                                         Client().GetFileLevelRestoreScope()->GetClientData());
    }
    std::shared_ptr<IRestFlrRestoreTaskScope> Task() {
        return std::make_shared<CRestFlrRestoreTaskScope>(kTask, kMounter,
                                                          Client().GetFileLevelRestoreScope()->GetClientData());
    }
};

// ---- file readers -------------------------------------------------------------------

TEST_F(FlrReaderTest, IdentifiersNeedNoRequest) {
    auto reader = Reader();
    EXPECT_EQ(reader->GetId(), kReader);
    EXPECT_EQ(reader->GetMounterId(), kMounter);
    auto task = Task();
    EXPECT_EQ(task->GetId(), kTask);
    EXPECT_EQ(task->GetMounterId(), kMounter);
    EXPECT_TRUE(Sent().empty());
}

// Offset and size go as JSON numbers in a POST body; a zero size and the largest 64-bit offset are
// sent unchanged.
TEST_F(FlrReaderTest, ReadSendsOffsetAndSize) {
    auto reader = Reader();
    const std::pair<std::uint64_t, std::uint64_t> rows[] = {{0, 0}, {5, 1048576}, {18446744073709551615u, 1}};
    for (const auto& [offset, size] : rows) {
        Forget();
        AnswerText("POST", kReaderPath + "/read", 200, "[]");
        // An empty array answer gives an empty read.
        EXPECT_TRUE(reader->Read(offset, size).empty());
        const std::string body = R"({"offset":)" + std::to_string(offset) + R"(,"size":)" + std::to_string(size) + "}";
        const auto request = OnlyRequest();
        ExpectRequest(request, "POST", kReaderPath + "/read", Token(), nlohmann::json::parse(body), &body);
        EXPECT_EQ(request.Header("Content-Type"), "application/json");
    }
}

TEST_F(FlrReaderTest, ReadKeepsEveryByte) {
    auto reader = Reader();
    std::vector<std::uint8_t> every(512);
    // The 512 entries run through 0 to 255 twice, because the cast wraps at 256.
    for (std::size_t i = 0; i < every.size(); ++i) every[i] = static_cast<std::uint8_t>(i);
    AnswerText("POST", kReaderPath + "/read", 200, JsonBytes(every));
    EXPECT_EQ(reader->Read(0, every.size()), every);

    const std::vector<std::uint8_t> nuls = {0, 0, 65, 0, 255, 0};
    // Spaces, tabs and line breaks between numbers are accepted, and the NUL bytes stay in place.
    AnswerText("POST", kReaderPath + "/read", 200, " [ 0 ,0,\n65,\t0 , 255,0 ] \r\n");
    EXPECT_EQ(reader->Read(0, 6), nuls);
}

// Read returns exactly what the agent sent, with no check against the size asked for.
TEST_F(FlrReaderTest, ReadKeepsWhatTheAgentSends) {
    auto reader = Reader();
    AnswerText("POST", kReaderPath + "/read", 200, "[1,2]");
    EXPECT_EQ(reader->Read(0, 10), (std::vector<std::uint8_t>{1, 2}));  // shorter than asked
    AnswerText("POST", kReaderPath + "/read", 200, "[1,2,3]");
    EXPECT_EQ(reader->Read(0, 1), (std::vector<std::uint8_t>{1, 2, 3}));  // longer than asked
}

TEST_F(FlrReaderTest, LargeBlocksArriveWhole) {
    // Above the 8 MiB of JSON text that a default HTTP parser would take.
    std::vector<std::uint8_t> block(2 * 1024 * 1024 + 4097);
    // A fixed seed keeps the block's content the same on every run.
    std::mt19937 random(7);
    for (auto& byte : block) byte = static_cast<std::uint8_t>(random());
    AnswerText("POST", kReaderPath + "/read", 200, JsonBytes(block));
    const auto read = Reader()->Read(0, block.size());
    ASSERT_EQ(read.size(), block.size());
    // Comparing with == keeps a failure from printing two vectors of over two million elements.
    EXPECT_TRUE(read == block);
}

TEST_F(FlrReaderTest, FileReadBlockByBlock) {
    std::vector<std::uint8_t> file(300000);
    std::mt19937 random(11);
    // About one byte in seven is zero, so NUL bytes are spread through the file.
    for (auto& byte : file) byte = static_cast<std::uint8_t>(random() % 7 == 0 ? 0 : random());
    const std::size_t blockSize = 65536;
    std::vector<std::uint8_t> copy;
    auto reader = Reader();
    // The size answer drives the loop: 300000 bytes in blocks of 65536 give four full blocks and a
    // last one of 37856.
    AnswerText("GET", kReaderPath + "/size", 200, std::to_string(file.size()));
    const std::uint64_t size = reader->GetSize();
    ASSERT_EQ(size, file.size());
    for (std::uint64_t offset = 0; offset < size; offset += blockSize) {
        // Clamps the last block's end to the file size; for example, 262144 + 65536 = 327680
        // becomes 300000.
        const std::size_t end = std::min<std::size_t>(file.size(), offset + blockSize);
        AnswerText("POST", kReaderPath + "/read", 200,
                   JsonBytes(std::vector<std::uint8_t>(file.begin() + offset, file.begin() + end)));
        // Each Read asks for a full block; the last answer is shorter, and copy takes whatever
        // comes.
        const auto block = reader->Read(offset, blockSize);
        copy.insert(copy.end(), block.begin(), block.end());
    }
    EXPECT_TRUE(copy == file);
}

TEST_F(FlrReaderTest, ReadRefusals) {
    auto reader = Reader();
    // Numbers outside 0 to 255, non-integers, leading zeros, malformed arrays, answers that are
    // not arrays and trailing data are all parsing errors.
    for (const char* body : {"[256]", "[-1]", "[1.0]", "[1e2]", "[\"1\"]", "[true]", "[[1]]", "[01]", "[1,]", "[1",
                             "null", "", "{}", "1", "[1] [2]"}) {
        AnswerText("POST", kReaderPath + "/read", 200, body);
        EXPECT_THROW(reader->Read(0, 1), dto::ParsingError) << body;
    }
    // A null element is refused too, but as a plain runtime_error with its own text rather than a
    // ParsingError.
    AnswerText("POST", kReaderPath + "/read", 200, "[1,null,3]");
    try {
        reader->Read(0, 3);
        ADD_FAILURE() << "accepted";
    } catch (const dto::ParsingError& e) {
        ADD_FAILURE() << e.what();
    } catch (const std::runtime_error& e) {
        EXPECT_EQ(std::string(e.what()), "Can't get value from nullptr pointer");
    }
    EXPECT_THROW(reader->Read(0, 1), exc::CRestServerError);  // unscripted: 404
    // A 204 with an empty body is an error, not an empty read.
    AnswerText("POST", kReaderPath + "/read", 204, "");
    EXPECT_THROW(reader->Read(0, 1), exc::CRestServerError);
}

TEST_F(FlrReaderTest, PathSizeOpenedClose) {
    auto reader = Reader();
    // The JSON escapes in the answer are decoded, so the path comes back with plain quotes.
    AnswerText("GET", kReaderPath + "/path", 200, R"("/home/u/a \"b\".txt")");
    EXPECT_EQ(reader->GetPath(), "/home/u/a \"b\".txt");
    AnswerText("GET", kReaderPath + "/size", 200, "18446744073709551615");
    EXPECT_EQ(reader->GetSize(), 18446744073709551615u);
    AnswerText("GET", kReaderPath + "/is-opened", 200, R"("true")");
    EXPECT_TRUE(reader->IsOpened());
    // Only the exact string true counts; TRUE reads as false.
    AnswerText("GET", kReaderPath + "/is-opened", 200, R"("TRUE")");
    EXPECT_FALSE(reader->IsOpened());
    // Close ignores its answer body.
    AnswerText("POST", kReaderPath + "/close", 200, "anything at all");
    reader->Close();
    const auto sent = Sent();
    // Five requests in call order, each checked for method, path and token.
    ASSERT_EQ(sent.size(), 5u);
    const char* const methods[] = {"GET", "GET", "GET", "GET", "POST"};
    const char* const suffixes[] = {"/path", "/size", "/is-opened", "/is-opened", "/close"};
    for (std::size_t i = 0; i < sent.size(); ++i)
        ExpectRequest(sent[i], methods[i], kReaderPath + suffixes[i], Token());

    for (const char* body : {"", "null", "0.5", "\"12\"", "-3", "12 13"}) {
        AnswerText("GET", kReaderPath + "/size", 200, body);
        // A size that cannot be read never becomes 0.
        EXPECT_THROW(reader->GetSize(), dto::ParsingError) << body;
    }
    // Bare true, null and an unquoted path are not JSON strings, so both calls refuse them.
    for (const char* body : {"true", "null", "/a"}) {
        AnswerText("GET", kReaderPath + "/is-opened", 200, body);
        EXPECT_THROW(reader->IsOpened(), dto::ParsingError) << body;
        AnswerText("GET", kReaderPath + "/path", 200, body);
        EXPECT_THROW(reader->GetPath(), dto::ParsingError) << body;
    }
    // 404 is an error here too, since the reader has no Find call that turns it into nothing.
    for (int status : {404, 204, 500}) {
        AnswerText("POST", kReaderPath + "/close", status, "");
        EXPECT_THROW(reader->Close(), exc::CRestServerError) << status;
        AnswerText("GET", kReaderPath + "/size", status, "1");
        EXPECT_THROW(reader->GetSize(), exc::CRestServerError) << status;
    }
}

// ---- restore tasks ------------------------------------------------------------------

TEST_F(FlrReaderTest, RestoreTaskFromTheDefaultRequest) {
    // This test sends two requests: the default-request GET, then the POST that creates the task.
    auto mounter =
        std::make_shared<CRestFlrMounterScope>(kMounter, Client().GetFileLevelRestoreScope()->GetClientData());
    Answer("GET", "/file-restore/mounter/restore-task/default-request", 200,
           {{"sourcePaths", {"/docs"}},
            {"targetDir", "/home/u/restored"},
            {"overwriteExisting", false},
            {"skipExisting", true},
            {"postfixForExisting", nullptr}});
    // A null postfix in the answer comes back as an empty string, which the caller fills in before
    // creating the task.
    SFlrRestoreTaskRequest request = mounter->CreateDefaultRestoreTaskRequest({"/docs"}, "/home/u/restored", false);
    EXPECT_EQ(request.postfixForExisting, "");
    request.postfixForExisting = "_restored";
    AnswerText("POST", kMounterPath + "/restore-task", 200, "\"" + kTask.ToStr() + "\"");
    const auto task = mounter->CreateRestoreTask(request);
    ASSERT_TRUE(task);
    EXPECT_EQ(task->GetId(), kTask);
    const auto sent = Sent();
    ASSERT_EQ(sent.size(), 2u);
    const std::string body = R"({"sourcePaths":["/docs"],"targetDir":"/home/u/restored","overwriteExisting":false,)"
                             R"("skipExisting":true,"postfixForExisting":"_restored"})";
    ExpectRequest(sent[1], "POST", kMounterPath + "/restore-task", Token(), nlohmann::json::parse(body), &body);

    Forget();
    Answer("GET", kTaskPath + "/stats", 200,
           {{"isRunning", true}, {"percents", 40}, {"overallSize", 1000}, {"processedSize", 400}, {"usn", 7}});
    // The first argument is sent as usn and the second as waitMs; the answer's usn of 7 is
    // returned, not the 6 that was sent.
    const SFlrRestoreTaskStats stats = task->GetStats(6, 1500);
    const std::string statsBody = R"({"waitMs":1500,"usn":6})";
    const auto statsRequest = OnlyRequest();
    ExpectRequest(statsRequest, "GET", kTaskPath + "/stats", Token(), nlohmann::json::parse(statsBody), &statsBody);
    EXPECT_EQ(statsRequest.Header("Content-Type"), "application/json");
    EXPECT_TRUE(stats.isRunning);
    EXPECT_EQ(stats.percents, 40);
    EXPECT_EQ(stats.overallSize, 1000u);
    EXPECT_EQ(stats.processedSize, 400u);
    EXPECT_EQ(stats.usn, 7u);

    Forget();
    AnswerText("GET", kTaskPath + "/results", 200,
               R"([{"pathInsidePoint":"/docs/a","pathOnTargetHost":"/home/u/restored/a","failureReason":"denied"},)"
               R"({"failureReason":"gone"}])");
    // The second error has no paths in the answer, so only its reason is checked.
    const auto errors = task->GetErrors();
    ExpectOnlyRequest("GET", kTaskPath + "/results");
    ASSERT_EQ(errors.size(), 2u);
    EXPECT_EQ(errors[0].pathInsidePoint, "/docs/a");
    EXPECT_EQ(errors[0].pathOnTargetHost, "/home/u/restored/a");
    EXPECT_EQ(errors[0].failureReason, "denied");
    EXPECT_EQ(errors[1].failureReason, "gone");
    // A null error would be handed on as an error without a reason: the answer fails.
    AnswerText("GET", kTaskPath + "/results", 200, R"([{"failureReason":"denied"},null])");
    EXPECT_EQ(agentclientlib::testing::MessageOf([&] { task->GetErrors(); }), "DTO shouldn't be null.");

    Forget();
    // Abort ignores its answer body.
    AnswerText("POST", kTaskPath + "/abort", 200, "{}");
    task->Abort();
    ExpectOnlyRequest("POST", kTaskPath + "/abort");
}

// Missing fields read as false and 0, and unknown keys are ignored.
TEST_F(FlrReaderTest, StatsAnswers) {
    auto task = Task();
    AnswerText("GET", kTaskPath + "/stats", 200, R"({"extra":1})");
    const auto zero = task->GetStats(0, 0);
    const std::string body = R"({"waitMs":0,"usn":0})";
    ExpectRequest(OnlyRequest(), "GET", kTaskPath + "/stats", Token(), nlohmann::json::parse(body), &body);
    EXPECT_FALSE(zero.isRunning);
    EXPECT_EQ(zero.percents, 0);
    EXPECT_EQ(zero.usn, 0u);
    // A string isRunning and a fractional percents are type errors and are not coerced.
    for (const char* answer : {"null", "", "[]", R"({"isRunning":"true"})", R"({"percents":1.5})"}) {
        AnswerText("GET", kTaskPath + "/stats", 200, answer);
        EXPECT_THROW(task->GetStats(1, 1), dto::ParsingError) << answer;
    }
    AnswerText("GET", kTaskPath + "/results", 200, "[]");
    EXPECT_TRUE(task->GetErrors().empty());
    // A null answer is refused, while an empty array is an empty list.
    AnswerText("GET", kTaskPath + "/results", 200, "null");
    EXPECT_THROW(task->GetErrors(), dto::ParsingError);
}

TEST_F(FlrReaderTest, TaskCallsSucceedOnlyOnTwoHundred) {
    auto task = Task();
    // Each call, Abort included, throws on any status but 200, 404 too.
    for (int status : {404, 204, 201, 500}) {
        AnswerText("GET", kTaskPath + "/stats", status, "{}");
        EXPECT_THROW(task->GetStats(1, 1), exc::CRestServerError) << status;
        AnswerText("GET", kTaskPath + "/results", status, "[]");
        EXPECT_THROW(task->GetErrors(), exc::CRestServerError) << status;
        AnswerText("POST", kTaskPath + "/abort", status, "");
        EXPECT_THROW(task->Abort(), exc::CRestServerError) << status;
    }
    // Aborting changes nothing in the handle.
    AnswerText("GET", kTaskPath + "/results", 200, "[]");
    // The same handle still serves after the failed aborts; each call sends a fresh request.
    EXPECT_TRUE(task->GetErrors().empty());
}

}  // namespace
}  // namespace flr_reader_scope_test

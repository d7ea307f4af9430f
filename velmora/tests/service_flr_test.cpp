// File-level restore through the running service: the management agent mounts a backup object,
// lists a directory, reads a block holding every byte value and starts a restore task, all
// answered by the fake backup agent; a failure of the backup agent reaches the caller as code -1
// and the service goes on serving.

#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "common/types/guid.h"
#include "communication/contracts/i_flr_scope.h"
#include "support/service_calls.h"
#include "support/service_harness.h"

namespace velmora::service_testing {
namespace {

namespace flr = agent::DTO::FLR;

// TryParse is dereferenced without a check, so each literal must parse. kMountedOib is sent in the
// mount request; the other three are the ids the fake answers with for the mounter, the file
// reader and the restore task.
const common::Guid kMountedOib = *common::Guid::TryParse("0f8fad5b-d9cb-469f-a165-70867728950e");
const common::Guid kMounter = *common::Guid::TryParse("3c3c3c3c-1111-4222-8333-999999999999");
const common::Guid kReader = *common::Guid::TryParse("5e5e5e5e-1111-4222-8333-bbbbbbbbbbbb");
const common::Guid kTask = *common::Guid::TryParse("6f6f6f6f-1111-4222-8333-cccccccccccc");

// Paths carry the unbraced ToString form of the ids, while request and answer bodies carry the
// braced form made by Braced.
const std::string kMounterPath = "/file-restore/mounter/" + kMounter.ToString();
const std::string kReaderPath = kMounterPath + "/file-reader/" + kReader.ToString();

// An answer body such as Quoted(Braced(kMounter)) is a JSON string holding a braced id: a quote,
// an opening brace, the id, a closing brace and a quote.
std::string Braced(const common::Guid& guid) { return "{" + guid.ToString() + "}"; }
std::string Quoted(const std::string& text) { return "\"" + text + "\""; }

// More than a MiB, not a round size, every byte value (NUL included) in every 256-byte stretch,
// in an order that changes from stretch to stretch.
std::vector<unsigned char> Block() {
    // The size is 1,048,576 + 4099 = 1,052,675 bytes, the same size the listing below gives the
    // file.
    std::vector<unsigned char> bytes((1u << 20) + 4099);
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        // 167 is odd, so within one 256-byte stretch, where i / 256 is fixed, i * 167 mod 256
        // takes every value once. Adding i / 256 shifts the order in each stretch: i = 0 gives 0,
        // i = 1 gives 167, i = 256 gives 1.
        bytes[i] = static_cast<unsigned char>((i * 167 + i / 256) & 0xFF);
    }
    return bytes;
}

// Writes the read answer as a JSON array of decimal numbers, so {0, 167} becomes "[0,167]".
std::string JsonBytes(const std::vector<unsigned char>& bytes) {
    std::string json = "[";
    // Each byte takes at most four characters (three digits and a comma), plus two for the
    // brackets, so the appends do not reallocate.
    json.reserve(bytes.size() * 4 + 2);
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        if (i != 0) json += ',';
        json += std::to_string(bytes[i]);
    }
    return json + "]";
}

class ServiceFlrTest : public ServiceTest {
protected:
    void Answer(const std::string& method, const std::string& path, int status, const std::string& body) {
        // One scripted answer serves one request. In the failure test, GetOibId finds no mounter
        // once ListDirectory has used the only answer.
        backupAgent_->Script({{"method", method}, {"path", path}, {"status", status}, {"body", body}});
    }
    // The service asks for the mounter by id before each mounter operation, so every block below
    // scripts this answer anew.
    void KnowMounter() { Answer("GET", kMounterPath, 200, Quoted(Braced(kMounter))); }

    // The requests with this method and path, in order.
    std::vector<nlohmann::json> Requests(const std::string& method, const std::string& path) {
        // Filtering keeps the recorded order, so each assertion sees only the calls to one
        // endpoint.
        std::vector<nlohmann::json> found;
        for (const auto& request : backupAgent_->Requests()) {
            if (request["method"] == method && request["path"] == path) found.push_back(request);
        }
        return found;
    }
};

TEST_F(ServiceFlrTest, MountsListsReadsEveryByteAndStartsARestoreTask) {
    StartConnected();

    Answer("POST", "/file-restore/mount", 200, Quoted(Braced(kMounter)));
    const auto mounted = VELMORA_SERVICE_CALL(*managementAgent_, IFlrScope, MountOib, kMountedOib);
    ASSERT_TRUE(mounted.Ok()) << mounted.message;
    // value points to an optional Guid, hence the two dereferences.
    ASSERT_TRUE(mounted.value->has_value());
    EXPECT_EQ(**mounted.value, kMounter);
    const auto mounts = Requests("POST", "/file-restore/mount");
    ASSERT_EQ(mounts.size(), 1u);
    // The mount request sends the backup object's braced id under uuidStr, with an empty mountDir.
    EXPECT_EQ(mounts[0]["body"], R"({"id":{"uuidStr":")" + Braced(kMountedOib) + R"("},"mountDir":""})");

    // A directory with real entries, in the backup agent's order.
    KnowMounter();
    // The file's name is UTF-8 with two two-byte characters. The symlink has no times, so
    // value(..., 0) below expects 0 seconds for it.
    const nlohmann::json listing = nlohmann::json::array(
        {{{"fileType", "Directory"},
          {"originalPath", "/home/alice/docs"},
          {"size", 4096},
          {"creationTimeUtc", 1'600'000'000},
          {"modificationTimeUtc", 1'650'000'000},
          {"accessTimeUtc", 1'700'000'000},
          {"owner", "alice"}},
         {{"fileType", "File"},
          {"originalPath", "/home/alice/notes \xC3\xA9t\xC3\xA9.txt"},
          {"size", 1'052'675},
          {"creationTimeUtc", 1'600'000'001},
          {"modificationTimeUtc", 1'650'000'001},
          {"accessTimeUtc", 1'700'000'001},
          {"owner", "alice"}},
         {{"fileType", "Symlink"}, {"originalPath", "/home/alice/latest"}, {"size", 7}, {"owner", "root"}}});
    Answer("GET", kMounterPath + "/list-dir", 200, listing.dump());
    const auto listed =
        VELMORA_SERVICE_CALL(*managementAgent_, IFlrScope, ListDirectory, kMounter, std::string("/home/alice"));
    ASSERT_TRUE(listed.Ok()) << listed.message;
    ASSERT_EQ(listed.value->size(), 3u);
    for (std::size_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        const auto& entry = (*listed.value)[i];
        EXPECT_EQ(entry.original_path(), listing[i]["originalPath"].get<std::string>());
        EXPECT_EQ(entry.size(), listing[i]["size"].get<std::uint64_t>());
        EXPECT_EQ(entry.owner(), listing[i]["owner"].get<std::string>());
        EXPECT_EQ(entry.modification_time_utc().seconds(), listing[i].value("modificationTimeUtc", 0));
        // None of the entries has a link target, not even the symlink, because the listing gives
        // no link target.
        EXPECT_FALSE(entry.has_opt_link_target_path());
    }
    EXPECT_EQ((*listed.value)[0].file_type(), flr::FT_DIRECTORY);
    EXPECT_EQ((*listed.value)[1].file_type(), flr::FT_FILE);
    EXPECT_EQ((*listed.value)[2].file_type(), flr::FT_SYMLINK);
    EXPECT_EQ((*listed.value)[0].creation_time_utc().seconds(), 1'600'000'000);
    const auto listings = Requests("GET", kMounterPath + "/list-dir");
    ASSERT_EQ(listings.size(), 1u);
    // The list-dir request body is the bare path, not JSON.
    EXPECT_EQ(listings[0]["body"], "/home/alice");

    // A reader on the file, and one block of it with every byte value.
    KnowMounter();
    Answer("POST", kMounterPath + "/file-reader", 200, Quoted(Braced(kReader)));
    const auto created = VELMORA_SERVICE_CALL(*managementAgent_, IFlrScope, CreateFileReader, kMounter,
                                              std::string("/home/alice/notes \xC3\xA9t\xC3\xA9.txt"));
    ASSERT_TRUE(created.Ok()) << created.message;
    ASSERT_TRUE(created.value->has_value());
    EXPECT_EQ(**created.value, kReader);

    const auto block = Block();
    // The read needs both the mounter and the reader looked up first, so both answers are scripted
    // before the read answer.
    KnowMounter();
    Answer("GET", kReaderPath, 200, Quoted(Braced(kReader)));
    Answer("POST", kReaderPath + "/read", 200, JsonBytes(block));
    const auto read = VELMORA_SERVICE_CALL(*managementAgent_, IFlrScope, FileReaderRead, kMounter, kReader,
                                           std::uint64_t{4096}, static_cast<std::uint64_t>(block.size()));
    ASSERT_TRUE(read.Ok()) << read.message;
    ASSERT_EQ(read.value->size(), block.size());
    // EXPECT_TRUE with a short message is used instead of EXPECT_EQ, which would print both
    // vectors of more than a MiB on failure.
    EXPECT_TRUE(*read.value == block) << "the block came back changed";
    const auto reads = Requests("POST", kReaderPath + "/read");
    ASSERT_EQ(reads.size(), 1u);
    // Offset and size travel as JSON numbers: the read asks for 1,052,675 bytes starting at offset
    // 4096.
    EXPECT_EQ(reads[0]["body"], R"({"offset":4096,"size":)" + std::to_string(block.size()) + "}");

    // A restore task from the backup agent's default request, with the caller's postfix.
    KnowMounter();
    // The default-request path carries no mounter id. The default's postfix "_agent" and
    // skipExisting true are checked below against what the service sends on.
    Answer("GET", "/file-restore/mounter/restore-task/default-request", 200,
           nlohmann::json{{"sourcePaths", {"/home/alice/docs"}},
                          {"targetDir", "/restore"},
                          {"overwriteExisting", false},
                          {"skipExisting", true},
                          {"postfixForExisting", "_agent"}}
               .dump());
    Answer("POST", kMounterPath + "/restore-task", 200, Quoted(Braced(kTask)));
    const auto task = VELMORA_SERVICE_CALL(*managementAgent_, IFlrScope, CreateRestoreTaskWithDefaultRequest, kMounter,
                                           std::vector<std::string>{"/home/alice/docs"}, std::string("/restore"), false,
                                           std::string(".restored"));
    ASSERT_TRUE(task.Ok()) << task.message;
    ASSERT_TRUE(task.value->has_value());
    EXPECT_EQ(**task.value, kTask);
    const auto defaults = Requests("GET", "/file-restore/mounter/restore-task/default-request");
    ASSERT_EQ(defaults.size(), 1u);
    // The default is asked for with the caller's paths, target directory and overwrite flag as the
    // body.
    EXPECT_EQ(
        defaults[0]["body"],
        R"({"pathsInsidePoint":["/home/alice/docs"],"dirPathOnTargetHost":"/restore","overwriteExisting":false})");
    const auto tasks = Requests("POST", kMounterPath + "/restore-task");
    ASSERT_EQ(tasks.size(), 1u);
    // The posted task keeps skipExisting from the default but replaces its postfix with the
    // caller's ".restored".
    EXPECT_EQ(tasks[0]["body"],
              R"({"sourcePaths":["/home/alice/docs"],"targetDir":"/restore","overwriteExisting":false,)"
              R"("skipExisting":true,"postfixForExisting":".restored"})");

    StopByEventStreamEnd();
}

TEST_F(ServiceFlrTest, ABackupAgentFailureIsCodeMinusOneAndTheServiceGoesOn) {
    StartConnected();

    KnowMounter();
    // A 500 answer with a JSON error body; its "message" has to reach the caller inside the
    // message of the -1 result.
    Answer("GET", kMounterPath + "/list-dir", 500,
           R"({"type":"IOError","message":"The backup file cannot be read","stackTrace":""})");
    const auto failed = VELMORA_SERVICE_CALL(*managementAgent_, IFlrScope, ListDirectory, kMounter, std::string("/"));
    EXPECT_EQ(failed.code, -1);
    EXPECT_NE(failed.message.find("The backup file cannot be read"), std::string::npos) << failed.message;

    // An unknown mounter: its own text.
    const auto unknown = VELMORA_SERVICE_CALL(*managementAgent_, IFlrScope, GetOibId, kMounter);
    EXPECT_EQ(unknown.code, -1);
    EXPECT_EQ(unknown.message, "Failed get file level restore mounter #[" + Braced(kMounter) + "]");

    ASSERT_TRUE(service_->Running());
    KnowMounter();
    // The answer is the JSON string "true", and the call's value has to come out as the boolean
    // true.
    Answer("GET", kMounterPath + "/is-alive", 200, R"("true")");
    const auto alive = VELMORA_SERVICE_CALL(*managementAgent_, IFlrScope, IsAlive, kMounter);
    ASSERT_TRUE(alive.Ok()) << alive.message;
    EXPECT_TRUE(*alive.value);

    StopByEventStreamEnd();
}

}  // namespace
}  // namespace velmora::service_testing

// The file-level and volume-level job scopes against the fake backup agent: the same
// operations over both kinds (exact requests, answers, errors), then what only
// volume-level jobs have.

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "agentclientlib/RestClient.h"
#include "agentclientlib/exc/RestExceptions.h"
#include "agentclientlib/scopes/backupJob/RestBackupJobScope.h"
#include "internal/dto/DtoMapping.h"
#include "scopes/backupJob/fileLevel/FileLevelBackupJobDataConv.h"
#include "scopes/backupJob/volumeLevel/VolumeLevelBackupJobDataConv.h"
#include "support/BackupJobSamples.h"
#include "support/ScopeTest.h"

namespace agentclientlib {
namespace backup_job_kind_scope_test {
namespace {

namespace samples = agentclientlib::testing;
using samples::ErrorOf;
using samples::MessageOf;

// The job id used by every by-id request and in the expected error texts.
const CUuid kJob(samples::kJobId);
// A 404-style error body, used later for the resolve request.
const std::string kNotFound = R"({"type":"NotFound","message":"No such job","stackTrace":""})";

// Traits for the file-level kind. They supply the record, scope and conversion types, how to reach
// the scope, the sample job and its JSON, the two URL paths, the start of the text Get reports on
// failure, and the error expected when an answer lacks its objects.
struct SFileLevel {
    using Record = SFileLevelBackupJobData;
    using ScopeType = CRestFileLevelBackupJobScope;
    using Conv = internal::CFileLevelBackupJobDataConv;
    static std::shared_ptr<CRestFileLevelBackupJobScope> Scope(CRestClient& client) {
        return client.GetBackupJobScope()->GetFileLevelScope();
    }
    static std::shared_ptr<Record> Full() { return samples::FullFileLevelJob(); }
    static std::string FullJson() { return samples::FullFileLevelJobJson(); }
    // This is what a default-constructed file-level record is expected to send. The four
    // include/exclude lists are written as nulls.
    static std::string DefaultJson() {
        return samples::Compact(
            R"({"commonData":)" + samples::DefaultCommonDataJson("FileLevel") +
            R"(,"objectsForBackup":{"includeDirs":null,"excludeDirs":null,"includeMasks":null,"excludeMasks":null}})");
    }
    static constexpr const char* kPath = "/backup-job/file-level";
    static constexpr const char* kListPath = "/backup-jobs/file-level";
    static constexpr const char* kGetFailure = "Failed get file level backup job info by id #[";
    static constexpr const char* kObjectsFailure = "Pointer to CFileBackupObjectsInfoDto shouldn't be null.";
};

// Traits for the volume-level kind, with the same members as SFileLevel.
struct SVolumeLevel {
    using Record = SVolumeLevelBackupJobData;
    using ScopeType = CRestVolumeLevelBackupJobScope;
    using Conv = internal::CVolumeLevelBackupJobDataConv;
    static std::shared_ptr<CRestVolumeLevelBackupJobScope> Scope(CRestClient& client) {
        return client.GetBackupJobScope()->GetVolumeLevelScope();
    }
    static std::shared_ptr<Record> Full() { return samples::FullVolumeLevelJob(); }
    static std::string FullJson() { return samples::FullVolumeLevelJobJson(); }
    // The volume-level default sends an empty objects array, false for the entire machine, and a
    // null aapInfo.
    static std::string DefaultJson() {
        return samples::Compact(
            R"({"commonData":)" + samples::DefaultCommonDataJson("VolumeLevel") +
            R"(,"objectsForBackup":{"objects":[],"shouldBackupEntireMachine":false},"aapInfo":null})");
    }
    static constexpr const char* kPath = "/backup-job/volume-level";
    static constexpr const char* kListPath = "/backup-jobs/volume-level";
    static constexpr const char* kGetFailure = "Failed get volume-level backup job info by id #[";
    static constexpr const char* kObjectsFailure = "Pointer to CVolumeBackupObjectsSetInfoDto shouldn't be null.";
};

// ---- the operations both kinds have, one table per kind ------------------------------

// A job in words: its JSON, so that a job read from an answer shows member for member.
template <class Kind>
std::string Render(const std::shared_ptr<typename Kind::Record>& job) {
    // An empty pointer shows as "empty", so a null entry in a list answer stays visible in the
    // rendered text.
    return job ? internal::dto::Serialize(Kind::Conv::ToDto(job)) : "empty";
}

template <class Kind>
std::string Render(const std::vector<std::shared_ptr<typename Kind::Record>>& jobs) {
    std::string text = "[";
    // A comma is added only once the text holds more than the opening "[". Two jobs a and b
    // therefore render as "[a,b]".
    for (const auto& job : jobs) text += (text.size() > 1 ? "," : "") + Render<Kind>(job);
    return text + "]";
}

std::string Render(const std::vector<std::shared_ptr<SBackupJobValidationResult>>& results) {
    std::string text = "[";
    for (const auto& result : results)
        text += (text.size() > 1 ? "," : "") + (result ? (result->warn ? *result->warn : std::string("?")) : "null");
    return text + "]";
}

// Builds one row per operation. Each row holds a name, the call, the HTTP method, the target, the
// expected request body, the canned answer and the expected rendering. Find and get rows add a
// status rule, and get also adds its failure text, built from the kind's prefix and
// samples::kJobId.
template <class Kind>
std::vector<samples::SScopeOp> KindOperations() {
    using Scope = typename Kind::ScopeType;
    // Binds each row's call to the kind's scope, taken from the client under test.
    const auto On = samples::CallsOn([](CRestClient& client) { return Kind::Scope(client); });
    const std::string path = Kind::kPath;
    // The by-id path uses samples::kJobIdNoBraces, while the get failure text uses
    // samples::kJobId.
    const std::string byId = path + "/" + samples::kJobIdNoBraces;
    const std::string validate = path + "/validate";
    const std::string full = Kind::FullJson();
    return {
        {"create", On([](Scope& s) { return Render<Kind>(s.Create(*Kind::Full())); }), "POST", path, full, full, full},
        {"update", On([](Scope& s) { return Render<Kind>(s.Update(*Kind::Full())); }), "PUT", path, full, full, full},
        {"find", On([](Scope& s) { return Render<Kind>(s.Find(kJob)); }), "GET", byId, "", full, full,
         samples::EStatusRule::Finds},
        {"get", On([](Scope& s) { return Render<Kind>(s.Get(kJob)); }), "GET", byId, "", full, full,
         samples::EStatusRule::Gets, Kind::kGetFailure + std::string(samples::kJobId) + "]"},
        // The system validates with every bit of the mode set.
        {"validate", On([](Scope& s) { return Render(s.Validate(*Kind::Full(), 4294967295u)); }), "POST",
         validate + "?mode=4294967295", full, R"([null,{"warn":"w"}])", "[null,w]"},
        {"find_all", On([](Scope& s) { return Render<Kind>(s.FindAll()); }), "GET", Kind::kListPath, "",
         "[null," + full + "]", "[empty," + full + "]"},
    };
}

class FileLevelScopeOperationTest : public samples::CScopeOpTest {};
// The table's rows for the file-level kind run under this fixture.
AGENTCLIENTLIB_SCOPE_OP_TESTS(FileLevelScopeOperationTest, KindOperations<SFileLevel>())

class VolumeLevelScopeOperationTest : public samples::CScopeOpTest {};
// The same table, built for the volume-level kind.
AGENTCLIENTLIB_SCOPE_OP_TESTS(VolumeLevelScopeOperationTest, KindOperations<SVolumeLevel>())

// ---- what goes beyond one request and one answer ------------------------------------

template <class Kind>
class JobKindScopeTest : public samples::CScopeTest {
protected:
    // Fetches the kind's scope from the fixture's client on each call.
    auto Scope() { return Kind::Scope(Client()); }
    std::string Path(const std::string& tail = "") const { return Kind::kPath + tail; }

    // The job's JSON with one part replaced.
    static std::string FullJsonWith(const char* pointer, const nlohmann::json& value) {
        // ordered_json keeps the sample's key order, so only the part at the pointer (for example
        // "/commonData") changes in the dump.
        auto json = nlohmann::ordered_json::parse(Kind::FullJson());
        json[nlohmann::ordered_json::json_pointer(pointer)] = value;
        return json.dump();
    }

    // Requires exactly one request, sent with the fixture's bearer token, a JSON content type and
    // exactly the given body.
    void ExpectJsonRequest(const std::string& method, const std::string& target, const std::string& body) {
        const auto request = OnlyRequest();
        EXPECT_EQ(request.method, method);
        EXPECT_EQ(request.target, target);
        EXPECT_EQ(request.Header("Authorization"), "Bearer " + Token());
        EXPECT_EQ(request.Header("Content-Type"), "application/json");
        EXPECT_EQ(request.body, body);
    }
};

using Kinds = ::testing::Types<SFileLevel, SVolumeLevel>;
TYPED_TEST_SUITE(JobKindScopeTest, Kinds);

// Create and Update send the whole job and read the backup agent's answer as a job: with
// the answer echoing the request, the job comes back member for member, repository
// included, and nothing is logged.
TYPED_TEST(JobKindScopeTest, CreateAndUpdateSendTheJobAndReadTheAnswer) {
    for (const char* method : {"POST", "PUT"}) {
        // Clears earlier requests and answers, so that OnlyRequest sees only this pass's request.
        this->Forget();
        this->AnswerEcho(method, this->Path(), 200);
        const auto job = std::string(method) == "POST" ? this->Scope()->Create(*TypeParam::Full())
                                                       : this->Scope()->Update(*TypeParam::Full());
        this->ExpectJsonRequest(method, this->Path(), TypeParam::FullJson());
        ASSERT_TRUE(job);
        EXPECT_TRUE(job->repositoryData);
        // The request body, once compacted, must equal the sample JSON.
        EXPECT_EQ(samples::Compact(this->OnlyRequest().body), TypeParam::FullJson());
        auto again = TypeParam::Full();
        EXPECT_EQ(job->shortInfo.name, again->shortInfo.name);
        // A successful create or update writes nothing to the log.
        EXPECT_TRUE(this->Log()->Lines().empty());
    }
    // The answer read back is the full job: sending it again sends the same bytes.
    this->Forget();
    // The job returned from an echoed create is used as the input to an update.
    this->AnswerEcho("POST", this->Path(), 200);
    const auto echoed = this->Scope()->Create(*TypeParam::Full());
    this->Forget();
    this->AnswerEcho("PUT", this->Path(), 200);
    this->Scope()->Update(*echoed);
    // The update must send the same JSON as the sample, so nothing is lost or altered when an
    // answer is read back as a job.
    this->ExpectJsonRequest("PUT", this->Path(), TypeParam::FullJson());
}

// A job made without GFS settings or anything else goes out with the defaults.
TYPED_TEST(JobKindScopeTest, CreateOfANewRecord) {
    this->AnswerEcho("POST", this->Path(), 200);
    // A default-constructed record of the kind under test.
    const auto job = this->Scope()->Create(typename TypeParam::Record());
    this->ExpectJsonRequest("POST", this->Path(), TypeParam::DefaultJson());
    // The echoed answer leaves the weekly GFS part empty, as it was sent.
    EXPECT_FALSE(job->gfsConfig.gfsWeeklyInfo);
}

TYPED_TEST(JobKindScopeTest, RecordsTheConversionRefusesSendNothing) {
    auto job = TypeParam::Full();
    // A default monthly GFS entry is refused by the conversion with the [7] message, for both
    // Create and Validate.
    job->gfsConfig.gfsMonthlyInfo = std::make_shared<SGfsMonthlyInfo>();
    EXPECT_EQ(MessageOf([&] { this->Scope()->Create(*job); }), "Unsupported Sennight of month type: [7].");
    EXPECT_EQ(MessageOf([&] { this->Scope()->Validate(*job, 0); }), "Unsupported Sennight of month type: [7].");
    job = TypeParam::Full();
    // The std::string(ptr, 7) constructor keeps all seven bytes, including the embedded NUL. The
    // test expects std::invalid_argument from Update.
    job->encryption->password = std::make_shared<std::string>(std::string("se\0cret", 7));
    EXPECT_THROW(this->Scope()->Update(*job), std::invalid_argument);
    // None of the three refusals reached the wire, because each happened before a request was
    // built.
    EXPECT_TRUE(this->Sent().empty());
}

TYPED_TEST(JobKindScopeTest, AnswersTheConversionRefuses) {
    // The answer is the full job with its objects part set to null, and each kind reports this
    // with its own message.
    this->AnswerText("PUT", this->Path(), 200, this->FullJsonWith("/objectsForBackup", nullptr));
    EXPECT_EQ(ErrorOf([&] { this->Scope()->Update(*TypeParam::Full()); }), TypeParam::kObjectsFailure);
    // With the common data set to null instead, both kinds report the same message.
    this->AnswerText("PUT", this->Path(), 200, this->FullJsonWith("/commonData", nullptr));
    EXPECT_EQ(ErrorOf([&] { this->Scope()->Update(*TypeParam::Full()); }),
              "Pointer to CBackupJobCommonDataDto shouldn't be null.");
}

// The backup agent's refusal becomes the error; the job sent (with its passwords) appears
// neither in the error nor in the log.
TYPED_TEST(JobKindScopeTest, RefusedJobKeepsItsSecretsOutOfErrorsAndLog) {
    // A 400 answer carrying a server error body.
    this->Answer("POST", this->Path(), 400,
                 {{"type", "InvalidJob"}, {"message", "Repository is read-only"}, {"stackTrace", ""}});
    const std::string text = ErrorOf([&] { this->Scope()->Create(*TypeParam::Full()); });
    // The error text is the server's message alone.
    EXPECT_EQ(text, "Repository is read-only");
    // Every logged text is searched for both fragments. A match fails the test and prints the
    // line.
    for (const auto& line : this->Log()->Texts()) {
        EXPECT_EQ(line.find("p@ss"), std::string::npos) << line;
        EXPECT_EQ(line.find("acle"), std::string::npos) << line;
    }
}

TYPED_TEST(JobKindScopeTest, ValidateANewRecordWithNoCheck) {
    const std::string path = this->Path("/validate");
    // Although the answer has status 200, an error entry inside it with an empty message reads as
    // "Server error" with code 500.
    this->AnswerText("POST", path, 200, R"([{"error":{"type":"T","message":"","stackTrace":""}}])");
    const auto results = this->Scope()->Validate(typename TypeParam::Record(), 0);
    // Mode 0 is still sent as the query value, and the body is the kind's default JSON.
    this->ExpectJsonRequest("POST", path + "?mode=0", TypeParam::DefaultJson());
    ASSERT_EQ(results.size(), 1u);
    ASSERT_TRUE(results[0]->error);
    EXPECT_EQ(results[0]->error->GetMessage(), "Server error");
    EXPECT_EQ(results[0]->error->code().value(), 500);
}

// ---- resolving user input (volume-level only) -----------------------------------------

using ResolveUserInputTest = samples::CScopeTest;

// This path exists only on the volume-level scope.
constexpr const char* kResolvePath = "/backup-job/volume-level/resolve-user-input";

TEST_F(ResolveUserInputTest, EmptyInputStillAsks) {
    auto scope = Client().GetBackupJobScope()->GetVolumeLevelScope();
    // An empty input still sends a request.
    AnswerText("POST", kResolvePath, 200, "[]");
    EXPECT_TRUE(scope->ResolveUserInput({}).empty());
    const auto request = OnlyRequest();
    EXPECT_EQ(request.method, "POST");
    EXPECT_EQ(request.target, kResolvePath);
    EXPECT_EQ(request.body, "[]");
    EXPECT_EQ(request.Header("Content-Type"), "application/json");
}

TEST_F(ResolveUserInputTest, AnswerIsTakenInItsOwnOrder) {
    auto scope = Client().GetBackupJobScope()->GetVolumeLevelScope();
    // The answer lists three objects in a different order from the two that are sent.
    AnswerText("POST", kResolvePath, 200,
               R"([{"sourceInput":"/mnt/b","displayName":"b","resolveDetails":"mounted","objectType":"MountPoint"},)"
               R"({"sourceInput":"sda","displayName":"/dev/sda","resolveDetails":"","objectType":"DiskVolume"},)"
               R"({"sourceInput":"extra","displayName":"x","resolveDetails":"","objectType":"LvmObject"}])");
    const auto resolved = scope->ResolveUserInput(
        {{"sda", EVolumeBackupObjectType::Unknown}, {"/mnt/b \"x\"", EVolumeBackupObjectType::MountPoint}});
    ExpectOnlyRequest(
        "POST", kResolvePath,
        nlohmann::json::parse(
            R"([{"object":"sda","objType":"Unknown"},{"object":"/mnt/b \"x\"","objType":"MountPoint"}])"));
    // The result follows the answer's order and count, not the input's.
    ASSERT_EQ(resolved.size(), 3u);
    EXPECT_EQ(resolved[0].sourceInput, "/mnt/b");
    EXPECT_EQ(resolved[0].resolveDetails, "mounted");
    EXPECT_EQ(resolved[1].displayName, "/dev/sda");
    EXPECT_EQ(resolved[1].objectType, EVolumeBackupObjectType::DiskVolume);
    EXPECT_EQ(resolved[2].objectType, EVolumeBackupObjectType::LvmObject);
}

TEST_F(ResolveUserInputTest, BrokenAnswersAndInputs) {
    auto scope = Client().GetBackupJobScope()->GetVolumeLevelScope();
    // A null entry in the answer list is refused by the conversion.
    AnswerText("POST", kResolvePath, 200, "[null]");
    EXPECT_EQ(ErrorOf([&] {
                  scope->ResolveUserInput({{"sda", EVolumeBackupObjectType::DiskVolume}});
              }),
              "Pointer to CResolvedObjectInfoDto shouldn't be null.");
    // An object where a list is expected fails at parsing, before any conversion.
    AnswerText("POST", kResolvePath, 200, "{}");
    EXPECT_THROW(scope->ResolveUserInput({}), internal::dto::ParsingError);
    // A 404 answer becomes a server-error exception.
    Answer("POST", kResolvePath, 404, nlohmann::json::parse(kNotFound));
    EXPECT_THROW(scope->ResolveUserInput({}), exc::CRestServerError);
    // Clears the recorded requests, so the Sent check below covers only the next call.
    Forget();
    EXPECT_EQ(MessageOf([&] {
                  // The value 5 is outside the enum's members, so the input is refused before
                  // anything is sent.
                  scope->ResolveUserInput({{"x", static_cast<EVolumeBackupObjectType>(5)}});
              }),
              "Unsupported volume type: [5].");
    EXPECT_TRUE(Sent().empty());
}

}  // namespace
}  // namespace backup_job_kind_scope_test
}  // namespace agentclientlib

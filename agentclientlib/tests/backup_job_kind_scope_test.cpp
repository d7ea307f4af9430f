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
#include "agentclientlib/internal/dto/DtoMapping.h"
#include "agentclientlib/scopes/backupJob/RestBackupJobScope.h"
#include "support/BackupJobSamples.h"
#include "support/ScopeTest.h"

namespace agentclientlib {
namespace {

namespace samples = agentclientlib::testing;
using samples::ErrorOf;
using samples::MessageOf;

const CUuid kJob(samples::kJobId);
const std::string kNotFound = R"({"type":"NotFound","message":"No such job","stackTrace":""})";

struct SFileLevel {
    using Record = SFileLevelBackupJobData;
    static std::shared_ptr<CRestFileLevelBackupJobScope> Scope(CRestClient& client) {
        return client.GetBackupJobScope()->GetFileLevelScope();
    }
    static std::shared_ptr<Record> Full() { return samples::FullFileLevelJob(); }
    static std::string FullJson() { return samples::FullFileLevelJobJson(); }
    static std::string DefaultJson() {
        return samples::Compact(R"({"commonData":)" + samples::DefaultCommonDataJson("FileLevel") +
                                R"(,"objectsForBackup":{"includeDirs":null,"excludeDirs":null,"includeMasks":null,"excludeMasks":null}})");
    }
    static constexpr const char* kPath = "/backup-job/file-level";
    static constexpr const char* kListPath = "/backup-jobs/file-level";
    static constexpr const char* kGetFailure = "Failed get file level backup job info by id #[";
    static constexpr const char* kObjectsFailure = "Pointer to CFileBackupObjectsInfoDto shouldn't be null.";
};

struct SVolumeLevel {
    using Record = SVolumeLevelBackupJobData;
    static std::shared_ptr<CRestVolumeLevelBackupJobScope> Scope(CRestClient& client) {
        return client.GetBackupJobScope()->GetVolumeLevelScope();
    }
    static std::shared_ptr<Record> Full() { return samples::FullVolumeLevelJob(); }
    static std::string FullJson() { return samples::FullVolumeLevelJobJson(); }
    static std::string DefaultJson() {
        return samples::Compact(R"({"commonData":)" + samples::DefaultCommonDataJson("VolumeLevel") +
                                R"(,"objectsForBackup":{"objects":[],"shouldBackupEntireMachine":false},"aapInfo":null})");
    }
    static constexpr const char* kPath = "/backup-job/volume-level";
    static constexpr const char* kListPath = "/backup-jobs/volume-level";
    static constexpr const char* kGetFailure = "Failed get volume-level backup job info by id #[";
    static constexpr const char* kObjectsFailure = "Pointer to CVolumeBackupObjectsSetInfoDto shouldn't be null.";
};

template <class Kind>
class JobKindScopeTest : public samples::CScopeTest {
protected:
    auto Scope() { return Kind::Scope(Client()); }
    std::string Path(const std::string& tail = "") const { return Kind::kPath + tail; }

    // The job's JSON with one part replaced.
    static std::string FullJsonWith(const char* pointer, const nlohmann::json& value) {
        auto json = nlohmann::ordered_json::parse(Kind::FullJson());
        json[nlohmann::ordered_json::json_pointer(pointer)] = value;
        return json.dump();
    }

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
        this->Forget();
        this->AnswerEcho(method, this->Path(), 200);
        const auto job = std::string(method) == "POST" ? this->Scope()->Create(*TypeParam::Full())
                                                       : this->Scope()->Update(*TypeParam::Full());
        this->ExpectJsonRequest(method, this->Path(), TypeParam::FullJson());
        ASSERT_TRUE(job);
        EXPECT_TRUE(job->repositoryData);
        EXPECT_EQ(samples::Compact(this->OnlyRequest().body), TypeParam::FullJson());
        auto again = TypeParam::Full();
        EXPECT_EQ(job->shortInfo.name, again->shortInfo.name);
        EXPECT_TRUE(this->Log()->Lines().empty());
    }
    // The answer read back is the full job: sending it again sends the same bytes.
    this->Forget();
    this->AnswerEcho("POST", this->Path(), 200);
    const auto echoed = this->Scope()->Create(*TypeParam::Full());
    this->Forget();
    this->AnswerEcho("PUT", this->Path(), 200);
    this->Scope()->Update(*echoed);
    this->ExpectJsonRequest("PUT", this->Path(), TypeParam::FullJson());
}

// A job made without GFS settings or anything else goes out with the defaults.
TYPED_TEST(JobKindScopeTest, CreateOfANewRecord) {
    this->AnswerEcho("POST", this->Path(), 200);
    const auto job = this->Scope()->Create(typename TypeParam::Record());
    this->ExpectJsonRequest("POST", this->Path(), TypeParam::DefaultJson());
    EXPECT_FALSE(job->gfsConfig.gfsWeeklyInfo);
}

TYPED_TEST(JobKindScopeTest, RecordsTheConversionRefusesSendNothing) {
    auto job = TypeParam::Full();
    job->gfsConfig.gfsMonthlyInfo = std::make_shared<SGfsMonthlyInfo>();
    EXPECT_EQ(MessageOf([&] { this->Scope()->Create(*job); }), "Unsupported Sennight of month type: [7].");
    EXPECT_EQ(MessageOf([&] { this->Scope()->Validate(*job, 0); }), "Unsupported Sennight of month type: [7].");
    job = TypeParam::Full();
    job->encryption->password = std::make_shared<std::string>(std::string("se\0cret", 7));
    EXPECT_THROW(this->Scope()->Update(*job), std::invalid_argument);
    EXPECT_TRUE(this->Sent().empty());
}

TYPED_TEST(JobKindScopeTest, FailedAndUnreadableAnswers) {
    this->Answer("POST", this->Path(), 201, nlohmann::json::parse(TypeParam::FullJson()));
    try {
        this->Scope()->Create(*TypeParam::Full());
        ADD_FAILURE() << "201 accepted";
    } catch (const exc::CRestServerError& e) {
        EXPECT_EQ(e.code().value(), 201);
    }
    this->AnswerText("POST", this->Path(), 200, "null");
    EXPECT_THROW(this->Scope()->Create(*TypeParam::Full()), internal::dto::ParsingError);
    this->AnswerText("PUT", this->Path(), 200, this->FullJsonWith("/objectsForBackup", nullptr));
    EXPECT_EQ(ErrorOf([&] { this->Scope()->Update(*TypeParam::Full()); }), TypeParam::kObjectsFailure);
    this->AnswerText("PUT", this->Path(), 200, this->FullJsonWith("/commonData", nullptr));
    EXPECT_EQ(ErrorOf([&] { this->Scope()->Update(*TypeParam::Full()); }),
              "Pointer to CBackupJobCommonDataDto shouldn't be null.");
}

// The backup agent's refusal becomes the error; the job sent (with its passwords) appears
// neither in the error nor in the log.
TYPED_TEST(JobKindScopeTest, RefusedJobKeepsItsSecretsOutOfErrorsAndLog) {
    this->Answer("POST", this->Path(), 400, {{"type", "InvalidJob"}, {"message", "Repository is read-only"}, {"stackTrace", ""}});
    const std::string text = ErrorOf([&] { this->Scope()->Create(*TypeParam::Full()); });
    EXPECT_EQ(text, "Repository is read-only");
    for (const auto& line : this->Log()->Texts()) {
        EXPECT_EQ(line.find("p@ss"), std::string::npos) << line;
        EXPECT_EQ(line.find("acle"), std::string::npos) << line;
    }
}

TYPED_TEST(JobKindScopeTest, FindAndGet) {
    const std::string path = this->Path("/") + samples::kJobIdNoBraces;
    this->AnswerText("GET", path, 200, TypeParam::FullJson());
    const auto found = this->Scope()->Find(kJob);
    ASSERT_TRUE(found);
    EXPECT_EQ(found->shortInfo.id, kJob);
    const auto request = this->OnlyRequest();
    EXPECT_EQ(request.method, "GET");
    EXPECT_EQ(request.target, path);
    EXPECT_FALSE(request.hasBody);

    this->Answer("GET", path, 404, nlohmann::json::parse(kNotFound));
    EXPECT_FALSE(this->Scope()->Find(kJob));
    this->Answer("GET", path, 404, nlohmann::json::parse(kNotFound));
    EXPECT_EQ(ErrorOf([&] { this->Scope()->Get(kJob); }), TypeParam::kGetFailure + std::string(samples::kJobId) + "]");
    this->AnswerText("GET", path, 200, TypeParam::FullJson());
    EXPECT_EQ(this->Scope()->Get(kJob)->shortInfo.name, TypeParam::Full()->shortInfo.name);
    this->Answer("GET", path, 500, {{"type", "Internal"}, {"message", "Broken"}, {"stackTrace", ""}});
    EXPECT_THROW(this->Scope()->Get(kJob), exc::CRestServerError);
}

TYPED_TEST(JobKindScopeTest, ValidateSendsTheModeAndReadsTheMessages) {
    const std::string path = this->Path("/validate");
    this->AnswerText("POST", path, 200, R"([null,{"warn":"w"},{"error":{"type":"T","message":"","stackTrace":""}}])");
    const auto results = this->Scope()->Validate(*TypeParam::Full(), 4294967295u);
    this->ExpectJsonRequest("POST", path + "?mode=4294967295", TypeParam::FullJson());
    ASSERT_EQ(results.size(), 3u);
    EXPECT_FALSE(results[0]);
    EXPECT_EQ(*results[1]->warn, "w");
    EXPECT_EQ(results[2]->error->GetMessage(), "Server error");

    this->Forget();
    this->AnswerText("POST", path, 200, "[]");
    EXPECT_TRUE(this->Scope()->Validate(typename TypeParam::Record(), 0).empty());
    this->ExpectJsonRequest("POST", path + "?mode=0", TypeParam::DefaultJson());

    this->Answer("POST", path, 404, nlohmann::json::parse(kNotFound));
    EXPECT_THROW(this->Scope()->Validate(*TypeParam::Full(), 1), exc::CRestServerError);
}

TYPED_TEST(JobKindScopeTest, FindAll) {
    this->AnswerText("GET", TypeParam::kListPath, 200, "[null," + TypeParam::FullJson() + "]");
    const auto jobs = this->Scope()->FindAll();
    ASSERT_EQ(jobs.size(), 2u);
    EXPECT_FALSE(jobs[0]);
    ASSERT_TRUE(jobs[1]);
    EXPECT_EQ(jobs[1]->shortInfo.id, kJob);
    const auto request = this->OnlyRequest();
    EXPECT_EQ(request.method, "GET");
    EXPECT_EQ(request.target, TypeParam::kListPath);
    this->AnswerText("GET", TypeParam::kListPath, 200, "[]");
    EXPECT_TRUE(this->Scope()->FindAll().empty());
    this->Answer("GET", TypeParam::kListPath, 404, nlohmann::json::parse(kNotFound));
    EXPECT_THROW(this->Scope()->FindAll(), exc::CRestServerError);
}

// ---- resolving user input (volume-level only) -----------------------------------------

using ResolveUserInputTest = samples::CScopeTest;

constexpr const char* kResolvePath = "/backup-job/volume-level/resolve-user-input";

TEST_F(ResolveUserInputTest, EmptyInputStillAsks) {
    auto scope = Client().GetBackupJobScope()->GetVolumeLevelScope();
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
    AnswerText("POST", kResolvePath, 200,
               R"([{"sourceInput":"/mnt/b","displayName":"b","resolveDetails":"mounted","objectType":"MountPoint"},)"
               R"({"sourceInput":"sda","displayName":"/dev/sda","resolveDetails":"","objectType":"DiskVolume"},)"
               R"({"sourceInput":"extra","displayName":"x","resolveDetails":"","objectType":"LvmObject"}])");
    const auto resolved = scope->ResolveUserInput(
        {{"sda", EVolumeBackupObjectType::Unknown}, {"/mnt/b \"x\"", EVolumeBackupObjectType::MountPoint}});
    ExpectOnlyRequest("POST", kResolvePath,
                      nlohmann::json::parse(R"([{"object":"sda","objType":"Unknown"},{"object":"/mnt/b \"x\"","objType":"MountPoint"}])"));
    ASSERT_EQ(resolved.size(), 3u);
    EXPECT_EQ(resolved[0].sourceInput, "/mnt/b");
    EXPECT_EQ(resolved[0].resolveDetails, "mounted");
    EXPECT_EQ(resolved[1].displayName, "/dev/sda");
    EXPECT_EQ(resolved[1].objectType, EVolumeBackupObjectType::DiskVolume);
    EXPECT_EQ(resolved[2].objectType, EVolumeBackupObjectType::LvmObject);
}

TEST_F(ResolveUserInputTest, BrokenAnswersAndInputs) {
    auto scope = Client().GetBackupJobScope()->GetVolumeLevelScope();
    AnswerText("POST", kResolvePath, 200, "[null]");
    EXPECT_EQ(ErrorOf([&] { scope->ResolveUserInput({{"sda", EVolumeBackupObjectType::DiskVolume}}); }),
              "Pointer to CResolvedObjectInfoDto shouldn't be null.");
    AnswerText("POST", kResolvePath, 200, "{}");
    EXPECT_THROW(scope->ResolveUserInput({}), internal::dto::ParsingError);
    Answer("POST", kResolvePath, 404, nlohmann::json::parse(kNotFound));
    EXPECT_THROW(scope->ResolveUserInput({}), exc::CRestServerError);
    Forget();
    EXPECT_EQ(MessageOf([&] { scope->ResolveUserInput({{"x", static_cast<EVolumeBackupObjectType>(5)}}); }),
              "Unsupported volume type: [5].");
    EXPECT_TRUE(Sent().empty());
}

}  // namespace
}  // namespace agentclientlib

// IRepositoryScope served by RepositoryScope against the fake backup agent: requests, conversions
// both ways, refusals, and the location matcher as a table.

#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "support/converter_testing.h"
#include "support/rest_answers.h"
#include "support/served_scope_test.h"

namespace velmora::backup_client {
namespace {

namespace pb = agent::DTO::Backup;
using nlohmann::json;
using testing_support::NetworkShareJson;
using testing_support::RepositoryJson;
using testing_support::TestId;

pb::BackupRepositoryInfo FromText(const std::string& text) {
    return testing_support::FromText<pb::BackupRepositoryInfo>(text);
}

class RepositoryScopeTest : public contracts_testing::ServedScopeTest {
protected:
    static std::string Path(int id) { return "/repository/" + TestId(id).ToString(); }
};

TEST_F(RepositoryScopeTest, FindAllConvertsEveryRepositoryInOrder) {
    auto objectStorage = RepositoryJson(2, "", "ObjectStorage", "s3://bucket");
    objectStorage["serverId"] = testing_support::IdJson(9);
    Answer("GET", "/repositories", 200,
           json::array({RepositoryJson(1, "local", "LocalStorage", "/backups",
                                       NetworkShareJson("Smb", "dir", "u", "D", "secret")),
                        objectStorage}));
    const auto found = VELMORA_CALL(IRepositoryScope, FindAll);
    ASSERT_TRUE(found.Ok()) << found.message;
    ExpectOnlyRequest("GET", "/repositories");
    ASSERT_EQ(found.value->size(), 2u);
    const auto& local = (*found.value)[0];
    EXPECT_EQ(local.id().value(), TestId(1).ToString());
    EXPECT_EQ(local.type(), pb::BTT_LOCAL_STORAGE);
    EXPECT_EQ(local.location(), "/backups");
    EXPECT_FALSE(local.has_server_id_opt());
    EXPECT_EQ(local.shared_folder_info_opt().folder_type(), pb::SFT_SMB);
    EXPECT_EQ(local.shared_folder_info_opt().password_opt(), "secret");
    const auto& storage = (*found.value)[1];
    EXPECT_EQ(storage.name(), "Object storage");
    EXPECT_EQ(storage.type(), pb::BTT_EXTERNAL_REPOSITORY);
    EXPECT_EQ(storage.server_id_opt().value(), TestId(9).ToString());
    EXPECT_FALSE(storage.has_shared_folder_info_opt());
}

TEST_F(RepositoryScopeTest, OneUnconvertibleRepositoryFailsTheList) {
    Answer("GET", "/repositories", 200,
           json::array({RepositoryJson(1, "local", "LocalStorage", "/b"),
                        RepositoryJson(2, "ext", "ExternalRepository", "x")}));
    auto found = VELMORA_CALL(IRepositoryScope, FindAll);
    EXPECT_EQ(found.code, -1);
    EXPECT_EQ(found.message, "Unknown backup repository type. ExternalRepository");

    Answer("GET", "/repositories", 200, json::array({nullptr}));
    found = VELMORA_CALL(IRepositoryScope, FindAll);
    EXPECT_EQ(found.code, -1);
    EXPECT_EQ(found.message, "The backup agent's answer holds an empty repository record at position 0.");
}

TEST_F(RepositoryScopeTest, FindAndFindSizeInfoGiveNoValueForAnUnknownRepository) {
    Answer("GET", Path(1), 200, RepositoryJson(1, "local", "LocalStorage", "/b"));
    Answer("GET", Path(1) + "/size-info", 200, {{"totalSpace", 1000}, {"freeSpace", -1}});
    const auto found = VELMORA_CALL(IRepositoryScope, Find, TestId(1));
    ASSERT_TRUE(found.Ok()) << found.message;
    ASSERT_TRUE(found.value->has_value());
    EXPECT_EQ((*found.value)->name(), "local");
    const auto size = VELMORA_CALL(IRepositoryScope, FindSizeInfo, TestId(1));
    ASSERT_TRUE(size.Ok()) << size.message;
    ASSERT_TRUE(size.value->has_value());
    EXPECT_EQ((*size.value)->capacity(), 1000);
    EXPECT_EQ((*size.value)->free_space(), -1);
    const auto sent = Sent();
    ASSERT_EQ(sent.size(), 2u);
    ExpectRequest(sent[0], "GET", Path(1), Token());
    ExpectRequest(sent[1], "GET", Path(1) + "/size-info", Token());

    EXPECT_FALSE(VELMORA_CALL(IRepositoryScope, Find, TestId(2)).value->has_value());
    EXPECT_FALSE(VELMORA_CALL(IRepositoryScope, FindSizeInfo, TestId(2)).value->has_value());
}

TEST_F(RepositoryScopeTest, HealthCheckIsSupportedWhenAnyTypeIsListed) {
    const std::string path = Path(1) + "/supported-health-check-types";
    Answer("GET", path, 200, json::array({"Light"}));
    auto supported = VELMORA_CALL(IRepositoryScope, HealthCheckIsSupported, TestId(1));
    ASSERT_TRUE(supported.Ok()) << supported.message;
    EXPECT_TRUE(*supported.value);
    ExpectOnlyRequest("GET", path);

    Answer("GET", path, 200, json::array());
    supported = VELMORA_CALL(IRepositoryScope, HealthCheckIsSupported, TestId(1));
    ASSERT_TRUE(supported.Ok()) << supported.message;
    EXPECT_FALSE(*supported.value);

    supported = VELMORA_CALL(IRepositoryScope, HealthCheckIsSupported, TestId(1));
    EXPECT_EQ(supported.code, -1);
}

TEST_F(RepositoryScopeTest, CreateSendsTheRecordAndAnswersWithTheStoredOne) {
    const auto repository = FromText(R"(name: "nas" type: BTT_SHARED_FOLDER location: "//nas/share"
      shared_folder_info_opt { folder_type: SFT_NFS directory: "dir" }
      object_storage_bucket { region_id: "eu" })");
    Answer("POST", "/repository", 200,
           RepositoryJson(3, "nas", "NetworkShare", "//nas/share", NetworkShareJson("Nfs", "dir")));
    const auto created = VELMORA_CALL(IRepositoryScope, Create, repository);
    ASSERT_TRUE(created.Ok()) << created.message;
    ExpectOnlyRequest("POST", "/repository",
                      {{"id", {{"uuidStr", "{00000000-0000-0000-0000-000000000000}"}}},
                       {"name", "nas"},
                       {"originalName", ""},
                       {"type", "NetworkShare"},
                       {"location", "//nas/share"},
                       {"displayLocation", ""},
                       {"serverId", nullptr},
                       {"networkShare",
                        {{"type", "Nfs"},
                         {"directory", "dir"},
                         {"username", ""},
                         {"password", nullptr},
                         {"domain", ""},
                         {"options", nullptr}}},
                       {"objectStorageBucket", nullptr},
                       {"size", nullptr},
                       {"isForImport", false},
                       {"hasOriginalRepository", false}});
    EXPECT_EQ(created.value->id().value(), TestId(3).ToString());
}

TEST_F(RepositoryScopeTest, UpdateAndDeleteSendTheirRequests) {
    const auto repository = FromText(R"(id { value: "0f8fad5b-d9cb-469f-a165-000000000001" } name: "local"
      type: BTT_LOCAL_STORAGE location: "/b")");
    Answer("PUT", "/repository", 200, RepositoryJson(1, "local2", "LocalStorage", "/b"));
    const auto updated = VELMORA_CALL(IRepositoryScope, Update, repository);
    ASSERT_TRUE(updated.Ok()) << updated.message;
    EXPECT_EQ(updated.value->name(), "local2");
    const auto request = OnlyRequest();
    EXPECT_EQ(request.method, "PUT");
    EXPECT_EQ(json::parse(request.body)["id"]["uuidStr"], testing_support::BracedId(1));

    Forget();
    Answer("DELETE", Path(1), 200, json());
    EXPECT_TRUE(VELMORA_CALL(IRepositoryScope, Delete, TestId(1)).Ok());
    ExpectOnlyRequest("DELETE", Path(1));
}

TEST_F(RepositoryScopeTest, RecordsTheAgentCannotTakeAreRefusedBeforeAnyRequest) {
    auto created = VELMORA_CALL(IRepositoryScope, Create, FromText(R"(type: BTT_NONE)"));
    EXPECT_EQ(created.code, -1);
    EXPECT_EQ(created.message, "Unknown backup repository type. BTT_NONE");
    // A share of unknown type goes out as 0, which the REST library refuses to send.
    created = VELMORA_CALL(IRepositoryScope, Create,
                           FromText(R"(type: BTT_SHARED_FOLDER shared_folder_info_opt { folder_type: SFT_UNKNOWN })"));
    EXPECT_EQ(created.code, -1);
    EXPECT_TRUE(Sent().empty());
}

// ---- location matching ----------------------------------------------------------------------

struct LocationCase {
    const char* name;
    const char* reference;  // text form of the BackupRepositoryInfo
    int expected;           // the repository found, 0: none
    std::vector<std::string> records;

    friend void PrintTo(const LocationCase& c, std::ostream* out) { *out << c.name; }
};

class LocationMatchTest : public RepositoryScopeTest, public ::testing::WithParamInterface<LocationCase> {};

// In the backup agent's order: 4 a share without share data, 1 local storage, 2 NFS, 3 SMB,
// 5 a share of unknown share type, 6 the same NFS place as 2.
TEST_P(LocationMatchTest, TheFirstRepositoryOfTheSamePlace) {
    Answer("GET", "/repositories", 200,
           json::array({RepositoryJson(4, "bare", "NetworkShare", "//nas/share"),
                        RepositoryJson(1, "local", "LocalStorage", "/backups", NetworkShareJson("Nfs", "x")),
                        RepositoryJson(2, "nfs", "NetworkShare", "//nas/share", NetworkShareJson("Nfs", "d1")),
                        RepositoryJson(3, "smb", "NetworkShare", "//nas/share",
                                       NetworkShareJson("Smb", "d2", "user", "DOM", "p1")),
                        RepositoryJson(5, "odd", "NetworkShare", "//nas/share", NetworkShareJson("Unknown", "d1")),
                        RepositoryJson(6, "nfs-again", "NetworkShare", "//nas/share", NetworkShareJson("Nfs", "d1"))}));
    const auto found = VELMORA_CALL(IRepositoryScope, FindFolderRepositoryByLocation, FromText(GetParam().reference));
    ASSERT_TRUE(found.Ok()) << found.message;
    ExpectOnlyRequest("GET", "/repositories");
    if (GetParam().expected == 0) {
        EXPECT_FALSE(found.value->has_value());
    } else {
        ASSERT_TRUE(found.value->has_value());
        EXPECT_EQ((*found.value)->id().value(), TestId(GetParam().expected).ToString());
    }
    EXPECT_EQ(Records("BackupClient_RepositoryScope"), GetParam().records);
}

const std::string kUnknownRecord = "4 operator(): Unknown folder type SFT_UNKNOWN";
const std::string kNamelessRecord = "4 operator(): Unknown folder type ";

INSTANTIATE_TEST_SUITE_P(
    Cases, LocationMatchTest,
    ::testing::Values(
        LocationCase{"LocalByLocationAlone", R"(name: "x" type: BTT_LOCAL_STORAGE location: "/backups")", 1, {}},
        LocationCase{"LocalElsewhere", R"(type: BTT_LOCAL_STORAGE location: "/other")", 0, {}},
        LocationCase{"NfsByLocationAndDirectory",
                     R"(type: BTT_SHARED_FOLDER location: "//nas/share"
                        shared_folder_info_opt { folder_type: SFT_NFS directory: "d1" username: "any" })",
                     2,
                     {kUnknownRecord}},
        // The candidate's share type decides, not the reference's.
        LocationCase{"ReferenceShareTypeIgnored",
                     R"(type: BTT_SHARED_FOLDER location: "//nas/share"
                        shared_folder_info_opt { folder_type: SFT_SMB directory: "d1" })",
                     2,
                     {kUnknownRecord}},
        LocationCase{"SmbWithOtherPassword",
                     R"(type: BTT_SHARED_FOLDER location: "//nas/share"
                        shared_folder_info_opt { folder_type: SFT_SMB directory: "d2" username: "user"
                                                 domain: "DOM" password_opt: "other" })",
                     3,
                     {kUnknownRecord}},
        LocationCase{"SmbUserInOtherCase",
                     R"(type: BTT_SHARED_FOLDER location: "//nas/share"
                        shared_folder_info_opt { folder_type: SFT_SMB directory: "d2" username: "USER"
                                                 domain: "DOM" })",
                     0,
                     {kUnknownRecord, kNamelessRecord}},
        LocationCase{"OtherTypeSkippedSilently", R"(type: BTT_BACKUP_REPOSITORY location: "//nas/share")", 0, {}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(RepositoryScopeTest, NoRepositoriesNoMatch) {
    Answer("GET", "/repositories", 200, json::array());
    const auto found =
        VELMORA_CALL(IRepositoryScope, FindFolderRepositoryByLocation, FromText(R"(type: BTT_LOCAL_STORAGE)"));
    ASSERT_TRUE(found.Ok()) << found.message;
    EXPECT_FALSE(found.value->has_value());
}

}  // namespace
}  // namespace velmora::backup_client

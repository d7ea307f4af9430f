// Backup servers, cloud service providers and repositories between the management agent's
// messages and the REST library's records: field tables, the endpoint order, passwords, the
// repository type table both ways and the values it refuses.

#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <ostream>
#include <stdexcept>
#include <string>

#include <gtest/gtest.h>

#include "backup_client/converters/server_converters.h"
#include "support/converter_testing.h"

namespace velmora::backup_client {
namespace {

namespace pb = agent::DTO::Backup;
using agentclientlib::EBackupRepositoryType;
using testing_support::ErrorOf;
using testing_support::FromText;

// Builds a shared endpoint record from an address and a port, used to fill endpoint lists and the
// main endpoint below.
agentclientlib::SNetworkConnectionInfo::Ptr Endpoint(const std::string& address, std::int32_t port) {
    auto endpoint = std::make_shared<agentclientlib::SNetworkConnectionInfo>();
    endpoint->address = address;
    endpoint->port = port;
    return endpoint;
}

// The same GUID in two forms. The message side uses the bare lower-case form, while CUuid::ToStr
// gives the braced form, as the assertions below compare.
constexpr const char* kServerGuid = "0f8fad5b-d9cb-469f-a165-70867728950e";
constexpr const char* kBracedId = "{0f8fad5b-d9cb-469f-a165-70867728950e}";

// ---- endpoints ----------------------------------------------------------------------------

TEST(ServerConnectionConversionTest, AddressAndPortPassUncheckedAtTheirLimits) {
    // Ports outside 0 to 65535, the int32 extremes, and an address with surrounding blanks and
    // non-ASCII bytes all go out and back unchanged. Neither conversion checks or trims them.
    for (const std::int32_t port :
         {0, -1, 65536, std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max()}) {
        proto::common::ServerConnectionInfo connection;
        connection.set_address(" host.example:\xC3\xA9 ");
        connection.set_port(port);
        const auto endpoint = ConvertServerConnectionInfoToBackup(connection);
        EXPECT_EQ(endpoint->address, connection.address());
        EXPECT_EQ(endpoint->port, port);
        const auto back = ConvertServerConnectionInfoFromBackup(*endpoint);
        EXPECT_EQ(back.address(), connection.address());
        EXPECT_EQ(back.port(), port);
    }
}

// ---- backup servers -----------------------------------------------------------------------

TEST(BackupServerConversionTest, MessageBecomesRecordFieldByField) {
    // The message carries two connections and a trusted_thumbprint. username becomes login and
    // domain stays domain.
    const auto server = FromText<pb::BackupServerInfo>(std::string(R"(
      id { value: ")") + kServerGuid + R"(" } name: "hq" username: "admin" domain: "corp" password_opt: "secret"
      only_for_restore: true trusted_thumbprint: "AB:CD"
      connection { address: "10.0.0.1" port: 10001 } connection { address: "10.0.0.2" port: 10002 })");
    const auto data = ConvertBackupServerInfoToBackup(server);
    EXPECT_EQ(data->id.ToStr(), kBracedId);
    EXPECT_EQ(data->name, "hq");
    ASSERT_EQ(data->endpoints.size(), 2u);
    EXPECT_EQ(data->endpoints[0]->address, "10.0.0.1");
    EXPECT_EQ(data->endpoints[1]->port, 10002);
    EXPECT_EQ(data->login, "admin");
    EXPECT_EQ(data->domain, "corp");
    // fullUsername is not built from username and domain; it stays empty after this conversion.
    EXPECT_EQ(data->fullUsername, "");
    // password is a shared pointer, set here from password_opt.
    ASSERT_TRUE(data->password);
    EXPECT_EQ(*data->password, "secret");
    EXPECT_TRUE(data->isOnlyForRestore);
}

// A message with no id sub-message gives the nil CUuid rather than an error. An id sub-message
// whose value is empty throws instead, as a later test shows. Without password_opt the password
// pointer stays null.
TEST(BackupServerConversionTest, AnEmptyMessageGivesTheNilIdAndNoPassword) {
    const auto data = ConvertBackupServerInfoToBackup(pb::BackupServerInfo());
    EXPECT_TRUE(data->id.IsEmpty());
    EXPECT_FALSE(data->password);
    EXPECT_TRUE(data->endpoints.empty());
}

// fullUsername is set on the record but dropped from the message. login goes out as username, and
// no trusted_thumbprint appears in the expected output.
TEST(BackupServerConversionTest, RecordBecomesMessageWithThePasswordAndWithoutThumbprint) {
    agentclientlib::SBackupServerData data;
    data.id = agentclientlib::CUuid::FromStr(kBracedId);
    data.name = "hq";
    data.endpoints = {Endpoint("a", 1), Endpoint("b", 2)};
    data.login = "admin";
    data.domain = "corp";
    data.fullUsername = "corp\\admin";
    data.password = std::make_shared<std::string>("secret");
    data.isOnlyForRestore = true;
    const auto expected = FromText<pb::BackupServerInfo>(std::string(R"(
      id { value: ")") + kServerGuid + R"(" } name: "hq" username: "admin" domain: "corp" password_opt: "secret"
      only_for_restore: true connection { address: "a" port: 1 } connection { address: "b" port: 2 })");
    EXPECT_EQ(ConvertBackupServerInfoFromBackup(data).ShortDebugString(), expected.ShortDebugString());

    // A null password and an empty one both come out as an empty password_opt, so the message
    // cannot tell them apart.
    data.password = nullptr;
    EXPECT_EQ(ConvertBackupServerInfoFromBackup(data).password_opt(), "");
    data.password = std::make_shared<std::string>();
    EXPECT_EQ(ConvertBackupServerInfoFromBackup(data).password_opt(), "");
}

// A null entry in endpoints throws, and the text names its zero-based position, here 1.
TEST(BackupServerConversionTest, AnEmptyEndpointFailsTheRecord) {
    agentclientlib::SBackupServerData data;
    data.endpoints = {Endpoint("a", 1), nullptr};
    EXPECT_EQ(ErrorOf([&] { ConvertBackupServerInfoFromBackup(data); }),
              "The backup agent's answer holds an empty endpoint record at position 1.");
}

// The nil and all-f GUIDs survive both conversions and come back in the bare lower-case form.
TEST(BackupServerConversionTest, IdentifiersAtTheirLimitsRoundTrip) {
    for (const char* id : {"00000000-0000-0000-0000-000000000000", "ffffffff-ffff-ffff-ffff-ffffffffffff"}) {
        pb::BackupServerInfo server;
        server.mutable_id()->set_value(id);
        EXPECT_EQ(ConvertBackupServerInfoFromBackup(*ConvertBackupServerInfoToBackup(server)).id().value(), id);
    }
    // Upper case and braces are accepted from the management agent and come back in the one form.
    pb::BackupServerInfo server;
    // Braced upper-case input comes back as kServerGuid, lower-case and without braces.
    server.mutable_id()->set_value("{0F8FAD5B-D9CB-469F-A165-70867728950E}");
    EXPECT_EQ(ConvertBackupServerInfoFromBackup(*ConvertBackupServerInfoToBackup(server)).id().value(), kServerGuid);
}

// An id whose value parses as no GUID throws with the value quoted, the empty string included.
TEST(BackupServerConversionTest, AnIdThatIsNoGuidFails) {
    pb::BackupServerInfo server;
    server.mutable_id()->set_value("not-a-guid");
    EXPECT_EQ(ErrorOf([&] { ConvertBackupServerInfoToBackup(server); }), "Failed to detect GUID in “not-a-guid”.");
    server.mutable_id()->set_value("");
    EXPECT_EQ(ErrorOf([&] { ConvertBackupServerInfoToBackup(server); }), "Failed to detect GUID in “”.");
}

// ---- cloud service providers --------------------------------------------------------------

struct EndpointCase {
    // These fields hold the connections put into the message, the main endpoint and gates expected
    // on the record, and the connections expected after converting the record back.
    const char* name;
    std::vector<std::pair<std::string, int>> connections;
    std::pair<std::string, int> main;
    std::vector<std::pair<std::string, int>> gates;
    std::vector<std::pair<std::string, int>> back;  // the connections the record comes back with

    friend void PrintTo(const EndpointCase& c, std::ostream* out) { *out << c.name; }
};

class ProviderEndpointTest : public ::testing::TestWithParam<EndpointCase> {};

// The first connection becomes mainEndpoint, and every connection, the first included, becomes a
// gate. Going back, the gates are listed and then the main endpoint is appended, so A, B returns
// as A, B, A.
TEST_P(ProviderEndpointTest, TheFirstConnectionIsMainAndEveryConnectionAGateAndMainComesBackLast) {
    pb::CloudServiceProviderInfo provider;
    for (const auto& [address, port] : GetParam().connections) {
        auto* connection = provider.add_connection();
        connection->set_address(address);
        connection->set_port(port);
    }
    const auto data = ConvertCloudServiceProviderInfoToBackup(provider);
    EXPECT_EQ(data->mainEndpoint.address, GetParam().main.first);
    EXPECT_EQ(data->mainEndpoint.port, GetParam().main.second);
    std::vector<std::pair<std::string, int>> gates;
    // The gates are gathered as address-port pairs so the whole list can be compared in one vector
    // comparison.
    for (const auto& gate : data->gatesEndpoints) gates.emplace_back(gate->address, gate->port);
    EXPECT_EQ(gates, GetParam().gates);

    std::vector<std::pair<std::string, int>> back;
    const auto info = ConvertCloudServiceProviderInfoFromBackup(*data);
    for (const auto& connection : info.connection()) {
        back.emplace_back(connection.address(), connection.port());
    }
    EXPECT_EQ(back, GetParam().back);
}

// These rows cover two connections, one connection and none. With none, the main endpoint is ""
// with port 0, and it still comes back as one connection.
INSTANTIATE_TEST_SUITE_P(
    Connections, ProviderEndpointTest,
    ::testing::Values(
        EndpointCase{
            "TwoConnections", {{"A", 1}, {"B", 2}}, {"A", 1}, {{"A", 1}, {"B", 2}}, {{"A", 1}, {"B", 2}, {"A", 1}}},
        EndpointCase{"OneConnection", {{"A", 1}}, {"A", 1}, {{"A", 1}}, {{"A", 1}, {"A", 1}}},
        // The record then holds an empty main endpoint, which comes back.
        EndpointCase{"NoConnection", {}, {"", 0}, {}, {{"", 0}}}),
    [](const auto& info) { return std::string(info.param.name); });

// username becomes login, and trusted_thumbprint becomes fingerprint. password_opt's type and
// value become passwordData.
TEST(ProviderConversionTest, MessageBecomesRecordFieldByField) {
    const auto provider = FromText<pb::CloudServiceProviderInfo>(std::string(R"(
      id { value: ")") + kServerGuid + R"(" } name: "cloud" username: "tenant" trusted_thumbprint: "AB:CD"
      password_opt { value: "digest" type: CSPPT_SHA256 } connection { address: "gw" port: 6180 })");
    const auto data = ConvertCloudServiceProviderInfoToBackup(provider);
    EXPECT_EQ(data->id.ToStr(), kBracedId);
    EXPECT_EQ(data->name, "cloud");
    EXPECT_EQ(data->login, "tenant");
    EXPECT_EQ(data->fingerprint, "AB:CD");
    ASSERT_TRUE(data->passwordData);
    EXPECT_EQ(data->passwordData->type, agentclientlib::ECloudPasswordType::Sha256);
    EXPECT_EQ(data->passwordData->password, "digest");
}

// Even with no password_opt, the record gets a Plain password with empty text. Going back, the
// record's password text and type are not carried. password_opt is present with an empty value and
// plain-text type, although the record was changed to "secret" and Sha256.
TEST(ProviderConversionTest, AnAbsentPasswordIsSentPlainAndEmptyAndNoPasswordComesBack) {
    const auto data = ConvertCloudServiceProviderInfoToBackup(pb::CloudServiceProviderInfo());
    EXPECT_TRUE(data->id.IsEmpty());
    ASSERT_TRUE(data->passwordData);
    EXPECT_EQ(data->passwordData->type, agentclientlib::ECloudPasswordType::Plain);
    EXPECT_EQ(data->passwordData->password, "");

    data->passwordData->password = "secret";
    data->passwordData->type = agentclientlib::ECloudPasswordType::Sha256;
    const auto info = ConvertCloudServiceProviderInfoFromBackup(*data);
    ASSERT_TRUE(info.has_password_opt());
    EXPECT_EQ(info.password_opt().value(), "");
    EXPECT_EQ(info.password_opt().type(), pb::CSPPT_PLAIN_TEXT);
}

// The expected connections list the gate before the main endpoint. password_opt appears with an
// empty value and plain-text type though no password was set.
TEST(ProviderConversionTest, RecordBecomesMessageFieldByField) {
    agentclientlib::SNimbrelData data;
    data.id = agentclientlib::CUuid::FromStr(kBracedId);
    data.name = "cloud";
    data.login = "tenant";
    data.fingerprint = "AB:CD";
    data.mainEndpoint = *Endpoint("main", 1);
    data.gatesEndpoints = {Endpoint("gate", 2)};
    const auto expected = FromText<pb::CloudServiceProviderInfo>(std::string(R"(
      id { value: ")") + kServerGuid + R"(" } name: "cloud" username: "tenant" trusted_thumbprint: "AB:CD"
      connection { address: "gate" port: 2 } connection { address: "main" port: 1 }
      password_opt { value: "" type: CSPPT_PLAIN_TEXT })");
    EXPECT_EQ(ConvertCloudServiceProviderInfoFromBackup(data).ShortDebugString(), expected.ShortDebugString());
}

// A null gate throws naming its zero-based position, here 0.
TEST(ProviderConversionTest, AnEmptyGateFailsTheRecord) {
    agentclientlib::SNimbrelData data;
    data.gatesEndpoints = {nullptr};
    EXPECT_EQ(ErrorOf([&] { ConvertCloudServiceProviderInfoFromBackup(data); }),
              "The backup agent's answer holds an empty gate endpoint record at position 0.");
}

// Only CSPPT_PLAIN_TEXT and CSPPT_SHA256 map. 2, -1 and 1000 are refused.
TEST(PasswordConversionTest, OnlyTheTwoPasswordTypesAreSent) {
    pb::CloudServiceProviderPassword password;
    password.set_type(pb::CSPPT_PLAIN_TEXT);
    EXPECT_EQ(ConvertPasswordDataToBackup(password)->type, agentclientlib::ECloudPasswordType::Plain);
    password.set_type(pb::CSPPT_SHA256);
    EXPECT_EQ(ConvertPasswordDataToBackup(password)->type, agentclientlib::ECloudPasswordType::Sha256);
    for (const int refused : {2, -1, 1000}) {
        password.set_type(static_cast<pb::CloudServiceProviderPasswordType>(refused));
        // No refused number has a name: the text ends in its blank.
        EXPECT_EQ(ErrorOf([&] { ConvertPasswordDataToBackup(password); }), "The specified password type is invalid. ")
            << refused;
    }
}

// ---- repository types ---------------------------------------------------------------------

struct TypeCase {
    // message and record are the two sides of one row, and they differ in the row where the types
    // are paired crosswise.
    const char* name;
    int message;  // BackupTargetType
    int record;   // EBackupRepositoryType
    bool out;     // message -> record maps
    bool back;    // record -> message maps
    // The error texts are checked only when the matching direction is marked as not mapping.
    const char* outError;
    const char* backError;

    friend void PrintTo(const TypeCase& c, std::ostream* out) { *out << c.name; }
};

class RepositoryTypeTest : public ::testing::TestWithParam<TypeCase> {};

// The message and record enums pick the two overloads of ConvertBackupRepositoryType, so each row
// is tested in both directions.
TEST_P(RepositoryTypeTest, MapsOrRefusesWithTheEnumeratorName) {
    const auto& c = GetParam();
    const auto message = static_cast<pb::BackupTargetType>(c.message);
    const auto record = static_cast<EBackupRepositoryType>(c.record);
    if (c.out) {
        EXPECT_EQ(ConvertBackupRepositoryType(message), record);
    } else {
        EXPECT_EQ(ErrorOf([&] { ConvertBackupRepositoryType(message); }), c.outError);
    }
    if (c.back) {
        EXPECT_EQ(ConvertBackupRepositoryType(record), message);
    } else {
        EXPECT_EQ(ErrorOf([&] { ConvertBackupRepositoryType(record); }), c.backError);
    }
}

// This is the refusal text with nothing appended, expected wherever the refused number has no
// enumerator name.
constexpr const char* kNoName = "Unknown backup repository type. ";

// -1 and 1 to 4 map to the same number both ways, and message 5 pairs with record 6. Message 0 and
// record 0, record 5 and record 7 are refused with their names where they have one. Message 6 to 8
// and the int32 extremes fall on kNoName.
INSTANTIATE_TEST_SUITE_P(
    Table, RepositoryTypeTest,
    ::testing::Values(
        TypeCase{"Unknown", -1, -1, true, true, "", ""}, TypeCase{"LocalStorage", 1, 1, true, true, "", ""},
        TypeCase{"SharedFolder", 2, 2, true, true, "", ""}, TypeCase{"BackupRepository", 3, 3, true, true, "", ""},
        TypeCase{"CloudBackup", 4, 4, true, true, "", ""},
        // The management agent's external repository is the backup agent's object storage.
        TypeCase{"ExternalIsObjectStorage", 5, 6, true, true, "", ""},
        // BTT_NONE has no counterpart, nor has the record type 0.
        TypeCase{"None", 0, 0, false, false, "Unknown backup repository type. BTT_NONE", kNoName},
        TypeCase{"RecordExternalRepository", 6, 5, false, false, kNoName,
                 "Unknown backup repository type. ExternalRepository"},
        TypeCase{"RecordNumberMember", 7, 7, false, false, kNoName, "Unknown backup repository type. _number"},
        TypeCase{"BeyondBoth", 8, 8, false, false, kNoName, kNoName},
        TypeCase{"FarOut", std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max(), false,
                 false, kNoName, kNoName}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- repositories -------------------------------------------------------------------------

TEST(RepositoryConversionTest, MessageBecomesRecordFieldByField) {
    // BTT_SHARED_FOLDER becomes NetworkShare, and shared_folder_info_opt fills networkShare, with
    // SFT_SMB becoming Smb. server_id_opt becomes a CUuid that prints braced.
    const auto repository = FromText<pb::BackupRepositoryInfo>(std::string(R"(
      id { value: ")") + kServerGuid + R"(" } name: "share" original_name_opt: "old" type: BTT_SHARED_FOLDER
      location: "//nas/backups" server_id_opt { value: "ffffffff-ffff-ffff-ffff-ffffffffffff" }
      shared_folder_info_opt { folder_type: SFT_SMB directory: "backups" username: "u" domain: "d"
                               password_opt: "p" }
      object_storage_bucket { region_id: "eu" bucket_name: "b" })");
    const auto data = ConvertBackupRepositoryInfoToBackup(repository);
    EXPECT_EQ(data->id.ToStr(), kBracedId);
    EXPECT_EQ(data->name, "share");
    EXPECT_EQ(data->originalName, "old");
    EXPECT_EQ(data->type, EBackupRepositoryType::NetworkShare);
    EXPECT_EQ(data->location, "//nas/backups");
    // displayLocation is not filled from the message.
    EXPECT_EQ(data->displayLocation, "");
    ASSERT_TRUE(data->serverId);
    EXPECT_EQ(data->serverId->ToStr(), "{ffffffff-ffff-ffff-ffff-ffffffffffff}");
    ASSERT_TRUE(data->networkShare);
    EXPECT_EQ(data->networkShare->type, agentclientlib::ENetworkShareType::Smb);
    EXPECT_EQ(data->networkShare->directory, "backups");
    EXPECT_EQ(data->networkShare->username, "u");
    EXPECT_EQ(data->networkShare->domain, "d");
    ASSERT_TRUE(data->networkShare->password);
    EXPECT_EQ(*data->networkShare->password, "p");
    // options stays null because the message gives none.
    EXPECT_FALSE(data->networkShare->options);
    // Neither the bucket nor the backup agent's own fields are sent.
    EXPECT_FALSE(data->objectStorageBucket);
    EXPECT_FALSE(data->size);
    EXPECT_FALSE(data->isForImport);
    EXPECT_FALSE(data->hasOriginalRepository);
}

// An absent id, server_id_opt and shared folder leave a nil id and null pointers. Setting
// SFT_UNKNOWN creates the share with type number 0 rather than refusing, and an unset password_opt
// leaves password null.
TEST(RepositoryConversionTest, AbsentPartsStayEmptyAndAnUnknownFolderTypeGoesOutAsZero) {
    auto repository = FromText<pb::BackupRepositoryInfo>(R"(type: BTT_LOCAL_STORAGE location: "/backups")");
    auto data = ConvertBackupRepositoryInfoToBackup(repository);
    EXPECT_TRUE(data->id.IsEmpty());
    EXPECT_FALSE(data->serverId);
    EXPECT_FALSE(data->networkShare);

    repository.mutable_shared_folder_info_opt()->set_folder_type(pb::SFT_UNKNOWN);
    data = ConvertBackupRepositoryInfoToBackup(repository);
    ASSERT_TRUE(data->networkShare);
    EXPECT_EQ(static_cast<int>(data->networkShare->type), 0);
    EXPECT_FALSE(data->networkShare->password);
}

// A refused message type fails the whole repository conversion with the same text
// ConvertBackupRepositoryType gives.
TEST(RepositoryConversionTest, ARefusedTypeFailsTheMessage) {
    const auto repository = FromText<pb::BackupRepositoryInfo>(R"(type: BTT_NONE)");
    EXPECT_EQ(ErrorOf([&] { ConvertBackupRepositoryInfoToBackup(repository); }),
              "Unknown backup repository type. BTT_NONE");
}

// displayLocation, options, objectStorageBucket, size and isForImport are set but absent from the
// expected text. Nfs becomes SFT_NFS.
TEST(RepositoryConversionTest, RecordBecomesMessageFieldByField) {
    agentclientlib::SBackupRepositoryData data;
    data.id = agentclientlib::CUuid::FromStr(kBracedId);
    data.name = "share";
    data.originalName = "old";
    data.type = EBackupRepositoryType::NetworkShare;
    data.location = "//nas/backups";
    data.displayLocation = "nas";
    data.serverId = std::make_shared<agentclientlib::CUuid>(agentclientlib::CUuid::FromStr(kBracedId));
    data.networkShare = std::make_shared<agentclientlib::SNetworkShareData>();
    data.networkShare->type = agentclientlib::ENetworkShareType::Nfs;
    data.networkShare->directory = "backups";
    data.networkShare->username = "u";
    data.networkShare->domain = "d";
    data.networkShare->password = std::make_shared<std::string>("p");
    data.networkShare->options = std::make_shared<std::string>("vers=4");
    data.objectStorageBucket = std::make_shared<agentclientlib::SObjectStorageBucketData>();
    data.size = std::make_shared<agentclientlib::SBackupRepositorySize>();
    data.isForImport = true;
    const auto expected = FromText<pb::BackupRepositoryInfo>(std::string(R"(
      id { value: ")") + kServerGuid + R"(" } name: "share" original_name_opt: "old" type: BTT_SHARED_FOLDER
      location: "//nas/backups" server_id_opt { value: ")" + kServerGuid +
                                                             R"(" }
      shared_folder_info_opt { folder_type: SFT_NFS directory: "backups" username: "u" domain: "d"
                               password_opt: "p" })");
    EXPECT_EQ(ConvertBackupRepositoryInfoFromBackup(data).ShortDebugString(), expected.ShortDebugString());
}

// ENetworkShareType::Unknown comes out as folder type -1. The null password gives an empty
// password_opt, and the null serverId gives no server_id_opt.
TEST(RepositoryConversionTest, AnUnknownShareComesBackAsMinusOneWithoutPassword) {
    agentclientlib::SBackupRepositoryData data;
    data.type = EBackupRepositoryType::NetworkShare;
    data.networkShare = std::make_shared<agentclientlib::SNetworkShareData>();
    data.networkShare->type = agentclientlib::ENetworkShareType::Unknown;
    const auto info = ConvertBackupRepositoryInfoFromBackup(data);
    EXPECT_FALSE(info.has_server_id_opt());
    ASSERT_TRUE(info.has_shared_folder_info_opt());
    EXPECT_EQ(static_cast<int>(info.shared_folder_info_opt().folder_type()), -1);
    EXPECT_EQ(info.shared_folder_info_opt().password_opt(), "");
    EXPECT_FALSE(info.has_object_storage_bucket());
}

// One row holds the record's type, the name stored on it, and the name the message is expected to
// show.
struct RepositoryTypeNameCase {
    const char* name;
    EBackupRepositoryType type;
    const char* stored;
    const char* shown;

    friend void PrintTo(const RepositoryTypeNameCase& c, std::ostream* out) { *out << c.name; }
};

class RepositoryNameTest : public ::testing::TestWithParam<RepositoryTypeNameCase> {};

// The shown name is replaced only when the type is ObjectStorage and the stored name is empty.
// Other types keep the empty name.
TEST_P(RepositoryNameTest, OnlyAnUnnamedObjectStorageGetsTheFixedName) {
    agentclientlib::SBackupRepositoryData data;
    data.type = GetParam().type;
    data.name = GetParam().stored;
    EXPECT_EQ(ConvertBackupRepositoryInfoFromBackup(data).name(), GetParam().shown);
}

INSTANTIATE_TEST_SUITE_P(
    Names, RepositoryNameTest,
    ::testing::Values(RepositoryTypeNameCase{"UnnamedObjectStorage", EBackupRepositoryType::ObjectStorage, "",
                                             "Object storage"},
                      RepositoryTypeNameCase{"NamedObjectStorage", EBackupRepositoryType::ObjectStorage, "s3", "s3"},
                      RepositoryTypeNameCase{"UnnamedLocal", EBackupRepositoryType::LocalStorage, "", ""}),
    [](const auto& info) { return std::string(info.param.name); });

// A record type with no message counterpart fails the whole record, with its enumerator name in
// the text.
TEST(RepositoryConversionTest, ARefusedRecordTypeFailsTheRecord) {
    agentclientlib::SBackupRepositoryData data;
    data.type = EBackupRepositoryType::ExternalRepository;
    EXPECT_EQ(ErrorOf([&] { ConvertBackupRepositoryInfoFromBackup(data); }),
              "Unknown backup repository type. ExternalRepository");
}

// BTT_EXTERNAL_REPOSITORY goes out as ObjectStorage and comes back unchanged. The name "share" is
// not empty, so the fixed object-storage name does not replace it.
TEST(RepositoryConversionTest, FullMessageRoundTrips) {
    const auto repository = FromText<pb::BackupRepositoryInfo>(std::string(R"(
      id { value: ")") + kServerGuid + R"(" } name: "share" original_name_opt: "old" type: BTT_EXTERNAL_REPOSITORY
      location: "s3://bucket" server_id_opt { value: ")" + kServerGuid +
                                                               R"(" }
      shared_folder_info_opt { folder_type: SFT_SMB directory: "dir" username: "u" domain: "d" password_opt: "p" })");
    EXPECT_EQ(
        ConvertBackupRepositoryInfoFromBackup(*ConvertBackupRepositoryInfoToBackup(repository)).ShortDebugString(),
        repository.ShortDebugString());
}

// totalSpace becomes capacity and freeSpace becomes free_space with no clamp, so even -1 passes
// through.
TEST(RepositorySizeConversionTest, SignedFiguresPassUnchanged) {
    agentclientlib::SBackupRepositorySize size;
    size.totalSpace = std::numeric_limits<std::int64_t>::max();
    size.freeSpace = -1;
    const auto info = ConvertRepositorySizeFromBackup(size);
    EXPECT_EQ(info.capacity(), std::numeric_limits<std::int64_t>::max());
    EXPECT_EQ(info.free_space(), -1);
}

}  // namespace
}  // namespace velmora::backup_client

// Endpoint and backup-server records against their JSON forms.
#include <optional>
#include <ostream>
#include <string>

#include <gtest/gtest.h>

#include "scopes/backupServer/BackupServerDataConv.h"
#include "scopes/backupServer/NetworkConnectionInfoDataConv.h"
#include "support/DtoConvTest.h"

namespace agentclientlib::internal {
namespace backup_server_conversion_test {
namespace {

using agentclientlib::testing::ExpectPlainError;
using agentclientlib::testing::ObjectFromJson;
using agentclientlib::testing::ToJson;
using EndpointConv = CNetworkConnectionInfoDataConv;

constexpr const char* kNoPort = "Can't get value from nullptr pointer";

// ---- one endpoint -----------------------------------------------------------------

struct SEndpointRow {
    const char* name;
    const char* json;
    const char* error;         // both readings fail with this text
    const char* address = "";  // else: the record
    int port = 0;
    const char* writtenBack = nullptr;  // the record written again
};

void PrintTo(const SEndpointRow& row, std::ostream* os) { *os << row.name; }

class EndpointReadTest : public ::testing::TestWithParam<SEndpointRow> {};

// Each row goes through two readers. FromDto is the required reading and returns a record by
// value. FromDtoItem is the list-element reading and returns a pointer. A non-null object must
// read the same either way. Writing the record back through ToDto or through ToDtoItem must give
// the same JSON text.
TEST_P(EndpointReadTest, RequiredAndListElementReadAlike) {
    const SEndpointRow& row = GetParam();
    const auto dto = ObjectFromJson<dto::CNetworkConnectionInfoDto>(row.json);
    // For failing rows both readers are checked, and the test returns before touching the address,
    // port and writtenBack fields, which such rows leave at their defaults.
    if (row.error) {
        ExpectPlainError([&] { EndpointConv::FromDto(dto); }, row.error);
        ExpectPlainError([&] { EndpointConv::FromDtoItem(dto); }, row.error);
        return;
    }
    const SNetworkConnectionInfo info = EndpointConv::FromDto(dto);
    EXPECT_EQ(info.address, row.address);
    EXPECT_EQ(info.port, row.port);
    const auto item = EndpointConv::FromDtoItem(dto);
    // ASSERT rather than EXPECT, because the lines below dereference item.
    ASSERT_TRUE(item);
    EXPECT_EQ(item->address, row.address);
    EXPECT_EQ(item->port, row.port);
    // The written-back JSON always lists address before port, whatever the input order, and keeps
    // no unknown keys. The KeysInAnyOrder row shows both: its port comes first and its extra array
    // is dropped.
    EXPECT_EQ(ToJson(EndpointConv::ToDto(info)), row.writtenBack);
    EXPECT_EQ(ToJson(EndpointConv::ToDtoItem(item)), row.writtenBack);
}

// The last argument turns each row name into the test name, so row names must stay unique and use
// only letters, digits and underscores. The PortIsNotRangeChecked row shows that -70000 passes
// through both ways unchanged. A missing or null address reads as an empty string, but a missing
// or null port fails.
INSTANTIATE_TEST_SUITE_P(
    Endpoints, EndpointReadTest,
    ::testing::Values(SEndpointRow{"AddressAndPort", R"({"address":"srv.example.org","port":10006})", nullptr,
                                   "srv.example.org", 10006, R"({"address":"srv.example.org","port":10006})"},
                      SEndpointRow{"KeysInAnyOrder", R"({"port":1,"address":"a","extra":[1]})", nullptr, "a", 1,
                                   R"({"address":"a","port":1})"},
                      SEndpointRow{"MissingAddressIsEmpty", R"({"port":1})", nullptr, "", 1,
                                   R"({"address":"","port":1})"},
                      SEndpointRow{"NullAddressIsEmpty", R"({"address":null,"port":1})", nullptr, "", 1,
                                   R"({"address":"","port":1})"},
                      SEndpointRow{"PortIsNotRangeChecked", R"({"address":"a","port":-70000})", nullptr, "a", -70000,
                                   R"({"address":"a","port":-70000})"},
                      SEndpointRow{"MissingPort", R"({"address":"a"})", kNoPort},
                      SEndpointRow{"NullPort", R"({"address":"a","port":null})", kNoPort}),
    [](const auto& info) { return std::string(info.param.name); });

// A null object is an error for the required reading. FromDtoItem and ToDtoItem instead map null
// to null, since a list element may be absent.
TEST(EndpointConvTest, NullObjectIsRequiredAloneButMayBeMissingInALine) {
    ExpectPlainError([] { EndpointConv::FromDto(nullptr); }, "DTO shouldn't be null.");
    EXPECT_EQ(EndpointConv::FromDtoItem(nullptr), nullptr);
    EXPECT_EQ(EndpointConv::ToDtoItem(nullptr), nullptr);
}

// Null entries stay null pointers at their own index. Three input entries give three outputs, and
// the JSON written back repeats the nulls in the same places.
TEST(EndpointConvTest, ListsKeepMissingElementsInPlace) {
    const auto list = dto::Deserialize<dto::Vector<dto::Object<dto::CNetworkConnectionInfoDto>>>(
        R"([null,{"address":"b","port":2},null])");
    const auto infos = EndpointConv::FromDtoList(list);
    ASSERT_EQ(infos.size(), 3u);
    EXPECT_EQ(infos[0], nullptr);
    ASSERT_TRUE(infos[1]);
    EXPECT_EQ(infos[1]->address, "b");
    EXPECT_EQ(infos[2], nullptr);
    EXPECT_EQ(ToJson(EndpointConv::ToDtoList(infos)), R"([null,{"address":"b","port":2},null])");

    // An absent list (std::nullopt) reads as empty, and an empty list is written as [], not as
    // null.
    EXPECT_TRUE(EndpointConv::FromDtoList(std::nullopt).empty());
    EXPECT_EQ(ToJson(EndpointConv::ToDtoList({})), "[]");
    // One bad element fails the whole list with the port error; it is not skipped or turned into
    // null.
    ExpectPlainError(
        [] {
            EndpointConv::FromDtoList(dto::Deserialize<dto::Vector<dto::Object<dto::CNetworkConnectionInfoDto>>>(
                R"([{"address":"a","port":1},{"address":"b"}])"));
        },
        kNoPort);
}

// ---- backup server ----------------------------------------------------------------

constexpr const char* kId = "{0a1b2c3d-4e5f-4a6b-8c7d-9e0f1a2b3c4d}";

// Reads a server with every field set plus an unknown key. The id is given in upper case without
// braces, and the endpoints list holds a null second element, which is kept in place.
TEST(BackupServerConvTest, EveryFieldBothWays) {
    const auto data = CBackupServerDataConv::FromDto(ObjectFromJson<dto::CBackupServerDto>(
        R"({"id":{"uuidStr":"0A1B2C3D-4E5F-4A6B-8C7D-9E0F1A2B3C4D"},"name":"Main","endpoints":[{"address":"h1","port":1},)"
        R"(null],"login":"admin","domain":"CORP","fullUsername":"CORP\\admin","password":"s3cret",)"
        R"("isOnlyForRestore":true,"unknown":{"x":1}})"));
    // ASSERT because data is dereferenced by every check below.
    ASSERT_TRUE(data);
    EXPECT_EQ(data->id.ToStr(), kId);
    EXPECT_EQ(data->name, "Main");
    ASSERT_EQ(data->endpoints.size(), 2u);
    ASSERT_TRUE(data->endpoints[0]);
    EXPECT_EQ(data->endpoints[0]->address, "h1");
    EXPECT_EQ(data->endpoints[0]->port, 1);
    EXPECT_EQ(data->endpoints[1], nullptr);
    EXPECT_EQ(data->login, "admin");
    EXPECT_EQ(data->domain, "CORP");
    EXPECT_EQ(data->fullUsername, "CORP\\admin");
    // password is a pointer, so an absent password is told apart from an empty one (see the
    // EmptyPasswordIsAPassword row below).
    ASSERT_TRUE(data->password);
    EXPECT_EQ(*data->password, "s3cret");
    EXPECT_TRUE(data->isOnlyForRestore);
    // The identifier goes back braced and in lower case, whatever form it came in.
    EXPECT_EQ(ToJson(CBackupServerDataConv::ToDto(data)),
              std::string(R"({"id":{"uuidStr":")") + kId +
                  R"("},"name":"Main","endpoints":[{"address":"h1","port":1},null],"login":"admin",)"
                  R"("domain":"CORP","fullUsername":"CORP\\admin","password":"s3cret","isOnlyForRestore":true})");
}

// password says whether the record read holds a non-null password pointer. writtenBack is the
// complete JSON that ToDto must produce for that record.
struct SServerRow {
    const char* name;
    const char* json;
    bool password;  // the record holds a password pointer
    const char* writtenBack;
};

void PrintTo(const SServerRow& row, std::ostream* os) { *os << row.name; }

class BackupServerReadTest : public ::testing::TestWithParam<SServerRow> {};

// Missing keys and null values read alike: a zero id, empty strings, an empty endpoint list, no
// password and a false flag. Writing back always emits every key, so the defaults show up as full
// keys rather than being omitted.
TEST_P(BackupServerReadTest, DefaultsAndNulls) {
    const auto data = CBackupServerDataConv::FromDto(ObjectFromJson<dto::CBackupServerDto>(GetParam().json));
    ASSERT_TRUE(data);
    EXPECT_EQ(static_cast<bool>(data->password), GetParam().password);
    EXPECT_EQ(ToJson(CBackupServerDataConv::ToDto(data)), GetParam().writtenBack);
}

// The EmptyPasswordIsAPassword row shows that "" is kept as a pointer to an empty string and
// written back as "", unlike null, which reads as no pointer.
INSTANTIATE_TEST_SUITE_P(
    Servers, BackupServerReadTest,
    ::testing::Values(
        SServerRow{"EveryKeyMissing", "{}", false,
                   R"({"id":{"uuidStr":"{00000000-0000-0000-0000-000000000000}"},"name":"","endpoints":[],"login":"",)"
                   R"("domain":"","fullUsername":"","password":null,"isOnlyForRestore":false})"},
        SServerRow{"EveryKeyNull",
                   R"({"id":null,"name":null,"endpoints":null,"login":null,"domain":null,"fullUsername":null,)"
                   R"("password":null,"isOnlyForRestore":null})",
                   false,
                   R"({"id":{"uuidStr":"{00000000-0000-0000-0000-000000000000}"},"name":"","endpoints":[],"login":"",)"
                   R"("domain":"","fullUsername":"","password":null,"isOnlyForRestore":false})"},
        SServerRow{"EmptyPasswordIsAPassword", R"({"password":"","isOnlyForRestore":false,"endpoints":[]})", true,
                   R"({"id":{"uuidStr":"{00000000-0000-0000-0000-000000000000}"},"name":"","endpoints":[],"login":"",)"
                   R"("domain":"","fullUsername":"","password":"","isOnlyForRestore":false})"}),
    [](const auto& info) { return std::string(info.param.name); });

// A null server converts to null both ways, and a null DTO is written as the JSON literal null.
TEST(BackupServerConvTest, NullsAndFailures) {
    EXPECT_EQ(CBackupServerDataConv::FromDto(nullptr), nullptr);
    EXPECT_EQ(CBackupServerDataConv::ToDto(nullptr), nullptr);
    EXPECT_EQ(ToJson(CBackupServerDataConv::ToDto(nullptr)), "null");
    // One endpoint without a port fails the whole server.
    ExpectPlainError(
        [] {
            // The endpoint failure leaves the server conversion unchanged, so the message is still
            // the port text even though the server object itself is fine.
            CBackupServerDataConv::FromDto(
                ObjectFromJson<dto::CBackupServerDto>(R"({"endpoints":[{"address":"a","port":1},{"address":"b"}]})"));
        },
        kNoPort);
    // An identifier that is no identifier fails with its own error.
    EXPECT_THROW(CBackupServerDataConv::FromDto(ObjectFromJson<dto::CBackupServerDto>(R"({"id":{"uuidStr":"x"}})")),
                 exc::CRestApiException);
}

// Only the password is set; every other field keeps its default. Building the string with an
// explicit length of 5 keeps the NUL and the two letters after it, which the plain C-string
// constructor would cut off at the NUL. ToDto must throw std::invalid_argument for such a text.
TEST(BackupServerConvTest, TextsWithNulBytesAreRefusedOnTheWayOut) {
    auto data = std::make_shared<SBackupServerData>();
    data->password = std::make_shared<std::string>(std::string("ab\0cd", 5));
    EXPECT_THROW(CBackupServerDataConv::ToDto(data), std::invalid_argument);
}

}  // namespace
}  // namespace backup_server_conversion_test
}  // namespace agentclientlib::internal

// OIB data objects and their conversion: the lenient OIB record against the strict
// sensitive and auxiliary records, the exact enum names (the misspelt "Syntethic" kept),
// nulls inside lists, key order of what is written.
#include <stdexcept>
#include <string>

#include <gtest/gtest.h>

#include "agentclientlib/exc/RestExceptions.h"
#include "scopes/oib/OibDataConv.h"
#include "support/TracedFailure.h"

namespace oib_conversion_test {
using namespace agentclientlib;
using agentclientlib::internal::COibDataConv;
using agentclientlib::testing::ExpectTracedFailure;
namespace dto = agentclientlib::internal::dto;

namespace {

// Each helper parses the text into its DTO and then converts it, so parsing errors and conversion
// errors both reach the test.
std::shared_ptr<SOibData> Oib(const std::string& json) {
    return COibDataConv::FromDto(dto::Deserialize<dto::Object<dto::COibDto>>(json));
}
std::shared_ptr<SOibSensitiveInfoData> Sensitive(const std::string& json) {
    return COibDataConv::FromDtoSensitiveInfo(dto::Deserialize<dto::Object<dto::COibSensitiveInfoDto>>(json));
}
std::shared_ptr<SOibAuxData> Aux(const std::string& json) {
    return COibDataConv::FromDtoAux(dto::Deserialize<dto::Object<dto::COibAuxDto>>(json));
}

// A CRestApiException is caught first and counted as a failure. Only a runtime_error whose text
// matches exactly passes; any other exception escapes to gtest.
void ExpectRuntimeError(const std::function<void()>& call, const std::string& text) {
    try {
        call();
        ADD_FAILURE() << "no failure; expected: " << text;
    } catch (const exc::CRestApiException& e) {
        ADD_FAILURE() << "wrapped: " << e.what();
    } catch (const std::runtime_error& e) {
        EXPECT_EQ(std::string(e.what()), text);
    }
}

const char* const kNullText = "Can't get value from null-pointer to DTO String.";
// Missing numbers fail with wording unlike that of strings and flags, so each kind needs its own
// expected text.
const char* const kNullNumber = "Can't get value from nullptr pointer";
const char* const kNullFlag = "Can't get value from null-pointer to DTO Boolean.";

// ---- the OIB ------------------------------------------------------------------------

TEST(OibConversion, EmptyObjectIsLenient) {
    // Every field may be absent: ids stay empty, numbers 0, flags false, the algorithm Full and
    // the list empty.
    const auto oib = Oib("{}");
    ASSERT_TRUE(oib);
    for (const CUuid* id : {&oib->id, &oib->objectId, &oib->pointId, &oib->storageId, &oib->prevOibId})
        EXPECT_TRUE(id->IsEmpty());
    EXPECT_EQ(oib->insideStorageDir, "");
    EXPECT_EQ(oib->creationTimeUtc, 0);
    EXPECT_EQ(oib->completionTimeUtc, 0);
    EXPECT_EQ(oib->algorithm, EOibAlgorithm::Full);
    for (bool flag : {oib->needHealthCheckRepair, oib->isRecheckCorrupted, oib->isMetaCorrupted, oib->isConsistent,
                      oib->isCorrupted, oib->isDecrypted, oib->isEncrypted})
        EXPECT_FALSE(flag);
    EXPECT_EQ(oib->approxSize, 0u);
    EXPECT_EQ(oib->storageSize, 0u);
    EXPECT_TRUE(oib->gfsFlags.empty());
    // All three converters turn a null DTO into a null record rather than failing.
    EXPECT_FALSE(COibDataConv::FromDto(nullptr));
    EXPECT_FALSE(COibDataConv::FromDtoSensitiveInfo(nullptr));
    EXPECT_FALSE(COibDataConv::FromDtoAux(nullptr));
}

TEST(OibConversion, FullRecord) {
    // The id is written with braces and the point id without; both read back in braced form
    // through ToStr.
    const auto oib = Oib(
        R"({"id":{"uuidStr":"{11111111-1111-4111-8111-111111111111}"},"pointId":{"uuidStr":"22222222-2222-4222-8222-222222222222"},)"
        R"("insideStorageDir":"d/e","creationTimeUtc":1700000000,"completionTimeUtc":-1,"algorithm":"Syntethic",)"
        R"("isCorrupted":true,"isEncrypted":true,"needHealthCheckRepair":null,"approxSize":18446744073709551615,)"
        R"("storageSize":5,"gfsFlags":["Yearly","Weekly","Yearly"]})");
    EXPECT_EQ(oib->id.ToStr(), "{11111111-1111-4111-8111-111111111111}");
    EXPECT_EQ(oib->pointId.ToStr(), "{22222222-2222-4222-8222-222222222222}");
    EXPECT_EQ(oib->insideStorageDir, "d/e");
    EXPECT_EQ(oib->creationTimeUtc, 1700000000);
    // The time is signed, so -1 survives unchanged.
    EXPECT_EQ(oib->completionTimeUtc, -1);
    EXPECT_EQ(oib->algorithm, EOibAlgorithm::Syntethic);
    EXPECT_TRUE(oib->isCorrupted);
    EXPECT_TRUE(oib->isEncrypted);
    // A null flag reads as false in this lenient record.
    EXPECT_FALSE(oib->needHealthCheckRepair);
    // 18446744073709551615 is 2^64-1; the size keeps it exactly, with no rounding through a
    // floating-point value.
    EXPECT_EQ(oib->approxSize, 18446744073709551615u);
    EXPECT_EQ(oib->storageSize, 5u);
    // Flags keep their order and their duplicates: the Yearly flag is read twice.
    EXPECT_EQ(oib->gfsFlags,
              (std::vector<EGfsFlagType>{EGfsFlagType::Yearly, EGfsFlagType::Weekly, EGfsFlagType::Yearly}));
}

TEST(OibConversion, AlgorithmNames) {
    const std::pair<const char*, EOibAlgorithm> rows[] = {
        {"Full", EOibAlgorithm::Full},
        {"Syntethic", EOibAlgorithm::Syntethic},
        {"Increment", EOibAlgorithm::Increment},
        {"Different", EOibAlgorithm::Different},
        {"Transform", EOibAlgorithm::Transform},
        {"TransformForeverIncremental", EOibAlgorithm::TransformForeverIncremental},
    };
    // Builds {"algorithm":"<name>"} for each row and checks that the name maps to its enum value.
    for (const auto& [name, value] : rows)
        EXPECT_EQ(Oib(std::string(R"({"algorithm":")") + name + "\"}")->algorithm, value) << name;
    // The misspelt name is the wire's; the right spelling, other cases and numbers are not.
    for (const char* json : {R"({"algorithm":"Synthetic"})", R"({"algorithm":"syntethic"})", R"({"algorithm":1})",
                             R"({"gfsFlags":["weekly"]})", R"({"gfsFlags":[1]})", R"({"gfsFlags":"Weekly"})"})
        EXPECT_THROW(Oib(json), dto::ParsingError) << json;
}

TEST(OibConversion, EnumRefusals) {
    // A null algorithm passes parsing (its DTO holds nullopt, as GfsFlagsEmptyAgainstNull shows)
    // but is refused at conversion.
    ExpectTracedFailure([] { Oib(R"({"algorithm":null})"); }, "DTO shouldn't be null.",
                        "Failed to convert OIB algorithm type [<null>] from DTO to inner type.");
    ExpectTracedFailure([] { Oib(R"({"algorithm":"_number"})"); }, "Unsupported OIB algorithm type: [6].",
                        "Failed to convert OIB algorithm type [6] from DTO to inner type.");
    // A null inside the flag list is refused, although a null list is accepted.
    ExpectTracedFailure([] { Oib(R"({"gfsFlags":["Weekly",null]})"); }, "DTO shouldn't be null.",
                        "Failed to convert gfs flag type from DTO to inner type.");
    ExpectTracedFailure([] { Oib(R"({"gfsFlags":["_number"]})"); }, "Unsupported gfs flag type: [4].",
                        "Failed to convert gfs flag type from DTO to inner type.");
}

TEST(OibConversion, GfsFlagsEmptyAgainstNull) {
    // An empty list and a null list both convert to no flags.
    EXPECT_TRUE(Oib(R"({"gfsFlags":[]})")->gfsFlags.empty());
    EXPECT_TRUE(Oib(R"({"gfsFlags":null})")->gfsFlags.empty());
    // The DTO itself still tells [] apart from an absent key; only conversion makes them equal.
    const auto read = dto::Deserialize<dto::Object<dto::COibDto>>(R"({"gfsFlags":[]})");
    EXPECT_TRUE(read->gfsFlags.has_value());
    EXPECT_FALSE(dto::Deserialize<dto::Object<dto::COibDto>>("{}")->gfsFlags.has_value());
    EXPECT_EQ(dto::Deserialize<dto::Object<dto::COibDto>>(R"({"algorithm":null})")->algorithm, std::nullopt);
}

// ---- sensitive information ----------------------------------------------------------

const std::string kSensitive =
    R"({"memoryMb":4096,"fqdn":"h.example","name":"h","guestInfo":{"osName":"Linux","osType":"linux",)"
    R"("ip":["10.0.0.1","fe80::1"],"toolsStatus":"ok","toolsVersionStatus":"current"},"hasOracle":false,)"
    R"("hasIndex":true,"hasAd":false,"hasExchange":false,"hasSharepoint":false,"hasSql":true,"hasPostgresql":false})";

// Replaces one key-value pair with another, by default "dropped":0, so no stray comma breaks the
// JSON. For example, dropping "fqdn" turns ,"fqdn":"h.example", into ,"dropped":0,. It assumes no
// spaces after the colon and no nesting inside an object or list value.
std::string Without(std::string json, const std::string& key, const std::string& replacement = "") {
    const auto at = json.find("\"" + key + "\":");
    EXPECT_NE(at, std::string::npos) << key;
    // A scalar value ends at the next comma or closing brace.
    auto end = json.find_first_of(",}", at);
    // An object value ends at the first '}' after the key, so this works only when the object
    // holds no nested object; guestInfo holds only a list.
    if (json[json.find(':', at) + 1] == '{') end = json.find('}', at) + 1;
    if (json[json.find(':', at) + 1] == '[') end = json.find(']', at) + 1;
    json.replace(at, end - at, replacement.empty() ? "\"dropped\":0" : replacement);
    return json;
}

// Unlike the OIB record, every field of the sensitive record is required, including those inside
// guestInfo.
TEST(OibConversion, SensitiveInfoIsStrict) {
    const auto info = Sensitive(kSensitive);
    EXPECT_EQ(info->memoryMb, 4096);
    EXPECT_EQ(info->fqdn, "h.example");
    EXPECT_EQ(info->name, "h");
    EXPECT_EQ(info->guestInfo.osName, "Linux");
    EXPECT_EQ(info->guestInfo.ip, (std::vector<std::string>{"10.0.0.1", "fe80::1"}));
    EXPECT_EQ(info->guestInfo.toolsVersionStatus, "current");
    EXPECT_TRUE(info->hasIndex);
    EXPECT_TRUE(info->hasSql);
    EXPECT_FALSE(info->hasPostgresql);

    const std::pair<const char*, const char*> rows[] = {
        {"memoryMb", kNullNumber},  {"fqdn", kNullText},
        {"name", kNullText},        {"hasOracle", kNullFlag},
        {"hasIndex", kNullFlag},    {"hasAd", kNullFlag},
        {"hasExchange", kNullFlag}, {"hasSharepoint", kNullFlag},
        {"hasSql", kNullFlag},      {"hasPostgresql", kNullFlag},
        {"osName", kNullText},      {"osType", kNullText},
        {"toolsStatus", kNullText}, {"toolsVersionStatus", kNullText},
    };
    for (const auto& row : rows) {
        const char* const key = row.first;
        const char* const text = row.second;
        SCOPED_TRACE(key);
        // Each key must fail twice: once when it is absent and once when it is present as null.
        ExpectRuntimeError([&] { Sensitive(Without(kSensitive, key)); }, text);
        ExpectRuntimeError([&] { Sensitive(Without(kSensitive, key, std::string("\"") + key + "\":null")); }, text);
    }
}

TEST(OibConversion, GuestInfoNullsAndLists) {
    // guestInfo as a whole may be null, and its fields then stay empty.
    const auto noGuest = Sensitive(Without(kSensitive, "guestInfo", R"("guestInfo":null)"));
    EXPECT_EQ(noGuest->guestInfo.osName, "");
    EXPECT_TRUE(noGuest->guestInfo.ip.empty());
    // A null ip list reads as empty, but a null address in the list is refused and a single string
    // instead of a list fails while parsing.
    EXPECT_TRUE(Sensitive(Without(kSensitive, "ip", R"("ip":null)"))->guestInfo.ip.empty());
    ExpectRuntimeError([] { Sensitive(Without(kSensitive, "ip", R"("ip":["a",null])")); }, kNullText);
    EXPECT_THROW(Sensitive(Without(kSensitive, "ip", R"("ip":"10.0.0.1")")), dto::ParsingError);
}

// ---- auxiliary data -----------------------------------------------------------------

const std::string kVolume =
    R"({"displayName":"v","devicePath":"/dev/sda1","fsUuid":"abcd","size":10,"offset":2,"isPresentInBackup":true})";
// One disk holding one volume, reused below both whole and with fields taken out.
const std::string kDisk = R"({"displayName":"d","diskCapacity":100,"diskNumber":0,"isBootable":true,"isSystem":false,)"
                          R"("volumes":[)" +
                          kVolume + "]}";

TEST(OibConversion, AuxData) {
    // The answer gives excludedMasks before excludedPaths, the reverse of the order
    // AuxWrittenWithEveryField writes them in, so reading does not depend on key order.
    const auto aux = Aux(R"({"objectId":{"uuidStr":"{11111111-1111-4111-8111-111111111111}"},"fileLevelBackups":[)"
                         R"({"diskCapacity":1,"volumeSize":2,"includedPaths":["/a"],"includedMasks":[],)"
                         R"("excludedMasks":null,"excludedPaths":["/b","/c"],"includedUserProfilePaths":["~"]},null],)"
                         R"("disks":[)" +
                         kDisk + ",null]}");
    EXPECT_EQ(aux->objectId.ToStr(), "{11111111-1111-4111-8111-111111111111}");
    // An absent oibId reads as an empty id.
    EXPECT_TRUE(aux->oibId.IsEmpty());
    ASSERT_EQ(aux->fileLevelBackups.size(), 2u);
    EXPECT_EQ(aux->fileLevelBackups[0].volumeSize, 2u);
    EXPECT_EQ(aux->fileLevelBackups[0].includedPaths, (std::vector<std::string>{"/a"}));
    EXPECT_TRUE(aux->fileLevelBackups[0].includedMasks.empty());
    // A null mask list reads as empty.
    EXPECT_TRUE(aux->fileLevelBackups[0].excludedMasks.empty());
    EXPECT_EQ(aux->fileLevelBackups[0].excludedPaths.size(), 2u);
    EXPECT_EQ(aux->fileLevelBackups[1].diskCapacity, 0u);  // a null element keeps its place
    ASSERT_EQ(aux->disks.size(), 2u);
    EXPECT_EQ(aux->disks[0].displayName, "d");
    EXPECT_TRUE(aux->disks[0].isBootable);
    ASSERT_EQ(aux->disks[0].volumes.size(), 1u);
    EXPECT_EQ(aux->disks[0].volumes[0].devicePath, "/dev/sda1");
    EXPECT_EQ(aux->disks[0].volumes[0].offset, 2u);
    // The null disk keeps its place as an all-default disk.
    EXPECT_EQ(aux->disks[1].displayName, "");
    EXPECT_EQ(aux->disks[1].diskCapacity, 0u);
    EXPECT_FALSE(aux->disks[1].isSystem);
    EXPECT_TRUE(aux->disks[1].volumes.empty());
    // A disk without a volumes key reads as having no volumes.
    EXPECT_TRUE(
        Aux(R"({"disks":[{"displayName":"d","diskCapacity":1,"diskNumber":2,"isBootable":false,"isSystem":true}]})")
            ->disks[0]
            .volumes.empty());
}

TEST(OibConversion, AuxDetailsAreStrict) {
    // Each row takes out one required field: displayName, diskCapacity, isBootable, a volume's
    // offset, a backup's diskCapacity, or a path by making it null. The expected text follows the
    // kind of the missing value.
    const std::pair<std::string, const char*> rows[] = {
        {R"({"disks":[{"diskCapacity":1,"diskNumber":2,"isBootable":false,"isSystem":true}]})", kNullText},
        {R"({"disks":[{"displayName":"d","diskNumber":2,"isBootable":false,"isSystem":true}]})", kNullNumber},
        {R"({"disks":[{"displayName":"d","diskCapacity":1,"diskNumber":2,"isSystem":true}]})", kNullFlag},
        {R"({"disks":[{"displayName":"d","diskCapacity":1,"diskNumber":2,"isBootable":false,"isSystem":true,)"
         R"("volumes":[{"displayName":"v","devicePath":"p","fsUuid":"f","size":1,"isPresentInBackup":true}]}]})",
         kNullNumber},
        {R"({"fileLevelBackups":[{"volumeSize":2}]})", kNullNumber},
        {R"({"fileLevelBackups":[{"diskCapacity":1,"volumeSize":2,"includedPaths":["/a",null]}]})", kNullText},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.first);
        ExpectRuntimeError([&] { Aux(row.first); }, row.second);
    }
}

TEST(OibConversion, AuxWrittenWithEveryField) {
    // Writing never leaves a field out: empty ids are written as ids and empty lists as [].
    EXPECT_EQ(dto::Serialize(COibDataConv::ToDtoAux(SOibAuxData{})),
              R"({"objectId":{"uuidStr":"{00000000-0000-0000-0000-000000000000}"},)"
              R"("oibId":{"uuidStr":"{00000000-0000-0000-0000-000000000000}"},"fileLevelBackups":[],"disks":[]})");
    SOibAuxData aux;
    aux.fileLevelBackups.push_back(SOibFileBackupDetails{1, 2, {"/a"}, {}, {}, {"*.tmp"}, {}});
    // Aggregate initialisation is positional, so these values follow the struct's member order,
    // not the written key order.
    aux.disks.push_back(SOibDiskDetails{"d", 3, 4, true, false, {SOibVolumeDetails{"v", "/dev/x", "u", 5, 6, true}}});
    const std::string json = dto::Serialize(COibDataConv::ToDtoAux(aux));
    // The written key order is fixed by the writer: excludedPaths comes before excludedMasks here.
    EXPECT_EQ(json, R"({"objectId":{"uuidStr":"{00000000-0000-0000-0000-000000000000}"},)"
                    R"("oibId":{"uuidStr":"{00000000-0000-0000-0000-000000000000}"},)"
                    R"("fileLevelBackups":[{"diskCapacity":1,"volumeSize":2,"includedPaths":["/a"],"includedMasks":[],)"
                    R"("excludedPaths":[],"excludedMasks":["*.tmp"],"includedUserProfilePaths":[]}],)"
                    R"("disks":[{"displayName":"d","diskCapacity":3,"diskNumber":4,"isBootable":true,"isSystem":false,)"
                    R"("volumes":[{"displayName":"v","devicePath":"/dev/x","fsUuid":"u","size":5,"offset":6,)"
                    R"("isPresentInBackup":true}]}]})");
    // Reading the written text back must give the same values, so writing and reading agree.
    const auto back = Aux(json);
    EXPECT_EQ(back->disks[0].volumes[0].fsUuid, "u");
    EXPECT_EQ(back->fileLevelBackups[0].excludedMasks, (std::vector<std::string>{"*.tmp"}));
}

}  // namespace
}  // namespace oib_conversion_test

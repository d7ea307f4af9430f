// The configuration scope against the fake backup agent: the path as a percent-encoded
// query value, the units as the import's body, status 200 as the only success.
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "agentclientlib/RestClient.h"
#include "agentclientlib/exc/RestExceptions.h"
#include "agentclientlib/scopes/config/RestConfigScope.h"
#include "internal/dto/DtoMapping.h"
#include "scopes/config/ConfigDataConv.h"
#include "support/ConversionCheck.h"
#include "support/ScopeTest.h"

namespace agentclientlib {
namespace config_scope_test {
namespace {

using testing::EStatusRule;
using Config = CRestConfigScope;

const std::string kUnitsPath = "/config/units-to-fill";
const std::string kImport = "/config/import";
const std::string kForce = "/config/force-import";
const std::string kExport = "/config/export";
const std::string kEmptyUnits =
    R"({"smbNetworkShareUnits":[],"backupServerUnits":[],"nimbrelUnits":[],"objectStorageProviderCredsUnits":[],)"
    R"("objectStorageRepoUnits":[],"jobUnits":[],"aapUnits":[]})";
const std::string kJobUnits =
    R"({"smbNetworkShareUnits":[],"backupServerUnits":[],"nimbrelUnits":[],"objectStorageProviderCredsUnits":[],)"
    R"("objectStorageRepoUnits":[],"jobUnits":[{"base":{"name":"Job 1"},"hint":"pet","password":"J0b-P@ss"}],)"
    R"("aapUnits":[]})";

SConfigUnitsToFill JobUnits() {
    SConfigUnitsToFill units;
    auto& job = units.jobUnits.emplace_back();
    job.base.name = "Job 1";
    job.hint = "pet";
    job.password = std::make_shared<std::string>("J0b-P@ss");
    return units;
}

std::string Units(Config& s, const std::string& path) {
    return internal::dto::Serialize(internal::CConfigDataConv::ToDto(s.GetUnitsToFill(path)));
}

const auto On = testing::CallsOn([](CRestClient& client) { return client.GetConfigScope(); });

const std::vector<testing::SScopeOp> kOperations = {
    {"GetUnitsToFillEncodesThePath", On([](Config& s) { return Units(s, "/var/backups/my export"); }), "GET",
     kUnitsPath + "?path=%2Fvar%2Fbackups%2Fmy%20export", "", "{}", kEmptyUnits},
    {"GetUnitsToFillPlainPath", On([](Config& s) { return Units(s, "export01"); }), "GET",
     kUnitsPath + "?path=export01", "", kJobUnits, kJobUnits},
    {"GetUnitsToFillPercentInPath", On([](Config& s) { return Units(s, "50%&x=1"); }), "GET",
     kUnitsPath + "?path=50%25%26x%3D1", "", "{}", kEmptyUnits},
    // The answer of the calls without a result is not read.
    {"ImportSendsEveryList", On([](Config& s) { s.Import("/exp", SConfigUnitsToFill{}); }), "POST",
     kImport + "?path=%2Fexp", kEmptyUnits, "whatever", "done", EStatusRule::Throws, "", false},
    {"ImportWithUnits", On([](Config& s) { s.Import("e", JobUnits()); }), "POST", kImport + "?path=e", kJobUnits, "",
     "done", EStatusRule::Throws, "", false},
    {"ForceImport", On([](Config& s) { s.ForceImport("/exp"); }), "POST", kForce + "?path=%2Fexp", "", "", "done",
     EStatusRule::Throws, "", false},
    {"ExportOverwrite", On([](Config& s) { s.Export("/var/backups/my export", true); }), "POST",
     kExport + "?path=%2Fvar%2Fbackups%2Fmy%20export&overwrite=true", "", "", "done", EStatusRule::Throws, "", false},
    {"ExportKeep", On([](Config& s) { s.Export("e", false); }), "POST", kExport + "?path=e&overwrite=false", "", "",
     "done", EStatusRule::Throws, "", false},
    {"ExportEmptyPathIsLeftOut", On([](Config& s) { s.Export("", false); }), "POST", kExport + "?overwrite=false", "",
     "", "done", EStatusRule::Throws, "", false},
};

class ConfigScopeTest : public testing::CScopeOpTest {};

AGENTCLIENTLIB_SCOPE_OP_TESTS(ConfigScopeTest, kOperations)

// ---- particular answers and failures ---------------------------------------------------

class ConfigScopeCases : public testing::CScopeTest {
protected:
    Config& TheConfig() { return *Client().GetConfigScope(); }
};

TEST_F(ConfigScopeCases, NullUnitInTheAnswerFailsTheRead) {
    AnswerText("GET", kUnitsPath, 200, R"({"jobUnits":[null]})");
    testing::ExpectFailure([&] { TheConfig().GetUnitsToFill("p"); }, "DTO cannot be null", nullptr);
}

// An unsupported kind fails before anything is sent.
TEST_F(ConfigScopeCases, UnsupportedKindIsRefusedBeforeSending) {
    SConfigUnitsToFill units;
    units.objectStorageProviderCredsUnits.emplace_back();
    units.objectStorageProviderCredsUnits.back().objectStorageType = static_cast<EObjectStorageType>(5);
    EXPECT_THROW(TheConfig().Import("e", units), exc::CRestApiException);
    EXPECT_TRUE(Sent().empty());
}

}  // namespace
}  // namespace config_scope_test
}  // namespace agentclientlib

// The configuration scope against the fake backup agent: the path as a percent-encoded
// query value, the units as the import's body, status 200 as the only success.
#include <functional>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "agentclientlib/RestClient.h"
#include "agentclientlib/exc/RestExceptions.h"
#include "agentclientlib/scopes/config/RestConfigScope.h"
#include "agentclientlib/scopes/config/internal/ConfigDataConv.h"
#include "support/ScopeCallTest.h"

using namespace agentclientlib;
using agentclientlib::testing::SScopeCallRow;
using agentclientlib::testing::SSecretCallRow;

namespace {

const std::string kError = R"({"type":"Failure","message":"boom","stackTrace":""})";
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

std::shared_ptr<CRestConfigScope> Config(CRestClient& client) { return client.GetConfigScope(); }

auto UnitsAt = [](const std::string& path) {
    return [path](CRestClient& c) {
        return internal::dto::Serialize(internal::CConfigDataConv::ToDto(Config(c)->GetUnitsToFill(path)));
    };
};
auto Done = [](const std::function<void(CRestClient&)>& call) {
    return [call](CRestClient& c) {
        call(c);
        return std::string("done");
    };
};

using ConfigScopeTest = agentclientlib::testing::CScopeCallTest;
TEST_P(ConfigScopeTest, Operation) { Run(GetParam()); }

INSTANTIATE_TEST_SUITE_P(
    Rows, ConfigScopeTest,
    ::testing::Values(
        SScopeCallRow{"units_path_is_encoded", "GET", kUnitsPath, 200, "{}", UnitsAt("/var/backups/my export"),
                      kUnitsPath + "?path=%2Fvar%2Fbackups%2Fmy%20export", "", kEmptyUnits},
        SScopeCallRow{"units_plain_path", "GET", kUnitsPath, 200, kJobUnits, UnitsAt("export01"),
                      kUnitsPath + "?path=export01", "", kJobUnits},
        SScopeCallRow{"units_percent_in_path", "GET", kUnitsPath, 200, "{}", UnitsAt("50%&x=1"),
                      kUnitsPath + "?path=50%25%26x%3D1", "", kEmptyUnits},
        SScopeCallRow{"units_not_found_is_an_error", "GET", kUnitsPath, 404, kError, UnitsAt("p"),
                      kUnitsPath + "?path=p", "", "server error 404: boom"},
        SScopeCallRow{"units_null_answer", "GET", kUnitsPath, 200, "null", UnitsAt("p"), kUnitsPath + "?path=p", "",
                      "parsing error"},
        SScopeCallRow{"units_null_job_unit", "GET", kUnitsPath, 200, R"({"jobUnits":[null]})", UnitsAt("p"),
                      kUnitsPath + "?path=p", "", "error: DTO cannot be null"},
        SScopeCallRow{"import_sends_every_list", "POST", kImport, 200, "whatever",
                      Done([](CRestClient& c) { Config(c)->Import("/exp", SConfigUnitsToFill{}); }),
                      kImport + "?path=%2Fexp", kEmptyUnits, "done"},
        SScopeCallRow{"import_with_units", "POST", kImport, 200, "",
                      Done([](CRestClient& c) { Config(c)->Import("e", JobUnits()); }), kImport + "?path=e", kJobUnits,
                      "done"},
        SScopeCallRow{"import_refused", "POST", kImport, 500, kError,
                      Done([](CRestClient& c) { Config(c)->Import("e", JobUnits()); }), kImport + "?path=e", kJobUnits,
                      "server error 500: boom"},
        SScopeCallRow{"force_import", "POST", kForce, 200, "",
                      Done([](CRestClient& c) { Config(c)->ForceImport("/exp"); }), kForce + "?path=%2Fexp", "",
                      "done"},
        SScopeCallRow{"force_import_created_is_an_error", "POST", kForce, 201, kError,
                      Done([](CRestClient& c) { Config(c)->ForceImport("/exp"); }), kForce + "?path=%2Fexp", "",
                      "server error 201: boom"},
        SScopeCallRow{"export_overwrite", "POST", kExport, 200, "",
                      Done([](CRestClient& c) { Config(c)->Export("/var/backups/my export", true); }),
                      kExport + "?path=%2Fvar%2Fbackups%2Fmy%20export&overwrite=true", "", "done"},
        SScopeCallRow{"export_keep", "POST", kExport, 200, "",
                      Done([](CRestClient& c) { Config(c)->Export("e", false); }),
                      kExport + "?path=e&overwrite=false", "", "done"},
        SScopeCallRow{"export_empty_path_is_left_out", "POST", kExport, 200, "",
                      Done([](CRestClient& c) { Config(c)->Export("", false); }), kExport + "?overwrite=false", "",
                      "done"},
        SScopeCallRow{"export_refused", "POST", kExport, 500, kError,
                      Done([](CRestClient& c) { Config(c)->Export("e", true); }), kExport + "?path=e&overwrite=true",
                      "", "server error 500: boom"}),
    [](const auto& info) { return std::string(info.param.name); });

// Passwords of the units travel only in the import's body.
using ConfigSecretTest = agentclientlib::testing::CSecretEchoTest;

TEST_F(ConfigSecretTest, EchoedImportKeepsPasswordsOutOfLogAndErrors) {
    SConfigUnitsToFill units = JobUnits();
    auto& share = units.smbNetworkShareUnits.emplace_back();
    share.base.base.name = "Share";
    share.base.creds.login = std::make_shared<std::string>("u");
    share.base.creds.password = std::make_shared<std::string>("Smb-P@ss");
    share.address = "\\\\nas\\share";
    for (const std::string secret : {"J0b-P@ss", "Smb-P@ss"}) {
        ExpectSecretKept(SSecretCallRow{"import", "POST", kImport, secret,
                                        [units](CRestClient& c) { Config(c)->Import("e", units); }});
    }
}

// An unsupported kind fails before anything is sent.
TEST_F(ConfigSecretTest, UnsupportedKindIsRefusedBeforeSending) {
    SConfigUnitsToFill units;
    units.objectStorageProviderCredsUnits.emplace_back();
    units.objectStorageProviderCredsUnits.back().objectStorageType = static_cast<EObjectStorageType>(5);
    EXPECT_THROW(Config(Client())->Import("e", units), exc::CRestApiException);
    EXPECT_TRUE(Sent().empty());
}

}  // namespace

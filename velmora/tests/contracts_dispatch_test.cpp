// Calls of the seven contracts through the contract repository: every method is found by
// its name, reads its arguments, reaches its object and answers with its result; the
// failures answer with their codes.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "communication/contracts/contract_scopes.h"
#include "support/contract_mocks.h"
#include "support/contract_testing.h"
#include "support/method_check.h"

namespace velmora::communication::contracts {
namespace {

using contracts_testing::Bytes;
using contracts_testing::Encode;
using contracts_testing::Hex;
using contracts_testing::MethodCheck;
using contracts_testing::Outcome;
using contracts_testing::Serve;
using contracts_testing::ToHex;
using ::testing::StrictMock;

// Every contract served by a strict mock, so that a call reaching the wrong method fails the test.
struct MockedContracts {
  MockedContracts() {
    RegisterContractScopes(repository, ContractScopes{job, backupServer, nimbrel, flr, jobSession, other, repo});
  }

  kcx::ContractRepository repository;
  std::shared_ptr<StrictMock<contracts_testing::MockJobScope>> job =
      std::make_shared<StrictMock<contracts_testing::MockJobScope>>();
  std::shared_ptr<StrictMock<contracts_testing::MockBackupServerScope>> backupServer =
      std::make_shared<StrictMock<contracts_testing::MockBackupServerScope>>();
  std::shared_ptr<StrictMock<contracts_testing::MockNimbrelScope>> nimbrel =
      std::make_shared<StrictMock<contracts_testing::MockNimbrelScope>>();
  std::shared_ptr<StrictMock<contracts_testing::MockFlrScope>> flr =
      std::make_shared<StrictMock<contracts_testing::MockFlrScope>>();
  std::shared_ptr<StrictMock<contracts_testing::MockJobSessionScope>> jobSession =
      std::make_shared<StrictMock<contracts_testing::MockJobSessionScope>>();
  std::shared_ptr<StrictMock<contracts_testing::MockOtherScopes>> other =
      std::make_shared<StrictMock<contracts_testing::MockOtherScopes>>();
  std::shared_ptr<StrictMock<contracts_testing::MockRepositoryScope>> repo =
      std::make_shared<StrictMock<contracts_testing::MockRepositoryScope>>();
};

// One row of a method list: the sample call reaches the method with the sample arguments and
// answers with the bytes of the sample result. Needs `Interface`, `mock` and `contracts` in scope.
#define VELMORA_EXPECT_METHOD_REACHED(name, result, arguments)                                                       \
  {                                                                                                                  \
    SCOPED_TRACE(#name);                                                                                             \
    MethodCheck check(&Interface::name);                                                                             \
    EXPECT_CALL(*mock, name).WillOnce(check.Action());                                                               \
    const Outcome outcome = Serve(contracts.repository, Interface::ContractName(), #name, check.EncodedArguments()); \
    EXPECT_EQ(outcome.code, 0) << outcome.message;                                                                   \
    EXPECT_TRUE(check.SawTheSampleArguments());                                                                      \
    EXPECT_EQ(ToHex(outcome.payload), ToHex(check.ExpectedPayload()));                                               \
    ::testing::Mock::VerifyAndClearExpectations(mock.get());                                                         \
  }

#define VELMORA_EVERY_METHOD_TEST(TestName, InterfaceType, member, METHODS) \
  TEST(ContractDispatchTest, TestName) {                                    \
    MockedContracts contracts;                                              \
    using Interface = InterfaceType;                                        \
    auto& mock = contracts.member;                                          \
    METHODS(VELMORA_EXPECT_METHOD_REACHED)                                  \
  }

VELMORA_EVERY_METHOD_TEST(EveryJobScopeMethodReachesItsObject, IJobScope, job, VELMORA_IJOBSCOPE_METHODS)
VELMORA_EVERY_METHOD_TEST(EveryJobSessionScopeMethodReachesItsObject, IJobSessionScope, jobSession,
                          VELMORA_IJOBSESSIONSCOPE_METHODS)
VELMORA_EVERY_METHOD_TEST(EveryBackupServerScopeMethodReachesItsObject, IBackupServerScope, backupServer,
                          VELMORA_IBACKUPSERVERSCOPE_METHODS)
VELMORA_EVERY_METHOD_TEST(EveryNimbrelScopeMethodReachesItsObject, INimbrelScope, nimbrel,
                          VELMORA_INIMBRELSCOPE_METHODS)
VELMORA_EVERY_METHOD_TEST(EveryRepositoryScopeMethodReachesItsObject, IRepositoryScope, repo,
                          VELMORA_IREPOSITORYSCOPE_METHODS)
VELMORA_EVERY_METHOD_TEST(EveryFlrScopeMethodReachesItsObject, IFlrScope, flr, VELMORA_IFLRSCOPE_METHODS)
VELMORA_EVERY_METHOD_TEST(EveryOtherScopesMethodReachesItsObject, IOtherScopes, other, VELMORA_IOTHERSCOPES_METHODS)

// The method tables hold exactly the methods listed here, in the interfaces' order, with
// these kinds of arguments and results: the contracts as the management agent calls them.
template <class T>
std::string KindName() {
  using contracts_testing::IsOptional;
  using contracts_testing::IsVector;
  if constexpr (std::is_void_v<T>) {
    return "nothing";
  } else if constexpr (std::is_same_v<T, bool>) {
    return "bool";
  } else if constexpr (std::is_same_v<T, std::uint32_t>) {
    return "uint32";
  } else if constexpr (std::is_same_v<T, std::uint64_t>) {
    return "uint64";
  } else if constexpr (std::is_same_v<T, std::int64_t>) {
    return "int64";
  } else if constexpr (std::is_same_v<T, std::string>) {
    return "string";
  } else if constexpr (std::is_same_v<T, common::Guid>) {
    return "GUID";
  } else if constexpr (std::is_same_v<T, common::DateTime>) {
    return "date-time";
  } else if constexpr (std::is_same_v<T, std::vector<unsigned char>>) {
    return "bytes";
  } else if constexpr (IsOptional<T>::value) {
    return KindName<typename T::value_type>() + "?";
  } else if constexpr (IsVector<T>::value) {
    return "[" + KindName<typename T::value_type>() + "]";
  } else {
    std::string name = T::descriptor()->full_name();
    for (const std::string prefix : {"agent.DTO.Backup.", "agent.DTO.", "proto."}) {
      if (name.starts_with(prefix)) {
        return name.substr(prefix.size());
      }
    }
    return name;
  }
}

template <class I, class R, class... Args>
std::string Signature(const char* name, R (I::*)(Args...)) {
  std::string text = std::string(name) + "(";
  bool first = true;
  ((text += (first ? "" : ", ") + KindName<std::remove_cvref_t<Args>>(), first = false), ...);
  return text + ") -> " + KindName<std::remove_cvref_t<R>>();
}

#define VELMORA_SIGNATURE_ROW(name, result, arguments) signatures.push_back(Signature(#name, &Interface::name));

template <class I>
std::vector<std::string> TableNames() {
  std::vector<std::string> names;
  for (const auto& [name, invoker] : kcx::GetMethodTable<I>()) {
    names.push_back(name);
  }
  return names;
}

template <class I>
void ExpectContract(const std::vector<std::string>& signatures, const std::vector<std::string>& expected) {
  EXPECT_EQ(signatures, expected);
  std::vector<std::string> names;
  for (const auto& signature : expected) {
    names.push_back(signature.substr(0, signature.find('(')));
  }
  std::sort(names.begin(), names.end());
  EXPECT_EQ(TableNames<I>(), names);
}

TEST(ContractMethodTablesTest, HoldExactlyTheContractsMethodsWithTheirKinds) {
  {
    using Interface = IJobScope;
    std::vector<std::string> signatures;
    VELMORA_IJOBSCOPE_METHODS(VELMORA_SIGNATURE_ROW)
    ExpectContract<Interface>(signatures, {
                                              "Find(GUID) -> GUID?",
                                              "FindIdByName(string) -> GUID?",
                                              "FindAll() -> [GUID]",
                                              "GetInfo(GUID) -> BackupJobInfo",
                                              "GetConfigurationInfo(GUID) -> AgentBackupJobConfig",
                                              "CheckValidity(GUID) -> [BackupJobValidityMessage]",
                                              "GetUserData(GUID) -> string",
                                              "ResolveObjects([BackupSourceInfoVolume]) -> [ResolvedVolumeObjectInfo]",
                                              "CreateBackupJob(AgentBackupJobConfig) -> GUID",
                                              "UpdateConfigurationInfo(GUID, AgentBackupJobConfig) -> nothing",
                                              "SetUserData(GUID, string) -> nothing",
                                              "DeleteBackupJob(GUID) -> nothing",
                                              "Start(GUID, JobStartOptions) -> GUID",
                                          });
  }
  {
    using Interface = IJobSessionScope;
    std::vector<std::string> signatures;
    VELMORA_IJOBSESSIONSCOPE_METHODS(VELMORA_SIGNATURE_ROW)
    ExpectContract<Interface>(signatures, {
                                              "Find(GUID) -> GUID?",
                                              "FindLastByJobId(GUID) -> GUID?",
                                              "FindLastByPointId(GUID) -> GUID?",
                                              "FindNByJobId(GUID, uint64, uint64) -> [GUID]",
                                              "FindNFromTime(date-time, uint64) -> [GUID]",
                                              "GetInfo(GUID) -> BackupJobSessionInfo",
                                              "GetRestoreSessions(int64) -> [RestoreSession]",
                                              "Stop(GUID, string) -> bool",
                                          });
  }
  {
    using Interface = IBackupServerScope;
    std::vector<std::string> signatures;
    VELMORA_IBACKUPSERVERSCOPE_METHODS(VELMORA_SIGNATURE_ROW)
    ExpectContract<Interface>(signatures, {
                                              "FindAll() -> [BackupServerInfo]",
                                              "FindById(GUID) -> BackupServerInfo?",
                                              "FindByName(string) -> BackupServerInfo?",
                                              "Resync(GUID) -> nothing",
                                              "Create(BackupServerInfo) -> BackupServerInfo",
                                              "Update(BackupServerInfo) -> nothing",
                                              "SetMainHaskorFlag(GUID, bool) -> nothing",
                                              "TryDelete(GUID) -> bool",
                                          });
  }
  {
    using Interface = INimbrelScope;
    std::vector<std::string> signatures;
    VELMORA_INIMBRELSCOPE_METHODS(VELMORA_SIGNATURE_ROW)
    ExpectContract<Interface>(
        signatures, {
                        "FindAll() -> [CloudServiceProviderInfo]",
                        "FindById(GUID) -> CloudServiceProviderInfo?",
                        "FindByGatewaysAndUserName([common.ServerConnectionInfo], string) -> CloudServiceProviderInfo?",
                        "GetGateways(GUID) -> [common.ServerConnectionInfo]",
                        "Resync(GUID) -> nothing",
                        "Create(CloudServiceProviderInfo) -> CloudServiceProviderInfo",
                        "Update(CloudServiceProviderInfo) -> nothing",
                        "TryDelete(GUID) -> bool",
                    });
  }
  {
    using Interface = IRepositoryScope;
    std::vector<std::string> signatures;
    VELMORA_IREPOSITORYSCOPE_METHODS(VELMORA_SIGNATURE_ROW)
    ExpectContract<Interface>(signatures, {
                                              "FindAll() -> [BackupRepositoryInfo]",
                                              "Find(GUID) -> BackupRepositoryInfo?",
                                              "FindSizeInfo(GUID) -> BackupRepositorySizeInfo?",
                                              "FindFolderRepositoryByLocation(BackupRepositoryInfo) -> "
                                              "BackupRepositoryInfo?",
                                              "HealthCheckIsSupported(GUID) -> bool",
                                              "Create(BackupRepositoryInfo) -> BackupRepositoryInfo",
                                              "Update(BackupRepositoryInfo) -> BackupRepositoryInfo",
                                              "Delete(GUID) -> nothing",
                                          });
  }
  {
    using Interface = IFlrScope;
    std::vector<std::string> signatures;
    VELMORA_IFLRSCOPE_METHODS(VELMORA_SIGNATURE_ROW)
    ExpectContract<Interface>(signatures,
                              {
                                  "MountOib(GUID) -> GUID?",
                                  "FindMounter(GUID) -> GUID?",
                                  "GetOibId(GUID) -> GUID",
                                  "GetFileInfo(GUID, string) -> FLR.FlrFileInfo",
                                  "ListDirectory(GUID, string) -> [FLR.FlrShortFileInfo]",
                                  "CreateFileReader(GUID, string) -> GUID?",
                                  "CreateRestoreTaskWithDefaultRequest(GUID, [string], string, bool, string) -> GUID?",
                                  "IsAlive(GUID) -> bool",
                                  "IsReleased(GUID) -> bool",
                                  "Release(GUID) -> nothing",
                                  "GetRestoreTaskStats(GUID, GUID, uint64, uint32) -> FLR.FlrRestoreTaskStats",
                                  "GetRestoreTaskErrors(GUID, GUID) -> [FLR.FlrRestoreTaskError]",
                                  "AbortRestoreTask(GUID, GUID) -> nothing",
                                  "FileReaderRead(GUID, GUID, uint64, uint64) -> bytes",
                                  "FileReaderGetSize(GUID, GUID) -> uint64",
                                  "FileReaderIsOpened(GUID, GUID) -> bool",
                                  "CloseFileReader(GUID, GUID) -> nothing",
                                  "StartIndexSearch(FLR.IndexSearchRequest) -> GUID?",
                                  "GetNextPage(GUID, uint32) -> [FLR.FileSearchResult]",
                                  "SearchIsActive(GUID) -> bool",
                                  "CancelSearch(GUID) -> nothing",
                              });
  }
  {
    using Interface = IOtherScopes;
    std::vector<std::string> signatures;
    VELMORA_IOTHERSCOPES_METHODS(VELMORA_SIGNATURE_ROW)
    ExpectContract<Interface>(signatures, {
                                              "GetOibsForRestore(GUID) -> [RestoreOib]",
                                              "FindBackups(GUID, GUID) -> [BackupInfo]",
                                              "FindAllRestorePoints(GUID, GUID, bool) -> [GUID]",
                                              "GetAllBackups() -> [BackupInfo]",
                                              "Find(GUID) -> BackupInfo?",
                                              "FindOibById(GUID, bool) -> BackupOib?",
                                              "FindRestoreOibById(GUID) -> RestoreOib?",
                                              "FindOib(GUID, GUID) -> BackupOib?",
                                              "FindRestoreOib(GUID, GUID) -> RestoreOib?",
                                              "FindAllOibs(GUID, GUID) -> [BackupOib]",
                                              "FindBackupByJobId(GUID, GUID) -> BackupInfo?",
                                              "GetCurrentOwner() -> BackupOwnerInfo",
                                              "CheckFDA() -> bool",
                                              "GetProductInfo() -> ProductInfo",
                                              "IsJobSchedulingEnabled() -> bool",
                                              "CollectLogs(string) -> nothing",
                                              "DeleteBackup(GUID, GUID) -> nothing",
                                              "TryResetOwner() -> nothing",
                                              "SetOwnerMode(bool) -> nothing",
                                              "SetJobSchedulingEnabled(bool) -> nothing",
                                              "ToUserFriendlyMessage(string) -> string",
                                          });
  }
}

TEST(ContractRegistrationTest, RegistersTheSevenContractsUnderTheirUris) {
  kcx::ContractRepository repository;
  RegisterContractScopes(repository, MakeNotImplementedScopes());
  for (const char* name : {"IJobScope", "IBackupServerScope", "INimbrelScope", "IFlrScope", "IJobSessionScope",
                           "IOtherScopes", "IRepositoryScope"}) {
    const auto contract = repository.Find(std::string("kcx://zandrel.com/OrluVelmora/") + name);
    ASSERT_TRUE(contract) << name;
    EXPECT_EQ(contract->type, kcx::Contract::Type::Stateless);
    EXPECT_TRUE(contract->releaseMethod.empty());
  }
}

TEST(ContractRegistrationTest, RegisteringAgainServesTheNewObjects) {
  MockedContracts contracts;
  auto newer = std::make_shared<StrictMock<contracts_testing::MockJobScope>>();
  RegisterContractScopes(contracts.repository,
                         ContractScopes{newer, contracts.backupServer, contracts.nimbrel, contracts.flr,
                                        contracts.jobSession, contracts.other, contracts.repo});
  EXPECT_CALL(*newer, FindAll()).WillOnce(::testing::Return(std::vector<common::Guid>()));
  const Outcome outcome = Serve(contracts.repository, IJobScope::ContractName(), "FindAll", {});
  EXPECT_EQ(outcome.code, 0) << outcome.message;
  EXPECT_EQ(ToHex(outcome.payload), "22 5C 27 00 2A");
}

TEST(ContractRegistrationTest, AMissingObjectRegistersNothing) {
  kcx::ContractRepository repository;
  ContractScopes scopes = MakeNotImplementedScopes();
  scopes.repository.reset();
  EXPECT_THROW(RegisterContractScopes(repository, scopes), std::invalid_argument);
  EXPECT_FALSE(repository.Find(IJobScope::ContractName()));
}

// Every method of the temporary stand-ins answers -1 "Not implemented yet", after its arguments were read.
#define VELMORA_EXPECT_NOT_IMPLEMENTED(name, result, arguments)                                            \
  {                                                                                                        \
    MethodCheck check(&Interface::name);                                                                   \
    const Outcome outcome = Serve(repository, Interface::ContractName(), #name, check.EncodedArguments()); \
    EXPECT_EQ(outcome.code, -1) << #name;                                                                  \
    EXPECT_EQ(outcome.message, "Not implemented yet") << #name;                                            \
  }

TEST(NotImplementedScopesTest, EveryMethodOfEveryContractAnswersNotImplementedYet) {
  kcx::ContractRepository repository;
  RegisterContractScopes(repository, MakeNotImplementedScopes());
  {
    using Interface = IJobScope;
    VELMORA_IJOBSCOPE_METHODS(VELMORA_EXPECT_NOT_IMPLEMENTED)
  }
  {
    using Interface = IJobSessionScope;
    VELMORA_IJOBSESSIONSCOPE_METHODS(VELMORA_EXPECT_NOT_IMPLEMENTED)
  }
  {
    using Interface = IBackupServerScope;
    VELMORA_IBACKUPSERVERSCOPE_METHODS(VELMORA_EXPECT_NOT_IMPLEMENTED)
  }
  {
    using Interface = INimbrelScope;
    VELMORA_INIMBRELSCOPE_METHODS(VELMORA_EXPECT_NOT_IMPLEMENTED)
  }
  {
    using Interface = IRepositoryScope;
    VELMORA_IREPOSITORYSCOPE_METHODS(VELMORA_EXPECT_NOT_IMPLEMENTED)
  }
  {
    using Interface = IFlrScope;
    VELMORA_IFLRSCOPE_METHODS(VELMORA_EXPECT_NOT_IMPLEMENTED)
  }
  {
    using Interface = IOtherScopes;
    VELMORA_IOTHERSCOPES_METHODS(VELMORA_EXPECT_NOT_IMPLEMENTED)
  }
}

const std::string kGuidArgument = "26 69 21 DA C6 5A 97 65 48 9E 10 F4 B4 53 FB 98 1B";
const common::Guid kGuid = *common::Guid::TryParse("c6da2169-975a-4865-9e10-f4b453fb981b");

TEST(ContractDispatchTest, AMethodNameIsFoundOnlyInItsOwnContractAndExactly) {
  MockedContracts contracts;  // strict: no method may be reached
  for (const char* method : {"find", "FIND", "Find ", "", "MountOib", "GetOibsForRestore"}) {
    const Outcome outcome = Serve(contracts.repository, IJobScope::ContractName(), method, Hex(kGuidArgument));
    EXPECT_EQ(outcome.code, 3) << method;
    EXPECT_EQ(outcome.message, "Cannot find the requested contract method.") << method;
  }
}

TEST(ContractDispatchTest, AUriDifferingInCaseFindsNoContract) {
  MockedContracts contracts;
  for (const std::string uri : {"kcx://zandrel.com/OrluVelmora/IjobScope", "kcx://Zandrel.com/OrluVelmora/IJobScope",
                                "kcx://zandrel.com/orluvelmora/IJobScope", "IJobScope"}) {
    const Outcome outcome = Serve(contracts.repository, uri, "FindAll", {});
    EXPECT_EQ(outcome.code, 1) << uri;
    EXPECT_EQ(outcome.message, "Cannot find the contract " + uri + ".");
  }
}

TEST(ContractDispatchTest, AnExceptionOfTheMethodAnswersMinusOneWithItsText) {
  MockedContracts contracts;
  EXPECT_CALL(*contracts.job, DeleteBackupJob(kGuid)).WillOnce(::testing::Throw(std::runtime_error("Job is running")));
  const Outcome outcome = Serve(contracts.repository, IJobScope::ContractName(), "DeleteBackupJob", Hex(kGuidArgument));
  EXPECT_EQ(outcome.code, -1);
  EXPECT_EQ(outcome.message, "Job is running");
  EXPECT_TRUE(outcome.payload.empty());
}

TEST(ContractDispatchTest, ArgumentBytesAfterTheLastArgumentAreIgnored) {
  MockedContracts contracts;
  EXPECT_CALL(*contracts.job, DeleteBackupJob(kGuid));
  const Outcome outcome =
      Serve(contracts.repository, IJobScope::ContractName(), "DeleteBackupJob", Hex(kGuidArgument + " 18 01 61 FF"));
  EXPECT_EQ(outcome.code, 0) << outcome.message;
  EXPECT_TRUE(outcome.payload.empty());  // no result: no payload at all
}

TEST(ContractDispatchTest, AnArgumentThatDoesNotDecodeNeverReachesTheMethod) {
  MockedContracts contracts;  // strict: any call fails the test
  struct Row {
    const char* method;
    std::string arguments;
    int code;
    std::string message;
  };
  const Row rows[] = {
      {"DeleteBackupJob", "27", 4, "An unexpected null flag in the control field has been detected."},
      {"DeleteBackupJob", "18 01 61", 4, "The expected code type is Guid. The actual one is String."},
      {"DeleteBackupJob", "", -1, "Unexpected I/O device end"},
      // The first argument decodes, the second fails: the method is still not called.
      {"SetUserData", kGuidArgument + " 26", 4, "The expected code type is String. The actual one is Guid."},
      {"SetUserData", kGuidArgument + " 18 05 61", -1, "Unexpected I/O device end"},
      {"ResolveObjects", "5C 1D 03 5C 04 00 5C 04 00", -1, "Unexpected I/O device end"},
      {"CreateBackupJob", "5D 04", 4, "An unexpected null flag in the control field has been detected."},
  };
  for (const Row& row : rows) {
    const Outcome outcome = Serve(contracts.repository, IJobScope::ContractName(), row.method, Hex(row.arguments));
    EXPECT_EQ(outcome.code, row.code) << row.method << " " << row.arguments;
    EXPECT_EQ(outcome.message, row.message) << row.method << " " << row.arguments;
  }
}

TEST(ContractDispatchTest, FindNFromTimeRefusesATimeSentAsAPlainInteger) {
  MockedContracts contracts;
  const Outcome outcome = Serve(contracts.repository, IJobSessionScope::ContractName(), "FindNFromTime",
                                Hex("0E 00 80 B5 F7 F5 7F 9F 08 10 05 00 00 00 00 00 00 00"));
  EXPECT_EQ(outcome.code, 4);
  EXPECT_EQ(outcome.message, "The expected code type is Structure. The actual one is SignedInt64.");
}

TEST(ContractDispatchTest, StartReadsNullOptionsAsTheEmptyMessageButStillRefusesANullJob) {
  MockedContracts contracts;
  agent::DTO::Backup::JobStartOptions received;
  received.mutable_retries_enabled()->set_value(true);
  EXPECT_CALL(*contracts.job, Start(kGuid, ::testing::_))
      .WillOnce([&](common::Guid, const agent::DTO::Backup::JobStartOptions& options) {
        received = options;
        return kGuid;
      });
  Outcome outcome = Serve(contracts.repository, IJobScope::ContractName(), "Start", Hex(kGuidArgument + " 5D 04"));
  EXPECT_EQ(outcome.code, 0) << outcome.message;
  EXPECT_EQ(received.ByteSizeLong(), 0u);
  EXPECT_EQ(ToHex(outcome.payload), "22 " + kGuidArgument + " 2A");

  outcome = Serve(contracts.repository, IJobScope::ContractName(), "Start", Hex("27 5D 04"));
  EXPECT_EQ(outcome.code, 4);
  EXPECT_EQ(outcome.message, "An unexpected null flag in the control field has been detected.");
}

TEST(ContractDispatchTest, EmptyResultsTravelAsNullOrAsEmptyLists) {
  MockedContracts contracts;
  EXPECT_CALL(*contracts.job, Find(kGuid)).WillOnce(::testing::Return(std::nullopt));
  EXPECT_CALL(*contracts.repo, Find(kGuid)).WillOnce(::testing::Return(std::nullopt));
  EXPECT_CALL(*contracts.flr, FileReaderRead(kGuid, kGuid, 0u, 0u))
      .WillOnce(::testing::Return(std::vector<unsigned char>()));
  EXPECT_CALL(*contracts.other, GetAllBackups())
      .WillOnce(::testing::Return(std::vector<agent::DTO::Backup::BackupInfo>()));

  EXPECT_EQ(ToHex(Serve(contracts.repository, IJobScope::ContractName(), "Find", Hex(kGuidArgument)).payload),
            "22 27 2A");
  EXPECT_EQ(ToHex(Serve(contracts.repository, IRepositoryScope::ContractName(), "Find", Hex(kGuidArgument)).payload),
            "22 5D 04 2A");
  EXPECT_EQ(
      ToHex(Serve(contracts.repository, IFlrScope::ContractName(), "FileReaderRead",
                  Hex(kGuidArgument + " " + kGuidArgument + " 10 00 00 00 00 00 00 00 00 10 00 00 00 00 00 00 00 00"))
                .payload),
      "22 5C 04 00 2A");
  EXPECT_EQ(ToHex(Serve(contracts.repository, IOtherScopes::ContractName(), "GetAllBackups", {}).payload),
            "22 5C 1D 00 2A");
}

}  // namespace
}  // namespace velmora::communication::contracts

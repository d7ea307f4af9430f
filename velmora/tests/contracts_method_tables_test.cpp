// The contracts' method tables: they hold exactly the contracts' methods with their kinds of
// arguments and results.

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <type_traits>
#include <vector>

#include "communication/contracts/contract_scopes.h"
#include "support/contract_testing.h"
#include "support/method_check.h"

namespace velmora::communication::contracts {
namespace {

using contracts_testing::MethodCheck;
using contracts_testing::Outcome;
using contracts_testing::Serve;

// The method tables hold exactly the methods listed here, in the interfaces' order, with
// these kinds of arguments and results: the contracts as the management agent calls them.
template <class T>
std::string KindName() {
    using contracts_testing::IsOptional;
    using contracts_testing::IsVector;
    // Maps a C++ argument or result type to its name in the tables. Exact types are tested before
    // the optional and vector wrappers, and anything left over is taken to be a protobuf message
    // with descriptor().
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
        // The prefixes are tried in order and the first match wins. Because "agent.DTO.Backup."
        // comes before "agent.DTO.", agent.DTO.Backup.X becomes X, while agent.DTO.Other.X keeps
        // Other.X. A name matching no prefix stays in full.
        for (const std::string prefix : {"agent.DTO.Backup.", "agent.DTO.", "proto."}) {
            if (name.starts_with(prefix)) {
                return name.substr(prefix.size());
            }
        }
        return name;
    }
}

// Takes the argument and result types from the member-function pointer, so the text follows the
// interface's real declaration.
template <class I, class R, class... Args>
std::string Signature(const char* name, R (I::*)(Args...)) {
    std::string text = std::string(name) + "(";
    bool first = true;
    ((text += (first ? "" : ", ") + KindName<std::remove_cvref_t<Args>>(), first = false), ...);
    // With no arguments the fold is empty, giving texts such as "FindAll() -> [GUID]". A void
    // result reads "nothing".
    return text + ") -> " + KindName<std::remove_cvref_t<R>>();
}

// Expanded once per method by a contract's METHODS list. It ignores that list's result and
// arguments and takes the types from the member pointer instead. Interface and signatures must be
// in scope where it expands.
#define VELMORA_SIGNATURE_ROW(name, result, arguments) signatures.push_back(Signature(#name, &Interface::name));

// Collects names in the order the method table iterates them.
template <class I>
std::vector<std::string> TableNames() {
    std::vector<std::string> names;
    for (const auto& [name, invoker] : kcx::GetMethodTable<I>()) {
        names.push_back(name);
    }
    return names;
}

// Checks two things. The signatures built from the methods list must match the expected ones in
// the interface's order. The table must then hold exactly those names.
template <class I>
void ExpectContract(const std::vector<std::string>& signatures, const std::vector<std::string>& expected) {
    EXPECT_EQ(signatures, expected);
    std::vector<std::string> names;
    for (const auto& signature : expected) {
        // A method's name is the text before the first '(' of its signature.
        names.push_back(signature.substr(0, signature.find('(')));
    }
    // The table's names are compared with the sorted list, so the test expects the table to
    // iterate in name order and to hold no extra or missing entry.
    std::sort(names.begin(), names.end());
    EXPECT_EQ(TableNames<I>(), names);
}

// The signatures each contract's table must hold, in the interface's order.
const std::map<std::string, std::vector<std::string>> kContractSignatures = {
    {"IJobScope",
     {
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
     }},
    {"IJobSessionScope",
     {
         "Find(GUID) -> GUID?",
         "FindLastByJobId(GUID) -> GUID?",
         "FindLastByPointId(GUID) -> GUID?",
         "FindNByJobId(GUID, uint64, uint64) -> [GUID]",
         "FindNFromTime(date-time, uint64) -> [GUID]",
         "GetInfo(GUID) -> BackupJobSessionInfo",
         "GetRestoreSessions(int64) -> [RestoreSession]",
         "Stop(GUID, string) -> bool",
     }},
    {"IBackupServerScope",
     {
         "FindAll() -> [BackupServerInfo]",
         "FindById(GUID) -> BackupServerInfo?",
         "FindByName(string) -> BackupServerInfo?",
         "Resync(GUID) -> nothing",
         "Create(BackupServerInfo) -> BackupServerInfo",
         "Update(BackupServerInfo) -> nothing",
         "SetMainHaskorFlag(GUID, bool) -> nothing",
         "TryDelete(GUID) -> bool",
     }},
    {"INimbrelScope",
     {
         "FindAll() -> [CloudServiceProviderInfo]",
         "FindById(GUID) -> CloudServiceProviderInfo?",
         "FindByGatewaysAndUserName([common.ServerConnectionInfo], string) -> CloudServiceProviderInfo?",
         "GetGateways(GUID) -> [common.ServerConnectionInfo]",
         "Resync(GUID) -> nothing",
         "Create(CloudServiceProviderInfo) -> CloudServiceProviderInfo",
         "Update(CloudServiceProviderInfo) -> nothing",
         "TryDelete(GUID) -> bool",
     }},
    {"IRepositoryScope",
     {
         "FindAll() -> [BackupRepositoryInfo]",
         "Find(GUID) -> BackupRepositoryInfo?",
         "FindSizeInfo(GUID) -> BackupRepositorySizeInfo?",
         "FindFolderRepositoryByLocation(BackupRepositoryInfo) -> "
         "BackupRepositoryInfo?",
         "HealthCheckIsSupported(GUID) -> bool",
         "Create(BackupRepositoryInfo) -> BackupRepositoryInfo",
         "Update(BackupRepositoryInfo) -> BackupRepositoryInfo",
         "Delete(GUID) -> nothing",
     }},
    {"IFlrScope",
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
     }},
    {"IOtherScopes",
     {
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
     }},
};

// Contracts are reached through VELMORA_CONTRACTS, so each one is checked. A contract missing from
// kContractSignatures makes at() throw, and the final count catches entries in the map that no
// contract used.
TEST(ContractMethodTablesTest, HoldExactlyTheContractsMethodsWithTheirKinds) {
    std::size_t checked = 0;
// member is unused. Name is joined into the interface name, and METHODS expands
// VELMORA_SIGNATURE_ROW once per method, inside a block that gives each contract its own Interface
// and signatures.
#define VELMORA_CHECK_CONTRACT(member, Name, METHODS)                             \
    {                                                                             \
        using Interface = I##Name;                                                \
        std::vector<std::string> signatures;                                      \
        METHODS(VELMORA_SIGNATURE_ROW)                                            \
        SCOPED_TRACE("I" #Name);                                                  \
        ExpectContract<Interface>(signatures, kContractSignatures.at("I" #Name)); \
        ++checked;                                                                \
    }
    // Expands the block once for each contract.
    VELMORA_CONTRACTS(VELMORA_CHECK_CONTRACT)
#undef VELMORA_CHECK_CONTRACT
    EXPECT_EQ(checked, kContractSignatures.size());
}

}  // namespace
}  // namespace velmora::communication::contracts

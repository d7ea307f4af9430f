// The enum scopes of repositories, storage, backed-up data and ownership against the fake
// backup agent: every call, then the network share lists and checks, the friendly names,
// and the file type's traced call with its default.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "agentclientlib/exc/RestExceptions.h"
#include "internal/dto/DtoMapping.h"
#include "support/EnumScopeTest.h"

namespace agentclientlib {
namespace enum_storage_scopes_test {
namespace {

using testing::CEnumScopeTableTest;
using testing::KeepsOut;
using testing::Row;
using testing::SEnumCallRow;
using testing::SEnumRefusalRow;
using testing::Twin;
using ParsingError = internal::dto::ParsingError;

// Each SEnumCallRow gives a name, the target, the agent's body, the call and the expected
// rendering of its result. Text renders as a quoted JSON string, an enum as its integer, a list as
// a JSON array, a twin as "true:" plus its out-value, and a call with no result as "done".
class StorageEnumScopesTest : public CEnumScopeTableTest {};

// CheckRow is shared support code: it answers the row's target, makes the call and compares the
// rendered result.
TEST_P(StorageEnumScopesTest, SendsItsTargetAndReadsTheAnswer) { CheckRow(GetParam()); }

// clang-format off
const std::vector<SEnumCallRow> kRows = {
    // repository type
    Row("RepositoryType_ToStr", "/enums/repository-type/Unknown/to-str", R"("unknown")",
        [](auto& h) { return h.GetRepositoryTypeScope()->ToStr(EBackupRepositoryType::Unknown); }, R"("unknown")"),
    Row("RepositoryType_ToStr_Twin", "/enums/repository-type/Nimbrel/to-str", R"("nimbrel")",
        Twin<std::string>([](auto& h, auto& out) {
            // "true:\"nimbrel\"" means the twin returned true and wrote the agent's text into its
            // out-value.
            return h.GetRepositoryTypeScope()->ToStr(EBackupRepositoryType::Nimbrel, out);
        }),
        R"(true:"nimbrel")"),
    Row("RepositoryType_GetDisplayName", "/enums/repository-type/ObjectStorage/display-name", R"("Object storage")",
        [](auto& h) { return h.GetRepositoryTypeScope()->GetDisplayName(EBackupRepositoryType::ObjectStorage); },
        R"("Object storage")"),
    Row("RepositoryType_FromStr", "/enums/repository-type/share/from-str", R"("NetworkShare")",
        [](auto& h) { return h.GetRepositoryTypeScope()->FromStr("share"); }, "2"),
    Row("RepositoryType_FromStr_Twin", "/enums/repository-type/x/from-str", R"("Unknown")",
        Twin<EBackupRepositoryType>([](auto& h, auto& out) { return h.GetRepositoryTypeScope()->FromStr("x", out); }),
        "true:-1"),
    Row("RepositoryType_ToStringList", "/enums/repository-type/to-string-list", R"(["Local",null,"Local"])",
        [](auto& h) { return h.GetRepositoryTypeScope()->ToStringList(); }, R"(["Local","","Local"])"),
    // network share type
    Row("NetworkShareType_GetSupported", "/enums/network-share-types/supported", R"(["Smb","Nfs","Smb"])",
        [](auto& h) { return h.GetNetworkShareTypeScope()->GetSupported(); }, "[2,1,2]"),
    Row("NetworkShareType_GetSupportedStr", "/enums/network-share-types/supported-str", R"(["SMB",null])",
        [](auto& h) { return h.GetNetworkShareTypeScope()->GetSupportedStr(); }, R"(["SMB",""])"),
    Row("NetworkShareType_CheckSupported", "/enums/network-share-type/Nfs/check-supported", "not json",
        [](auto& h) { h.GetNetworkShareTypeScope()->CheckSupported(ENetworkShareType::Nfs); }, "done"),
    Row("NetworkShareType_IsSupported", "/enums/network-share-type/Smb/is-supported", R"({"value":true})",
        [](auto& h) { return h.GetNetworkShareTypeScope()->IsSupported(ENetworkShareType::Smb); }, "true"),
    Row("NetworkShareType_IsSupportedStr", "/enums/network-share-type/smb%2Fcifs/is-supported-str",
        R"({"value":true})", [](auto& h) { return h.GetNetworkShareTypeScope()->IsSupportedStr("smb/cifs"); },
        "true"),
    Row("NetworkShareType_IsRequiresCredentials", "/enums/network-share-type/Unknown/is-requires-credentials",
        R"({"value":false})",
        [](auto& h) { return h.GetNetworkShareTypeScope()->IsRequiresCredentials(ENetworkShareType::Unknown); },
        "false"),
    Row("NetworkShareType_ToStr", "/enums/network-share-type/Unknown/to-str", R"("unknown")",
        [](auto& h) { return h.GetNetworkShareTypeScope()->ToStr(ENetworkShareType::Unknown); }, R"("unknown")"),
    Row("NetworkShareType_ToStr_Twin", "/enums/network-share-type/Nfs/to-str", R"("nfs")",
        Twin<std::string>([](auto& h, auto& out) {
            // The value sent (Nfs) and the text answered ("nfs") differ in case, so a pass shows
            // the result comes from the answer and not from the enum's own name.
            return h.GetNetworkShareTypeScope()->ToStr(ENetworkShareType::Nfs, out);
        }),
        R"(true:"nfs")"),
    Row("NetworkShareType_FromStr", "/enums/network-share-type/smb/from-str", R"("Smb")",
        [](auto& h) { return h.GetNetworkShareTypeScope()->FromStr("smb"); }, "2"),
    Row("NetworkShareType_FromStr_Twin", "/enums/network-share-type/nfs/from-str", R"("Nfs")",
        Twin<ENetworkShareType>([](auto& h, auto& out) { return h.GetNetworkShareTypeScope()->FromStr("nfs", out); }),
        "true:1"),
    Row("NetworkShareType_GetFriendlyName", "/enums/network-share-type/Smb/friendly-name", R"("SMB share")",
        [](auto& h) { return h.GetNetworkShareTypeScope()->GetFriendlyName(ENetworkShareType::Smb); },
        R"("SMB share")"),
    // object storage type
    Row("ObjectStorageType_ToStr", "/enums/object-storage-type/Unknown/to-str", R"("?")",
        [](auto& h) { return h.GetObjectStorageTypeScope()->ToStr(EObjectStorageType::Unknown); }, R"("?")"),
    Row("ObjectStorageType_ToStr_Twin", "/enums/object-storage-type/AmazonS3Compatible/to-str", R"("S3 compatible")",
        Twin<std::string>([](auto& h, auto& out) {
            // The enum goes into the path by its name, while the answer is free text with a space,
            // handed back unchanged.
            return h.GetObjectStorageTypeScope()->ToStr(EObjectStorageType::AmazonS3Compatible, out);
        }),
        R"(true:"S3 compatible")"),
    Row("ObjectStorageType_FromStr", "/enums/object-storage-type/gcs/from-str", R"("Google")",
        [](auto& h) { return h.GetObjectStorageTypeScope()->FromStr("gcs"); }, "4"),
    Row("ObjectStorageType_FromStr_Twin", "/enums/object-storage-type/azure/from-str", R"("AzureBlobStorage")",
        Twin<EObjectStorageType>([](auto& h, auto& out) {
            // The input text only forms the path segment; "AzureBlobStorage" in the answer decides
            // the enum, rendered here as 1.
            return h.GetObjectStorageTypeScope()->FromStr("azure", out);
        }),
        "true:1"),
    // OIB algorithm
    Row("OibAlgorithm_ToStr", "/enums/oib-algorithm/Syntethic/to-str", R"("Synthetic")",
        [](auto& h) { return h.GetOibAlgorithmScope()->ToStr(EOibAlgorithm::Syntethic); }, R"("Synthetic")"),
    Row("OibAlgorithm_ToStr_Twin", "/enums/oib-algorithm/Full/to-str", R"("Full")",
        Twin<std::string>([](auto& h, auto& out) { return h.GetOibAlgorithmScope()->ToStr(EOibAlgorithm::Full, out); }),
        R"(true:"Full")"),
    Row("OibAlgorithm_GetDisplayName", "/enums/oib-algorithm/TransformForeverIncremental/display-name",
        R"("Forever incremental")",
        [](auto& h) { return h.GetOibAlgorithmScope()->GetDisplayName(EOibAlgorithm::TransformForeverIncremental); },
        R"("Forever incremental")"),
    Row("OibAlgorithm_FromStr", "/enums/oib-algorithm/inc/from-str", R"("Increment")",
        [](auto& h) { return h.GetOibAlgorithmScope()->FromStr("inc"); }, "2"),
    Row("OibAlgorithm_FromStr_Twin", "/enums/oib-algorithm/diff/from-str", R"("Different")",
        Twin<EOibAlgorithm>([](auto& h, auto& out) { return h.GetOibAlgorithmScope()->FromStr("diff", out); }),
        "true:3"),
    // file type
    Row("FlrFileType_ToStr", "/enums/flr-file-type/UnixFifo/to-str", R"("FIFO")",
        [](auto& h) { return h.GetFlrFileTypeScope()->ToStr(EFlrFileType::UnixFifo); }, R"("FIFO")"),
    Row("FlrFileType_ToStrOrDefault", "/enums/flr-file-type/Directory/to-str", R"("")",
        [](auto& h) { return h.GetFlrFileTypeScope()->ToStrOrDefault(EFlrFileType::Directory); }, R"("")"),
    // database backups and applications
    Row("DbBackupEncryptionState_ToStr", "/enums/db-backup-encryption-state/Encrypted/to-str", R"("Encrypted")",
        [](auto& h) { return h.GetDbBackupEncryptionStateScope()->ToStr(EDbBackupEncryptionState::Encrypted); },
        R"("Encrypted")"),
    Row("DbBackupEncryptionState_ToStr_Twin", "/enums/db-backup-encryption-state/Unencrypted/to-str", R"("Plain")",
        Twin<std::string>([](auto& h, auto& out) {
            // Unencrypted is answered with "Plain": ToStr returns whatever text the agent sends,
            // not a name of its own.
            return h.GetDbBackupEncryptionStateScope()->ToStr(EDbBackupEncryptionState::Unencrypted, out);
        }),
        R"(true:"Plain")"),
    Row("DbBackupEncryptionState_FromStr", "/enums/db-backup-encryption-state/dec/from-str", R"("Decrypted")",
        [](auto& h) { return h.GetDbBackupEncryptionStateScope()->FromStr("dec"); }, "2"),
    Row("DbBackupEncryptionState_FromStr_Twin", "/enums/db-backup-encryption-state/enc/from-str", R"("Encrypted")",
        Twin<EDbBackupEncryptionState>([](auto& h, auto& out) {
            // "enc" goes into the path as is; the enum comes from the "Encrypted" answer, rendered
            // as 1.
            return h.GetDbBackupEncryptionStateScope()->FromStr("enc", out);
        }),
        "true:1"),
    Row("AapProcessingType_ToStr", "/enums/aap-processing-type/TryProcess/to-str", R"("Try")",
        [](auto& h) { return h.GetAapProcessingTypeScope()->ToStr(EAapProcessingType::TryProcess); }, R"("Try")"),
    Row("AapProcessingType_ToStr_Twin", "/enums/aap-processing-type/Disabled/to-str", R"("Off")",
        Twin<std::string>([](auto& h, auto& out) {
            // The answer "Off" differs from the value's name Disabled, and it is still what comes
            // out.
            return h.GetAapProcessingTypeScope()->ToStr(EAapProcessingType::Disabled, out);
        }),
        R"(true:"Off")"),
    Row("AapProcessingType_FromStr", "/enums/aap-processing-type/required/from-str", R"("SuccessRequired")",
        [](auto& h) { return h.GetAapProcessingTypeScope()->FromStr("required"); }, "2"),
    Row("AapProcessingType_FromStr_Twin", "/enums/aap-processing-type/off/from-str", R"("Disabled")",
        Twin<EAapProcessingType>([](auto& h, auto& out) { return h.GetAapProcessingTypeScope()->FromStr("off", out); }),
        "true:0"),
    Row("ArchivedLogsTruncationMode_ToStr", "/enums/archived-logs-truncation-mode/ByAge/to-str", R"("By age")",
        [](auto& h) { return h.GetArchivedLogsTruncationModeScope()->ToStr(EArchivedLogsTruncationMode::ByAge); },
        R"("By age")"),
    Row("ArchivedLogsTruncationMode_ToStr_Twin", "/enums/archived-logs-truncation-mode/Disabled/to-str", R"("Keep")",
        Twin<std::string>([](auto& h, auto& out) {
            // "Keep" for Disabled is again the agent's own wording, returned unchanged.
            return h.GetArchivedLogsTruncationModeScope()->ToStr(EArchivedLogsTruncationMode::Disabled, out);
        }),
        R"(true:"Keep")"),
    Row("ArchivedLogsTruncationMode_FromStr", "/enums/archived-logs-truncation-mode/a%20b%2Fc/from-str",
        R"("BySize")", [](auto& h) { return h.GetArchivedLogsTruncationModeScope()->FromStr("a b/c"); }, "2"),
    Row("ArchivedLogsTruncationMode_FromStr_Twin", "/enums/archived-logs-truncation-mode/age/from-str", R"("ByAge")",
        Twin<EArchivedLogsTruncationMode>([](auto& h, auto& out) {
            // "age" in the path and "ByAge" in the answer; the twin renders 1.
            return h.GetArchivedLogsTruncationModeScope()->FromStr("age", out);
        }),
        "true:1"),
    Row("MySQLAuthType_ToStr", "/enums/mysql-auth-type/PasswordFile/to-str", R"("Password file")",
        [](auto& h) { return h.GetMySQLAuthTypeScope()->ToStr(EMySQLAuthType::PasswordFile); }, R"("Password file")"),
    Row("MySQLAuthType_ToStr_Twin", "/enums/mysql-auth-type/Password/to-str", R"("Password")",
        Twin<std::string>([](auto& h, auto& out) {
            // The twin for Password gets back "Password"; here the sent name and the answer happen
            // to be the same.
            return h.GetMySQLAuthTypeScope()->ToStr(EMySQLAuthType::Password, out);
        }),
        R"(true:"Password")"),
    Row("MySQLAuthType_FromStr", "/enums/mysql-auth-type/file/from-str", R"("PasswordFile")",
        [](auto& h) { return h.GetMySQLAuthTypeScope()->FromStr("file"); }, "1"),
    Row("MySQLAuthType_FromStr_Twin", "/enums/mysql-auth-type/pw/from-str", R"("Password")",
        Twin<EMySQLAuthType>([](auto& h, auto& out) { return h.GetMySQLAuthTypeScope()->FromStr("pw", out); }),
        "true:0"),
    Row("PostgreSQLAuthType_ToStr", "/enums/postgresql-auth-type/Peer/to-str", R"("Peer")",
        [](auto& h) { return h.GetPostgreSQLAuthTypeScope()->ToStr(EPostgreSQLAuthType::Peer); }, R"("Peer")"),
    Row("PostgreSQLAuthType_ToStr_Twin", "/enums/postgresql-auth-type/PasswordFile/to-str", R"("File")",
        Twin<std::string>([](auto& h, auto& out) {
            // PasswordFile is answered with "File"; the twin renders "true:" and then that text.
            return h.GetPostgreSQLAuthTypeScope()->ToStr(EPostgreSQLAuthType::PasswordFile, out);
        }),
        R"(true:"File")"),
    Row("PostgreSQLAuthType_FromStr", "/enums/postgresql-auth-type/peer/from-str", R"("Peer")",
        [](auto& h) { return h.GetPostgreSQLAuthTypeScope()->FromStr("peer"); }, "2"),
    Row("PostgreSQLAuthType_FromStr_Twin", "/enums/postgresql-auth-type/pw/from-str", R"("Password")",
        Twin<EPostgreSQLAuthType>([](auto& h, auto& out) {
            // "pw" maps through the answer "Password" to 0, as the MySQL row above does for its
            // own enum.
            return h.GetPostgreSQLAuthTypeScope()->FromStr("pw", out);
        }),
        "true:0"),
    // ownership
    Row("OwnershipMode_GetFriendlyName", "/enums/ownership-mode/TOLVEX_ReadOnly/friendly-name", R"("Read-only")",
        [](auto& h) { return h.GetOwnershipModeScope()->GetFriendlyName(EOwnershipMode::TOLVEX_ReadOnly); },
        R"("Read-only")"),
    Row("OwnershipMode_GetFriendlyName_NotSet", "/enums/ownership-mode/NotSet/friendly-name", R"("")",
        [](auto& h) { return h.GetOwnershipModeScope()->GetFriendlyName(EOwnershipMode::NotSet); }, R"("")"),
    Row("OwnershipType_ToStr", "/enums/ownership-type/NoOwner/to-str", R"("none")",
        [](auto& h) { return h.GetOwnershipTypeScope()->ToStr(EOwnershipType::NoOwner); }, R"("none")"),
    Row("OwnershipType_ToStr_Twin", "/enums/ownership-type/TOLVEX/to-str", R"("console")",
        Twin<std::string>([](auto& h, auto& out) { return h.GetOwnershipTypeScope()->ToStr(EOwnershipType::TOLVEX, out); }),
        R"(true:"console")"),
    Row("OwnershipType_FromStr", "/enums/ownership-type/server/from-str", R"("HASKOR")",
        [](auto& h) { return h.GetOwnershipTypeScope()->FromStr("server"); }, "1"),
    Row("OwnershipType_FromStr_Twin", "/enums/ownership-type/none/from-str", R"("NoOwner")",
        Twin<EOwnershipType>([](auto& h, auto& out) { return h.GetOwnershipTypeScope()->FromStr("none", out); }),
        "true:0"),
    Row("OwnershipType_GetFriendlyName", "/enums/ownership-type/HASKOR/friendly-name", R"("Backup server")",
        [](auto& h) { return h.GetOwnershipTypeScope()->GetFriendlyName(EOwnershipType::HASKOR); },
        R"("Backup server")"),
    // user-profile element
    Row("UserProfileElement_ToStr", "/enums/user-profile-element/SharedPublic/to-user-friendly-str", R"("Public")",
        [](auto& h) { return h.GetUserProfileElementScope()->ToStr(EUserProfileElement::SharedPublic); },
        R"("Public")"),
    Row("UserProfileElement_ToStr_Twin", "/enums/user-profile-element/AllOther/to-user-friendly-str", R"("Other")",
        Twin<std::string>([](auto& h, auto& out) {
            // Like the plain call above it, the twin goes to to-user-friendly-str and returns the
            // agent's text "Other".
            return h.GetUserProfileElementScope()->ToStr(EUserProfileElement::AllOther, out);
        }),
        R"(true:"Other")"),
};
// clang-format on

INSTANTIATE_TEST_SUITE_P(Calls, StorageEnumScopesTest, ::testing::ValuesIn(kRows), testing::RowName);

// Each line names a scope, a method, its return type and, when the method takes one, a sample
// argument; every method listed here has no Twin row in kRows.
ENUM_SCOPE_HAS_NO_TWIN(CRestRepositoryTypeScope, GetDisplayName, std::string, EBackupRepositoryType::Unknown);
// ToStringList takes no argument, so no sample value follows the return type.
ENUM_SCOPE_HAS_NO_TWIN(CRestRepositoryTypeScope, ToStringList, std::vector<std::string>);
ENUM_SCOPE_HAS_NO_TWIN(CRestOibAlgorithmScope, GetDisplayName, std::string, EOibAlgorithm::Full);
ENUM_SCOPE_HAS_NO_TWIN(CRestOwnershipModeScope, GetFriendlyName, std::string, EOwnershipMode::NotSet);
ENUM_SCOPE_HAS_NO_TWIN(CRestOwnershipTypeScope, GetFriendlyName, std::string, EOwnershipType::NoOwner);
ENUM_SCOPE_HAS_NO_TWIN(CRestNetworkShareTypeScope, GetSupported, std::vector<ENetworkShareType>);
ENUM_SCOPE_HAS_NO_TWIN(CRestNetworkShareTypeScope, GetSupportedStr, std::vector<std::string>);
ENUM_SCOPE_HAS_NO_TWIN(CRestNetworkShareTypeScope, IsSupported, bool, ENetworkShareType::Nfs);
// An empty std::string serves as the sample text argument.
ENUM_SCOPE_HAS_NO_TWIN(CRestNetworkShareTypeScope, IsSupportedStr, bool, std::string());
ENUM_SCOPE_HAS_NO_TWIN(CRestNetworkShareTypeScope, IsRequiresCredentials, bool, ENetworkShareType::Nfs);
ENUM_SCOPE_HAS_NO_TWIN(CRestNetworkShareTypeScope, GetFriendlyName, std::string, ENetworkShareType::Nfs);
ENUM_SCOPE_HAS_NO_TWIN(CRestFlrFileTypeScope, ToStr, std::string, EFlrFileType::File);

// Runs each row from RefusalRows through CheckRefused, as the enum-scope refusal suite does.
class StorageEnumRefusalTest : public testing::CEnumRefusalTest {};

TEST_P(StorageEnumRefusalTest, IsRefused) { CheckRefused(); }

// Trace for a value refused on its way out to the agent: for ("ownership type", 3) it gives
// "Failed to convert ownership type [3] from inner to DTO type.".
std::string Inner(const std::string& noun, int n) {
    return "Failed to convert " + noun + " [" + std::to_string(n) + "] from inner to DTO type.";
}
// Trace for an answer refused on its way back in; it is used only by the _CountAnswer rows.
std::string FromDto(const std::string& noun, int n) {
    return "Failed to convert " + noun + " [" + std::to_string(n) + "] from DTO to inner type.";
}
// The first message of a refusal: for ("repository type", 7) it gives "Unsupported repository
// type: [7].".
std::string Unsupported(const std::string& noun, int n) {
    return "Unsupported " + noun + ": [" + std::to_string(n) + "].";
}
// A number as a part of a case name.
std::string Num(int n) { return n < 0 ? "minus" + std::to_string(-n) : std::to_string(n); }

// Values without a wire name send nothing; the count member answered is refused.
std::vector<SEnumRefusalRow> RefusalRows() {
    // The fixed rows come first; the loops and the count helper below append to this same vector.
    std::vector<SEnumRefusalRow> rows = {
        {"NetworkShareType_0", [](auto& h) { h.GetNetworkShareTypeScope()->ToStr(static_cast<ENetworkShareType>(0)); },
         Unsupported("network share type", 0), Inner("network share type", 0), "",
         KeepsOut<std::string>("kept",
                               [](auto& h, auto& out) {
                                   // Along with refusing the plain call, this row checks that the
                                   // twin with the same value leaves "kept" in its out-string.
                                   return h.GetNetworkShareTypeScope()->ToStr(static_cast<ENetworkShareType>(0), out);
                               })},
        {"NetworkShareType_CheckSupported_3",
         [](auto& h) { h.GetNetworkShareTypeScope()->CheckSupported(static_cast<ENetworkShareType>(3)); },
         Unsupported("network share type", 3), Inner("network share type", 3)},
        {"ObjectStorageType_5",
         [](auto& h) { h.GetObjectStorageTypeScope()->ToStr(static_cast<EObjectStorageType>(5)); },
         Unsupported("object storage type type", 5), Inner("object storage type type", 5)},
        {"PostgreSQLAuthType_3",
         [](auto& h) { h.GetPostgreSQLAuthTypeScope()->ToStr(static_cast<EPostgreSQLAuthType>(3)); },
         Unsupported("PostgreSQL auth type", 3), Inner("PostgreSQL auth type", 3)},
        {"MySQLAuthType_2", [](auto& h) { h.GetMySQLAuthTypeScope()->ToStr(static_cast<EMySQLAuthType>(2)); },
         Unsupported("MySQL auth type", 2), Inner("MySQL auth type", 2)},
        {"DbBackupEncryptionState_minus1",
         [](auto& h) { h.GetDbBackupEncryptionStateScope()->ToStr(static_cast<EDbBackupEncryptionState>(-1)); },
         Unsupported("DB backup encryption state", -1), Inner("DB backup encryption state", -1)},
        {"AapProcessingType_3",
         [](auto& h) { h.GetAapProcessingTypeScope()->ToStr(static_cast<EAapProcessingType>(3)); },
         Unsupported("AAP processing type", 3), Inner("AAP processing type", 3)},
        {"ArchivedLogsTruncationMode_3",
         [](auto& h) { h.GetArchivedLogsTruncationModeScope()->ToStr(static_cast<EArchivedLogsTruncationMode>(3)); },
         Unsupported("archived logs truncation mode", 3), Inner("archived logs truncation mode", 3)},
    };
    // Both 0 and 7 are refused on GetDisplayName, with the number shown in both message and trace.
    for (const int n : {0, 7}) {
        // Num makes the name RepositoryType_0 or RepositoryType_7; for -1 elsewhere it gives
        // "minus1", because a "-" is not allowed in a gtest parameter name.
        rows.push_back(
            {"RepositoryType_" + Num(n),
             [n](auto& h) { h.GetRepositoryTypeScope()->GetDisplayName(static_cast<EBackupRepositoryType>(n)); },
             Unsupported("repository type", n), Inner("repository type", n)});
    }
    // 6 and -1 are refused; the -1 row is named OibAlgorithm_minus1.
    for (const int n : {6, -1}) {
        rows.push_back({"OibAlgorithm_" + Num(n),
                        [n](auto& h) { h.GetOibAlgorithmScope()->GetDisplayName(static_cast<EOibAlgorithm>(n)); },
                        Unsupported("OIB algorithm type", n), Inner("OIB algorithm type", n)});
    }
    // Four values, each refused on GetFriendlyName with its number in the message and the trace.
    for (const int n : {1, 103, 199, 5}) {
        rows.push_back({"OwnershipMode_" + Num(n),
                        [n](auto& h) { h.GetOwnershipModeScope()->GetFriendlyName(static_cast<EOwnershipMode>(n)); },
                        Unsupported("ownership mode", n), Inner("ownership mode", n)});
    }
    // Unlike the loops above, each OwnershipType row also carries a twin check, made through ToStr
    // and not through GetFriendlyName.
    for (const int n : {3, -1}) {
        rows.push_back({"OwnershipType_" + Num(n),
                        [n](auto& h) { h.GetOwnershipTypeScope()->GetFriendlyName(static_cast<EOwnershipType>(n)); },
                        Unsupported("ownership type", n), Inner("ownership type", n), "",
                        KeepsOut<std::string>("kept", [n](auto& h, auto& out) {
                            // n is captured by value, so each row's twin keeps its own number
                            // after the loop moves on.
                            return h.GetOwnershipTypeScope()->ToStr(static_cast<EOwnershipType>(n), out);
                        })});
    }
    // Appends one _CountAnswer row: the call runs FromStr("x"), the agent answers on
    // /enums/<path>/x/from-str, and the refusal names the given number with the FromDto trace. For
    // ("MySQLAuthType", "MySQL auth type", 2, ...) the row is MySQLAuthType_CountAnswer with
    // "Unsupported MySQL auth type: [2].".
    const auto count = [&rows](const std::string& name, const std::string& noun, int number, const std::string& path,
                               std::function<void(CRestEnumsScope&)> call) {
        rows.push_back({name + "_CountAnswer", std::move(call), Unsupported(noun, number), FromDto(noun, number),
                        "/enums/" + path + "/x/from-str"});
    };
    // For the network share type the count member is refused as 3, the same number the
    // CheckSupported row above is refused with.
    count("NetworkShareType", "network share type", 3, "network-share-type",
          [](auto& h) { h.GetNetworkShareTypeScope()->FromStr("x"); });
    count("ObjectStorageType", "object storage type type", 5, "object-storage-type",
          [](auto& h) { h.GetObjectStorageTypeScope()->FromStr("x"); });
    count("PostgreSQLAuthType", "PostgreSQL auth type", 3, "postgresql-auth-type",
          [](auto& h) { h.GetPostgreSQLAuthTypeScope()->FromStr("x"); });
    count("MySQLAuthType", "MySQL auth type", 2, "mysql-auth-type",
          [](auto& h) { h.GetMySQLAuthTypeScope()->FromStr("x"); });
    count("RepositoryType", "repository type", 7, "repository-type",
          [](auto& h) { h.GetRepositoryTypeScope()->FromStr("x"); });
    count("OibAlgorithm", "OIB algorithm type", 6, "oib-algorithm",
          [](auto& h) { h.GetOibAlgorithmScope()->FromStr("x"); });
    // Here the count answer is refused as 3, although the ToStr row above refuses -1.
    count("DbBackupEncryptionState", "DB backup encryption state", 3, "db-backup-encryption-state",
          [](auto& h) { h.GetDbBackupEncryptionStateScope()->FromStr("x"); });
    count("OwnershipType", "ownership type", 3, "ownership-type",
          [](auto& h) { h.GetOwnershipTypeScope()->FromStr("x"); });
    // rows.back() is the OwnershipType count row pushed just before it, so this twin belongs to
    // that row; adding another count call in between would move it to the wrong row. The twin
    // starts from TOLVEX and must still hold it after the refused answer.
    rows.back().twin = KeepsOut(EOwnershipType::TOLVEX,
                                [](auto& h, auto& out) { return h.GetOwnershipTypeScope()->FromStr("x", out); });
    return rows;
}

// RefusalRows is called once, when the suite is instantiated, so every row already exists before
// any test runs.
INSTANTIATE_TEST_SUITE_P(Refusals, StorageEnumRefusalTest, ::testing::ValuesIn(RefusalRows()), testing::RowName);

class StorageEnumScopeDeparturesTest : public testing::CEnumScopeTest {
protected:
    // Fetches the network share type scope again on each call.
    std::shared_ptr<CRestNetworkShareTypeScope> Shares() {
        return Client().GetEnumsScope()->GetNetworkShareTypeScope();
    }
};

TEST_F(StorageEnumScopeDeparturesTest, SupportedShareTypesKeepTheAnswersOrder) {
    const std::string path = "/enums/network-share-types/supported";
    // An empty array is a valid answer and gives an empty vector.
    AnswerText("GET", path, 200, "[]");
    EXPECT_TRUE(Shares()->GetSupported().empty());
    // Order and duplicates are kept exactly as answered; nothing is sorted or removed.
    AnswerText("GET", path, 200, R"(["Unknown","Smb","Nfs","Smb"])");
    EXPECT_EQ(Shares()->GetSupported(),
              (std::vector<ENetworkShareType>{ENetworkShareType::Unknown, ENetworkShareType::Smb,
                                              ENetworkShareType::Nfs, ENetworkShareType::Smb}));
    // One element the converter refuses fails the whole list.
    AnswerText("GET", path, 200, R"(["Nfs","_number"])");
    // ExpectConversionFailure checks the converter's message and the trace it adds; "_number" is
    // refused as 3, as in the count row.
    ExpectConversionFailure([&] { Shares()->GetSupported(); }, "Unsupported network share type: [3].",
                            "Failed to convert network share type [3] from DTO to inner type.");
    AnswerText("GET", path, 200, R"(["Nfs",null])");
    // A null element fails with its own message, and "<null>" stands where the number would be;
    // the text list below turns null into "" instead.
    ExpectConversionFailure([&] { Shares()->GetSupported(); }, "DTO shouldn't be null.",
                            "Failed to convert network share type [<null>] from DTO to inner type.");
    // Each of these fails as a parsing error before any conversion: a lowercase name, a number
    // inside the array, null, a bare string and an object.
    for (const std::string body : {R"(["nfs"])", R"(["Smb",2])", "null", R"("Smb")", "{}"}) {
        AnswerText("GET", path, 200, body);
        EXPECT_THROW(Shares()->GetSupported(), ParsingError) << body;
    }
}

TEST_F(StorageEnumScopeDeparturesTest, SupportedShareTextsGiveNullElementsAsEmpty) {
    const std::string path = "/enums/network-share-types/supported-str";
    // Null elements become empty strings in place, and the repeated "NFS" is kept.
    AnswerText("GET", path, 200, R"(["NFS",null,"NFS"])");
    EXPECT_EQ(Shares()->GetSupportedStr(), (std::vector<std::string>{"NFS", "", "NFS"}));
    AnswerText("GET", path, 200, "null");
    // A null in place of the whole list is not an empty list: it is a parsing error.
    EXPECT_THROW(Shares()->GetSupportedStr(), ParsingError);
}

// Only the status matters: any body on 200, an error on anything else, 2xx included.
TEST_F(StorageEnumScopeDeparturesTest, CheckSupportedReadsOnlyTheStatus) {
    const std::string path = "/enums/network-share-type/Smb/check-supported";
    // The 200 answers include an empty body, JSON whose false flag is ignored, and HTML, none of
    // which is read.
    for (const std::string body : {"", "null", "{\"value\":false}", "<html>"}) {
        AnswerText("GET", path, 200, body);
        EXPECT_NO_THROW(Shares()->CheckSupported(ENetworkShareType::Smb)) << body;
    }
    // 204 is refused as well, and the thrown error carries the status code.
    for (const int status : {204, 400, 500}) {
        AnswerText("GET", path, status, "");
        try {
            Shares()->CheckSupported(ENetworkShareType::Smb);
            ADD_FAILURE() << status << " accepted";
        } catch (const exc::CRestServerError& e) {
            EXPECT_EQ(e.code().value(), status);
        }
    }
}

TEST_F(StorageEnumScopeDeparturesTest, ShareFlags) {
    const std::string path = "/enums/network-share-type/Nfs/is-supported";
    // A true value gives true, while a null value or a missing key both give false.
    for (const auto& [body, flag] :
         {std::pair{R"({"value":true})", true}, std::pair{R"({"value":null})", false}, std::pair{"{}", false}}) {
        AnswerText("GET", path, 200, body);
        EXPECT_EQ(Shares()->IsSupported(ENetworkShareType::Nfs), flag) << body;
    }
    // A bare null, a bare boolean and a non-boolean value all fail as parsing errors.
    for (const std::string body : {"null", "true", R"({"value":"yes"})"}) {
        AnswerText("GET", path, 200, body);
        EXPECT_THROW(Shares()->IsSupported(ENetworkShareType::Nfs), ParsingError) << body;
    }
    // A missing value on the credentials check also reads as false.
    AnswerText("GET", "/enums/network-share-type/Smb/is-requires-credentials", 200, "{}");
    EXPECT_FALSE(Shares()->IsRequiresCredentials(ENetworkShareType::Smb));
    // A text with "/" stays one path segment.
    Forget();
    // The dots are left as they are, while each "/" becomes %2F, so the text cannot climb out of
    // its segment.
    AnswerText("GET", "/enums/network-share-type/..%2F..%2Fadmin/is-supported-str", 200, R"({"value":false})");
    EXPECT_FALSE(Shares()->IsSupportedStr("../../admin"));
    ExpectOnlyRequest("GET", "/enums/network-share-type/..%2F..%2Fadmin/is-supported-str");
}

TEST_F(StorageEnumScopeDeparturesTest, NullAnswersOfFriendlyNamesAndListsAreParsingErrors) {
    const auto enums = Client().GetEnumsScope();
    // Each entry pairs the target with a call whose answer cannot be null and that has no twin to
    // fall back on.
    const std::vector<std::pair<std::string, std::function<void()>>> calls = {
        {"/enums/ownership-mode/NotSet/friendly-name",
         [&] { enums->GetOwnershipModeScope()->GetFriendlyName(EOwnershipMode::NotSet); }},
        {"/enums/ownership-type/TOLVEX/friendly-name",
         [&] { enums->GetOwnershipTypeScope()->GetFriendlyName(EOwnershipType::TOLVEX); }},
        {"/enums/repository-type/LocalStorage/display-name",
         [&] { enums->GetRepositoryTypeScope()->GetDisplayName(EBackupRepositoryType::LocalStorage); }},
        {"/enums/repository-type/to-string-list", [&] { enums->GetRepositoryTypeScope()->ToStringList(); }},
    };
    for (const auto& [path, call] : calls) {
        // The same target first gets a null body and then a 404, so both failure kinds are checked
        // for every call.
        AnswerText("GET", path, 200, "null");
        EXPECT_THROW(call(), ParsingError) << path;
        AnswerText("GET", path, 404, "");
        EXPECT_THROW(call(), exc::CRestServerError) << path;
    }
    // An empty array is accepted, unlike null.
    AnswerText("GET", "/enums/repository-type/to-string-list", 200, "[]");
    EXPECT_TRUE(enums->GetRepositoryTypeScope()->ToStringList().empty());
}

TEST_F(StorageEnumScopeDeparturesTest, FileTypeFailuresCarryTheirTraceAndDefault) {
    const auto scope = Client().GetEnumsScope()->GetFlrFileTypeScope();
    // The trace ends with the function signature and then " at " and a source location; the test
    // checks only the file name that follows.
    const std::string location =
        "\n--tr:in std::string agentclientlib::CRestFlrFileTypeScope::ToStr(agentclientlib::EFlrFileType) at ";
    try {
        // 8 is refused before anything is sent, as the empty Sent() check below confirms.
        scope->ToStr(static_cast<EFlrFileType>(8));
        ADD_FAILURE() << "8 accepted";
    } catch (const exc::CRestApiException& e) {
        // GetMessage holds only the first message, while what() adds one "\n--tr:" line per trace
        // step.
        const std::string what = e.what();
        EXPECT_EQ(e.GetMessage(), "Unsupported file type: [8].");
        const auto converter = what.find("\n--tr:Failed to convert file type from inner to DTO type.\n");
        const auto own = what.find("\n--tr:Failed to convert EFlrFileType to string.\n");
        const auto at = what.find(location);
        ASSERT_NE(converter, std::string::npos) << what;
        ASSERT_NE(own, std::string::npos) << what;
        ASSERT_NE(at, std::string::npos) << what;
        // The trace runs from the innermost step outward: first the converter, then the scope's
        // own line, then the location.
        EXPECT_LT(converter, own);
        EXPECT_LT(own, at);
        EXPECT_NE(what.find("RestFlrFileTypeScope.cpp:", at), std::string::npos) << what;
    }
    EXPECT_TRUE(Sent().empty());

    // A server error from the file-type call gets the same own trace line and location appended
    // right after the agent's message "gone".
    Answer("GET", "/enums/flr-file-type/File/to-str", 404, {{"type", "NotFound"}, {"message", "gone"}});
    try {
        scope->ToStr(EFlrFileType::File);
        ADD_FAILURE() << "404 accepted";
    } catch (const exc::CRestServerError& e) {
        EXPECT_EQ(e.code().value(), 404);
        EXPECT_EQ(e.GetMessage(), "gone");
        EXPECT_NE(std::string(e.what()).find("gone\n--tr:Failed to convert EFlrFileType to string." + location),
                  std::string::npos)
            << e.what();
    }

    Log()->Clear();
    Forget();
    // For a refused value the default is "Unknown", and no request is made.
    EXPECT_EQ(scope->ToStrOrDefault(static_cast<EFlrFileType>(8)), "Unknown");
    EXPECT_TRUE(Sent().empty());
    const auto lines = Log()->Lines();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].level, ELogLevel::Error);
    // rfind with position 0 is the starts-with check: the single Error record must begin with the
    // fallback line and then the converter's message.
    EXPECT_EQ(lines[0].text.rfind("Failed to convert EFlrFileType to string, will returned default value.\n"
                                  "Unsupported file type: [8].\n",
                                  0),
              0u)
        << lines[0].text;

    // A number answer is a parsing failure, and ToStrOrDefault falls back to "Unknown" for it too,
    // whereas an empty text answer, as in the Directory row, comes back as "".
    AnswerText("GET", "/enums/flr-file-type/Symlink/to-str", 200, "7");
    EXPECT_EQ(scope->ToStrOrDefault(EFlrFileType::Symlink), "Unknown");
}

}  // namespace
}  // namespace enum_storage_scopes_test
}  // namespace agentclientlib

#pragma once

// Records as the backup agent writes them in its JSON answers, for the adapter scope tests and
// the service tests: only the keys a test sets vary, the rest are plain values the REST library
// accepts.

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "common/types/guid.h"

namespace velmora::testing_support {

// The n-th test identifier: "0f8fad5b-d9cb-469f-a165-" followed by n in 12 hexadecimal digits.
common::Guid TestId(int n);
// Its text as the management agent reads it: lower case, without braces.
inline std::string IdText(int n) { return TestId(n).ToString(); }
// Its text as the backup agent writes identifiers: braced, lower case.
std::string BracedId(int n);
inline nlohmann::json IdJson(int n) { return {{"uuidStr", BracedId(n)}}; }

inline nlohmann::json EndpointJson(const std::string& address, int port) {
    return {{"address", address}, {"port", port}};
}

inline nlohmann::json BackupServerJson(int id, const std::string& name, nlohmann::json endpoints,
                                       nlohmann::json password = nullptr, bool onlyForRestore = false) {
    return {{"id", IdJson(id)},
            {"name", name},
            {"endpoints", std::move(endpoints)},
            {"login", "admin"},
            {"domain", "corp"},
            {"fullUsername", "corp\\admin"},
            {"password", std::move(password)},
            {"isOnlyForRestore", onlyForRestore}};
}

inline nlohmann::json NimbrelJson(int id, const std::string& login, nlohmann::json main, nlohmann::json gates) {
    return {{"id", IdJson(id)},
            {"name", "cloud-" + std::to_string(id)},
            {"login", login},
            {"passwordData", {{"type", "Sha256"}, {"password", "digest"}}},
            {"fingerprint", "AB:CD"},
            {"mainEndpoint", std::move(main)},
            {"gatesEndpoints", std::move(gates)}};
}

// type: the backup agent's repository type name ("LocalStorage", "NetworkShare", ...).
inline nlohmann::json RepositoryJson(int id, const std::string& name, const std::string& type,
                                     const std::string& location, nlohmann::json networkShare = nullptr) {
    return {{"id", IdJson(id)},
            {"name", name},
            {"originalName", ""},
            {"type", type},
            {"location", location},
            {"displayLocation", location},
            {"serverId", nullptr},
            {"networkShare", std::move(networkShare)},
            {"objectStorageBucket", nullptr},
            {"size", nullptr},
            {"isForImport", false},
            {"hasOriginalRepository", false}};
}

// type: "Nfs", "Smb" or "Unknown".
inline nlohmann::json NetworkShareJson(const std::string& type, const std::string& directory,
                                       const std::string& username = "", const std::string& domain = "",
                                       const std::string& password = "") {
    return {{"type", type},         {"directory", directory}, {"username", username},
            {"password", password}, {"domain", domain},       {"options", nullptr}};
}

inline nlohmann::json BackupJson(int id, int repoId, int jobId, const std::string& jobName,
                                 std::int64_t creationTimeUtc = 1700000000) {
    return {{"id", IdJson(id)},
            {"metaFilename", "m"},
            {"inRepoDirPath", "d"},
            {"inRepoMetaFilepath", "p"},
            {"repoId", IdJson(repoId)},
            {"jobId", IdJson(jobId)},
            {"jobName", jobName},
            {"policyTag", ""},
            {"policyName", ""},
            {"encryptionState", "Encrypted"},
            {"creationTimeUtc", creationTimeUtc},
            {"backupGroupId", IdJson(0)},
            {"metaVersion", 1},
            {"metaUpdateTimeUtc", creationTimeUtc},
            {"targetType", nullptr}};
}

// algorithm: "Full" or "Incremental".
inline nlohmann::json PointJson(int id, const std::string& algorithm) {
    return {{"id", IdJson(id)},
            {"backupId", IdJson(0)},
            {"groupId", IdJson(0)},
            {"creationTimeUtc", 1700000000},
            {"no", 1},
            {"type", "Normal"},
            {"prevPointId", nullptr},
            {"algorithm", algorithm},
            {"isLongTermArchived", false}};
}

inline nlohmann::json OibJson(int id, int pointId, bool corrupted = false, std::uint64_t storageSize = 4096) {
    return {{"id", IdJson(id)},         {"pointId", IdJson(pointId)}, {"creationTimeUtc", 1700000100},
            {"isCorrupted", corrupted}, {"approxSize", 8192},         {"storageSize", storageSize}};
}

inline nlohmann::json OibSensitiveJson(bool hasIndex) {
    return {{"memoryMb", 512},        {"fqdn", "host.local"}, {"name", "host"},        {"guestInfo", nullptr},
            {"hasOracle", false},     {"hasIndex", hasIndex}, {"hasAd", false},        {"hasExchange", false},
            {"hasSharepoint", false}, {"hasSql", false},      {"hasPostgresql", false}};
}

// type: "NoOwner", "HASKOR" or "TOLVEX"; mode the wire name of the mode.
inline nlohmann::json OwnerJson(const std::string& type, const std::string& mode, int id = 9) {
    return {{"id", IdJson(id)}, {"name", "Owner"},      {"type", type},       {"friendlyType", type},
            {"mode", mode},     {"friendlyMode", mode}, {"isUnderMdm", false}};
}

inline nlohmann::json ProductInfoJson(int productId, int agentId) {
    return {{"productId", IdJson(productId)},
            {"agentId", IdJson(agentId)},
            {"versionStr", "6.1.0.100"},
            {"editionStr", "Server"},
            {"fullName", "Backup Agent for Linux"},
            {"capabilities", nlohmann::json::object()}};
}

}  // namespace velmora::testing_support

#pragma once

// The backup agent's JSON answers about job sessions, for the tests of the job-session scope
// (in-process and end to end): one session, its details, progress details and log lines.
// Identifiers are the test identifiers of rest_answers.h.

#include <cstdint>
#include <string>

#include <nlohmann/json.hpp>

#include "support/rest_answers.h"

namespace velmora::testing_support {

// The sort-order request every session list sends before its own.
inline constexpr const char* kNewestFirstSortPath = "/enums/db-sort-type/Desc/to-str";

// type and state: the backup agent's names ("Restore", "Mount", ...; "Finished", "Failed", ...).
inline nlohmann::json SessionJson(int id, const std::string& type = "Backup",
                                  const std::string& state = "FinishedWithWarning", std::int64_t start = 1700000100) {
    return {{"id", IdJson(id)},
            {"jobId", IdJson(90)},
            {"pointId", nullptr},
            {"usn", 77},
            {"jobName", "Nightly"},
            {"jobState", state},
            {"creationTimeUtc", 1700000000},
            {"startTimeUtc", start},
            {"endTimeUtc", start + 3600},
            {"type", type},
            {"retriedSessionId", nullptr},
            {"percentCompleted", 100}};
}

// repoType: the backup agent's repository type name; mode its object-storage operation mode.
inline nlohmann::json OperationInfoJson(int repoId, const std::string& repoType = "LocalStorage",
                                        const std::string& mode = "Direct") {
    return {{"repoId", IdJson(repoId)},
            {"repoName", "Main repo"},
            {"repoType", repoType},
            {"repoSizeInfo", {{"totalSpace", 1000}, {"freeSpace", 400}}},
            {"objectStorageOperationMode", mode}};
}

inline nlohmann::json DetailsJson(int oibId, const nlohmann::json& operationInfo) {
    return {{"oibId", IdJson(oibId)},
            {"algorithm", "Full"},
            {"operationInfo", operationInfo},
            {"retriesInfo", {{"isLastAttempt", false}, {"totalAttempts", 3}, {"currentAttempt", 2}}}};
}

inline nlohmann::json MountDetailsJson(int oibId, const nlohmann::json& operationInfo) {
    return {{"mountPoint", "/mnt/restore"}, {"oibId", IdJson(oibId)}, {"operationInfo", operationInfo}};
}

inline nlohmann::json ProgressJson(std::uint64_t read, std::int64_t transferred) {
    return {{"sourceProcessingLoad", 1},
            {"sourceReadLoad", 2},
            {"networkLoad", 3},
            {"targetLoad", 4},
            {"networkThrottlingEnabled", false},
            {"repositoryThrottlingEnabled", true},
            {"readSizeBytes", read},
            {"processedSizeBytes", 20},
            {"transferredSizeBytes", transferred},
            {"processingRateByteInSec", 40}};
}

// severity: "InProgress", "Info", "Warn" or "Err".
inline nlohmann::json LogLineJson(const std::string& severity, const std::string& text) {
    return {{"severity", severity},           {"updateUsn", 1},    {"timestampUtc", 1700000100},
            {"lastTimestampUtc", 1700000100}, {"cookie", nullptr}, {"text", text}};
}

}  // namespace velmora::testing_support

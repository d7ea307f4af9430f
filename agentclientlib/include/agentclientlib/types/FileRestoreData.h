#pragma once

// The public records of file-level restore: what to mount, what a mount shows (entries,
// file information, failed mount points) and what a restore task is asked and reports.
// Times are Unix seconds, UTC.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "agentclientlib/types/RestEnums.h"
#include "agentclientlib/types/Uuid.h"

namespace agentclientlib {

struct SFlrMountOibRequest {
    CUuid id;              // the object in a backup to mount
    std::string mountDir;  // empty: the backup agent chooses
};

struct SFlrFailedMountpoint {
    std::string mountDir;
    std::string reason;
};

struct SFlrXAttrInfo {
    std::string name;
    std::vector<std::uint8_t> value;  // raw bytes
};

struct SFlrDirInfo {
    EFlrFileType fileType = EFlrFileType::File;
    std::string originalPath;
    std::uint64_t size = 0;
    std::int64_t creationTimeUtc = 0;
    std::int64_t modificationTimeUtc = 0;
    std::int64_t accessTimeUtc = 0;
    std::string owner;
};

struct SFlrFileInfo {
    EFlrFileType fileType = EFlrFileType::File;
    std::string originalPath;
    std::uint64_t size = 0;
    std::int64_t creationTimeUtc = 0;
    std::int64_t modificationTimeUtc = 0;
    std::int64_t accessTimeUtc = 0;
    std::shared_ptr<std::string> linkTargetPath;  // null: no link target
    std::string owner;
    std::string group;
    std::uint32_t permissions = 0;
    std::vector<SFlrXAttrInfo> xattrs;  // in the backup agent's order
};

struct SFlrRestoreTaskRequest {
    std::vector<std::string> sourcePaths;  // inside the mounted restore point
    std::string targetDir;                 // on the target host
    bool overwriteExisting = false;
    bool skipExisting = false;
    std::string postfixForExisting;
};

struct SFlrRestoreTaskStats {
    bool isRunning = false;
    std::int32_t percents = 0;
    std::uint64_t overallSize = 0;
    std::uint64_t processedSize = 0;
    std::uint64_t usn = 0;
};

// One item that a restore task failed to restore.
struct SFlrRestoreTaskError {
    std::string pathInsidePoint;
    std::string pathOnTargetHost;
    std::string failureReason;
};

}  // namespace agentclientlib

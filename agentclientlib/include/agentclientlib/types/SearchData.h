#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "agentclientlib/types/RestEnums.h"
#include "agentclientlib/types/Uuid.h"

namespace agentclientlib {

// What a file search looks for. An unset bound or owner (empty pointer) is no criterion.
struct SSearchRequest {
    std::shared_ptr<std::uint64_t> fileSizeMin;
    std::shared_ptr<std::uint64_t> fileSizeMax;
    std::shared_ptr<std::int64_t> modificationTimeMin;  // Unix seconds, UTC
    std::shared_ptr<std::int64_t> modificationTimeMax;  // Unix seconds, UTC
    std::shared_ptr<std::string> owner;
    std::string searchPattern;  // passed to the backup agent as it is
    std::string searchRootPath;
    bool recursive = false;
};

// A search over the file indexes of objects in backups, in the caller's order.
struct SIndexSearchRequest {
    SSearchRequest searchRequest;
    std::vector<CUuid> oibIds;
};

// One hit of a search.
struct SFileSearchResult {
    CUuid oibId;
    std::int64_t backupTimeUtc = 0;        // Unix seconds, UTC
    std::int64_t modificationTimeUtc = 0;  // Unix seconds, UTC
    EFlrFileType fileType = EFlrFileType::File;
    std::string originalPath;
    std::string owner;
    std::uint64_t size = 0;
};

}  // namespace agentclientlib

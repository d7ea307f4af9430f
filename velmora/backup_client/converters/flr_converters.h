#pragma once

// File-level restore and index search: the REST library's records to the management agent's
// messages and back. Times cross as Unix seconds on the REST side and as Timestamps on the
// message side, always through common::DateTime.

#include "agentclientlib/types/FileRestoreData.h"
#include "agentclientlib/types/SearchData.h"
#include "backup/Enums.pb.h"
#include "backup/FileInfo.pb.h"
#include "backup/RestoreTask.pb.h"
#include "backup/SearchData.pb.h"

namespace velmora::backup_client {

// The same eight file types on both sides, number for number; any other number throws
// "Unknown file format {n}" (n unsigned).
agent::DTO::FLR::FlrFileType MapFileType(agentclientlib::EFlrFileType fileType);

// The extended attributes stay behind: the message has no place for them.
agent::DTO::FLR::FlrFileInfo ConvertFlrFileInfoFromBackup(const agentclientlib::SFlrFileInfo& info);
agent::DTO::FLR::FlrShortFileInfo ConvertFlrShortFileInfoFromBackup(const agentclientlib::SFlrDirInfo& entry);
agent::DTO::FLR::FlrRestoreTaskStats ConvertFlrRestoreTaskStatsFromBackup(
    const agentclientlib::SFlrRestoreTaskStats& stats);
agent::DTO::FLR::FlrRestoreTaskError ConvertFlrRestoreTaskErrorFromBackup(
    const agentclientlib::SFlrRestoreTaskError& error);
agent::DTO::FLR::FileSearchResult ConvertFileSearchResultFromBackup(const agentclientlib::SFileSearchResult& result);

// A criterion that the message carries (proto3 presence, whatever its value) becomes a bound;
// a missing one stays an empty pointer. A request without criteria searches with the defaults.
agentclientlib::SIndexSearchRequest ConvertIndexSearchRequestToBackup(
    const agent::DTO::FLR::IndexSearchRequest& request);

}  // namespace velmora::backup_client

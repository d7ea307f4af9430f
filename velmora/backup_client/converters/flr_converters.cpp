/*
 * Converts file-level restore records (file and directory information, restore progress and
 * failures, search hits) from the REST library into the management agent's messages, and converts
 * an index search request the other way. Directory entries and full file information share their
 * leading fields through one template, FillShortInfo. Times go through ConvertTimeFromBackup
 * towards the messages and through UnixSecondsFromTimestamp towards the backup agent. File types
 * are checked by MapFileType before they are cast.
 */
#include "backup_client/converters/flr_converters.h"

#include <cstdint>
#include <memory>

#include "backup_client/converters/common_converters.h"
#include "common/error.h"
#include "project_common/backup_client_types.h"
#include "project_common/types.h"

namespace velmora::backup_client {

namespace {

namespace flr = agent::DTO::FLR;

// Gives the REST form of an optional bound: a heap-held count of Unix seconds, reached through
// common::DateTime, so a present message field becomes a non-null pointer.
std::shared_ptr<std::int64_t> UnixSecondsFromTimestamp(const google::protobuf::Timestamp& timestamp) {
    return std::make_shared<std::int64_t>(project_common::ConvertMADateTimeTo<long int>(
        project_common::ConvertMADateTimeFrom<google::protobuf::Timestamp>(timestamp)));
}

// The fields that a directory entry and the full file information share (their first ones).
template <class Message, class Record>
void FillShortInfo(Message& message, const Record& record) {
    // Works for any message and record that share these field names; MapFileType can throw here,
    // before any later field is set.
    message.set_file_type(MapFileType(record.fileType));
    message.set_original_path(record.originalPath);
    message.set_size(record.size);
    *message.mutable_creation_time_utc() = ConvertTimeFromBackup(record.creationTimeUtc);
    *message.mutable_modification_time_utc() = ConvertTimeFromBackup(record.modificationTimeUtc);
    *message.mutable_access_time_utc() = ConvertTimeFromBackup(record.accessTimeUtc);
}

}  // namespace

flr::FlrFileType MapFileType(agentclientlib::EFlrFileType fileType) {
    // The cast to unsigned turns a negative underlying value into a large number, so one
    // upper-bound test rejects both ends; for example, -1 becomes 4294967295 and throws.
    const auto number = static_cast<std::uint32_t>(fileType);
    if (number > static_cast<std::uint32_t>(flr::FlrFileType_MAX)) {
        COMMON_THROW("Unknown file format {}", number);
    }
    // Only reached for numbers 0..FlrFileType_MAX, which are taken to mean the same type on both
    // sides.
    return static_cast<flr::FlrFileType>(number);
}

flr::FlrFileInfo ConvertFlrFileInfoFromBackup(const agentclientlib::SFlrFileInfo& info) {
    flr::FlrFileInfo message;
    FillShortInfo(message, info);
    // The link target is a pointer in the record; without one, the message's optional field stays
    // unset rather than holding an empty text.
    if (info.linkTargetPath) {
        message.set_opt_link_target_path(*info.linkTargetPath);
    }
    message.set_owner(info.owner);
    message.set_group(info.group);
    message.set_permissions(info.permissions);
    return message;
}

flr::FlrShortFileInfo ConvertFlrShortFileInfoFromBackup(const agentclientlib::SFlrDirInfo& entry) {
    flr::FlrShortFileInfo message;
    FillShortInfo(message, entry);
    // A directory entry carries the owner but no group or permissions, unlike
    // ConvertFlrFileInfoFromBackup.
    message.set_owner(entry.owner);
    return message;
}

flr::FlrRestoreTaskStats ConvertFlrRestoreTaskStatsFromBackup(const agentclientlib::SFlrRestoreTaskStats& stats) {
    flr::FlrRestoreTaskStats message;
    message.set_is_running(stats.isRunning);
    message.set_percents(stats.percents);
    message.set_overall_size(stats.overallSize);
    message.set_processed_size(stats.processedSize);
    message.set_usn(stats.usn);
    return message;
}

flr::FlrRestoreTaskError ConvertFlrRestoreTaskErrorFromBackup(const agentclientlib::SFlrRestoreTaskError& error) {
    flr::FlrRestoreTaskError message;
    message.set_path_inside_point(error.pathInsidePoint);
    message.set_path_on_target_host(error.pathOnTargetHost);
    message.set_failure_reason(error.failureReason);
    return message;
}

flr::FileSearchResult ConvertFileSearchResultFromBackup(const agentclientlib::SFileSearchResult& result) {
    flr::FileSearchResult message;
    *message.mutable_oib_id() = ProtoUuidFromBackup(result.oibId);
    *message.mutable_backup_time_utc() = ConvertTimeFromBackup(result.backupTimeUtc);
    *message.mutable_modification_time_utc() = ConvertTimeFromBackup(result.modificationTimeUtc);
    // An unknown file type throws here and the whole search result is lost, not just this field.
    message.set_file_type(MapFileType(result.fileType));
    message.set_original_path(result.originalPath);
    message.set_owner(result.owner);
    message.set_size(result.size);
    return message;
}

agentclientlib::SIndexSearchRequest ConvertIndexSearchRequestToBackup(const flr::IndexSearchRequest& request) {
    // Without criteria the message's accessor gives the default request: no bounds, no owner,
    // empty texts, not recursive.
    const flr::SearchRequest& criteria = request.search_request();
    agentclientlib::SIndexSearchRequest record;
    agentclientlib::SSearchRequest& search = record.searchRequest;
    // Presence, not value, decides: a minimum of 0 that was set still becomes a non-null bound.
    if (criteria.has_opt_file_size_min()) {
        search.fileSizeMin = std::make_shared<std::uint64_t>(criteria.opt_file_size_min());
    }
    if (criteria.has_opt_file_size_max()) {
        search.fileSizeMax = std::make_shared<std::uint64_t>(criteria.opt_file_size_max());
    }
    if (criteria.has_opt_modification_time_min()) {
        search.modificationTimeMin = UnixSecondsFromTimestamp(criteria.opt_modification_time_min());
    }
    if (criteria.has_opt_modification_time_max()) {
        search.modificationTimeMax = UnixSecondsFromTimestamp(criteria.opt_modification_time_max());
    }
    if (criteria.has_opt_owner()) {
        search.owner = std::make_shared<std::string>(criteria.opt_owner());
    }
    // The pattern, the root path and the recursive flag are always copied, so an absent field
    // crosses as an empty text or false.
    search.searchPattern = criteria.search_pattern();
    search.searchRootPath = criteria.search_root_path();
    search.recursive = criteria.recursive();
    // Reserving for the full count avoids reallocation; an identifier that fails to convert throws
    // out of the loop, and no partial record is returned.
    record.oibIds.reserve(static_cast<std::size_t>(request.oib_ids_size()));
    for (const auto& oibId : request.oib_ids()) {
        record.oibIds.push_back(ConvertGuidToBackup(oibId));
    }
    return record;
}

}  // namespace velmora::backup_client

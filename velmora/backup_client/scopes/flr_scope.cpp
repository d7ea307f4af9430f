/*
 * Adapts the backup agent's file-level-restore and search REST scopes to the IFlrScope and
 * IFlrBlockReader contracts. On every call, a private lookup helper resolves the mounter, reader,
 * restore task or search handle from its GUID. The call is then forwarded to that object, and its
 * answer is converted with the FLR converters. Readers and tasks need their mounter's id as well
 * as their own, because they are looked up through the mounter. Creation calls return the new
 * object's id through IdOf, and list answers pass through ConvertAll.
 */
#include "backup_client/scopes/flr_scope.h"

#include <exception>
#include <utility>

#include "agentclientlib/scopes/fileLevelRestore/RestFileLevelRestoreScope.h"
#include "agentclientlib/scopes/search/RestSearchScope.h"
#include "backup_client/converters/common_converters.h"
#include "backup_client/converters/flr_converters.h"
#include "common/logger.h"

namespace velmora::backup_client {

namespace {

namespace flr = agent::DTO::FLR;

const common::LogCategory kFlrScopeLog("BackupClient_FlrScope");

// The identifier of what the backup agent made or found; none when nothing came back.
template <class Scope>
std::optional<common::Guid> IdOf(const std::shared_ptr<Scope>& scope) {
    // A null scope pointer gives an empty optional; otherwise the result is the object's own id,
    // converted back to the common GUID type.
    if (!scope) {
        return std::nullopt;
    }
    return GuidFromBackup(scope->GetId());
}

// Every record in the backup agent's order; one that does not convert fails the whole list.
template <class Record, class Convert>
auto ConvertAll(const std::vector<Record>& records, Convert convert) {
    // decltype does not evaluate its operand, so front() is never called and an empty input gives
    // an empty list. The element type is whatever the converter returns.
    std::vector<decltype(convert(records.front()))> messages;
    // One allocation up front; the output keeps the input's order.
    messages.reserve(records.size());
    for (const auto& record : records) {
        messages.push_back(convert(record));
    }
    return messages;
}

}  // namespace

FlrScope::FlrScope(const std::shared_ptr<agentclientlib::CRestFileLevelRestoreScope>& fileLevelRestoreScope,
                   const std::shared_ptr<agentclientlib::CRestSearchScope>& searchScope)
    : IFlrScope(kcx::types::Guid::Empty()),
      fileLevelRestoreScope_(fileLevelRestoreScope),
      searchScope_(searchScope) {}

FlrScope::~FlrScope() = default;

std::shared_ptr<agentclientlib::CRestFlrMounterScope> FlrScope::Mounter(const common::Guid& mounterId) const {
    // Every mounter, reader and task call starts here, so a mounter the agent does not know fails
    // at this lookup, before any further request.
    return fileLevelRestoreScope_->GetMounter(ConvertGuidToBackup(mounterId));
}

std::shared_ptr<agentclientlib::IRestFlrFileReaderScope> FlrScope::Reader(const common::Guid& mounterId,
                                                                          const common::Guid& readerId) const {
    // Two lookups per call: first the mounter, then the reader on it.
    return Mounter(mounterId)->GetFileReader(ConvertGuidToBackup(readerId));
}

std::shared_ptr<agentclientlib::IRestFlrRestoreTaskScope> FlrScope::Task(const common::Guid& mounterId,
                                                                         const common::Guid& taskId) const {
    return Mounter(mounterId)->GetRestoreTask(ConvertGuidToBackup(taskId));
}

// Search handles are looked up on the search scope, apart from any mounter.
std::shared_ptr<agentclientlib::IRestSearchHandleScope> FlrScope::Handle(const common::Guid& handleId) const {
    return searchScope_->GetSearchHandle(ConvertGuidToBackup(handleId));
}

std::optional<common::Guid> FlrScope::MountOib(common::Guid oibId) {
    COMMON_TRACE_SCOPE_CTX(kFlrScopeLog, "Oib id: {}", oibId.ToString());
    agentclientlib::SFlrMountOibRequest request;  // no mount directory: the backup agent chooses
    // Only the OIB id is set; every other request field keeps its default.
    request.id = ConvertGuidToBackup(oibId);
    return IdOf(fileLevelRestoreScope_->MountOib(request));
}

std::optional<common::Guid> FlrScope::FindMounter(common::Guid mounterId) {
    COMMON_LOG_INFO(kFlrScopeLog, "Mounter id: {}", mounterId.ToString());
    // The id comes from the mounter that was found; when the lookup returns none, the result is
    // empty.
    return IdOf(fileLevelRestoreScope_->FindMounter(ConvertGuidToBackup(mounterId)));
}

common::Guid FlrScope::GetOibId(common::Guid mounterId) {
    COMMON_LOG_INFO(kFlrScopeLog, "Mounter id: {}", mounterId.ToString());
    // The OIB the mounter was made from, converted back to the common GUID type.
    return GuidFromBackup(Mounter(mounterId)->GetOibId());
}

flr::FlrFileInfo FlrScope::GetFileInfo(common::Guid mounterId, const std::string& path) {
    COMMON_LOG_INFO(kFlrScopeLog, "Mounter id: {}", mounterId.ToString());
    return ConvertFlrFileInfoFromBackup(Mounter(mounterId)->GetFileInfo(path));
}

std::vector<flr::FlrShortFileInfo> FlrScope::ListDirectory(common::Guid mounterId, const std::string& path) {
    COMMON_LOG_INFO(kFlrScopeLog, "Mounter id: {}", mounterId.ToString());
    // Directory entries in the agent's order, each converted to the short file info.
    return ConvertAll(Mounter(mounterId)->ListDir(path), ConvertFlrShortFileInfoFromBackup);
}

std::optional<common::Guid> FlrScope::CreateFileReader(common::Guid mounterId, const std::string& path) {
    COMMON_LOG_INFO(kFlrScopeLog, "Mounter id: {}", mounterId.ToString());
    // Empty when no reader comes back; otherwise the new reader's id, used together with the
    // mounter id by the FileReader calls.
    return IdOf(Mounter(mounterId)->CreateFileReader(path));
}

std::optional<common::Guid> FlrScope::CreateRestoreTaskWithDefaultRequest(common::Guid mounterId,
                                                                          const std::vector<std::string>& sourcePaths,
                                                                          const std::string& targetDir,
                                                                          bool overwriteExisting,
                                                                          const std::string& postfixForExisting) {
    COMMON_LOG_INFO(kFlrScopeLog, "Mounter id: {}", mounterId.ToString());
    // The mounter is looked up once and used both to build the request and to create the task.
    const auto mounter = Mounter(mounterId);
    // The backup agent fills in its defaults; only the postfix is the caller's (an empty one
    // included), skipping existing files stays the backup agent's choice.
    auto request = mounter->CreateDefaultRestoreTaskRequest(sourcePaths, targetDir, overwriteExisting);
    // Set after the default request is built, so the caller's value replaces whatever the agent's
    // defaults held.
    request.postfixForExisting = postfixForExisting;
    return IdOf(mounter->CreateRestoreTask(request));
}

bool FlrScope::IsAlive(common::Guid mounterId) {
    try {
        COMMON_LOG_INFO(kFlrScopeLog, "Mounter id: {}", mounterId.ToString());
        // The lookup is inside the try, so an unknown mounter and an unreachable agent both end in
        // the catch.
        return Mounter(mounterId)->IsAlive();
    } catch (const std::exception&) {
        return false;
    }
}

bool FlrScope::IsReleased(common::Guid mounterId) {
    try {
        COMMON_LOG_INFO(kFlrScopeLog, "Mounter id: {}", mounterId.ToString());
        return Mounter(mounterId)->IsReleased();
    } catch (const std::exception&) {
        // The opposite default to IsAlive: a mounter that cannot be asked counts as already
        // released.
        return true;
    }
}

void FlrScope::Release(common::Guid mounterId) {
    COMMON_TRACE_SCOPE_CTX(kFlrScopeLog, "Mounter id: {}", mounterId.ToString());
    // No catch here, so an unknown mounter makes Release throw to the caller.
    Mounter(mounterId)->Release();
}

flr::FlrRestoreTaskStats FlrScope::GetRestoreTaskStats(common::Guid mounterId, common::Guid taskId, std::uint64_t usn,
                                                       std::uint32_t waitMs) {
    COMMON_LOG_INFO(kFlrScopeLog, "Mounter id: {}, restore task id {}", mounterId.ToString(), taskId.ToString());
    // usn and waitMs are passed to the task unchanged; only the answer is converted.
    return ConvertFlrRestoreTaskStatsFromBackup(Task(mounterId, taskId)->GetStats(usn, waitMs));
}

std::vector<flr::FlrRestoreTaskError> FlrScope::GetRestoreTaskErrors(common::Guid mounterId, common::Guid taskId) {
    COMMON_LOG_INFO(kFlrScopeLog, "Mounter id: {}, restore task id {}", mounterId.ToString(), taskId.ToString());
    // All errors of the task, converted in the agent's order.
    return ConvertAll(Task(mounterId, taskId)->GetErrors(), ConvertFlrRestoreTaskErrorFromBackup);
}

void FlrScope::AbortRestoreTask(common::Guid mounterId, common::Guid taskId) {
    COMMON_LOG_INFO(kFlrScopeLog, "Mounter id: {}, restore task id {}", mounterId.ToString(), taskId.ToString());
    Task(mounterId, taskId)->Abort();
}

std::vector<unsigned char> FlrScope::FileReaderRead(common::Guid mounterId, common::Guid readerId, std::uint64_t offset,
                                                    std::uint64_t size) {
    COMMON_LOG_INFO(kFlrScopeLog, "Mounter id: {}, reader id {}", mounterId.ToString(), readerId.ToString());
    // Each call returns a new vector.
    return Reader(mounterId, readerId)->Read(offset, size);
}

std::size_t FlrScope::FileReaderReadInto(common::Guid mounterId, common::Guid readerId, std::uint64_t offset,
                                         std::uint64_t size, const communication::contracts::ByteRoom& place) {
    // Recorded as the method it serves.
    COMMON_LOG_AS(kFlrScopeLog, "FileReaderRead", ::common::log_level::kInfo, "Mounter id: {}, reader id {}",
                  mounterId.ToString(), readerId.ToString());
    // Writes into the caller's place instead of allocating, and returns the count that ReadInto
    // reports.
    return Reader(mounterId, readerId)->ReadInto(offset, size, place);
}

std::uint64_t FlrScope::FileReaderGetSize(common::Guid mounterId, common::Guid readerId) {
    COMMON_LOG_INFO(kFlrScopeLog, "Mounter id: {}, reader id {}", mounterId.ToString(), readerId.ToString());
    // The size as the reader reports it, looked up through the mounter like every reader call.
    return Reader(mounterId, readerId)->GetSize();
}

bool FlrScope::FileReaderIsOpened(common::Guid mounterId, common::Guid readerId) {
    COMMON_LOG_INFO(kFlrScopeLog, "Mounter id: {}, reader id {}", mounterId.ToString(), readerId.ToString());
    return Reader(mounterId, readerId)->IsOpened();
}

void FlrScope::CloseFileReader(common::Guid mounterId, common::Guid readerId) {
    COMMON_LOG_INFO(kFlrScopeLog, "Mounter id: {}, reader id {}", mounterId.ToString(), readerId.ToString());
    Reader(mounterId, readerId)->Close();
}

std::optional<common::Guid> FlrScope::StartIndexSearch(const flr::IndexSearchRequest& request) {
    COMMON_LOG_INFO(kFlrScopeLog, "Oibs count: {}", request.oib_ids_size());
    // The request is converted to the library's form. The log records only how many OIBs it names.
    // An empty result means no handle came back.
    return IdOf(searchScope_->StartIndexSearch(ConvertIndexSearchRequestToBackup(request)));
}

std::vector<flr::FileSearchResult> FlrScope::GetNextPage(common::Guid handleId, std::uint32_t maxResultsCount) {
    COMMON_LOG_INFO(kFlrScopeLog, "Handle id: {}, maxResultsCount {}", handleId.ToString(), maxResultsCount);
    // At most maxResultsCount results, as the handle returns them, converted in order.
    return ConvertAll(Handle(handleId)->GetNextPage(maxResultsCount), ConvertFileSearchResultFromBackup);
}

bool FlrScope::SearchIsActive(common::Guid handleId) {
    COMMON_LOG_INFO(kFlrScopeLog, "Handle id: {}", handleId.ToString());
    // Uses the find lookup rather than Handle: an unknown handle gives null, and the && then
    // returns false without calling IsActive.
    const auto handle = searchScope_->FindSearchHandle(ConvertGuidToBackup(handleId));
    return handle && handle->IsActive();
}

void FlrScope::CancelSearch(common::Guid handleId) {
    COMMON_LOG_INFO(kFlrScopeLog, "Handle id: {}", handleId.ToString());
    // Handle fails for a handle the agent does not know, so cancelling such a handle throws.
    Handle(handleId)->Cancel();
}

}  // namespace velmora::backup_client

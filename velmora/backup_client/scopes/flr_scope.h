#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "communication/contracts/i_flr_scope.h"

namespace agentclientlib {
class CRestFileLevelRestoreScope;
class CRestFlrMounterScope;
class CRestSearchScope;
class IRestFlrFileReaderScope;
class IRestFlrRestoreTaskScope;
class IRestSearchHandleScope;
}  // namespace agentclientlib

namespace velmora::backup_client {

// File-level restore from a backup on the backup agent. Mounters, file readers, restore tasks
// and search handles live in the backup agent: every call names them by identifier and looks
// them up anew (the mounter first), so nothing is kept here between calls.
class FlrScope final : public communication::contracts::IFlrScope, public communication::contracts::IFlrBlockReader {
public:
    FlrScope(const std::shared_ptr<agentclientlib::CRestFileLevelRestoreScope>& fileLevelRestoreScope,
             const std::shared_ptr<agentclientlib::CRestSearchScope>& searchScope);
    ~FlrScope() override;

    std::optional<common::Guid> MountOib(common::Guid oibId) override;
    std::optional<common::Guid> FindMounter(common::Guid mounterId) override;
    common::Guid GetOibId(common::Guid mounterId) override;
    agent::DTO::FLR::FlrFileInfo GetFileInfo(common::Guid mounterId, const std::string& path) override;
    std::vector<agent::DTO::FLR::FlrShortFileInfo> ListDirectory(common::Guid mounterId,
                                                                 const std::string& path) override;
    std::optional<common::Guid> CreateFileReader(common::Guid mounterId, const std::string& path) override;
    std::optional<common::Guid> CreateRestoreTaskWithDefaultRequest(common::Guid mounterId,
                                                                    const std::vector<std::string>& sourcePaths,
                                                                    const std::string& targetDir,
                                                                    bool overwriteExisting,
                                                                    const std::string& postfixForExisting) override;
    // A mounter that cannot be asked (unknown, or the backup agent unreachable) is not alive.
    bool IsAlive(common::Guid mounterId) override;
    // A mounter that cannot be asked counts as released.
    bool IsReleased(common::Guid mounterId) override;
    void Release(common::Guid mounterId) override;
    agent::DTO::FLR::FlrRestoreTaskStats GetRestoreTaskStats(common::Guid mounterId, common::Guid taskId,
                                                             std::uint64_t usn, std::uint32_t waitMs) override;
    std::vector<agent::DTO::FLR::FlrRestoreTaskError> GetRestoreTaskErrors(common::Guid mounterId,
                                                                           common::Guid taskId) override;
    void AbortRestoreTask(common::Guid mounterId, common::Guid taskId) override;
    // The bytes exactly as the backup agent sends them, however many.
    std::vector<unsigned char> FileReaderRead(common::Guid mounterId, common::Guid readerId, std::uint64_t offset,
                                              std::uint64_t size) override;
    std::size_t FileReaderReadInto(common::Guid mounterId, common::Guid readerId, std::uint64_t offset,
                                   std::uint64_t size, const communication::contracts::ByteRoom& place) override;
    std::uint64_t FileReaderGetSize(common::Guid mounterId, common::Guid readerId) override;
    bool FileReaderIsOpened(common::Guid mounterId, common::Guid readerId) override;
    void CloseFileReader(common::Guid mounterId, common::Guid readerId) override;
    std::optional<common::Guid> StartIndexSearch(const agent::DTO::FLR::IndexSearchRequest& request) override;
    std::vector<agent::DTO::FLR::FileSearchResult> GetNextPage(common::Guid handleId,
                                                               std::uint32_t maxResultsCount) override;
    // False also for a handle that the backup agent no longer knows.
    bool SearchIsActive(common::Guid handleId) override;
    void CancelSearch(common::Guid handleId) override;

private:
    // Each fails with its own "not found" text when the backup agent does not know the object;
    // a reader or task is looked up on its mounter, which is looked up first.
    std::shared_ptr<agentclientlib::CRestFlrMounterScope> Mounter(const common::Guid& mounterId) const;
    std::shared_ptr<agentclientlib::IRestFlrFileReaderScope> Reader(const common::Guid& mounterId,
                                                                    const common::Guid& readerId) const;
    std::shared_ptr<agentclientlib::IRestFlrRestoreTaskScope> Task(const common::Guid& mounterId,
                                                                   const common::Guid& taskId) const;
    std::shared_ptr<agentclientlib::IRestSearchHandleScope> Handle(const common::Guid& handleId) const;

    const std::shared_ptr<agentclientlib::CRestFileLevelRestoreScope> fileLevelRestoreScope_;
    const std::shared_ptr<agentclientlib::CRestSearchScope> searchScope_;
};

}  // namespace velmora::backup_client

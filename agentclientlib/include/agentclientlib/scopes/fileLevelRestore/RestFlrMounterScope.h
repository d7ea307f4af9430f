#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "agentclientlib/scopes/RestScope.h"
#include "agentclientlib/scopes/fileLevelRestore/RestFlrFileReaderScope.h"
#include "agentclientlib/scopes/fileLevelRestore/RestFlrRestoreTaskScope.h"
#include "agentclientlib/types/FileRestoreData.h"

namespace agentclientlib {

// One mount of an OIB on the backup agent. A handle: every call but GetId asks the
// backup agent anew, and only status 200 succeeds (404 gives nothing only in the two
// Find calls). Paths travel as the raw bytes of the request body; a path with a NUL
// byte is refused (std::invalid_argument) before anything is sent. The readers and
// tasks it hands out carry the identifier that the backup agent's answer names.
class IRestFlrMounterScope {
public:
    virtual ~IRestFlrMounterScope() = default;

    virtual const CUuid& GetId() const = 0;
    virtual CUuid GetOibId() = 0;
    virtual std::uint64_t GetLastActivitySecs() = 0;
    virtual std::vector<SFlrFailedMountpoint> GetFailedMountpoints() = 0;
    virtual void Detach() = 0;
    // True only for the answer "true".
    virtual bool IsAlive() = 0;
    virtual bool IsReleased() = 0;
    virtual void Release() = 0;
    virtual SFlrFileInfo GetFileInfo(const std::string& path) = 0;
    virtual std::vector<SFlrDirInfo> ListDir(const std::string& path) = 0;
    virtual std::shared_ptr<IRestFlrFileReaderScope> CreateFileReader(const std::string& path) = 0;
    // Never null: std::runtime_error when the backup agent knows no such reader.
    virtual std::shared_ptr<IRestFlrFileReaderScope> GetFileReader(const CUuid& id) = 0;
    virtual std::shared_ptr<IRestFlrFileReaderScope> FindFileReader(const CUuid& id) = 0;
    // The backup agent's complete request for these paths, to change and pass to
    // CreateRestoreTask.
    virtual SFlrRestoreTaskRequest CreateDefaultRestoreTaskRequest(const std::vector<std::string>& pathsInsidePoint,
                                                                   const std::string& dirPathOnTargetHost,
                                                                   bool overwriteExisting) = 0;
    virtual std::shared_ptr<IRestFlrRestoreTaskScope> CreateRestoreTask(const SFlrRestoreTaskRequest& request) = 0;
    // Never null: std::runtime_error when the backup agent knows no such task.
    virtual std::shared_ptr<IRestFlrRestoreTaskScope> GetRestoreTask(const CUuid& id) = 0;
    virtual std::shared_ptr<IRestFlrRestoreTaskScope> FindRestoreTask(const CUuid& id) = 0;
};

class CRestFlrMounterScope : public CRestScope, public IRestFlrMounterScope {
public:
    CRestFlrMounterScope(const CUuid& id, const std::shared_ptr<internal::CRestClientData>& clientData);
    ~CRestFlrMounterScope() override;

    const CUuid& GetId() const override { return m_id; }
    CUuid GetOibId() override;
    std::uint64_t GetLastActivitySecs() override;
    std::vector<SFlrFailedMountpoint> GetFailedMountpoints() override;
    void Detach() override;
    bool IsAlive() override;
    bool IsReleased() override;
    void Release() override;
    SFlrFileInfo GetFileInfo(const std::string& path) override;
    std::vector<SFlrDirInfo> ListDir(const std::string& path) override;
    std::shared_ptr<IRestFlrFileReaderScope> CreateFileReader(const std::string& path) override;
    std::shared_ptr<IRestFlrFileReaderScope> GetFileReader(const CUuid& id) override;
    std::shared_ptr<IRestFlrFileReaderScope> FindFileReader(const CUuid& id) override;
    SFlrRestoreTaskRequest CreateDefaultRestoreTaskRequest(const std::vector<std::string>& pathsInsidePoint,
                                                           const std::string& dirPathOnTargetHost,
                                                           bool overwriteExisting) override;
    std::shared_ptr<IRestFlrRestoreTaskScope> CreateRestoreTask(const SFlrRestoreTaskRequest& request) override;
    std::shared_ptr<IRestFlrRestoreTaskScope> GetRestoreTask(const CUuid& id) override;
    std::shared_ptr<IRestFlrRestoreTaskScope> FindRestoreTask(const CUuid& id) override;

private:
    CUuid m_id;
};

}  // namespace agentclientlib

#pragma once

#include <memory>
#include <string>
#include <vector>

#include "agentclientlib/scopes/RestScope.h"
#include "agentclientlib/scopes/backupJob/fileLevel/RestFileLevelBackupJobScope.h"
#include "agentclientlib/scopes/backupJob/scheduleHelper/RestScheduleHelperScope.h"
#include "agentclientlib/scopes/backupJob/volumeLevel/RestVolumeLevelBackupJobScope.h"
#include "agentclientlib/types/BackupJobInfo.h"
#include "agentclientlib/types/BackupJobScheduleInfo.h"
#include "agentclientlib/types/Uuid.h"

namespace agentclientlib {

// Backup jobs of every kind: the job list and lookups, start and delete, the job's user
// data, schedule, GFS and health-check settings, name validation; and the kind-specific
// scopes, built with it and handed out by the getters (the same object every time).
class CRestBackupJobScope : public CRestScope {
public:
    explicit CRestBackupJobScope(std::shared_ptr<internal::CRestClientData> clientData);
    ~CRestBackupJobScope() override;

    std::shared_ptr<CRestFileLevelBackupJobScope> GetFileLevelScope() const { return m_fileLevelScope; }
    std::shared_ptr<CRestVolumeLevelBackupJobScope> GetVolumeLevelScope() const { return m_volumeLevelScope; }
    std::shared_ptr<CRestScheduleHelperScope> GetScheduleHelperScope() const { return m_scheduleHelperScope; }

    // Whatever the backup agent made of the start comes back in the result; only a failed
    // answer throws.
    std::shared_ptr<SBackupJobStartResult> Start(const CUuid& id, const SBackupJobStartOptions& options);
    void Delete(const CUuid& id, bool flag);
    // The user data travels as raw text; a text with a NUL character is refused.
    void SetUserData(const CUuid& id, const std::string& userData);
    std::string GetUserData(const CUuid& id);
    // Empty when the backup agent does not know the job.
    std::shared_ptr<SBackupJobShortInfo> Find(const CUuid& id);
    // Never empty.
    std::shared_ptr<SBackupJobShortInfo> Get(const CUuid& id);
    // A null list element stays in its place as an empty pointer.
    std::vector<std::shared_ptr<SBackupJobShortInfo>> FindAll(EFindAllSort sort, bool reverse);
    // Asks with HEAD, whose answer has no body to read the flag from: fails with
    // dto::ParsingError on any 200 answer (kept for the interface; nothing calls it).
    bool HasJobs();
    std::shared_ptr<CUuid> FindIdByName(const std::string& name);
    CUuid GetIdByName(const std::string& name);
    // False with the backup agent's reason in `message` when it refuses the name (406).
    bool ValidateName(const std::string& name, std::string& message);
    std::shared_ptr<SScheduleInfo> GetJobSchedule(const CUuid& id);
    std::shared_ptr<SScheduleInfo> UpdateJobSchedule(const CUuid& id, const SScheduleInfo& schedule);
    std::shared_ptr<SGfsConfig> GetGfsConfig(const CUuid& id);
    std::shared_ptr<SGfsConfig> UpdateGfsConfig(const CUuid& id, const SGfsConfig& settings);
    std::vector<std::shared_ptr<SBackupJobValidationResult>> ValidateGfsConfig(const CUuid& id,
                                                                               const SGfsConfig& settings);
    std::shared_ptr<SHealthCheckInfo> GetHealthCheckConfig(const CUuid& id);
    std::shared_ptr<SHealthCheckInfo> UpdateHealthCheckConfig(const CUuid& id, const SHealthCheckInfo& settings);

private:
    // Released in reverse order: sub-scopes first, then the request helper.
    std::shared_ptr<CRestFileLevelBackupJobScope> m_fileLevelScope;
    std::shared_ptr<CRestVolumeLevelBackupJobScope> m_volumeLevelScope;
    std::shared_ptr<CRestScheduleHelperScope> m_scheduleHelperScope;
};

}  // namespace agentclientlib

#pragma once

#include <memory>

#include "agentclientlib/scopes/RestScope.h"
#include "agentclientlib/scopes/enums/aapProcessingType/RestAapProcessingTypeScope.h"
#include "agentclientlib/scopes/enums/archivedLogsTruncationMode/RestArchivedLogsTruncationModeScope.h"
#include "agentclientlib/scopes/enums/backupJobMode/RestBackupJobModeScope.h"
#include "agentclientlib/scopes/enums/dayOfWeek/RestDayOfWeekScope.h"
#include "agentclientlib/scopes/enums/dbBackupEncryptionState/RestDbBackupEncryptionStateScope.h"
#include "agentclientlib/scopes/enums/dbSortType/RestDbSortTypeScope.h"
#include "agentclientlib/scopes/enums/flrFileType/RestFlrFileTypeScope.h"
#include "agentclientlib/scopes/enums/gfsFlagType/RestGfsFlagTypeScope.h"
#include "agentclientlib/scopes/enums/healthCheckType/RestHealthCheckTypeScope.h"
#include "agentclientlib/scopes/enums/indexingType/RestIndexingTypeScope.h"
#include "agentclientlib/scopes/enums/jobCompressionLevel/RestJobCompressionLevelScope.h"
#include "agentclientlib/scopes/enums/jobSessionLogSeverity/RestJobSessionLogSeverityScope.h"
#include "agentclientlib/scopes/enums/jobSessionState/RestJobSessionStateScope.h"
#include "agentclientlib/scopes/enums/jobSessionType/RestJobSessionTypeScope.h"
#include "agentclientlib/scopes/enums/kbBlockSize/RestKbBlockSizeScope.h"
#include "agentclientlib/scopes/enums/month/RestMonthScope.h"
#include "agentclientlib/scopes/enums/mySQLAuthType/RestMySQLAuthTypeScope.h"
#include "agentclientlib/scopes/enums/networkShareType/RestNetworkShareTypeScope.h"
#include "agentclientlib/scopes/enums/objectStorageType/RestObjectStorageTypeScope.h"
#include "agentclientlib/scopes/enums/oibAlgorithm/RestOibAlgorithmScope.h"
#include "agentclientlib/scopes/enums/ownershipMode/RestOwnershipModeScope.h"
#include "agentclientlib/scopes/enums/ownershipType/RestOwnershipTypeScope.h"
#include "agentclientlib/scopes/enums/postgreSQLAuthType/RestPostgreSQLAuthTypeScope.h"
#include "agentclientlib/scopes/enums/repositoryType/RestRepositoryTypeScope.h"
#include "agentclientlib/scopes/enums/scheduleType/RestScheduleTypeScope.h"
#include "agentclientlib/scopes/enums/sennightOfMonth/RestSennightOfMonthScope.h"
#include "agentclientlib/scopes/enums/snapshotMode/RestSnapshotModeScope.h"
#include "agentclientlib/scopes/enums/startJobResult/RestStartJobResultScope.h"
#include "agentclientlib/scopes/enums/userProfileElement/RestUserProfileElementScope.h"
#include "agentclientlib/scopes/enums/volumeBackupObjectType/RestVolumeBackupObjectTypeScope.h"
#include "agentclientlib/scopes/enums/weekDayNumber/RestWeekDayNumberScope.h"

// Every enum scope, in the order the holder builds them (and releases them backwards):
// X(Name) for the scope CRest<Name>Scope and its getter Get<Name>Scope.
#define AGENTCLIENTLIB_ENUM_SCOPES(X)   \
    X(AapProcessingType)          \
    X(ArchivedLogsTruncationMode) \
    X(BackupJobMode)              \
    X(DayOfWeek)                  \
    X(Month)                      \
    X(SennightOfMonth)            \
    X(DbBackupEncryptionState)    \
    X(DbSortType)                 \
    X(IndexingType)               \
    X(JobCompressionLevel)        \
    X(JobSessionLogSeverity)      \
    X(JobSessionState)            \
    X(JobSessionType)             \
    X(KbBlockSize)                \
    X(MySQLAuthType)              \
    X(NetworkShareType)           \
    X(OibAlgorithm)               \
    X(OwnershipMode)              \
    X(OwnershipType)              \
    X(PostgreSQLAuthType)         \
    X(RepositoryType)             \
    X(ScheduleType)               \
    X(SnapshotMode)               \
    X(UserProfileElement)         \
    X(WeekDayNumber)              \
    X(FlrFileType)                \
    X(StartJobResult)             \
    X(ObjectStorageType)          \
    X(GfsFlagType)                \
    X(HealthCheckType)            \
    X(VolumeBackupObjectType)

namespace agentclientlib {

// Holds one of every enum scope, all on the client state it was built with. Read-only
// after construction: the getters may be called from any thread, and a scope taken from
// one stays usable after the holder is gone.
class CRestEnumsScope : public CRestScope {
public:
    explicit CRestEnumsScope(const std::shared_ptr<internal::CRestClientData>& clientData);
    ~CRestEnumsScope() override;

#define AGENTCLIENTLIB_ENUMS_SCOPE_GETTER_(Name) \
    std::shared_ptr<CRest##Name##Scope> Get##Name##Scope() const { return m_##Name; }
    AGENTCLIENTLIB_ENUM_SCOPES(AGENTCLIENTLIB_ENUMS_SCOPE_GETTER_)
#undef AGENTCLIENTLIB_ENUMS_SCOPE_GETTER_

private:
#define AGENTCLIENTLIB_ENUMS_SCOPE_FIELD_(Name) const std::shared_ptr<CRest##Name##Scope> m_##Name;
    AGENTCLIENTLIB_ENUM_SCOPES(AGENTCLIENTLIB_ENUMS_SCOPE_FIELD_)
#undef AGENTCLIENTLIB_ENUMS_SCOPE_FIELD_
};

}  // namespace agentclientlib

#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "backup/agent/AgentBackupJobSession.pb.h"
#include "backup/common/RestoreSession.pb.h"
#include "common/types/date_time.h"
#include "common/types/guid.h"
#include "communication/contracts/contract_methods.h"

// name, result, (arguments)
#define VELMORA_IJOBSESSIONSCOPE_METHODS(METHOD)                                                                       \
    METHOD(Find, std::optional<::common::Guid>, (::common::Guid /*sessionId*/))                                        \
    METHOD(FindLastByJobId, std::optional<::common::Guid>, (::common::Guid /*jobId*/))                                 \
    METHOD(FindLastByPointId, std::optional<::common::Guid>, (::common::Guid /*restorePointId*/))                      \
    METHOD(FindNByJobId, std::vector<::common::Guid>,                                                                  \
           (::common::Guid /*jobId*/, std::uint64_t /*usn*/, std::uint64_t /*limit*/))                                 \
    METHOD(FindNFromTime, std::vector<::common::Guid>, (const ::common::DateTime& /*start*/, std::uint64_t /*limit*/)) \
    METHOD(GetInfo, ::agent::DTO::Backup::BackupJobSessionInfo, (::common::Guid /*sessionId*/))                        \
    METHOD(GetRestoreSessions, std::vector<::agent::DTO::Backup::RestoreSession>, (std::int64_t /*usn*/))              \
    METHOD(Stop, bool, (::common::Guid /*sessionId*/, const std::string& /*message*/))

namespace velmora::communication::contracts {

// Job sessions: find them, read them, list restore sessions, stop a session.
VELMORA_CONTRACT_INTERFACE(IJobSessionScope, VELMORA_IJOBSESSIONSCOPE_METHODS)

}  // namespace velmora::communication::contracts

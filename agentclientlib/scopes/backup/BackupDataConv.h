#pragma once

#include <memory>

#include "agentclientlib/types/BackupData.h"
#include "scopes/backup/BackupDtos.h"

namespace agentclientlib::internal {

// Backups between their wire object and record; null maps to empty both ways. Reading
// fails on the first member the record cannot do without: a null time or version
// ("Can't get value from nullptr pointer"), or an encryption state or identifier that
// does not convert (their converters' errors, with trace lines).
class CBackupDataConv {
public:
    static std::shared_ptr<SBackupData> FromDto(const dto::Object<dto::CBackupDto>& dto);
    static dto::Object<dto::CBackupDto> ToDto(const std::shared_ptr<SBackupData>& data);
};

}  // namespace agentclientlib::internal

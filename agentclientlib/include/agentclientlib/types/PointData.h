#pragma once

#include <cstdint>
#include <memory>

#include "agentclientlib/detail/EnumTable.h"
#include "agentclientlib/types/Uuid.h"

// The restore point enums are rows of the enum table: the public enums here, the wire enums in
// scopes/point/PointDtos.h; their conversions belong to CPointDataConv.

namespace agentclientlib {

// Full is 0 and Incremental 2: callers map the numbers.
AGENTCLIENTLIB_ENUM_ROW_PointAlgorithm(AGENTCLIENTLIB_PUBLIC_ENUM)
    AGENTCLIENTLIB_ENUM_ROW_PointType(AGENTCLIENTLIB_PUBLIC_ENUM)

    // One restorable state of a backup.
    struct SPointData {
    CUuid id;
    CUuid backupId;
    CUuid groupId;
    std::int64_t creationTimeUtc = 0;
    std::int64_t no = 0;
    EPointType type = EPointType::Basic;
    std::shared_ptr<CUuid> prevPointId;  // null: none
    EPointAlgorithm algorithm = EPointAlgorithm::Full;
    bool isLongTermArchived = false;
};

}  // namespace agentclientlib

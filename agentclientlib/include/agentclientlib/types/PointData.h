#pragma once

#include <cstdint>
#include <memory>

#include "agentclientlib/internal/EnumTable.h"
#include "agentclientlib/types/Uuid.h"

// The restore point enums in the enum table's row format: the public enum here, the wire
// enum in scopes/point/internal/PointDtos.h. Their conversions belong to CPointDataConv.
// clang-format off
#define AGENTCLIENTLIB_ENUM_ROW_PointAlgorithm(X) \
    X(PointAlgorithm, PointAlgorithm, I32, PLAIN, FAILS, WITH_NUMBER, \
      "point algorithm type", "point algorithm type", \
      (Full, 0), (Incremental, 2), (_number, 3, WIRE_ONLY))
#define AGENTCLIENTLIB_ENUM_ROW_PointType(X) \
    X(PointType, PointType, I32, PLAIN, FAILS, WITH_NUMBER, \
      "point type", "point type", \
      (Basic, 0), (Normal, 1), (_number, 2, WIRE_ONLY))
// clang-format on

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

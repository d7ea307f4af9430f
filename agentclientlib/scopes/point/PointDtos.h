/*
 * Declares the wire point: the point enums from the shared table and the CPointDto struct that the
 * point answers carry.
 */
#pragma once

#include "agentclientlib/types/PointData.h"
#include "internal/dto/CommonDtos.h"

namespace agentclientlib::internal::dto {

// These are the same rows that PointDataConv.cpp turns into conversion rules, so the wire enums
// follow that table.
AGENTCLIENTLIB_ENUM_ROW_PointAlgorithm(AGENTCLIENTLIB_WIRE_ENUM_ROW)
    AGENTCLIENTLIB_ENUM_ROW_PointType(AGENTCLIENTLIB_WIRE_ENUM_ROW)

    // One restore point in the answers of "/point", "/point/prev", "/point/next" and "/points".
    struct CPointDto {
    Object<CUuidDto> id;
    Object<CUuidDto> backupId;
    Object<CUuidDto> groupId;
    Int64 creationTimeUtc;
    Int64 no;
    Enum<EPointTypeDto> type = EPointTypeDto::Basic;
    Object<CUuidDto> prevPointId;
    Enum<EPointAlgorithmDto> algorithm = EPointAlgorithmDto::Full;
    Boolean isLongTermArchived;
    AGENTCLIENTLIB_DTO(CPointDto, id, backupId, groupId, creationTimeUtc, no, type, prevPointId, algorithm,
                       isLongTermArchived)
};

}  // namespace agentclientlib::internal::dto

#pragma once

#include <memory>

#include "agentclientlib/types/PointData.h"
#include "scopes/point/PointDtos.h"

namespace agentclientlib::internal {

// Null maps to null. The enum conversions accept Basic/Normal and Full/Incremental only
// and fail with exc::CRestApiException (the reason and two trace lines); FromDto converts
// the type before the algorithm.
class CPointDataConv {
public:
    static std::shared_ptr<SPointData> FromDto(const dto::Object<dto::CPointDto>& dto);
    static dto::Object<dto::CPointDto> ToDto(const std::shared_ptr<SPointData>& data);

    static EPointAlgorithm FromDtoAlgorithmType(const dto::Enum<dto::EPointAlgorithmDto>& value);
    static EPointType FromDtoPointType(const dto::Enum<dto::EPointTypeDto>& value);
    static dto::Enum<dto::EPointAlgorithmDto> ToDtoAlgorithmType(const EPointAlgorithm& value);
    static dto::Enum<dto::EPointTypeDto> ToDtoPointType(const EPointType& value);
};

}  // namespace agentclientlib::internal

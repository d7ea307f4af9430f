#pragma once

#include <memory>
#include <string>

#include "agentclientlib/types/JobSessionData.h"
#include "scopes/jobSession/JobSessionDtos.h"

namespace agentclientlib::internal {

// Job sessions between their wire objects and records. A FromDto that returns a pointer
// gives an empty one for a null object; one that returns a value (the nested records,
// a queue entry) fails for it with "DTO shouldn't be null". Reading stops at the first
// member the record cannot do without: a null required number ("Can't get value from
// nullptr pointer"), text ("Can't get value from null-pointer to DTO String.") or flag
// ("Can't get value from null-pointer to DTO Boolean."), or an enum or identifier that
// does not convert (their converters' errors).
class CJobSessionDataConv {
public:
    static std::shared_ptr<SJobSessionData> FromDto(const dto::Object<dto::CJobSessionDto>& dto);
    static std::shared_ptr<SJobSessionLogMsgData> FromDto(const dto::Object<dto::CJobSessionLogMsgDto>& dto);
    static std::shared_ptr<SJobSessionProgressDetailsData> FromDto(
        const dto::Object<dto::CJobSessionProgressDetailsDto>& dto);
    static std::shared_ptr<SJobSessionMountDetailsData> FromDto(
        const dto::Object<dto::CJobSessionMountDetailsDto>& dto);
    static std::shared_ptr<SJobSessionDetailsData> FromDto(const dto::Object<dto::CJobSessionDetailsDto>& dto);
    static SJobSessionOperationInfoData FromDto(const dto::Object<dto::CJobSessionOperationInfoDto>& dto);
    static SJobSessionRetriesInfoData FromDto(const dto::Object<dto::CJobSessionRetriesInfoDto>& dto);
    static SJobSessionInQueueInfoData FromDto(const dto::Object<dto::CJobSessionInQueueInfoDto>& dto);

    // An empty pointer gives a null object; otherwise every field is set ("repoSizeInfo"
    // is null for an empty size).
    static dto::Object<dto::CJobSessionDto> ToDto(const std::shared_ptr<SJobSessionData>& data);
    static dto::Object<dto::CJobSessionLogMsgDto> ToDto(const std::shared_ptr<SJobSessionLogMsgData>& data);
    static dto::Object<dto::CJobSessionProgressDetailsDto> ToDto(
        const std::shared_ptr<SJobSessionProgressDetailsData>& data);
    static dto::Object<dto::CJobSessionMountDetailsDto> ToDto(const std::shared_ptr<SJobSessionMountDetailsData>& data);
    static dto::Object<dto::CJobSessionDetailsDto> ToDto(const std::shared_ptr<SJobSessionDetailsData>& data);
    static dto::Object<dto::CJobSessionOperationInfoDto> ToDto(const SJobSessionOperationInfoData& data);
    static dto::Object<dto::CJobSessionRetriesInfoDto> ToDto(const SJobSessionRetriesInfoData& data);

    // The body of a stop request; a text with a NUL byte is refused (std::invalid_argument).
    static dto::Object<dto::CJobSessionStopDto> ToStopDto(bool force, const std::string& reason);
};

}  // namespace agentclientlib::internal

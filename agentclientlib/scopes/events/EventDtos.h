#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "agentclientlib/scopes/events/RestEvent.h"
#include "internal/dto/DtoMapping.h"

namespace agentclientlib::internal::dto {

AGENTCLIENTLIB_WIRE_ENUM(EEventSubscriberCmdTypeDto, std::int32_t, (SubscribeAll, 0), (UnsubscribeAll, 1),
                         (SubscribeConcrete, 2), (UnsubscribeConcrete, 3), (_number, 4))

struct CEventSubscriberCmdDto {
    Enum<EEventSubscriberCmdTypeDto> type = EEventSubscriberCmdTypeDto::_number;
    // JSON text of the command's parameters, or null.
    String paramsPayloadStr;
    AGENTCLIENTLIB_DTO(CEventSubscriberCmdDto, type, paramsPayloadStr)
};

// The token travels inside every command: the websocket itself is opened without one.
struct CEventSubscriberAuthorizedCmdDto {
    String authToken = std::string();
    Object<CEventSubscriberCmdDto> cmdPayload;
    AGENTCLIENTLIB_DTO(CEventSubscriberAuthorizedCmdDto, authToken, cmdPayload)
};

struct CEventDto {
    String type;
    UnorderedFields<String> extraData;
    AGENTCLIENTLIB_DTO(CEventDto, type, extraData)
};

}  // namespace agentclientlib::internal::dto

namespace agentclientlib::internal {

class CEventDataConv {
public:
    static std::shared_ptr<SEventData> FromDto(const dto::Object<dto::CEventDto>& dto);
};

}  // namespace agentclientlib::internal

#include "agentclientlib/scopes/enums/EnumScopes.h"

#include "scopes/enums/EnumDataConvs.h"
#include "scopes/enums/EnumScopeEngine.h"

namespace agentclientlib {

namespace {

// The unknown schedule type has no wire member of its own: it travels as "_number",
// both ways.
struct SScheduleTypeScopeConv {
    static internal::dto::Enum<internal::dto::EScheduleTypeDto> ToDto(EScheduleType value) {
        return internal::CScheduleTypeDataConv::ToDtoWithUnknownValue(value);
    }
    static EScheduleType FromDto(const internal::dto::Enum<internal::dto::EScheduleTypeDto>& wire) {
        return internal::CScheduleTypeDataConv::FromDtoWithUnknownValue(wire);
    }
};

}  // namespace

AGENTCLIENTLIB_DEFINE_ENUM_SCOPE(CRestScheduleTypeScope, SScheduleTypeScopeConv,
                                 AGENTCLIENTLIB_ENUM_SCOPE_CALLS_ScheduleType)

}  // namespace agentclientlib

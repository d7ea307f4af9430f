/*
 * Wire form of one endpoint: an address text and an Int32 port.
 */
#pragma once

#include "internal/dto/DtoMapping.h"

namespace agentclientlib::internal::dto {

// One endpoint: {"address":"host","port":10006}.
struct CNetworkConnectionInfoDto {
    String address;
    Int32 port;
    AGENTCLIENTLIB_DTO(CNetworkConnectionInfoDto, address, port)
};

}  // namespace agentclientlib::internal::dto

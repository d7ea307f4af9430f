#pragma once

#include <memory>
#include <vector>

#include "agentclientlib/types/NetworkConnectionInfo.h"
#include "scopes/backupServer/NetworkConnectionInfoDto.h"

namespace agentclientlib::internal {

// Endpoints between the record and the wire. A single endpoint is required (FromDto
// refuses a null object); an element of a list may be missing (FromDtoItem/ToDtoItem
// keep it as an empty pointer or a JSON null). A null port always fails.
class CNetworkConnectionInfoDataConv {
public:
    using ItemList = std::vector<std::shared_ptr<SNetworkConnectionInfo>>;

    static SNetworkConnectionInfo FromDto(const dto::Object<dto::CNetworkConnectionInfoDto>& dto);
    static std::shared_ptr<SNetworkConnectionInfo> FromDtoItem(const dto::Object<dto::CNetworkConnectionInfoDto>& dto);
    static dto::Object<dto::CNetworkConnectionInfoDto> ToDto(const SNetworkConnectionInfo& info);
    static dto::Object<dto::CNetworkConnectionInfoDto> ToDtoItem(const std::shared_ptr<SNetworkConnectionInfo>& info);

    // Lists, element by element: a null list reads as an empty vector, a null element
    // stays in place as an empty pointer (and back as a JSON null element); an empty
    // vector is written as an empty list, never null.
    static ItemList FromDtoList(const dto::Vector<dto::Object<dto::CNetworkConnectionInfoDto>>& list);
    static dto::Vector<dto::Object<dto::CNetworkConnectionInfoDto>> ToDtoList(const ItemList& infos);
};

}  // namespace agentclientlib::internal

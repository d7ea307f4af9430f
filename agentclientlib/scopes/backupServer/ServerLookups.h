#pragma once

// Shapes shared by the backup-server and Nimbrel scopes (included from their units only:
// it brings in the request helper).

#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "agentclientlib/types/Uuid.h"
#include "http/RestApiClient.h"
#include "internal/CommonDataConv.h"
#include "internal/DataConvHelpers.h"
#include "scopes/backupRepository/BackupRepositoryDataConv.h"

namespace agentclientlib::internal {

// A found answer converted; nothing found gives the converter's empty result.
template <class W, class Convert>
auto ConvertFound(const std::optional<W>& found, Convert&& convert) -> decltype(convert(std::declval<const W&>())) {
    if (!found) return nullptr;
    return convert(*found);
}

// A lookup of one thing: its 200 answer read as W and converted; 404 gives the empty
// result without reading the body.
template <class W, class Convert>
auto FindOne(const CRestApiClient& api, std::string_view method, const CRestTarget& target, Convert&& convert) {
    return ConvertFound(api.CallReadOrNotFound<W>(method, target), std::forward<Convert>(convert));
}

// The same, for a lookup that sends what it looks for.
template <class W, class Convert>
auto FindOne(const CRestApiClient& api, std::string_view method, const CRestTarget& target, Convert&& convert,
             SRequestBody body) {
    return ConvertFound(api.CallReadOrNotFound<W>(method, target, std::move(body)), std::forward<Convert>(convert));
}

// GET ".../{name}/id": the identifier, or an empty pointer on 404.
inline std::shared_ptr<CUuid> FindIdAt(const CRestApiClient& api, const CRestTarget& target) {
    return FindOne<dto::Object<dto::CUuidDto>>(api, "GET", target, [](const dto::Object<dto::CUuidDto>& id) {
        return std::make_shared<CUuid>(CCommonDataConv::FromDto(id));
    });
}

// POST ".../resync": the server's repositories as the agent lists them afterwards; a
// null element stays an empty pointer.
inline std::vector<std::shared_ptr<SBackupRepositoryData>> Resync(const CRestApiClient& api,
                                                                  const CRestTarget& target) {
    return FromDtoList(api.CallRead<dto::Vector<dto::Object<dto::CBackupRepositoryDto>>>("POST", target),
                       &CBackupRepositoryDataConv::FromDto);
}

}  // namespace agentclientlib::internal

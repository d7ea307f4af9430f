#pragma once

#include <string>

#include "agentclientlib/types/Uuid.h"

namespace agentclientlib::testing {

// The places that restore point and OIB lookups can name.
inline const CUuid kRepoId("{bbbbbbbb-1111-4222-8333-555555555555}");
inline const CUuid kBackupServerId("{dddddddd-1111-4222-8333-777777777777}");
inline const CUuid kNimbrelId("{eeeeeeee-1111-4222-8333-888888888888}");

// An identifier as paths and queries carry it.
inline std::string Bare(const CUuid& id) { return id.ToStrNoBraces(); }

}  // namespace agentclientlib::testing

#pragma once

#include <string>
#include <utility>

#include "agentclientlib/types/Uuid.h"
#include "http/RestApiClient.h"
#include "internal/DataConvHelpers.h"

namespace agentclientlib::internal {

// Where a restore point or an OIB is looked up: on the backup agent itself, or in a
// repository, on a backup server or at a Nimbrel target. The place goes first in the
// query and names itself in the texts of failures and warnings.
class CStoragePlace {
public:
    static CStoragePlace Agent() { return CStoragePlace(EKind::Agent, CUuid()); }
    static CStoragePlace Repo(const CUuid& id) { return CStoragePlace(EKind::Repo, id); }
    static CStoragePlace BackupServer(const CUuid& id) { return CStoragePlace(EKind::BackupServer, id); }
    static CStoragePlace Nimbrel(const CUuid& id) { return CStoragePlace(EKind::Nimbrel, id); }

    // The target with "repo-id", "backup-server-id" or "nimbrel-id" added (nothing for
    // the agent itself), the identifier without braces.
    CRestTarget AddTo(CRestTarget target) const {
        switch (m_kind) {
            case EKind::Agent:
                break;
            case EKind::Repo:
                target.Query("repo-id", m_id.ToStrNoBraces());
                break;
            case EKind::BackupServer:
                target.Query("backup-server-id", m_id.ToStrNoBraces());
                break;
            case EKind::Nimbrel:
                target.Query("nimbrel-id", m_id.ToStrNoBraces());
                break;
        }
        return target;
    }

    // "" for the agent itself, else "] from repository id #[{...}" and the like.
    std::string Text() const {
        switch (m_kind) {
            case EKind::Agent:
                return std::string();
            case EKind::Repo:
                return "] from repository id #[" + m_id.ToStr();
            case EKind::BackupServer:
                return "] from backup server id #[" + m_id.ToStr();
            case EKind::Nimbrel:
                return "] from nimbrel id #[" + m_id.ToStr();
        }
        return std::string();
    }

private:
    enum class EKind { Agent, Repo, BackupServer, Nimbrel };
    CStoragePlace(EKind kind, const CUuid& id) : m_kind(kind), m_id(id) {}

    EKind m_kind;
    CUuid m_id;
};

// prefix + the identifier in braces + the place's text + "]."
inline std::string MissingAtText(const char* prefix, const CUuid& id, const CStoragePlace& place) {
    return prefix + id.ToStr() + place.Text() + "].";
}

// A Get twin of a lookup at a place: what its Find gave, unless that is empty; then
// std::runtime_error with the MissingAtText text.
template <class P>
P FoundAt(P found, const char* prefix, const CUuid& id, const CStoragePlace& place) {
    return FoundOrThrow(std::move(found), [&] { return MissingAtText(prefix, id, place); });
}

}  // namespace agentclientlib::internal

#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "agentclientlib/scopes/RestScope.h"
#include "agentclientlib/types/FileRestoreData.h"

namespace agentclientlib {

// A restore task that copies files from a mount to the host. Every call but the two
// identifiers asks the backup agent; only status 200 succeeds.
class IRestFlrRestoreTaskScope {
public:
    virtual ~IRestFlrRestoreTaskScope() = default;

    virtual const CUuid& GetId() const = 0;
    virtual const CUuid& GetMounterId() const = 0;
    virtual SFlrRestoreTaskStats GetStats(std::uint64_t usn, std::uint32_t waitMs) = 0;
    // The items the task failed to restore, in the backup agent's order.
    virtual std::vector<SFlrRestoreTaskError> GetErrors() = 0;
    virtual void Abort() = 0;
};

class CRestFlrRestoreTaskScope : public CRestScope, public IRestFlrRestoreTaskScope {
public:
    CRestFlrRestoreTaskScope(const CUuid& id, const CUuid& mounterId,
                             const std::shared_ptr<internal::CRestClientData>& clientData);
    ~CRestFlrRestoreTaskScope() override;

    const CUuid& GetId() const override { return m_id; }
    const CUuid& GetMounterId() const override { return m_mounterId; }
    SFlrRestoreTaskStats GetStats(std::uint64_t usn, std::uint32_t waitMs) override;
    std::vector<SFlrRestoreTaskError> GetErrors() override;
    void Abort() override;

private:
    CUuid m_id;
    CUuid m_mounterId;
};

}  // namespace agentclientlib

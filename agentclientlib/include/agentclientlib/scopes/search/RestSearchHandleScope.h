#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "agentclientlib/scopes/RestScope.h"
#include "agentclientlib/types/SearchData.h"
#include "agentclientlib/types/Uuid.h"

namespace agentclientlib {

// One running search on the backup agent, addressed by its identifier only: paging,
// activity and lifetime are the backup agent's. Releasing a handle sends nothing.
class IRestSearchHandleScope {
public:
    virtual ~IRestSearchHandleScope();

    // No request.
    virtual const CUuid& GetId() const = 0;
    // Up to `count` further hits; what an empty page means is the caller's to decide.
    virtual std::vector<SFileSearchResult> GetNextPage(std::uint32_t count) = 0;
    virtual bool IsActive() = 0;
    virtual void Cancel() = 0;
};

class CRestSearchHandleScope : public CRestScope, public IRestSearchHandleScope {
public:
    CRestSearchHandleScope(const CUuid& id, std::shared_ptr<internal::CRestClientData> clientData);
    ~CRestSearchHandleScope() override;

    const CUuid& GetId() const override { return m_id; }
    std::vector<SFileSearchResult> GetNextPage(std::uint32_t count) override;
    bool IsActive() override;
    void Cancel() override;

private:
    const CUuid m_id;
};

}  // namespace agentclientlib

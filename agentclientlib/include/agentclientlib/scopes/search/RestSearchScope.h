#pragma once

#include <memory>

#include "agentclientlib/scopes/RestScope.h"
#include "agentclientlib/scopes/search/RestSearchHandleScope.h"
#include "agentclientlib/types/SearchData.h"

namespace agentclientlib {

// Starts file searches on the backup agent and finds running ones. Every handle it
// returns is a new object built from the identifier that the backup agent answered.
class CRestSearchScope : public CRestScope {
public:
    explicit CRestSearchScope(std::shared_ptr<internal::CRestClientData> clientData);
    ~CRestSearchScope() override;

    std::shared_ptr<IRestSearchHandleScope> StartIndexSearch(const SIndexSearchRequest& request);
    std::shared_ptr<IRestSearchHandleScope> StartLocalSearch(const SSearchRequest& request);
    // Empty when the backup agent does not know the identifier.
    std::shared_ptr<IRestSearchHandleScope> FindSearchHandle(const CUuid& id);
    // As FindSearchHandle; an unknown identifier is a std::runtime_error.
    std::shared_ptr<IRestSearchHandleScope> GetSearchHandle(const CUuid& id);

private:
    std::shared_ptr<IRestSearchHandleScope> MakeHandle(const std::string& idText) const;
};

}  // namespace agentclientlib

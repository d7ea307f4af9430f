#pragma once

#include <memory>
#include <string>

#include "agentclientlib/scopes/RestScope.h"
#include "agentclientlib/types/ProductInfoData.h"

namespace agentclientlib {

// The installed product: identity and capabilities, release name, job scheduling and
// log collection. Each operation is one request; only status 200 succeeds.
class CRestProductScope : public CRestScope {
public:
    explicit CRestProductScope(const std::shared_ptr<internal::CRestClientData>& clientData);
    ~CRestProductScope() override;

    void GrabLogs(const SGrabLogsParams& params);
    void SetSchedulerEnabled(bool enabled);
    bool GetSchedulerEnabled();
    // Never empty.
    std::shared_ptr<SProductInfoData> GetProductInfo();
    std::string GetProductReleaseName();
    bool GetIsOsxFDAGranted();
    bool GetIsAllowedToManageScheduler();

private:
};

}  // namespace agentclientlib

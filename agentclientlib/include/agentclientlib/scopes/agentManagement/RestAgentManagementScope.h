#pragma once

#include <memory>
#include <string>
#include <vector>

#include "agentclientlib/scopes/RestScope.h"

namespace agentclientlib {

// Management of the agent itself: the switch to catch-all management, an immediate
// synchronisation and the export of its logs to the backup server.
class CRestAgentManagementScope : public CRestScope {
public:
    explicit CRestAgentManagementScope(const std::shared_ptr<internal::CRestClientData>& clientData);
    ~CRestAgentManagementScope() override;

    // `text` is sent as the whole body, as it is. Accepts status 200 and 201. The answer's
    // texts replace the content of `*out` when `out` is set (a null text becomes ""); the
    // answer is read in any case, and a failed call leaves `*out` as it was.
    void SwitchToCatchAll(const std::string& text, const std::shared_ptr<std::vector<std::string>>& out, bool force);
    void SyncNow();
    std::string ExportLogsToHaskor();

private:
};

}  // namespace agentclientlib

#pragma once

#include <memory>
#include <string>

#include "agentclientlib/scopes/RestScope.h"
#include "agentclientlib/types/ConfigUnits.h"

namespace agentclientlib {

// Export and import of the backup agent's configuration. `path` is where the backup
// agent keeps the export; it is passed on as given (percent-encoded in the query).
class CRestConfigScope : public CRestScope {
public:
    explicit CRestConfigScope(std::shared_ptr<internal::CRestClientData> clientData);
    ~CRestConfigScope() override;

    // The units of the export at `path` that are to be filled in before an import.
    SConfigUnitsToFill GetUnitsToFill(const std::string& path);
    void Import(const std::string& path, const SConfigUnitsToFill& units);
    // Imports without units.
    void ForceImport(const std::string& path);
    void Export(const std::string& path, bool overwrite);

private:
};

}  // namespace agentclientlib

#pragma once

#include <stdexcept>

namespace velmora::backup_client {

// The REST session is gone and could not be re-established.
class BackupClientNotAvailableException : public std::runtime_error {
public:
    BackupClientNotAvailableException() : std::runtime_error("The backup agent services are not available.") {}
};

}  // namespace velmora::backup_client

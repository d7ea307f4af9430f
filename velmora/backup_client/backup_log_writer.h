#pragma once

#include <string>

#include "agentclientlib/log/Logger.h"

namespace velmora::backup_client {

// Routes the REST library's own log lines into the service's log.
class BackupLogWriter : public agentclientlib::ILogWriter {
public:
    ~BackupLogWriter() override;

protected:
    void WriteOutputMsgImpl(agentclientlib::ELogLevel level, const std::string& text) override;
};

}  // namespace velmora::backup_client

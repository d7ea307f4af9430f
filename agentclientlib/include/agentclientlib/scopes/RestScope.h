#pragma once

#include <memory>

#include "agentclientlib/internal/RestClientData.h"
#include "agentclientlib/log/Logger.h"

namespace agentclientlib {

// Base of every REST scope: the client state through which a scope reaches the
// request executor, the session token and the logger. Built once by the client.
class CRestScope {
public:
    explicit CRestScope(std::shared_ptr<internal::CRestClientData> clientData);
    virtual ~CRestScope();
    CRestScope(const CRestScope&) = delete;
    CRestScope& operator=(const CRestScope&) = delete;

    CLogger& GetLogger() const noexcept;
    std::shared_ptr<CLogger> GetLoggerPtr() const noexcept;
    const std::shared_ptr<internal::CRestClientData>& GetClientData() const noexcept { return m_clientData; }

private:
    std::shared_ptr<internal::CRestClientData> m_clientData;
};

}  // namespace agentclientlib

#pragma once

#include <memory>

#include "agentclientlib/detail/RestClientData.h"
#include "agentclientlib/log/Logger.h"

namespace agentclientlib {

namespace internal {
class CRestApiClient;
}

// Base of every REST scope: the client state through which a scope reaches the
// request executor, the session token and the logger, and the one request helper its
// calls go through. Built once by the client.
class CRestScope {
public:
    explicit CRestScope(std::shared_ptr<internal::CRestClientData> clientData);
    virtual ~CRestScope();
    CRestScope(const CRestScope&) = delete;
    CRestScope& operator=(const CRestScope&) = delete;

    CLogger& GetLogger() const noexcept;
    std::shared_ptr<CLogger> GetLoggerPtr() const noexcept;
    const std::shared_ptr<internal::CRestClientData>& GetClientData() const noexcept { return m_clientData; }

protected:
    const internal::CRestApiClient& Api() const noexcept { return *m_api; }

private:
    std::shared_ptr<internal::CRestClientData> m_clientData;
    std::shared_ptr<internal::CRestApiClient> m_api;
};

}  // namespace agentclientlib

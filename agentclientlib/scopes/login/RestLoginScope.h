#pragma once

#include <sys/types.h>

#include <cstdint>
#include <memory>
#include <string>

#include "agentclientlib/scopes/RestScope.h"
#include "agentclientlib/types/RestLoginInfo.h"

namespace agentclientlib::internal {

// The session protocol under "/auth-session": open a session, prove access to the
// secret file the backup agent names, keep the session alive, close it. Token and
// session identifier live in the client state.
class CRestLoginScope : public CRestScope {
public:
    using Uid = uid_t;

    struct SCreateAuthSessionResponse {
        std::string authSessionId;
        std::string secretKeyPath;
        std::uint64_t timeoutMinutes = 0;
    };

    explicit CRestLoginScope(std::shared_ptr<CRestClientData> clientData);
    ~CRestLoginScope() override;

    void CheckConnected();
    // An empty identifier opens a new session; otherwise asks to continue that one.
    SRestLoginInfo Login(const std::string& existingSessionId);
    void KeepAlive();
    void Logout();

private:
    SCreateAuthSessionResponse CreateSession(Uid userId, const std::string& userName,
                                             const std::string& existingSessionId);
    std::string Authorize(Uid userId, const std::string& userName, const std::string& sessionId,
                          const std::string& secret);
    std::string CloseSession(const std::string& sessionId);
};

}  // namespace agentclientlib::internal

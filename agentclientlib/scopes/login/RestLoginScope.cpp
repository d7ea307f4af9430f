/*
 * Logs the effective user in to the backup agent under "/auth-session", then keeps that session
 * alive or closes it. Login opens or continues a session, reads the secret file the answer names
 * and sends that secret back for a token. Token, session id and secret are then stored in the
 * shared client data, which KeepAlive and Logout read, so both need a successful Login first.
 * ReadSecretFile bounds what a path chosen by the other side can make this process open and read.
 */
#include "scopes/login/RestLoginScope.h"
#include "internal/DataConvHelpers.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <stdexcept>
#include <system_error>
#include <vector>

#include "agentclientlib/exc/RestExceptions.h"
#include "agentclientlib/types/Uuid.h"
#include "http/RestApiClient.h"
#include "internal/AnswerGate.h"
#include "internal/CommonDataConv.h"
#include "scopes/enums/EnumDataConvs.h"
#include "scopes/login/LoginDtos.h"
#include "scopes/login/SecretFile.h"

namespace agentclientlib::internal {

namespace {

// The backup agent names the secret file, and whoever holds its port could name any
// path: only a small regular file is read, and opening never blocks (a FIFO would).
constexpr std::size_t kMaxSecretFileSize = 64 * 1024;

// Turns an errno value into the system's message; callers copy errno first, since building the
// message strings could change it.
std::string ErrnoText(int error) { return std::system_category().message(error); }

// Closes its descriptor on scope exit, so each throw after a successful open still closes the
// file; a failed open's negative value is never closed, and copies are deleted.
class CFileDescriptor {
public:
    explicit CFileDescriptor(int fd) : m_fd(fd) {}
    ~CFileDescriptor() {
        if (m_fd >= 0) ::close(m_fd);
    }
    CFileDescriptor(const CFileDescriptor&) = delete;
    CFileDescriptor& operator=(const CFileDescriptor&) = delete;
    int Get() const noexcept { return m_fd; }

private:
    int m_fd;
};

}  // namespace

// Checks type and size with fstat on the opened descriptor, not the path, then reads. Error texts
// show `named` instead of the path, and every failure is rethrown with the trace line.
std::string ReadSecretFile(const std::string& path, std::string_view named) {
    const std::string shown(named);
    try {
        if (path.empty()) throw std::runtime_error("The secret file path is empty.");
        CFileDescriptor fd(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY));
        if (fd.Get() < 0) {
            const int error = errno;
            throw std::runtime_error("Failed to open the secret file [" + shown + "]: " + ErrnoText(error));
        }
        struct stat info {};
        if (::fstat(fd.Get(), &info) != 0) {
            const int error = errno;
            throw std::runtime_error("Failed to examine the secret file [" + shown + "]: " + ErrnoText(error));
        }
        if (!S_ISREG(info.st_mode)) throw std::runtime_error("The secret file [" + shown + "] is not a regular file.");
        const std::string tooLarge =
            "The secret file [" + shown + "] is larger than " + std::to_string(kMaxSecretFileSize) + " bytes.";
        // Example: a 70000-byte file fails here since 70000 > 65536, while one of exactly 65536
        // bytes passes.
        if (static_cast<std::uint64_t>(info.st_size) > kMaxSecretFileSize) throw std::runtime_error(tooLarge);

        // Read one byte more than allowed, so that a file that grew meanwhile is noticed.
        std::string content(kMaxSecretFileSize + 1, '\0');
        std::size_t total = 0;
        // read may return fewer bytes than asked, so this loops until a zero return or a full
        // buffer; EINTR retries.
        while (total < content.size()) {
            const ssize_t n = ::read(fd.Get(), content.data() + total, content.size() - total);
            if (n == 0) break;
            if (n < 0) {
                const int error = errno;
                if (error == EINTR) continue;
                throw std::runtime_error("Failed to read the secret file [" + shown + "]: " + ErrnoText(error));
            }
            total += static_cast<std::size_t>(n);
        }
        // total reaches 65537 only if the file held more than the limit at read time, even though
        // fstat saw it small enough.
        if (total > kMaxSecretFileSize) throw std::runtime_error(tooLarge);
        content.resize(total);
        return content;
    } catch (const std::exception& e) {
        AGENTCLIENTLIB_RETHROW_WITH_TRACE(e, "Failed to read file.");
    }
}

std::string ReadSecretFile(const std::string& path) { return ReadSecretFile(path, path); }

namespace {

// Starts from the system's suggested buffer size, or 16384, and doubles while getpwuid_r reports
// ERANGE below 1 MiB: 16384, 32768, and so on up to 1048576. Past that, or when the uid has no
// entry (error 0, null result), it throws with the error number.
std::string LookUpUserName(uid_t userId) {
    long hint = ::sysconf(_SC_GETPW_R_SIZE_MAX);
    std::vector<char> buffer(hint > 0 ? static_cast<std::size_t>(hint) : 16384);
    for (;;) {
        passwd entry{};
        passwd* found = nullptr;
        const int error = ::getpwuid_r(userId, &entry, buffer.data(), buffer.size(), &found);
        if (error == ERANGE && buffer.size() < (1u << 20)) {
            buffer.resize(buffer.size() * 2);
            continue;
        }
        if (found == nullptr) throw std::runtime_error("Failed to get user info: error: " + std::to_string(error));
        return found->pw_name;
    }
}

}  // namespace

CRestLoginScope::CRestLoginScope(std::shared_ptr<CRestClientData> clientData) : CRestScope(std::move(clientData)) {}

CRestLoginScope::~CRestLoginScope() = default;

void CRestLoginScope::CheckConnected() {
    try {
        Api().CallOk("POST", "/auth-session/check-connected", CRestApiClient::EAuth::None);
    } catch (const std::exception& e) {
        AGENTCLIENTLIB_RETHROW_WITH_TRACE(e, "Failed to check connected.");
    }
}

// Each step needs the previous one: the session answer names the secret file, and the secret earns
// the token. The client data changes only at the end, so a failure anywhere leaves the stored
// session as it was. The file's path passes the session gate before any error text may show it.
SRestLoginInfo CRestLoginScope::Login(const std::string& existingSessionId) {
    try {
        const Uid userId = ::geteuid();
        const std::string userName = LookUpUserName(userId);
        const auto session = CreateSession(userId, userName, existingSessionId);
        const std::string secret =
            ReadSecretFile(session.secretKeyPath, GetClientData()->SessionGate().Pass(session.secretKeyPath));
        const std::string token = Authorize(userId, userName, session.authSessionId, secret);
        GetClientData()->SetSession(token, session.authSessionId, secret);
        return SRestLoginInfo{session.authSessionId, session.secretKeyPath, session.timeoutMinutes};
    } catch (const std::exception& e) {
        AGENTCLIENTLIB_RETHROW_WITH_TRACE(e, "Failed to log in.");
    }
}

// Both the session id and the secret file path must be present in the answer or this throws; the
// id comes back as CUuid text, the form later put into session paths.
CRestLoginScope::SCreateAuthSessionResponse CRestLoginScope::CreateSession(Uid userId, const std::string& userName,
                                                                           const std::string& existingSessionId) {
    try {
        const auto connectionInfo = GetClientData()->GetConnectionInfo();
        auto request = std::make_shared<dto::COpenAuthSessionDto>();
        request->userId = userId;
        request->userName = CCommonDataConv::ToDtoString(userName);
        request->clientId = CCommonDataConv::ToDto(connectionInfo.clientId);
        request->ownershipType = COwnershipTypeDataConv::ToDto(connectionInfo.ownershipType);
        // An empty id sends null, asking for a new session.
        request->authSessionId = existingSessionId.empty() ? nullptr : CCommonDataConv::ToDto(CUuid(existingSessionId));

        const auto response =
            Api().CallOk("POST", "/auth-session", CRestApiClient::EAuth::None, SRequestBody::Json(request));
        const auto answer = CRestApiClient::Read<dto::Object<dto::COpenAuthSessionResponseDto>>(response);
        if (!answer->authSessionId) throw std::runtime_error("authSessionId is required");
        if (!answer->secretKeyPath) throw std::runtime_error("secretKeyPath is required");

        SCreateAuthSessionResponse result;
        result.authSessionId = CCommonDataConv::FromDto(answer->authSessionId).ToStr();
        result.secretKeyPath = *answer->secretKeyPath;
        result.timeoutMinutes = GetRequiredValue(answer->timeoutMinutes);
        return result;
    } catch (const std::exception& e) {
        AGENTCLIENTLIB_RETHROW_WITH_TRACE(e, "Failed to create session.");
    }
}

// Sends no authentication, since no token exists yet; its errors reach the caller wrapped only by
// Login's trace.
std::string CRestLoginScope::Authorize(Uid userId, const std::string& userName, const std::string& sessionId,
                                       const std::string& secret) {
    auto request = std::make_shared<dto::CLoginDto>();
    request->userId = userId;
    request->userName = CCommonDataConv::ToDtoString(userName);
    request->secret = CCommonDataConv::ToDtoString(secret);
    // The session identifier goes into the path as it is, braces included.
    const auto response = Api().CallOk("PUT", CRestTarget("/auth-session/{}").Id(sessionId),
                                       CRestApiClient::EAuth::None, SRequestBody::Json(request));
    const auto answer = CRestApiClient::Read<dto::Object<dto::CLoginResponseDto>>(response);
    // A session without a token would send "Bearer " with nothing after it.
    if (!answer->token) throw std::runtime_error("token is required");
    return *answer->token;
}

// Sends the call without the EAuth::None that the session-opening calls pass.
void CRestLoginScope::KeepAlive() {
    const std::string sessionId = GetClientData()->GetSessionId();
    if (sessionId.empty()) throw std::runtime_error("No active sessions.");
    Api().CallOk("POST", CRestTarget("/auth-session/{}/keep-alive").Id(sessionId));
}

// A failing close throws before the client data is touched; on success the returned token is kept
// while session id and secret are cleared.
void CRestLoginScope::Logout() {
    const std::string sessionId = GetClientData()->GetSessionId();
    if (sessionId.empty()) throw std::runtime_error("Already logged out");
    const std::string token = CloseSession(sessionId);
    GetClientData()->SetSession(token, std::string(), std::string());
}

std::string CRestLoginScope::CloseSession(const std::string& sessionId) {
    const auto response = Api().CallOk("DELETE", CRestTarget("/auth-session/{}").Id(sessionId));
    const auto answer = CRestApiClient::Read<dto::Object<dto::CLoginResponseDto>>(response);
    // The session is closed either way; a null token leaves none behind.
    return answer->token.value_or(std::string());
}

}  // namespace agentclientlib::internal

// Login session of the REST client against the fake backup agent: the exact requests,
// the answer and secret-file variations, and the state rules.
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include <ostream>

#include <gtest/gtest.h>

#include "agentclientlib/RestClient.h"
#include "agentclientlib/exc/RestExceptions.h"
#include "support/FakeBackupAgent.h"
#include "support/RecordingLogWriter.h"

namespace session_test {
using namespace agentclientlib;
using agentclientlib::testing::CFakeBackupAgent;
using agentclientlib::testing::CRecordingLogWriter;
namespace fs = std::filesystem;

namespace {

// Braced, lower-case client identifier; the first request at 364 must carry exactly this text
// inside "uuidStr", so the client sends the id as given here.
const char* const kClientId = "{6f1c2a3b-4d5e-4f60-8a7b-9c0d1e2f3a4b}";

// The expected "userName" and "userId" come from the effective user of the test process, the same
// user the client runs as, so the bodies can be compared whole.
std::string UserName() { return getpwuid(geteuid())->pw_name; }
std::string UserId() { return std::to_string(geteuid()); }

class SessionTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The directory is named after the process id and the test name, so tests running at the
        // same time never share a secret file; removing it first clears anything left by an
        // earlier run with the same process id.
        dir = fs::temp_directory_path() / ("session-test-" + std::to_string(getpid()) + "-" +
                                           ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir);
        fs::create_directories(dir);
        // Every client is built the same way: ownership TOLVEX, the fixed client id and the shared
        // agent's port. The recording log writer is kept in the fixture so tests can search the
        // lines the client wrote.
        SRestConnectionInfo info;
        info.ownershipType = EOwnershipType::TOLVEX;
        info.clientId = CUuid(kClientId);
        client = std::make_unique<CRestClient>(info, agent.Port(), log);
    }
    void TearDown() override {
        // The client is destroyed before its directory is removed.
        client.reset();
        fs::remove_all(dir);
    }

    std::string WriteFile(const std::string& name, const std::string& content) {
        const auto path = (dir / name).string();
        // Binary mode writes the bytes exactly as given: "abc\n" keeps its single newline, and a
        // string built with an embedded NUL keeps all five bytes.
        std::ofstream(path, std::ios::binary) << content;
        return path;
    }

    // The next session answer names this secret file.
    void ScriptSessionAnswer(const std::string& body) {
        agent.Script({{"path", "/auth-session"}, {"method", "POST"}, {"status", 200}, {"body", body}});
    }
    static std::string SessionAnswer(const std::string& secretPath) {
        // The path is pasted into the JSON without escaping, so this helper only builds valid JSON
        // for paths without quotes or backslashes. The id is upper case and the timeout is 7.
        return R"({"authSessionId":{"uuidStr":"{0A1B2C3D-0000-4000-8000-00000000000F}"},"secretKeyPath":")" +
               secretPath + R"(","timeoutMinutes":7})";
    }

    // Returns what() of any std::exception. If nothing is thrown, it records a test failure and
    // returns an empty string, so a later find() on the text fails as well.
    std::string ThrownText(const std::function<void()>& call) {
        try {
            call();
        } catch (const std::exception& e) {
            return e.what();
        }
        ADD_FAILURE() << "nothing thrown";
        return {};
    }

    // One fake agent serves every test and keeps its state between them; tests call Clear or Reset
    // wherever earlier requests or scripts must not count.
    CFakeBackupAgent& agent = agentclientlib::testing::SharedFakeBackupAgent();
    std::shared_ptr<CRecordingLogWriter> log = std::make_shared<CRecordingLogWriter>();
    std::unique_ptr<CRestClient> client;
    fs::path dir;
};

// Login makes two requests. First an unauthorised POST opens the session, and the answer names a
// secret file. Then an unauthorised PUT on that session sends the file's content. The 30-minute
// timeout is what the unscripted agent answers.
TEST_F(SessionTest, NewSessionSendsExactRequestsAndKeepsTheResult) {
    const auto& info = client->Login();
    const auto state = agent.State();
    ASSERT_EQ(state["sessions"].size(), 1u);
    // After one login the agent holds exactly one session, and its key is the id the client must
    // return and keep.
    const std::string sessionId = state["sessions"].begin().key();
    EXPECT_EQ(info.authSessionId, sessionId);
    EXPECT_EQ(info.timeoutMinutes, 30u);
    EXPECT_EQ(client->GetSessionId(), sessionId);

    const auto requests = agent.RestRequests();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[0].method, "POST");
    EXPECT_EQ(requests[0].target, "/auth-session");
    EXPECT_FALSE(requests[0].HasHeader("Authorization"));
    // A new session sends "authSessionId" as null, the client id wrapped in "uuidStr", the
    // ownership type by name and "userId" as a JSON number.
    EXPECT_EQ(requests[0].body, R"({"userId":)" + UserId() + R"(,"userName":")" + UserName() +
                                    R"(","clientId":{"uuidStr":")" + kClientId +
                                    R"("},"authSessionId":null,"ownershipType":"TOLVEX"})");

    // Reads the file the agent named, byte for byte, to compare it with the secret in the PUT
    // body.
    std::ifstream secretFile(info.secretKeyPath, std::ios::binary);
    const std::string secret((std::istreambuf_iterator<char>(secretFile)), std::istreambuf_iterator<char>());
    EXPECT_EQ(requests[1].method, "PUT");
    EXPECT_EQ(requests[1].target, "/auth-session/" + sessionId);  // braces as they are
    EXPECT_FALSE(requests[1].HasHeader("Authorization"));
    EXPECT_EQ(requests[1].body,
              R"({"userId":)" + UserId() + R"(,"userName":")" + UserName() + R"(","secret":")" + secret + "\"}");
    // The secret never reaches the log.
    EXPECT_FALSE(log->Contains(secret));
}

TEST_F(SessionTest, KeepAliveAndLogoutCarryTheBearerToken) {
    client->Login();
    const std::string sessionId = client->GetSessionId();
    // The agent stores a bearer token per session; keep-alive and logout must present it, while
    // the login requests carry no Authorization header.
    const std::string token = agent.State()["sessions"][sessionId]["token"];
    agent.Clear();
    client->KeepAlive();
    client->Logout();
    // Logout clears the session id, and the agent's empty session list below shows the DELETE
    // ended the session.
    EXPECT_EQ(client->GetSessionId(), "");
    const auto requests = agent.RestRequests();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[0].method, "POST");
    EXPECT_EQ(requests[0].target, "/auth-session/" + sessionId + "/keep-alive");
    EXPECT_EQ(requests[0].Header("Authorization"), "Bearer " + token);
    EXPECT_FALSE(requests[0].hasBody);
    EXPECT_EQ(requests[1].method, "DELETE");
    EXPECT_EQ(requests[1].target, "/auth-session/" + sessionId);
    EXPECT_EQ(requests[1].Header("Authorization"), "Bearer " + token);
    EXPECT_FALSE(requests[1].hasBody);
    EXPECT_TRUE(agent.State()["sessions"].empty());
}

struct SNoSessionCase {
    const char* name;
    bool loginFirst;  // and log out again
    // A pointer to a member function of CRestClient that takes no arguments, called through ->* in
    // the test, so one table covers both KeepAlive and Logout.
    void (CRestClient::*call)();
    const char* error;
};

void PrintTo(const SNoSessionCase& row, std::ostream* os) { *os << row.name; }

class SessionWithoutSessionTest : public SessionTest, public ::testing::WithParamInterface<SNoSessionCase> {};

// Never logging in and logging in then out must end the same way: the exact error text and no
// request at all.
TEST_P(SessionWithoutSessionTest, FailsWithoutSendingAnything) {
    if (GetParam().loginFirst) {
        client->Login();
        client->Logout();
    }
    // Cleared after the optional login and logout, so only requests made by the call under test
    // are counted.
    agent.Clear();
    // The parentheses around client.get()->*call are required because ->* binds more loosely than
    // a function call.
    const auto text = ThrownText([&] { (client.get()->*GetParam().call)(); });
    EXPECT_EQ(text, GetParam().error);
    EXPECT_TRUE(agent.RestRequests().empty());
}

INSTANTIATE_TEST_SUITE_P(
    States, SessionWithoutSessionTest,
    ::testing::Values(SNoSessionCase{"KeepAliveBeforeLogin", false, &CRestClient::KeepAlive, "No active sessions."},
                      SNoSessionCase{"LogoutBeforeLogin", false, &CRestClient::Logout, "Already logged out"},
                      SNoSessionCase{"KeepAliveAfterLogout", true, &CRestClient::KeepAlive, "No active sessions."},
                      SNoSessionCase{"LogoutAfterLogout", true, &CRestClient::Logout, "Already logged out"}),
    [](const auto& info) { return std::string(info.param.name); });

// With no session the id is logged as an empty bracket pair, both when the attempt starts and when
// it fails; the failure line has two spaces before "Failed.".
TEST_F(SessionTest, KeepAliveWithoutSessionLogsEmptyIdentifier) {
    EXPECT_THROW(client->KeepAlive(), std::exception);
    EXPECT_TRUE(log->Contains("Keep alive REST session []. "));
    EXPECT_TRUE(log->Contains("Keep alive REST session [].  Failed."));
}

TEST_F(SessionTest, ContinuingASessionNamesIt) {
    client->Login();
    const std::string sessionId = client->GetSessionId();
    agent.Clear();
    // The bare, upper-case form is accepted and sent braced and lower case.
    std::string bare = sessionId.substr(1, 36);
    for (auto& c : bare) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    // Passing an id continues that session. The first request then names it, braced and lower
    // case, instead of sending null.
    const auto& info = client->Login(bare);
    EXPECT_EQ(info.authSessionId, sessionId);
    const auto requests = agent.RestRequests();
    ASSERT_FALSE(requests.empty());
    EXPECT_NE(requests[0].body.find(R"("authSessionId":{"uuidStr":")" + sessionId + "\"}"), std::string::npos)
        << requests[0].body;
}

TEST_F(SessionTest, ContinuingANonIdentifierFailsBeforeAnyRequest) {
    // The conversion failure is wrapped twice, once by session creation and once by login, and all
    // three messages appear in the text. No request leaves the client.
    const auto text = ThrownText([&] { client->Login("not-a-session"); });
    EXPECT_NE(text.find("Failed to convert [not-a-session] to UUID."), std::string::npos) << text;
    EXPECT_NE(text.find("--tr:Failed to create session."), std::string::npos) << text;
    EXPECT_NE(text.find("--tr:Failed to log in."), std::string::npos) << text;
    EXPECT_TRUE(agent.RestRequests().empty());
}

struct SAnswerCase {
    const char* name;
    std::string body;      // "%SECRET%" stands for the path of a valid secret file
    const char* expected;  // fragment of the error; nullptr: the login succeeds
    std::uint64_t minutes = 0;
};

void PrintTo(const SAnswerCase& row, std::ostream* os) { *os << row.name; }

class SessionAnswerTest : public SessionTest, public ::testing::WithParamInterface<SAnswerCase> {};

TEST_P(SessionAnswerTest, ReadsTheSessionAnswer) {
    // Every case gets a valid secret file; the 8 characters of "%SECRET%" are replaced with its
    // path.
    const auto secretPath = WriteFile("secret", "s3cret");
    std::string body = GetParam().body;
    if (auto pos = body.find("%SECRET%"); pos != std::string::npos) body.replace(pos, 8, secretPath);
    ScriptSessionAnswer(body);
    if (!GetParam().expected) {
        const auto& info = client->Login();
        // The answer's upper-case id comes back from Login in lower case.
        EXPECT_EQ(info.authSessionId, "{0a1b2c3d-0000-4000-8000-00000000000f}");
        EXPECT_EQ(info.timeoutMinutes, GetParam().minutes);
        EXPECT_EQ(client->GetSessionId(), info.authSessionId);
        return;
    }
    const auto text = ThrownText([&] { client->Login(); });
    EXPECT_NE(text.find(GetParam().expected), std::string::npos) << text;
    EXPECT_NE(text.find("--tr:Failed to log in."), std::string::npos) << text;
    // Any failed answer leaves the client without a session.
    EXPECT_EQ(client->GetSessionId(), "");
}

// The session id member shared by most answer bodies below.
const std::string kId = R"("authSessionId":{"uuidStr":"{0A1B2C3D-0000-4000-8000-00000000000F}"})";

// A missing "timeoutMinutes" reads as 0, but null is an error. A missing "secretKeyPath" only
// fails when the file is read, while null fails as required. -1 cannot fit the unsigned minutes. A
// bad id is reported by its length, not its text.
INSTANTIATE_TEST_SUITE_P(
    Answers, SessionAnswerTest,
    ::testing::Values(
        SAnswerCase{"Complete", "{" + kId + R"(,"secretKeyPath":"%SECRET%","timeoutMinutes":7})", nullptr, 7},
        SAnswerCase{"UnknownKeysIgnored", "{" + kId + R"(,"x":[1],"secretKeyPath":"%SECRET%","timeoutMinutes":9})",
                    nullptr, 9},
        SAnswerCase{"NoTimeoutMeansZero", "{" + kId + R"(,"secretKeyPath":"%SECRET%"})", nullptr, 0},
        SAnswerCase{"NullTimeout", "{" + kId + R"(,"secretKeyPath":"%SECRET%","timeoutMinutes":null})",
                    "Can't get value from nullptr pointer"},
        SAnswerCase{"NullSecretPath", "{" + kId + R"(,"secretKeyPath":null,"timeoutMinutes":1})",
                    "secretKeyPath is required"},
        SAnswerCase{"NoSecretPath", "{" + kId + R"(,"timeoutMinutes":1})", "--tr:Failed to read file."},
        SAnswerCase{"NullSessionId", R"({"authSessionId":null,"secretKeyPath":"%SECRET%"})",
                    "authSessionId is required"},
        SAnswerCase{"NoSessionId", R"({"secretKeyPath":"%SECRET%"})", "authSessionId is required"},
        SAnswerCase{"SessionIdNoIdentifier", R"({"authSessionId":{"uuidStr":"x"},"secretKeyPath":"%SECRET%"})",
                    "Failed to convert [a text of 1 bytes] to UUID."},
        SAnswerCase{"NegativeTimeout", "{" + kId + R"(,"secretKeyPath":"%SECRET%","timeoutMinutes":-1})",
                    "--tr:Failed to create session."},
        SAnswerCase{"NotAnObject", "[]", "--tr:Failed to create session."},
        SAnswerCase{"JsonNull", "null", "--tr:Failed to create session."},
        SAnswerCase{"NotJson", "<html>", "--tr:Failed to create session."}),
    [](const auto& info) { return std::string(info.param.name); });

// When the body has no error object, "message" falls back to the status class text ("Success",
// "Client error", "Server error") and "type" is empty.
struct SStatusCase {
    const char* name;
    int status;
    const char* body;
    const char* message;
    const char* type;
};

void PrintTo(const SStatusCase& row, std::ostream* os) { *os << row.name; }

class SessionStatusTest : public SessionTest, public ::testing::WithParamInterface<SStatusCase> {};

// Only 200 is success, on the session request and on the authorisation alike.
TEST_P(SessionStatusTest, AnyOtherStatusIsAServerError) {
    // The same status is tried on the session POST and then on the authorising PUT. Each round
    // resets the agent and scripts it anew.
    for (const char* method : {"POST", "PUT"}) {
        agent.Reset();
        if (std::string(method) == "POST") {
            agent.Script({{"path", "/auth-session"},
                          {"method", "POST"},
                          {"status", GetParam().status},
                          {"body", GetParam().body}});
        } else {
            // In the PUT round the POST must succeed with a readable secret file, so that the
            // scripted status reaches the PUT.
            ScriptSessionAnswer(SessionAnswer(WriteFile("secret", "x")));
            // The client writes the identifier lower case.
            agent.Script({{"path", "/auth-session/{0a1b2c3d-0000-4000-8000-00000000000f}"},
                          {"method", "PUT"},
                          {"status", GetParam().status},
                          {"body", GetParam().body}});
        }
        try {
            client->Login();
            ADD_FAILURE() << method << " status " << GetParam().status << " accepted";
        } catch (const exc::CRestServerError& e) {
            // Even 201 and 204 end in a server error carrying that status as its code value,
            // because only 200 counts as success.
            EXPECT_EQ(e.code().value(), GetParam().status) << method;
            EXPECT_EQ(e.GetMessage(), GetParam().message) << method;
            EXPECT_EQ(e.GetType(), GetParam().type) << method;
            EXPECT_NE(std::string(e.what()).find("--tr:Failed to log in."), std::string::npos);
        }
        // Neither round may leave a session behind, whichever request failed.
        EXPECT_EQ(client->GetSessionId(), "") << method;
    }
}

INSTANTIATE_TEST_SUITE_P(Statuses, SessionStatusTest,
                         ::testing::Values(SStatusCase{"Created", 201, R"({"authSessionId":null})", "Success", ""},
                                           SStatusCase{"NoContent", 204, "", "Success", ""},
                                           SStatusCase{"NotFoundEmpty", 404, "", "Client error", ""},
                                           SStatusCase{"NotFoundWithError", 404,
                                                       R"({"type":"NotFound","message":"No such thing"})",
                                                       "No such thing", "NotFound"},
                                           SStatusCase{"ServerError", 500, "{}", "Server error", ""}),
                         [](const auto& info) { return std::string(info.param.name); });

// content is the file's bytes; sent is the JSON string literal expected in the PUT body.
struct SSecretCase {
    const char* name;
    std::string content;
    std::string sent;
};

void PrintTo(const SSecretCase& row, std::ostream* os) { *os << row.name; }

class SessionSecretTest : public SessionTest, public ::testing::WithParamInterface<SSecretCase> {};

// The file content is sent whole as a JSON string. A trailing newline is kept and escaped, a quote
// is escaped, an empty file sends "".
TEST_P(SessionSecretTest, SendsTheFileContent) {
    ScriptSessionAnswer(SessionAnswer(WriteFile("secret", GetParam().content)));
    client->Login();
    const auto requests = agent.RestRequests();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[1].body,
              R"({"userId":)" + UserId() + R"(,"userName":")" + UserName() + R"(","secret":)" + GetParam().sent + "}");
}

// 64 * 1024 = 65536 bytes is the largest secret accepted; the test of secret paths refuses 65537.
INSTANTIATE_TEST_SUITE_P(Secrets, SessionSecretTest,
                         ::testing::Values(SSecretCase{"TrailingNewline", "abc\n", R"("abc\n")"},
                                           SSecretCase{"Empty", "", R"("")"},
                                           SSecretCase{"Quotes", "a\"b", R"("a\"b")"},
                                           SSecretCase{"ExactlyTheLimit", std::string(64 * 1024, 'k'),
                                                       "\"" + std::string(64 * 1024, 'k') + "\""}),
                         [](const auto& info) { return std::string(info.param.name); });

// A secret cut at a NUL byte would be another secret: the login fails before anything is sent.
TEST_F(SessionTest, RefusesASecretWithANulByte) {
    // The std::string length argument keeps the NUL byte in the file. Only the session POST is
    // sent; the PUT with the secret is not.
    ScriptSessionAnswer(SessionAnswer(WriteFile("secret", std::string("ab\0cd", 5))));
    EXPECT_THROW(client->Login(), std::exception);
    const auto requests = agent.RestRequests();
    ASSERT_EQ(requests.size(), 1u) << "only the session was opened";
}

// The peer names the path: only a small regular file is read, and never blocking.
TEST_F(SessionTest, RefusesSecretPathsThatAreNoSmallRegularFile) {
    const auto fifo = (dir / "fifo").string();
    // A FIFO makes an open for reading wait for a writer, so the client must refuse it from its
    // file type without reading it.
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    fs::create_directories(dir / "subdir");
    // Each pair is a path and a fragment of the expected error: a FIFO, a directory, a file one
    // byte over 65536, and a path that does not exist.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {fifo, "is not a regular file"},
        {(dir / "subdir").string(), "is not a regular file"},
        {WriteFile("big", std::string(64 * 1024 + 1, 'b')), "is larger than 65536 bytes"},
        {(dir / "missing").string(), "Failed to open the secret file"},
    };
    for (const auto& [path, reason] : cases) {
        // Cleared on each round, so the single expected request is this round's session POST.
        agent.Clear();
        ScriptSessionAnswer(SessionAnswer(path));
        const auto text = ThrownText([&] { client->Login(); });
        EXPECT_NE(text.find(reason), std::string::npos) << text;
        // The nested failures are joined by newlines, so the read failure ends in "\n" before the
        // login failure follows.
        EXPECT_NE(text.find("--tr:Failed to read file.\n"), std::string::npos) << text;
        EXPECT_NE(text.find("--tr:Failed to log in."), std::string::npos) << text;
        // Nothing goes to the agent after the session request.
        EXPECT_EQ(agent.RestRequests().size(), 1u) << path;
    }
}

TEST_F(SessionTest, SecretThatIsNoUtf8IsRefused) {
    // The file holds bytes that are no valid UTF-8 text. The session POST is sent, but the secret
    // never is.
    ScriptSessionAnswer(SessionAnswer(WriteFile("secret", "\xff\xfe")));
    const auto text = ThrownText([&] { client->Login(); });
    EXPECT_NE(text.find("--tr:Failed to log in."), std::string::npos) << text;
    EXPECT_EQ(agent.RestRequests().size(), 1u);
}

// A second login that fails with 503 on its POST must keep the earlier session id and token in
// use.
TEST_F(SessionTest, FailedLoginKeepsThePreviousSession) {
    client->Login();
    const auto sessionId = client->GetSessionId();
    agent.Script({{"path", "/auth-session"}, {"method", "POST"}, {"status", 503}, {"body", ""}});
    EXPECT_THROW(client->Login(), exc::CRestServerError);
    EXPECT_EQ(client->GetSessionId(), sessionId);
    agent.Clear();
    client->KeepAlive();  // still the old session, with its token
    // at(0) throws if nothing was sent, so a keep-alive that sent no request fails here instead of
    // reading past the end.
    EXPECT_EQ(agent.RestRequests().at(0).target, "/auth-session/" + sessionId + "/keep-alive");
}

// A 200 answer with an empty body to DELETE is refused. The client then keeps its session id and
// logs the failed logout.
TEST_F(SessionTest, LogoutAnswerMustBeAnObject) {
    client->Login();
    const auto sessionId = client->GetSessionId();
    agent.Script({{"path", "/auth-session/" + sessionId}, {"method", "DELETE"}, {"status", 200}, {"body", ""}});
    EXPECT_THROW(client->Logout(), std::exception);
    EXPECT_EQ(client->GetSessionId(), sessionId);
    EXPECT_TRUE(log->Contains("Logging out from REST server... Failed."));
}

// CheckConnected needs no session: a bare POST with no Authorization header and no body.
TEST_F(SessionTest, CheckConnectedPostsWithoutHeaderOrBody) {
    client->CheckConnected();
    const auto requests = agent.RestRequests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].method, "POST");
    EXPECT_EQ(requests[0].target, "/auth-session/check-connected");
    EXPECT_FALSE(requests[0].HasHeader("Authorization"));
    EXPECT_FALSE(requests[0].hasBody);

    // The rule names no method, so it answers any method on this path; 204 is not 200, so the
    // check fails with its own message.
    agent.Script({{"path", "/auth-session/check-connected"}, {"status", 204}});
    const auto text = ThrownText([&] { client->CheckConnected(); });
    EXPECT_NE(text.find("--tr:Failed to check connected."), std::string::npos) << text;
}

}  // namespace
}  // namespace session_test

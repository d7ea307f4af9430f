/*
 * Runs every scope test against one fake backup agent that the whole program shares. SetUp logs a
 * fresh client in and keeps its bearer token, then wipes the fake's scripts, its records and the
 * log, so each test sees only its own traffic. The Answer helpers script replies by method and
 * path, Sent and OnlyRequest read what arrived, and ExpectRequest compares a request's method,
 * target, token and body. The operation-table checks below build on these.
 */
#include "support/ScopeTest.h"

#include <stdexcept>
#include <typeinfo>

#include "agentclientlib/exc/RestExceptions.h"
#include "agentclientlib/types/Uuid.h"
#include "internal/dto/DtoMapping.h"

namespace agentclientlib::testing {

namespace {
CFakeBackupAgent* g_agent = nullptr;
}  // namespace

CFakeBackupAgent& CScopeTest::Agent() {
    // Set lazily so that Agent() also works before any SetUp has run.
    if (!g_agent) g_agent = &SharedFakeBackupAgent();
    return *g_agent;
}

void CScopeTest::SetUp() {
    // The program's one fake, back at its start (no scripts, no records, no connections).
    g_agent = &SharedFakeBackupAgent();
    SRestConnectionInfo info;
    info.ownershipType = EOwnershipType::TOLVEX;
    info.clientId = CUuid::Generate();
    m_client = std::make_unique<CRestClient>(info, Agent().Port(), m_log);
    // Logging in sends requests of its own. The token is read from the fake's session state, keyed
    // by the session id.
    m_client->Login();
    m_token = Agent().State()["sessions"][m_client->GetSessionId()]["token"];
    // Cleared after login so that the login traffic and its log lines never count as the test's
    // own.
    Agent().Clear();
    m_log->Clear();
}

// Drops the client before the shared fake serves the next test.
void CScopeTest::TearDown() { m_client.reset(); }

void CScopeTest::Answer(const std::string& method, const std::string& path, int status, const nlohmann::json& body) {
    // The JSON body is sent as its compact dump text.
    AnswerText(method, path, status, body.dump());
}

void CScopeTest::AnswerText(const std::string& method, const std::string& path, int status, const std::string& body) {
    Agent().Script({{"method", method}, {"path", path}, {"status", status}, {"body", body}});
}

void CScopeTest::AnswerEcho(const std::string& method, const std::string& path, int status) {
    // With "echo", the fake answers with the request's own body instead of a scripted one.
    Agent().Script({{"method", method}, {"path", path}, {"status", status}, {"echo", true}});
}

std::vector<CFakeBackupAgent::SRequest> CScopeTest::Sent() { return Agent().RestRequests(); }

CFakeBackupAgent::SRequest CScopeTest::OnlyRequest() {
    const auto requests = Sent();
    // A count other than one fails the test but does not stop it.
    EXPECT_EQ(requests.size(), 1u) << "requests sent";
    // Gives an empty record when nothing was sent, so the callers' field checks fail instead of
    // taking front() of an empty list.
    return requests.empty() ? CFakeBackupAgent::SRequest{} : requests.front();
}

void CScopeTest::Forget() { Agent().Clear(); }

void CScopeTest::ExpectRequest(const CFakeBackupAgent::SRequest& request, const std::string& method,
                               const std::string& target, const std::string& token, const nlohmann::json& body,
                               const std::string* exactText) {
    EXPECT_EQ(request.method, method);
    EXPECT_EQ(request.target, target);
    EXPECT_EQ(request.Header("Authorization"), "Bearer " + token);
    // A null body means no body may be sent at all.
    if (body.is_null()) {
        EXPECT_FALSE(request.hasBody) << "unexpected body: " << request.body;
        return;
    }
    // An ASSERT here returns only from this helper, so the parse below never sees a missing body.
    ASSERT_TRUE(request.hasBody) << method << " " << target << " sent no body";
    // Parsed without exceptions: invalid text yields a discarded value, which is reported below.
    const auto sent = nlohmann::json::parse(request.body, nullptr, false);
    ASSERT_FALSE(sent.is_discarded()) << "body is not JSON: " << request.body;
    // Compared as JSON, so key order and spacing don't matter; exactText, when given, pins the
    // bytes as well.
    EXPECT_EQ(sent, body);
    if (exactText) {
        EXPECT_EQ(request.body, *exactText);
    }
}

void CScopeTest::ExpectOnlyRequest(const std::string& method, const std::string& target, const nlohmann::json& body) {
    ExpectRequest(OnlyRequest(), method, target, m_token, body);
}

// ---- the scope operation table ----------------------------------------------------------

void CScopeOpTest::Script(int status, const std::string& body) {
    const std::string& target = GetParam().target;
    // Scripts by path only: the query after '?' is cut off, or the whole target is kept when there
    // is none.
    AnswerText(GetParam().method, target.substr(0, target.find('?')), status, body);
}

void CScopeOpTest::ExpectTheRequest() {
    const SScopeOp& op = GetParam();
    const auto request = OnlyRequest();
    EXPECT_EQ(request.method, op.method);
    EXPECT_EQ(request.target, op.target);
    EXPECT_EQ(request.Header("Authorization"), "Bearer " + Token());
    EXPECT_EQ(request.hasBody, !op.body.empty());
    // Compact, in declaration order, nulls written.
    EXPECT_EQ(request.body, op.body);
    if (!op.body.empty() && op.jsonBody) {
        EXPECT_EQ(request.Header("Content-Type"), "application/json");
    }
    if (!op.jsonBody) {
        EXPECT_FALSE(request.HasHeader("Content-Type"));
    }
}

// A refused status, answered with the agent's error object.
void CScopeOpTest::ExpectRefused(int status) {
    const SScopeOp& op = GetParam();
    // A 204 answer carries no body: its error has no type and the status class as message.
    const bool bodyless = status == 204;
    Script(status, bodyless ? "" : R"({"type":"SomeError","message":"refused here","stackTrace":""})");
    const std::string type = bodyless ? "" : "SomeError";
    const std::string message = bodyless ? exc::HttpStatusClassText(status) : "refused here";
    // Rule Gets at 404 sets notFound and expects the runtime_error branch. At 400, neither
    // notFound nor answersFalse holds, so throws expects a server error. Tries gives "false" at
    // every status.
    const bool notFound = status == 404 && (op.rule == EStatusRule::Finds || op.rule == EStatusRule::Gets);
    const bool answersFalse = op.rule == EStatusRule::Tries || (op.rule == EStatusRule::FalseOn412 && status == 412);
    const bool throws = !notFound && !answersFalse && op.rule != EStatusRule::Reports;
    try {
        const std::string result = Run();
        if (answersFalse) {
            EXPECT_EQ(result, "false");
        } else if (op.rule == EStatusRule::Reports) {
            EXPECT_EQ(result, "error " + std::to_string(status) + " " + message);
        } else if (notFound && op.rule == EStatusRule::Finds) {
            EXPECT_EQ(result, "empty");
            ExpectNothingFailedLogged();
        } else {
            ADD_FAILURE() << "status " << status << " gave: " << result;
        }
    } catch (const exc::CRestServerError& e) {
        EXPECT_TRUE(throws) << e.what();
        EXPECT_EQ(e.code().value(), status);
        EXPECT_EQ(e.GetType(), type);
        EXPECT_EQ(e.GetMessage(), message);
    } catch (const std::runtime_error& e) {
        // Only Gets rows at 404 throw their own error; a subclass of runtime_error fails the
        // typeid check.
        EXPECT_TRUE(notFound && op.rule == EStatusRule::Gets) << e.what();
        EXPECT_EQ(typeid(e), typeid(std::runtime_error)) << e.what();
        EXPECT_EQ(std::string(e.what()), op.notFoundText);
        ExpectNothingFailedLogged();
    }
    // Runs for every outcome, whether it was thrown or returned.
    ExpectTheRequest();
}

// "Not found" is no failure: nothing logged above information.
void CScopeOpTest::ExpectNothingFailedLogged() {
    for (const auto& line : Log()->Lines()) EXPECT_LE(line.level, ELogLevel::Info) << line.text;
}

void CScopeOpTest::CheckRequestAndAnswer() { ExpectAnswerRead(200); }

// Shared by the 200 check and by 201 for rows that accept it, so both statuses must render the
// same result.
void CScopeOpTest::ExpectAnswerRead(int status) {
    Script(status, GetParam().answer);
    EXPECT_EQ(Run(), GetParam().result);
    ExpectTheRequest();
}

void CScopeOpTest::CheckNotFound() { ExpectRefused(404); }

void CScopeOpTest::CheckOtherStatuses() {
    for (int status : {201, 204, 400, 412, 500}) {
        SCOPED_TRACE(status);
        // Clears the previous status's request so that OnlyRequest counts just one.
        Forget();
        if (status == 201 && GetParam().accepts201) {
            ExpectAnswerRead(status);
        } else {
            ExpectRefused(status);
        }
    }
}

void CScopeOpTest::CheckUnreadableAnswers() {
    const SScopeOp& op = GetParam();
    const struct {
        std::string answer;
        int code;  // of the ParsingError
    } answers[] = {{"null", 3}, {"", 1}, {"not json", 1}, {op.answer.rfind('[', 0) == 0 ? "{}" : "[]", 2}};
    for (const auto& [answer, code] : answers) {
        SCOPED_TRACE("answer: " + answer);
        Script(200, answer);
        // Rows that ignore the body keep their result however bad the answer is.
        if (!op.reads) {
            EXPECT_EQ(Run(), op.result);
            continue;
        }
        try {
            const std::string result = Run();
            ADD_FAILURE() << "accepted: " << result;
        } catch (const internal::dto::ParsingError& e) {
            EXPECT_EQ(e.GetCode(), code) << e.what();
        } catch (const std::exception& e) {
            ADD_FAILURE() << typeid(e).name() << ": " << e.what();
        }
    }
}

}  // namespace agentclientlib::testing

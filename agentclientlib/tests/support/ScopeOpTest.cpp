/*
 * Holds the out-of-line checks for one scope operation row. Script registers the fake agent's
 * answer for the row's path, Run makes the call, and ExpectTheRequest verifies the single request
 * it sent. ExpectRefused works out from the row's rule which outcome each error status must
 * produce. The Check methods drive it, along with the success path, over a fixed set of statuses
 * and unreadable answers.
 */
#include "support/ScopeOpTest.h"

#include <stdexcept>
#include <typeinfo>

#include "agentclientlib/exc/RestExceptions.h"
#include "agentclientlib/internal/dto/DtoMapping.h"

namespace agentclientlib::testing {

void CScopeOpTest::Script(int status, const std::string& body) {
    const std::string& target = GetParam().target;
    // The fake matches on the path alone, so the query is cut off: "/items?x=1" scripts "/items".
    // With no '?', find gives npos and the whole target is kept.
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
    // These flags sort the outcomes. Rule FalseOn412 at status 412 sets answersFalse and expects
    // "false"; at 500, every rule but Tries and Reports expects a throw.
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
            // Not a failure: nothing logged above information.
            for (const auto& line : Log()->Lines()) EXPECT_LE(line.level, ELogLevel::Info) << line.text;
        } else {
            ADD_FAILURE() << "status " << status << " gave: " << result;
        }
    } catch (const exc::CRestServerError& e) {
        EXPECT_TRUE(throws) << e.what();
        EXPECT_EQ(e.code().value(), status);
        EXPECT_EQ(e.GetType(), type);
        EXPECT_EQ(e.GetMessage(), message);
    } catch (const std::runtime_error& e) {
        // Only a Gets row at 404 may throw a plain runtime_error, and its text must be the row's
        // own.
        EXPECT_TRUE(notFound && op.rule == EStatusRule::Gets) << e.what();
        EXPECT_EQ(typeid(e), typeid(std::runtime_error)) << e.what();
        EXPECT_EQ(std::string(e.what()), op.notFoundText);
    }
    // Checked after every outcome, so a refused call must still have sent exactly the expected
    // request.
    ExpectTheRequest();
}

void CScopeOpTest::CheckRequestAndAnswer() {
    Script(200, GetParam().answer);
    EXPECT_EQ(Run(), GetParam().result);
    ExpectTheRequest();
}

void CScopeOpTest::CheckNotFound() { ExpectRefused(404); }

void CScopeOpTest::CheckOtherStatuses() {
    // Forget runs before each status so that ExpectTheRequest sees only that round's request; 201
    // counts as success only for rows that accept it.
    for (int status : {201, 204, 400, 412, 500}) {
        SCOPED_TRACE(status);
        Forget();
        if (status == 201 && GetParam().accepts201) {
            CheckRequestAndAnswer();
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
        // A row that ignores the body returns its usual result whatever comes back.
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

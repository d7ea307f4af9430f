#pragma once

// One table row per operation of a REST scope, and the checks every row goes through
// against the fake backup agent: the exact request and the reading of a 200 answer,
// what 404 does, other statuses, and answers that do not read. A row renders the
// operation's result as text ("empty" for an empty result), so that one table holds
// operations of every result type.
//
//   class RepositoryScopeTest : public testing::CScopeOperationTest<CRestBackupRepositoryScope> {
//       CRestBackupRepositoryScope& TheScope() override { return *Client().GetBackupRepositoryScope(); }
//   };
//   AGENTCLIENTLIB_SCOPE_OPERATION_TESTS(RepositoryScopeTest, kOperations)

#include <functional>
#include <ostream>
#include <stdexcept>
#include <string>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "agentclientlib/exc/RestExceptions.h"
#include "agentclientlib/internal/dto/DtoMapping.h"
#include "support/ScopeTest.h"

namespace agentclientlib::testing {

enum class EStatusRule {
    Error,          // only 200 succeeds
    EmptyOn404,     // a Find: 404 is an empty result
    OwnErrorOn404,  // a Get: 404 is the operation's own std::runtime_error
    FalseOn412,     // 412 answers false
};

template <class Scope>
struct SScopeOperation {
    const char* name;
    std::function<std::string(Scope&)> call;
    std::string method;
    std::string path;    // as scripted: raw, without the query
    std::string target;  // as sent: path and query
    std::string body;    // exact JSON text sent; empty: no body
    std::string answer;  // the 200 answer
    std::string result;  // the rendered result of that answer
    EStatusRule rule = EStatusRule::Error;
    bool readsAnswer = true;  // false: a 200 answer is not read
};

template <class Scope>
void PrintTo(const SScopeOperation<Scope>& row, std::ostream* os) {
    *os << row.name;
}

template <class Scope>
class CScopeOperationTest : public CScopeTest, public ::testing::WithParamInterface<SScopeOperation<Scope>> {
protected:
    virtual Scope& TheScope() = 0;

    const SScopeOperation<Scope>& Op() const { return this->GetParam(); }
    std::string Call() { return Op().call(TheScope()); }

    void CheckRequestAndAnswer() {
        AnswerText(Op().method, Op().path, 200, Op().answer);
        EXPECT_EQ(Call(), Op().result);
        const auto request = OnlyRequest();
        if (Op().body.empty()) {
            ExpectRequest(request, Op().method, Op().target, Token());
        } else {
            // Compact, in declaration order, nulls written.
            ExpectRequest(request, Op().method, Op().target, Token(), nlohmann::json::parse(Op().body), &Op().body);
            EXPECT_EQ(request.Header("Content-Type"), "application/json");
        }
    }

    void CheckNotFound() {
        Answer(Op().method, Op().path, 404, {{"type", "NotFound"}, {"message", "Not here"}, {"stackTrace", ""}});
        if (Op().rule == EStatusRule::EmptyOn404) {
            EXPECT_EQ(Call(), "empty");
            return;
        }
        try {
            Call();
            ADD_FAILURE() << "404 accepted";
        } catch (const exc::CRestServerError& e) {
            EXPECT_NE(Op().rule, EStatusRule::OwnErrorOn404) << e.what();
            EXPECT_EQ(e.code().value(), 404);
            EXPECT_EQ(e.GetType(), "NotFound");
            EXPECT_EQ(e.GetMessage(), "Not here");
        } catch (const exc::CRestApiException& e) {
            ADD_FAILURE() << e.what();
        } catch (const std::runtime_error& e) {
            EXPECT_EQ(Op().rule, EStatusRule::OwnErrorOn404) << e.what();
        }
    }

    void CheckOtherStatuses() {
        for (int status : {201, 400, 412, 500}) {
            Answer(Op().method, Op().path, status, {{"type", "Boom"}, {"message", "failed"}, {"stackTrace", ""}});
            if (status == 412 && Op().rule == EStatusRule::FalseOn412) {
                EXPECT_EQ(Call(), "false");
                continue;
            }
            try {
                Call();
                ADD_FAILURE() << status << " accepted";
            } catch (const exc::CRestServerError& e) {
                EXPECT_EQ(e.code().value(), status);
                EXPECT_EQ(e.GetType(), "Boom");
                EXPECT_EQ(e.GetMessage(), "failed");
            }
        }
    }

    // JSON null, an empty body and a text that is no JSON.
    void CheckUnreadableAnswers() {
        for (const char* answer : {"null", "", "not json"}) {
            AnswerText(Op().method, Op().path, 200, answer);
            if (Op().readsAnswer) {
                EXPECT_THROW(Call(), internal::dto::ParsingError) << "answer: " << answer;
            } else {
                EXPECT_EQ(Call(), Op().result) << "answer: " << answer;
            }
        }
    }
};

}  // namespace agentclientlib::testing

// Every check for every row of `rows` (a container of SScopeOperation), each test named
// after its row.
#define AGENTCLIENTLIB_SCOPE_OPERATION_TESTS(Fixture, rows)                                            \
    TEST_P(Fixture, SendsTheRequestAndReadsTheAnswer) { CheckRequestAndAnswer(); }                     \
    TEST_P(Fixture, NotFound) { CheckNotFound(); }                                                     \
    TEST_P(Fixture, OtherStatuses) { CheckOtherStatuses(); }                                           \
    TEST_P(Fixture, UnreadableAnswer) { CheckUnreadableAnswers(); }                                    \
    INSTANTIATE_TEST_SUITE_P(Operations, Fixture, ::testing::ValuesIn(rows), ::agentclientlib::testing::RowName);

#pragma once

// One table row per REST operation of a scope, and the checks every row goes through
// against the fake backup agent: the exact request it sends, the reading of its 200
// answer, and what it makes of 404, of other statuses and of a JSON null answer.
// A test file derives its own fixture from CScopeOpTest, so that its suite name is its
// own, and instantiates it with its rows:
//
//   class ProductOpTest : public testing::CScopeOpTest {};
//   AGENTCLIENTLIB_SCOPE_OP_TESTS(ProductOpTest)
//   INSTANTIATE_TEST_SUITE_P(Product, ProductOpTest, ::testing::ValuesIn(kOps), RowName);

#include <functional>
#include <ostream>
#include <stdexcept>
#include <string>
#include <typeinfo>

#include <gtest/gtest.h>

#include "agentclientlib/exc/RestExceptions.h"
#include "agentclientlib/internal/dto/DtoMapping.h"
#include "support/ScopeTest.h"

namespace agentclientlib::testing {

// What an operation makes of a status other than the ones it accepts.
enum class ERefusal {
    Throws,    // the server error (a 404 too)
    Finds,     // 404 is "not found": the empty result ("empty"); other statuses throw
    Gets,      // 404 is std::runtime_error with `notFoundText`; other statuses throw
    Tries,     // every failure gives "false"
    Reports,   // the error is returned: "error <status> <message>"
};

struct SScopeOp {
    std::string name;
    std::string method;
    std::string target;      // raw, with the query
    std::string body;        // exact bytes sent; empty: no body
    bool jsonBody = true;    // the body goes as application/json (else without a Content-Type)
    std::string answer;      // the 200 answer's body
    std::string result;      // what `call` renders from it
    bool reads = true;       // the 200 answer is parsed
    ERefusal refusal = ERefusal::Throws;
    std::string notFoundText = {};
    bool accepts201 = false;
    std::function<std::string(CRestClient&)> call = {};
};

inline void PrintTo(const SScopeOp& op, std::ostream* os) { *os << op.name; }

class CScopeOpTest : public CScopeTest, public ::testing::WithParamInterface<SScopeOp> {
protected:
    static std::string PathOf(const std::string& target) { return target.substr(0, target.find('?')); }

    void Script(int status, const std::string& body) {
        AnswerText(GetParam().method, PathOf(GetParam().target), status, body);
    }

    std::string Run() { return GetParam().call(Client()); }

    // The operation sent exactly its one request.
    void ExpectTheRequest() {
        const SScopeOp& op = GetParam();
        const auto request = OnlyRequest();
        EXPECT_EQ(request.method, op.method);
        EXPECT_EQ(request.target, op.target);
        EXPECT_EQ(request.Header("Authorization"), "Bearer " + Token());
        EXPECT_EQ(request.hasBody, !op.body.empty());
        EXPECT_EQ(request.body, op.body);
        if (!op.body.empty() && op.jsonBody) {
            EXPECT_EQ(request.Header("Content-Type"), "application/json");
        }
        if (!op.jsonBody) {
            EXPECT_FALSE(request.HasHeader("Content-Type"));
        }
    }

    // A refused status, answered with the agent's error object.
    void ExpectRefused(int status) {
        const SScopeOp& op = GetParam();
        // A 204 answer carries no body: its error has no type and the status class as message.
        const bool bodyless = status == 204;
        Script(status, bodyless ? "" : R"({"type":"SomeError","message":"refused here","stackTrace":""})");
        const std::string type = bodyless ? "" : "SomeError";
        const std::string message = bodyless ? exc::HttpStatusClassText(status) : "refused here";
        const std::string refused = "error " + std::to_string(status) + " " + message;
        try {
            const std::string result = Run();
            if (op.refusal == ERefusal::Tries) {
                EXPECT_EQ(result, "false");
            } else if (op.refusal == ERefusal::Reports) {
                EXPECT_EQ(result, refused);
            } else if (op.refusal == ERefusal::Finds && status == 404) {
                EXPECT_EQ(result, "empty");
            } else {
                ADD_FAILURE() << "status " << status << " gave: " << result;
            }
        } catch (const exc::CRestServerError& e) {
            EXPECT_TRUE(op.refusal == ERefusal::Throws || (status != 404 && op.refusal != ERefusal::Tries &&
                                                           op.refusal != ERefusal::Reports))
                << e.what();
            EXPECT_EQ(e.code().value(), status);
            EXPECT_EQ(e.GetType(), type);
            EXPECT_EQ(e.GetMessage(), message);
        } catch (const std::runtime_error& e) {
            EXPECT_EQ(op.refusal, ERefusal::Gets) << e.what();
            EXPECT_EQ(status, 404);
            EXPECT_EQ(typeid(e), typeid(std::runtime_error));
            EXPECT_EQ(std::string(e.what()), op.notFoundText);
        }
        ExpectTheRequest();
    }

    void CheckRequestAndAnswer() {
        Script(200, GetParam().answer);
        EXPECT_EQ(Run(), GetParam().result);
        ExpectTheRequest();
    }

    void CheckNotFound() { ExpectRefused(404); }

    void CheckOnlySuccessStatusesSucceed() {
        for (int status : {201, 204, 500}) {
            SCOPED_TRACE(status);
            Forget();
            if (status == 201 && GetParam().accepts201) {
                Script(status, GetParam().answer);
                EXPECT_EQ(Run(), GetParam().result);
                ExpectTheRequest();
            } else {
                ExpectRefused(status);
            }
        }
    }

    void CheckNullAnswerIsAParsingError() {
        Script(200, "null");
        if (!GetParam().reads) {
            EXPECT_EQ(Run(), GetParam().result);
            return;
        }
        try {
            const std::string result = Run();
            ADD_FAILURE() << "accepted: " << result;
        } catch (const internal::dto::ParsingError& e) {
            EXPECT_EQ(e.GetCode(), 3) << e.what();
        } catch (const std::exception& e) {
            // A Try operation turns it into false.
            ADD_FAILURE() << typeid(e).name() << ": " << e.what();
        }
    }
};

}  // namespace agentclientlib::testing

// The checks of CScopeOpTest as the tests of `Fixture`, a class derived from it.
#define AGENTCLIENTLIB_SCOPE_OP_TESTS(Fixture)                                                         \
    TEST_P(Fixture, SendsItsRequestAndReadsTheAnswer) { CheckRequestAndAnswer(); }                     \
    TEST_P(Fixture, NotFound) { CheckNotFound(); }                                                     \
    TEST_P(Fixture, OnlyItsSuccessStatusesSucceed) { CheckOnlySuccessStatusesSucceed(); }              \
    TEST_P(Fixture, NullAnswerIsAParsingError) { CheckNullAnswerIsAParsingError(); }

#include "support/ScopeCallTest.h"

#include <typeinfo>

#include "agentclientlib/exc/RestExceptions.h"
#include "agentclientlib/internal/dto/DtoMapping.h"

namespace agentclientlib::testing {

std::string Outcome(const std::function<std::string()>& call) {
    try {
        return call();
    } catch (const exc::CRestServerError& e) {
        return "server error " + std::to_string(e.code().value()) + ": " + e.GetMessage();
    } catch (const exc::CRestApiException& e) {
        return "rest error: " + e.GetMessage();
    } catch (const internal::dto::ParsingError&) {
        return "parsing error";
    } catch (const std::runtime_error& e) {
        if (typeid(e) != typeid(std::runtime_error)) return std::string("other error: ") + e.what();
        return std::string("error: ") + e.what();
    } catch (const std::exception& e) {
        return std::string("other error: ") + e.what();
    }
}

void CScopeCallTest::Run(const SScopeCallRow& row) {
    AnswerText(row.method, row.path, row.status, row.answer);
    EXPECT_EQ(Outcome([&] { return row.call(Client()); }), row.expected);
    const auto request = OnlyRequest();
    EXPECT_EQ(request.method, row.method);
    EXPECT_EQ(request.target, row.target);
    EXPECT_EQ(request.Header("Authorization"), "Bearer " + Token());
    EXPECT_EQ(request.body, row.body);
    EXPECT_EQ(request.hasBody, !row.body.empty());
    EXPECT_EQ(request.Header("Content-Type"), row.body.empty() ? "" : "application/json");
}

void CSecretEchoTest::ExpectSecretKept(const SSecretCallRow& row) {
    for (const int status : {500, 400, 200}) {
        Forget();
        Log()->Clear();
        AnswerEcho(row.method, row.path, status);
        std::string failure;
        try {
            row.call(Client());
        } catch (const std::exception& e) {
            failure = e.what();
        }
        if (status != 200) {
            EXPECT_FALSE(failure.empty()) << status;
        }
        const auto request = OnlyRequest();
        EXPECT_NE(request.body.find(row.secret), std::string::npos) << "the secret was not sent";
        EXPECT_EQ(failure.find(row.secret), std::string::npos) << status << ": " << failure;
        for (const auto& line : Log()->Texts()) {
            EXPECT_EQ(line.find(row.secret), std::string::npos) << status << ": " << line;
        }
    }
}

}  // namespace agentclientlib::testing

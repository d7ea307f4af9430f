/*
 * Checks one secret-carrying call against three scripted echoes of its own body. The secret must
 * have gone out, yet it must appear in neither the exception text nor any log line.
 */
#include "support/ScopeCallTest.h"

namespace agentclientlib::testing {

void CSecretEchoTest::ExpectSecretKept(const SSecretCallRow& row) {
    for (const int status : {500, 400, 200}) {
        // Reset for each status so that OnlyRequest and the log scan see only this round.
        Forget();
        Log()->Clear();
        AnswerEcho(row.method, row.path, status);
        std::string failure;
        try {
            row.call(Client());
        } catch (const std::exception& e) {
            failure = e.what();
        }
        // A 200 answer is not required to fail; only 500 and 400 are.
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

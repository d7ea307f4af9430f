/*
 * Runs a call that must throw a traced REST failure and checks both the exception's message and
 * the three lines of its what-text. A call that returns normally records a test failure; an
 * exception of any type other than exc::CRestApiException is not caught and leaves the check.
 */
#include "support/TracedFailure.h"

#include <sstream>
#include <vector>

#include <gtest/gtest.h>

#include "agentclientlib/exc/RestExceptions.h"

namespace agentclientlib::testing {

void ExpectTracedFailure(const std::function<void()>& call, const std::string& reason, const std::string& trace,
                         const std::string& function) {
    try {
        call();
        ADD_FAILURE() << "no failure; expected: " << reason;
    } catch (const exc::CRestApiException& e) {
        EXPECT_EQ(e.GetMessage(), reason);
        std::vector<std::string> lines;
        std::istringstream in(e.what());
        for (std::string line; std::getline(in, line);) lines.push_back(line);
        // ASSERT ends the check here, so the indexed reads below stay within the three lines.
        ASSERT_EQ(lines.size(), 3u) << e.what();
        EXPECT_EQ(lines[0], reason);
        EXPECT_EQ(lines[1], "--tr:" + trace);
        // rfind from position 0 is a prefix test: it returns 0 only when the line starts with
        // "--tr:in ".
        EXPECT_EQ(lines[2].rfind("--tr:in ", 0), 0u) << lines[2];
        if (!function.empty()) {
            EXPECT_NE(lines[2].find(function), std::string::npos) << lines[2];
        }
    }
}

}  // namespace agentclientlib::testing

// What of an answer reaches an error text: every form in which a peer can write a secret
// back is blotted, and a JSON answer keeps its structure whatever the secret is.
#include "internal/AnswerGate.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "support/ScopeTest.h"

namespace answer_gate_test {
namespace {

using agentclientlib::internal::BlotAnswer;
using agentclientlib::internal::CollectSecretFields;
using json = nlohmann::json;

struct SGateRow {
    const char* name;
    std::string body;
    std::vector<std::string> secrets;
    std::string expected;  // JSON answers compare as JSON, others byte for byte
};

void PrintTo(const SGateRow& row, std::ostream* os) { *os << row.name; }

// The request as we send it, and as a peer quotes it inside its error message.
std::string Request(const std::string& secret) { return json{{"login", "admin"}, {"pwd", secret}}.dump(); }
std::string Refusal(const std::string& message) { return json{{"type", "Refused"}, {"message", message}}.dump(); }

class AnswerGateTest : public ::testing::TestWithParam<SGateRow> {};

TEST_P(AnswerGateTest, BlotsEveryFormAndKeepsTheStructure) {
    const SGateRow& row = GetParam();
    const std::string shown = BlotAnswer(row.body, row.secrets);
    const json expected = json::parse(row.expected, nullptr, false);
    if (expected.is_discarded()) {
        EXPECT_EQ(shown, row.expected);
    } else {
        EXPECT_EQ(json::parse(shown), expected) << shown;
    }
}

const std::string kQuoted = "p\"q\\w";  // a quote and a backslash

INSTANTIATE_TEST_SUITE_P(
    Answers, AnswerGateTest,
    ::testing::Values(
        SGateRow{"text_as_sent", "refused pass=Pa55w0rd!", {"Pa55w0rd!"}, "refused pass=***"},
        SGateRow{"text_echoing_the_json_request", Request(kQuoted), {kQuoted}, R"({"login":"admin","pwd":"***"})"},
        SGateRow{"text_percent_encoded",
                 "GET /x?key=p%22q%5Cw and /x?key=p%22q%5cw",
                 {kQuoted},
                 "GET /x?key=*** and /x?key=***"},
        SGateRow{"message_quoting_the_request",
                 Refusal("Refused: " + Request(kQuoted)),
                 {kQuoted},
                 Refusal("Refused: " + Request("***"))},
        SGateRow{"message_quoting_it_twice",
                 Refusal("Refused: " + json(Request(kQuoted)).dump()),
                 {kQuoted},
                 Refusal("Refused: " + json(Request("***")).dump())},
        SGateRow{"message_quoting_it_three_times",
                 Refusal("Refused: " + json(json(Request(kQuoted)).dump()).dump()),
                 {kQuoted},
                 Refusal("Refused: " + json(json(Request("***")).dump()).dump())},
        // Python writes every byte above 0x7F as \u escapes.
        SGateRow{"message_with_ascii_escapes",
                 Refusal(R"(Refused: {"pwd": "p\u00e4ss\/w"})"),
                 {"p\xC3\xA4ss/w"},
                 Refusal(R"(Refused: {"pwd": "***"})")},
        // A one-letter secret, or one that is a key or a quote, blots letters but never breaks
        // the object: the agent's type and message come through.
        SGateRow{"one_letter", Refusal("Wrong key"), {"e"}, R"({"type":"Refused","message":"Wrong k***y"})"},
        SGateRow{"equal_to_a_key",
                 R"({"type":"T","message":"Share is not reachable"})",
                 {"type"},
                 R"({"type":"T","message":"Share is not reachable"})"},
        SGateRow{"a_quote",
                 R"({"type":"T","message":"Share \"s\" is not reachable"})",
                 {"\""},
                 R"({"type":"T","message":"Share ***s*** is not reachable"})"},
        // The record an answer carries: its secret fields, whole, wherever they stand.
        SGateRow{"record_secret_fields",
                 R"({"name":"n","password":"zz","creds":[{"sharedKey":"k"}]})",
                 {},
                 R"({"name":"n","password":"***","creds":[{"sharedKey":"***"}]})"},
        SGateRow{"record_cut_short", R"({"name":"n","password":"Pa5)", {}, R"({"name":"n","password":"***)"},
        SGateRow{"record_quoted_in_a_message",
                 Refusal(R"(Refused {"secretAccessKey":"zz\"y","a":1})"),
                 {},
                 Refusal(R"(Refused {"secretAccessKey":"***","a":1})")},
        SGateRow{"record_quoted_twice",
                 Refusal("Refused " + json(R"({"secret":"z\\z","a":1})").dump()),
                 {},
                 Refusal("Refused " + json(R"({"secret":"***","a":1})").dump())},
        SGateRow{"nothing_to_blot_stays_as_it_is",
                 R"({"type" : "T", "message":"M"})",
                 {"absent"},
                 R"({"type" : "T", "message":"M"})"},
        SGateRow{"empty_secret_is_none", "text", {""}, "text"}),
    agentclientlib::testing::RowName);

TEST(AnswerGateSecrets, SecretFieldsOfARequestAnywhereInIt) {
    std::vector<std::string> secrets{"kept"};
    CollectSecretFields(R"({"a":{"password":"p1"},"b":[{"secretAccessKey":"k2"},{"sharedKey":""}],"secret":5})",
                        secrets);
    CollectSecretFields("not json", secrets);
    EXPECT_EQ(secrets, (std::vector<std::string>{"kept", "p1", "k2"}));
}

}  // namespace
}  // namespace answer_gate_test

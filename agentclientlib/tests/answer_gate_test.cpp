// What of an answer reaches an error text: every form in which a peer can write a secret
// back is blotted, and a JSON answer keeps its structure whatever the secret is.
#include "internal/AnswerGate.h"

#include <cstdio>
#include <functional>
#include <string>
#include <string_view>
#include <tuple>
#include <utility>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "internal/EscapeForms.h"
#include "support/EchoForms.h"
#include "support/ScopeTest.h"

namespace answer_gate_test {
namespace {

using agentclientlib::internal::BlotAnswer;
using agentclientlib::internal::CAnswerGate;
using agentclientlib::internal::CollectSecretFields;
using agentclientlib::internal::CutAnswerText;
using agentclientlib::internal::DecodeEscapes;
using agentclientlib::internal::kMaxAnswerText;
using agentclientlib::testing::Html;
using agentclientlib::testing::JsonContent;
using agentclientlib::testing::Percent;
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

// ---- every form a server writes a secret in, in every kind of answer ----------------------

// Secrets with what encoders treat specially: blanks, a slash, a quote, '&', '<', '>', an
// apostrophe, '+', '@', '!' and letters beyond ASCII.
const std::string kAwkward = "Pa55 w0rd/\xC3\xA4\"&<x>'+!@(2024)";
const std::string kPlainish = "svc backup@nas2024";

// A JSON string's content as Go and .NET write it: '&', '<', '>', '\'' and '+' as \u escapes.
std::string GoJson(const std::string& text) {
    std::string go;
    for (const char c : JsonContent(text)) {
        char escape[8];
        std::snprintf(escape, sizeof(escape), "\\u%04x", static_cast<unsigned>(c));
        go += std::string_view("&<>'+").find(c) != std::string_view::npos ? std::string(escape) : std::string(1, c);
    }
    return go;
}

using Writer = std::function<std::string(const std::string&)>;

// How the secret stands in the text of the answer. `encode` writes any run of the secret the
// way the form writes the whole (none for forms that only cut it).
struct SForm {
    const char* name;
    Writer write;
    Writer encode;
};

const std::vector<SForm> kForms = {
    {"form_encoded", [](const std::string& s) { return "key=" + Percent(s, "", "+"); },
     [](const std::string& s) { return Percent(s, "", "+"); }},
    {"url_reserved_kept", [](const std::string& s) { return "smb://svc:" + Percent(s, "!'()*/") + "@nas/share"; },
     [](const std::string& s) { return Percent(s, "!'()*/"); }},
    {"percent_twice", [](const std::string& s) { return "next=" + Percent(Percent(s)); },
     [](const std::string& s) { return Percent(Percent(s)); }},
    {"html_named", [](const std::string& s) { return "<b>" + Html(s) + "</b>"; },
     [](const std::string& s) { return Html(s); }},
    {"html_hex_apostrophe", [](const std::string& s) { return "<b>" + Html(s, false, "&#x27;") + "</b>"; },
     [](const std::string& s) { return Html(s, false, "&#x27;"); }},
    {"html_numeric", [](const std::string& s) { return "<b>" + Html(s, true) + "</b>"; },
     [](const std::string& s) { return Html(s, true); }},
    {"json_go_style", [](const std::string& s) { return "{\"pwd\":\"" + GoJson(s) + "\"}"; }, GoJson},
    {"json_in_html",
     [](const std::string& s) { return "<pre>" + Html("{\"pwd\":\"" + JsonContent(s) + "\"}") + "</pre>"; },
     [](const std::string& s) { return Html(JsonContent(s)); }},
    {"url_in_json_twice",
     [](const std::string& s) { return JsonContent(JsonContent("GET /x?key=" + Percent(s, "", "+"))); },
     [](const std::string& s) { return JsonContent(JsonContent(Percent(s, "", "+"))); }},
    {"first_part", [](const std::string& s) { return "Refused " + s.substr(0, 12) + "..."; }, nullptr},
    {"split_in_two_fields",
     [](const std::string& s) {
         return "{\"user\":\"" + JsonContent(s.substr(0, 10)) + "\",\"domain\":\"" + JsonContent(s.substr(10)) + "\"}";
     },
     nullptr},
    {"folded_over_two_lines", [](const std::string& s) { return s.substr(0, 9) + "\r\n " + s.substr(9); }, nullptr},
};

// The answer the text stands in; `encode` writes a text as the answer writes it.
struct SAnswerShape {
    const char* name;
    Writer write;
    Writer encode;
    bool json;
};

const std::vector<SAnswerShape> kShapes = {
    {"json_error",
     [](const std::string& text) {
         return json{{"type", "Refused"}, {"message", "Refused: " + text}, {"stackTrace", "at Refuse()"}}.dump();
     },
     [](const std::string& text) { return JsonContent(text); }, true},
    {"go_json_error",
     [](const std::string& text) {
         return "{\"type\":\"Refused\",\"message\":\"Refused: " + GoJson(text) + "\",\"stackTrace\":\"at Refuse()\"}";
     },
     GoJson, true},
    {"html_page",
     [](const std::string& text) { return "<html><body><h1>500</h1><p>" + Html(text) + "</p></body></html>"; },
     [](const std::string& text) { return Html(text); }, false},
    {"plain_text", [](const std::string& text) { return "Refused: " + text + "\n"; },
     [](const std::string& text) { return text; }, false},
};

// Every run of 8 characters (not bytes: the secrets here hold a two-byte letter).
std::vector<std::string> RunsOf(const std::string& secret) {
    std::vector<std::size_t> starts;
    for (std::size_t i = 0; i < secret.size(); ++i)
        if ((static_cast<unsigned char>(secret[i]) & 0xC0) != 0x80) starts.push_back(i);
    starts.push_back(secret.size());
    std::vector<std::string> runs;
    for (std::size_t first = 0; first + 8 < starts.size(); ++first)
        runs.push_back(secret.substr(starts[first], starts[first + 8] - starts[first]));
    return runs;
}

class AnswerFormsTest : public ::testing::TestWithParam<std::tuple<SForm, SAnswerShape>> {};

TEST_P(AnswerFormsTest, NoRunOfTheSecretSurvives) {
    const auto& [form, shape] = GetParam();
    for (const std::string& secret : {kAwkward, kPlainish}) {
        const std::string answer = shape.write(form.write(secret));
        const std::string shown = BlotAnswer(answer, {secret});
        SCOPED_TRACE(answer + "\n -> " + shown);
        for (const std::string& run : RunsOf(secret)) {
            std::vector<std::string> written{run, shape.encode(run)};
            if (form.encode) {
                written.push_back(form.encode(run));
                written.push_back(shape.encode(form.encode(run)));
            }
            for (const std::string& text : written) EXPECT_EQ(shown.find(text), std::string::npos) << text;
        }
        if (shape.json) {
            const json parsed = json::parse(shown, nullptr, false);
            ASSERT_FALSE(parsed.is_discarded()) << "no longer JSON";
            EXPECT_EQ(parsed.value("type", ""), "Refused");
            EXPECT_EQ(parsed.value("stackTrace", ""), "at Refuse()");
            EXPECT_EQ(parsed.value("message", "").rfind("Refused: ", 0), 0u);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(FormsAndAnswers, AnswerFormsTest,
                         ::testing::Combine(::testing::ValuesIn(kForms), ::testing::ValuesIn(kShapes)),
                         [](const ::testing::TestParamInfo<AnswerFormsTest::ParamType>& info) {
                             return std::string(std::get<0>(info.param).name) + "_in_" + std::get<1>(info.param).name;
                         });

// ---- what the gate keeps, byte for byte --------------------------------------------------

class AnswerGateKeepsTest : public ::testing::TestWithParam<SGateRow> {};

TEST_P(AnswerGateKeepsTest, WritesTheAnswerAsItCameButTheBlots) {
    EXPECT_EQ(BlotAnswer(GetParam().body, GetParam().secrets), GetParam().expected);
}

const std::string kOrdinary =
    R"x({"type":"RepositoryUnavailable","message":"The share \"\\\\nas\\backup\" is not reachable: )x"
    R"x(access denied (0x80070005) \u00e9t\u00e9 & <retry> 100%","stackTrace":"   at Share.Open()\n   at Job.Run()"})x";

INSTANTIATE_TEST_SUITE_P(
    Answers, AnswerGateKeepsTest,
    ::testing::Values(
        // What holds no secret comes through as it came, escapes and all.
        SGateRow{"ordinary_json_error", kOrdinary, {kAwkward, kPlainish, "token-abcdefgh"}, kOrdinary},
        SGateRow{"ordinary_html_page",
                 "<p>Service &amp; agent &lt;down&gt; &#39;now&#39; 50%</p>",
                 {kAwkward},
                 "<p>Service &amp; agent &lt;down&gt; &#39;now&#39; 50%</p>"},
        // The error type names the agent's error class: the service maps it to codes.
        SGateRow{"type_holding_a_short_secret",
                 R"({"type":"JobIsRunning","message":"Job Running"})",
                 {"Running"},
                 R"({"type":"JobIsRunning","message":"Job ***"})"},
        SGateRow{"type_that_is_no_class_name",
                 R"({"type":"Refused Pa55-w0rd-s3cret","message":"m"})",
                 {"Pa55-w0rd-s3cret"},
                 R"({"type":"Refused ***","message":"m"})"},
        SGateRow{"nested_type_is_text",
                 R"({"type":"T","cause":{"type":"Running"}})",
                 {"Running"},
                 R"({"type":"T","cause":{"type":"***"}})"},
        // Fails closed: a key written twice, the first time with the secret.
        SGateRow{"duplicate_key",
                 R"({"message":"Refused: Pa55-w0rd-s3cret","message":"Refused","stackTrace":["at a"]})",
                 {"Pa55-w0rd-s3cret"},
                 R"({"message":"Refused: ***","message":"Refused","stackTrace":["at a"]})"},
        // A number gives the secret away as much as a string does.
        SGateRow{"secret_as_a_number",
                 R"({"type":"T","pin":12345678901,"n":7})",
                 {"12345678901"},
                 R"({"type":"T","pin":"***","n":7})"},
        SGateRow{
            "record_field_as_a_number", R"({"type":"T","password":20242024})", {}, R"({"type":"T","password":"***"})"},
        // The record rule in an HTML page, and the value it finds wherever else it stands.
        SGateRow{"record_in_html",
                 "<pre>{&quot;password&quot;:&quot;hunter2x&quot;}</pre> hunter2x",
                 {},
                 "<pre>{&quot;password&quot;:&quot;***&quot;}</pre> ***"},
        SGateRow{"record_value_elsewhere",
                 R"({"type":"T","message":"user s3cr3t-Value!","record":{"secret":"s3cr3t-Value!"}})",
                 {},
                 R"({"type":"T","message":"user ***","record":{"secret":"***"}})"},
        // An escape of characters decoded from two families, read both ways: a JSON text
        // quoted in HTML quoted in JSON, and a backslash percent-encoded beside the escapes of
        // a JSON text (written as Go writes '+') quoted in JSON.
        SGateRow{"json_in_html_in_json",
                 R"({"type":"T","message":"a\\&quot;bcdefg"})",
                 {"a\"bcdefg"},
                 R"({"type":"T","message":"***"})"},
        SGateRow{"percent_backslash_beside_json_escapes",
                 R"({"type":"T","message":"x%5C\\u002Byz123"})",
                 {"x\\ yz123"},
                 R"({"type":"T","message":"***"})"},
        // A surrogate pair is one character: neither half is left behind.
        SGateRow{"surrogate_pair",
                 R"({"type":"T","message":"key \ud83d\ude00abcdefgh"})",
                 {"\xF0\x9F\x98\x80"
                  "abcdefgh"},
                 R"({"type":"T","message":"key ***"})"},
        // A character of several bytes is blotted whole in a text.
        SGateRow{"text_multibyte",
                 "x \xC3\xA4\xC3\xB6\xC3\xBC\xC3\x9F"
                 "1234 y",
                 {"\xC3\xB6\xC3\xBC\xC3\x9F"
                  "1234 y"},
                 "x \xC3\xA4***"}),
    agentclientlib::testing::RowName);

TEST(AnswerGateCut, LongTextsAreCutAtACharacterWithWhatWasLeftOut) {
    EXPECT_EQ(CutAnswerText("short"), "short");
    const std::string exact(kMaxAnswerText, 'a');
    EXPECT_EQ(CutAnswerText(exact), exact);
    // A two-byte letter across the cut is left out whole.
    std::string text(kMaxAnswerText - 1, 'a');
    text += "\xC3\xA4" + std::string(100, 'b');
    EXPECT_EQ(CutAnswerText(text), std::string(kMaxAnswerText - 1, 'a') + " [102 more bytes left out]");
}

TEST(AnswerGateCut, PassBlotsBeforeItCuts) {
    // A secret across the cut: blotted first, so that its first characters are not left
    // before the cut as a part too short to be blotted.
    std::string text(kMaxAnswerText - 4, 'a');
    text += "Pa55-w0rd-s3cret" + std::string(40, 'b');
    const std::string shown = CAnswerGate({"Pa55-w0rd-s3cret"}).Pass(text);
    EXPECT_EQ(shown.substr(kMaxAnswerText - 6), "aa***b [39 more bytes left out]");
}

TEST(AnswerGateCost, LargeHostileAnswersAreReadOnce) {
    // Each of these took minutes: echoes replaced one by one, record fields found again and again.
    std::string records;
    while (records.size() < (4u << 20)) records += "\"password\":\"x\",";
    EXPECT_EQ(BlotAnswer(records, {}).find('x'), std::string::npos);
    std::string echoes;
    while (echoes.size() < (4u << 20)) echoes += "Refused " + JsonContent(JsonContent(kAwkward)) + ", ";
    const std::string blotted = BlotAnswer(json{{"type", "T"}, {"message", echoes}}.dump(), {kAwkward});
    for (const std::string& run : RunsOf(kAwkward)) EXPECT_EQ(blotted.find(run), std::string::npos);
    EXPECT_EQ(blotted.find("Pa55"), std::string::npos);
}

// The escapes a level reads: each family, its edges, and what is no escape.
TEST(EscapeForms, DecodesEachFamilyOnce) {
    const std::vector<std::pair<std::string, std::string>> cases = {
        {R"(\"\\\/\'\b\f\n\r\t)", "\"\\/'\b\f\n\r\t"},
        // \u escapes stand for characters, a lone surrogate as its three bytes; \x and % for bytes.
        {R"(\u00e4\u00C4\x41\xc3\xa4\uD83D)",
         "\xC3\xA4\xC3\x84"
         "A\xC3\xA4\xED\xA0\xBD"},
        {"%41%c3%A4%u00e4%U00E4+", "A\xC3\xA4\xC3\xA4\xC3\xA4+"},
        {"&quot;&amp;&lt;&gt;&apos;&#39;&#x27;&#X1F600;&#1114111;", "\"&<>'''\xF0\x9F\x98\x80\xF4\x8F\xBF\xBF"},
        // No escapes: unknown, cut short, out of range, NUL and surrogates as references.
        {R"(\q %4 %G1 &nbsp; &#; &#x; &#0; &#xD800; &#1114112; &#12345678; &#x1234567; &quo)",
         R"(\q %4 %G1 &nbsp; &#; &#x; &#0; &#xD800; &#1114112; &#12345678; &#x1234567; &quo)"},
        // Once: what a decoding forms is left for the next.
        {"%2541 \\\\u0041 &amp;lt;", "%41 \\u0041 &lt;"},
    };
    for (const auto& [text, decoded] : cases) EXPECT_EQ(DecodeEscapes(text), decoded) << text;
}

}  // namespace
}  // namespace answer_gate_test

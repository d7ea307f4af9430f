// What of an answer reaches an error text: every form in which a peer can write a secret
// back is blotted, and a JSON answer keeps its structure whatever the secret is.
#include "internal/AnswerGate.h"

#include <cstdint>
#include <cstdio>
#include <functional>
#include <random>
#include <string>
#include <string_view>
#include <tuple>
#include <utility>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "internal/gate/Views.h"
#include "support/EchoForms.h"
#include "support/ScopeTest.h"

namespace answer_gate_test {
namespace {

using agentclientlib::internal::BlotAnswer;
using agentclientlib::internal::CAnswerGate;
using agentclientlib::internal::CollectSecretFields;
using agentclientlib::internal::CutAnswerText;
using agentclientlib::internal::kMaxAnswerText;
using agentclientlib::testing::AsciiJson;
using agentclientlib::testing::Html;
using agentclientlib::testing::HtmlNamed;
using agentclientlib::testing::HtmlUtf16;
using agentclientlib::testing::JavaProperties;
using agentclientlib::testing::JsCodePoints;
using agentclientlib::testing::JsEscape;
using agentclientlib::testing::JsonContent;
using agentclientlib::testing::Mojibake;
using agentclientlib::testing::Percent;
using agentclientlib::testing::PythonRepr;
using agentclientlib::testing::RegexQuoted;
using agentclientlib::testing::Windows1252;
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
// Every 8 characters of it hold a letter beyond ASCII; the first 19 only letters of Latin-1.
// Letters written as surrogate pairs by an ASCII-only writer, then a backslash and a quote.
const std::string kFaces =
    "\xF0\x9F\x98\x80\xF0\x9F\x98\x83\xF0\x9F\x98\x84\xF0\x9F\x98\x81\xF0\x9F\x98\x86\xF0\x9F\x98\x85\xF0\x9F\x98\x82"
    "\xF0\x9F\xA4\xA3\\\"ok";
// Backslashes beside blanks: a form writes the blank as '+', which a JSON writer may escape.
const std::string kBackslashes = "ab\\\\\\\\ cx\\\\ 2024";
const std::string kLetters =
    "d\xC3\xA9j\xC3\xA0 vu, Gr\xC3\xBC\xC3\x9F"
    "e \xC3\xA4\xC3\xB6\xC3\xBC \xE2\x82\xAC-\xC5\x93uvre";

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
    // Another character set than UTF-8, and the escapes of letters beyond ASCII.
    {"windows_1252", [](const std::string& s) { return "<p>" + Windows1252(s) + "</p>"; }, Windows1252},
    {"js_escape", [](const std::string& s) { return "/login?pwd=" + JsEscape(s); }, JsEscape},
    {"form_in_windows_1252", [](const std::string& s) { return "key=" + Percent(Windows1252(s), "", "+"); },
     [](const std::string& s) { return Percent(Windows1252(s), "", "+"); }},
    {"html_named_table", [](const std::string& s) { return "<b>" + HtmlNamed(s) + "</b>"; }, HtmlNamed},
    {"python_repr", [](const std::string& s) { return "pwd='" + PythonRepr(s) + "'"; }, PythonRepr},
    {"js_code_points", [](const std::string& s) { return "pwd=\"" + JsCodePoints(s) + "\""; }, JsCodePoints},
    // A blank form-encoded as '+', which a JSON writer escapes, quoted once more: beside the
    // backslashes of the form it reads as another escape.
    {"form_in_go_json_twice", [](const std::string& s) { return GoJson(GoJson(Percent(s, "", "+"))); },
     [](const std::string& s) { return GoJson(GoJson(Percent(s, "", "+"))); }},
    // Surrogate pairs before characters escaped one level deeper.
    {"ascii_json_of_json", [](const std::string& s) { return "{\"pwd\":\"" + AsciiJson(JsonContent(s)) + "\"}"; },
     [](const std::string& s) { return AsciiJson(JsonContent(s)); }},
    // Escapes of mixed families earlier in the answer do not use up what reads the rest.
    {"after_mixed_escapes",
     [](const std::string& s) { return "x%5C&quot; %255C&amp;quot; y%5C&quot;%255C&amp;quot; " + JsonContent(s, 4); },
     [](const std::string& s) { return JsonContent(s, 4); }},
    // A backslash before a character that begins no escape stands for that character.
    {"java_properties", [](const std::string& s) { return "pwd=" + JavaProperties(s); }, JavaProperties},
    {"regex_quoted", [](const std::string& s) { return "pattern ^" + RegexQuoted(s) + "$"; }, RegexQuoted},
    // UTF-8 read as Windows-1252 or ISO-8859-1 and written again in UTF-8, alone and under the
    // escapes of each family.
    {"mojibake", [](const std::string& s) { return "<p>" + Mojibake(s) + "</p>"; },
     [](const std::string& s) { return Mojibake(s); }},
    {"mojibake_latin1", [](const std::string& s) { return "<p>" + Mojibake(s, true) + "</p>"; },
     [](const std::string& s) { return Mojibake(s, true); }},
    {"mojibake_twice", [](const std::string& s) { return "<p>" + Mojibake(Mojibake(s)) + "</p>"; },
     [](const std::string& s) { return Mojibake(Mojibake(s)); }},
    {"mojibake_in_ascii_json", [](const std::string& s) { return "{\"pwd\":\"" + AsciiJson(Mojibake(s)) + "\"}"; },
     [](const std::string& s) { return AsciiJson(Mojibake(s)); }},
    {"mojibake_form", [](const std::string& s) { return "key=" + Percent(Mojibake(s), "", "+"); },
     [](const std::string& s) { return Percent(Mojibake(s), "", "+"); }},
    // A JSON text in mojibake: its escapes read before the mojibake, as after it.
    {"json_in_mojibake", [](const std::string& s) { return Mojibake("{\"pwd\":\"" + JsonContent(s) + "\"}"); },
     [](const std::string& s) { return Mojibake(JsonContent(s)); }},
    {"mojibake_html_named", [](const std::string& s) { return "<b>" + HtmlNamed(Mojibake(s)) + "</b>"; },
     [](const std::string& s) { return HtmlNamed(Mojibake(s)); }},
    // Letters beyond the first plane as two numeric references, one for each UTF-16 half.
    {"html_utf16_halves", [](const std::string& s) { return "<b>" + HtmlUtf16(s) + "</b>"; },
     [](const std::string& s) { return HtmlUtf16(s); }},
    {"html_utf16_halves_hex", [](const std::string& s) { return "<b>" + HtmlUtf16(s, true) + "</b>"; },
     [](const std::string& s) { return HtmlUtf16(s, true); }},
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
         return "{\"type\":\"Refused\",\"message\":\"" + JsonContent("Refused: " + text) +
                "\",\"stackTrace\":\"at Refuse()\"}";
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
    for (const std::string& secret : {kAwkward, kPlainish, kLetters, kFaces, kBackslashes}) {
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
        // (An answer in another character set than UTF-8 is no JSON to begin with.)
        if (shape.json && !json::parse(answer, nullptr, false).is_discarded()) {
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
        // A run standing on what a JSON answer keeps (its blanks, punctuation and type) is
        // blotted as in any text: the answer is then no longer JSON.
        SGateRow{"run_on_the_json_structure", "[          1]", {"        "}, "[***1]"},
        SGateRow{"run_in_the_type",
                 R"({"type":"JobIsRunning","message":"m"})",
                 {"IsRunning"},
                 R"({"type":"Job***","message":"m"})"},
        // Windows-1252 letters whose bytes happen to make UTF-8 too ("\xE9\xA0\xA0" is one CJK
        // character) are read as the letters as well.
        SGateRow{"windows_1252_letters_that_make_utf8",
                 "pwd=caf\xE9\xA0\xA0latte!",
                 {"caf\xC3\xA9\xC2\xA0\xC2\xA0latte!"},
                 "pwd=***"},
        // A writer that leaves out the ';' of legacy names, before a ';' of the text.
        SGateRow{"legacy_name_before_a_semicolon", "<p>pwd=ab&QUOT;cdefgh</p>", {"ab\";cdefgh"}, "<p>pwd=***</p>"},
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

// ---- long answers: only what can be handed on is read ------------------------------------

std::string Filler(std::size_t size) { return std::string(size, 'f'); }

// A text of the mixture of escapes that needs more views than one answer's reading may take.
std::string MixedEscapes(std::size_t size) {
    std::string mixed;
    while (mixed.size() < size)
        mixed += "a%5C&quot;b%255C&amp;quot;c\\u0026amp;d%2522 &lt;e&gt; \\x41 &#x25;5C " + JsonContent(kAwkward, 2) +
                 " " + Html(Percent(kAwkward)) + " %u00e4&auml;\\u00e4\n";
    return mixed;
}

TEST(AnswerGateLong, TheStartIsHandedOnWithTheValuesOfSecretFieldsFoundAnywhere) {
    // The record that gives the value away stands far beyond what is read through.
    const std::string text = "user s3cr3t-Value! tried " + Filler(400 * 1024) + R"({"password":"s3cr3t-Value!"})";
    const std::string shown = CAnswerGate({}).Pass(text);
    ASSERT_EQ(shown.rfind("user *** tried fff", 0), 0u) << shown.substr(0, 40);
    const std::size_t shownOfText =
        kMaxAnswerText - std::string("user *** tried ").size() + std::string("user s3cr3t-Value! tried ").size();
    EXPECT_EQ(shown.substr(kMaxAnswerText), " [" + std::to_string(text.size() - shownOfText) + " more bytes left out]");

    // The same in the agent's error object: its message read, its stack trace only looked over.
    const std::string answer = json{{"type", "Refused"},
                                    {"message", "user s3cr3t-Value! tried"},
                                    {"stackTrace", Filler(400 * 1024) + R"({"sharedKey":"s3cr3t-Value!"})"}}
                                   .dump();
    const auto reading = CAnswerGate({}).ReadError(answer);
    ASSERT_TRUE(reading.text);
    const json error = json::parse(*reading.text);
    EXPECT_EQ(error["type"], "Refused");
    EXPECT_EQ(error["message"], "user *** tried");
    EXPECT_GT(reading.leftOut[2], 300u * 1024);
}

TEST(AnswerGateLong, WhatCannotBeReadWithinTheBoundsIsNotHandedOn) {
    // So many names of secret fields, each among other bytes, that their values cannot all be read.
    std::string names;
    for (int i = 0; names.size() < 2 * 1024 * 1024; ++i) names += "password\"" + std::to_string(i) + " ";
    EXPECT_EQ(CAnswerGate({}).Pass(names), "[" + std::to_string(names.size()) + " bytes left out]");
    // Escapes of every family inside one another, again and again: more views than the bounds
    // allow. The error object keeps its structure and its members' names; every other text,
    // the type among them, is blotted.
    const std::string mixed = MixedEscapes(200 * 1024);
    EXPECT_EQ(BlotAnswer(json{{"type", "Refused"}, {"message", mixed}, {"code", 7}}.dump(), {kAwkward}),
              R"({"***":"***","message":"***","type":"***"})");
    EXPECT_EQ(BlotAnswer(mixed, {kAwkward}), "***");
}

// ---- where a count of the gate runs out, nothing of a secret is handed on ------------------

// The value of a secret field, its letters drawn at random from `seed`: no 8 of them in a row
// stand in another's.
std::string FieldValue(unsigned seed, std::size_t size = 13) {
    std::mt19937 random(seed);
    std::string value;
    while (value.size() < size) value += "abcdefghijklmnopqrstuvwxyz0123456789"[random() % 36];
    return value;
}

// Whether any 8 characters of the (ASCII) secret stand in the text.
bool HoldsARun(const std::string& text, const std::string& secret) {
    for (std::size_t at = 0; at + 8 <= secret.size(); ++at)
        if (text.find(secret.substr(at, 8)) != std::string::npos) return true;
    return false;
}

TEST(AnswerGateCounts, EveryValueFoundStaysASecretWhereverItStands) {
    // More records than the gate keeps values of, each value also written in the message.
    json records = json::array();
    std::string tried = "tried";
    for (unsigned i = 0; i < 65; ++i) {
        records.push_back({{"password", FieldValue(i)}});
        tried += " " + FieldValue(i);
    }
    const std::string many = BlotAnswer(json{{"type", "T"}, {"message", tried}, {"records", records}}.dump(), {});
    for (unsigned i = 0; i < 65; ++i) EXPECT_FALSE(HoldsARun(many, FieldValue(i))) << i << ": " << many;
    EXPECT_FALSE(json::parse(many, nullptr, false).is_discarded()) << many;

    // A value longer than most: still a secret of the whole answer.
    const std::string longValue = FieldValue(1, 1100);
    EXPECT_EQ(BlotAnswer(
                  json{{"type", "T"}, {"message", "key " + longValue}, {"record", {{"secret", longValue}}}}.dump(), {}),
              R"({"message":"key ***","record":{"secret":"***"},"type":"T"})");

    // A value the answer cuts short: what there is of it is a secret too.
    EXPECT_EQ(BlotAnswer(R"(user s3cr3t-Value! tried {"password":"s3cr3t-Value!)", {}),
              R"(user *** tried {"password":"***)");
}

TEST(AnswerGateCounts, TheTypeIsNotHandedOnUnreadWhenTheBudgetRunsOut) {
    const std::string secret = "Pa55w0rd-as-the-Type";
    // Read whole: more views than the budget allows.
    const std::string shown =
        BlotAnswer(json{{"type", secret}, {"message", MixedEscapes(200 * 1024)}}.dump(), {secret, kAwkward});
    EXPECT_FALSE(HoldsARun(shown, secret)) << shown;
    EXPECT_EQ(shown, R"({"message":"***","type":"***"})");

    // A long error object: more names of secret fields than can be read around.
    std::string names;
    while (names.size() < 300 * 1024) names += "password\" ";
    const auto reading = CAnswerGate({secret}).ReadError(json{{"type", secret}, {"message", names}}.dump());
    ASSERT_TRUE(reading.text);
    EXPECT_FALSE(HoldsARun(*reading.text, secret)) << *reading.text;
}

TEST(AnswerGateCounts, AValueLongerThanItsReadingInALongTextIsNotHandedOn) {
    // Beyond what is read through, a record whose value runs past what is read around its
    // name; the start of the text holds the value's end.
    const std::string value = FieldValue(2, 6000);
    const std::string text =
        "user " + value.substr(5900) + " tried " + Filler(400 * 1024) + R"({"password":")" + value + "\"}";
    EXPECT_EQ(CAnswerGate({}).Pass(text), "[" + std::to_string(text.size()) + " bytes left out]");
}

// The escapes of each family: its edges, what is no escape, and that a decoding is read once.
TEST(GateEscapes, DecodesEachFamilyOnce) {
    using agentclientlib::internal::gate::DecodeOnce;
    using agentclientlib::internal::gate::EFamily;
    const std::vector<std::tuple<EFamily, std::string, std::string>> cases = {
        {EFamily::Backslash, R"(\"\\\/\'\b\f\n\r\t)", "\"\\/'\b\f\n\r\t"},
        // \u, \U and \u{...} stand for characters, surrogate pairs joined; \x for bytes, which
        // make UTF-8 where they can and Latin-1 letters where they cannot.
        {EFamily::Backslash, R"(\u00e4\u00C4\x41\xc3\xa4\xe4\U0001F600\u{20ac}\uD83D\uDE00)",
         "\xC3\xA4\xC3\x84"
         "A\xC3\xA4\xC3\xA4\xF0\x9F\x98\x80\xE2\x82\xAC\xF0\x9F\x98\x80"},
        // A backslash before any other character stands for that character, but before the
        // letters of the escapes it knows.
        {EFamily::Backslash, R"(\q\:\=\#\!\ \.\+\$\( \u12 \U0011FFFF \u{} \u{1234567} \x4)",
         R"(q:=#! .+$( \u12 \U0011FFFF \u{} \u{1234567} \x4)"},
        {EFamily::Percent, "%41%c3%A4%E4%80%u00e4%U20AC+", "A\xC3\xA4\xC3\xA4\xE2\x82\xAC\xC3\xA4\xE2\x82\xAC+"},
        {EFamily::Percent, "%4 %G1 %u12", "%4 %G1 %u12"},
        // The whole named table, legacy names without ';' and in upper case, the longest name
        // that stands there; numbers, 0x80-0x9F as Windows-1252 letters.
        {EFamily::Html, "&quot;&AMP;&QUOT&auml;&szlig;&euro;&notit;&notin;&NotEqualTilde;",
         "\"&\"\xC3\xA4\xC3\x9F\xE2\x82\xAC\xC2\xACit;\xE2\x88\x89\xE2\x89\x82\xCC\xB8"},
        {EFamily::Html, "&#39;&#x27&#X1F600;&#1114111;&#128;", "''\xF0\x9F\x98\x80\xF4\x8F\xBF\xBF\xE2\x82\xAC"},
        {EFamily::Html, "&nbspx &; &#; &#x; &#0; &#1114112; &#12345678; &quo &Euro;",
         "\xC2\xA0x &; &#; &#x; &#0; &#1114112; &#12345678; &quo &Euro;"},
        // UTF-16 halves: a pair is one character, a half alone stands as itself.
        {EFamily::Html, "&#55357;&#56832;&#xD83D;&#xde00;&#xD800;", "\xF0\x9F\x98\x80\xF0\x9F\x98\x80\xED\xA0\x80"},
        // Mojibake, of Windows-1252 and of ISO-8859-1 (\u0082 for the byte 0x82), once; what is
        // no UTF-8 in those bytes stays.
        {EFamily::Mojibake,
         "\xC3\x83\xC2\xA4\xC3\xA2\xE2\x80\x9A\xC2\xAC\xC3\xA2\xC2\x82\xC2\xAC\xC3\xB0\xC5\xB8\xCB\x9C\xE2\x82\xAC",
         "\xC3\xA4\xE2\x82\xAC\xE2\x82\xAC\xF0\x9F\x98\x80"},
        {EFamily::Mojibake, "\xC3\x83\xC6\x92\xC3\x82\xC2\xA4 caf\xC3\xA9 \xC3\x82x \xC3\xA0\xC2\x80",
         "\xC3\x83\xC2\xA4 caf\xC3\xA9 \xC3\x82x \xC3\xA0\xC2\x80"},
        // Once: what a decoding forms is left for the next.
        {EFamily::Percent, "%2541", "%41"},
        {EFamily::Backslash, "\\\\u0041", "\\u0041"},
        {EFamily::Html, "&amp;lt;", "&lt;"},
    };
    for (const auto& [family, text, decoded] : cases) EXPECT_EQ(DecodeOnce(text, family), decoded) << text;
}

}  // namespace
}  // namespace answer_gate_test

#pragma once

// The ways a server writes back a text it quotes (a secret among it): inside a JSON string,
// percent-encoded, HTML-escaped. For the tests and the benchmark of what an answer may give away.

#include <string>
#include <string_view>

namespace agentclientlib::testing {

// The text as it stands inside a JSON string, `times` times over (0: as it is). Bytes that
// are not UTF-8 pass as they are, as a writer of another character set leaves them.
std::string JsonContent(std::string text, int times = 1);

// Percent-encoded with upper-case digits: every byte outside A-Z a-z 0-9 - . _ ~ and `kept`;
// a blank as `blank` ("+" for a form).
std::string Percent(std::string_view text, std::string_view kept = "", std::string_view blank = "%20");

// HTML-escaped with the named references (an apostrophe as `apostrophe`), or with `numeric`
// every special character as a decimal reference.
std::string Html(std::string_view text, bool numeric = false, std::string_view apostrophe = "&#39;");

// The text in Windows-1252 (ISO-8859-1 beyond 0x9F), as a server writes an error page in it;
// a character it has no byte for stays as it was.
std::string Windows1252(std::string_view text);

// As JavaScript's escape() writes it: %XX for the bytes of Latin-1, %uXXXX beyond.
std::string JsEscape(std::string_view text);

// HTML-escaped by a writer that names letters by the HTML table (&auml; &szlig; &euro; ...)
// and the special characters by their upper-case legacy names without ';' (&QUOT &AMP ...).
std::string HtmlNamed(std::string_view text);

// As Python's repr() writes a string's content: \xHH up to 0xFF, \uHHHH and \UHHHHHHHH beyond.
std::string PythonRepr(std::string_view text);

// Every character beyond ASCII as JavaScript's \u{H...}.
std::string JsCodePoints(std::string_view text);

// A JSON string's content as an ASCII-only writer writes it: letters beyond ASCII as \u
// escapes, those beyond the first plane as surrogate pairs.
std::string AsciiJson(const std::string& text);

// As Java's Properties.store writes a key: a backslash before '\\', ':', '=', '#', '!' and a
// blank, \t \n \r \f, and every character beyond ASCII as \uXXXX (surrogate pairs beyond the
// first plane).
std::string JavaProperties(std::string_view text);

// As Python's re.escape quotes a text: a backslash before each character a pattern treats
// specially, letters beyond ASCII as they are.
std::string RegexQuoted(std::string_view text);

// Mojibake: the text's UTF-8 bytes read as the letters of Windows-1252 (or, with `latin1`, of
// ISO-8859-1) and written again in UTF-8, as a server that takes UTF-8 for its default
// character set writes it back ("\xC3\x83\xC2\xA4" for "\xC3\xA4").
std::string Mojibake(std::string_view text, bool latin1 = false);

// HTML-escaped as older Java escapers write it: the special characters by name, every
// character beyond ASCII as numeric references of its UTF-16 units (decimal, or hexadecimal
// with `hex`), so that one beyond the first plane is two halves ("&#55357;&#56832;").
std::string HtmlUtf16(std::string_view text, bool hex = false);

}  // namespace agentclientlib::testing

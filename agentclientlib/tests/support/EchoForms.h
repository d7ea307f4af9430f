#pragma once

// The ways a server writes back a text it quotes (a secret among it): inside a JSON string,
// percent-encoded, HTML-escaped. For the tests and the benchmark of what an answer may give away.

#include <string>
#include <string_view>

namespace agentclientlib::testing {

// The text as it stands inside a JSON string, `times` times over (0: as it is).
std::string JsonContent(std::string text, int times = 1);

// Percent-encoded with upper-case digits: every byte outside A-Z a-z 0-9 - . _ ~ and `kept`;
// a blank as `blank` ("+" for a form).
std::string Percent(std::string_view text, std::string_view kept = "", std::string_view blank = "%20");

// HTML-escaped with the named references (an apostrophe as `apostrophe`), or with `numeric`
// every special character as a decimal reference.
std::string Html(std::string_view text, bool numeric = false, std::string_view apostrophe = "&#39;");

}  // namespace agentclientlib::testing

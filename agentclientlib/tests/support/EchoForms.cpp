#include "support/EchoForms.h"

#include <nlohmann/json.hpp>

namespace agentclientlib::testing {

std::string JsonContent(std::string text, int times) {
    for (int i = 0; i < times; ++i) {
        const std::string quoted = nlohmann::json(text).dump();
        text = quoted.substr(1, quoted.size() - 2);
    }
    return text;
}

std::string Percent(std::string_view text, std::string_view kept, std::string_view blank) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    for (const char ch : text) {
        const auto c = static_cast<unsigned char>(ch);
        const bool unreserved = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                                c == '-' || c == '_' || c == '.' || c == '~';
        if (unreserved || kept.find(ch) != std::string_view::npos) {
            out += ch;
        } else if (c == ' ') {
            out += blank;
        } else {
            out += {'%', kHex[c >> 4], kHex[c & 0xF]};
        }
    }
    return out;
}

std::string Html(std::string_view text, bool numeric, std::string_view apostrophe) {
    std::string out;
    for (const char c : text) {
        if (numeric && std::string_view("\"&<>'").find(c) != std::string_view::npos) {
            out += "&#" + std::to_string(static_cast<int>(c)) + ";";
            continue;
        }
        switch (c) {
            case '"':
                out += "&quot;";
                break;
            case '&':
                out += "&amp;";
                break;
            case '<':
                out += "&lt;";
                break;
            case '>':
                out += "&gt;";
                break;
            case '\'':
                out += apostrophe;
                break;
            default:
                out += c;
        }
    }
    return out;
}

}  // namespace agentclientlib::testing

#pragma once

// Small checks shared by the conversion tables: read a data object from JSON text,
// write one back, and expect the exact failure of a conversion.

#include <functional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <typeinfo>
#include <vector>

#include <gtest/gtest.h>

#include "agentclientlib/exc/RestExceptions.h"
#include "internal/dto/DtoMapping.h"

namespace agentclientlib::testing {

// "null" gives a null object; anything else must read.
template <class T>
internal::dto::Object<T> ObjectFromJson(const std::string& json) {
    if (json == "null") return nullptr;
    return internal::dto::Deserialize<internal::dto::Object<T>>(json);
}

template <class W>
std::string ToJson(const W& value) {
    return internal::dto::Serialize(value);
}

inline std::vector<std::string> TextLines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// A plain std::runtime_error with exactly this text (no REST exception, no trace).
inline void ExpectPlainError(const std::function<void()>& call, const std::string& text) {
    try {
        call();
        ADD_FAILURE() << "no failure; expected: " << text;
    } catch (const std::runtime_error& e) {
        EXPECT_EQ(typeid(e), typeid(std::runtime_error)) << e.what();
        EXPECT_EQ(std::string(e.what()), text);
    }
}

// An enum conversion's failure: the reason, "--tr:" + trace, then "--tr:in <function> at
// <file>:<line>" naming `function`.
inline void ExpectTracedError(const std::function<void()>& call, const std::string& reason, const std::string& trace,
                              const std::string& function) {
    try {
        call();
        ADD_FAILURE() << "no failure; expected: " << reason;
    } catch (const exc::CRestApiException& e) {
        EXPECT_EQ(e.GetMessage(), reason);
        const auto lines = TextLines(e.what());
        ASSERT_EQ(lines.size(), 3u) << e.what();
        EXPECT_EQ(lines[0], reason);
        EXPECT_EQ(lines[1], "--tr:" + trace);
        EXPECT_EQ(lines[2].rfind("--tr:in ", 0), 0u) << lines[2];
        EXPECT_NE(lines[2].find(function + "("), std::string::npos) << lines[2];
    }
}

}  // namespace agentclientlib::testing

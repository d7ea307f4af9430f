#pragma once

// What the converter tests share: messages written in protobuf's text form, and the text of the
// error a conversion throws.

#include <functional>
#include <stdexcept>
#include <string>

#include <google/protobuf/text_format.h>
#include <gtest/gtest.h>

namespace velmora::testing_support {

template <class Message>
Message FromText(const std::string& text) {
  Message message;
  EXPECT_TRUE(google::protobuf::TextFormat::ParseFromString(text, &message)) << text;
  return message;
}

// The what() text of the std::runtime_error the call throws, or "<no exception>".
inline std::string ErrorOf(const std::function<void()>& call) {
  try {
    call();
  } catch (const std::runtime_error& e) {
    return e.what();
  }
  return "<no exception>";
}

}  // namespace velmora::testing_support

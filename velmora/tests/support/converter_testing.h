#pragma once

// What the converter tests share: messages written in protobuf's text form, and the text of the
// error a conversion throws.

#include <string>

#include <google/protobuf/text_format.h>
#include <gtest/gtest.h>

#include "support/BackupJobSamples.h"

namespace velmora::testing_support {

template <class Message>
Message FromText(const std::string& text) {
    Message message;
    EXPECT_TRUE(google::protobuf::TextFormat::ParseFromString(text, &message)) << text;
    return message;
}

// The what() text of the exception the call throws; a call that throws nothing fails the test.
using agentclientlib::testing::ErrorOf;

}  // namespace velmora::testing_support

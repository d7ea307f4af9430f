#pragma once

// The protobuf runtime reports every refused string field (invalid UTF-8) on stderr; a fuzz
// target meets thousands of them, and the writing would slow it down. Refusals still fail
// the parse as before.

#include <google/protobuf/stubs/logging.h>

namespace velmora::fuzz {

inline const bool kProtobufQuiet = [] {
    google::protobuf::SetLogHandler([](google::protobuf::LogLevel, const char*, int, const std::string&) {});
    return true;
}();

}  // namespace velmora::fuzz

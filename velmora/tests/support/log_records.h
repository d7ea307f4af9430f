#pragma once

// The service's own log records as a test reads them: the log system initialised at trace
// level, every category writing through a recording logger (categories without a stream of their
// own write through spdlog's default logger).

#include <string>
#include <string_view>
#include <vector>

#include "recording_sink.h"

namespace velmora::testing_support {

// Level and text "{category}.{function}: {message}".
using LogRecord = project_common::testing::Record;

// Starts recording on first use (for the rest of the program); Take() hands out and forgets
// what was recorded since the last Take().
class LogRecords {
public:
    static LogRecords& Instance();
    std::vector<LogRecord> Take();
    // The records taken now whose text starts with the prefix (a category, or "Category.Function").
    std::vector<LogRecord> Take(std::string_view prefix);

private:
    LogRecords();
};

}  // namespace velmora::testing_support

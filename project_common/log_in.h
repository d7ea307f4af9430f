#pragma once

// A log record that names the conversion it comes from ("ConvertMAGuidFrom<proto::common::UUID>"):
// the compiler's name of an explicit specialisation would not say which one it is.

#include "common/logger.h"

#define PROJECT_COMMON_LOG_IN(category, functionName, level, ...)                                            \
    do {                                                                                                     \
        const int projectCommonLevel_ = (level);                                                             \
        if (::common::ShouldLog(projectCommonLevel_)) {                                                      \
            ::common::LogContext projectCommonContext_(                                                      \
                (category), ::common::SourceLocation{__LINE__, std::string_view(__FILE__), (functionName)}); \
            projectCommonContext_.Write(projectCommonLevel_, ::fmt::format(__VA_ARGS__));                    \
        }                                                                                                    \
    } while (false)

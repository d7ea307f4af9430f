#pragma once

#include <kcx/detail/format.h>
#include <kcx/logger_interface.h>

#include <memory>

// Writes one framework record when `logger` (a shared pointer to a
// LoggerInterface, possibly empty) accepts `level`. `name` and the message are
// only evaluated when the record is written.
#define KCX_LOG(logger, level, name, ...)                                                                              \
    do {                                                                                                               \
        const auto& kcx_log_logger_ = (logger);                                                                        \
        if (kcx_log_logger_ && kcx_log_logger_->GetLevel() <= (level)) {                                               \
            kcx_log_logger_->Write((level), __FILE__, __LINE__, __func__, (name), ::kcx::detail::Format(__VA_ARGS__)); \
        }                                                                                                              \
    } while (false)

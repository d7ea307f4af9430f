#include "backup_client/backup_log_writer.h"

#include "common/logger.h"

namespace velmora::backup_client {

namespace {

const common::LogCategory kBackupLogWriterLog("RestClientWrapper");

}  // namespace

BackupLogWriter::~BackupLogWriter() = default;

void BackupLogWriter::WriteOutputMsgImpl(agentclientlib::ELogLevel level, const std::string& text) {
    int mapped = 0;
    switch (level) {
        // The library numbers debug and trace the other way round from the log system.
        case agentclientlib::ELogLevel::Debug:
            mapped = common::log_level::kDebug;
            break;
        case agentclientlib::ELogLevel::Trace:
            mapped = common::log_level::kTrace;
            break;
        case agentclientlib::ELogLevel::Info:
            mapped = common::log_level::kInfo;
            break;
        case agentclientlib::ELogLevel::Warning:
            mapped = common::log_level::kWarning;
            break;
        case agentclientlib::ELogLevel::Error:
            mapped = common::log_level::kError;
            break;
        default:
            return;
    }
    // The text is data, never a format string: library lines may hold braces.
    COMMON_LOG(kBackupLogWriterLog, mapped, "{}", text);
}

}  // namespace velmora::backup_client

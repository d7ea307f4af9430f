#include "support/log_records.h"

#include <memory>
#include <mutex>
#include <utility>

#include <spdlog/spdlog.h>

#include "common/logger.h"

namespace velmora::testing_support {

namespace {

using project_common::testing::RecordingSink;

std::shared_ptr<RecordingSink>& Sink() {
    static auto sink = std::make_shared<RecordingSink>();
    return sink;
}

}  // namespace

LogRecords::LogRecords() {
    // The log system stays registered only while someone holds it: to the program's end, never
    // shut down from a static destructor (spdlog's own statics may be gone by then).
    static const auto* logSystem = new std::shared_ptr<common::LogSystem>(common::LogSystem::Instance());
    (*logSystem)->Init(common::log_level::kTrace);
    auto logger = std::make_shared<spdlog::logger>("velmora-test-records", Sink());
    logger->set_level(spdlog::level::trace);
    spdlog::set_default_logger(logger);
}

LogRecords& LogRecords::Instance() {
    static LogRecords records;
    return records;
}

std::vector<LogRecord> LogRecords::Take() { return Sink()->Take(); }

std::vector<LogRecord> LogRecords::Take(std::string_view prefix) {
    std::vector<LogRecord> matching;
    for (auto& record : Take()) {
        if (std::string_view(record.text).substr(0, prefix.size()) == prefix) matching.push_back(std::move(record));
    }
    return matching;
}

}  // namespace velmora::testing_support

#include "support/log_records.h"

#include <memory>
#include <mutex>
#include <string>
#include <string_view>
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

// How long a call took depends on the machine: a few requests to the fake agent under a sanitizer
// on a loaded machine take more than 0.1 s. A leave or error record's measured duration therefore
// reads as the short form here; the trace scope's own tests check both of its texts.
void ShortenDuration(LogRecord& record) {
    static constexpr std::string_view kMeasured = ", duration: ";
    static constexpr std::string_view kShort = ", duration < 0.1 sec";
    const auto at = record.text.rfind(kMeasured);
    if (at == std::string::npos) return;
    std::string_view rest = std::string_view(record.text).substr(at + kMeasured.size());
    if (!rest.ends_with(" sec")) return;
    rest.remove_suffix(4);
    if (rest.empty() || rest.find_first_not_of("0123456789.") != std::string_view::npos) return;
    record.text.replace(at, std::string::npos, kShort);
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

std::vector<LogRecord> LogRecords::Take() {
    auto records = Sink()->Take();
    for (auto& record : records) ShortenDuration(record);
    return records;
}

std::vector<LogRecord> LogRecords::Take(std::string_view prefix) {
    std::vector<LogRecord> matching;
    for (auto& record : Take()) {
        if (std::string_view(record.text).substr(0, prefix.size()) == prefix) matching.push_back(std::move(record));
    }
    return matching;
}

}  // namespace velmora::testing_support

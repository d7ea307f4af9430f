#pragma once

// Keeps the records the conversions write. The log system is initialised at trace level
// without a stream, so every category writes through spdlog's default logger, which is
// replaced here by one whose sink keeps the records.

#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <spdlog/spdlog.h>

#include "common/logger.h"
#include "recording_sink.h"

namespace project_common::testing {

// One per test program: records from the start of the first test to the end of the last.
class LogRecorder final : public ::testing::Environment {
public:
    static LogRecorder& Instance() {
        static auto* recorder = new LogRecorder;
        return *recorder;
    }

    // The records written since the last call.
    std::vector<Record> Take() { return sink_->Take(); }

    void SetUp() override {
        logSystem_ = common::LogSystem::Instance();
        logSystem_->Init(common::log_level::kTrace);
        auto logger = std::make_shared<spdlog::logger>("project-common-test", sink_);
        logger->set_level(spdlog::level::trace);
        spdlog::set_default_logger(std::move(logger));
    }

    void TearDown() override {
        logSystem_->Shutdown();
        logSystem_.reset();
    }

private:
    LogRecorder() = default;

    std::shared_ptr<RecordingSink> sink_ = std::make_shared<RecordingSink>();
    std::shared_ptr<common::LogSystem> logSystem_;
};

inline ::testing::Environment* const kLogRecorderEnvironment =
    ::testing::AddGlobalTestEnvironment(&LogRecorder::Instance());

}  // namespace project_common::testing

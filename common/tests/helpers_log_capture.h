#pragma once

// Keeps the records that the library's categories write, for tests that check log texts.
// The log system is initialised at trace level without any stream, so every category writes
// through spdlog's default logger, which is replaced here by one whose sink keeps the records.

#include <gtest/gtest.h>
#include <spdlog/sinks/base_sink.h>
#include <spdlog/spdlog.h>

#include <algorithm>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "common/logger.h"

namespace common::testing {

// The records the helpers' category writes start with this.
inline constexpr std::string_view kHelperRecords = "CommonHelpersUtilities.";

struct CapturedRecord {
    int level = 0;
    std::string text;  // "{category}.{function}: {message}"
};

class CapturingSink final : public spdlog::sinks::base_sink<std::mutex> {
public:
    std::vector<CapturedRecord> Records() {
        std::lock_guard lock(mutex_);
        return records_;
    }
    void Clear() {
        std::lock_guard lock(mutex_);
        records_.clear();
    }

protected:
    void sink_it_(const spdlog::details::log_msg& message) override {
        records_.push_back(
            {static_cast<int>(message.level), std::string(message.payload.data(), message.payload.size())});
    }
    void flush_() override {}

private:
    std::vector<CapturedRecord> records_;
};

class LogCapture {
public:
    static LogCapture& Instance() {
        static LogCapture capture;
        return capture;
    }

    std::vector<CapturedRecord> Records() const { return sink_->Records(); }
    void Clear() { sink_->Clear(); }

    // The records whose text begins with the prefix (a category, or "Category.Function: ").
    std::vector<CapturedRecord> RecordsStartingWith(std::string_view prefix) const {
        std::vector<CapturedRecord> selected;
        for (auto& record : Records()) {
            if (record.text.starts_with(prefix)) {
                selected.push_back(std::move(record));
            }
        }
        return selected;
    }

    bool Contains(int level, std::string_view text) const {
        const auto records = Records();
        return std::any_of(records.begin(), records.end(),
                           [&](const CapturedRecord& record) { return record.level == level && record.text == text; });
    }

    void Start() {
        logSystem_ = LogSystem::Instance();
        logSystem_->Init(log_level::kTrace);
        auto logger = std::make_shared<spdlog::logger>("velmora-test-capture", sink_);
        logger->set_level(spdlog::level::trace);
        spdlog::set_default_logger(std::move(logger));
    }

    void Stop() {
        if (logSystem_) {
            logSystem_->Shutdown();
            logSystem_.reset();
        }
    }

private:
    LogCapture() = default;

    std::shared_ptr<CapturingSink> sink_ = std::make_shared<CapturingSink>();
    std::shared_ptr<LogSystem> logSystem_;
};

class LogCaptureEnvironment final : public ::testing::Environment {
public:
    void SetUp() override { LogCapture::Instance().Start(); }
    void TearDown() override { LogCapture::Instance().Stop(); }
};

// Every test program that includes this header captures its records from start to end.
inline ::testing::Environment* const kLogCaptureEnvironment =
    ::testing::AddGlobalTestEnvironment(new LogCaptureEnvironment);

}  // namespace common::testing

#pragma once

// Keeps the records the conversions write. The log system is initialised at trace level
// without a stream, so every category writes through spdlog's default logger, which is
// replaced here by one whose sink keeps the records.

#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <spdlog/sinks/base_sink.h>
#include <spdlog/spdlog.h>

#include "common/logger.h"

namespace project_common::testing {

struct Record {
  int level = 0;
  std::string text;  // "{category}.{function}: {message}"

  friend bool operator==(const Record&, const Record&) = default;
  friend void PrintTo(const Record& record, std::ostream* out) { *out << record.level << " \"" << record.text << '"'; }
};

class RecordingSink final : public spdlog::sinks::base_sink<std::mutex> {
 public:
  std::vector<Record> Take() {
    std::lock_guard lock(mutex_);
    return std::exchange(records_, {});
  }

 protected:
  void sink_it_(const spdlog::details::log_msg& message) override {
    records_.push_back({static_cast<int>(message.level), std::string(message.payload.data(), message.payload.size())});
  }
  void flush_() override {}

 private:
  std::vector<Record> records_;
};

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

#pragma once

// The service's own log records in a test program: the log system is initialised at trace
// level without a stream, so every category writes through spdlog's default logger, which is
// replaced here by one that keeps the records. Include this header to install it for the
// whole program.

#include <memory>
#include <mutex>
#include <ostream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <gtest/gtest.h>
#include <spdlog/sinks/base_sink.h>
#include <spdlog/spdlog.h>

#include "common/logger.h"

namespace velmora::testing_support {

struct LogRecord {
  int level = 0;
  std::string text;  // "{category}.{function}: {message}"

  friend bool operator==(const LogRecord&, const LogRecord&) = default;
  friend void PrintTo(const LogRecord& record, std::ostream* out) { *out << record.level << " \"" << record.text << '"'; }
};

class LogRecords final : public ::testing::Environment {
 public:
  static LogRecords& Instance() {
    static auto* records = new LogRecords;
    return *records;
  }

  // The records written since the last call (of any category).
  std::vector<LogRecord> Take() { return sink_->Take(); }

  // The records of one category written since the last call; the others are dropped.
  std::vector<LogRecord> Take(std::string_view category) {
    std::vector<LogRecord> kept;
    const std::string prefix = std::string(category) + ".";
    for (auto& record : sink_->Take()) {
      if (record.text.compare(0, prefix.size(), prefix) == 0) kept.push_back(std::move(record));
    }
    return kept;
  }

  void SetUp() override {
    logSystem_ = common::LogSystem::Instance();
    logSystem_->Init(common::log_level::kTrace);
    auto logger = std::make_shared<spdlog::logger>("velmora-test", sink_);
    logger->set_level(spdlog::level::trace);
    spdlog::set_default_logger(std::move(logger));
  }

  void TearDown() override {
    logSystem_->Shutdown();
    logSystem_.reset();
  }

 private:
  class Sink final : public spdlog::sinks::base_sink<std::mutex> {
   public:
    std::vector<LogRecord> Take() {
      std::lock_guard lock(mutex_);
      return std::exchange(records_, {});
    }

   protected:
    void sink_it_(const spdlog::details::log_msg& message) override {
      records_.push_back({static_cast<int>(message.level), std::string(message.payload.data(), message.payload.size())});
    }
    void flush_() override {}

   private:
    std::vector<LogRecord> records_;
  };

  LogRecords() = default;

  std::shared_ptr<Sink> sink_ = std::make_shared<Sink>();
  std::shared_ptr<common::LogSystem> logSystem_;
};

inline ::testing::Environment* const kLogRecordsEnvironment =
    ::testing::AddGlobalTestEnvironment(&LogRecords::Instance());

}  // namespace velmora::testing_support

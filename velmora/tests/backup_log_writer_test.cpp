// The REST library's log lines in the service's log: levels of the same name, texts unchanged.

#include <memory>
#include <mutex>
#include <optional>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>
#include <spdlog/sinks/base_sink.h>
#include <spdlog/spdlog.h>

#include "backup_client/backup_log_writer.h"
#include "common/logger.h"

namespace velmora::backup_client {
namespace {

struct Record {
  int level = 0;
  std::string text;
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

struct LevelCase {
  const char* name;
  int libraryLevel;
  const char* text;
  std::optional<int> written;  // the log system's level, or nothing written

  friend void PrintTo(const LevelCase& c, std::ostream* out) { *out << c.name; }
};

class BackupLogWriterTest : public ::testing::TestWithParam<LevelCase> {
 protected:
  static void SetUpTestSuite() {
    logSystem_ = common::LogSystem::Instance();
    logSystem_->Init(common::log_level::kTrace);
    // Without a stream of their own, categories write through spdlog's default logger.
    auto logger = std::make_shared<spdlog::logger>("backup-log-writer-test", sink_);
    logger->set_level(spdlog::level::trace);
    spdlog::set_default_logger(logger);
  }
  static void TearDownTestSuite() { logSystem_->Shutdown(); }

  static inline std::shared_ptr<common::LogSystem> logSystem_;
  static inline std::shared_ptr<RecordingSink> sink_ = std::make_shared<RecordingSink>();
};

TEST_P(BackupLogWriterTest, WritesTheLibraryLineAtTheLevelOfTheSameName) {
  sink_->Take();
  BackupLogWriter writer;
  writer.WriteOutputMsg(static_cast<agentclientlib::ELogLevel>(GetParam().libraryLevel), GetParam().text);
  const auto records = sink_->Take();
  if (!GetParam().written) {
    EXPECT_TRUE(records.empty());
    return;
  }
  ASSERT_EQ(records.size(), 1u);
  EXPECT_EQ(records[0].level, *GetParam().written);
  EXPECT_EQ(records[0].text, std::string("RestClientWrapper.WriteOutputMsgImpl: ") + GetParam().text);
}

INSTANTIATE_TEST_SUITE_P(
    Levels, BackupLogWriterTest,
    ::testing::Values(LevelCase{"Debug", 0, "debug line", common::log_level::kDebug},
                      LevelCase{"Trace", 1, "trace line", common::log_level::kTrace},
                      LevelCase{"Info", 2, "Logging into REST server (new session)...", common::log_level::kInfo},
                      LevelCase{"Warning", 3, "warning line", common::log_level::kWarning},
                      LevelCase{"Error", 4, "error line", common::log_level::kError},
                      LevelCase{"Braces", 2, "{\"type\":\"JobIsRunning\"} {} {0}", common::log_level::kInfo},
                      LevelCase{"AboveError", 5, "not written", std::nullopt},
                      LevelCase{"Far", 200, "not written", std::nullopt}),
    [](const ::testing::TestParamInfo<LevelCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace velmora::backup_client

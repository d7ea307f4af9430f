// The REST library's log lines in the service's log: levels of the same name, texts unchanged.

#include <optional>
#include <ostream>
#include <string>

#include <gtest/gtest.h>

#include "backup_client/backup_log_writer.h"
#include "common/logger.h"
#include "support/log_records.h"

namespace velmora::backup_client {
namespace {

// One case: the library level as a raw int, the line written, and the expected log level.
struct LevelCase {
    const char* name;
    int libraryLevel;
    const char* text;
    std::optional<int> written;  // the log system's level, or nothing written

    // Names each case in gtest's output by its name.
    friend void PrintTo(const LevelCase& c, std::ostream* out) { *out << c.name; }
};

class BackupLogWriterTest : public ::testing::TestWithParam<LevelCase> {};

TEST_P(BackupLogWriterTest, WritesTheLibraryLineAtTheLevelOfTheSameName) {
    auto& log = testing_support::LogRecords::Instance();
    // Discards records left over from earlier tests.
    log.Take();
    BackupLogWriter writer;
    // The raw int is cast to the library's enum, so values outside its named levels, such as 5 and
    // 200, can be passed.
    writer.WriteOutputMsg(static_cast<agentclientlib::ELogLevel>(GetParam().libraryLevel), GetParam().text);
    const auto records = log.Take();
    if (!GetParam().written) {
        EXPECT_TRUE(records.empty());
        return;
    }
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].level, *GetParam().written);
    // The text gets this prefix and nothing else changes; the Braces case proves that braces in a
    // line are not taken as format fields.
    EXPECT_EQ(records[0].text, std::string("RestClientWrapper.WriteOutputMsgImpl: ") + GetParam().text);
}

// The last two cases expect no record at all for levels above error.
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

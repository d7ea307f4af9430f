// The JSON data-object layer on a list of 1,000 full records, against nlohmann/json on the
// same text with a plain DOM: reading (typed objects vs DOM parse) and writing (typed objects
// vs DOM dump).

#include <cstdint>
#include <string>

#include <benchmark/benchmark.h>
#include <nlohmann/json.hpp>

#include "agentclientlib/internal/dto/DtoMapping.h"
#include "agentclientlib/scopes/backup/internal/BackupDtos.h"
#include "support/side_by_side.h"

namespace {

namespace dto = agentclientlib::internal::dto;
using Record = dto::CBackupDto;
using RecordList = dto::Vector<dto::Object<Record>>;

constexpr int kRecords = 1000;

std::string Uuid(int n, int salt) {
  char text[37];
  std::snprintf(text, sizeof text, "%08x-%04x-4%03x-9%03x-%012x", n * 2654435761u, salt, n % 4096, salt % 4096,
                n * 40503u + static_cast<unsigned>(salt));
  return text;
}

// Every field set, texts of realistic length.
std::string RecordListText() {
  nlohmann::json list = nlohmann::json::array();
  for (int i = 0; i < kRecords; ++i) {
    list.push_back({{"id", {{"uuidStr", Uuid(i, 1)}}},
                    {"metaFilename", "backup-" + std::to_string(i) + ".vbm"},
                    {"inRepoDirPath", "/srv/repository/Nightly job " + std::to_string(i % 17)},
                    {"inRepoMetaFilepath", "/srv/repository/Nightly job " + std::to_string(i % 17) + "/backup.vbm"},
                    {"repoId", {{"uuidStr", Uuid(i % 5, 2)}}},
                    {"jobId", {{"uuidStr", Uuid(i % 17, 3)}}},
                    {"jobName", "Nightly job " + std::to_string(i % 17)},
                    {"policyTag", "tag-" + std::to_string(i % 3)},
                    {"policyName", "Policy \u00e9t\u00e9 " + std::to_string(i % 3)},
                    {"encryptionState", "Unencrypted"},
                    {"creationTimeUtc", 1700000000000 + i},
                    {"backupGroupId", {{"uuidStr", Uuid(i % 7, 4)}}},
                    {"metaVersion", 12},
                    {"metaUpdateTimeUtc", 1700000100000 + i},
                    {"targetType", i % 4}});
  }
  return list.dump();
}

void BM_JsonRead(benchmark::State& state) {
  const std::string text = RecordListText();
  velmora::bench::SideBySide(
      state, [&] { benchmark::DoNotOptimize(dto::Deserialize<RecordList>(text)); },
      [&] { benchmark::DoNotOptimize(nlohmann::json::parse(text)); });
  state.counters["bytes"] = static_cast<double>(text.size());
}
BENCHMARK(BM_JsonRead)->UseRealTime();

void BM_JsonWrite(benchmark::State& state) {
  const std::string text = RecordListText();
  const RecordList records = dto::Deserialize<RecordList>(text);
  const nlohmann::json dom = nlohmann::json::parse(text);
  velmora::bench::SideBySide(
      state, [&] { benchmark::DoNotOptimize(dto::Serialize(records)); },
      [&] { benchmark::DoNotOptimize(dom.dump()); });
}
BENCHMARK(BM_JsonWrite)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();

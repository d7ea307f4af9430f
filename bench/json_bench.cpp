// The JSON data-object layer on a list of 1,000 full job records, against nlohmann/json on the
// same text with a plain DOM: reading (typed objects vs DOM parse) and writing (typed objects
// vs DOM dump). "Full": every field of the record and of the objects it holds is set, through
// the layer's own type descriptors, so the record follows the data object as it grows.

#include <cstdint>
#include <string>

#include <benchmark/benchmark.h>
#include <nlohmann/json.hpp>

#include "internal/dto/DtoMapping.h"
#include "scopes/backupJob/fileLevel/FileLevelBackupJobDtos.h"
#include "support/side_by_side.h"

namespace {

namespace dto = agentclientlib::internal::dto;
using Record = dto::CFileLevelBackupJobDataDto;
using RecordList = dto::Vector<dto::Object<Record>>;

constexpr int kRecords = 1000;
constexpr int kListElements = 3;
constexpr int kMaxDepth = 8;  // a data object that holds its own type stops here

// Sets the slot to a value of its kind that varies with `seed`.
void Fill(const dto::CTypeInfo& type, void* slot, std::uint64_t seed, int depth) {
    switch (type.Kind()) {
        case dto::ETypeKind::String:
            static_cast<const dto::CStringType&>(type).Set(slot, "value-" + std::to_string(seed) + "-of-a-job-record");
            return;
        case dto::ETypeKind::Boolean:
            static_cast<const dto::CBooleanType&>(type).Set(slot, seed % 2 == 0);
            return;
        case dto::ETypeKind::Integer: {
            const auto& integer = static_cast<const dto::CIntegerType&>(type);
            integer.Set(slot, static_cast<std::int64_t>(seed % (integer.Bits() > 8 ? 30000 : 100)));
            return;
        }
        case dto::ETypeKind::Enum: {
            const auto& info = static_cast<const dto::CEnumType&>(type).Info();
            static_cast<const dto::CEnumType&>(type).Set(slot, info.entries[seed % info.count].number);
            return;
        }
        case dto::ETypeKind::Object: {
            if (depth >= kMaxDepth) {
                return;
            }
            const auto& object = static_cast<const dto::CObjectType&>(type);
            void* fields = object.Create(slot);
            const dto::SDtoInfo& info = object.Dto();
            for (std::size_t i = 0; i < info.count; ++i) {
                Fill(info.fields[i].type(), info.fields[i].access(fields), seed * 31 + i, depth + 1);
            }
            return;
        }
        case dto::ETypeKind::Vector: {
            const auto& vector = static_cast<const dto::CVectorType&>(type);
            vector.Reset(slot, kListElements);
            for (int i = 0; i < kListElements && depth < kMaxDepth; ++i) {
                Fill(vector.Element(), vector.Append(slot), seed * 7 + i, depth + 1);
            }
            return;
        }
        case dto::ETypeKind::Map: {
            const auto& map = static_cast<const dto::CMapType&>(type);
            map.Reset(slot);
            for (int i = 0; i < kListElements && depth < kMaxDepth; ++i) {
                Fill(map.Element(), map.Insert(slot, "key-" + std::to_string(i)), seed * 5 + i, depth + 1);
            }
            return;
        }
    }
}

std::string RecordListText() {
    RecordList records;
    Fill(dto::STypeOf<RecordList>::Get(), &records, 1, 0);
    records->clear();
    for (int i = 0; i < kRecords; ++i) {
        dto::Object<Record> record;
        Fill(dto::STypeOf<dto::Object<Record>>::Get(), &record, static_cast<std::uint64_t>(i), 0);
        records->push_back(std::move(record));
    }
    return dto::Serialize(records);
}

void BM_JsonRead(benchmark::State& state) {
    const std::string text = RecordListText();
    velmora::bench::SideBySide(
        state, [&] { benchmark::DoNotOptimize(dto::Deserialize<RecordList>(text)); },
        [&] { benchmark::DoNotOptimize(nlohmann::json::parse(text)); });
    state.counters["bytes"] = static_cast<double>(text.size());
}
BENCHMARK(BM_JsonRead)->UseRealTime()->Unit(benchmark::kMillisecond);

void BM_JsonWrite(benchmark::State& state) {
    const std::string text = RecordListText();
    const RecordList records = dto::Deserialize<RecordList>(text);
    const nlohmann::json dom = nlohmann::json::parse(text);
    velmora::bench::SideBySide(
        state, [&] { benchmark::DoNotOptimize(dto::Serialize(records)); },
        [&] { benchmark::DoNotOptimize(dom.dump()); });
}
BENCHMARK(BM_JsonWrite)->UseRealTime()->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();

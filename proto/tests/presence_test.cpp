// Which fields tell "absent" from "set to the default" on the wire: the proto3
// optional fields of file-level restore, and the one-field wrapper messages.

#include "wire_bytes.h"

#include "CommonTypes.pb.h"
#include "backup/FileInfo.pb.h"
#include "backup/SearchData.pb.h"
#include "backup/agent/AgentBackupRepositoryInfo.pb.h"
#include "backup/agent/JobStartOptions.pb.h"

#include <google/protobuf/descriptor.h>
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <ostream>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace {

namespace pb = google::protobuf;
namespace flr = agent::DTO::FLR;
namespace bk = agent::DTO::Backup;
using velmora::proto_test::FromHex;
using velmora::proto_test::ToHex;

// One row of the presence table, with the message class erased so rows for different generated
// classes share one parameterized test; every function in a row expects a message that the same
// row's makeEmpty created.
struct PresenceCase {
    std::string name;
    // Already turned from hex into raw bytes by Case, so a malformed hex literal throws while the
    // table is being built, before any test body runs.
    std::string bytesWhenSet;  // the field holding its default value
    // Each call yields a fresh message, which lets the test use independent instances for the set,
    // parsed and absent steps without one step leaking state into the next.
    std::function<std::unique_ptr<pb::Message>()> makeEmpty;
    std::function<void(pb::Message&)> setToDefault;
    std::function<bool(const pb::Message&)> has;
    std::function<void(pb::Message&)> clear;
};

// M is given explicitly at each call, so the captureless lambdas in the table convert to these
// plain function pointers instead of needing deduction; each static_cast is sound only because
// makeEmpty builds an M for the same row.
template <class M>
PresenceCase Case(std::string name, std::string hex, void (*set)(M&), bool (*has)(const M&), void (*clear)(M&)) {
    return {std::move(name),
            FromHex(hex),
            [] { return std::make_unique<M>(); },
            [set](pb::Message& m) { set(static_cast<M&>(m)); },
            [has](const pb::Message& m) { return has(static_cast<const M&>(m)); },
            [clear](pb::Message& m) { clear(static_cast<M&>(m)); }};
}

// Keeps the generated test names readable in CTest's list.
void PrintTo(const PresenceCase& c, std::ostream* os) { *os << c.name; }

// Holds no state of its own; every check comes from the PresenceCase that gtest hands to GetParam.
class Presence : public testing::TestWithParam<PresenceCase> {};

// Checks presence in four steps: a field set to its default is present and written, it survives a
// parse, clearing it leaves nothing on the wire, and an untouched or emptily parsed message
// reports it absent.
TEST_P(Presence, AbsentAndDefaultDifferOnTheWire) {
    const auto& c = GetParam();

    auto set = c.makeEmpty();
    // Setting the default value, or just creating the sub-message, must still mark the field
    // present.
    c.setToDefault(*set);
    EXPECT_TRUE(c.has(*set));
    const std::string bytes = set->SerializeAsString();
    // Comparing hex strings instead of raw bytes makes a mismatch print readable byte pairs; a
    // non-empty expectation shows that the default is actually written rather than dropped.
    EXPECT_EQ(ToHex(bytes), ToHex(c.bytesWhenSet));

    auto parsed = c.makeEmpty();
    // ASSERT stops here, because the later checks on parsed would mean nothing if the bytes failed
    // to parse.
    ASSERT_TRUE(parsed->ParseFromString(bytes));
    EXPECT_TRUE(c.has(*parsed)) << "a present default must read back as present";

    c.clear(*parsed);
    EXPECT_FALSE(c.has(*parsed));
    // An empty serialization after clearing proves that the row's field was the only thing the set
    // step wrote.
    EXPECT_EQ(parsed->SerializeAsString(), "");

    auto absent = c.makeEmpty();
    EXPECT_FALSE(c.has(*absent));
    // Parsing an empty string must succeed and must not invent presence for the field.
    ASSERT_TRUE(absent->ParseFromString(""));
    EXPECT_FALSE(c.has(*absent)) << "a missing field must read back as absent";
}

// The name generator returns each row's name as the test name, so names must be unique and usable
// as gtest identifiers.
INSTANTIATE_TEST_SUITE_P(
    OptionalAndWrapperFields, Presence,
    testing::Values(
        Case<flr::FlrShortFileInfo>(
            "ShortFileInfoLinkTarget", "3A 00", [](flr::FlrShortFileInfo& m) { m.set_opt_link_target_path(""); },
            [](const flr::FlrShortFileInfo& m) { return m.has_opt_link_target_path(); },
            [](flr::FlrShortFileInfo& m) { m.clear_opt_link_target_path(); }),
        Case<flr::FlrFileInfo>(
            "FileInfoLinkTarget", "3A 00", [](flr::FlrFileInfo& m) { m.set_opt_link_target_path(""); },
            [](const flr::FlrFileInfo& m) { return m.has_opt_link_target_path(); },
            [](flr::FlrFileInfo& m) { m.clear_opt_link_target_path(); }),
        Case<flr::SearchRequest>(
            "SearchFileSizeMin", "08 00", [](flr::SearchRequest& m) { m.set_opt_file_size_min(0); },
            [](const flr::SearchRequest& m) { return m.has_opt_file_size_min(); },
            [](flr::SearchRequest& m) { m.clear_opt_file_size_min(); }),
        Case<flr::SearchRequest>(
            "SearchFileSizeMax", "10 00", [](flr::SearchRequest& m) { m.set_opt_file_size_max(0); },
            [](const flr::SearchRequest& m) { return m.has_opt_file_size_max(); },
            [](flr::SearchRequest& m) { m.clear_opt_file_size_max(); }),
        Case<flr::SearchRequest>(
            "SearchModificationTimeMin", "1A 00", [](flr::SearchRequest& m) { m.mutable_opt_modification_time_min(); },
            [](const flr::SearchRequest& m) { return m.has_opt_modification_time_min(); },
            [](flr::SearchRequest& m) { m.clear_opt_modification_time_min(); }),
        Case<flr::SearchRequest>(
            "SearchModificationTimeMax", "22 00", [](flr::SearchRequest& m) { m.mutable_opt_modification_time_max(); },
            [](const flr::SearchRequest& m) { return m.has_opt_modification_time_max(); },
            [](flr::SearchRequest& m) { m.clear_opt_modification_time_max(); }),
        Case<flr::SearchRequest>(
            "SearchOwner", "2A 00", [](flr::SearchRequest& m) { m.set_opt_owner(""); },
            [](const flr::SearchRequest& m) { return m.has_opt_owner(); },
            [](flr::SearchRequest& m) { m.clear_opt_owner(); }),
        Case<bk::JobStartOptions>(
            "StartRetriesEnabledFalse", "0A 00",
            [](bk::JobStartOptions& m) { m.mutable_retries_enabled()->set_value(false); },
            [](const bk::JobStartOptions& m) { return m.has_retries_enabled(); },
            [](bk::JobStartOptions& m) { m.clear_retries_enabled(); }),
        Case<bk::JobStartOptions>(
            "StartForceActiveFullFalse", "12 00",
            [](bk::JobStartOptions& m) { m.mutable_force_active_full()->set_value(false); },
            [](const bk::JobStartOptions& m) { return m.has_force_active_full(); },
            [](bk::JobStartOptions& m) { m.clear_force_active_full(); }),
        Case<bk::JobStartOptions>(
            "StartSnapshotRequiredFalse", "1A 00",
            [](bk::JobStartOptions& m) { m.mutable_snapshot_required()->set_value(false); },
            [](const bk::JobStartOptions& m) { return m.has_snapshot_required(); },
            [](bk::JobStartOptions& m) { m.clear_snapshot_required(); }),
        Case<bk::JobStartOptions>(
            "StartPriorityNormal", "22 00",
            [](bk::JobStartOptions& m) { m.mutable_priority_mode()->set_value(bk::JSPM_NORMAL); },
            [](const bk::JobStartOptions& m) { return m.has_priority_mode(); },
            [](bk::JobStartOptions& m) { m.clear_priority_mode(); }),
        Case<bk::CloudServiceProviderInfo>(
            "ProviderEmptyPassword", "2A 00", [](bk::CloudServiceProviderInfo& m) { m.mutable_password_opt(); },
            [](const bk::CloudServiceProviderInfo& m) { return m.has_password_opt(); },
            [](bk::CloudServiceProviderInfo& m) { m.clear_password_opt(); })),
    [](const testing::TestParamInfo<PresenceCase>& info) { return info.param.name; });

// An unset wrapper reads as the default instance: the value a careless reader
// would take for "given false" is there, so only the has-test tells them apart.
TEST(Presence, UnsetWrapperReadsAsDefaultInstance) {
    // The input sets only force_active_full, so retries_enabled stays unset and its getter still
    // hands back a readable value.
    bk::JobStartOptions options;
    ASSERT_TRUE(options.ParseFromString(FromHex("12 02 08 01")));
    EXPECT_FALSE(options.has_retries_enabled());
    // This is the trap the test guards: the value reads as false even though nothing was sent.
    EXPECT_FALSE(options.retries_enabled().value());
    // Comparing addresses shows that the getter of an unset sub-message returns the shared default
    // instance rather than a new object, so the has-check is the only way to tell absent from
    // false.
    EXPECT_EQ(&options.retries_enabled(), &::proto::common::OptionalBool::default_instance());
    EXPECT_TRUE(options.has_force_active_full());
    EXPECT_TRUE(options.force_active_full().value());
}

// The seven optional fields of file-level restore are the only ones with
// explicit presence of their own; elsewhere an optional value is a wrapper.
TEST(Presence, OnlyTheSevenFileLevelRestoreFieldsAreOptional) {
    // A file is found in the generated pool only when its generated code is linked into this
    // binary, so the assert below catches a schema dropped from the build, and a schema missing
    // from this list escapes the check.
    const std::vector<std::string> schemaFiles = {
        "CommonEnums.proto",
        "CommonTypes.proto",
        "backup/FileInfo.proto",
        "backup/RestoreTask.proto",
        "backup/SearchData.proto",
        "backup/Enums.proto",
        "backup/agent/AgentBackupCommon.proto",
        "backup/agent/AgentBackupJobConfig.proto",
        "backup/agent/AgentBackupJobSession.proto",
        "backup/agent/AgentBackupRepositoryInfo.proto",
        "backup/agent/BackupJobInfo.proto",
        "backup/agent/BackupProductInfo.proto",
        "backup/agent/JobStartOptions.proto",
        "backup/agent/ResolvedVolumeObjectInfo.proto",
        "backup/agent/RestoreOib.proto",
        "backup/common/Backup.proto",
        "backup/common/BackupEnums.proto",
        "backup/common/BackupJobSession.proto",
        "backup/common/BackupOwnerInfo.proto",
        "backup/common/Events.proto",
        "backup/common/RestoreSession.proto",
        "backup/common/backup_job_configuration_info/AapInfo.proto",
        "backup/common/backup_job_configuration_info/BackupIndexingInfo.proto",
        "backup/common/backup_job_configuration_info/BackupJobRetentionInfo.proto",
        "backup/common/backup_job_configuration_info/BackupJobScriptInfo.proto",
        "backup/common/backup_job_configuration_info/BackupScheduleInfo.proto",
        "backup/common/backup_job_configuration_info/BackupSourceInfo.proto",
        "backup/common/backup_job_configuration_info/BackupStorageInfo.proto",
        "backup/common/backup_job_configuration_info/GfsPolicyInfo.proto",
        "backup/common/backup_job_configuration_info/StorageImmutabilityInfo.proto",
    };
    std::set<std::string> optional;
    for (const auto& name : schemaFiles) {
        const auto* file = pb::DescriptorPool::generated_pool()->FindFileByName(name);
        ASSERT_NE(file, nullptr) << name << " is not registered";
        // Only proto3 files are accepted, since has_optional_keyword and the presence rules
        // checked here assume proto3 semantics.
        EXPECT_EQ(file->syntax(), pb::FileDescriptor::SYNTAX_PROTO3) << name;
        for (int m = 0; m < file->message_type_count(); ++m) {
            const auto* message = file->message_type(m);
            // Requiring no nested types means the loop over top-level messages visits every field
            // in the file; a nested message would otherwise go unchecked.
            EXPECT_EQ(message->nested_type_count(), 0) << message->full_name();
            for (int f = 0; f < message->field_count(); ++f) {
                const auto* field = message->field(f);
                // real_containing_oneof ignores the synthetic oneof that a proto3 optional field
                // gets, so this rejects only declared oneofs, which would be another source of
                // explicit presence.
                EXPECT_EQ(field->real_containing_oneof(), nullptr) << field->full_name();
                // Full names are collected so that the set comparison below can name exactly which
                // field was added or removed.
                if (field->has_optional_keyword()) optional.insert(field->full_name());
            }
        }
    }
    // Set equality means any new optional field in any listed file fails the test, as does losing
    // one of these seven.
    const std::set<std::string> expected = {
        "agent.DTO.FLR.FlrShortFileInfo.opt_link_target_path",
        "agent.DTO.FLR.FlrFileInfo.opt_link_target_path",
        "agent.DTO.FLR.SearchRequest.opt_file_size_min",
        "agent.DTO.FLR.SearchRequest.opt_file_size_max",
        "agent.DTO.FLR.SearchRequest.opt_modification_time_min",
        "agent.DTO.FLR.SearchRequest.opt_modification_time_max",
        "agent.DTO.FLR.SearchRequest.opt_owner",
    };
    // On failure gtest prints both sets, which shows the offending full field name.
    EXPECT_EQ(optional, expected);
}

}  // namespace

// What a parse followed by a serialization keeps, and what a parse refuses:
// numbers the schemas do not declare survive unchanged (the management agent may
// be newer than this service), while malformed text or bytes fail as a whole.

#include "wire_bytes.h"

#include "CommonTypes.pb.h"
#include "backup/FileInfo.pb.h"
#include "backup/agent/AgentBackupJobConfig.pb.h"
#include "backup/agent/AgentBackupJobSession.pb.h"
#include "backup/agent/AgentBackupRepositoryInfo.pb.h"
#include "backup/agent/JobStartOptions.pb.h"
#include "backup/common/BackupJobSession.pb.h"
#include "backup/common/BackupOwnerInfo.pb.h"
#include "backup/common/Events.pb.h"
#include "backup/common/RestoreSession.pb.h"
#include "backup/common/backup_job_configuration_info/AapInfo.pb.h"
#include "backup/common/backup_job_configuration_info/BackupJobRetentionInfo.pb.h"
#include "backup/common/backup_job_configuration_info/BackupScheduleInfo.pb.h"

#include <google/protobuf/stubs/logging.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

namespace {

namespace pb = google::protobuf;
namespace bk = agent::DTO::Backup;
namespace flr = agent::DTO::FLR;
using velmora::proto_test::FromHex;
using velmora::proto_test::NewMessage;
using velmora::proto_test::ToHex;

// ---- enum numbers that the enum does not declare ---------------------------

struct UndeclaredEnumCase {
    // The name is used both as the gtest name and by PrintTo.
    std::string name;
    // A full message type name, resolved at run time by NewMessage, so one test body serves every
    // generated class.
    std::string type;
    std::string hex;
    // Returns the enum field widened to int64, so negative and large numbers compare exactly with
    // expected.
    std::function<std::int64_t(const pb::Message&)> read;
    std::int64_t expected;
};

// Keeps the generated test names readable in CTest's list.
void PrintTo(const UndeclaredEnumCase& c, std::ostream* os) { *os << c.name; }

// Turns a typed getter into a reader on the base Message; M is given explicitly while Get is
// deduced from the generic lambda in each row.
template <class M, class Get>
std::function<std::int64_t(const pb::Message&)> Read(Get get) {
    return [get](const pb::Message& m) -> std::int64_t { return get(static_cast<const M&>(m)); };
}

class UndeclaredEnumNumber : public testing::TestWithParam<UndeclaredEnumCase> {};

// Parses a number that the enum does not declare, reads it back through the generated getter, and
// requires the original bytes to come out again unchanged.
TEST_P(UndeclaredEnumNumber, IsKeptAndWrittenBack) {
    const auto& c = GetParam();
    auto message = NewMessage(c.type);
    // ASSERT is used because reading or reserializing a failed parse would report misleading
    // results.
    ASSERT_TRUE(message->ParseFromString(FromHex(c.hex)));
    EXPECT_EQ(c.read(*message), c.expected);
    // Proto3 enums are open, so an undeclared number is stored in the field itself; a count above
    // zero would mean it was moved to the unknown field set.
    EXPECT_EQ(message->GetReflection()->GetUnknownFields(*message).field_count(), 0)
        << "an open enum keeps the number in the field itself";
    // Re-encoding from the stored number must reproduce the input byte for byte, including a
    // negative value, which protobuf sign-extends to a ten-byte varint.
    EXPECT_EQ(ToHex(message->SerializeAsString()), ToHex(FromHex(c.hex)));
}

// The rows span enums from several schema files, including a negative number and one that needs a
// multi-byte varint, each with its expected value written out.
INSTANTIATE_TEST_SUITE_P(
    OpenEnums, UndeclaredEnumNumber,
    testing::Values(
        UndeclaredEnumCase{"ProviderPasswordType7", "agent.DTO.Backup.CloudServiceProviderPassword", "10 07",
                           Read<bk::CloudServiceProviderPassword>([](const auto& m) { return m.type(); }), 7},
        UndeclaredEnumCase{"LogDetailType5", "agent.DTO.Backup.LogDetail", "08 05",
                           Read<bk::LogDetail>([](const auto& m) { return m.type(); }), 5},
        UndeclaredEnumCase{"StartPriority2", "agent.DTO.Backup.OptionalJobStartPriorityMode", "08 02",
                           Read<bk::OptionalJobStartPriorityMode>([](const auto& m) { return m.value(); }), 2},
        UndeclaredEnumCase{"TaskStatus4", "agent.DTO.Backup.BackupJobFinishedEventAgrs", "18 04",
                           Read<bk::BackupJobFinishedEventAgrs>([](const auto& m) { return m.status(); }), 4},
        UndeclaredEnumCase{"OwnerMode103", "agent.DTO.Backup.BackupOwnerInfo", "20 67",
                           Read<bk::BackupOwnerInfo>([](const auto& m) { return m.mode(); }), 103},
        UndeclaredEnumCase{"MySqlAuth7", "agent.DTO.Backup.MySQLInfo", "10 07",
                           Read<bk::MySQLInfo>([](const auto& m) { return m.auth_type(); }), 7},
        UndeclaredEnumCase{"RestoreSessionType9", "agent.DTO.Backup.RestoreSession", "48 09",
                           Read<bk::RestoreSession>([](const auto& m) { return m.restore_session_type(); }), 9},
        UndeclaredEnumCase{"JobType12001", "agent.DTO.Backup.BackupJobSession", "B0 01 E1 5D",
                           Read<bk::BackupJobSession>([](const auto& m) { return m.type_of_job(); }), 12001},
        UndeclaredEnumCase{"ScheduleTypeMinus2", "agent.DTO.Backup.BackupScheduleInfo",
                           "10 FE FF FF FF FF FF FF FF FF 01",
                           Read<bk::BackupScheduleInfo>([](const auto& m) { return m.type(); }), -2},
        UndeclaredEnumCase{"EventType9", "agent.DTO.Backup.Event", "08 09",
                           Read<bk::Event>([](const auto& m) { return m.type(); }), 9},
        UndeclaredEnumCase{"FileType8", "agent.DTO.FLR.FlrShortFileInfo", "08 08",
                           Read<flr::FlrShortFileInfo>([](const auto& m) { return m.file_type(); }), 8}),
    [](const testing::TestParamInfo<UndeclaredEnumCase>& info) { return info.param.name; });

// ---- field numbers that the message does not declare -----------------------

struct UnknownFieldCase {
    // Only the type and bytes are needed, since the check is that the bytes come back exactly.
    std::string name;
    std::string type;
    std::string hex;
};

void PrintTo(const UnknownFieldCase& c, std::ostream* os) { *os << c.name; }

class UnknownFieldNumber : public testing::TestWithParam<UnknownFieldCase> {};

// A field number missing from the schema must be kept both by parse and serialize and by CopyFrom,
// so a message relayed from a newer peer loses nothing.
TEST_P(UnknownFieldNumber, SurvivesParseAndSerialize) {
    const auto& c = GetParam();
    auto message = NewMessage(c.type);
    ASSERT_TRUE(message->ParseFromString(FromHex(c.hex)));
    // Byte equality also shows the unknown field stays behind the known fields in its original
    // position.
    EXPECT_EQ(ToHex(message->SerializeAsString()), ToHex(FromHex(c.hex)));
    auto copy = NewMessage(c.type);
    copy->CopyFrom(*message);
    // CopyFrom must carry the unknown fields along with the known ones, or a copy would silently
    // drop data from a newer peer.
    EXPECT_EQ(ToHex(copy->SerializeAsString()), ToHex(FromHex(c.hex))) << "a copy keeps them too";
}

// Covers unknown fields of different wire types, a message with no declared fields, and an unknown
// field inside a sub-message.
INSTANTIATE_TEST_SUITE_P(
    NewerPeer, UnknownFieldNumber,
    testing::Values(
        // field 9 behind the known fields 2 and 7
        UnknownFieldCase{"ServerInfoField9", "agent.DTO.Backup.BackupServerInfo", "12 01 6E 38 01 48 01"},
        // a length-delimited field 99 and a fixed64 field 20
        UnknownFieldCase{"EventField99", "agent.DTO.Backup.Event", "08 01 9A 06 01 78 A1 01 01 02 03 04 05 06 07 08"},
        UnknownFieldCase{"VoidCarriesUnknown", "proto.common.Void", "08 05"},
        // inside a nested section: storage_info { field 20 }
        UnknownFieldCase{"NestedInJobConfig", "agent.DTO.Backup.AgentBackupJobConfig", "22 03 A0 01 01"}),
    [](const testing::TestParamInfo<UnknownFieldCase>& info) { return info.param.name; });

// The unknown field is parsed first and the known fields are set afterwards, yet serialization
// writes the known fields first and the unknown field last, giving the same bytes as the
// ServerInfoField9 row.
TEST(UnknownFieldNumber, IsWrittenAfterTheKnownFieldsSetLater) {
    bk::BackupServerInfo server;
    ASSERT_TRUE(server.ParseFromString(FromHex("48 01")));
    server.set_name("n");
    server.set_only_for_restore(true);
    EXPECT_EQ(ToHex(server.SerializeAsString()), "12 01 6E 38 01 48 01");
}

// A known number with another wire type (bytes where a number belongs) is not a
// parse error in protobuf 3.21: it is kept as an unknown field and the known
// field stays at its default. Readers must not take a parse as proof of content.
TEST(UnknownFieldNumber, KnownNumberWithOtherWireTypeIsKeptNotRefused) {
    bk::BackupJobRetentionInfo retention;
    // The parse succeeds even though the bytes give a numeric field another wire type.
    ASSERT_TRUE(retention.ParseFromString(FromHex("0A 01 30")));
    EXPECT_EQ(retention.retain_days(), 0u);
    // Exactly one unknown field holds the mismatched entry, which is why the known field still
    // reads as zero.
    EXPECT_EQ(retention.GetReflection()->GetUnknownFields(retention).field_count(), 1);
    // The unknown entry is written back as it arrived, so a message relayed through this code
    // keeps the odd field intact.
    EXPECT_EQ(ToHex(retention.SerializeAsString()), "0A 01 30");
}

// ---- input that must not parse ----------------------------------------------

struct MalformedCase {
    // Bytes that every row expects ParseFromString to reject for its type.
    std::string name;
    std::string type;
    std::string hex;
};

void PrintTo(const MalformedCase& c, std::ostream* os) { *os << c.name; }

class MalformedInput : public testing::TestWithParam<MalformedCase> {};

TEST_P(MalformedInput, FailsTheWholeParse) {
    const auto& c = GetParam();
    auto message = NewMessage(c.type);
    // The silencer lasts only for this scope, keeping protobuf's error reports out of the test
    // log.
    pb::LogSilencer quiet;  // protobuf reports the bad field; the test needs only the outcome
    // A false result refuses the whole message; the test does not look at what, if anything, the
    // message holds afterwards.
    EXPECT_FALSE(message->ParseFromString(FromHex(c.hex)));
}

// Proto3 string fields are checked for UTF-8 on parse, so these rows include bad bytes at the top
// level, inside sub-messages and repeated elements, and the overlong and surrogate forms that a
// plain byte check could let through.
INSTANTIATE_TEST_SUITE_P(
    InvalidUtf8, MalformedInput,
    testing::Values(MalformedCase{"UuidValue", "proto.common.UUID", "0A 02 C3 28"},
                    MalformedCase{"UuidOverlongNul", "proto.common.UUID", "0A 02 C0 80"},
                    MalformedCase{"UuidSurrogate", "proto.common.UUID", "0A 03 ED A0 80"},
                    MalformedCase{"FileOriginalPath", "agent.DTO.FLR.FlrShortFileInfo", "12 01 FF"},
                    MalformedCase{"SearchOptOwner", "agent.DTO.FLR.SearchRequest", "2A 01 80"},
                    MalformedCase{"ServerPassword", "agent.DTO.Backup.BackupServerInfo", "32 01 FF"},
                    MalformedCase{"JobSessionName", "agent.DTO.Backup.BackupJobSession", "2A 01 FF"},
                    MalformedCase{"IndexingFolderElement", "agent.DTO.Backup.BackupIndexingInfo", "12 01 61 12 01 FF"},
                    MalformedCase{"JobConfigStoragePassword", "agent.DTO.Backup.AgentBackupJobConfig",
                                  "0A 01 6A 22 03 1A 01 FF"},
                    MalformedCase{"EventUsername", "agent.DTO.Backup.Event", "08 01 22 03 12 01 FF"},
                    MalformedCase{"SessionInfoLogLine", "agent.DTO.Backup.BackupJobSessionInfo", "1A 03 1A 01 FE"}),
    [](const testing::TestParamInfo<MalformedCase>& info) { return info.param.name; });

// Each row ends before a declared length, varint or field value is complete.
INSTANTIATE_TEST_SUITE_P(Truncated, MalformedInput,
                         testing::Values(MalformedCase{"StringPastTheEnd", "proto.common.UUID", "0A 05 61"},
                                         MalformedCase{"VarintCutOff", "proto.common.OptionalBool", "08 FF"},
                                         MalformedCase{"SubMessagePastTheEnd", "agent.DTO.Backup.JobStartOptions",
                                                       "0A 02 08"},
                                         MalformedCase{"TagOnly", "agent.DTO.Backup.Event", "08"}),
                         [](const testing::TestParamInfo<MalformedCase>& info) { return info.param.name; });

// A counter-case for the UTF-8 rows: valid multi-byte sequences must parse, so the check is not
// simply refusing all non-ASCII bytes.
TEST(MalformedInput, ValidMultiByteTextParses) {
    proto::common::UUID id;
    ASSERT_TRUE(id.ParseFromString(FromHex("0A 05 C3 A9 E2 82 AC")));
    EXPECT_EQ(id.value(), "\xC3\xA9\xE2\x82\xAC");
}

// Serializing does not refuse invalid text: the bytes go out unchanged and
// protobuf names the field in its report, which is what an operator would see.
TEST(MalformedInput, InvalidTextIsWrittenUnchangedAndReportedByFieldName) {
    // Static because the log handler is a plain function pointer, so the captureless lambda can
    // reach the vector without a capture; the clear keeps reports from a repeated run out of this
    // one.
    static std::vector<std::string> reports;
    reports.clear();
    // SetLogHandler returns the handler it replaces, which is put back right after serializing.
    auto* previous =
        pb::SetLogHandler([](pb::LogLevel, const char*, int, const std::string& text) { reports.push_back(text); });
    flr::FlrShortFileInfo info;
    info.set_original_path("\xFF");
    const std::string bytes = info.SerializeAsString();
    // The handler is restored before any ASSERT, so an early return on failure cannot leave this
    // handler installed for later tests.
    pb::SetLogHandler(previous);

    EXPECT_EQ(ToHex(bytes), "12 01 FF");
    // Exactly one report is expected, for the single invalid field.
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_NE(reports[0].find("agent.DTO.FLR.FlrShortFileInfo.original_path"), std::string::npos) << reports[0];
}

}  // namespace

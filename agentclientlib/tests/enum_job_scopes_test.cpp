// The enum scopes of jobs and job sessions: every call against the fake backup agent
// (target and reading of a canned answer), then what sets some of them apart: block
// sizes, compression levels with number answers and strict lists, the snapshot default,
// the job-session state verdicts.

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <stdexcept>
#include <string>
#include <vector>

#include "agentclientlib/exc/RestExceptions.h"
#include "internal/dto/DtoMapping.h"
#include "support/EnumScopeTest.h"

namespace agentclientlib {
namespace enum_job_scopes_test {
namespace {

using testing::CEnumScopeTableTest;
using testing::KeepsOut;
using testing::Row;
using testing::SEnumCallRow;
using testing::SEnumRefusalRow;
using testing::Twin;
using ParsingError = internal::dto::ParsingError;

// Parameterised over kRows. Each row gives a name, the path that must be sent, the canned answer
// body, the call to make on the holder and the expected rendering of the result.
class JobEnumScopesTest : public CEnumScopeTableTest {};

TEST_P(JobEnumScopesTest, SendsItsTargetAndReadsTheAnswer) { CheckRow(GetParam()); }

// clang-format off
const std::vector<SEnumCallRow> kRows = {
    // sort order
    Row("DbSortType_ToUserFriendlyStr", "/enums/db-sort-type/Desc/to-user-friendly-str", R"("Descending")",
        [](auto& h) { return h.GetDbSortTypeScope()->ToUserFriendlyStr(EDbSortType::Desc); }, R"("Descending")"),
    Row("DbSortType_ToUserFriendlyStr_Twin", "/enums/db-sort-type/Off/to-user-friendly-str", R"("None")",
        Twin<std::string>([](auto& h, auto& out) { return h.GetDbSortTypeScope()->ToUserFriendlyStr(EDbSortType::Off, out); }),
        R"(true:"None")"),
    Row("DbSortType_ToStr", "/enums/db-sort-type/Asc/to-str", R"("asc")",
        [](auto& h) { return h.GetDbSortTypeScope()->ToStr(EDbSortType::Asc); }, R"("asc")"),
    Row("DbSortType_ToStr_Twin", "/enums/db-sort-type/Desc/to-str", R"("desc")",
        Twin<std::string>([](auto& h, auto& out) { return h.GetDbSortTypeScope()->ToStr(EDbSortType::Desc, out); }),
        R"(true:"desc")"),
    Row("DbSortType_FromStr", "/enums/db-sort-type/desc/from-str", R"("Desc")",
        [](auto& h) { return h.GetDbSortTypeScope()->FromStr("desc"); }, "2"),
    Row("DbSortType_FromStr_Twin", "/enums/db-sort-type/none/from-str", R"("Off")",
        Twin<EDbSortType>([](auto& h, auto& out) { return h.GetDbSortTypeScope()->FromStr("none", out); }), "true:0"),
    // backup job mode
    Row("BackupJobMode_ToStr", "/enums/backup-job-mode/VolumeLevel/to-str", R"("Volume")",
        [](auto& h) { return h.GetBackupJobModeScope()->ToStr(EBackupJobMode::VolumeLevel); }, R"("Volume")"),
    Row("BackupJobMode_ToStr_Unknown", "/enums/backup-job-mode/Unknown/to-str", R"("?")",
        [](auto& h) { return h.GetBackupJobModeScope()->ToStr(EBackupJobMode::Unknown); }, R"("?")"),
    Row("BackupJobMode_ToStr_Twin", "/enums/backup-job-mode/FileLevel/to-str", R"("File")",
        Twin<std::string>([](auto& h, auto& out) { return h.GetBackupJobModeScope()->ToStr(EBackupJobMode::FileLevel, out); }),
        R"(true:"File")"),
    Row("BackupJobMode_FromStr", "/enums/backup-job-mode/FileLevel/from-str", R"("FileLevel")",
        [](auto& h) { return h.GetBackupJobModeScope()->FromStr("FileLevel"); }, "1"),
    Row("BackupJobMode_FromStr_Twin", "/enums/backup-job-mode/x/from-str", R"("Unknown")",
        Twin<EBackupJobMode>([](auto& h, auto& out) { return h.GetBackupJobModeScope()->FromStr("x", out); }), "true:-1"),
    // start job result
    Row("StartJobResult_ToStr", "/enums/start-job-result/JobQueueIsFull/to-str", R"("full")",
        [](auto& h) { return h.GetStartJobResultScope()->ToStr(EStartJobResult::JobQueueIsFull); }, R"("full")"),
    Row("StartJobResult_ToStr_Twin", "/enums/start-job-result/Unknown/to-str", R"("unknown")",
        Twin<std::string>([](auto& h, auto& out) { return h.GetStartJobResultScope()->ToStr(EStartJobResult::Unknown, out); }),
        R"(true:"unknown")"),
    Row("StartJobResult_ToUserFriendlyStr", "/enums/start-job-result/JobQueueIsFull/to-user-friendly-str",
        R"("The queue is full")",
        [](auto& h) { return h.GetStartJobResultScope()->ToUserFriendlyStr(EStartJobResult::JobQueueIsFull); },
        R"("The queue is full")"),
    Row("StartJobResult_FromStr", "/enums/start-job-result/started/from-str", R"("JobJustHasStarted")",
        [](auto& h) { return h.GetStartJobResultScope()->FromStr("started"); }, "2"),
    Row("StartJobResult_FromStr_Twin", "/enums/start-job-result/queued/from-str", R"("JobAlreadyInQueue")",
        Twin<EStartJobResult>([](auto& h, auto& out) { return h.GetStartJobResultScope()->FromStr("queued", out); }),
        "true:5"),
    // compression level
    Row("JobCompressionLevel_GetNormalized", "/enums/job-compression-level/7/normalized", R"("Zstd3")",
        [](auto& h) { return h.GetJobCompressionLevelScope()->GetNormalized(7); }, "6"),
    Row("JobCompressionLevel_GetNormalized_Negative", "/enums/job-compression-level/-3/normalized",
        R"("NoCompression")", [](auto& h) { return h.GetJobCompressionLevelScope()->GetNormalized(-3); }, "0"),
    Row("JobCompressionLevel_ToAgentLevel", "/enums/job-compression-level/Lz4/to-agent-level", "42",
        [](auto& h) { return h.GetJobCompressionLevelScope()->ToAgentLevel(EJobCompressionLevel::Lz4); }, "42"),
    Row("JobCompressionLevel_ToStr", "/enums/job-compression-level/Zstd9/to-str", R"("ZSTD 9")",
        [](auto& h) { return h.GetJobCompressionLevelScope()->ToStr(EJobCompressionLevel::Zstd9); }, R"("ZSTD 9")"),
    Row("JobCompressionLevel_ToStr_Twin", "/enums/job-compression-level/Rle/to-str", R"("RLE")",
        Twin<std::string>([](auto& h, auto& out) {
            // Twin rows call the overload that writes into an out parameter. Their expected text
            // joins the returned bool and the out value with a colon, as in true:"RLE".
            return h.GetJobCompressionLevelScope()->ToStr(EJobCompressionLevel::Rle, out);
        }),
        R"(true:"RLE")"),
    Row("JobCompressionLevel_GetStringList", "/enums/job-compression-level/string-list", R"(["None","Fast"])",
        [](auto& h) { return h.GetJobCompressionLevelScope()->GetStringList(); }, R"(["None","Fast"])"),
    Row("JobCompressionLevel_GetLevelStringList", "/enums/job-compression-level/level-string-list",
        R"(["9","0","5"])", [](auto& h) { return h.GetJobCompressionLevelScope()->GetLevelStringList(); },
        R"(["9","0","5"])"),
    Row("JobCompressionLevel_FromStr", "/enums/job-compression-level/fast/from-str", R"("Lz4")",
        [](auto& h) { return h.GetJobCompressionLevelScope()->FromStr("fast"); }, "5"),
    Row("JobCompressionLevel_FromStr_Twin", "/enums/job-compression-level/none/from-str", R"("NoCompression")",
        Twin<EJobCompressionLevel>([](auto& h, auto& out) {
            // FromStr puts the given text in the path and reads a member name back. The rendering
            // is that member's number, so "fast" answered "Lz4" gives 5, and "none" answered
            // "NoCompression" gives 0.
            return h.GetJobCompressionLevelScope()->FromStr("none", out);
        }),
        "true:0"),
    Row("JobCompressionLevel_FromLevelStr", "/enums/job-compression-level/level%209/from-level-str", R"("Zstd9")",
        [](auto& h) { return h.GetJobCompressionLevelScope()->FromLevelStr("level 9"); }, "9"),
    Row("JobCompressionLevel_FromLevelStr_Twin", "/enums/job-compression-level/1/from-level-str", R"("Rle")",
        Twin<EJobCompressionLevel>([](auto& h, auto& out) {
            // Argument text is percent-encoded in its path segment: "level 9" went out as
            // level%209 in the row above. Here "1" needs no escaping, and its answer "Rle" renders
            // 1.
            return h.GetJobCompressionLevelScope()->FromLevelStr("1", out);
        }),
        "true:1"),
    Row("JobCompressionLevel_ToLevelStr", "/enums/job-compression-level/Zstd3/to-level-str", R"("3")",
        [](auto& h) { return h.GetJobCompressionLevelScope()->ToLevelStr(EJobCompressionLevel::Zstd3); }, R"("3")"),
    Row("JobCompressionLevel_ToLevelStr_Twin", "/enums/job-compression-level/NoCompression/to-level-str", R"("0")",
        Twin<std::string>([](auto& h, auto& out) {
            // ToLevelStr runs the other way: the member name goes into the path, and the agent's
            // text, here "0", is returned as it stands.
            return h.GetJobCompressionLevelScope()->ToLevelStr(EJobCompressionLevel::NoCompression, out);
        }),
        R"(true:"0")"),
    Row("JobCompressionLevel_FromHaskorLevelStr", "/enums/job-compression-level/Extreme%20%2F%20slow/from-haskor-level-str",
        R"("Zstd9")", [](auto& h) { return h.GetJobCompressionLevelScope()->FromHaskorLevelStr("Extreme / slow"); },
        "9"),
    Row("JobCompressionLevel_FromHaskorLevelStr_Twin", "/enums/job-compression-level/Optimal/from-haskor-level-str",
        R"("Lz4")",
        Twin<EJobCompressionLevel>([](auto& h, auto& out) {
            // Both the spaces and the slash of "Extreme / slow" were escaped (%20, %2F) in the row
            // above, so the slash can't split the path into two segments. "Optimal" answered "Lz4"
            // renders 5.
            return h.GetJobCompressionLevelScope()->FromHaskorLevelStr("Optimal", out);
        }),
        "true:5"),
    // job-session log severity
    Row("JobSessionLogSeverity_ToStr", "/enums/job-session-log-severity/Warn/to-str", R"("Warning")",
        [](auto& h) { return h.GetJobSessionLogSeverityScope()->ToStr(EJobSessionLogSeverity::Warn); }, R"("Warning")"),
    Row("JobSessionLogSeverity_ToStr_Twin", "/enums/job-session-log-severity/InProgress/to-str", R"("Running")",
        Twin<std::string>([](auto& h, auto& out) {
            // The wire text can differ from the member name in both directions: Warn comes back as
            // "Warning", and FromStr("Error") answered "Err" renders 3.
            return h.GetJobSessionLogSeverityScope()->ToStr(EJobSessionLogSeverity::InProgress, out);
        }),
        R"(true:"Running")"),
    Row("JobSessionLogSeverity_FromStr", "/enums/job-session-log-severity/Error/from-str", R"("Err")",
        [](auto& h) { return h.GetJobSessionLogSeverityScope()->FromStr("Error"); }, "3"),
    Row("JobSessionLogSeverity_FromStr_Twin", "/enums/job-session-log-severity/i/from-str", R"("Info")",
        Twin<EJobSessionLogSeverity>([](auto& h, auto& out) {
            // The short input "i" is passed through unchanged, and only the agent's answer "Info"
            // decides the member, which renders 1.
            return h.GetJobSessionLogSeverityScope()->FromStr("i", out);
        }),
        "true:1"),
    // job-session state
    Row("JobSessionState_ToUserFriendlyStr", "/enums/job-session-state/IsStopping/to-user-friendly-str",
        R"("Stopping")",
        [](auto& h) { return h.GetJobSessionStateScope()->ToUserFriendlyStr(EJobSessionState::IsStopping); },
        R"("Stopping")"),
    Row("JobSessionState_ToUserFriendlyStr_Twin", "/enums/job-session-state/Pending/to-user-friendly-str",
        R"("Pending")",
        Twin<std::string>([](auto& h, auto& out) {
            // The two text forms answer separately: IsStopping asked for its user-friendly text
            // reads "Stopping", while ToStr below answers lower-case "failed" and "running".
            return h.GetJobSessionStateScope()->ToUserFriendlyStr(EJobSessionState::Pending, out);
        }),
        R"(true:"Pending")"),
    Row("JobSessionState_ToStr", "/enums/job-session-state/Failed/to-str", R"("failed")",
        [](auto& h) { return h.GetJobSessionStateScope()->ToStr(EJobSessionState::Failed); }, R"("failed")"),
    Row("JobSessionState_ToStr_Twin", "/enums/job-session-state/InProgress/to-str", R"("running")",
        Twin<std::string>([](auto& h, auto& out) {
            return h.GetJobSessionStateScope()->ToStr(EJobSessionState::InProgress, out);
        }),
        R"(true:"running")"),
    Row("JobSessionState_IsFinished", "/enums/job-session-state/Finished/is-finished", R"({"value":true})",
        [](auto& h) { return h.GetJobSessionStateScope()->IsFinished(EJobSessionState::Finished); }, "true"),
    Row("JobSessionState_IsFinished_OnStopping", "/enums/job-session-state/IsStopping/is-finished",
        R"({"value":false})",
        [](auto& h) { return h.GetJobSessionStateScope()->IsFinished(EJobSessionState::IsStopping); }, "false"),
    Row("JobSessionState_TryIsFinished", "/enums/job-session-state/Finished/is-finished", R"({"value":false})",
        [](auto& h) { return h.GetJobSessionStateScope()->TryIsFinished(EJobSessionState::Finished); }, "&false"),
    Row("JobSessionState_IsFailed", "/enums/job-session-state/Failed/is-failed", R"({"value":true})",
        [](auto& h) { return h.GetJobSessionStateScope()->IsFailed(EJobSessionState::Failed); }, "true"),
    Row("JobSessionState_TryIsFailed", "/enums/job-session-state/Pending/is-failed", R"({"value":true})",
        [](auto& h) { return h.GetJobSessionStateScope()->TryIsFailed(EJobSessionState::Pending); }, "&true"),
    Row("JobSessionState_IsSuccess", "/enums/job-session-state/Finished/is-success", R"({"value":true})",
        [](auto& h) { return h.GetJobSessionStateScope()->IsSuccess(EJobSessionState::Finished); }, "true"),
    Row("JobSessionState_TryIsSuccess", "/enums/job-session-state/Failed/is-success", R"({})",
        [](auto& h) { return h.GetJobSessionStateScope()->TryIsSuccess(EJobSessionState::Failed); }, "&false"),
    Row("JobSessionState_IsFinishedWithWarnings", "/enums/job-session-state/FinishedWithWarning/is-finished-with-warnings",
        R"({"value":true})",
        [](auto& h) {
            // Plain verdicts render the bool. The Try rows render "&false" or "&true", a present
            // result, and only the answer decides it: Finished answered false gives &false, and {}
            // or a null value also reads as false rather than as a failure.
            return h.GetJobSessionStateScope()->IsFinishedWithWarnings(EJobSessionState::FinishedWithWarning);
        },
        "true"),
    Row("JobSessionState_TryIsFinishedWithWarnings", "/enums/job-session-state/Finished/is-finished-with-warnings",
        R"({"value":null})",
        [](auto& h) { return h.GetJobSessionStateScope()->TryIsFinishedWithWarnings(EJobSessionState::Finished); },
        "&false"),
    // job-session type
    Row("JobSessionType_ToUserFriendlyStr", "/enums/job-session-type/Backup/to-user-friendly-str", R"("Backup job")",
        [](auto& h) { return h.GetJobSessionTypeScope()->ToUserFriendlyStr(EJobSessionType::Backup); },
        R"("Backup job")"),
    Row("JobSessionType_ToUserFriendlyStr_Twin", "/enums/job-session-type/Restore/to-user-friendly-str",
        R"("Restore")",
        Twin<std::string>([](auto& h, auto& out) {
            // ToUserFriendlyStr, ToLogFolderName and ToStr each have their own path suffix under
            // /enums/job-session-type/, so one member can read back three different texts.
            return h.GetJobSessionTypeScope()->ToUserFriendlyStr(EJobSessionType::Restore, out);
        }),
        R"(true:"Restore")"),
    Row("JobSessionType_ToLogFolderName", "/enums/job-session-type/Unknown/to-log-folder-name", R"("Misc")",
        [](auto& h) { return h.GetJobSessionTypeScope()->ToLogFolderName(EJobSessionType::Unknown); }, R"("Misc")"),
    Row("JobSessionType_ToLogFolderName_Twin", "/enums/job-session-type/Archive/to-log-folder-name", R"("Archive")",
        Twin<std::string>([](auto& h, auto& out) {
            // Unknown is a named member here: it goes out as /Unknown/ and the agent's "Misc" is
            // returned, unlike the cast values that kRefusals expects to be refused.
            return h.GetJobSessionTypeScope()->ToLogFolderName(EJobSessionType::Archive, out);
        }),
        R"(true:"Archive")"),
    Row("JobSessionType_ToStr", "/enums/job-session-type/Mount/to-str", R"("mount")",
        [](auto& h) { return h.GetJobSessionTypeScope()->ToStr(EJobSessionType::Mount); }, R"("mount")"),
    Row("JobSessionType_ToStr_Twin", "/enums/job-session-type/Transform/to-str", R"("transform")",
        Twin<std::string>([](auto& h, auto& out) {
            // The question mark of "x?y" went out as %3F, so it can't start a query string. The
            // answer "System" renders 6.
            return h.GetJobSessionTypeScope()->ToStr(EJobSessionType::Transform, out);
        }),
        R"(true:"transform")"),
    Row("JobSessionType_FromStr", "/enums/job-session-type/backup/from-str", R"("Backup")",
        [](auto& h) { return h.GetJobSessionTypeScope()->FromStr("backup"); }, "1"),
    Row("JobSessionType_FromStr_Twin", "/enums/job-session-type/x%3Fy/from-str", R"("System")",
        Twin<EJobSessionType>([](auto& h, auto& out) { return h.GetJobSessionTypeScope()->FromStr("x?y", out); }),
        "true:6"),
    // block size
    Row("KbBlockSize_ToStr", "/enums/kb-block-size/kb1024/to-str", R"("1 MB")",
        [](auto& h) { return h.GetKbBlockSizeScope()->ToStr(EKbBlockSize::kb1024); }, R"("1 MB")"),
    Row("KbBlockSize_ToStr_Twin", "/enums/kb-block-size/kb256/to-str", R"("256 KB")",
        Twin<std::string>([](auto& h, auto& out) { return h.GetKbBlockSizeScope()->ToStr(EKbBlockSize::kb256, out); }),
        R"(true:"256 KB")"),
    Row("KbBlockSize_FromStr", "/enums/kb-block-size/4%20MB/from-str", R"("kb4096")",
        [](auto& h) { return h.GetKbBlockSizeScope()->FromStr("4 MB"); }, "5"),
    Row("KbBlockSize_FromStr_Twin", "/enums/kb-block-size/x/from-str", R"("kb8192")",
        Twin<EKbBlockSize>([](auto& h, auto& out) { return h.GetKbBlockSizeScope()->FromStr("x", out); }), "true:6"),
    Row("KbBlockSize_ToStringList", "/enums/kb-block-size/to-string-list", R"(["256 KB","1 MB"])",
        [](auto& h) { return h.GetKbBlockSizeScope()->ToStringList(); }, R"(["256 KB","1 MB"])"),
    Row("KbBlockSize_ToKbytes", "/enums/kb-block-size/kb2048/to-kbytes", "2048",
        [](auto& h) { return h.GetKbBlockSizeScope()->ToKbytes(EKbBlockSize::kb2048); }, "2048"),
    Row("KbBlockSize_ToKbytes_Twin", "/enums/kb-block-size/kb512/to-kbytes", "512",
        Twin<std::uint64_t>([](auto& h, auto& out) { return h.GetKbBlockSizeScope()->ToKbytes(EKbBlockSize::kb512, out); }),
        "true:512"),
    Row("KbBlockSize_FromKBytesStr", "/enums/kb-block-size/1024/from-kbytes-str", R"("kb1024")",
        [](auto& h) { return h.GetKbBlockSizeScope()->FromKBytesStr(std::string("1024")); }, "3"),
    Row("KbBlockSize_FromKBytesStr_Twin", "/enums/kb-block-size/256/from-kbytes-str", R"("kb256")",
        Twin<EKbBlockSize>([](auto& h, auto& out) {
            // FromKBytesStr has a text and a number overload. Both put the kilobyte count into the
            // same path, as the two 1024 rows show. Here "256" answered "kb256" renders 0.
            return h.GetKbBlockSizeScope()->FromKBytesStr(std::string("256"), out);
        }),
        "true:0"),
    Row("KbBlockSize_FromKBytesStr_Number", "/enums/kb-block-size/1024/from-kbytes-str", R"("kb1024")",
        [](auto& h) { return h.GetKbBlockSizeScope()->FromKBytesStr(std::uint64_t{1024}); }, "3"),
    Row("KbBlockSize_FromKBytesStr_Number_Twin", "/enums/kb-block-size/8192/from-kbytes-str", R"("kb8192")",
        Twin<EKbBlockSize>([](auto& h, auto& out) {
            // In the number overload, 8192 answered "kb8192" renders 6. The rows around it give
            // kb1024 as 3 and kb4096 as 5.
            return h.GetKbBlockSizeScope()->FromKBytesStr(std::uint64_t{8192}, out);
        }),
        "true:6"),
    Row("KbBlockSize_ToBytes", "/enums/kb-block-size/kb8192/to-bytes", "8388608",
        [](auto& h) { return h.GetKbBlockSizeScope()->ToBytes(EKbBlockSize::kb8192); }, "8388608"),
    Row("KbBlockSize_ToBytes_Twin", "/enums/kb-block-size/kb4096/to-bytes", "18446744073709551615",
        Twin<std::uint64_t>([](auto& h, auto& out) { return h.GetKbBlockSizeScope()->ToBytes(EKbBlockSize::kb4096, out); }),
        "true:18446744073709551615"),
    // snapshot mode
    Row("SnapshotMode_ToStr", "/enums/snapshot-mode/Default/to-str", R"("Default")",
        [](auto& h) { return h.GetSnapshotModeScope()->ToStr(ESnapshotMode::Default); }, R"("Default")"),
    Row("SnapshotMode_ToStr_Twin", "/enums/snapshot-mode/Hybrid/to-str", R"("Hybrid")",
        Twin<std::string>([](auto& h, auto& out) { return h.GetSnapshotModeScope()->ToStr(ESnapshotMode::Hybrid, out); }),
        R"(true:"Hybrid")"),
    Row("SnapshotMode_FromStr", "/enums/snapshot-mode/none/from-str", R"("NoSnapshot")",
        [](auto& h) { return h.GetSnapshotModeScope()->FromStr("none"); }, "1"),
    Row("SnapshotMode_FromStr_Twin", "/enums/snapshot-mode/required/from-str", R"("SnapshotRequired")",
        Twin<ESnapshotMode>([](auto& h, auto& out) { return h.GetSnapshotModeScope()->FromStr("required", out); }),
        "true:0"),
    Row("SnapshotMode_GetDefault", "/enums/snapshot-mode/default", R"("Hybrid")",
        [](auto& h) { return h.GetSnapshotModeScope()->GetDefault(); }, "2"),
    // indexing, health check, volume backup object
    Row("IndexingType_ToStr", "/enums/indexing-type/SpecifiedFolders/to-str", R"("Selected folders")",
        [](auto& h) { return h.GetIndexingTypeScope()->ToStr(EIndexingType::SpecifiedFolders); },
        R"("Selected folders")"),
    Row("IndexingType_ToStr_Twin", "/enums/indexing-type/Disabled/to-str", R"("Off")",
        Twin<std::string>([](auto& h, auto& out) { return h.GetIndexingTypeScope()->ToStr(EIndexingType::Disabled, out); }),
        R"(true:"Off")"),
    Row("IndexingType_FromStr", "/enums/indexing-type/all/from-str", R"("AllFolders")",
        [](auto& h) { return h.GetIndexingTypeScope()->FromStr("all"); }, "1"),
    Row("IndexingType_FromStr_Twin", "/enums/indexing-type/except/from-str", R"("ExceptSpecifiedFolders")",
        Twin<EIndexingType>([](auto& h, auto& out) { return h.GetIndexingTypeScope()->FromStr("except", out); }),
        "true:3"),
    Row("HealthCheckType_ToStr", "/enums/health-check-type/Light/to-str", R"("Light")",
        [](auto& h) { return h.GetHealthCheckTypeScope()->ToStr(EHealthCheckType::Light); }, R"("Light")"),
    Row("HealthCheckType_ToStr_Twin", "/enums/health-check-type/Disabled/to-str", R"("No check")",
        Twin<std::string>([](auto& h, auto& out) {
            // Disabled goes out under its member name and reads back as the text "No check". A
            // value of 2 cast to this enum is refused locally in kRefusals.
            return h.GetHealthCheckTypeScope()->ToStr(EHealthCheckType::Disabled, out);
        }),
        R"(true:"No check")"),
    Row("HealthCheckType_FromStr", "/enums/health-check-type/Light/from-str", R"("Light")",
        [](auto& h) { return h.GetHealthCheckTypeScope()->FromStr("Light"); }, "1"),
    Row("HealthCheckType_FromStr_Twin", "/enums/health-check-type/off/from-str", R"("Disabled")",
        Twin<EHealthCheckType>([](auto& h, auto& out) { return h.GetHealthCheckTypeScope()->FromStr("off", out); }),
        "true:0"),
    Row("VolumeBackupObjectType_ToStr", "/enums/volume-backup-object-type/LvmObject/to-str", R"("LVM")",
        [](auto& h) { return h.GetVolumeBackupObjectTypeScope()->ToStr(EVolumeBackupObjectType::LvmObject); },
        R"("LVM")"),
    Row("VolumeBackupObjectType_ToStr_Twin", "/enums/volume-backup-object-type/Unknown/to-str", R"("?")",
        Twin<std::string>([](auto& h, auto& out) {
            // The answer "?" comes back unchanged for Unknown. Like BackupJobMode's Unknown, it
            // has a path name and is sent.
            return h.GetVolumeBackupObjectTypeScope()->ToStr(EVolumeBackupObjectType::Unknown, out);
        }),
        R"(true:"?")"),
    Row("VolumeBackupObjectType_FromStr", "/enums/volume-backup-object-type/btrfs/from-str", R"("BtrfsObject")",
        [](auto& h) { return h.GetVolumeBackupObjectTypeScope()->FromStr("btrfs"); }, "4"),
    Row("VolumeBackupObjectType_FromStr_Twin", "/enums/volume-backup-object-type/mp/from-str", R"("MountPoint")",
        Twin<EVolumeBackupObjectType>([](auto& h, auto& out) {
            // "mp" answered "MountPoint" renders 3, and "btrfs" answered "BtrfsObject" renders 4.
            return h.GetVolumeBackupObjectTypeScope()->FromStr("mp", out);
        }),
        "true:3"),
};
// clang-format on

INSTANTIATE_TEST_SUITE_P(Calls, JobEnumScopesTest, ::testing::ValuesIn(kRows), testing::RowName);

// Methods that have only the throwing form.
ENUM_SCOPE_HAS_NO_TWIN(CRestStartJobResultScope, ToUserFriendlyStr, std::string, EStartJobResult::Unknown);
// Each line checks at compile time, like the static_asserts below, that the scope offers no
// out-parameter overload of the method for the given result type and arguments. GetNormalized
// takes a plain integer, here 1, and answers a member.
ENUM_SCOPE_HAS_NO_TWIN(CRestJobCompressionLevelScope, GetNormalized, EJobCompressionLevel, 1);
// ToAgentLevel yields a signed 32-bit number, whose accepted range CompressionLevelNumbers checks.
ENUM_SCOPE_HAS_NO_TWIN(CRestJobCompressionLevelScope, ToAgentLevel, std::int32_t, EJobCompressionLevel::Lz4);
// The list getters take no arguments, so only the scope, the method and the result type are given.
ENUM_SCOPE_HAS_NO_TWIN(CRestJobCompressionLevelScope, GetStringList, std::vector<std::string>);
ENUM_SCOPE_HAS_NO_TWIN(CRestJobCompressionLevelScope, GetLevelStringList, std::vector<std::string>);
ENUM_SCOPE_HAS_NO_TWIN(CRestJobSessionStateScope, IsFinished, bool, EJobSessionState::Finished);
ENUM_SCOPE_HAS_NO_TWIN(CRestKbBlockSizeScope, ToStringList, std::vector<std::string>);
// GetDefault takes nothing and answers a member. That answer can still be refused, as the last
// refusal row shows.
ENUM_SCOPE_HAS_NO_TWIN(CRestSnapshotModeScope, GetDefault, ESnapshotMode);
// ... and the twins that exist, for contrast.
static_assert(!ENUM_SCOPE_NO_TWIN_(CRestJobCompressionLevelScope, ToLevelStr, std::string, EJobCompressionLevel::Lz4));
// std::uint64_t{1} selects the number overload of FromKBytesStr. This check holds only because
// that overload does have an out-parameter twin.
static_assert(!ENUM_SCOPE_NO_TWIN_(CRestKbBlockSizeScope, FromKBytesStr, EKbBlockSize, std::uint64_t{1}));

// Parameterised over kRefusals. Each row carries a call, the expected message and trace text, the
// path that should be sent (empty for none) and, optionally, a twin whose starting out value must
// survive.
class JobEnumRefusalTest : public testing::CEnumRefusalTest {};

TEST_P(JobEnumRefusalTest, IsRefused) { CheckRefused(); }

// Shared by the three block-size rows, whose refused value is kTwo.
const std::string kBlockSize = "Unsupported block size: [2].";
// The trace names the direction, inner to DTO, because the value is refused while the request is
// built, before any answer exists.
const std::string kBlockSizeTrace = "Failed to convert block size [2] from inner to DTO type.";
// A number cast to the enum rather than a member. The scope refuses it before sending, so these
// rows expect no path and their twins must keep "kept" or 77.
const auto kTwo = static_cast<EKbBlockSize>(2);

// Values without a wire name send nothing; the count member answered is refused.
const std::vector<SEnumRefusalRow> kRefusals = {
    {"KbBlockSize_ToStr", [](auto& h) { h.GetKbBlockSizeScope()->ToStr(kTwo); }, kBlockSize, kBlockSizeTrace, "",
     KeepsOut<std::string>("kept", [](auto& h, auto& out) { return h.GetKbBlockSizeScope()->ToStr(kTwo, out); })},
    {"KbBlockSize_ToBytes", [](auto& h) { h.GetKbBlockSizeScope()->ToBytes(kTwo); }, kBlockSize, kBlockSizeTrace, "",
     KeepsOut<std::uint64_t>(77, [](auto& h, auto& out) { return h.GetKbBlockSizeScope()->ToBytes(kTwo, out); })},
    {"KbBlockSize_ToKbytes", [](auto& h) { h.GetKbBlockSizeScope()->ToKbytes(kTwo); }, kBlockSize, kBlockSizeTrace, "",
     KeepsOut<std::uint64_t>(77, [](auto& h, auto& out) { return h.GetKbBlockSizeScope()->ToKbytes(kTwo, out); })},
    {"StartJobResult", [](auto& h) { h.GetStartJobResultScope()->ToUserFriendlyStr(static_cast<EStartJobResult>(6)); },
     "Unsupported start job result: [6].", "Failed to convert start job result from internal to DTO type."},
    {"JobSessionType", [](auto& h) { h.GetJobSessionTypeScope()->ToLogFolderName(static_cast<EJobSessionType>(9)); },
     "Unsupported job session type: [9].", "Failed to convert job session type from inner to DTO type."},
    {"HealthCheckType", [](auto& h) { h.GetHealthCheckTypeScope()->ToStr(static_cast<EHealthCheckType>(2)); },
     "Unsupported health-check type: [2].", "Failed to convert health-check type [2] from inner to DTO type."},
    {"JobSessionLogSeverity",
     [](auto& h) { h.GetJobSessionLogSeverityScope()->ToStr(static_cast<EJobSessionLogSeverity>(4)); },
     "Unsupported log detail type: [4].", "Failed to convert log detail type from inner to DTO type."},
    {"BackupJobMode", [](auto& h) { h.GetBackupJobModeScope()->ToStr(static_cast<EBackupJobMode>(2)); },
     "Unsupported Backup job mode: [2].", "Failed to convert backup job mode from inner to DTO type."},
    {"SnapshotMode", [](auto& h) { h.GetSnapshotModeScope()->ToStr(static_cast<ESnapshotMode>(-2)); },
     "Unsupported snapshot mode: [-2].", "Failed to convert snapshot mode [-2] from inner to DTO type."},
    {"JobSessionState", [](auto& h) { h.GetJobSessionStateScope()->IsFailed(static_cast<EJobSessionState>(3)); },
     "Unsupported job session state type: [3].", "Failed to convert job session state type from inner to DTO type."},
    {"JobCompressionLevel_CountAnswer", [](auto& h) { h.GetJobCompressionLevelScope()->GetNormalized(1); },
     "Unsupported Backup job compression level: [10].",
     "Failed to convert backup job compression level [10] from DTO to inner type.",
     "/enums/job-compression-level/1/normalized"},
    {"SnapshotMode_CountAnswer", [](auto& h) { h.GetSnapshotModeScope()->GetDefault(); },
     "Unsupported snapshot mode: [3].", "Failed to convert snapshot mode [3] from DTO to inner type.",
     "/enums/snapshot-mode/default"},
};

// The last two rows differ from the rest: the call is sent to its path and the answer is refused
// on the way in. Hence the trace says "from DTO to inner", with the answered numbers 10 and 3.
INSTANTIATE_TEST_SUITE_P(Refusals, JobEnumRefusalTest, ::testing::ValuesIn(kRefusals), testing::RowName);

// Single tests for what the table rows can't express: number bounds, nulls in lists, the snapshot
// default and how verdicts are read.
class JobEnumScopeDeparturesTest : public testing::CEnumScopeTest {};

// The answer must be a bare JSON number that fits an unsigned 64-bit value. 0 reads as 0, and the
// twin row in kRows accepted 18446744073709551615, the largest uint64.
TEST_F(JobEnumScopeDeparturesTest, BlockSizeNumberAnswers) {
    const auto scope = Client().GetEnumsScope()->GetKbBlockSizeScope();
    const std::string path = "/enums/kb-block-size/kb256/to-bytes";
    AnswerText("GET", path, 200, "0");
    EXPECT_EQ(scope->ToBytes(EKbBlockSize::kb256), 0u);
    // Each of these fails parsing: null, a negative, a fraction, a quoted number,
    // 18446744073709551616 (one past the largest uint64) and an empty body.
    for (const std::string body : {"null", "-1", "1.5", "\"262144\"", "18446744073709551616", ""}) {
        AnswerText("GET", path, 200, body);
        EXPECT_THROW(scope->ToBytes(EKbBlockSize::kb256), ParsingError) << body;
    }
    // On a bad answer the twin returns false and leaves the caller's value, here 5, as it was.
    std::uint64_t size = 5;
    AnswerText("GET", path, 200, "null");
    EXPECT_FALSE(scope->ToBytes(EKbBlockSize::kb256, size));
    EXPECT_EQ(size, 5u);
}

// The number overload asks exactly what the text overload asks for its decimal text.
TEST_F(JobEnumScopeDeparturesTest, BlockSizeFromKilobytesNumber) {
    const auto scope = Client().GetEnumsScope()->GetKbBlockSizeScope();
    // 0 and the largest uint64 bound the range. Each goes out as its std::to_string text, so the
    // maximum becomes /18446744073709551615/from-kbytes-str.
    for (const std::uint64_t kbytes :
         {std::uint64_t{0}, std::uint64_t{1024}, std::numeric_limits<std::uint64_t>::max()}) {
        Forget();
        const std::string path = "/enums/kb-block-size/" + std::to_string(kbytes) + "/from-kbytes-str";
        AnswerText("GET", path, 200, R"("kb512")");
        EXPECT_EQ(scope->FromKBytesStr(kbytes), EKbBlockSize::kb512);
        // Each pass must show exactly one request, to the decimal path, with no other call before
        // or after it.
        ExpectOnlyRequest("GET", path);
    }
    // "_number" is read as member 7, which the block-size mapping refuses. The twin returns false,
    // keeps kb2048 and logs the refusal exactly once.
    AnswerText("GET", "/enums/kb-block-size/0/from-kbytes-str", 200, R"("_number")");
    EKbBlockSize out = EKbBlockSize::kb2048;
    EXPECT_FALSE(scope->FromKBytesStr(std::uint64_t{0}, out));
    EXPECT_EQ(out, EKbBlockSize::kb2048);
    EXPECT_EQ(Log()->Count("Unsupported block size: [7]."), 1u);
}

TEST_F(JobEnumScopeDeparturesTest, BlockSizeTextListKeepsNullElementsAsEmpty) {
    const auto scope = Client().GetEnumsScope()->GetKbBlockSizeScope();
    const std::string path = "/enums/kb-block-size/to-string-list";
    // An empty array reads as an empty list, not as a failure.
    AnswerText("GET", path, 200, "[]");
    EXPECT_TRUE(scope->ToStringList().empty());
    // ["b",null,"a","b"] reads back as b, empty, a, b: a null becomes an empty string, and order
    // and duplicates are kept as sent.
    AnswerText("GET", path, 200, R"(["b",null,"a","b"])");
    EXPECT_EQ(scope->ToStringList(), (std::vector<std::string>{"b", "", "a", "b"}));
    // A body that is not an array, or an element that is neither a string nor null, fails parsing.
    for (const std::string body : {"null", "{}", R"(["a",1])", R"("a")"}) {
        AnswerText("GET", path, 200, body);
        EXPECT_THROW(scope->ToStringList(), ParsingError) << body;
    }
}

// ToAgentLevel reads a bare number that must fit std::int32_t. -5, 2147483647 and 0 are taken as
// they are.
TEST_F(JobEnumScopeDeparturesTest, CompressionLevelNumbers) {
    const auto scope = Client().GetEnumsScope()->GetJobCompressionLevelScope();
    const std::string path = "/enums/job-compression-level/Zstd3/to-agent-level";
    for (const auto& [body, level] : {std::pair{"-5", -5}, std::pair{"2147483647", 2147483647}, std::pair{"0", 0}}) {
        AnswerText("GET", path, 200, body);
        EXPECT_EQ(scope->ToAgentLevel(EJobCompressionLevel::Zstd3), level) << body;
    }
    // 2147483648 is one past the int32 maximum. A quoted "3", 3.0 and true are refused as well, so
    // no text, float or bool form is coerced.
    for (const std::string body : {"null", "2147483648", "\"3\"", "3.0", "true"}) {
        AnswerText("GET", path, 200, body);
        EXPECT_THROW(scope->ToAgentLevel(EJobCompressionLevel::Zstd3), ParsingError) << body;
    }
    // A number goes out as it is, whatever it is: the backup agent normalises it.
    for (const std::int32_t number : {0, -2147483647 - 1, 2147483647}) {
        Forget();
        // The minimum is written -2147483647 - 1 because the literal 2147483648 doesn't fit an
        // int. std::to_string puts "-2147483648" in the path.
        const std::string target = "/enums/job-compression-level/" + std::to_string(number) + "/normalized";
        AnswerText("GET", target, 200, R"("Zstd9")");
        // The agent answers Zstd9 for every input, so this shows that the number is passed through
        // untouched rather than clamped before sending.
        EXPECT_EQ(scope->GetNormalized(number), EJobCompressionLevel::Zstd9);
        ExpectOnlyRequest("GET", target);
    }
    Forget();
    std::string text = "kept";
    // Value 2 has no level name. The twin returns false and keeps "kept", the throwing form raises
    // CRestApiException, and neither reaches the agent.
    EXPECT_FALSE(scope->ToLevelStr(static_cast<EJobCompressionLevel>(2), text));
    EXPECT_EQ(text, "kept");
    EXPECT_THROW(scope->ToAgentLevel(static_cast<EJobCompressionLevel>(2)), exc::CRestApiException);
    EXPECT_TRUE(Sent().empty());
}

// Unlike every other list of texts, a null element fails the compression level lists.
TEST_F(JobEnumScopeDeparturesTest, CompressionLevelListsRefuseNullElements) {
    const auto scope = Client().GetEnumsScope()->GetJobCompressionLevelScope();
    // Both list getters go through the same checks, each labelled by its path. An empty array is
    // accepted by both.
    const std::vector<std::pair<std::string, std::function<std::vector<std::string>()>>> lists = {
        {"/enums/job-compression-level/string-list", [&] { return scope->GetStringList(); }},
        {"/enums/job-compression-level/level-string-list", [&] { return scope->GetLevelStringList(); }},
    };
    for (const auto& [path, list] : lists) {
        AnswerText("GET", path, 200, "[]");
        EXPECT_TRUE(list().empty()) << path;
        AnswerText("GET", path, 200, R"(["a",null])");
        // A null element must end in a std::runtime_error that is not a ParsingError. ParsingError
        // is caught first, so a parse failure counts as a test failure, and so does returning
        // normally.
        try {
            list();
            ADD_FAILURE() << path << ": null element accepted";
        } catch (const ParsingError& e) {
            ADD_FAILURE() << path << ": " << e.what();
        } catch (const std::runtime_error& e) {
            EXPECT_STREQ(e.what(), "Can't get value from null-pointer to DTO String.") << path;
        }
        // A null body, by contrast, is a ParsingError, as it is for ToStringList.
        AnswerText("GET", path, 200, "null");
        EXPECT_THROW(list(), ParsingError) << path;
    }
}

// GetDefault asks the agent rather than assuming a member; the SnapshotMode_GetDefault row's
// answer "Hybrid" renders 2. Here a 404 status raises CRestServerError, while a null body raises
// ParsingError.
TEST_F(JobEnumScopeDeparturesTest, SnapshotDefault) {
    const auto scope = Client().GetEnumsScope()->GetSnapshotModeScope();
    const std::string path = "/enums/snapshot-mode/default";
    AnswerText("GET", path, 200, R"("Default")");
    EXPECT_EQ(scope->GetDefault(), ESnapshotMode::Default);
    AnswerText("GET", path, 200, "null");
    EXPECT_THROW(scope->GetDefault(), ParsingError);
    AnswerText("GET", path, 404, "");
    EXPECT_THROW(scope->GetDefault(), exc::CRestServerError);
}

// A verdict is read from {"value": bool}; its Try companion tells a failure from false.
TEST_F(JobEnumScopeDeparturesTest, JobSessionStateVerdicts) {
    const auto scope = Client().GetEnumsScope()->GetJobSessionStateScope();
    const std::string path = "/enums/job-session-state/Finished/is-finished";
    // Any JSON object is enough for a verdict. A null or missing "value", or only unrelated keys,
    // reads as false, so only an explicit true yields true.
    for (const auto& [body, verdict] :
         {std::pair{R"({"value":true})", true}, std::pair{R"({"value":false})", false},
          std::pair{R"({"value":null})", false}, std::pair{"{}", false}, std::pair{R"({"other":true})", false}}) {
        AnswerText("GET", path, 200, body);
        EXPECT_EQ(scope->IsFinished(EJobSessionState::Finished), verdict) << body;
    }
    // A body that is not an object, or a "value" that is neither a bool nor null (1 here), fails
    // parsing.
    for (const std::string body : {"null", "true", R"({"value":1})", "[]"}) {
        AnswerText("GET", path, 200, body);
        EXPECT_THROW(scope->IsFinished(EJobSessionState::Finished), ParsingError) << body;
    }
    // Cleared so the count below covers only what TryIsFinished logs for the failed parse.
    Log()->Clear();
    AnswerText("GET", path, 200, "null");
    // The Try form turns that ParsingError into nullptr and exactly one log line instead of
    // throwing.
    EXPECT_EQ(scope->TryIsFinished(EJobSessionState::Finished), nullptr);
    EXPECT_EQ(Log()->Lines().size(), 1u);

    // A 500 status is absorbed the same way: the Try form gives nullptr rather than an exception.
    AnswerText("GET", "/enums/job-session-state/Pending/is-success", 500, "boom");
    EXPECT_EQ(scope->TryIsSuccess(EJobSessionState::Pending), nullptr);

    Forget();
    Log()->Clear();
    // Value 3 is refused before anything is sent. The result is nullptr, exactly one log line
    // holding the refusal message, and no request.
    EXPECT_EQ(scope->TryIsFailed(static_cast<EJobSessionState>(3)), nullptr);
    EXPECT_EQ(Log()->Lines().size(), 1u);
    EXPECT_EQ(Log()->Count("Unsupported job session state type: [3]."), 1u);
    EXPECT_TRUE(Sent().empty());
}

}  // namespace
}  // namespace enum_job_scopes_test
}  // namespace agentclientlib

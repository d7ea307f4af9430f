/*
 * Turns the backup agent's job-session records into the management agent's protobuf messages.
 * Severities and states are mapped through small constant tables, and an unmatched state throws.
 * The backup-session report is built from four records the caller has already fetched. Its failure
 * text is computed last, from the result and log lines already placed in the message. Restore and
 * mount conversions ask the given REST scope first for progress details, then for details or mount
 * details, and add the repository fields only when those are found.
 */
#include "backup_client/converters/session_converters.h"

#include <cstdint>
#include <utility>

#include "agentclientlib/scopes/jobSession/RestJobSessionScope.h"
#include "backup_client/converters/common_converters.h"
#include "backup_client/converters/server_converters.h"
#include "backup_client/converters/session_log_converters.h"
#include "common/error.h"
#include "common/logger.h"
#include "project_common/backup_client_types.h"
#include "project_common/types.h"

namespace velmora::backup_client {

namespace {

const common::LogCategory kSessionConvertersLog("Converters");

namespace pb = agent::DTO::Backup;
using agentclientlib::EJobSessionLogSeverity;
using agentclientlib::EJobSessionState;

// Two backup-agent severities, InProgress and Info, both give LDS_INFO, so this mapping cannot be
// reversed one to one.
constexpr EnumPair<EJobSessionLogSeverity, pb::LogDetailType> kSeverities[] = {
    {EJobSessionLogSeverity::InProgress, pb::LDS_INFO},
    {EJobSessionLogSeverity::Info, pb::LDS_INFO},
    {EJobSessionLogSeverity::Warn, pb::LDS_WARN},
    {EJobSessionLogSeverity::Err, pb::LDS_ERR},
};

// One state of the backup agent gives both the state and the result of a session.
struct StateRow {
    EJobSessionState rest;
    pb::JobState state;
    pb::JobResult result;
};

// Finished, Failed and FinishedWithWarning all give JS_STOPPED and differ only in the result. The
// states that are not final give JR_NONE. A backup-agent state added without a row here makes both
// JobStateFromBackup and JobResultFromBackup throw.
constexpr StateRow kStates[] = {
    {EJobSessionState::Pending, pb::JS_IDLE, pb::JR_NONE},
    {EJobSessionState::InProgress, pb::JS_WORKING, pb::JR_NONE},
    {EJobSessionState::Finished, pb::JS_STOPPED, pb::JR_SUCCESS},
    {EJobSessionState::Failed, pb::JS_STOPPED, pb::JR_FAILED},
    {EJobSessionState::IsStopping, pb::JS_STOPPING, pb::JR_NONE},
    {EJobSessionState::FinishedWithWarning, pb::JS_STOPPED, pb::JR_WARNING},
};

// Linear search over the table, where the first matching row wins. The returned reference points
// into the static table, so it stays valid. `function` is the public caller's name, so the
// exception names JobStateFromBackup or JobResultFromBackup rather than this helper.
const StateRow& FindState(EJobSessionState state, const char* function) {
    for (const StateRow& row : kStates) {
        if (row.rest == state) {
            return row;
        }
    }
    COMMON_THROW_IN(function, "Unknown job session state type.");
}

google::protobuf::Timestamp ToTimestamp(const common::DateTime& time) {
    return project_common::ConvertMADateTimeTo<google::protobuf::Timestamp>(time);
}

common::DateTime FromUnixSeconds(std::int64_t seconds) {
    return project_common::ConvertMADateTimeFrom<long int>(seconds);
}

// The base message of a restore or mount session with the repository of the details that
// `findDetails` fetches (each details record carries its operation information).
template <class FindDetails>
pb::RestoreSession ConvertWithOperationInfo(const std::shared_ptr<agentclientlib::CRestJobSessionScope>& scope,
                                            const std::shared_ptr<agentclientlib::SJobSessionData>& session,
                                            FindDetails findDetails) {
    // Built first because it throws on a null session, so `session->id` is never read from a null
    // pointer on the next line.
    pb::RestoreSession result = ConvertRestoreSessionFromBackup(scope, session);
    const auto details = findDetails(*scope, session->id);
    // No details record means the message goes out without repository id, type or object-storage
    // mode.
    if (!details) {
        return result;
    }
    return AddRestoreSessionOperationInfo(std::move(result), details->operationInfo);
}

}  // namespace

pb::LogDetailType LogDetailTypeToBackup(EJobSessionLogSeverity severity) {
    return MapEnum(kSeverities, severity, "Unknown job session severity type. {}");
}

// `__func__` passes this function's own name to the error raised for an unknown state.
pb::JobState JobStateFromBackup(EJobSessionState state) { return FindState(state, __func__).state; }

pb::JobResult JobResultFromBackup(EJobSessionState state) { return FindState(state, __func__).result; }

// A null line throws instead of producing an empty detail. The line's usn is not copied.
pb::LogDetail ConvertLogDetailFromBackup(std::shared_ptr<agentclientlib::SJobSessionLogMsgData> line) {
    if (!line) {
        COMMON_THROW("The backup agent's answer holds an empty job session log line record.");
    }
    pb::LogDetail detail;
    detail.set_message(line->text);
    detail.set_type(LogDetailTypeToBackup(line->severity));
    return detail;
}

// The first line that throws aborts the whole list, so no partial vector is ever returned.
std::vector<pb::LogDetail> ConvertLogDetailsFromBackup(const JobSessionLogLines& lines) {
    std::vector<pb::LogDetail> details;
    details.reserve(lines.size());
    RequireRecords(lines, "job session log line");
    for (const auto& line : lines) {
        details.push_back(ConvertLogDetailFromBackup(line));
    }
    return details;
}

pb::BackupJobSessionInfo ConvertBackupJobSessionInfoFromBackup(
    const agentclientlib::SJobSessionData& session, const agentclientlib::SJobSessionDetailsData& details,
    const agentclientlib::SJobSessionProgressDetailsData& progress, const JobSessionLogLines& lines) {
    pb::BackupJobSessionInfo info;
    pb::BackupJobSession& data = *info.mutable_data();
    *data.mutable_id() = ProtoUuidFromBackup(session.id);
    *data.mutable_job_id() = ProtoUuidFromBackup(session.jobId);
    data.set_job_name(session.jobName);
    // The backed-up size comes from processedSizeBytes, while the transferred and read sizes
    // further down come from their own progress fields.
    data.set_backed_up_size_bytes(progress.processedSizeBytes);
    // The result first: a state without a row fails here, before the trace record.
    data.set_result(JobResultFromBackup(session.jobState));
    *data.mutable_restore_point_id() = ProtoUuidFromBackup(details.oibId);
    // A session that is a retry points back to the session it retried. For example, a retried id X
    // gives original_session_id X, while an empty retried id gives the session's own id.
    const bool isRetry = !common::ConvertMAGuidFrom<agentclientlib::CUuid>(session.retriedSessionId).IsEmpty();
    *data.mutable_original_session_id() = ProtoUuidFromBackup(isRetry ? session.retriedSessionId : session.id);
    // The usn is cast to signed 64 bits for the message field.
    data.set_usn(static_cast<std::int64_t>(session.usn));
    data.set_state(JobStateFromBackup(session.jobState));

    // A session that has not started yet has only its creation time.
    const std::int64_t start = session.startTimeUtc > 0 ? session.startTimeUtc : session.creationTimeUtc;
    const common::DateTime startUtc = FromUnixSeconds(start);
    const common::DateTime end = FromUnixSeconds(session.endTimeUtc);
    // The local time is derived only from a positive start. Otherwise the UTC value is reused
    // unchanged.
    const common::DateTime startLocal = start > 0 ? startUtc.ToLocalTime() : startUtc;
    COMMON_LOG_TRACE(kSessionConvertersLog, "JobSessionDetailsData oibId: {}, start time: {} ({}), end time {} ({})",
                     details.oibId.ToStr(), startUtc.ToString(), session.startTimeUtc, end.ToString(),
                     session.endTimeUtc);
    *data.mutable_start_time_utc() = ToTimestamp(startUtc);
    *data.mutable_start_time_local() = ToTimestamp(startLocal);
    *data.mutable_end_time_utc() = ToTimestamp(end);

    data.set_percent_completed(session.percentCompleted);
    data.set_type_of_job(pb::JT_BACKUP);
    data.set_transferred_size_bytes(progress.transferredSizeBytes);
    data.set_processing_rate_byte_in_sec(progress.processingRateByteInSec);
    data.set_read_size_bytes(progress.readSizeBytes);

    const agentclientlib::SJobSessionOperationInfoData& operation = details.operationInfo;
    data.set_backup_destination(operation.repoName);
    // When the repository size is unknown, free space is reported as -1, and the optional size
    // block below is left unset.
    data.set_repository_free_space_bytes(operation.repoSizeInfo ? operation.repoSizeInfo->freeSpace : -1);

    // These lines must be in job_details before the next step. GetSessionFailureMessage reads
    // info.job_details() and data().result(), so calling it earlier would yield an empty text.
    const std::vector<pb::LogDetail> logDetails = ConvertLogDetailsFromBackup(lines);
    info.mutable_job_details()->Assign(logDetails.begin(), logDetails.end());
    data.set_failure_message(GetSessionFailureMessage(info));

    const agentclientlib::SJobSessionRetriesInfoData& retries = details.retriesInfo;
    // Both the retry flag and the awaiting flag are the inverse of isLastAttempt, so a session on
    // its last attempt reports false for both.
    data.set_will_be_retried(!retries.isLastAttempt);
    *info.mutable_oib_id() = ProtoUuidFromBackup(details.oibId);
    pb::JobSessionRetriesInfo& retriesInfo = *info.mutable_retries_info_opt();
    retriesInfo.set_is_job_awaiting_for_retry(!retries.isLastAttempt);
    retriesInfo.set_initial_retries_number(retries.totalAttempts);
    retriesInfo.set_current_attempt_number(retries.currentAttempt);
    // The size block is filled only when the backup agent reported repository sizes.
    if (operation.repoSizeInfo) {
        pb::BackupRepositorySizeInfo& size = *info.mutable_repository_size_info_opt();
        size.set_capacity(operation.repoSizeInfo->totalSpace);
        size.set_free_space(operation.repoSizeInfo->freeSpace);
    }

    *data.mutable_repository_id() = ProtoUuidFromBackup(operation.repoId);
    data.set_repository_type(ConvertBackupRepositoryType(operation.repoType));
    // The backup agent's mode number is passed through by cast, without checking that it names a
    // known enumerator.
    data.set_object_storage_operation_mode(
        static_cast<pb::ObjectStorageOperationMode>(operation.objectStorageOperationMode));
    return info;
}

pb::RestoreSession ConvertRestoreSessionFromBackup(const std::shared_ptr<agentclientlib::CRestJobSessionScope>& scope,
                                                   const std::shared_ptr<agentclientlib::SJobSessionData>& session) {
    // Checked before any request to the scope, so a null session costs no round trip.
    if (!session) {
        COMMON_THROW("The backup agent's answer holds an empty job session record.");
    }
    const agentclientlib::SJobSessionData& record = *session;
    pb::RestoreSession result;
    *result.mutable_id() = ProtoUuidFromBackup(record.id);
    *result.mutable_start_time_utc() = ConvertTimeFromBackup(record.startTimeUtc);
    *result.mutable_end_time_utc() = ConvertTimeFromBackup(record.endTimeUtc);
    // The session type number is cast straight to the message enum, without validation.
    result.set_restore_session_type(static_cast<pb::JobSessionType>(record.type));
    // Without progress details, both size fields stay unset. Unsigned byte counts are cast to
    // signed 64 bits.
    if (const auto progress = scope->FindProgressDetails(record.id)) {
        result.set_transferred_size(static_cast<std::int64_t>(progress->transferredSizeBytes));
        result.set_readed_size(static_cast<std::int64_t>(progress->readSizeBytes));
    }
    return result;
}

// The message is taken by value, so the caller can move its own message in and get it back with
// the repository fields added.
pb::RestoreSession AddRestoreSessionOperationInfo(pb::RestoreSession restoreSession,
                                                  const agentclientlib::SJobSessionOperationInfoData& info) {
    *restoreSession.mutable_repository_id() = ProtoUuidFromBackup(info.repoId);
    restoreSession.set_repository_type(ConvertBackupRepositoryType(info.repoType));
    restoreSession.set_object_storage_operation_mode(
        static_cast<pb::ObjectStorageOperationMode>(info.objectStorageOperationMode));
    return restoreSession;
}

pb::RestoreSession ConvertRestoreSessionWithDetailsFromBackup(
    const std::shared_ptr<agentclientlib::CRestJobSessionScope>& scope,
    const std::shared_ptr<agentclientlib::SJobSessionData>& session) {
    // Uses the details lookup, so restore sessions take their repository from the ordinary session
    // details.
    return ConvertWithOperationInfo(scope, session,
                                    [](agentclientlib::CRestJobSessionScope& rest, const agentclientlib::CUuid& id) {
                                        return rest.FindDetails(id);
                                    });
}

pb::RestoreSession ConvertMountSessionFromBackup(const std::shared_ptr<agentclientlib::CRestJobSessionScope>& scope,
                                                 const std::shared_ptr<agentclientlib::SJobSessionData>& session) {
    // Same path as the restore conversion, but the repository comes from the mount details lookup.
    return ConvertWithOperationInfo(scope, session,
                                    [](agentclientlib::CRestJobSessionScope& rest, const agentclientlib::CUuid& id) {
                                        return rest.FindMountDetails(id);
                                    });
}

}  // namespace velmora::backup_client

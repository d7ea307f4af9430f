/*
 * Adapts the backup agent's backup-job REST scope to the IJobScope contract. Jobs come in a
 * file-level and a volume-level kind, each with its own sub-scope and record type. WithJobKind
 * picks the sub-scope from a job's mode, and WithJobRecord also casts a converted record to that
 * kind's type, so one generic lambda serves both kinds. User data lives beside the job record and
 * is read and written with separate REST calls. Present turns null answers into errors, and
 * MapServerErrors turns two named server refusals into their own exception types.
 */
#include "backup_client/scopes/job_scope.h"

#include <cstdint>
#include <utility>

#include <fmt/format.h>
#include <boost/assert/source_location.hpp>
#include <boost/throw_exception.hpp>

#include "backup_client/converters/common_converters.h"
#include "backup_client/converters/job_config_converters.h"
#include "common/error.h"
#include "common/logger.h"

namespace velmora::backup_client {

namespace pb = ::agent::DTO::Backup;
namespace rest = ::agentclientlib;

namespace {

const common::LogCategory kJobScopeLog("BackupClient_BackupJobScope");

// Every check the backup agent knows; what each bit means is the backup agent's matter.
constexpr uint32_t kAllValidationChecks = 0xFFFFFFFF;

// An answer element the backup agent sent as null.
template <class T>
const T& Present(const std::shared_ptr<T>& pointer) {
    // A null element anywhere in a list answer fails the whole call with this message.
    if (!pointer) COMMON_THROW("DTO shouldn't be null.");
    return *pointer;
}

// The record type of a job kind's scope.
template <class Record>
Record RecordOf(const rest::internal::CRestJobKindScope<Record>*);

pb::AgentBackupJobConfig ConfigFromBackup(const rest::SFileLevelBackupJobData& data, const std::string& userData) {
    return ConvertFileLevelJobConfigFromBackup(data, userData);
}

pb::AgentBackupJobConfig ConfigFromBackup(const rest::SVolumeLevelBackupJobData& data, const std::string& userData) {
    return ConvertVolumeLevelJobConfigFromBackup(data, userData);
}

// Calls `action` with the sub-scope of the job kind (file-level or volume-level); any other
// kind throws `invalid`.
template <class Action>
decltype(auto) WithJobKind(const rest::CRestBackupJobScope& scope, rest::EBackupJobMode mode, const char* invalid,
                           Action&& action) {
    // With decltype(auto), both case returns must deduce the same type, so action must yield one
    // result type for either kind.
    switch (mode) {
        case rest::EBackupJobMode::FileLevel:
            return action(scope.GetFileLevelScope());
        case rest::EBackupJobMode::VolumeLevel:
            return action(scope.GetVolumeLevelScope());
        default:
            COMMON_THROW("{}", invalid);
    }
}

// Calls `action` with the sub-scope of the record's kind and the record as that kind's type; any
// other kind throws `invalid`. The converter decided the kind once, when it made the record: the
// mode it wrote into the record names the type it made.
template <class Action>
decltype(auto) WithJobRecord(const rest::CRestBackupJobScope& scope, const rest::SBackupJobCommonData& data,
                             const char* invalid, Action&& action) {
    return WithJobKind(scope, data.shortInfo.mode, invalid, [&](const auto& kindScope) {
        using Record = decltype(RecordOf(kindScope.get()));
        // RecordOf is only declared and is used only inside decltype, where template deduction
        // from the kind scope's pointer gives its Record type without calling anything. The cast
        // binds a reference to the same object, so no copy of the record is made.
        return action(kindScope, static_cast<const Record&>(data));
    });
}

// Two refusals of the backup agent become errors the management agent recognises by their
// text; every other failure passes unchanged.
template <class Call>
decltype(auto) MapServerErrors(Call&& call) {
    try {
        // decltype(auto) returns whatever call returns, void included, which is how
        // UpdateConfigurationInfo uses it.
        return call();
    } catch (const rest::exc::CRestServerError& error) {
        if (error.IsType("IndexingUnmetDependencies")) {
            // The new exception is built from the whole server error, and boost::throw_exception
            // attaches the current source location.
            boost::throw_exception(IndexingUnmetDependencies(error), BOOST_CURRENT_LOCATION);
        }
        if (error.IsType("JobIsRunning")) {
            // Example: a refusal of type JobIsRunning with text "busy" leaves as JobIsRunning,
            // whose message is "JobIsRunning: busy".
            boost::throw_exception(JobIsRunning(error.what()), BOOST_CURRENT_LOCATION);
        }
        // A bare throw rethrows the original server error object, keeping its dynamic type.
        throw;
    }
}

std::shared_ptr<bool> OptionalFlag(bool present, const proto::common::OptionalBool& flag) {
    // Example: a present flag with value false becomes a pointer to false; an absent flag stays
    // nullptr, leaving that start option unset.
    return present ? std::make_shared<bool>(flag.value()) : nullptr;
}

void AddValidityMessage(std::vector<pb::BackupJobValidityMessage>& messages, std::string text, pb::LogDetailType type) {
    // Messages are appended in call order, each with its own type.
    auto& message = messages.emplace_back();
    message.set_message(std::move(text));
    message.set_message_type(type);
}

constexpr const char* kInvalidBackupType = "The specified backup type is invalid.";

}  // namespace

JobIsRunning::JobIsRunning(const std::string& text) : std::runtime_error(fmt::format("JobIsRunning: {}", text)) {}

IndexingUnmetDependencies::IndexingUnmetDependencies(const rest::exc::CRestServerError& error)
    : std::runtime_error(fmt::format("IndexingUnmetDependencies: {}", error.what())) {}

void TrySetUserData(std::shared_ptr<rest::CRestBackupJobScope> scope, rest::CUuid id, const std::string& userData) {
    try {
        // Any std::exception is logged as a warning and dropped, so the caller goes on as though
        // the user data were written.
        scope->SetUserData(id, userData);
    } catch (const std::exception& error) {
        COMMON_LOG_WARNING(kJobScopeLog, "UserData won't be set: {}", error.what());
    }
}

JobScope::JobScope(std::shared_ptr<rest::CRestBackupJobScope> scope)
    : IJobScope(kcx::types::Guid::Empty()),
      scope_(std::move(scope)) {}

JobScope::~JobScope() = default;

std::optional<common::Guid> JobScope::Find(common::Guid jobId) {
    // Returns the id from the agent's record rather than the argument; empty when Find gives
    // nothing.
    const auto info = scope_->Find(ConvertGuidToBackup(jobId));
    if (!info) return std::nullopt;
    return GuidFromBackup(info->id);
}

std::optional<common::Guid> JobScope::FindIdByName(const std::string& name) {
    const auto id = scope_->FindIdByName(name);
    if (!id) return std::nullopt;
    return GuidFromBackup(*id);
}

std::vector<common::Guid> JobScope::FindAll() {
    std::vector<common::Guid> ids;
    // No sorting is asked for, and each null entry fails the whole list through Present.
    for (const auto& info : scope_->FindAll(rest::EFindAllSort::No, false))
        ids.push_back(GuidFromBackup(Present(info).id));
    return ids;
}

pb::BackupJobInfo JobScope::GetInfo(common::Guid jobId) {
    return ConvertBackupJobInfoFromBackup(Present(scope_->Get(ConvertGuidToBackup(jobId))), nullptr);
}

pb::AgentBackupJobConfig JobScope::GetConfigurationInfo(common::Guid jobId) {
    const auto id = ConvertGuidToBackup(jobId);
    // The common record supplies only the mode; the full record is read again from the kind's
    // sub-scope below.
    const auto mode = Present(scope_->Get(id)).mode;
    return WithJobKind(*scope_, mode, kInvalidBackupType, [&](const auto& kindScope) {
        // The user data first: when it cannot be read, the job itself is not read either.
        const std::string userData = scope_->GetUserData(id);
        return ConfigFromBackup(Present(kindScope->Get(id)), userData);
    });
}

std::vector<pb::BackupJobValidityMessage> JobScope::CheckValidity(common::Guid jobId) {
    COMMON_LOG_INFO(kJobScopeLog, "Job id: {}", jobId.ToString());
    const auto id = ConvertGuidToBackup(jobId);
    const auto mode = Present(scope_->Get(id)).mode;
    // Any other mode returns no messages instead of reaching WithJobKind, so kInvalidBackupType is
    // never thrown here.
    if (mode != rest::EBackupJobMode::FileLevel && mode != rest::EBackupJobMode::VolumeLevel) return {};
    const auto results = WithJobKind(*scope_, mode, kInvalidBackupType, [&](const auto& kindScope) {
        // Validation runs on the full record just read, with every check bit set.
        return kindScope->Validate(Present(kindScope->Get(id)), kAllValidationChecks);
    });
    std::vector<pb::BackupJobValidityMessage> messages;
    for (const auto& result : results) {
        // Each present part adds one message, in the order info, warning, error. Example: a result
        // with both warn and error adds two messages, the warning first; a result with none adds
        // nothing.
        const auto& validation = Present(result);
        if (validation.info) AddValidityMessage(messages, *validation.info, pb::LDS_INFO);
        if (validation.warn) AddValidityMessage(messages, *validation.warn, pb::LDS_WARN);
        if (validation.error) AddValidityMessage(messages, validation.error->what(), pb::LDS_ERR);
    }
    return messages;
}

std::string JobScope::GetUserData(common::Guid jobId) {
    COMMON_LOG_INFO(kJobScopeLog, "Job id: {}", jobId.ToString());
    return scope_->GetUserData(ConvertGuidToBackup(jobId));
}

std::vector<pb::ResolvedVolumeObjectInfo> JobScope::ResolveObjects(
    const std::vector<pb::BackupSourceInfoVolume>& objects) {
    COMMON_LOG_INFO(kJobScopeLog, "Objects count: {}", objects.size());
    std::vector<rest::SVolumeBackupObjectInfo> inputs;
    inputs.reserve(objects.size());
    for (const auto& object : objects) {
        // Numeric enum casts: the contract's and the library's volume object types must share the
        // same values.
        inputs.push_back({object.display_path(), static_cast<rest::EVolumeBackupObjectType>(object.object_type())});
    }
    std::vector<pb::ResolvedVolumeObjectInfo> resolved;
    // The output follows the order of the agent's answer, with each resolved field copied across.
    for (const auto& object : scope_->GetVolumeLevelScope()->ResolveUserInput(inputs)) {
        auto& info = resolved.emplace_back();
        info.set_object_type(static_cast<pb::VolumeBackupObjectType>(object.objectType));
        info.set_source_input(object.sourceInput);
        info.set_display_path(object.displayName);
        info.set_resolve_details(object.resolveDetails);
    }
    return resolved;
}

common::Guid JobScope::CreateBackupJob(const pb::AgentBackupJobConfig& config) {
    COMMON_TRACE_SCOPE_CTX(kJobScopeLog, "Name: {}", config.job_name());
    // The converter returns a pointer to the common job record with its mode already set;
    // WithJobRecord dispatches on that mode.
    const auto data = ConvertJobConfigToBackup(config);
    const rest::CUuid newId =
        WithJobRecord(*scope_, *data, kInvalidBackupType, [&](const auto& kindScope, const auto& record) {
            // Create runs inside MapServerErrors, so the two named refusals surface as
            // JobIsRunning or IndexingUnmetDependencies, and a null answer throws through Present.
            return Present(MapServerErrors([&] { return kindScope->Create(record); })).shortInfo.id;
        });
    // The job exists now: losing its user data must not report the creation as failed.
    TrySetUserData(scope_, newId, config.user_data());
    return GuidFromBackup(newId);
}

void JobScope::UpdateConfigurationInfo(common::Guid jobId, const pb::AgentBackupJobConfig& config) {
    COMMON_LOG_INFO(kJobScopeLog, "Job id: {}", jobId.ToString());
    const auto id = ConvertGuidToBackup(jobId);
    const auto data = ConvertJobConfigToBackup(config);
    // The job to update is the one named by jobId, whatever id the converter wrote.
    data->shortInfo.id = id;
    WithJobRecord(
        *scope_, *data, "The specified backup job type is invalid.",
        [&](const auto& kindScope, const auto& record) { MapServerErrors([&] { return kindScope->Update(record); }); });
    // Unlike in CreateBackupJob, a failure here reaches the caller, after the job record has
    // already been updated.
    scope_->SetUserData(id, config.user_data());
}

void JobScope::SetUserData(common::Guid jobId, const std::string& userData) {
    COMMON_LOG_INFO(kJobScopeLog, "Job id: {}", jobId.ToString());
    scope_->SetUserData(ConvertGuidToBackup(jobId), userData);
}

void JobScope::DeleteBackupJob(common::Guid jobId) {
    COMMON_LOG_INFO(kJobScopeLog, "Job id: {}", jobId.ToString());
    scope_->Delete(ConvertGuidToBackup(jobId), true);
}

common::Guid JobScope::Start(common::Guid jobId, const pb::JobStartOptions& options) {
    COMMON_LOG_INFO(kJobScopeLog, "Job id: {}", jobId.ToString());
    // The priority mode is not passed on: the backup agent keeps its own.
    rest::SBackupJobStartOptions startOptions;
    // Only options the caller set are sent; the others stay nullptr.
    startOptions.retriesEnabled = OptionalFlag(options.has_retries_enabled(), options.retries_enabled());
    startOptions.forceActiveFull = OptionalFlag(options.has_force_active_full(), options.force_active_full());
    startOptions.snapshotRequired = OptionalFlag(options.has_snapshot_required(), options.snapshot_required());
    std::shared_ptr<rest::SBackupJobStartResult> started;
    try {
        started = scope_->Start(ConvertGuidToBackup(jobId), startOptions);
    } catch (const std::exception& error) {
        // The management agent shows this text to a user: without the library's trace lines.
        COMMON_THROW("{}", rest::exc::CutTrace(error.what()));
    }
    // Only JobJustHasStarted returns. A null result fails in Present, and every other result
    // throws with its own text.
    switch (Present(started).result) {
        case rest::EStartJobResult::JobJustHasStarted:
            // The started session's id becomes the returned GUID, so a start answer without one is
            // an error.
            if (!started->sessionId) COMMON_THROW("The backup job has started, but the backup agent named no session.");
            return GuidFromBackup(*started->sessionId);
        case rest::EStartJobResult::JobWasAddedToQueue:
            COMMON_THROW("JobWasAddedToQueueException");
        case rest::EStartJobResult::JobQueueIsFull:
            COMMON_THROW("Cannot start a new backup job. No free tasks slots are available.");
        case rest::EStartJobResult::JobAlreadyInQueue:
            COMMON_THROW("Backup job has already been put in the queue.");
        default:
            COMMON_THROW("Failed to start the backup job. Unexpected exception has occurred.");
    }
}

}  // namespace velmora::backup_client

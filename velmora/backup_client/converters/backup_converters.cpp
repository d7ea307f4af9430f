/*
 * Converts backup, OIB, restore point and owner records from the REST library into the management
 * agent's protobuf messages. Enumerations go through the constexpr pair tables below and MapEnum,
 * which is given the message to use when a value has no pair. Ids and times go through the shared
 * converters.
 */
#include "backup_client/converters/backup_converters.h"

#include <cstdint>

#include "backup_client/converters/common_converters.h"
#include "common/error.h"

namespace velmora::backup_client {

namespace {

namespace pb = agent::DTO::Backup;
using agentclientlib::EOwnershipMode;
using agentclientlib::EOwnershipType;

// Only full and incremental points map, and any other algorithm takes MapEnum's error path.
constexpr EnumPair<agentclientlib::EPointAlgorithm, pb::RestorePointType> kPointTypes[] = {
    {agentclientlib::EPointAlgorithm::Full, pb::RPT_FULL},
    {agentclientlib::EPointAlgorithm::Incremental, pb::RPT_INCREMENTAL},
};

// A new library owner type needs a row here, or converting it fails.
constexpr EnumPair<EOwnershipType, pb::BackupOwnerType> kOwnerTypes[] = {
    {EOwnershipType::NoOwner, pb::ZOT_NO_OWNER},
    {EOwnershipType::HASKOR, pb::ZOT_MANAGED_BY_HASKOR},
    {EOwnershipType::TOLVEX, pb::ZOT_MANAGED_BY_TOLVEX},
};

constexpr EnumPair<EOwnershipMode, pb::BackupOwnerMode> kOwnerModes[] = {
    {EOwnershipMode::NotSet, pb::ZOM_NOT_SET},
    {EOwnershipMode::HASKOR_Job, pb::ZOM_HASKOR_JOB},
    {EOwnershipMode::HASKOR_Policy, pb::ZOM_HASKOR_POLICY},
    {EOwnershipMode::HASKOR_CatchAll, pb::ZOM_HASKOR_CATCH_ALL},
    {EOwnershipMode::TOLVEX_ReadOnly, pb::ZOM_TOLVEX_READ_ONLY},
};

}  // namespace

pb::BackupInfo ConvertBackupInfoFromBackup(const agentclientlib::SBackupData& backup) {
    pb::BackupInfo info;
    *info.mutable_id() = ProtoUuidFromBackup(backup.id);
    *info.mutable_job_id() = ProtoUuidFromBackup(backup.jobId);
    info.set_job_name(backup.jobName);
    *info.mutable_creation_time() = ConvertTimeFromBackup(backup.creationTimeUtc);
    *info.mutable_respository_id() = ProtoUuidFromBackup(backup.repoId);
    // The library's state is cast by number, so the two enumerations must keep matching values.
    info.set_encryption_state(static_cast<pb::BackupEncryptionState>(backup.encryptionState));
    return info;
}

pb::BackupOib ConvertBackupOibFromBackup(const agentclientlib::SOibData& oib, bool hasIndex) {
    pb::BackupOib info;
    *info.mutable_id() = ProtoUuidFromBackup(oib.id);
    *info.mutable_creation_time_utc() = ConvertTimeFromBackup(oib.creationTimeUtc);
    info.set_has_index(hasIndex);
    // The storage size is cast to the signed 64-bit field.
    info.set_size(static_cast<std::int64_t>(oib.storageSize));
    info.set_is_corrupted(oib.isCorrupted);
    return info;
}

pb::RestoreOib ConvertRestoreOibFromBackup(const std::shared_ptr<agentclientlib::SOibData>& oib,
                                           const std::shared_ptr<agentclientlib::SPointData>& point) {
    // Asserts before any dereference. The point record, unlike the OIB, may be null.
    COMMON_ASSERT(oib != nullptr, "The OIB record is empty");
    pb::RestoreOib info;
    *info.mutable_id() = ProtoUuidFromBackup(oib->id);
    *info.mutable_point_id() = ProtoUuidFromBackup(oib->pointId);
    *info.mutable_creation_time_utc() = ConvertTimeFromBackup(oib->creationTimeUtc);
    // With no point record the type field is left at its default.
    if (point) {
        info.set_type(ConvertRestorePointType(point->algorithm));
    }
    info.set_approx_size(oib->approxSize);
    info.set_storage_size(oib->storageSize);
    return info;
}

pb::RestorePointType ConvertRestorePointType(agentclientlib::EPointAlgorithm algorithm) {
    return MapEnum(kPointTypes, algorithm, "The specified restore point type is invalid. {}");
}

// The type and mode go through the tables above, so an unmapped value fails the whole conversion.
pb::BackupOwnerInfo ConvertOwnerInfoFromBackup(const agentclientlib::SControlOwnerInfo& owner) {
    pb::BackupOwnerInfo info;
    info.set_name(owner.name);
    info.set_type(ConvertOwnerTypeFromBackup(owner.type));
    info.set_mode(ConvertOwnerModeFromBackup(owner.mode));
    *info.mutable_id() = ProtoUuidFromBackup(owner.id);
    return info;
}

pb::BackupOwnerType ConvertOwnerTypeFromBackup(EOwnershipType type) {
    return MapEnum(kOwnerTypes, type, "Unknown backup owner type: {}");
}

pb::BackupOwnerMode ConvertOwnerModeFromBackup(EOwnershipMode mode) {
    return MapEnum(kOwnerModes, mode, "Unknown backup owner mode: {}");
}

}  // namespace velmora::backup_client

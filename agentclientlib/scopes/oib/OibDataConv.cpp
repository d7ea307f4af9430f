/*
 * Converts OIB records from wire objects to library records: the main record, its sensitive info
 * with guest info, and the auxiliary tree of file-level backups and disks with their volumes. Only
 * the auxiliary tree is converted back to wire form here. Top-level converters return an empty
 * pointer for a null object, while the nested ones return a default record, so a null list element
 * still yields an entry. The main record fills absent numbers with 0 and reads strings without the
 * Required helpers, whereas the sensitive and detail records read texts and numbers through them.
 */
#include "scopes/oib/OibDataConv.h"

#include <stdexcept>

#include "internal/CommonDataConv.h"
#include "internal/DataConvHelpers.h"
#include "scopes/enums/EnumDataConvs.h"

namespace agentclientlib::internal {

namespace {

// One-argument wrapper so the required-text conversion can be handed to FromDtoList as a
// converter.
std::string RequiredText(const dto::String& value) { return CCommonDataConv::FromDtoStringRequired(value); }

std::vector<std::string> RequiredTexts(const dto::Vector<dto::String>& list) { return FromDtoList(list, RequiredText); }

// Reverse of RequiredTexts: each string goes through ToDtoString.
dto::Vector<dto::String> TextsToDto(const std::vector<std::string>& texts) {
    return ToDtoStringVector(texts, CCommonDataConv::ToDtoString);
}

}  // namespace

std::shared_ptr<SOibData> COibDataConv::FromDto(const dto::Object<dto::COibDto>& dto) {
    // A null object gives an empty pointer, so callers must check before use.
    if (!dto) return nullptr;
    auto data = std::make_shared<SOibData>();
    data->id = CCommonDataConv::FromDto(dto->id);
    data->objectId = CCommonDataConv::FromDto(dto->objectId);
    data->pointId = CCommonDataConv::FromDto(dto->pointId);
    data->storageId = CCommonDataConv::FromDto(dto->storageId);
    data->prevOibId = CCommonDataConv::FromDto(dto->prevOibId);
    data->insideStorageDir = CCommonDataConv::FromDtoString(dto->insideStorageDir);
    // Absent times and sizes become 0, so a missing completionTimeUtc reads the same as a stored
    // 0.
    data->creationTimeUtc = dto->creationTimeUtc.value_or(0);
    data->completionTimeUtc = dto->completionTimeUtc.value_or(0);
    data->algorithm = COibAlgorithmDataConv::FromDto(dto->algorithm);
    // Flags here go through GetBool, while the sensitive and detail records use FromDtoBoolean.
    data->needHealthCheckRepair = CCommonDataConv::GetBool(dto->needHealthCheckRepair);
    data->isRecheckCorrupted = CCommonDataConv::GetBool(dto->isRecheckCorrupted);
    data->isMetaCorrupted = CCommonDataConv::GetBool(dto->isMetaCorrupted);
    data->isConsistent = CCommonDataConv::GetBool(dto->isConsistent);
    data->isCorrupted = CCommonDataConv::GetBool(dto->isCorrupted);
    data->isDecrypted = CCommonDataConv::GetBool(dto->isDecrypted);
    data->isEncrypted = CCommonDataConv::GetBool(dto->isEncrypted);
    data->approxSize = dto->approxSize.value_or(0);
    data->storageSize = dto->storageSize.value_or(0);
    // Each flag passes through the enum converter; nothing here catches its errors.
    data->gfsFlags = FromDtoList(dto->gfsFlags, CGfsFlagTypeDataConv::FromDto);
    return data;
}

std::shared_ptr<SOibSensitiveInfoData> COibDataConv::FromDtoSensitiveInfo(
    const dto::Object<dto::COibSensitiveInfoDto>& dto) {
    if (!dto) return nullptr;
    auto data = std::make_shared<SOibSensitiveInfoData>();
    // Unlike approxSize in the main record, memoryMb has no 0 default and goes through
    // GetRequiredValue.
    data->memoryMb = GetRequiredValue(dto->memoryMb);
    data->fqdn = RequiredText(dto->fqdn);
    data->name = RequiredText(dto->name);
    // A null guestInfo gives a default SOibGuestInfo, not an empty pointer, because
    // FromDtoGuestInfo returns a value.
    data->guestInfo = FromDtoGuestInfo(dto->guestInfo);
    data->hasOracle = CCommonDataConv::FromDtoBoolean(dto->hasOracle);
    data->hasIndex = CCommonDataConv::FromDtoBoolean(dto->hasIndex);
    data->hasAd = CCommonDataConv::FromDtoBoolean(dto->hasAd);
    data->hasExchange = CCommonDataConv::FromDtoBoolean(dto->hasExchange);
    data->hasSharepoint = CCommonDataConv::FromDtoBoolean(dto->hasSharepoint);
    data->hasSql = CCommonDataConv::FromDtoBoolean(dto->hasSql);
    data->hasPostgresql = CCommonDataConv::FromDtoBoolean(dto->hasPostgresql);
    return data;
}

std::shared_ptr<SOibAuxData> COibDataConv::FromDtoAux(const dto::Object<dto::COibAuxDto>& dto) {
    if (!dto) return nullptr;
    auto data = std::make_shared<SOibAuxData>();
    data->objectId = CCommonDataConv::FromDto(dto->objectId);
    data->oibId = CCommonDataConv::FromDto(dto->oibId);
    // Disks hold their own volume lists, so this builds a two-level tree: aux to disks to volumes.
    data->fileLevelBackups = FromDtoList(dto->fileLevelBackups, FromDtoFileBackupDetails);
    data->disks = FromDtoList(dto->disks, FromDtoDiskDetails);
    return data;
}

SOibGuestInfo COibDataConv::FromDtoGuestInfo(const dto::Object<dto::COibGuestInfoDto>& dto) {
    SOibGuestInfo data;
    // A null object gives a record with empty strings and lists instead of reaching the Required
    // helpers.
    if (!dto) return data;
    data.osName = RequiredText(dto->osName);
    data.osType = RequiredText(dto->osType);
    // Every address in the list goes through RequiredText.
    data.ip = RequiredTexts(dto->ip);
    data.toolsStatus = RequiredText(dto->toolsStatus);
    data.toolsVersionStatus = RequiredText(dto->toolsVersionStatus);
    return data;
}

SOibFileBackupDetails COibDataConv::FromDtoFileBackupDetails(const dto::Object<dto::COibFileBackupDetailsDto>& dto) {
    SOibFileBackupDetails data;
    if (!dto) return data;
    // Sizes pass through GetRequiredValue; ToDtoFileBackupDetails writes them back directly, so a
    // round trip keeps them.
    data.diskCapacity = GetRequiredValue(dto->diskCapacity);
    data.volumeSize = GetRequiredValue(dto->volumeSize);
    data.includedPaths = RequiredTexts(dto->includedPaths);
    data.includedMasks = RequiredTexts(dto->includedMasks);
    data.excludedPaths = RequiredTexts(dto->excludedPaths);
    data.excludedMasks = RequiredTexts(dto->excludedMasks);
    data.includedUserProfilePaths = RequiredTexts(dto->includedUserProfilePaths);
    return data;
}

SOibDiskDetails COibDataConv::FromDtoDiskDetails(const dto::Object<dto::COibDiskDetailsDto>& dto) {
    SOibDiskDetails data;
    // A null object gives a default disk with no volumes.
    if (!dto) return data;
    data.displayName = RequiredText(dto->displayName);
    data.diskCapacity = GetRequiredValue(dto->diskCapacity);
    data.diskNumber = GetRequiredValue(dto->diskNumber);
    data.isBootable = CCommonDataConv::FromDtoBoolean(dto->isBootable);
    data.isSystem = CCommonDataConv::FromDtoBoolean(dto->isSystem);
    data.volumes = FromDtoList(dto->volumes, FromDtoVolumeDetails);
    return data;
}

SOibVolumeDetails COibDataConv::FromDtoVolumeDetails(const dto::Object<dto::COibVolumeDetailsDto>& dto) {
    SOibVolumeDetails data;
    if (!dto) return data;
    data.displayName = RequiredText(dto->displayName);
    data.devicePath = RequiredText(dto->devicePath);
    data.fsUuid = RequiredText(dto->fsUuid);
    data.size = GetRequiredValue(dto->size);
    data.offset = GetRequiredValue(dto->offset);
    data.isPresentInBackup = CCommonDataConv::FromDtoBoolean(dto->isPresentInBackup);
    return data;
}

// Always builds a new object and never returns null; the counterpart of FromDtoAux.
dto::Object<dto::COibAuxDto> COibDataConv::ToDtoAux(const SOibAuxData& data) {
    auto dto = std::make_shared<dto::COibAuxDto>();
    dto->objectId = CCommonDataConv::ToDto(data.objectId);
    dto->oibId = CCommonDataConv::ToDto(data.oibId);
    dto->fileLevelBackups = ToDtoList(data.fileLevelBackups, ToDtoFileBackupDetails);
    dto->disks = ToDtoList(data.disks, ToDtoDiskDetails);
    return dto;
}

dto::Object<dto::COibFileBackupDetailsDto> COibDataConv::ToDtoFileBackupDetails(const SOibFileBackupDetails& data) {
    auto dto = std::make_shared<dto::COibFileBackupDetailsDto>();
    // Numbers are copied as they are, so they are always present on the wire.
    dto->diskCapacity = data.diskCapacity;
    dto->volumeSize = data.volumeSize;
    dto->includedPaths = TextsToDto(data.includedPaths);
    dto->includedMasks = TextsToDto(data.includedMasks);
    dto->excludedPaths = TextsToDto(data.excludedPaths);
    dto->excludedMasks = TextsToDto(data.excludedMasks);
    dto->includedUserProfilePaths = TextsToDto(data.includedUserProfilePaths);
    return dto;
}

dto::Object<dto::COibDiskDetailsDto> COibDataConv::ToDtoDiskDetails(const SOibDiskDetails& data) {
    auto dto = std::make_shared<dto::COibDiskDetailsDto>();
    dto->displayName = CCommonDataConv::ToDtoString(data.displayName);
    dto->diskCapacity = data.diskCapacity;
    dto->diskNumber = data.diskNumber;
    // Booleans go through ToDtoBoolean, the counterpart of the FromDtoBoolean used when reading.
    dto->isBootable = CCommonDataConv::ToDtoBoolean(data.isBootable);
    dto->isSystem = CCommonDataConv::ToDtoBoolean(data.isSystem);
    dto->volumes = ToDtoList(data.volumes, ToDtoVolumeDetails);
    return dto;
}

// Leaf of the tree written by ToDtoDiskDetails; mirrors FromDtoVolumeDetails field for field.
dto::Object<dto::COibVolumeDetailsDto> COibDataConv::ToDtoVolumeDetails(const SOibVolumeDetails& data) {
    auto dto = std::make_shared<dto::COibVolumeDetailsDto>();
    dto->displayName = CCommonDataConv::ToDtoString(data.displayName);
    dto->devicePath = CCommonDataConv::ToDtoString(data.devicePath);
    dto->fsUuid = CCommonDataConv::ToDtoString(data.fsUuid);
    dto->size = data.size;
    dto->offset = data.offset;
    dto->isPresentInBackup = CCommonDataConv::ToDtoBoolean(data.isPresentInBackup);
    return dto;
}

}  // namespace agentclientlib::internal

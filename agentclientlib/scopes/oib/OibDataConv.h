#pragma once

#include <memory>

#include "agentclientlib/types/OibData.h"
#include "scopes/oib/OibDtos.h"

namespace agentclientlib::internal {

// From the OIB data objects to their records. The OIB itself is read leniently (null
// gives 0, false, "" or the nil identifier; only the algorithm and the GFS flags must
// convert); the sensitive information and the disk, volume and file-level backup details
// are strict: a null text, number or flag fails with std::runtime_error. A null nested
// object, or a null element of an object list, gives a default record. Nothing is
// caught or wrapped here.
class COibDataConv {
public:
    static std::shared_ptr<SOibData> FromDto(const dto::Object<dto::COibDto>& dto);
    static std::shared_ptr<SOibSensitiveInfoData> FromDtoSensitiveInfo(
        const dto::Object<dto::COibSensitiveInfoDto>& dto);
    static std::shared_ptr<SOibAuxData> FromDtoAux(const dto::Object<dto::COibAuxDto>& dto);
    // Every field set, lists never null.
    static dto::Object<dto::COibAuxDto> ToDtoAux(const SOibAuxData& data);

    static SOibGuestInfo FromDtoGuestInfo(const dto::Object<dto::COibGuestInfoDto>& dto);
    static SOibFileBackupDetails FromDtoFileBackupDetails(const dto::Object<dto::COibFileBackupDetailsDto>& dto);
    static SOibDiskDetails FromDtoDiskDetails(const dto::Object<dto::COibDiskDetailsDto>& dto);
    static SOibVolumeDetails FromDtoVolumeDetails(const dto::Object<dto::COibVolumeDetailsDto>& dto);
    static dto::Object<dto::COibFileBackupDetailsDto> ToDtoFileBackupDetails(const SOibFileBackupDetails& data);
    static dto::Object<dto::COibDiskDetailsDto> ToDtoDiskDetails(const SOibDiskDetails& data);
    static dto::Object<dto::COibVolumeDetailsDto> ToDtoVolumeDetails(const SOibVolumeDetails& data);
};

}  // namespace agentclientlib::internal

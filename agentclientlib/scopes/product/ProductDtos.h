/*
 * Declares the JSON shapes used by the product endpoints. Each struct names its members a second
 * time in AGENTCLIENTLIB_DTO, so that list must stay in step with the member declarations.
 */
#pragma once

#include "internal/dto/CommonDtos.h"

namespace agentclientlib::internal::dto {

// A flag added here is read and written only after it also gets an entry in the converter's kFlags
// table.
struct CProductCapabilitiesDto {
    Boolean isMeskSupported;
    Boolean isMeskSealedModeSupported;
    Boolean isDalm2Supported;
    Boolean isAdvancedTaskSessLoggingSupp;
    Boolean isServerTooBusySupported;
    Boolean convertJobOptionsToHaskorFormat;
    Boolean haskorSideTransformAware;
    Boolean jobSessionLogUpdate;
    Boolean isStgV12Supported;
    Boolean isNfsSupported;
    Boolean isBlockDeviceSnapshotSupported;
    Boolean isAgentTlsSupported;
    Boolean isStgV13Supported;
    Boolean isObjectStorageSupported;
    AGENTCLIENTLIB_DTO(CProductCapabilitiesDto, isMeskSupported, isMeskSealedModeSupported, isDalm2Supported,
                       isAdvancedTaskSessLoggingSupp, isServerTooBusySupported, convertJobOptionsToHaskorFormat,
                       haskorSideTransformAware, jobSessionLogUpdate, isStgV12Supported, isNfsSupported,
                       isBlockDeviceSnapshotSupported, isAgentTlsSupported, isStgV13Supported, isObjectStorageSupported)
};

// The answer of GET "/product/info".
struct CProductInfoDto {
    // Both identifiers are objects that may be null; they are converted through CCommonDataConv on
    // each side.
    Object<CUuidDto> productId;
    Object<CUuidDto> agentId;
    String versionStr;
    String editionStr;
    String fullName;
    // Must be present when the info is read: its conversion throws on null.
    Object<CProductCapabilitiesDto> capabilities;
    AGENTCLIENTLIB_DTO(CProductInfoDto, productId, agentId, versionStr, editionStr, fullName, capabilities)
};

// The body of POST "/product/grab-logs".
struct CGrabLogsParamsDto {
    String path;
    // Set from SGrabLogsParams::isKelvOnly when the body is built.
    Boolean isKelvOnly;
    AGENTCLIENTLIB_DTO(CGrabLogsParamsDto, path, isKelvOnly)
};

}  // namespace agentclientlib::internal::dto
